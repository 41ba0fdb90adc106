// The oversampling, bypass and output stage of YAudioPlugin: the stage that
// the block entry runs around the sub-block driver. Audio thread, with the
// processing and ramp locks held shared; everything it uses is sized at
// set-up (YOutputStage, YOversamplingStage), so it neither allocates nor
// waits.

#include "dsp/kernels/VecFloatArray.h"
#include "plugin/core/YAudioPlugin.h"

double YAudioPlugin::GetOversampledClipLevel() {
    return (options.optionFlagsI & YPluginOptions::I::kClipLevelValid) ? outputStage.GetClipLevel() : -1.0;
}

void YAudioPlugin::ProcessOversampled(float* const* inputs, float* const* outputs, int32_t sampleCount,
                                      const YTransportInfo& hostTransport) {
    const YProcessingConfiguration& c = configuration;
    const int32_t n = sampleCount;
    UpdateTransport(hostTransport);
    transport.SetLastBlockLength(n);

    const bool smartBypass = switches.smartBypass.load(std::memory_order_relaxed);
    outputStage.FollowBypass(smartBypass);
    outputStage.PassExtraChannels(c, inputs, outputs, n);
    if (outputStage.PassesDryOnly(smartBypass)) {
        DryPass(inputs, outputs, n, true);
        return;
    }

    UpdateActivity();

    const bool agc = switches.agc.load(std::memory_order_relaxed) && outputStage.HasAutoGain();
    if (agc) outputStage.MeasureAutoGain(c, inputs, n);
    inputs = outputStage.CopyInputs(c, inputs, outputs, n);

    const int32_t factor = options.oversamplingFactor;
    if (factor > 1 && oversamplingStage.IsReady(c)) {
        oversamplingStage.Up(c, inputs, n);
        ProcessSubBlocks(c.inputBusCount > 0 ? oversamplingStage.GetInputs() : nullptr,
                         oversamplingStage.GetOutputs(), factor * n);
        oversamplingStage.Down(c, outputs, n);
        const double clip = GetOversampledClipLevel();
        if (clip >= 0)
            for (int32_t ch = 0; ch < c.RoutedChannels(); ++ch)
                if (float* output = outputs[ch]) VecClamp(output, output, n, float(-clip), float(clip));
    } else {
        ProcessSubBlocks(c.inputBusCount > 0 ? inputs : nullptr, outputs, n);
    }

    if (agc) outputStage.ApplyAutoGain(c, outputs, n);
    if (switches.limiter.load(std::memory_order_relaxed)) outputStage.ApplySafetyLimiter(c, outputs, n);

    if (outputStage.NeedsDryPass())
        DryPass(inputs, outputs, n, true);
    else
        outputStage.FeedDryDelayLines(c, inputs, n);
}
