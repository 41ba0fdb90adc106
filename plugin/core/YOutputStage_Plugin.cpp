// The steps of YOutputStage that work on its plug-in: the oversampling,
// bypass and output stage that the block entry runs around the sub-block
// driver and the plug-in's dry pass (audio thread, with the processing and
// ramp locks held shared; everything they use is sized at set-up, so they
// neither allocate nor wait), and that sizing (set-up, both locks held).

#include <algorithm>

#include "kernels/VecFloatArray.h"
#include "plugin/core/YAudioPlugin.h"

// The transport and the block length are stored on the plug-in first, because the sub-block driver
// is called without either of them as an argument. The return value is the one from ProcessStages.
int32_t YOutputStage::ProcessOversampled(YAudioPlugin& plugin, float* const* inputs, float* const* outputs,
                                         int32_t sampleCount, const YTransportInfo& hostTransport) {
    plugin.road.subBlockState.TakeTransport(hostTransport);
    plugin.transport.SetLastBlockLength(sampleCount);
    return ProcessStages(plugin, inputs, outputs, sampleCount);
}

// Runs one block in a fixed order and returns the factor it ran at: 1 for a dry-only block or one
// at the host rate, otherwise the oversampling factor.
int32_t YOutputStage::ProcessStages(YAudioPlugin& plugin, float* const* inputs, float* const* outputs,
                                    int32_t sampleCount) {
    const YProcessingConfiguration& c = plugin.configuration;
    const int32_t n = sampleCount;
    // Loaded once, so a switch flipped from another thread during the block cannot split the two
    // bypass decisions below.
    bool smartBypass = plugin.builtIns.switches.smartBypass.load(std::memory_order_relaxed);
    FollowBypass(smartBypass);
    PassExtraChannels(c, inputs, outputs, n);
    if (PassesDryOnly(smartBypass)) {
        DryPass(plugin, inputs, outputs, n, true);
        return 1;
    }

    plugin.UpdateActivity();

    // Kept for the whole block, so gain is applied at the end only when it was also measured at
    // the start.
    const bool agc = plugin.builtIns.switches.agc.load(std::memory_order_relaxed) && HasAutoGain();
    if (agc) MeasureAutoGain(c, inputs, n);
    // From here on the stages, the dry pass and the delay lines read the pointers returned here,
    // not necessarily the host's.
    inputs = CopyInputs(c, inputs, outputs, n);

    const int32_t optionFactor = plugin.options.oversamplingFactor;
    // A factor the stages are not sized for falls back to 1, since Up and Down index the stages
    // without a check of their own. With an option of 4 and stages that are not ready, the block
    // runs at the host rate.
    const int32_t factor = optionFactor > 1 && plugin.road.oversamplingStage.IsReady(c) ? optionFactor : 1;
    if (factor > 1) {
        plugin.road.oversamplingStage.Up(c, inputs, n);
        // The driver counts oversampled samples: 512 host samples at factor 4 are 2048 here. Up
        // must have run, because it fills both pointer arrays.
        plugin.road.subBlockState.ProcessSubBlocks(
            c.inputBusCount > 0 ? plugin.road.oversamplingStage.GetInputs() : nullptr,
            plugin.road.oversamplingStage.GetOutputs(), factor * n);
        plugin.road.oversamplingStage.Down(c, outputs, n);
        // A negative level means no clamp. The clamp runs after Down, at the host rate, so it also
        // catches overshoot from the downsampling; a level of 1 holds samples to -1 .. 1.
        const double clip = plugin.GetOversampledClipLevel();
        if (clip >= 0)
            for (int32_t ch = 0; ch < c.RoutedChannels(); ++ch)
                if (float* output = outputs[ch]) VecClamp(output, output, n, float(-clip), float(clip));
    } else {
        plugin.road.subBlockState.ProcessSubBlocks(c.inputBusCount > 0 ? inputs : nullptr, outputs, n);
    }

    if (agc) ApplyAutoGain(c, outputs, n);
    if (plugin.builtIns.switches.limiter.load(std::memory_order_relaxed)) ApplySafetyLimiter(c, outputs, n);

    // When no dry pass is needed the delay lines are still fed, so a later dry pass finds recent
    // input in them.
    if (NeedsDryPass())
        DryPass(plugin, inputs, outputs, n, true);
    else
        FeedDryDelayLines(c, inputs, n);
    return factor;
}

void YOutputStage::DryPass(YAudioPlugin& plugin, float* const* inputs, float* const* outputs,
                           int32_t sampleCount, bool useDelayLines) {
    const YProcessingConfiguration& c = plugin.configuration;
    DryPass(c, inputs, outputs, sampleCount, useDelayLines);
    // Side inputs come from the sub-block state and are limited on both sides: a limit of 2 with 6
    // processing channels passes 2, a limit of 8 passes 6.
    if (plugin.options.kindFlags1 & YPluginOptions::Kind1::kSideInputs)
        plugin.SetSideInputs(&plugin, plugin.road.subBlockState.sideInputs.GetPointers(), sampleCount,
                             std::min(plugin.options.sideInputLimit, c.processingChannelCount));
}

void YOutputStage::AllocateLatencyBuffers(YAudioPlugin& plugin) {
    YOutputStage::Latency latency;
    latency.raw = plugin.GetProcessingLatency();
    latency.total = plugin.GetLatency();
    plugin.GetChannelModeShape(latency.modeChannels, latency.multichannel, latency.enabledChannels);
    latency.audition = plugin.builtIns.switches.auditionDifference.load();
    latency.agc = plugin.builtIns.switches.agc.load();
    Allocate(plugin.configuration, latency);
    // This builds stages only if the oversampler already exists and the factor is above 1; the
    // pointer arrays are sized either way.
    plugin.road.oversamplingStage.Size(plugin.configuration, plugin.options.oversamplingFactor);
    SizeInputCopy(plugin.configuration);
}
