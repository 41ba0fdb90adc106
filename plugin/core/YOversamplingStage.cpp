// The oversampling, bypass and output stages of YAudioPlugin: the stage that
// the block entry runs around the sub-block driver. Audio thread, with the
// processing and ramp locks held shared; everything it uses is sized at
// set-up (SizeStageScratch), so it neither allocates nor waits.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/YAutoGainStandIn.h"
#include "dsp/YDelayLineStandIn.h"
#include "dsp/YOversamplerStandIn.h"
#include "dsp/kernels/VecFloatArray.h"
#include "plugin/core/YAudioPlugin.h"

// What the stage needs per block, sized at set-up.
struct YAudioPlugin::StageScratch {
    // One per (bus, routed channel) over the wider bus side, bus-major.
    std::vector<YOversamplerStandIn::ChannelState> stages;
    // The oversampled block's channel pointers (stride x wider buses).
    std::vector<float*> oversampledInputs;
    std::vector<float*> oversampledOutputs;
    // The input copy of in-place blocks and channel modes: the pointers
    // (stride x input buses) and input buses x routed channels of samples.
    std::vector<float*> copyPointers;
    std::vector<float> copySamples;
    int32_t copyLength = 0;
};

void YAudioPlugin::StageDeleter::operator()(YOversamplerStandIn* object) const noexcept {
    delete object;
}

void YAudioPlugin::StageDeleter::operator()(YLatencyDelay* object) const noexcept {
    delete object;
}

void YAudioPlugin::StageDeleter::operator()(YAutoGainStandIn* object) const noexcept {
    delete object;
}

void YAudioPlugin::StageDeleter::operator()(StageScratch* object) const noexcept {
    delete object;
}

void YAudioPlugin::SizeStageScratch() {
    if (!stageScratch) stageScratch.reset(new StageScratch);
    StageScratch& scratch = *stageScratch;
    const int32_t routed = std::min(routedChannelCount, channelStride);
    const int32_t widerBuses = std::max(inputBusCount, outputBusCount);
    const int32_t maxBlock = std::max(hostMaxBlockSize, int32_t(1));

    if (oversampler && options.oversamplingFactor > 1) {
        scratch.stages.resize(size_t(widerBuses) * size_t(routed));
        for (YOversamplerStandIn::ChannelState& stage : scratch.stages)
            oversampler->InitializeStage(stage, maxBlock);
    }
    scratch.oversampledInputs.assign(size_t(channelStride) * size_t(widerBuses), nullptr);
    scratch.oversampledOutputs.assign(size_t(channelStride) * size_t(widerBuses), nullptr);
    scratch.copyPointers.assign(size_t(channelStride) * size_t(std::max(inputBusCount, int32_t(0))), nullptr);
    scratch.copyLength = maxBlock;
    scratch.copySamples.assign(
        size_t(std::max(inputBusCount, int32_t(0))) * size_t(routed) * size_t(maxBlock), 0.0f);
}

double YAudioPlugin::GetOversampledClipLevel() {
    return (options.optionFlagsI & YPluginOptions::I::kClipLevelValid) ? clipLevel : -1.0;
}

bool YAudioPlugin::HasDryDelayLines() const noexcept {
    return !dryDelays.empty();
}

void YAudioPlugin::RunDryDelay(int32_t line, const float* input, float* output, int32_t sampleCount) {
    if (line < 0 || size_t(line) >= dryDelays.size()) {
        if (input != output) std::memcpy(output, input, sizeof(float) * size_t(sampleCount));
        return;
    }
    dryDelays[size_t(line)]->Process(input, output, sampleCount);
}

void YAudioPlugin::RunModeDelayLine(int32_t line, const float* input, float* output, int32_t sampleCount) {
    if (line < 0 || size_t(line) >= modeDelays.size()) {
        if (input != output) std::memcpy(output, input, sizeof(float) * size_t(sampleCount));
        return;
    }
    modeDelays[size_t(line)]->Process(input, output, sampleCount);
}

void YAudioPlugin::FeedDryDelayLines(float* const* inputs, int32_t sampleCount) {
    if (!inputs || dryDelays.empty()) return;
    const int32_t routed = std::min(routedChannelCount, channelStride);
    const int32_t buses = std::min(inputBusCount, outputBusCount);
    for (int32_t bus = 0; bus < buses; ++bus)
        for (int32_t c = 0; c < routed; ++c) {
            const size_t line = size_t(bus) * size_t(routed) + size_t(c);
            const float* input = inputs[bus * channelStride + c];
            if (input && line < dryDelays.size()) dryDelays[line]->Write(input, sampleCount);
        }
}

void YAudioPlugin::PassExtraChannels(float* const* inputs, float* const* outputs, int32_t sampleCount) {
    const int32_t routed = std::min(routedChannelCount, channelStride);
    const int32_t last = std::min(channelCount, channelStride);
    if (last <= routed) return;
    const int32_t extra = last - routed;
    const int32_t pairedBuses = inputs ? std::min(inputBusCount, outputBusCount) : 0;
    for (int32_t bus = 0; bus < outputBusCount; ++bus)
        for (int32_t c = routed; c < last; ++c) {
            float* output = outputs[bus * channelStride + c];
            if (!output) continue;
            const float* input = bus < pairedBuses ? inputs[bus * channelStride + c] : nullptr;
            const size_t line = size_t(bus) * size_t(extra) + size_t(c - routed);
            if (!input)
                std::memset(output, 0, sizeof(float) * size_t(sampleCount));
            else if (line < passDelays.size())
                passDelays[line]->Process(input, output, sampleCount);
            else if (input != output)
                std::memcpy(output, input, sizeof(float) * size_t(sampleCount));
        }
}

void YAudioPlugin::ApplySafetyLimiter(float* const* outputs, int32_t sampleCount) {
    const int32_t routed = std::min(routedChannelCount, channelStride);
    const double release = limiterRelease;
    for (int32_t c = 0; c < routed && size_t(2 * c + 1) < limiterState.size(); ++c) {
        float* channel = outputs[c];
        if (!channel) continue;
        double follower = limiterState[size_t(2 * c + 1)];
        double level = limiterState[size_t(2 * c)];
        for (int32_t i = 0; i < sampleCount; ++i) {
            const double x = channel[i];
            const double s = std::fabs(x);
            // A sample that is not a number must not poison the follower for
            // good; the block entry's clamp deals with the sample itself.
            if (!std::isfinite(s)) continue;
            level = s;
            follower = s > follower ? s : s + (follower - s) * release;
            if (follower >= kLimiterCeiling) channel[i] = float(x * kLimiterCeiling / follower);
        }
        limiterState[size_t(2 * c)] = level;
        limiterState[size_t(2 * c + 1)] = follower;
    }
}

void YAudioPlugin::ProcessOversampled(float* const* inputs, float* const* outputs, int32_t sampleCount,
                                      const YTransportInfo& hostTransport) {
    const int32_t n = sampleCount;
    UpdateTransport(hostTransport);
    lastBlockLength = n;

    const bool smartBypass = switches.smartBypass.load(std::memory_order_relaxed);
    const uint8_t bypassed = bypassOn.load(std::memory_order_relaxed) ? 1 : 0;
    if (bypassed != bypassState) {
        bypassState = bypassed;
        dryFade = 0;
    }
    if (!smartBypass) dryFade = 1;

    PassExtraChannels(inputs, outputs, n);

    if (bypassState && (!smartBypass || (dryDelays.empty() && dryFade >= 0.9999999999f))) {
        DryPass(inputs, outputs, n, true);
        return;
    }

    UpdateActivity();

    const int32_t routed = std::min(routedChannelCount, channelStride);
    const bool agc = switches.agc.load(std::memory_order_relaxed) && autoGain;
    if (agc) {
        if (inputBusCount > 0 && inputs) {
            autoGain->MeasureInput(inputs, routed, n);
        } else {
            autoGain->SetInputReference(0.05);
            autoGain->SetGain(1.0);
        }
    }

    // In-place blocks and channel modes overwrite or rearrange the inputs,
    // which the dry path still needs afterwards. A block longer than the
    // host's maximum has no room for the copy and runs in place.
    StageScratch* scratch = stageScratch.get();
    if (inputs && inputBusCount > 0 && (inputs[0] == outputs[0] || channelMode != 0) && scratch &&
        n <= scratch->copyLength) {
        float* const* original = inputs;
        for (int32_t bus = 0; bus < inputBusCount; ++bus)
            for (int32_t c = 0; c < channelStride; ++c) {
                float*& copy = scratch->copyPointers[size_t(bus * channelStride + c)];
                const float* source = original[bus * channelStride + c];
                if (c >= routed || !source) {
                    copy = const_cast<float*>(source);
                    continue;
                }
                copy = scratch->copySamples.data() + (size_t(bus) * size_t(routed) + size_t(c)) * size_t(n);
                std::memcpy(copy, source, sizeof(float) * size_t(n));
            }
        inputs = scratch->copyPointers.data();
    }

    const int32_t factor = options.oversamplingFactor;
    const int32_t widerBuses = std::max(inputBusCount, outputBusCount);
    if (factor > 1 && oversampler && scratch &&
        scratch->stages.size() >= size_t(widerBuses) * size_t(routed)) {
        float** upInputs = scratch->oversampledInputs.data();
        float** upOutputs = scratch->oversampledOutputs.data();
        for (int32_t bus = 0; bus < widerBuses; ++bus)
            for (int32_t c = 0; c < routed; ++c) {
                YOversamplerStandIn::ChannelState& stage =
                    scratch->stages[size_t(bus) * size_t(routed) + size_t(c)];
                const size_t slot = size_t(bus) * size_t(channelStride) + size_t(c);
                if (inputBusCount > 0) {
                    const float* source = inputs && bus < inputBusCount ? inputs[slot] : nullptr;
                    oversampler->Up(stage, source, n);
                    upInputs[slot] = stage.Input();
                } else {
                    oversampler->Prepare(stage, n);
                    upInputs[slot] = nullptr;
                }
                upOutputs[slot] = stage.Output();
            }
        ProcessSubBlocks(inputBusCount > 0 ? upInputs : nullptr, upOutputs, factor * n);
        for (int32_t bus = 0; bus < outputBusCount; ++bus)
            for (int32_t c = 0; c < routed; ++c)
                if (float* output = outputs[bus * channelStride + c])
                    oversampler->Down(scratch->stages[size_t(bus) * size_t(routed) + size_t(c)], output, n,
                                      false);
        const double clip = GetOversampledClipLevel();
        if (clip >= 0)
            for (int32_t c = 0; c < routed; ++c)
                if (float* output = outputs[c]) VecClamp(output, output, n, float(-clip), float(clip));
    } else {
        ProcessSubBlocks(inputBusCount > 0 ? inputs : nullptr, outputs, n);
    }

    if (agc) autoGain->Apply(outputs, routed, n);
    if (switches.limiter.load(std::memory_order_relaxed)) ApplySafetyLimiter(outputs, n);

    if (bypassState || dryFade < 0.9999999999f)
        DryPass(inputs, outputs, n, true);
    else
        FeedDryDelayLines(inputs, n);
}
