#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "plugin/core/YPluginWorker.h"
#include "plugin/core/YSpectrumAnalyzer.h"
#include "plugin/modulators/YModulatorPlugin.h"
#include "plugin/multiband/YBandLatencyLines.h"
#include "plugin/multiband/YBandMixState.h"
#include "plugin/multiband/YCrossoverExchange.h"
#include "plugin/multiband/YMultibandBlock.h"
#include "plugin/multiband/YMultibandParameters.h"
#include "plugin/multiband/YMultibandSettings.h"

// The base of the multiband modules: splits its input into up to six bands,
// runs one complete band plug-in per band, and sums the bands with per-band
// gain, panorama, mute, bypass, dry/wet and latency alignment, framed by an
// input, output and temporary gain and a module dry/wet. A derived module only
// appends its band plug-ins in its constructor (CreateBands). Like every
// plug-in that is no factory-made module it holds multiparameters and
// modulators of its own (YModulatorPlugin), whose links reach its bands'
// parameters under the bands' prefixes. Its parts: the parameters
// (YMultibandParameters), the settings record (YMultibandSettings), the
// crossover with its hand-over between the threads (YCrossoverExchange), the
// bands' latency lines (YBandLatencyLines), the band mix state (YBandMixState)
// and the block processing on them (YMultibandBlock, which splits the bands
// with YBandSplitter); the module itself sets them up and stores them.
// Threads: built, set up, stored and edited on the UI thread (set-up and
// loads with the plug-in's locks held); ProcessBasicPlugin and UpdateActivity
// on the audio thread, where they never allocate, wait or throw: the scratch
// and the delay lines are sized by Setup_Locked. The audio thread never
// designs a crossover: it rebuilds in place only what allocates nothing and
// asks the UI thread (a posted event) for every other design, which is built
// aside and swapped in under the ramp lock held exclusively. Under a host
// interface the plug-ins' worker (YPluginWorker) makes that design, and where
// the host gives no UI-thread timer also the set-up its latency needs.
class YAudioPluginMB : public YModulatorPlugin {
public:
    static constexpr int32_t kMaxBands = 6;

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
    // Waits for a build request that another thread is handling, then for
    // the worker, before anything goes.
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
    // Its own, then the master's and every band's.
    void AfterLoadSettled() override;
    void AutomateParameter(int32_t index, double value) override;
    void CollectPlugins(std::vector<YAudioPlugin*>& list) override;
    void UpdateMaxBlockSize() override;
    void UpdateActivity() override;
    // The bands and the master plug-in that a processed block would run
    // step on.
    void StepMembersAsleep(int32_t samples) override;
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
    int32_t GetCrossoverMode() const noexcept { return exchange.Mode(); }
    // Samples of delay the crossover in effect adds to every band.
    int32_t GetCrossoverLatency() const noexcept { return exchange.Latency(); }
    const YCrossoverExchange& GetCrossoverExchange() const noexcept { return exchange; }
    // Builds the crossover for the current parameters aside and hands it to
    // the audio thread, which swaps it in at the start of its next block,
    // continuing the running filter memories where their layout fits. Any
    // thread but the audio thread (it allocates).
    void RebuildCrossover();
    // A band's latency at the module rate as alignment and reporting use it:
    // 0 when the band is bypassed.
    int32_t GetBandLatency(int32_t band);
    // The bands' alignment and dry lines, whose delays follow the band latencies.
    const YBandLatencyLines& LatencyLines() const noexcept { return latencyLines; }
    YAudioPlugin* GetBandPlugin(int32_t band) const noexcept { return bandPlugins[size_t(band)].get(); }
    int32_t GetBandPluginCount() const noexcept { return int32_t(bandPlugins.size()); }
    // What a block runs, which every path that follows the block asks here
    // (the processing, a sleeping block's steps, the latency, the sleep
    // hold, the oversampling reset): the bands below the band count that
    // have a plug-in, each unless it is bypassed, and the master plug-in
    // when there is one, switched on where the options let it be switched.
    int32_t GetRunningBandCount() const noexcept { return std::min(bandCount, int32_t(bandPlugins.size())); }
    bool RunsBand(int32_t band) noexcept {
        return !(band < parameters.BandCount() && parameters.BandBypass(band).IsOn());
    }
    bool RunsMaster() const noexcept {
        return masterPlugin &&
               (!settings.Has2(YMultibandSettings::kMasterSwitchable) || settings.masterEnabled);
    }

    YMultibandParameters& Parameters() noexcept { return parameters; }
    // The options chosen when the module was made and the stored switches;
    // a change of options takes effect with the next set-up.
    YMultibandSettings& Settings() noexcept { return settings; }
    YSpectrumAnalyzer& Analyzer() noexcept { return analyzer; }
    // "Link": a host value of a band's row moves the same row of every band.
    bool AreBandsLinked() const noexcept { return linkBands.load(); }
    void SetBandsLinked(bool on) noexcept { linkBands.store(on); }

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

    // Gives the module a master plug-in, which runs on the band sum, with
    // the prefix under which hosts see its parameters (a derived
    // constructor's step; the modules of this product make none).
    void SetMasterPlugin(std::unique_ptr<YAudioPlugin> master, const YString& name) {
        masterPlugin = std::move(master);
        masterName = name;
    }

private:
    std::vector<std::unique_ptr<YAudioPlugin>> bandPlugins;
    std::unique_ptr<YAudioPlugin> masterPlugin;
    YString masterName;

    // --- Set-up and the crossover's changes (YAudioPluginMB.cpp) ---
    // Sizes the latency lines for every band plug-in and channel; set-up path.
    void ReserveBandDelays();
    // Sets the latency lines' lengths from the band latencies within the
    // reserved room; allocates nothing.
    void InitMultiBandLatencyCompensation() noexcept;
    // Whether a crossover change waits for a block or a set-up instead of
    // being designed now: on the audio thread, inside a state load, and
    // while blocks run with the worker to design.
    bool IsDesignDeferred() noexcept;
    void OnCrossoverTypeChanged(YParameterEventRecord*);
    // A band's bypass changes its latency figure: report it again.
    void OnBandBypassChanged(YParameterEventRecord*);
    // A crossover parameter changed: the next block or the UI tick rebuilds.
    void OnCrossoverShapeChanged(YParameterEventRecord*);
    // Asks the tree for a block, which follows the change.
    void LeaveCrossoverChangeToTheBlock() noexcept;
    // Whether the plug-ins' worker makes this module's designs, and whether
    // blocks run (one came within the last second).
    bool WorkerDesigns() noexcept;
    bool BlocksRun() noexcept;
    void OnCrossoverBuildRequested(YCrossoverBuildEvent*);
    // The block asked for a design: under a host interface the plug-ins'
    // worker makes it. Audio thread; never waits.
    void AskWorkerForDesign() noexcept;
    // The set-up that a design's new latency needs, unless done; false: a
    // lock was busy, try again. The host-call lock is only tried; on the UI
    // thread (wait) a busy one asks for the build again, and the other locks
    // are waited for. Without wait every lock is only tried.
    bool FollowDesignedLatency(bool wait) noexcept;
    // On the worker: the design, and where the host gives no UI-thread
    // timer the set-up its new latency needs (false: try again).
    bool RunCrossoverWork() noexcept;
    // The module as the worker's client: a member of its own, so that the
    // worker's call never meets this object's derived parts being deleted.
    struct WorkerClient final : YPluginWorker::Client {
        explicit WorkerClient(YAudioPluginMB& module) noexcept : owner(module) {}
        bool RunWork() noexcept override { return owner.RunCrossoverWork(); }
        YAudioPluginMB& owner;
    };
    // What a crossover build reads now from the parameters and the set-up.
    YCrossoverSettings CurrentCrossoverSettings() const noexcept;

    // --- State (YAudioPluginMB_State.cpp) ---
    void StoreBandCount(YXMLStore& store);

    YMultibandSettings settings;
    YMultibandParameters parameters;
    YSpectrumAnalyzer analyzer;
    YCrossoverExchange exchange;
    // The crossover's latency at the last set-up (the product's latency
    // and compensation follow it): a design of another needs a set-up.
    std::atomic<int32_t> setUpLatency{0};
    // Joined at the first set-up under a host interface; left when deleted.
    WorkerClient workerClient{*this};
    bool onWorker = false;
    YBandLatencyLines latencyLines;
    std::atomic<bool> linkBands{false};
    int32_t bandCount = 1;
    bool sideChainActive = false;
    YBandMixState mix;
    // The block processing, on the parts above.
    friend class YMultibandBlock;
    YMultibandBlock block{*this};
};
