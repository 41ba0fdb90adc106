#pragma once
#include <cstdint>

#include "plugin/core/YAudioPlugin.h"
#include "plugin/parameters/YParameterKinds.h"
#include "plugin/parameters/YUnitValue.h"
#include "plugin/parameters/YValueScale.h"

// Mixes the main input, after its volume, panorama and gain, with the
// side-chain input in the ratio "Ratio" by one of eight crossfade laws
// ("Mode"); without a separate side-chain the main input passes.
// Threads: made, set up and edited on the UI thread; ProcessBasicPlugin on
// the audio thread, where it never allocates, waits or throws.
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

    // The law's gains for positions start + k step, k = 0 .. n - 1: side
    // (faded in) to a, main to b.
    static void ComputeCrossfadeRamp(int32_t law, double start, double step, int32_t n, float* a, float* b);

    YPercentParameter ratio;
    YDecibelParameter gain;
    YSquaredGainParameter volume;
    YPanningParameter panorama;
    YChoiceParameter mode;

private:
    // The ratio of the last block, from which a moved ratio ramps.
    double lastRatio = 0.5;
};
