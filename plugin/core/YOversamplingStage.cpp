/*
 * Carries audio between the host rate and the higher rate of the oversampler. At set-up
 * EnsureOversampler creates and configures the oversampler, then Size builds the stages and
 * pointer arrays. In a block, Up fills the stages and publishes their buffers through the arrays,
 * the caller processes those buffers, and Down reads the results back. Stages are packed by routed
 * channel while the arrays are spaced by channelStride, so one channel has a different index in
 * each.
 */
#include "plugin/core/YOversamplingStage.h"

#include <algorithm>

#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YProcessingConfiguration.h"

YOversamplingStage::YOversamplingStage() = default;

YOversamplingStage::~YOversamplingStage() = default;

YOversampler& YOversamplingStage::Ensure() {
    if (!oversampler) oversampler = std::make_unique<YOversampler>();
    return *oversampler;
}

// The oversampler must have been created through Ensure before this call.
void YOversamplingStage::Configure(double sampleRate, int32_t factor, bool linearPhase) {
    oversampler->Configure(sampleRate, factor, linearPhase);
}

void YOversamplingStage::Size(const YProcessingConfiguration& c, int32_t factor) {
    sized = true;
    const int32_t routed = c.RoutedChannels();
    // The wider side decides, so a bus that exists only as input or only as output still has
    // stages. Two input buses, one output bus and 2 routed channels give 4 stages.
    const int32_t widerBuses = std::max(c.inputBusCount, c.outputBusCount);
    const int32_t maxBlock = std::max(c.hostMaxBlockSize, int32_t(1));
    if (oversampler && factor > 1) {
        const size_t wanted = size_t(widerBuses) * size_t(routed);
        while (stages.size() < wanted) stages.push_back(std::make_unique<YOversampler::Channel>());
        // Existing stages are reused; this drops the surplus when the configuration has shrunk.
        stages.resize(wanted);
        // Sized for the host's largest block and started from silence, also
        // when the configuration did not change.
        for (std::unique_ptr<YOversampler::Channel>& stage : stages)
            oversampler->PrepareChannel(*stage, maxBlock);
    }
    // The entries stay null until Up runs, and those of channels beyond the routed ones are never
    // filled.
    oversampledInputs.assign(size_t(c.channelStride) * size_t(widerBuses), nullptr);
    oversampledOutputs.assign(size_t(c.channelStride) * size_t(widerBuses), nullptr);
}

bool YOversamplingStage::Reset(const YProcessingConfiguration& c) noexcept {
    if (!oversampler) return false;
    for (std::unique_ptr<YOversampler::Channel>& stage : stages) oversampler->ResetChannel(*stage);
    // Resetting does not build stages, so a configuration that needs more than there are still
    // gives false.
    return IsReady(c);
}

void YOversamplingStage::Up(const YProcessingConfiguration& c, float* const* inputs, int32_t n) {
    const int32_t routed = c.RoutedChannels();
    const int32_t widerBuses = std::max(c.inputBusCount, c.outputBusCount);
    for (int32_t bus = 0; bus < widerBuses; ++bus)
        for (int32_t ch = 0; ch < routed; ++ch) {
            // With a stride of 8 and 2 routed channels, channel 1 of bus 1 uses stage 3 but slot
            // 9.
            YOversampler::Channel& stage = *stages[size_t(bus) * size_t(routed) + size_t(ch)];
            const size_t slot = size_t(bus) * size_t(c.channelStride) + size_t(ch);
            if (c.inputBusCount > 0) {
                const float* source = inputs && bus < c.inputBusCount ? inputs[slot] : nullptr;
                oversampler->Upsample(stage, source, n);
                // A channel passed twice stays one channel at the higher rate.
                const int32_t earlier = source ? FindEarlierChannel(inputs, int32_t(slot), source) : -1;
                // Only a routed earlier channel has an oversampled buffer to share. With a stride
                // of 8 and 2 routed channels, a match at slot 5 is not routed, so this channel
                // uses its own buffer.
                const bool shared = earlier >= 0 && earlier % c.channelStride < routed;
                oversampledInputs[slot] = shared ? oversampledInputs[size_t(earlier)] : stage.up.Data();
            } else {
                oversampler->PrepareOutput(stage, n);
                oversampledInputs[slot] = nullptr;
            }
            oversampledOutputs[slot] = stage.down.Data();
        }
}

void YOversamplingStage::Down(const YProcessingConfiguration& c, float* const* outputs, int32_t n) {
    const int32_t routed = c.RoutedChannels();
    for (int32_t bus = 0; bus < c.outputBusCount; ++bus)
        for (int32_t ch = 0; ch < routed; ++ch)
            if (float* output = outputs[bus * c.channelStride + ch])
                oversampler->Downsample(*stages[size_t(bus) * size_t(routed) + size_t(ch)], output, n);
}

void YOversamplingStage::EnsureOversampler(YAudioPlugin& plugin, bool configure) {
    YProcessingConfiguration& c = plugin.configuration;
    const int32_t factor = plugin.options.oversamplingFactor;
    // The position values are reset even without configure, so none remain from an earlier, higher
    // factor.
    if (factor <= 1) {
        c.positionMultiplier = 1;
        c.positionOffset = 0;
        return;
    }
    Ensure();
    if (!configure) return;
    // Held to the end of the function, so the audio thread cannot run between the new
    // configuration and the resizing that goes with it.
    YScopedLock ramp(plugin.Locks().GetRampLock(), true, 1);
    Configure(c.sampleRate, factor, plugin.GetBuiltIns().hqOversampling.IsOn());
    c.positionMultiplier = factor;
    // Needs the latency of the configuration just made. Multiplying before halving keeps the half
    // sample of an odd latency: factor 4 and latency 31 give 62, not 60.
    c.positionOffset = factor * GetLatency() / 2;
    Size(c, factor);
    plugin.road.outputStage.SizeInputCopy(c);
}
