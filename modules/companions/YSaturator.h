#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YHarmonicsShaper.h"
#include "dsp/YTransferFollower.h"
#include "dsp/YWaveshaper.h"
#include "modules/companions/YSaturatorCompander.h"
#include "modules/companions/YSaturatorMeters.h"
#include "modules/companions/YSaturatorParameters.h"
#include "modules/companions/YSaturatorRamps.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YModularBlockContext.h"

// The saturation module: a waveshaper with input gain, dry/wet and an
// even-harmonics blend, optionally inside a compander (a compressor before
// the shaper whose gain is undone after it), a clipper, a harmonics
// generator and an output gain. One class serves the plain saturator, the
// old "YLimiter" identity, the drum identity (a creation name containing
// "YDrummer") and the bands of the multiband saturator, limiter and
// maximizer; the parent and identity decide the parameter set when the
// parameters are created (YSaturatorVariant, YSaturatorParameters). The
// compander (YSaturatorCompander), the meters (YSaturatorMeters) and the
// ramps of the values that moved (YSaturatorRamps) are parts of their own.
// Outside modulation mode it writes per-channel gain-reduction signals
// (output level over input level, each a 0.1 s moving mean) through
// the road's SetMeterSignals while the meter bit is set (the constructor sets it) and
// a reader is attached to its signals or a parent's; a reader that attaches
// finds the means started afresh.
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

    explicit YSaturator(const YModuleDescription* description = nullptr);

    // The catalogue's factory (row "Saturator", also reached as "Limiter").
    static YAudioPlugin* Create(const YModuleDescription* description);

    void CreateParameters() override;
    // The base store, then the drum identity's "halfgain" rule.
    void Store(YXMLStore& store) override;
    void PrepareProcessing() override;
    // The meter windows, for a reader that attached.
    void PrepareMeterFeeds() override;
    // Tells a listening level display to repaint, and rebuilds the compander
    // when a block or a new Attack asked for it. UI thread.
    void ProcessUpdate() override;
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override;
    int32_t GetTailLength() override { return 0; }
    // The mix, input gain and even-harmonics glides, as a processed block of
    // n samples moves them (FollowControls).
    void FollowControlsAsleep(int32_t n) override;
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
    // The meter signals are made while the meter bit is set and a reader is
    // attached, outside modulation mode. Any thread.
    bool AreMeterSignalsOn() const noexcept {
        return road.meterSignals.IsMeterBitSet() && !IsModulationMode() && children.AreMeterSignalsRead();
    }
    // Whether the meters' windows exist: made for the first reader (at
    // set-up when one is attached already) and kept. Any thread.
    bool AreMeterWindowsMade() const noexcept { return meters.IsMade(); }

    // The variant, fixed when the parameters are created.
    bool IsDrummer() const noexcept { return variant.drummer; }
    bool IsNormal() const noexcept { return variant.normal; }
    bool IsCeiling() const noexcept { return !variant.normal; }
    bool HasClipParameters() const noexcept { return variant.clipParameters; }
    bool HasCompander() const noexcept { return variant.hasCompander; }
    bool HasOwnDisplay() const noexcept { return variant.ownDisplay; }
    // Whether the last block ran the shaper (Mode not "Disabled").
    bool IsShapeEnabled() const noexcept { return shapeEnabled.load(std::memory_order_relaxed); }
    // The per-block smoothed input peak that the level marker shows. Any thread.
    double GetSmoothedInputLevel() const noexcept { return smoothedLevel.load(std::memory_order_relaxed); }

    YSaturatorParameters& Parameters() noexcept { return parameters; }

private:
    // Builds the compander's follower from the values now and configures
    // every channel's detector; the caller holds the processing lock or is
    // on the set-up path.
    void RebuildCompander();
    // Asks the UI thread for a new compander. Any thread (a new Attack may
    // arrive on the audio thread).
    void AskCompanderRebuild(YParameterEventRecord* record);
    // The plan of a block of n samples over channels: ramps, switches and
    // the shape; modulated runs with unit input gain and full mix, without
    // the clip at the end and the meter signals. This and the other block
    // steps are inline, defined where the block runs: their calls showed at
    // small blocks.
    inline void PlanBlock(int32_t channels, int32_t n, bool modulated) noexcept;
    // Whether a block of n samples over state runs the saturation, and with
    // it the glides: the state has channels, and the modulated entry fits
    // the block into its scratch.
    bool RunsCore(const State& state, int32_t n, bool modulated) const noexcept {
        const int32_t channels = std::min(configuration.processingChannelCount, state.Count());
        return channels > 0 &&
               (!modulated || (n <= blockLimit && int32_t(scratchPointers.size()) >= channels));
    }
    // The glides of a block of n samples, the same for a processed and a
    // slept block: the ramps afresh (started over at the present values when
    // the transport has just started), the mix and input gain unless
    // modulated, and the even harmonics while the block shapes (with the
    // shape index shape). True when the even harmonics stand still or
    // nothing is shaped.
    inline bool FollowControls(int32_t n, bool modulated, int32_t shape) noexcept;
    // The shaper's shape for the block; still: the even harmonics stand.
    inline void PlanShape(int32_t shape, bool still) noexcept;
    // "Mode" as a shape index; the last one is "Disabled".
    int32_t ShapeIndex() noexcept {
        return std::clamp(parameters.Mode().GetIndex(), int32_t(0), YSaturatorParameters::kDisabledMode);
    }
    // The saturation of a block: everything but the output gain.
    void ProcessCore(State& state, const float* const* inputs, float* const* outputs, int32_t n,
                     bool modulated) noexcept;
    // Every channel through the shaper at once, when no stage needs scratch;
    // returns the largest input magnitude when the block wants it.
    inline float ShapeAllChannels(State& state, const float* const* inputs, float* const* outputs,
                                  int32_t channels, int32_t n) noexcept;
    // One channel's run of at most kChunk samples through the block's steps;
    // returns the chunk's largest input magnitude. reduction, when not
    // null, takes the chunk's gain-reduction signal.
    float ProcessChunk(State& state, int32_t channel, const float* in, float* out, int32_t m, int32_t offset,
                       float* reduction) noexcept;
    // The meter signals and the level marker from the block's input peak.
    inline void PublishLevels(float peak, int32_t channels, int32_t n) noexcept;
    // Sizes a state for channels channels; detectors from the follower.
    void SizeState(State& state, int32_t channels);
    // Whether a level display listens to the core's level event.
    bool IsLevelWatched() noexcept { return Events().levelChanged.HandlerCount() > 0; }
    // The largest magnitude of x; infinity when a sample is not finite.
    static float LargestMagnitude(const float* x, int32_t n) noexcept;

    // The name in the creation record (the drum identity and a band's display follow it).
    YString creationName;
    YSaturatorVariant variant;
    YSaturatorParameters parameters;
    std::atomic<bool> shapeEnabled{true};
    std::atomic<double> smoothedLevel{0.0};

    YWaveshaper shaper;
    YHarmonicsShaper harmonicsShaper;
    State own;
    YSaturatorCompander compander;
    YSaturatorMeters meters;
    // Whether the last block made meter signals; audio thread.
    bool metersRan = false;
    // The gained input of the modulated entry (channels x block limit).
    std::vector<float> scratch;
    std::vector<float*> scratchPointers;
    int32_t blockLimit = 0;
    YSaturatorRamps ramps;
    // This block's plan, for ProcessChunk.
    YSaturatorBlock block;
};
