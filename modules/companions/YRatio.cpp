/*
 * Brings the main input to level in the output buffers and then blends the side-chain into them
 * with a pair of gains that a crossfade law derives from one position between 0 and 1.
 * ProcessBasicPlugin handles plain blocks, gliding the position from lastRatio to the present
 * ratio, and hands over to ProcessWithBuffers in modulation mode. There the position comes from
 * the modulators, once PrepareModulatedBlock has refreshed the block values. PrepareProcessing has
 * to run before either, since it sizes the position buffer and sets the start of the first glide.
 */
#include "modules/companions/YRatio.h"

#include <algorithm>
#include <cmath>

#include "dsp/YSignalWindow.h"
#include "kernels/VecFloatArray.h"
#include "modules/companions/YModulationSources.h"
#include "modules/companions/YSampleGuard.h"

namespace YRatioDetail {

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

const char* const kModeItems[] = {"Squared",     "Linear", "Constant power", "Transition", "Fade",
                                  "Fade smooth", "Cut",    "Cut smooth"};
const char* const* const kModeList = kModeItems;

} // namespace YRatioDetail

// The 8 is the length of kModeItems and must change with it, as must the clamp to 7 in both
// processing methods; the initial index 2 selects "Constant power".
YRatio::YRatio(const YModuleDescription* description)
    : YAudioPlugin(description), ratio(YValueCell<double>(0.5), 0.0, 1.0),
      gain(YValueCell<double>(0.0), -24.0, 24.0), volume(YValueCell<double>(1.0), 0.0, 1.0),
      panorama(YValueCell<double>(0.0), -1.0, 1.0),
      mode(YValueCell<int32_t>(2), &YRatioDetail::kModeList, 8) {
    SetNames(YRatioDetail::Text("YRatio"), YRatioDetail::Text("Tools"));
    options.multiParameterCount = 0;
    // Main input and side-chain.
    configuration.inputBusCount = 2;
    configuration.reservedCount = 2;
    configuration.outputBusCount = 1;
}

YAudioPlugin* YRatio::Create(const YModuleDescription* description) {
    auto* module = new YRatio(description);
    // The flag is set here and not in the constructor, so a YRatio constructed directly does not
    // get it from this class.
    module->GetOptions().kindFlags1 |= YPluginOptions::Kind1::kModule;
    return module;
}

void YRatio::CreateParameters() {
    using YRatioDetail::Text;
    YAudioPlugin::CreateParameters();
    ratio.Member().SetDefault(0.5);
    YParameter::SetupReal(
        ratio, this, Text("Ratio"), Text("Ratio"),
        Text("<name>Ratio</name> defines ratio between the 2 inputs, the main one and "
             "side-chain. It is the main feature of this plugin. It is often handy when having "
             "2 different signals to mix them in requested ratio."));
    gain.Member().SetDefault(0.0);
    YParameter::SetupReal(
        gain, this, Text("Gain"), Text("Gain"),
        Text("<name>Input gain</name> defines the input gain applied to the input only, not "
             "the side-chain. It serves as compensation for volume differences between input "
             "and side-chain."));
    volume.Member().SetDefault(1.0);
    YParameter::SetupReal(volume, this, Text("Volume"), Text("Volume"),
                          Text("<name>Volume</name> defines the input volume adjustment applied to the input "
                               "only, not the side-chain. It is basically only alternative to gain with "
                               "different range."));
    panorama.Member().SetDefault(0.0);
    YParameter::SetupReal(panorama, this, Text("Panorama"), Text("panorama"),
                          Text("<name>Panorama</name> defines the panorama applied to the input."));
    panorama.Display().color = 0xff007f7d;
    YParameter::SetupChoice(mode, this, Text("Mode"), Text("Mode"),
                            Text("<name>Mode</name> defines how the 2 signals are merged. You can see the "
                                 "profile in the bottom of the plugin."),
                            2);
    // The mode flag is read once here, so it must be set before the parameters are created; with
    // no modulators above, the parameters are left unconnected.
    if (IsModulationMode())
        if (YModulatorList* sources = FindModulationSources(*this))
            for (YRangedParameter* p : ModulatedParameters()) p->EnableModulation(*sources);
}

void YRatio::PrepareProcessing() {
    YAudioPlugin::PrepareProcessing();
    // The first block after a set-up starts at the present ratio, with no glide from an older one.
    lastRatio = ratio.GetCurrentValue();
    // Allocated here because the audio thread must not; ProcessWithBuffers compares a block's
    // length with this size before it writes.
    positions.assign(size_t(std::max(GetProcessingBlockLimit(), int32_t(1))), 0.0f);
}

void YRatio::ComputeCrossfadeArray(int32_t law, const float* x, int32_t n, float* a, float* b) {
    for (int32_t k = 0; k < n; ++k) ComputeCrossfadeGains(law, double(x[k]), a[k], b[k]);
}

void YRatio::PrepareModulatedBlock() noexcept {
    for (YRangedParameter* p : ModulatedParameters())
        if (p->GetModulationTarget()) p->UpdateBlockValues();
}

int32_t YRatio::ProcessWithBuffers(YModularBlockContext* context, ProcessingState*, float* const* inputs,
                                   float* const* outputs, int32_t n) {
    if (n <= 0) return 0;
    YBlockGain& g = GetBlockGain();
    YModulationContext* voice = context ? context->modulation : nullptr;
    // Volume and panorama read the inputs and write the outputs, so the gain after them works in
    // place on the outputs.
    g.ApplyVolumeAndPan(voice, volume, panorama, inputs, outputs, n, false);
    g.ApplyDecibelGain(voice, gain, outputs, outputs, n, 1.0f, 2147483647);
    const int32_t channels = configuration.processingChannelCount;
    const int32_t stride = configuration.channelStride;
    const float* const* side = configuration.inputBusCount >= 2 && inputs ? inputs + stride : nullptr;
    if (!side || !side[0] || side[0] == inputs[0]) return 0;

    const int32_t law = std::clamp(mode.GetIndex(), int32_t(0), int32_t(7));
    YModulationContext* reader = voice ? voice : g.GetModulationContext();
    const YModulatableParameter::BlockValues& values = ratio.GetBlockValues();
    // A position per sample is needed only while the modulation moves within the block, and the
    // last test keeps the ramp inside the positions buffer.
    const bool perSample = reader && ratio.GetModulationTarget() && values.active && !values.constant &&
                           n <= int32_t(positions.size());
    if (!perSample) {
        const double x = std::clamp(ratio.GetModulatedValue(reader, n), 0.0, 1.0);
        float a = 0, b = 1;
        // Narrowing to float gives the position the precision it would have in the per-sample
        // buffer, so both paths get the same gains for the same ratio.
        ComputeCrossfadeGains(law, double(float(x)), a, b);
        for (int32_t c = 0; c < channels; ++c)
            if (side[c]) VecMix2InPlace(outputs[c], side[c], n, b, a);
    } else {
        float* x = positions.data();
        ratio.GetBlockRamp(reader, n, x);
        VecClamp(x, x, n, 0.0f, 1.0f);
        alignas(32) float a[kChunk];
        alignas(32) float b[kChunk];
        // The gain arrays hold kChunk values, so a block of 2500 samples runs as 1024, 1024 and
        // 452; the gains are computed once per run and shared by the channels.
        for (int32_t done = 0; done < n; done += kChunk) {
            const int32_t count = std::min(kChunk, n - done);
            ComputeCrossfadeArray(law, x + done, count, a, b);
            for (int32_t c = 0; c < channels; ++c)
                if (side[c]) VecMix2ByArrays(outputs[c] + done, side[c] + done, count, b, a);
        }
    }
    for (int32_t c = 0; c < channels; ++c) ZeroNonFinite(outputs[c], n);
    return 0;
}

void YRatio::ComputeCrossfadeRamp(int32_t law, double start, double step, int32_t n, float* a, float* b) {
    // Each position is computed from start rather than by repeated addition, so rounding errors do
    // not pile up: start 0.2 and step 0.001 give 0.203 at k = 3.
    for (int32_t k = 0; k < n; ++k) ComputeCrossfadeGains(law, start + double(k) * step, a[k], b[k]);
}

void YRatio::ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) {
    if (n <= 0) return;
    if (IsModulationMode()) {
        ProcessWithBuffers(nullptr, nullptr, inputs, outputs, n);
        return;
    }
    YBlockGain& g = GetBlockGain();
    g.ApplyVolumeAndPan(nullptr, volume, panorama, inputs, outputs, n, false);
    g.ApplyGain(gain, outputs, outputs, n, 1.0, false);
    const int32_t channels = configuration.processingChannelCount;
    const int32_t stride = configuration.channelStride;
    const float* const* side = configuration.inputBusCount >= 2 && inputs ? inputs + stride : nullptr;
    // No side-chain: none connected (null) or the main input again.
    if (!side || !side[0] || side[0] == inputs[0]) return;

    const int32_t law = std::clamp(mode.GetIndex(), int32_t(0), int32_t(7));
    const double x1 = std::clamp(double(ratio.GetCurrentValue()), 0.0, 1.0);
    const double x0 = lastRatio;
    // Smaller moves count as standing still and leave lastRatio alone, so a slow drift adds up
    // until it crosses the limit and is then ramped.
    if (std::fabs(x1 - x0) >= 1e-10) {
        lastRatio = x1;
        // The ramp stops one step short of the target, which the next block starts from: 0.5 to
        // 0.7 over 4 samples gives 0.5, 0.55, 0.6 and 0.65, then 0.7.
        const double step = (x1 - x0) / double(n);
        alignas(32) float a[kChunk];
        alignas(32) float b[kChunk];
        for (int32_t done = 0; done < n; done += kChunk) {
            const int32_t count = std::min(kChunk, n - done);
            // Starting each run at its own offset in the block joins the runs without a jump.
            ComputeCrossfadeRamp(law, x0 + double(done) * step, step, count, a, b);
            for (int32_t c = 0; c < channels; ++c)
                if (side[c]) VecMix2ByArrays(outputs[c] + done, side[c] + done, count, b, a);
        }
    } else {
        float a = 0, b = 1;
        ComputeCrossfadeGains(law, x1, a, b);
        for (int32_t c = 0; c < channels; ++c)
            if (side[c]) VecMix2InPlace(outputs[c], side[c], n, b, a);
    }
    for (int32_t c = 0; c < channels; ++c) ZeroNonFinite(outputs[c], n);
}
