#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "dsp/YDelayLine.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YUnitValue.h"
#include "parameters/YValueScale.h"
#include "plugin/core/YSpectrumAnalyzer.h"
#include "plugin/modulators/YModulatorPlugin.h"
#include "plugin/multiband/YCrossoverLimitParameter.h"
#include "plugin/multiband/YMultibandCrossover.h"
#include "runtime/YEvent.h"

// The argument of the request to build the crossover off the audio thread.
struct YCrossoverBuildEvent {
    YPendingEventQueue* postedTo = nullptr;
};

// The base of the multiband modules: splits its input into up to six bands,
// runs one complete band plug-in per band, and sums the bands with per-band
// gain, panorama, mute, bypass, dry/wet and latency alignment, framed by an
// input, output and temporary gain and a module dry/wet. A derived module only
// appends its band plug-ins in its constructor (CreateBands). Like every
// plug-in that is no factory-made module it holds multiparameters and
// modulators of its own (YModulatorPlugin), whose links reach its bands'
// parameters under the bands' prefixes.
// Threads: built, set up, stored and edited on the UI thread (set-up and
// loads with the plug-in's locks held); ProcessBasicPlugin and UpdateActivity
// on the audio thread, where they never allocate, wait or throw: the scratch
// and the delay lines are sized by Setup_Locked. The audio thread never
// designs a crossover: it rebuilds in place only what allocates nothing and
// asks the UI thread (a posted event) for every other design, which is built
// aside and swapped in under the ramp lock held exclusively.
class YAudioPluginMB : public YModulatorPlugin {
public:
    static constexpr int32_t kMaxBands = 6;
    // Samples per pass through the scratch; longer blocks are worked in pieces.
    static constexpr int32_t kMaxChunk = 4096;

    // mbOptions bits.
    static constexpr uint8_t kFixedBands = 0x01;
    static constexpr uint8_t kHasDryWet = 0x08;
    static constexpr uint8_t kHasDryWet2 = 0x10;
    static constexpr uint8_t kHasInputGain = 0x20;
    static constexpr uint8_t kHasOutputGain = 0x40;
    static constexpr uint8_t kHasTempGain = 0x80;
    // mbOptions2 bits.
    static constexpr uint8_t kDefaultMBDryWetAffectsInputGain = 0x02;
    static constexpr uint8_t kDefaultMBDryWetAffectsOutputGain = 0x04;
    static constexpr uint8_t kBandLatencyDelays = 0x08;
    static constexpr uint8_t kMasterSwitchable = 0x40;

    // Crossover modes ("Crossover type" 11 to 13 run as Serial).
    enum Mode : int32_t {
        kAnalog = 0,
        kAnalogLP = 1,
        kLinearPhase = 2,
        kHybrid = 3,
        kLevel = 4,
        kPanorama = 5,
        kMidSide = 6,
        kParallel = 7,
        kSpectrum = 8,
        kTonalTransient = 9,
        kSerial = 10,
    };

    explicit YAudioPluginMB(const YModuleDescription* description = nullptr);
    ~YAudioPluginMB() override;

    void CreateParameters() override;
    void Shutdown() override;
    // Propagates failures, so that a locked load puts the previous state back.
    void Store(YXMLStore& store) override;
    void Setup_Locked() override;
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override;
    int32_t GetProcessingLatency() override;
    int32_t GetTailLength() override;
    void RefreshNames() override;
    void AutomateParameter(int32_t index, double value) override;
    void CollectPlugins(std::vector<YAudioPlugin*>& list) override;
    void UpdateMaxBlockSize() override;
    void UpdateActivity() override;
    // The channel that the channel mode leaves unprocessed passes the analog
    // crossover's all-pass chains, so it keeps the phase of the band sum.
    void ProcessBypassed(float* channel, int32_t n, int32_t row) override;

    // Active bands for row names "Band <k>...": k <= bandCount. UI thread.
    bool IsHostParameterActive(int32_t row) override;
    // The band sleep holds combined as the latencies are.
    int32_t GetSleepHoldLength() override;
    // The module's own oversampling, then each active band's and an enabled
    // master's while all stay ready; the first that does not clears the
    // module's ready bit. Audio thread between blocks, or set-up.
    void ResetOversampling() override;
    // Gathers the active bands' tap signals in the module's tap buffers at
    // the place of the current chunk: band 1 writes them (silence while
    // muted or bypassed), the others add theirs. Audio thread, at the end of
    // the band's block.
    void AcceptTapSignal(YAudioPlugin* child, const float* const* buffers, int32_t sampleCount,
                         int32_t channelCount) override;
    // The gathered tap signal ends here; it does not go on to the parent.
    void ForwardTapSignal(const float* const*, int32_t, int32_t) override {}
    // The default edges of n bands, gains and panoramas at 0, nothing muted
    // or bypassed; n is held to 1 .. band plug-ins.
    void SetBandCount(int32_t n);
    int32_t GetBandCount() const noexcept { return bandCount; }
    // Whether the side-chain input is split into bands as well: with two or
    // more input buses, when a band, an enabled master or an enabled
    // modulator that follows the side-chain listens to it (UpdateActivity).
    bool IsSideChainActive() const noexcept { return sideChainActive; }
    int32_t GetCrossoverMode() const noexcept { return crossoverMode.load(std::memory_order_relaxed); }
    // Samples of delay the crossover in effect adds to every band.
    int32_t GetCrossoverLatency() const noexcept { return crossoverLatency.load(std::memory_order_relaxed); }
    // Builds the crossover for the current parameters aside and hands it to
    // the audio thread, which swaps it in at the start of its next block,
    // continuing the running filter memories where their layout fits. Any
    // thread but the audio thread (it allocates).
    void RebuildCrossover();
    // A band's latency at the module rate as alignment and reporting use it:
    // 0 when the band is bypassed.
    int32_t GetBandLatency(int32_t band);
    // The delay lengths of band b's alignment and dry lines (0 when none).
    int32_t GetAlignmentDelay(int32_t band) const noexcept;
    int32_t GetDryDelay(int32_t band) const noexcept;
    YAudioPlugin* GetBandPlugin(int32_t band) const noexcept { return bandPlugins[size_t(band)].get(); }
    int32_t GetBandPluginCount() const noexcept { return int32_t(bandPlugins.size()); }

    int32_t defaultBandCount = 3;
    uint8_t mbOptions = kHasDryWet | kHasInputGain | kHasOutputGain;
    uint8_t mbOptions2 = kMasterSwitchable;
    bool dryWetAffectsInputGain = true;
    bool dryWetAffectsInputPan = true;
    bool mbDryWetAffectsInputGain = false;
    bool mbDryWetAffectsOutputGain = true;
    float outputGainFactor = 1.0f;
    bool filterSideChain = true;
    bool masterEnabled = true;
    bool collapsedBandEditor = false;
    bool collapsedMultiBandMeters = true;
    bool dryWetPinnedDry = false, dryWetPinnedWet = false;
    bool dryWet2PinnedDry = false, dryWet2PinnedWet = false;
    double tempGainFactor = 1.0;
    std::atomic<bool> linkBands{false};

    YPercentParameter dryWetParameter;
    YPercentParameter dryWet2Parameter;
    YDecibelParameter inputGainParameter;
    YDecibelParameter outputGainParameter;
    YDecibelParameter tempGainParameter;
    YPercentParameter levelSlopeParameter;
    YPercentParameter levelValueParameter;
    YDecibelParameter toneParameter;
    YPercentParameter smoothingParameter;
    YPercentParameter spectralResolutionParameter;
    YTimeParameter transientResolutionParameter;
    YTimeParameter transientReleaseParameter;
    YChoiceParameter crossoverTypeParameter;
    YChoiceParameter analogModeParameter;

    std::vector<std::unique_ptr<YDecibelParameter>> bandGainParameters;
    std::vector<std::unique_ptr<YPanningParameter>> bandPanoramaParameters;
    std::vector<std::unique_ptr<YBoolParameter>> bandMuteParameters;
    std::vector<std::unique_ptr<YBoolParameter>> bandBypassParameters;
    std::vector<std::unique_ptr<YCrossoverLimitParameter>> bandEdgeParameters;

    YSpectrumAnalyzer analyzer;
    // How the band edges show in the level and spectrum modes (v as the
    // decibels of v squared), the mid/side, parallel, tonal/transient and
    // serial modes (percent) and the panorama mode (a position).
    YSquaredGainValue levelDisplayValue{YValueCell<double>(1.0), 0.0, 1.0};
    YPercentValue plainDisplayValue{YValueCell<double>(0.0), 0.0, 1.0};
    YPanningValue panoramaDisplayValue{YValueCell<double>(0.0), -1.0, 1.0};

protected:
    // Appends count band plug-ins made by make (a derived constructor's
    // step), each marked as factory-made: a band takes the options its
    // owner hands down rather than raising its own.
    template <typename Make> void CreateBands(int32_t count, Make make) {
        for (int32_t i = 0; i < count; ++i) {
            bandPlugins.emplace_back(make());
            bandPlugins.back()->GetOptions().kindFlags1 |= YPluginOptions::Kind1::kModule;
        }
    }

    std::vector<std::unique_ptr<YAudioPlugin>> bandPlugins;
    // Never made by the modules of this product; kept for derived modules.
    std::unique_ptr<YAudioPlugin> masterPlugin;
    // The prefix under which hosts see the master plug-in's parameters; a
    // derived module that makes a master sets it with it (empty otherwise).
    YString masterName;

private:
    // The block's gains, computed once per block.
    struct Gains {
        double inputStart = 1, inputEnd = 1;
        float wetStart = 1, wetStep = 0, wetEnd = 1;
        float dryStart = 0, dryStep = 0;
        bool wetRamping = false, dryRamping = false;
    };
    // Per-band delay lines, one per input bus and channel.
    using BandDelays = std::vector<std::vector<YDelayLine>>;

    void ProcessChunk(float* const* inputs, float* const* outputs, int32_t n) noexcept;
    // The analyzer feeds of a block: the input and side-chain before the
    // processing, the output after it. They only try the analyzer's feed
    // lock and skip the block when it is busy.
    void FeedAnalyzerInput(float* const* inputs, int32_t n) noexcept;
    void FeedAnalyzerOutput(float* const* outputs, int32_t n) noexcept;
    void SplitBand(const Gains& g, int32_t band, float* const* source, float* const* bandInputs, int32_t n,
                   bool firstOfSerial) noexcept;
    void ProcessBand(const Gains& g, int32_t band, float* const* bandInputs, float* const* bandOutputs,
                     float* const* sum, int32_t n) noexcept;
    // Sizes the delay sets for every band plug-in and channel; set-up path.
    void ReserveBandDelays();
    // Sets the delay lengths from the band latencies within the reserved
    // room; allocates nothing.
    void InitMultiBandLatencyCompensation() noexcept;
    void StoreBandCount(YXMLStore& store);
    void OnCrossoverTypeChanged(YParameterEventRecord*);
    // A band's bypass changes its latency figure: report it again.
    void OnBandBypassChanged(YParameterEventRecord*);
    // A crossover parameter changed: the next block or the UI tick rebuilds.
    void OnCrossoverShapeChanged(YParameterEventRecord*);
    void OnCrossoverBuildRequested(YCrossoverBuildEvent*);
    // RebuildCrossover's work: the built crossover's latency, -1 when the
    // build failed.
    int32_t BuildCrossoverAside();
    // What a crossover build reads now from the parameters and the set-up.
    YCrossoverSettings CurrentCrossoverSettings() const noexcept;
    // The audio thread at the start of a block: when the parameters moved
    // from the crossover in effect, rebuilds in place when that allocates
    // nothing, else asks for a build off the audio thread.
    void FollowCrossoverParameters() noexcept;
    // Takes the mode and latency of the crossover in effect.
    void PublishCrossover() noexcept;
    // Shows the band edges the way of a mode; not on the audio thread.
    void ShowEdgesFor(int32_t mode);
    // Frees what the audio thread put aside and, with prepared, the crossover
    // it has not taken yet; not on the audio thread.
    void FreeSpareCrossovers(bool prepared) noexcept;
    // Band k of one bus of the source in the frequency, level and stereo
    // modes (the block's start gain and step applied).
    void SplitBus(int32_t band, int32_t bus, float* const* source, float* const* bandInputs, int32_t n,
                  float start, float step) noexcept;
    // The analog crossover's bands of the main pair, all at once into
    // bandPairs, when its filters can run side by side; SplitBus then takes
    // them from there. False leaves SplitBus to filter band by band.
    bool SplitMainPair(float* const* inputs, float* const* bandInputs, int32_t n) noexcept;
    // The display value of the band edges in a mode; null for the frequency.
    const YValue* EdgeDisplayOf(int32_t mode) const noexcept;
    int32_t BusSlots(int32_t buses) const noexcept;

    int32_t bandCount = 1;
    std::atomic<int32_t> crossoverMode{kAnalog};
    std::atomic<int32_t> crossoverLatency{0};
    std::atomic<bool> crossoverReinitPending{false};
    // The crossover in effect: the audio thread's, replaced by set-up or by
    // the audio thread itself at the start of a block.
    std::unique_ptr<YMultibandCrossover> crossover;
    bool crossoverBuilt = false;
    // A crossover built on the UI thread for the audio thread to take, and
    // the one the audio thread put aside for the UI thread to free.
    std::atomic<YMultibandCrossover*> preparedCrossover{nullptr};
    std::atomic<YMultibandCrossover*> retiredCrossover{nullptr};
    // One UI-side build at a time.
    std::mutex buildMutex;
    // Raised by the audio thread when it asked for a build; cleared by the build.
    std::atomic<bool> crossoverBuildAsked{false};
    // What the block that raised crossoverBuildAsked wanted; written by the
    // audio thread (or the set-up, which keeps it out) only while the flag is
    // down, read by the UI while it is up.
    YCrossoverSettings askedSettings;
    YEvent<YCrossoverBuildEvent> crossoverBuildRequest;
    // The block's level curve in dB ("Level" mode).
    const float* levelCurve = nullptr;
    double lastLevelValue = 0;
    bool sideChainActive = false;

    // Previous values of the smoothed parameters.
    double lastInputGain = 0, lastOutputGain = 0, lastTempGain = 0, lastDryWet = 1, lastDryWet2 = 1;
    double lastBandGain[kMaxBands] = {};
    double lastBandPan[kMaxBands] = {};
    int32_t appliedLatency[kMaxBands] = {};

    BandDelays alignmentDelays;
    BandDelays dryDelays;
    bool alignmentInUse = false;
    bool dryInUse = false;
    // Block scratch: sums, band inputs, band outputs, one dry line, the level curve.
    std::vector<float> scratch;
    int32_t scratchBlock = 0;
    std::vector<float*> pointerScratch;
    // Each band's left and right main channel of the block, while
    // bandPairsReady says SplitMainPair filled them.
    std::vector<float> bandPairScratch;
    float* bandPairs[2 * kMaxBands] = {};
    bool bandPairsReady = false;
    // The module's inputs of the block being processed (audio thread only):
    // the serial bands take their side-chain from here.
    float* const* blockInputs = nullptr;
};
