/*
 * Builds small gain-and-delay modules that the modular engine can run like real ones. The static
 * factories pass an id, a category and bus counts to one helper, which constructs the module and
 * marks it as a module. SetLatency and set-up both end in SizeDelay, which lays out one ring per
 * output channel slot. ProcessBasicPlugin then reads that layout on the audio thread without a
 * lock of its own, so the layout may change only while processing is locked out. Gain, mode and
 * latency can change between blocks.
 */
#include "plugin/modular/YModuleStandIn.h"

#include <algorithm>

#include "parameters/YParameter.h"
#include "runtime/YLock.h"

namespace YModuleStandInDetail {

YAudioPlugin* Make(const YModuleDescription* description, const char* id, const char* category,
                   int32_t inputBuses, int32_t outputBuses) {
    auto* module = new YModuleStandIn(description, YString::ConstructAnsi(id),
                                      YString::ConstructAnsi(category), inputBuses, outputBuses);
    // Every module a factory makes is marked as one.
    module->GetOptions().kindFlags1 |= YPluginOptions::Kind1::kModule;
    return module;
}

} // namespace YModuleStandInDetail

YModuleStandIn::YModuleStandIn(const YModuleDescription* description, const YString& id,
                               const YString& category, int32_t inputBuses, int32_t outputBuses)
    : YAudioPlugin(description), gain(YValueCell<double>(1.0), 0.0, 2.0, "{0.2}") {
    SetNames(id, category);
    configuration.inputBusCount = std::max(inputBuses, int32_t(0));
    configuration.reservedCount = configuration.inputBusCount;
    // A negative count means that routing decides later, so the module starts with no inputs and
    // one output until then: -1 and -1 give 0 and 1. At least one output bus is kept even when the
    // caller asks for none.
    configuration.outputBusCount = std::max(outputBuses, int32_t(1));
    YParameter::SetupReal(gain, this, YString::ConstructAnsi("Gain"), YString::ConstructAnsi("Gain"),
                          YString());
}

YAudioPlugin* YModuleStandIn::CreateZestraComp(const YModuleDescription* description) {
    return YModuleStandInDetail::Make(description, "YZestraComp", "Dynamics", 2, 1);
}
YAudioPlugin* YModuleStandIn::CreateSaturator(const YModuleDescription* description) {
    return YModuleStandInDetail::Make(description, "YSaturator", "Distortion", 1, 1);
}
YAudioPlugin* YModuleStandIn::CreateSaturatorMB(const YModuleDescription* description) {
    return YModuleStandInDetail::Make(description, "YSaturatorMB", "Distortion", 2, 1);
}
YAudioPlugin* YModuleStandIn::CreateRatio(const YModuleDescription* description) {
    return YModuleStandInDetail::Make(description, "YRatio", "Building blocks", 2, 1);
}
YAudioPlugin* YModuleStandIn::CreateRatioMB(const YModuleDescription* description) {
    return YModuleStandInDetail::Make(description, "YRatioMB", "Building blocks", 2, 1);
}
YAudioPlugin* YModuleStandIn::CreateUtility(const YModuleDescription* description) {
    return YModuleStandInDetail::Make(description, "YUtility", "Tools", 1, 1);
}

// A negative latency counts as 0. The new value and the rings sized from it change under the same
// locks, so no block sees a length that doesn't match the buffer.
void YModuleStandIn::SetLatency(int32_t samples) {
    samples = std::max(samples, int32_t(0));
    {
        YScopedLock parameters(GetTopLevel().Locks().GetParameterLock());
        YScopedLock processing(locks.GetProcessingLock(), true, 1);
        YScopedLock ramp(locks.GetRampLock(), true, 1);
        latency.store(samples, std::memory_order_relaxed);
        SizeDelay();
    }
    // The event is fired after the block above has released the three locks, so handlers run
    // without this method holding them.
    LatencyRecord record;
    record.flag = 1;
    latencyChanged.ExecuteImmediately(record);
}

void YModuleStandIn::Setup_Locked() {
    YAudioPlugin::Setup_Locked();
    // This comes after the base set-up because the ring count is taken from the configuration as
    // that call leaves it.
    SizeDelay();
}

void YModuleStandIn::SizeDelay() {
    delaySlots = configuration.outputBusCount * configuration.channelStride;
    delayLength = latency.load(std::memory_order_relaxed);
    // Slot s owns the samples from s * delayLength on. One output bus with a stride of 2 and a
    // latency of 32 needs 64 floats. Assigning clears them all, so audio still waiting in the
    // delay is dropped at each resize.
    delay.assign(size_t(delaySlots) * size_t(delayLength), 0.0f);
    delayPosition = 0;
}

void YModuleStandIn::ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t sampleCount) {
    const YProcessingConfiguration& c = configuration;
    const Mode now = mode.load(std::memory_order_relaxed);
    const float g = now == Mode::kPassThrough ? 1.0f : float(gain.GetCurrentValue());
    const int32_t channels = std::min(c.processingChannelCount, c.channelStride);
    for (int32_t bus = 0; bus < c.outputBusCount; ++bus) {
        for (int32_t ch = 0; ch < channels; ++ch) {
            const int32_t slot = bus * c.channelStride + ch;
            float* out = outputs[slot];
            if (!out) continue;
            // A bus without an input feeds zeros, yet its ring keeps turning, so samples already
            // in the delay still come out.
            const float* in = inputs && bus < c.inputBusCount ? inputs[slot] : nullptr;
            float* ring = slot < delaySlots && delayLength > 0
                              ? delay.data() + size_t(slot) * size_t(delayLength)
                              : nullptr;
            int32_t position = delayPosition;
            // Sample by sample, reading before writing: in and out may be one buffer.
            for (int32_t i = 0; i < sampleCount; ++i) {
                float value = in ? in[i] * g : 0.0f;
                if (ring) {
                    // The swap stores the new sample and takes out the one written delayLength
                    // samples ago. With a length of 3, the inputs a, b, c, d come out as 0, 0, 0,
                    // a.
                    std::swap(value, ring[position]);
                    if (++position == delayLength) position = 0;
                }
                // Muting acts after the ring, which goes on filling, so the delayed signal is
                // current when the mute ends.
                out[i] = now == Mode::kMute ? 0.0f : value;
            }
        }
    }
    // Every channel starts the block at the same position, so the shared one moves only once,
    // after all of them. With a length of 32, position 30 and 5 samples lead to 3. The 64-bit sum
    // can't overflow for large blocks.
    if (delayLength > 0) delayPosition = int32_t((int64_t(delayPosition) + sampleCount) % delayLength);
}
