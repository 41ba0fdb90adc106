#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "plugin/core/YAudioPluginBase.h"
#include "plugin/core/YChannelModes.h"
#include "plugin/core/YGlobalSettings.h"
#include "plugin/core/YParameterMenu.h"
#include "plugin/core/YPluginChildren.h"
#include "plugin/core/YPluginEditor.h"
#include "plugin/core/YPluginOptions.h"
#include "plugin/core/YPluginStateHooks.h"
#include "plugin/core/YPluginStateStore.h"
#include "plugin/core/YSurroundSettings.h"
#include "plugin/parameters/YParameterKinds.h"

class YAutoGainStandIn;
class YLatencyDelay;
class YOversamplerStandIn;
// The block context that the modular engine hands its modules' second block
// operation; the engine defines it.
struct YModularBlockContext;

// The plug-in object from which every effect module, every band and the
// product's plug-in derive: the options record, the built-in oversampling and
// bypass parameters, the global switches, the processing state, the block
// road (block entry, oversampling stage, sub-block driver) and set-up; as
// parts of its own the editor side (YPluginEditor), the state store
// (YPluginStateStore) and its children (YPluginChildren). What the state
// store asks of later subsystems comes from YPluginStateHooks.
// Threads: built, initialised, set up and destroyed on the UI thread; the
// block road runs on the audio thread (see YAudioPluginBase).
class YAudioPlugin : public YAudioPluginBase, public YPluginStateHooks, public YChannelModeHost {
public:
    // The options record: what kind of plug-in this is. YPluginOptions names
    // the bits of each byte.
    struct Options {
        int32_t defaultChannelCount = 8;
        uint8_t kindFlags1 = YPluginOptions::Kind1::kDefault;
        uint8_t kindFlags2 = YPluginOptions::Kind2::kDefault;
        uint8_t kindFlags3 = YPluginOptions::Kind3::kDefault;
        uint8_t kindFlags4 = YPluginOptions::Kind4::kDefault;
        int32_t multiParameterCount = 4;
        int32_t multiParameterCountOverride = 0;
        int32_t modulatorCount = 0;
        int32_t midiControllerCount = 32;
        uint8_t optionFlagsA = YPluginOptions::A::kDefault;
        uint8_t childOptions = YPluginOptions::Children::kDefault;
        uint8_t optionFlagsC = YPluginOptions::C::kDefault;
        uint8_t multiParameterOptions = YPluginOptions::MultiParameters::kDefault;
        uint16_t optionWord = YPluginOptions::Word::kDefault;
        int32_t sideInputLimit = 8;
        uint8_t optionFlagsE = YPluginOptions::E::kDefault;
        uint8_t optionFlagsF = YPluginOptions::F::kDefault;
        uint8_t optionFlagsG = YPluginOptions::G::kDefault;
        uint8_t optionFlagsH = YPluginOptions::H::kDefault;
        uint8_t optionFlagsI = YPluginOptions::I::kDefault;
        int32_t oversamplingFactor = 1;
        int32_t blockSize = 1024;
    };
    // The bits of stateFlags.
    struct StateFlags {
        static constexpr uint8_t kRenderingOffline = 0x01;
        static constexpr uint8_t kWokenUp = 0x02;
        static constexpr uint8_t kOutputSilence = 0x04;
    };
    // The bits of sleepFlags.
    struct SleepFlags {
        // Set once the silence countdown ran out and the silence tail was
        // fetched; cleared at wake-up.
        static constexpr uint8_t kTailPhase = 0x01;
    };
    // The sleep countdown's mark: the plug-in may sleep now.
    static constexpr int32_t kSleepMark = -100000000;
    // Outputs are kept within this magnitude.
    static constexpr float kOutputLimit = 100000.0f;

    explicit YAudioPlugin(const YModuleDescription* description = nullptr);
    ~YAudioPlugin() override;

    // --- Operations of YAudioPluginBase that the plug-in object fills ---
    void Initialize() override;
    void Shutdown() override;
    // Set-up, then every changed value to the host and a latency report
    // (YAudioPlugin_Children.cpp). UI thread.
    void SendAllAutomationToHost() override;
    void ApplyPendingEditorSize() override;
    void Setup_Locked() override;
    void ProcessUpdate() override;
    void RefreshNames() override;
    bool ReinitializeParameters() override;
    void OnParameterTouched(int32_t index, double value) override;
    // The host's largest block at the processing rate.
    int32_t GetProcessingBlockLimit() const override;

    // --- Operations of the plug-in object that the block road and set-up use ---
    virtual void CreateParameters();
    virtual void SetupChannels();
    virtual void StopLatencyCountdown() { latencyCountdown.store(-1, std::memory_order_relaxed); }
    virtual bool SetBypass(bool on);
    // The secondary interface's bypass toggle.
    bool ToggleBypass() { return SetBypass(!bypass.IsOn()); }
    virtual int32_t ClampChannelCount(int32_t& count);
    virtual void UpdateMaxBlockSize();
    virtual void PrepareProcessing() { ResetArpeggiator(); }
    virtual void Setup();
    virtual bool CanUpdateLatency() { return true; }
    virtual void UpdateActivity();
    virtual void PreProcess(float* const*, float* const*, int32_t) {}
    // Samples to keep processing after the silence countdown.
    virtual int32_t GetSilenceTail() { return 0; }
    virtual bool IsIdle() { return true; }
    virtual void DeferredReset();
    // A module's own processing state, built by the module in memory that
    // the modular engine keeps; only the module reads it.
    using ProcessingState = void;
    // The second block operation of a module, the modular engine's modulated
    // entry (returns 3 in the base).
    virtual int32_t ProcessWithBuffers(YModularBlockContext* /*context*/, ProcessingState* /*state*/,
                                       float* const* /*inputs*/, float* const* /*outputs*/,
                                       int32_t /*sampleCount*/) {
        return 3;
    }
    virtual void SetSideInputs(YAudioPlugin* source, float* const* buffers, int32_t sampleCount,
                               int32_t channelCount);

    // --- Channel modes (plugin/YAudioPlugin.cpp) ---
    // The input stage of the sub-block driver: the channel mode's copies,
    // PreProcess, then the mode's encoding; it may replace the pointer
    // arrays. Audio thread.
    virtual void ChannelModeInputStage(float* const*& inputs, float* const*& outputs, int32_t sampleCount);
    // After the block's last piece: the unprocessed part joins and the
    // encoding is undone. Audio thread.
    virtual void ChannelModeOutputStage(float* const* inputs, float* const* outputs, int32_t sampleCount);
    // Effective channel mode, routed and processing channel counts and
    // stride from the stored mode, the channel count and the surround
    // settings (resized to the channel count here). Set-up, both locks held.
    virtual void ApplyChannelMode();
    // Run on the channel that a one-part mode passed by the processing.
    void ProcessBypassed(float*, int32_t, int32_t) override {}
    int32_t GetChannelMode() const noexcept { return channelMode; }
    // The stored mode; takes effect at the next set-up. UI thread.
    void SetChannelMode(int32_t mode) noexcept { channelMode = mode; }
    const YChannelModeStage& GetChannelModeStage() const noexcept { return channelModeStage; }
    YSurroundSettings& GetSurroundSettings() noexcept { return surroundSettings; }
    // Writes or reads the surround settings. UI thread or a state load.
    void StoreSurroundSettings(YXMLStore& store) { surroundSettings.Store(store); }

    // --- Parameter menu, replacement log and editor (YPluginEditor). UI thread ---
    // The menu of row index at the pointer.
    bool ShowParameterMenu(int32_t index) override;
    // A plain editor control for plug-ins without an editor panel of their
    // own; the caller owns it and records it in the editor state while it lives.
    virtual std::unique_ptr<YPluginStatusControl> CreateEditorControl(YControlStandIn* parent);
    YPluginEditor& GetEditor() noexcept { return editor; }

    // --- The block road ---
    // The block entry of every plug-in: sleep on silence, dry pass while a
    // reconfiguration holds the processing lock, the processed block and the
    // output clamp. Audio thread; never allocates; the only wait is for the
    // ramp lock shared, behind the processing lock (an edit holds it briefly).
    static void ProcessBlock(YAudioPlugin* plugin, float* const* inputs, float* const* outputs,
                             int32_t sampleCount, const YTransportInfo& hostTransport);
    // The silence tracker; true when the plug-in is asleep after the call.
    bool UpdateSleepState(float* const* inputs, float* const* outputs, int32_t sampleCount);
    void UpdateTransport(const YTransportInfo& hostTransport);
    // Writes the dry signal, or the bypass crossfade towards it.
    void DryPass(float* const* inputs, float* const* outputs, int32_t sampleCount, bool useDelayLines);
    // ProcessWithBuffers under the processing lock (tried; when busy the
    // outputs are zeroed and 0 returned) and the ramp lock, for the modular
    // engine's processors; context, state and inputs pass through unchanged.
    // With countAsLockedCall the call counts as a locked module call while it
    // runs. Audio thread.
    int32_t ProcessLocked(YModularBlockContext* context, ProcessingState* state, float* const* inputs,
                          float* const* outputs, int32_t sampleCount, bool countAsLockedCall);
    // The sub-block driver at the processing rate; inputs may be null.
    void ProcessSubBlocks(float* const* inputs, float* const* outputs, int32_t sampleCount);
    int32_t DispatchMIDI(int32_t subBlockLength, bool cutAtRamps);
    void ProcessAudio(float* const* inputs, float* const* outputs, int32_t subBlockLength);
    void ProcessAudio_Prepare(float* const* inputs, int32_t subBlockLength);
    void ProcessAudio_Finish(int32_t subBlockLength);

    // --- Set-up and latency ---
    void UpdateLatency();
    // Computes the latency and reports a change to the host; with check the
    // latency compensation is rebuilt under both locks taken exclusively.
    // UI thread (the host interface's timer carries out the block entry's
    // latency requests).
    bool RecomputeLatency(bool check, bool force);
    void CopyProcessingSetup(YAudioPlugin& child, bool runSetup);
    // True once: the block entry asked for a latency re-check. UI thread.
    bool TakeLatencyRequest() noexcept { return latencyRequest.exchange(false); }
    bool HasLatencyRequest() const noexcept { return latencyRequest.load(); }
    // What the host interface's timer does for a request of the block entry:
    // RecomputeLatency with check; true when it ran (the interface then
    // checks the latency again); a plug-in that cannot update its latency
    // now keeps the request for the next tick. UI thread.
    bool ServiceLatencyRequest();
    // The latency-changed handler: arms the latency countdown.
    void OnLatencyChanged(YParameterOwner::LatencyRecord* record);
    void OnOversamplingChanged(YParameterEventRecord* record);

    // --- Built-in parameters and creation ---
    void CreateMultiParameters(int32_t count);
    void RegisterBuiltInParameters();

    // --- Members that other units read and write ---
    Options& GetOptions() noexcept { return options; }
    YGlobalSwitches& GetSwitches() noexcept { return switches; }
    YAudioPlugin* GetParent() const noexcept { return parent; }
    void SetParent(YAudioPlugin* newParent) noexcept { parent = newParent; }
    double GetSampleRate() const noexcept { return sampleRate; }
    void SetSampleRate(double rate) noexcept { sampleRate = rate; }
    int32_t GetChannelCount() const noexcept { return channelCount; }
    void SetChannelCount(int32_t count) noexcept { channelCount = count; }
    int32_t GetRoutedChannelCount() const noexcept { return routedChannelCount; }
    int32_t GetMinimumChannelCount() const noexcept { return minimumChannelCount; }
    bool IsRenderingOffline() const noexcept {
        return (stateFlags.load() & StateFlags::kRenderingOffline) != 0;
    }
    void SetRenderingOffline(bool on) noexcept;
    int32_t GetHostMaxBlockSize() const noexcept { return hostMaxBlockSize; }
    void SetHostMaxBlockSize(int32_t samples) noexcept { hostMaxBlockSize = samples; }
    int32_t GetInternalMaxBlockSize() const noexcept { return internalMaxBlockSize; }
    int32_t GetMaxSubBlockLength() const noexcept { return maxSubBlockLength; }
    int32_t GetFineSubBlockLength() const noexcept { return fineSubBlockLength; }
    int32_t GetLatencyValue() const noexcept { return latency; }
    void SetLatencyValue(int32_t samples) noexcept { latency = samples; }
    int32_t GetLatencyCountdown() const noexcept { return latencyCountdown.load(); }
    void SetLatencyCountdown(int32_t samples) noexcept { latencyCountdown.store(samples); }
    int32_t GetSleepCountdown() const noexcept { return sleepCountdown; }
    bool InTailPhase() const noexcept { return (sleepFlags & SleepFlags::kTailPhase) != 0; }
    int32_t GetLastBlockLength() const noexcept { return lastBlockLength; }
    // The process-wide tempo of the last processed block.
    static double CurrentTempo() noexcept;
    static void SetCurrentTempo(double tempo) noexcept;
    // The window system's "PluginSleepOnSilence" (default on).
    static bool GlobalSleepOnSilence() noexcept;
    static void SetGlobalSleepOnSilence(bool on) noexcept;

    // Built-in parameters.
    YChoiceParameter oversamplingNormal;
    YChoiceParameter oversamplingOffline;
    YBoolParameter hqOversampling;
    YBoolParameter bypass;
    // The argument of the parameter-touch event.
    struct TouchRecord {
        YPendingEventQueue* postedTo = nullptr;
        int32_t index = -1;
        double value = 0;
    };
    YEvent<TouchRecord> parameterTouched;

    // Requests for ProcessUpdate on the UI thread: settings changed,
    // parameters changed. Any thread.
    static constexpr uint8_t kUpdateSettings = 0x01;
    static constexpr uint8_t kUpdateParameters = 0x02;
    void RaiseUpdateFlags(uint8_t flags) noexcept { updateFlags.fetch_or(flags); }

protected:
    void ZeroOutputs(float* const* outputs, int32_t channels, int32_t sampleCount) const;
    // The dry signal of a block that could not be processed: inputs copied
    // to the outputs, everything else zeroed; the bypass fade is kept.
    void DryCopy(float* const* inputs, float* const* outputs, int32_t sampleCount);
    // Keeps the outputs within the limit; NaN and infinities become 0.
    void ClampOutputs(float* const* outputs, int32_t sampleCount) const;
    // Sizes the driver's pointer arrays and scratch for the configuration.
    void SizeScratch();

    Options options;
    YGlobalSwitches switches;
    YAudioPlugin* parent = nullptr;
    double sampleRate = 0;
    int32_t channelCount = 2;
    int32_t routedChannelCount = 2;
    int32_t minimumChannelCount = 1;
    int32_t channelMode = 0;
    std::atomic<uint8_t> stateFlags{0};
    int32_t hostMaxBlockSize = 1024;
    int32_t internalMaxBlockSize = 1024;
    int32_t maxSubBlockLength = 1024;
    int32_t fineSubBlockLength = 256;
    int32_t latency = 0;
    std::atomic<int32_t> latencyCountdown{-1};
    std::atomic<bool> latencyRequest{false};
    // The bus layout of the last set-up as the block entry reads it before it
    // holds the processing lock: routed channels, stride, input and output
    // buses, 16 bits each. Written by PublishBlockLayout (set-up, UI thread).
    std::atomic<uint64_t> blockLayout{0};
    void PublishBlockLayout() noexcept;
    // The bypass switch as the audio thread reads it; the switch's changed
    // handler, SetBypass and set-up keep it equal to the parameter.
    std::atomic<bool> bypassOn{false};
    YPluginEditor editor{*this};
    YChannelModeStage channelModeStage;
    YSurroundSettings surroundSettings;
    void OnBypassChanged(YParameterEventRecord* record);
    int32_t sleepCountdown = 0;
    uint8_t sleepFlags = 0;
    int32_t lastBlockLength = 0;
    double previousPosition = -1;
    std::atomic<uint8_t> updateFlags{0};
    bool modulatorsActive = false;
    bool multiAdvance = false;
    bool multiMeter = false;
    std::atomic<int32_t> lockedModuleCalls{0};
    std::vector<float*> sideInputPointers;
    // The driver's copies of the pointer arrays, sized at set-up.
    std::vector<float*> subBlockInputs;
    std::vector<float*> subBlockOutputs;

    // The third plug-in event's handler.
    void OnMaxBlockSizeEvent(EventRecord* record);

public:
    // --- State store (YPluginStateStore) ---
    // The locked store through which every save and load of a complete or
    // partial state from outside the plug-in goes. A load holds the lock
    // owner's locks exclusively (blocks pass the dry signal meanwhile),
    // echoes no value to the host while it runs, keeps the locked
    // parameters, resets the notes and the undo history and then sends every
    // changed value to the host; a save takes no lock and changes nothing.
    // False when the store failed: a YException's message goes to error, and
    // a failed load puts back the state from before it. UI thread.
    bool StoreLock(YXMLStore& store, YString* error = nullptr);
    void Store(YXMLStore& store) override;
    // The compact state with MultiParameters::kCompactState, else Store.
    void StoreHostState(YXMLStore& store) override;
    // The channel mode and surround settings, bypass, the global switches,
    // the oversampling choices, then the MIDI control sources.
    virtual void StoreGlobal(YXMLStore& store);
    YPluginStateStore& GetStateStore() noexcept { return stateStore; }

protected:
    friend class YPluginStateStore;
    YPluginStateStore stateStore{*this};

public:
    // --- Oversampling, latency and output stages (plugin/YOversamplingStage.cpp, plugin/YPluginLatency.cpp)
    // --- The stage between the block entry and the sub-block driver: transport, bypass and its crossfade,
    // extra channels, auto-gain, oversampling, clip level and the safety limiter. Audio thread, both locks
    // held shared; never allocates for blocks up to the host's maximum size.
    void ProcessOversampled(float* const* inputs, float* const* outputs, int32_t sampleCount,
                            const YTransportInfo& hostTransport);
    // The level to which the oversampled output is clamped, or -1 for none.
    virtual double GetOversampledClipLevel();
    // The active factor from the oversampling choices (offline or not).
    virtual void UpdateOversamplingFactor();
    // Sleep allowed follows sleep requested; a refusal wakes the plug-in.
    virtual void UpdateSleepPermission();
    // Selects the normal oversampling choice that holds a factor. UI thread.
    void SetOversamplingFactor(int32_t factor);
    // Creates the oversampler when the factor needs one; with configure
    // (set-up, both locks held) it also configures it and its stages and
    // sets the position multiplier and offset.
    void EnsureOversampler(bool configure);
    // The total latency in host samples: the processing latency divided by
    // the factor plus the oversampler's. Any thread; takes no lock.
    int32_t GetLatency();
    // The latency the host is told: 0 while latency reporting is off.
    int32_t GetReportedLatency();
    // The tail in host samples for the host, or -1 when unknown.
    int32_t GetReportedTailLength();
    // Sizes everything the output stages use for the configuration: delay
    // lines for the latency, audition lines, the auto-gain, the safety
    // limiter's state and the stage's scratch. Set-up, both locks held.
    void AllocateLatencyBuffers();
    // Set-up again and a fresh latency report. UI thread.
    void Restart() override;
    int32_t GetOversamplingFactor() const noexcept { return options.oversamplingFactor; }
    // Dry delay lines: true when they exist; RunDryDelay runs one routed
    // channel (bus-major index) of input through its line.
    bool HasDryDelayLines() const noexcept;
    void RunDryDelay(int32_t line, const float* input, float* output, int32_t sampleCount);
    // Feeds the dry delay lines while processing runs unbypassed.
    void FeedDryDelayLines(float* const* inputs, int32_t sampleCount);
    // The channel-mode stages' delay lines, which keep the part of a bus that
    // the mode leaves unprocessed aligned with the processing latency (raw,
    // at the processing rate). Audio thread.
    int32_t GetModeDelayLineCount() const noexcept override { return int32_t(modeDelays.size()); }
    void RunModeDelayLine(int32_t line, const float* input, float* output, int32_t sampleCount) override;
    // What the latency buffers need of the channel mode: the mode's channel
    // count, whether it is a multichannel mode and how many of the routed
    // channels are enabled, as the channel-mode set-up derived them.
    virtual void GetChannelModeShape(int32_t& modeChannels, bool& multichannel,
                                     int32_t& enabledChannels) const;

    // The safety limiter's ceiling, -0.05 dB.
    static constexpr double kLimiterCeiling = 0.9942600727081299;

protected:
    // The oversampler's stages, the pointer arrays of the oversampled block
    // and the input copy, all sized at set-up.
    struct StageScratch;
    // Deletes the stage objects; defined beside them so that this header
    // needs only their names.
    struct StageDeleter {
        void operator()(YOversamplerStandIn* object) const noexcept;
        void operator()(YLatencyDelay* object) const noexcept;
        void operator()(YAutoGainStandIn* object) const noexcept;
        void operator()(StageScratch* object) const noexcept;
    };
    void SizeStageScratch();
    void PassExtraChannels(float* const* inputs, float* const* outputs, int32_t sampleCount);
    void ApplySafetyLimiter(float* const* outputs, int32_t sampleCount);

    std::unique_ptr<YOversamplerStandIn, StageDeleter> oversampler;
    std::unique_ptr<StageScratch, StageDeleter> stageScratch;
    std::vector<std::unique_ptr<YLatencyDelay, StageDeleter>> passDelays;
    std::vector<std::unique_ptr<YLatencyDelay, StageDeleter>> dryDelays;
    std::vector<std::unique_ptr<YLatencyDelay, StageDeleter>> auditionDelays;
    std::vector<std::unique_ptr<YLatencyDelay, StageDeleter>> modeDelays;
    std::unique_ptr<YAutoGainStandIn, StageDeleter> autoGain;
    // Set by modules that declare one, with I::kClipLevelValid.
    double clipLevel = -1;
    double limiterRelease = 0;
    // Two doubles per routed channel: last magnitude and follower.
    std::vector<double> limiterState;
    uint8_t bypassState = 0;
    float dryFade = 1;
    int32_t wakeCountdown = 0;
    // --- end of oversampling, latency and output stages ---

public:
    // --- Child plug-ins and parameter-table maintenance (YPluginChildren) ---
    // Makes child a child of this plug-in and initializes it: the child uses
    // this plug-in's contexts and processing and ramp locks, records no undo,
    // reports its table events here and, with Children::kReceiveMIDI, receives
    // this plug-in's MIDI. UI thread.
    void AttachChild(YAudioPlugin* child, bool passLatencyEvents);
    // Rebuilds the tables of the tree under the top-level plug-in's locks.
    // Returns 0 when the replacement log was shown, else the echo counter.
    // UI thread.
    virtual int32_t UpdateParameterTable(bool showLog = false);
    // The plug-in reached by following the parents to the end.
    YAudioPlugin& GetTopLevel() noexcept;
    // The base steps, then OnParameterTouched.
    void AutomateParameter(int32_t index, double value) override;
    void SelectAutomatableParameters() override;
    void UpdateChildren() override;
    int32_t IsModulationTarget(YAutomatable* parameter) override;
    YPluginChildren& GetChildren() noexcept { return children; }

protected:
    YPluginChildren children{*this};
};
