#pragma once
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YHarmonicsShaper.h"
#include "dsp/YRMSWindow.h"
#include "dsp/YTransferFollower.h"
#include "dsp/YWaveshaper.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YValueScale.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YModularBlockContext.h"

// A compression ratio on the quartic curve: "r : 1", "1 : r" for the
// expansion side and "Infinity" at 20.
class YRatioParameter : public YRangedParameterOf<YRatioValue> {
public:
    YRatioParameter(double initial, double min, double max);
};

// The saturation module: a waveshaper with input gain, dry/wet and an
// even-harmonics blend, optionally inside a compander (a compressor before
// the shaper whose gain is undone after it), a clipper, a harmonics
// generator and an output gain. One class serves the plain saturator, the
// old "YLimiter" identity, the drum identity (a creation name containing
// "YDrummer") and the bands of the multiband saturator, limiter and
// maximizer; the parent and identity decide the parameter set when the
// parameters are created (see CreateParameters).
// Outside modulation mode it writes per-channel gain-reduction signals
// (output level over input level, each a 0.1 s moving mean) through
// SetMeterSignals while the meter bit is set (the constructor sets it).
// In modulation mode the modular engine runs it through ProcessWithBuffers
// with per-sample input gain, output gain and dry/wet and a processing
// state of its own; ProcessBasicPlugin then takes the same road with the
// plug-in's own context and state.
// Threads: made, set up and edited on the UI thread; ProcessBasicPlugin,
// PrepareModulatedBlock and ProcessWithBuffers on the audio thread, where they
// never allocate, wait or throw. The compander follower is rebuilt on the UI
// thread (set-up, ProcessUpdate) with the processing lock held; a block that
// sees changed compander values, or a new Attack, asks for that rebuild and
// the block keeps the last follower meanwhile.
class YSaturator : public YAudioPlugin {
public:
    // The per-channel processing state: the shaper's channel states and the
    // compander's detectors. The module keeps one; the modular engine builds
    // one per voice through ConstructProcessingState.
    struct State {
        std::vector<WaveshaperChannelState> channels;
        std::unique_ptr<YTransferChannel[]> detectors;
        int32_t detectorCount = 0;
        int32_t Count() const noexcept { return std::min(int32_t(channels.size()), detectorCount); }
    };

    // Longest run of samples per channel held in stack scratch at once.
    static constexpr int32_t kChunk = 1024;
    // The decibel range of the gains each way: wide under the plug-in core's
    // wide-range option (as inside the product), else narrow.
    static constexpr double kWideGainRange = 48.0;
    static constexpr double kNarrowGainRange = 24.0;
    // The compander's gain is floored here before it is undone.
    static constexpr float kSmallestCompanderGain = 1e-20f;

    explicit YSaturator(const YModuleDescription* description = nullptr);

    // The catalogue's factory (row "Saturator", also reached as "Limiter").
    static YAudioPlugin* Create(const YModuleDescription* description);

    void CreateParameters() override;
    // The base store, then the drum identity's "halfgain" rule.
    void Store(YXMLStore& store) override;
    void PrepareProcessing() override;
    // Tells a listening level display to repaint, and rebuilds the compander
    // when a block or a new Attack asked for it. UI thread.
    void ProcessUpdate() override;
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override;
    int32_t GetTailLength() override { return 0; }
    // The ceiling as a linear level in the ceiling variant, else -1 (no clamp).
    double GetOversampledClipLevel() override;

    // --- The modular engine's modulated entry ---
    size_t ConstructProcessingState(void* memory) override;
    void DestroyProcessingState(void* state) noexcept override;
    // Sizes the state for the channel count with its detectors configured
    // from the compander follower.
    bool PrepareProcessingState(void* state) override;
    // The block values of the modulated input gain, output gain and dry/wet.
    void PrepareModulatedBlock() noexcept override;
    // Input gain, output gain and dry/wet per sample around the saturation
    // (which runs with unit gain and full mix); no meter signals, no clip at
    // the end. A null state is the module's own; blocks longer than the
    // processing block limit pass the input. Returns 0.
    int32_t ProcessWithBuffers(YModularBlockContext* context, ProcessingState* state, float* const* inputs,
                               float* const* outputs, int32_t n) override;

    // Modulation mode: the plug-in core's inherited modulation flag.
    bool IsModulationMode() const noexcept {
        return (options.kindFlags1 & YPluginOptions::Kind1::kInherited) != 0;
    }
    // The meter signals are made while the meter bit is set outside
    // modulation mode. Any thread.
    bool AreMeterSignalsOn() const noexcept { return meterSignals.IsMeterBitSet() && !IsModulationMode(); }

    // The variant, fixed when the parameters are created.
    bool IsDrummer() const noexcept { return drummer; }
    bool IsNormal() const noexcept { return normal; }
    bool IsCeiling() const noexcept { return !normal; }
    bool HasClipParameters() const noexcept { return clipParameters; }
    bool HasCompander() const noexcept { return hasCompander; }
    bool HasOwnDisplay() const noexcept { return ownDisplay; }
    // Whether the last block ran the shaper (Mode not "Disabled").
    bool IsShapeEnabled() const noexcept { return shapeEnabled.load(std::memory_order_relaxed); }
    // The per-block smoothed input peak that the level marker shows. Any thread.
    double GetSmoothedInputLevel() const noexcept { return smoothedLevel.load(std::memory_order_relaxed); }

    YDecibelParameter ceiling;
    YDecibelParameter inputGain;
    YDecibelParameter outputGain;
    YPercentParameter dryWet;
    YSquaredGainParameter threshold;
    YPercentParameter evenHarmonics;
    YChoiceParameter mode;
    YBoolParameter clip;
    YBoolParameter clipAtEnd;
    YBoolParameter antialiasing;
    YSectionParameter harmonics;
    YDecibelParameter harmonicsGain;
    YPercentParameter second;
    YPercentParameter third;
    YPercentParameter fourth;
    YPercentParameter fifth;
    YSectionParameter compander;
    YPercentParameter companderDryWet;
    YDecibelParameter companderOutput;
    YSquaredGainParameter companderThreshold;
    YRatioParameter companderRatio;
    YTimeParameter companderAttack;
    YTimeParameter companderRelease;

private:
    // The parameters that follow modulators in modulation mode.
    std::array<YRangedParameter*, 3> ModulatedParameters() noexcept {
        return {&inputGain, &outputGain, &dryWet};
    }

    // The compander values a follower was built from.
    struct CompanderKey {
        bool on = false;
        double attack = 0, release = 0, threshold = 0, ratio = 0, output = 0, mix = 0, rate = 0;
        bool operator==(const CompanderKey&) const = default;
    };
    CompanderKey CurrentCompanderKey() const noexcept;
    // Builds the follower and configures every channel's detector; the
    // caller holds the processing lock or is on the set-up path.
    void RebuildCompander();
    // One channel's run of at most kChunk samples through steps after the
    // ramps were computed; returns the chunk's largest input magnitude.
    // reduction, when not null, takes the chunk's gain-reduction signal.
    float ProcessChunk(State& state, int32_t channel, const float* in, float* out, int32_t m, int32_t offset,
                       float* reduction) noexcept;
    // The saturation of a block: everything but the output gain; modulated
    // runs with unit input gain and full mix, without the clip at the end
    // and the meter signals.
    void ProcessCore(State& state, const float* const* inputs, float* const* outputs, int32_t n,
                     bool modulated) noexcept;
    // Sizes a state for channels channels; detectors from the follower.
    void SizeState(State& state, int32_t channels);
    // Rebuild asked for by a new compander Attack. Any thread.
    void OnCompanderAttackChanged(YParameterEventRecord* record);
    // Whether a level display listens to the core's level event.
    bool IsLevelWatched() noexcept { return Events().levelChanged.HandlerCount() > 0; }

    // The name in the creation record (the drum identity and a band's display follow it).
    YString creationName;
    // The largest magnitude of x; infinity when a sample is not finite.
    static float LargestMagnitude(const float* x, int32_t n) noexcept;

    bool drummer = false;
    bool normal = true;
    bool clipParameters = true;
    bool hasCompander = true;
    bool ownDisplay = true;
    std::atomic<bool> shapeEnabled{true};
    std::atomic<double> smoothedLevel{0.0};

    YWaveshaper shaper;
    State own;
    YTransferFollower follower;
    // The moving means of input and output magnitude per channel, and the
    // block's gain-reduction signals (channels x block limit), for the meters.
    std::unique_ptr<YRMSWindow[]> inputWindows, outputWindows;
    int32_t windowCount = 0;
    std::vector<float> reduction;
    std::vector<float*> reductionPointers;
    // The gained input of the modulated entry (channels x block limit).
    std::vector<float> scratch;
    std::vector<float*> scratchPointers;
    int32_t blockLimit = 0;
    CompanderKey built;
    // Set by a block that saw compander values other than the built ones.
    std::atomic<bool> rebuildWanted{false};
    YHarmonicsShaper harmonicsShaper;

    // The last block's values, from which changed ones ramp.
    double lastMix = 1, lastGain = 0, lastEven = 0.5;
    // 10^(lastGain / 20); 0 until computed.
    double lastGainLinear = 0;
    // This block's ramps and switches, for ProcessChunk.
    struct Block {
        bool ramp = false, shaping = false, clamp = false, clampAtEnd = false, harmonics = false;
        bool compander = false, peak = false, meters = false;
        double mixStart = 1, mixStep = 0, gainStart = 1, gainStep = 0, evenStart = 0, evenStep = 0;
    } block;
};
