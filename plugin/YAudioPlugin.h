#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "plugin/YAudioPluginBase.h"
#include "plugin/YParameterKinds.h"

class YAutoGain;
class YLatencyDelay;
class YOversampler;

// The plug-in object from which every effect module, every band and the
// product's plug-in derive: the options record, the built-in oversampling and
// bypass parameters, the global switches, the processing state, the block
// road (block entry, oversampling stage, sub-block driver) and set-up.
// Threads: built, initialised, set up and destroyed on the UI thread; the
// block road runs on the audio thread (see YAudioPluginBase).
class YAudioPlugin : public YAudioPluginBase {
public:
    // The options record: what kind of plug-in this is.
    struct Options {
        int32_t defaultChannelCount = 8;
        // Bit 0 module; bit 1 handles MIDI; bit 2 has an arpeggiator; bit 5
        // uses side inputs; bit 7 inherited from a parent that has it.
        uint8_t kindFlags1 = 0x08;
        // Bit 0 initialized; bit 1 a state store is running.
        uint8_t kindFlags2 = 0x30;
        // Bit 1 more than 15 multiparameters; bits 0 and 1: 32 or more; bit 3
        // parameters created as a child.
        uint8_t kindFlags3 = 0x30;
        uint8_t kindFlags4 = 0x05;
        int32_t multiParameterCount = 4;
        int32_t multiParameterCountOverride = 0;
        int32_t modulatorCount = 0;
        int32_t midiControllerCount = 32;
        uint8_t optionFlagsA = 0x14;
        uint8_t optionFlagsB = 0x1E;
        uint8_t optionFlagsC = 0x28;
        uint8_t optionFlagsD = 0x15;
        // Bits 12 and 13: the plug-in uses side input buffers.
        uint16_t optionWord = 0x041E;
        int32_t sideInputLimit = 8;
        uint8_t optionFlagsE = 0x78;
        uint8_t optionFlagsF = 0x9D;
        uint8_t optionFlagsG = 0x0B;
        uint8_t optionFlagsH = 0x37;
        // Bit 3 sleep allowed; bit 4 sleep also as a child; bit 5 clip level
        // valid; bit 6 the first set-up chooses the oversampling; bit 7 set
        // by that first set-up.
        uint8_t optionFlagsI = 0x0E;
        int32_t oversamplingFactor = 1;
        int32_t blockSize = 1024;
    };
    static constexpr uint8_t kKindModule = 0x01;
    static constexpr uint8_t kKindHandlesMIDI = 0x02;
    static constexpr uint8_t kKindSideInputs = 0x20;
    static constexpr uint8_t kSleepAllowed = 0x08;
    static constexpr uint8_t kSleepAsChild = 0x10;
    static constexpr uint8_t kClipLevelValid = 0x20;
    static constexpr uint8_t kFirstSetupChoosesOversampling = 0x40;
    static constexpr uint8_t kFirstSetupDone = 0x80;
    // State flags.
    static constexpr uint8_t kRenderingOffline = 0x01;
    static constexpr uint8_t kWokenUp = 0x02;
    // The sleep countdown's mark: the plug-in may sleep now.
    static constexpr int32_t kSleepMark = -100000000;
    // Outputs are kept within this magnitude.
    static constexpr float kOutputLimit = 100000.0f;

    // The global switches, stored with the plug-in's settings.
    struct Switches {
        std::atomic<bool> agc{false};
        std::atomic<bool> limiter{false};
        std::atomic<bool> auditionDifference{false};
        std::atomic<bool> smartBypass{true};
        std::atomic<bool> randomizerCompensation{true};
        std::atomic<bool> latencyReporting{true};
        std::atomic<bool> parallelization{true};
        std::atomic<bool> sleepOnSilence{true};
    };

    explicit YAudioPlugin(const YModuleDescription* description = nullptr);
    ~YAudioPlugin() override;

    // --- Operations of YAudioPluginBase that the plug-in object fills ---
    void Initialize() override;
    void Shutdown() override;
    void SendAllAutomationToHost() override {}
    void ApplyPendingEditorSize() override {}
    void OnSettingsChanged() override {}
    void OnParametersChanged() override {}
    void Setup_Locked() override;
    void ProcessUpdate() override;
    void RefreshNames() override;
    bool ReinitializeParameters() override;
    void OnParameterTouched(int32_t index, double value) override;

    // --- Operations of the plug-in object that the block road and set-up use ---
    virtual void CreateParameters();
    virtual void SetupChannels();
    virtual void AfterInitialize() {}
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
    virtual void UpdateFromEditor();
    virtual void DeferredReset();
    // The second block operation of a module (returns 3 in the base).
    virtual int32_t ProcessWithBuffers(void*, void*, void*, float* const*, int32_t) { return 3; }
    virtual void SetSideInputs(YAudioPlugin* source, float* const* buffers, int32_t sampleCount,
                               int32_t channelCount);

    // --- Operations of other units; neutral until they are wired ---
    // Channel-mode stages around the sub-block driver (channel modes); they
    // may replace the pointer arrays.
    virtual void ChannelModeInputStage(float* const*&, float* const*&, int32_t) {}
    virtual void ChannelModeOutputStage(float* const*, float* const*, int32_t) {}
    // Effective channel mode, routed and processing channel counts and
    // stride for a channel count (channel modes). The base routes every
    // channel.
    virtual void ApplyChannelMode();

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
    int32_t ProcessLocked(void* a, void* b, void* c, float* const* outputs, int32_t sampleCount, bool flag);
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
    Switches& GetSwitches() noexcept { return switches; }
    YAudioPlugin* GetParent() const noexcept { return parent; }
    void SetParent(YAudioPlugin* newParent) noexcept { parent = newParent; }
    double GetSampleRate() const noexcept { return sampleRate; }
    void SetSampleRate(double rate) noexcept { sampleRate = rate; }
    int32_t GetChannelCount() const noexcept { return channelCount; }
    void SetChannelCount(int32_t count) noexcept { channelCount = count; }
    int32_t GetRoutedChannelCount() const noexcept { return routedChannelCount; }
    int32_t GetMinimumChannelCount() const noexcept { return minimumChannelCount; }
    bool IsRenderingOffline() const noexcept { return (stateFlags.load() & kRenderingOffline) != 0; }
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
    bool InTailPhase() const noexcept { return (sleepFlags & 1) != 0; }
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
    Switches switches;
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
    int32_t GetModeDelayLineCount() const noexcept { return int32_t(modeDelays.size()); }
    void RunModeDelayLine(int32_t line, const float* input, float* output, int32_t sampleCount);
    // What the latency buffers need of the channel mode: the mode's channel
    // count, whether it is a multichannel mode and how many of the routed
    // channels are enabled. The base takes the mode's row of the table and
    // every routed channel as enabled, until the surround settings give it.
    virtual void GetChannelModeShape(int32_t& modeChannels, bool& multichannel,
                                     int32_t& enabledChannels) const;

    // The safety limiter's ceiling, -0.05 dB.
    static constexpr double kLimiterCeiling = 0.9942600727081299;
    // Option flags I bit 2: the plug-in asks to sleep on silence.
    static constexpr uint8_t kSleepRequested = 0x04;

protected:
    // The oversampler's stages, the pointer arrays of the oversampled block
    // and the input copy, all sized at set-up.
    struct StageScratch;
    // Deletes the stage objects; defined beside them so that this header
    // needs only their names.
    struct StageDeleter {
        void operator()(YOversampler* object) const noexcept;
        void operator()(YLatencyDelay* object) const noexcept;
        void operator()(YAutoGain* object) const noexcept;
        void operator()(StageScratch* object) const noexcept;
    };
    void SizeStageScratch();
    void PassExtraChannels(float* const* inputs, float* const* outputs, int32_t sampleCount);
    void ApplySafetyLimiter(float* const* outputs, int32_t sampleCount);

    std::unique_ptr<YOversampler, StageDeleter> oversampler;
    std::unique_ptr<StageScratch, StageDeleter> stageScratch;
    std::vector<std::unique_ptr<YLatencyDelay, StageDeleter>> passDelays;
    std::vector<std::unique_ptr<YLatencyDelay, StageDeleter>> dryDelays;
    std::vector<std::unique_ptr<YLatencyDelay, StageDeleter>> auditionDelays;
    std::vector<std::unique_ptr<YLatencyDelay, StageDeleter>> modeDelays;
    std::unique_ptr<YAutoGain, StageDeleter> autoGain;
    // Set by modules that declare one, with option flags I bit 5.
    double clipLevel = -1;
    double limiterRelease = 0;
    // Two doubles per routed channel: last magnitude and follower.
    std::vector<double> limiterState;
    uint8_t bypassState = 0;
    float dryFade = 1;
    int32_t wakeCountdown = 0;
    // --- end of oversampling, latency and output stages ---
};
