#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "parameters/YParameterKinds.h"
#include "parameters/YUnitValue.h"
#include "parameters/YValueScale.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YModularBlockContext.h"

// Mixes the main input, after its volume, panorama and gain, with the
// side-chain input in the ratio "Ratio" by one of eight crossfade laws
// ("Mode"); without a separate side-chain the main input passes.
// In modulation mode (the modular engine's modulated entry,
// ProcessWithBuffers, which ProcessBasicPlugin then takes too) volume,
// panorama, gain and the ratio follow their modulators per sample.
// Threads: made, set up and edited on the UI thread; ProcessBasicPlugin,
// PrepareModulatedBlock and ProcessWithBuffers on the audio thread, where
// they never allocate, wait or throw.
class YRatio : public YAudioPlugin {
public:
    // The longest run of per-sample gains held at once (stack scratch).
    static constexpr int32_t kChunk = 1024;

    explicit YRatio(const YModuleDescription* description = nullptr);

    // The catalogue's factory.
    static YAudioPlugin* Create(const YModuleDescription* description);

    void CreateParameters() override;
    void PrepareProcessing() override;
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override;
    int32_t GetTailLength() override { return 0; }
    // The block values of the modulated ratio, gain, volume and panorama.
    void PrepareModulatedBlock() noexcept override;
    // Volume, panorama and gain per sample, then the mix at the modulated
    // ratio: one position for the block while the ratio's modulation is
    // static, else one per sample (blocks longer than the processing block
    // limit take the block position). The state is unused. Returns 0.
    int32_t ProcessWithBuffers(YModularBlockContext* context, ProcessingState* state, float* const* inputs,
                               float* const* outputs, int32_t n) override;

    bool IsModulationMode() const noexcept {
        return (options.kindFlags1 & YPluginOptions::Kind1::kInherited) != 0;
    }

    // The law's gains for positions start + k step, k = 0 .. n - 1: side
    // (faded in) to a, main to b.
    static void ComputeCrossfadeRamp(int32_t law, double start, double step, int32_t n, float* a, float* b);
    // The law's gains at positions[k], k = 0 .. n - 1.
    static void ComputeCrossfadeArray(int32_t law, const float* positions, int32_t n, float* a, float* b);

    YPercentParameter ratio;
    YDecibelParameter gain;
    YSquaredGainParameter volume;
    YPanningParameter panorama;
    YChoiceParameter mode;

private:
    // The parameters that follow modulators in modulation mode.
    std::array<YRangedParameter*, 4> ModulatedParameters() noexcept {
        return {&ratio, &gain, &volume, &panorama};
    }

    // The ratio of the last block, from which a moved ratio ramps.
    double lastRatio = 0.5;
    // The modulated ratio's per-sample positions (processing block limit).
    std::vector<float> positions;
};
