// Oversampling settings and latency accounting of YAudioPlugin: the active
// factor, the oversampler, the latency and tail that the host is told, the
// delay lines that keep the dry signal aligned with it, and the sleep
// permission.

#include <algorithm>
#include <bit>
#include <cmath>

#include "dsp/YAutoGainStandIn.h"
#include "dsp/YDelayLineStandIn.h"
#include "dsp/YOversamplerStandIn.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YChannelModes.h"

namespace YPluginLatencyDetail {

// Oversampling factor of each choice index.
constexpr int32_t kFactors[] = {1, 2, 3, 4, 5, 6, 7, 8, 16, 32, 64, 128, 256, 512, 1024};
constexpr int32_t kFactorCount = int32_t(std::size(kFactors));

// Makes count cleared lines of length samples; count 0 frees them all.
template <typename Lines> void SizeDelayLines(Lines& lines, int32_t count, int32_t length) {
    if (count <= 0) {
        lines.clear();
        return;
    }
    // Lines already made are kept and reused; growth adds null entries, which the loop fills.
    lines.resize(size_t(count));
    for (auto& line : lines) {
        if (!line) line.reset(new YLatencyDelay);
        line->SetLength(length);
        line->Clear();
    }
}

} // namespace YPluginLatencyDetail

using namespace YPluginLatencyDetail;

// The table ascends, so the larger index is also the larger factor: normal 2 and offline 8 give 8
// when rendering offline and 2 otherwise. Only the option changes here; the oversampler follows
// when EnsureOversampler is called with configure set.
void YAudioPlugin::UpdateOversamplingFactor() {
    int32_t index = oversamplingNormal.GetIndex();
    if (IsRenderingOffline()) index = std::max(index, oversamplingOffline.GetIndex());
    options.oversamplingFactor = kFactors[std::clamp(index, int32_t(0), kFactorCount - 1)];
}

// A factor missing from the table goes up to the next entry: for 12, bit_width(11) is 4, which
// gives index 8 and factor 16. Factors below 2 or above 1024 select index 0, no oversampling.
void YAudioPlugin::SetOversamplingFactor(int32_t factor) {
    int32_t index = 0;
    if (factor == 2)
        index = 1;
    else if (factor >= 3 && factor <= 8)
        index = factor - 1;
    else if (factor > 8 && factor <= 1024)
        index = 8 + int32_t(std::bit_width(uint32_t(factor - 1))) - 4;
    if (index == oversamplingNormal.GetIndex()) {
        oversamplingNormal.Clamp();
        return;
    }
    // At least 1, so that a parameter with a single step does not divide by zero.
    const int32_t last = std::max(oversamplingNormal.GetStepCount() - 1, int32_t(1));
    oversamplingNormal.SetNormalizedChecked(double(index) / double(last));
}

// Without configure this only makes sure the object exists, so that GetLatency and
// GetReportedTailLength can ask it. At factor 1 an oversampler made earlier is kept, and only the
// position mapping becomes neutral.
void YAudioPlugin::EnsureOversampler(bool configure) {
    const int32_t factor = options.oversamplingFactor;
    if (factor <= 1) {
        positionMultiplier = 1;
        positionOffset = 0;
        return;
    }
    if (!oversampler) oversampler.reset(new YOversamplerStandIn);
    if (!configure) return;
    YScopedLock ramp(GetRampLock(), true, 1);
    oversampler->Configure(sampleRate, factor, hqOversampling.IsOn());
    positionMultiplier = factor;
    // Factor 4 and an oversampler latency of 10 give an offset of 20.
    positionOffset = factor * oversampler->GetLatency() / 2;
    SizeStageScratch();
}

// The processing latency counts oversampled samples, so it is divided by the factor before the
// oversampler's own is added: 100 at factor 4 with an oversampler latency of 10 gives 35. The
// division drops any remainder.
int32_t YAudioPlugin::GetLatency() {
    const int32_t raw = GetProcessingLatency();
    const int32_t factor = std::max(options.oversamplingFactor, 1);
    if (factor < 2) return raw / factor;
    EnsureOversampler(false);
    return oversampler->GetLatency() + raw / factor;
}

int32_t YAudioPlugin::GetReportedLatency() {
    const int32_t total = GetLatency();
    return switches.latencyReporting.load() ? total : 0;
}

// A negative tail becomes -1 without the oversampler's share; a tail of 0 still gets that share.
int32_t YAudioPlugin::GetReportedTailLength() {
    const int32_t tail = GetTailLength();
    if (tail < 0) return -1;
    const int32_t factor = std::max(options.oversamplingFactor, 1);
    if (factor < 2) return tail;
    EnsureOversampler(false);
    return (tail == 0 ? 0 : tail / factor) + oversampler->GetTailLength();
}

// Run it again when the latency, channels or buses change. It clears the lines it keeps, so audio
// still inside them is lost. Lengths of total count samples at the host's rate, those of raw at
// the oversampled rate, so the two are not interchangeable.
void YAudioPlugin::AllocateLatencyBuffers() {
    const int32_t raw = GetProcessingLatency();
    const int32_t total = GetLatency();
    const int32_t routed = std::min(routedChannelCount, channelStride);
    const int32_t pairedBuses = std::min(inputBusCount, outputBusCount);
    const int32_t widerBuses = std::max(inputBusCount, outputBusCount);

    // Channels beyond the routed ones get pass lines. With 6 channels, 2 of them routed, and one
    // bus each way, a nonzero total makes 4 pass lines and 2 dry lines.
    const int32_t extra = std::max(channelCount - routed, int32_t(0));
    SizeDelayLines(passDelays, total > 0 ? extra * pairedBuses : 0, total);
    int32_t modeChannels = 0, enabled = 0;
    bool multichannel = false;
    GetChannelModeShape(modeChannels, multichannel, enabled);
    int32_t modeLines = 0;
    // Without input or processing latency there is nothing to align. Beyond the one-part modes,
    // lines are made only for a multichannel mode whose enabled count differs from the routed
    // count.
    if (inputBusCount > 0 && raw != 0) {
        // One line per output bus for the second channel of the one-part modes.
        if (modeChannels <= 1)
            modeLines = outputBusCount;
        else if (multichannel && enabled != routed)
            modeLines = widerBuses * routed;
    }
    SizeDelayLines(modeDelays, modeLines, raw);
    const bool audition = switches.auditionDifference.load() && raw != 0;
    SizeDelayLines(auditionDelays, audition ? widerBuses * routed : 0, raw);
    SizeDelayLines(dryDelays, total >= 1 ? routed * pairedBuses : 0, total);

    if (!autoGain) autoGain.reset(new YAutoGainStandIn);
    autoGain->enabled = switches.agc.load();
    if (autoGain->enabled) {
        autoGain->latency = total;
        autoGain->Configure(routed, sampleRate);
    }

    // The safety limiter: a 10 ms release and one follower per routed channel.
    limiterRelease = std::fabs(0.01 * sampleRate) < 1e-10 ? 0.0 : std::exp(-100.0 / sampleRate);
    // Two values per slot, the slots rounded up to a power of two: 3 routed channels give 8 zeros,
    // none gives 2.
    limiterState.assign(2 * std::bit_ceil(uint32_t(std::max(routed, int32_t(1)))), 0.0);

    SizeStageScratch();
}

void YAudioPlugin::GetChannelModeShape(int32_t& modeChannels, bool& multichannel,
                                       int32_t& enabledChannels) const {
    modeChannels = channelModeStage.GetModeChannelCount();
    multichannel = YChannelModes::IsMultichannel(channelModeStage.GetEffectiveMode());
    enabledChannels = channelModeStage.GetEnabledChannelCount();
}

// The latency is read after Setup, which may change it, and is reported while both locks are held.
// The countdown is then stopped, since the host has just been told directly.
void YAudioPlugin::Restart() {
    {
        YScopedLock processing(GetProcessingLock(), true, 1);
        YScopedLock ramp(GetRampLock(), true, 1);
        Setup();
        latency = GetLatency();
        if (hostInterface) hostInterface->ReportLatency(switches.latencyReporting.load() ? latency : 0);
        StopLatencyCountdown();
    }
    hostTable.RaiseFlags(TableFlags::kRampFlushPending);
}

void YAudioPlugin::UpdateSleepPermission() {
    const bool requested = (options.optionFlagsI & YPluginOptions::I::kSleepRequested) != 0;
    if (requested)
        options.optionFlagsI |= YPluginOptions::I::kSleepAllowed;
    else
        options.optionFlagsI &= uint8_t(~YPluginOptions::I::kSleepAllowed);
    // Without the request the plug-in is also woken at once, with a countdown of two seconds in
    // samples, 96000 at 48 kHz.
    if (requested) return;
    asleep.store(false, std::memory_order_relaxed);
    stateFlags.fetch_or(StateFlags::kWokenUp);
    wakeCountdown = 2 * int32_t(std::rint(sampleRate));
    sleepFlags &= uint8_t(~SleepFlags::kTailPhase);
}
