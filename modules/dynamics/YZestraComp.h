#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YDelayLine.h"
#include "dsp/YFollowerSettings.h"
#include "dsp/YFollowerStage.h"
#include "dsp/YGainCurveBuilder.h"
#include "dsp/YLevelDetector.h"
#include "dsp/YLevelFollower.h"
#include "dsp/YSideChainFilter.h"
#include "kernels/YBiquad.h"
#include "modules/dynamics/DynamicsEngineParameters.h"
#include "modules/dynamics/DynamicsMeters.h"
#include "modules/dynamics/DynamicsSaturators.h"
#include "modules/dynamics/DynamicsTransferCurve.h"
#include "modules/dynamics/EqualizerProcessor.h"
#include "modules/dynamics/FollowerCurveTargets.h"
#include "parameters/envelope/YEnvelope.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"
#include "plugin/core/YSpectrumAnalyzer.h"
#include "plugin/modulators/YModulatorPlugin.h"

struct YXMLStore;

// The dynamics engine: up to four level followers combined into one
// envelope, a transfer curve from up to four processors applied by a gain
// follower with look-ahead, an input and an output saturator, gains, meters
// and settings. It makes as many modulators of its own as the settings
// shared with its owner ask for (none inside the product).
// Threads: built, set up, stored and edited on the UI thread (set-up with the
// plug-in's locks held); UpdateProcessing and ProcessBasicPlugin on the audio
// thread, where they never allocate, wait or throw. The per-channel lists and
// every delay line are sized on the UI thread only. Blocks feed the meters and
// hand the envelope to the owner only while one try of the editor lock (the
// display lock) succeeds; the editor holds it while its graphs go away and
// while it reads the meters, and the audio is the same either way.
class YZestraComp : public YModulatorPlugin {
public:
    static constexpr int32_t kFollowerCount = DynamicsEngineParameters::kFollowerCount;
    static constexpr int32_t kProcessorCount = DynamicsEngineParameters::kProcessorCount;
    // Its own multiparameters: the eight that a product's chain gives it
    // ("Gain In" to "*Final gain"), through which the product reaches it.
    static constexpr int32_t kMultiParameters = 8;
    // Blocks are worked in chunks of at most this many samples (scratch sized at set-up).
    static constexpr int32_t kChunk = 1024;
    // Longest look-ahead and follower delay the lines are sized for, in seconds.
    static constexpr double kLongestLookAhead = 1.0;
    static constexpr double kLongestDelay = 10.0;

    // One follower slot: its detection chain and per-channel states.
    struct FollowerSlot {
        bool active = false;
        bool transformInEnabled = false;
        bool transformOutEnabled = false;
        YLevelFollower follower;
        // The stored record (shapes, modes and options; "Follower" + slot number).
        YFollowerSettings settings;
        // What the processing update made of it with the slot's parameters,
        // which own the times; the stored record keeps what was loaded.
        YFollowerSettings working;
        YSideChainFilter preprocessor;
        YEnvelope transformIn;
        YEnvelope transformOut;
        YEnvelopeEvaluator transformInEvaluator;
        YEnvelopeEvaluator transformOutEvaluator;
        // c detector states (contiguous: the linked detection walks them as an array).
        std::unique_ptr<YLevelDetector[]> detectors;
        std::unique_ptr<YSideChainChannelState[]> preprocessorStates;
        std::vector<YDelayLine> delays;
    };

    explicit YZestraComp(const YModuleDescription* description = nullptr);
    ~YZestraComp() override;

    void CreateParameters() override;
    // Set-up: sizes every per-channel list for the channel count and rate,
    // then runs UpdateProcessing. UI thread, plug-in locks held.
    void PrepareProcessing() override;
    // Parameter values to coefficients and the transfer curve. Set-up, or
    // the audio thread before a block whose parameters changed.
    void UpdateProcessing();
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override;
    int32_t GetProcessingLatency() override;
    int32_t GetTailLength() override;
    void ResetState() override;
    bool IsIdle() override;
    // Gives the delay lines the room that blocks asked for. UI thread.
    void ProcessUpdate() override;
    void Store(YXMLStore& store) override;
    // The settings of one panel's group (a follower or saturator preset).
    bool StoreGroup(YSectionParameter& section, YXMLStore& store) override;
    // Saturator index 0 (input) or 1 (output) over the channels in place.
    // Audio thread. The output saturator publishes the output ceiling.
    void ProcessSaturator(int32_t index, float* const* channels, int32_t n);

    // The panels' parameters; the UI thread edits them, blocks read them.
    DynamicsEngineParameters& Parameters() noexcept { return parameters; }
    DynamicsMeters& Meters() noexcept { return meters; }
    // Set up with the engine; blocks feed it while an editor shows it.
    YSpectrumAnalyzer& Analyzer() noexcept { return analyzer; }
    EqualizerProcessor& Equalizer() noexcept { return equalizer; }
    // Follower slot k (0 to 3); its stored record and curves are edited on
    // the UI thread with the plug-in's locks held.
    FollowerSlot& Slot(int32_t k) noexcept { return slots[size_t(k)]; }
    // The slots' curves offered to links and modulators.
    FollowerCurveTargets& CurveTargets() noexcept { return curveTargets; }
    // Whether the editor's shape panel is collapsed ("ShapeCollapsed").
    bool IsShapeCollapsed() const noexcept { return shapeCollapsed; }
    void SetShapeCollapsed(bool collapsed) noexcept { shapeCollapsed = collapsed; }
    // The gain follower's state of channel c (as prepared), read between blocks.
    const YFollowerStageChannel& GainChannel(int32_t c) const noexcept {
        return *gainChannelPointers[size_t(c)];
    }

private:
    // The evaluators of the slot's transformations that are on get their
    // room. UI thread, processing kept out (set-up or a load).
    void ReserveTransformations(FollowerSlot& slot);

    DynamicsEngineParameters parameters;
    bool shapeCollapsed = false;
    // Fed under the editor lock; registered at construction.
    DynamicsMeters meters;
    // Stored with the engine's settings ("Analyzer").
    YSpectrumAnalyzer analyzer;

    // 10^((Temp gain + Drive) / 20), for the followers' sources.
    float followerInputGain = 1.0f;
    // Applies the transfer curve to the audio, with the look-ahead.
    YFollowerStage gainFollower;
    std::vector<std::unique_ptr<YFollowerStageChannel>> gainChannels;
    std::vector<YFollowerStageChannel*> gainChannelPointers;

    std::array<FollowerSlot, kFollowerCount> slots;
    // Over the slots' curves, so it goes before them.
    FollowerCurveTargets curveTargets;
    DynamicsSaturators saturators;
    EqualizerProcessor equalizer;

    // What the processing update builds, kept so that it allocates nothing
    // after the first run.
    YTransferFollowerSettings gainSettings;
    // The processor records, the transfer curve's copies and their readers.
    DynamicsTransferCurve transferCurve;
    // Parameter values of the last update; a difference runs it again.
    std::array<double, DynamicsEngineParameters::kUpdateValueCount> updatedValues{};
    // Set by set-up, state loads and reserved delay room: the next block updates.
    std::atomic<bool> updateRequested{true};
    // The room that blocks asked for and ProcessUpdate makes: delay and
    // look-ahead lengths (samples) that blocks could not reach yet, and
    // detectors whose RMS window or hold ring a follower outgrew.
    struct RoomRequests {
        std::atomic<int32_t> delay{0};
        std::atomic<int32_t> lookAhead{0};
        std::atomic<bool> detectors{false};
    };
    RoomRequests roomWanted;
    // A level in decibels as a linear factor, worked out again only when the
    // level moves (blocks read "Input gain" and "GR offset" so).
    struct DecibelFactor {
        double decibels = 0;
        float factor = 1;
        float Of(double level) noexcept;
    };
    DecibelFactor sideGainFactor;
    DecibelFactor offsetFactor;
    // Block scratch: the envelope accumulator and the slot signal, c x kChunk each.
    std::vector<float> accumulatorScratch;
    std::vector<float> slotScratch;
    // A silent channel for side-chain followers without a side-chain bus.
    std::vector<float> silence;
    int32_t preparedChannels = 0;
    // The look-ahead the gain follower's channels were last configured for; -1 after set-up.
    int32_t configuredLookAhead = -1;

    // The Equalizer tab: its panel, the "Pre" switch, the band parameters and
    // the equaliser's own parameters; CreateParameters calls it.
    void CreateEqualizerParameters();
    // The steps of UpdateProcessing after the transfer curve's, in its order
    // (audio thread or set-up).
    // The gain follower's settings from the gains, dry/wet and shape; the
    // followers' input gain and the equaliser's dry/wet with them.
    void SetupGainSettings(double rate, double threshold, double takenBack);
    // The gain follower with the look-ahead the lines have room for.
    void SetupGainFollower(double rate, int32_t channels);
    // One follower slot's coefficients, detectors and delay lines.
    void UpdateFollowerSlot(int32_t k, double rate, int32_t channels, double threshold);
    // Steps from the input saturator to the output saturator over at most kChunk samples.
    void ProcessChunk(const float* const* side, float* const* outputs, int32_t n, float sideGain);
    // Joins a slot's signal s into the envelope accumulator (FollowerParameters::Operation).
    void CombineFollower(int32_t operation, float depth, float* const* s, int32_t n);
    // After a chunk's gain follower: the envelope to the owner, the gain
    // reduction to its meter and to the owner, as the option bits ask. Audio thread.
    void PublishChunk(int32_t n, int32_t channels);
    // Sizes every delay line for the parameters' lengths. Set-up path.
    void ReserveDelays(int32_t delaySamples, int32_t lookAheadSamples);
    // Sizes every active slot's detectors for its follower; set-up path, locks held.
    void ConfigureDetectors();
};

// The catalogue's factory of the row "ZestraComp".
YAudioPlugin* CreateYZestraComp(const YModuleDescription* description);

// Puts the dynamics engine in place of its stand-in in every module
// catalogue made afterwards. UI thread, at start-up.
void RegisterDynamicsModules();
