/*
 * Sizes delay lines, the input copy, automatic gain and limiter state at set-up, then runs each
 * host block through them. Mode and audition lines hold the raw latency, extra and dry lines the
 * total; a path without lines falls back to a plain copy. Within a block the input copy must be
 * filled before processing overwrites the inputs, and DryPass must follow processing, because its
 * crossfade reads the processed outputs.
 */
#include "plugin/core/YOutputStage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "plugin/core/YBlockScan.h"
#include "plugin/core/YProcessingConfiguration.h"

namespace YOutputStageDetail {

// Makes count cleared lines of length samples; count 0 frees them all.
template <typename Lines> void SizeDelayLines(Lines& lines, int32_t count, int32_t length) {
    if (count <= 0) {
        lines.clear();
        return;
    }
    // Lines already made are reused; resize adds only null slots, which the loop fills, or drops
    // the surplus.
    lines.resize(size_t(count));
    for (auto& line : lines) {
        if (!line) line.reset(new YLatencyDelay);
        line->SetLength(length);
        line->Clear();
    }
}

} // namespace YOutputStageDetail

void YOutputStage::Allocate(const YProcessingConfiguration& c, const Latency& latency) {
    using YOutputStageDetail::SizeDelayLines;
    const int32_t raw = latency.raw;
    const int32_t total = latency.total;
    const int32_t routed = c.RoutedChannels();
    const int32_t pairedBuses = std::min(c.inputBusCount, c.outputBusCount);
    const int32_t widerBuses = std::max(c.inputBusCount, c.outputBusCount);

    // 8 channels with 6 routed over 2 paired buses need 4 lines. Without latency there are none,
    // and RunExtraChannels copies instead.
    const int32_t extra = std::max(c.channelCount - routed, int32_t(0));
    SizeDelayLines(passDelays, total > 0 ? extra * pairedBuses : 0, total);
    // Stays 0 without input buses or raw latency, and for modes of several channels that are not
    // multichannel or enable all routed channels; RunModeDelayLine then copies undelayed.
    int32_t modeLines = 0;
    if (c.inputBusCount > 0 && raw != 0) {
        // One line per output bus for the second channel of the one-part modes.
        if (latency.modeChannels <= 1)
            modeLines = c.outputBusCount;
        else if (latency.multichannel && latency.enabledChannels != routed)
            modeLines = widerBuses * routed;
    }
    SizeDelayLines(modeDelays, modeLines, raw);
    SizeDelayLines(auditionDelays, latency.audition && raw != 0 ? widerBuses * routed : 0, raw);
    SizeDelayLines(dryDelays, total >= 1 ? routed * pairedBuses : 0, total);

    // Made at the first set-up with "AGC" on and kept; the switch turned on
    // later takes effect at the next set-up.
    autoGainReady = latency.agc;
    if (autoGainReady) {
        if (!autoGain) autoGain.reset(new YAutomaticGainControl);
        autoGain->delayLength = total;
        autoGain->Setup(routed, c.sampleRate);
    }

    // The safety limiter: a 10 ms release and one follower per routed channel.
    limiterRelease = std::fabs(0.01 * c.sampleRate) < 1e-10 ? 0.0 : std::exp(-100.0 / c.sampleRate);
    // Two doubles per channel, with the channel count rounded up to a power of two: 6 routed
    // channels give 16 slots, 0 give 2. Assigning zeros also restarts the followers from silence.
    limiterState.assign(2 * std::bit_ceil(uint32_t(std::max(routed, int32_t(1)))), 0.0);
}

void YOutputStage::SizeInputCopy(const YProcessingConfiguration& c) {
    const int32_t routed = c.RoutedChannels();
    const int32_t maxBlock = std::max(c.hostMaxBlockSize, int32_t(1));
    const int32_t inputBuses = std::max(c.inputBusCount, int32_t(0));
    copyPointers.assign(size_t(c.channelStride) * size_t(inputBuses), nullptr);
    // CopyInputs returns the original inputs for blocks longer than this, which keeps
    // FillInputCopy inside copySamples.
    copyLength = maxBlock;
    copySamples.assign(size_t(inputBuses) * size_t(routed) * size_t(maxBlock), 0.0f);
}

void YOutputStage::RunExtraChannels(const YProcessingConfiguration& c, float* const* inputs,
                                    float* const* outputs, int32_t n) {
    const int32_t stride = c.channelStride;
    const int32_t routed = c.RoutedChannels();
    const int32_t last = std::min(c.channelCount, stride);
    const int32_t extra = last - routed;
    const int32_t pairedBuses = inputs ? std::min(c.inputBusCount, c.outputBusCount) : 0;
    for (int32_t bus = 0; bus < c.outputBusCount; ++bus)
        for (int32_t ch = routed; ch < last; ++ch) {
            float* output = outputs[bus * stride + ch];
            if (!output) continue;
            const float* input = bus < pairedBuses ? inputs[bus * stride + ch] : nullptr;
            const size_t line = size_t(bus) * size_t(extra) + size_t(ch - routed);
            if (!input)
                std::memset(output, 0, sizeof(float) * size_t(n));
            else if (line < passDelays.size())
                passDelays[line]->Process(input, output, n);
            else if (input != output)
                std::memcpy(output, input, sizeof(float) * size_t(n));
        }
}

float* const* YOutputStage::FillInputCopy(const YProcessingConfiguration& c, float* const* inputs,
                                          int32_t n) {
    const int32_t stride = c.channelStride;
    const int32_t routed = c.RoutedChannels();
    for (int32_t bus = 0; bus < c.inputBusCount; ++bus)
        for (int32_t ch = 0; ch < stride; ++ch) {
            const int32_t slot = bus * stride + ch;
            float*& copy = copyPointers[size_t(slot)];
            const float* source = inputs[slot];
            // Unrouted and null slots keep the caller's pointer, so the copy has the same slot
            // layout as inputs.
            if (ch >= routed || !source) {
                copy = const_cast<float*>(source);
                continue;
            }
            // A channel passed again (a side-chain that is the main input)
            // stays the same channel in the copy: equal pointers mean no
            // side-chain to the modules.
            const int32_t earlier = FindEarlierChannel(inputs, slot, source);
            // Slots are filled in rising order, so the earlier slot's pointer is already set.
            if (earlier >= 0) {
                copy = copyPointers[size_t(earlier)];
                continue;
            }
            // Channels lie n samples apart, not copyLength: with 2 routed channels and n = 64,
            // channel 1 of bus 1 starts at sample 192.
            copy = copySamples.data() + (size_t(bus) * size_t(routed) + size_t(ch)) * size_t(n);
            std::memcpy(copy, source, sizeof(float) * size_t(n));
        }
    return copyPointers.data();
}

// Needs HasAutoGain to be true, as does ApplyAutoGain, because autoGain is made only by a set-up
// with "AGC" on.
void YOutputStage::MeasureAutoGain(const YProcessingConfiguration& c, float* const* inputs, int32_t n) {
    if (c.inputBusCount > 0 && inputs) {
        autoGain->MeasureInput(inputs, n, c.RoutedChannels());
    } else {
        autoGain->UseInputReference();
    }
}

void YOutputStage::ApplyAutoGain(const YProcessingConfiguration& c, float* const* outputs, int32_t n) {
    autoGain->ApplyGain(outputs, n, c.RoutedChannels());
}

// Works in place with a separate follower for each channel, so one loud channel does not turn down
// another.
void YOutputStage::ApplySafetyLimiter(const YProcessingConfiguration& c, float* const* outputs, int32_t n) {
    const int32_t routed = c.RoutedChannels();
    const double release = limiterRelease;
    for (int32_t ch = 0; ch < routed && size_t(2 * ch + 1) < limiterState.size(); ++ch) {
        float* channel = outputs[ch];
        if (!channel) continue;
        double follower = limiterState[size_t(2 * ch + 1)];
        double level = limiterState[size_t(2 * ch)];
        for (int32_t i = 0; i < n; ++i) {
            const double x = channel[i];
            const double s = std::fabs(x);
            // A sample that is not a number must not poison the follower for
            // good; the block entry's clamp deals with the sample itself.
            if (!std::isfinite(s)) continue;
            level = s;
            // A louder sample lifts the follower at once; a quieter one lets it decay: from 1.0
            // with level 0.5 and release 0.998 it goes to 0.999. It thus stays at or above the
            // current magnitude.
            follower = s > follower ? s : s + (follower - s) * release;
            // Because the follower is at least |x|, the result stays within the ceiling, apart
            // from rounding: at follower 2, a sample of 2 becomes about 0.994 and a sample of 1
            // about 0.497.
            if (follower >= kLimiterCeiling) channel[i] = float(x * kLimiterCeiling / follower);
        }
        limiterState[size_t(2 * ch)] = level;
        limiterState[size_t(2 * ch + 1)] = follower;
    }
}

void YOutputStage::DryPass(const YProcessingConfiguration& c, float* const* inputs, float* const* outputs,
                           int32_t n, bool useDelayLines) {
    const int32_t stride = c.channelStride;
    const int32_t routed = c.RoutedChannels();
    const int32_t buses = inputs ? std::min(c.inputBusCount, c.outputBusCount) : 0;
    const bool delayed = useDelayLines && HasDryDelayLines();
    const float fade = dryFade;
    dryLargestBits = -1;
    if (fade >= 0.9999999999f) {
        // Non-negative floats order like their bit patterns, so an integer maximum finds the
        // loudest sample; 0 stands for silence.
        int32_t largest = 0;
        for (int32_t bus = 0; bus < buses; ++bus)
            for (int32_t ch = 0; ch < routed; ++ch) {
                const float* input = inputs[bus * stride + ch];
                float* output = outputs[bus * stride + ch];
                if (!output) continue;
                if (!input)
                    std::memset(output, 0, sizeof(float) * size_t(n));
                else if (delayed)
                    RunDryDelay(bus * routed + ch, input, output, n);
                else
                    largest = std::max(largest, YBlockScan::CopyLargestBits(input, output, n));
            }
        // The zeroed buses below hold no sound; delayed samples were not scanned.
        if (!delayed) dryLargestBits = largest;
    } else {
        // A full fade takes 1/20 s at each rate: 2400 samples at 48000 Hz.
        float step = float(20.0 / c.sampleRate);
        float start = fade;
        // dryFade counts progress from 0 to 1, while w weights the processed signal. Entering
        // bypass, w falls from 1 to 0, so start and step are mirrored; leaving it, w rises with
        // the progress.
        if (bypassState) {
            start = 1 - fade;
            step = -step;
        }
        float w = start;
        constexpr int32_t kChunk = 256;
        float delayedChunk[kChunk];
        for (int32_t bus = 0; bus < buses; ++bus)
            for (int32_t ch = 0; ch < routed; ++ch) {
                const float* input = inputs[bus * stride + ch];
                float* output = outputs[bus * stride + ch];
                // Each channel replays the same ramp, so the channels fade together.
                w = start;
                if (!output) continue;
                // The delayed signal needs a buffer of its own, because output still holds the
                // processed samples to mix. The fixed array sets the chunk size: n = 600 runs as
                // 256, 256 and 88.
                for (int32_t done = 0; done < n; done += kChunk) {
                    const int32_t count = std::min(kChunk, n - done);
                    const float* dry = input ? input + done : nullptr;
                    if (input && delayed) {
                        RunDryDelay(bus * routed + ch, input + done, delayedChunk, count);
                        dry = delayedChunk;
                    }
                    float* out = output + done;
                    for (int32_t i = 0; i < count; ++i) {
                        const float d = dry ? dry[i] : 0.0f;
                        out[i] = (out[i] - d) * w + d;
                        w = std::clamp(w + step, 0.0f, 1.0f);
                    }
                }
            }
        // Turns the weight reached back into progress: entering bypass, w = 0.25 is stored as
        // 0.75, where the next block resumes.
        if (buses > 0) dryFade = bypassState ? 1 - w : w;
    }
    // Null inputs pair no buses, so the routed channels of all output buses are zeroed here. Extra
    // channels are left to PassExtraChannels.
    const int32_t zeroFrom = inputs ? std::min(c.inputBusCount, c.outputBusCount) : 0;
    for (int32_t bus = zeroFrom; bus < c.outputBusCount; ++bus)
        for (int32_t ch = 0; ch < routed; ++ch)
            if (float* output = outputs[bus * stride + ch]) std::memset(output, 0, sizeof(float) * size_t(n));
}

// Leaves dryFade and dryDelays untouched, so it fits only a settled fade with no dry lines to
// feed, which IsSettledWire tests.
void YOutputStage::Wire(const YProcessingConfiguration& c, float* const* inputs, float* const* outputs,
                        int32_t n) noexcept {
    const int32_t stride = c.channelStride;
    const int32_t routed = c.RoutedChannels();
    const int32_t paired = inputs ? std::min(c.inputBusCount, c.outputBusCount) : 0;
    for (int32_t bus = 0; bus < c.outputBusCount; ++bus)
        for (int32_t ch = 0; ch < routed; ++ch) {
            float* output = outputs[bus * stride + ch];
            if (!output) continue;
            const float* input = bus < paired ? inputs[bus * stride + ch] : nullptr;
            if (!input)
                std::memset(output, 0, sizeof(float) * size_t(n));
            else if (input != output)
                std::memcpy(output, input, sizeof(float) * size_t(n));
        }
    PassExtraChannels(c, inputs, outputs, n);
}

// Only pushes samples in, so that when bypass comes on, DryPass finds the lines holding recent
// input rather than old audio. inputs must not be null; FeedDryDelayLines tests that.
void YOutputStage::WriteDryDelayLines(const YProcessingConfiguration& c, float* const* inputs, int32_t n) {
    const int32_t routed = c.RoutedChannels();
    const int32_t buses = std::min(c.inputBusCount, c.outputBusCount);
    for (int32_t bus = 0; bus < buses; ++bus)
        for (int32_t ch = 0; ch < routed; ++ch) {
            const size_t line = size_t(bus) * size_t(routed) + size_t(ch);
            const float* input = inputs[bus * c.channelStride + ch];
            if (input && line < dryDelays.size()) dryDelays[line]->Write(input, n);
        }
}

// The line's history carries over between calls, which lets DryPass feed a block in chunks as long
// as the samples go in once and in order.
void YOutputStage::RunDryDelay(int32_t line, const float* input, float* output, int32_t n) {
    if (line < 0 || size_t(line) >= dryDelays.size()) {
        if (input != output) std::memcpy(output, input, sizeof(float) * size_t(n));
        return;
    }
    dryDelays[size_t(line)]->Process(input, output, n);
}

// These lines delay by the raw latency in processing samples, not by the host-sample total of the
// dry lines. An index without a line gives an undelayed copy.
void YOutputStage::RunModeDelayLine(int32_t line, const float* input, float* output, int32_t n) {
    if (line < 0 || size_t(line) >= modeDelays.size()) {
        if (input != output) std::memcpy(output, input, sizeof(float) * size_t(n));
        return;
    }
    modeDelays[size_t(line)]->Process(input, output, n);
}

// Allocate makes these lines only with audition on and a raw latency other than 0; otherwise the
// input is passed undelayed.
void YOutputStage::RunAuditionDelayLine(int32_t line, const float* input, float* output, int32_t n) noexcept {
    if (line < 0 || size_t(line) >= auditionDelays.size()) {
        if (input != output) std::memcpy(output, input, sizeof(float) * size_t(n));
        return;
    }
    auditionDelays[size_t(line)]->Process(input, output, n);
}
