#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/YString.h"
#include "plugin/core/YBlockGain.h"
#include "plugin/core/YParamLock.h"
#include "plugin/core/YParameterLookup.h"
#include "plugin/core/YParameterNameResolver.h"
#include "plugin/core/YParameterRamps.h"
#include "plugin/core/YSignalCapture.h"
#include "plugin/core/YUndoHistory.h"
#include "plugin/parameters/YAutomatable.h"
#include "plugin/parameters/YLinkParameter.h"
#include "plugin/parameters/YParameterModulation.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"

class YAudioPlugin;
class YAudioPluginBase;
struct YTouchGesture;
struct YXMLStore;

// The host's transport as a plug-in sees it; -1 marks a value the host did
// not give.
struct YTransportInfo {
    static constexpr uint8_t kPlaying = 0x01;
    static constexpr uint8_t kJumped = 0x02;
    static constexpr uint8_t kStateChanged = 0x04;

    double tempo = -1;
    // Quarter notes since the start of the song.
    double position = -1;
    double barStart = -1;
    int64_t samplePosition = -1;
    int32_t numerator = 4;
    int32_t denominator = 4;
    double cycleStart = -1;
    double cycleEnd = -1;
    uint8_t flags = 0;
};

// The calls that the plug-in core makes on the host interface that drives a
// top-level plug-in (YAudioPluginInterface implements them). Modules and
// children have none.
// Threads: GenerateMIDIEvent on the audio thread; the others on the UI thread.
class YPluginHost {
public:
    virtual void GenerateMIDIEvent(int32_t offset, const uint8_t* event) = 0;
    virtual void ReportLatency(int32_t samples) = 0;
    virtual void UpdateParameterNames() = 0;
    // Host automation: one value (begins a gesture when the index has none),
    // a gesture of a control (0 begin, 3 end), and every changed
    // host-visible value of the plug-in with all gestures ended. Hosts that
    // record nothing keep the neutral forms.
    // Threads: SendAutomation on any thread (the audio thread for controller
    // values); the others on the UI thread.
    virtual void SendAutomation(int32_t, double) {}
    virtual void TouchAutomation(int32_t, int32_t) {}
    virtual void SendAllValues(YAudioPluginBase&) {}
    // Asks the host interface's timer to report the latency unconditionally.
    virtual void RequestLatencyReport() {}

protected:
    ~YPluginHost() = default;
};

// The module description record a plug-in is made from (the modular engine's
// description stands behind it once that exists).
struct YModuleDescription {
    YString name;
    YString id;
};

// One shared modulator phase of a phase-sync group.
struct YPhaseRecord {
    double phase = 0;
    double fractionalPhase = 0;
    double rate = 0;
    int32_t callCounter = 0;
    int32_t changeCounter = 0;
    bool changing = false;
};

// What a plug-in shares with its children: switches, the phase-sync records,
// the version of the last loaded state, the replacement log and the
// modulator block sizes.
struct YPluginContext {
    YPluginContext() = default;
    YPluginContext(const YPluginContext&) = delete;
    YPluginContext& operator=(const YPluginContext&) = delete;

    // Owned object shared with children (the shared buffer pool).
    struct SharedObject {
        virtual ~SharedObject() = default;
    };

    // "Sinc".
    uint8_t sincSwitch = 0;
    YPhaseRecord phases[4];
    uint8_t synchronizePhase = 0;
    std::unique_ptr<SharedObject> shared;
    // Mid/side marker of the channel modes.
    uint8_t midSide = 0;
    // Marks the editor as shown.
    std::atomic<uint8_t> editorShown{0};
    // While set every modulation target of the plug-in counts as inactive.
    uint8_t targetsInactive = 0;
    int32_t version = 0;
    YString secondText;
    YString thirdText;
    YString replacementLog;
    int32_t maxLFOBlockSize = 32;
    int32_t maxLFOBlockSizeOffline = 2048;
    // The signal modules capture for the editor's analyzers and tuners; made
    // by the first set-up of a plug-in that owns the context.
    std::unique_ptr<YSignalCapture> capture;
};

// A pending MIDI event: its position on the processing timeline relative to
// the start of the next sub-block, and its four bytes as received.
struct YMIDIEvent {
    int32_t position = 0;
    uint8_t bytes[4] = {};
};
static_assert(sizeof(YMIDIEvent) == 8);

// The pending MIDI input of a plug-in, held at its full capacity from
// construction so that the audio thread never allocates. A full queue keeps
// its note-offs: a new event that is not a note-off is dropped, and a new
// note-off replaces the oldest event that is not one.
// Threads: the audio thread (the adapters and engines schedule on it).
class YMIDIQueue {
public:
    static constexpr int32_t kCapacity = 1025;

    YMIDIQueue();

    // False when the event was dropped.
    bool Add(int32_t position, const uint8_t* bytes) noexcept;
    // Stable ascending order of positions.
    void Sort() noexcept;
    // Removes the first count events.
    void RemoveFront(int32_t count) noexcept;
    void SubtractFromPositions(int32_t samples) noexcept;
    void Clear() noexcept { count.store(0, std::memory_order_relaxed); }

    int32_t Count() const noexcept { return count.load(std::memory_order_relaxed); }
    // Read by the block entry before it holds a lock.
    bool IsEmpty() const noexcept { return Count() == 0; }
    const YMIDIEvent& operator[](int32_t index) const noexcept { return events[index]; }

    static bool IsNoteOff(const uint8_t* bytes) noexcept;

private:
    std::unique_ptr<YMIDIEvent[]> events;
    std::atomic<int32_t> count{0};
};

// The base of every plug-in object (the product, each module of the modular
// engine, each band): its own parameters, the host parameter table, the
// locks, the events that carry work to the GUI side, the bus counts, the
// transport snapshot, the pending MIDI queue and the parameter ramps. The
// inner layer (YParameterOwner) keeps the own parameter list, the settings
// mark and the latency-changed event.
// Threads: built, set up and destroyed on the UI thread; the block road runs
// on the audio thread under the processing lock (shared) and the ramp lock
// (shared). Lock order everywhere: parameter lock, processing lock, ramp lock.
class YAudioPluginBase : public YParameterOwner,
                         public YHostParameterLookup,
                         public YParameterRegistry,
                         public YUndoClient,
                         public YParameterNameSource {
public:
    // The bits of treeFlags: where the plug-in stands in a tree of plug-ins.
    struct TreeFlags {
        // Set by CreateParameters on a child.
        static constexpr uint8_t kCreatedAsChild = 0x01;
        // A modular plug-in or a module of one, whose top level holds the
        // locks of a load.
        static constexpr uint8_t kModular = 0x40;
        // Attached to a parent (the host table keeps its order).
        static constexpr uint8_t kChild = 0x80;
        // Set by default; only other subsystems read it.
        static constexpr uint8_t kOtherDefaults = 0x10;
    };
    // The bits of processingFlags.
    struct ProcessingFlags {
        // Host values apply at once (no block ran since set-up).
        static constexpr uint8_t kApplyAtOnce = 0x02;
    };
    // The bits of tableFlags.
    struct TableFlags {
        // The host table may be built.
        static constexpr uint8_t kMayBuild = 0x01;
        // The ramps are flushed at the next block preparation.
        static constexpr uint8_t kRampFlushPending = 0x04;
        static constexpr uint8_t kRebuildSuppressed = 0x08;
        // Set by default; only other subsystems read it.
        static constexpr uint8_t kOtherDefaults = 0x02;
    };

    // One entry of the host parameter table: it listens to its parameter's
    // events and turns them into automation, gestures, undo and edits.
    class Parameter : public YEventReceiver {
    public:
        Parameter(YAutomatable* parameter, YAudioPluginBase* owner, const YString& idName, bool borrowed);

        YAutomatable* parameter;
        YAudioPluginBase* owner;
        // Sections joined by " - ".
        YString idName;
        // The id name as 8-bit text with accents folded, the key of the name map.
        std::string idNameBytes;
        // Normalized value last sent to the host or recorded for undo; the
        // audio thread writes it for controller values.
        std::atomic<double> lastValue{0};
        int32_t index = -1;
        // Copied from a child plug-in's table.
        bool borrowed = false;

        // Handlers connected by RebuildParameterList.
        void OnAutomate(YParameterEventRecord* record);
        void OnTouch(YParameterTouchRecord* record);
        void OnUndoPoint(YParameterEventRecord* record);
        void OnApplyEdit(YParameterEventRecord* record);
    };

    // The argument of the plug-in's own events.
    struct EventRecord {
        YPendingEventQueue* postedTo = nullptr;
        YAudioPluginBase* plugin = nullptr;
        int32_t argument = 0;
    };

    explicit YAudioPluginBase(const YModuleDescription* description = nullptr);
    ~YAudioPluginBase() override;

    YAudioPluginBase* GetPlugin() noexcept override { return this; }

    // --- The virtual operations every plug-in shares ---
    virtual bool LoadPreset(const YString&) { return false; }
    virtual void Initialize();
    virtual void Shutdown();
    virtual void Reset() {}
    virtual void Store(YXMLStore& store);
    virtual void StoreVariant(YXMLStore& store) { Store(store); }
    virtual void SendAllAutomationToHost() = 0;
    void ApplyPendingEditorSize() override = 0;
    virtual void StoreHostState(YXMLStore& store) { Store(store); }
    virtual bool StoreParameterValues(YAutomatable* first, YXMLStore& store);
    virtual YString GetDisplayName() const { return displayName; }
    virtual void OnSettingsChanged() {}
    virtual void OnParametersChanged() {}
    virtual int32_t GetOutputBusCount() const { return outputBusCount; }
    virtual YString GetInputName(int32_t index) const;
    virtual YString GetOutputName(int32_t index) const;
    virtual void Setup_Locked();
    virtual void SetupGUI();
    virtual void OnGUIReady() {}
    virtual void Restart() { tableFlags.fetch_or(TableFlags::kRampFlushPending); }
    virtual void OnControllerReport(int32_t, int32_t) {}
    // The plug-in's own block work.
    virtual void ProcessBasicPlugin(float* const*, float* const*, int32_t) {}
    virtual void ProcessUpdate() {}
    virtual int32_t GetProcessingLatency() { return 0; }
    virtual int32_t GetTailLength() { return -1; }
    virtual void ResetState() {}
    virtual void ResetArpeggiator() {}
    virtual void RefreshNames();
    virtual bool ReinitializeParameters() { return false; }
    virtual void SelectAutomatableParameters() {}
    virtual void RebuildParameters() { RebuildParameterList(true); }
    virtual void UpdateChildren() {}
    virtual int32_t GetHostParameterCount() const {
        return hostParameterCount.load(std::memory_order_relaxed);
    }
    bool TranslateParameterName(YString&) override { return false; }
    virtual int32_t IsModulationTarget(YAutomatable*) { return 0; }
    // Sends a value change to the host as automation and records it for
    // undo (plugin/YPluginAutomation.cpp). Any thread that changes a value.
    virtual void AutomateParameter(int32_t index, double value);
    virtual void OnParameterTouched(int32_t, double) {}
    // A gesture ended: closes the undo merge record.
    virtual void OnParameterReleased(int32_t index);
    virtual bool ShowParameterMenu(int32_t) { return false; }

    // --- Operations of other units that the table entries and the block
    // road call; neutral here until they are wired ---
    // A gesture record of the touch event (host automation).
    virtual void TouchAutomation(int32_t index, const YTouchGesture* gesture);
    // The automation-and-undo handler of undoPoint (host automation, undo).
    virtual void RecordUndoPoint(int32_t index);
    // The edited-value handler of applyEdit (host automation).
    virtual void ApplyEditedValue(int32_t index);
    // The MIDI processor part: one event due now.
    virtual void ProcessMIDIEvent(int32_t, const uint8_t*) {}
    // The MIDI processor part: every voice off.
    virtual void ResetMIDINotes() {}

    // --- Block operations on the plug-in's channel buffers (YBlockGain).
    // Audio thread, inside the block processing; set up by Setup_Locked for
    // the processing channel count, the processing rate and blocks of up to
    // GetProcessingBlockLimit samples ---
    virtual int32_t GetProcessingBlockLimit() const { return 0; }
    YBlockGain& GetBlockGain() noexcept { return blockGain; }
    // The analyzers and tuners the editor registered; fed after every sub-block.
    YAnalyzerHolder& GetAnalyzers() noexcept { return analyzers; }
    void ApplyDecibelGain(void* voice, YRangedParameter& gain, const float* const* inputs,
                          float* const* outputs, int32_t n, float factor, int32_t maxChannels) {
        blockGain.ApplyDecibelGain(voice, gain, inputs, outputs, n, factor, maxChannels);
    }
    void ApplyVolume(void* voice, YRangedParameter& volume, const float* const* inputs, float* const* outputs,
                     int32_t n, bool add) {
        blockGain.ApplyVolume(voice, volume, inputs, outputs, n, add);
    }
    void ApplyVolumeAndPan(void* voice, YRangedParameter& volume, YRangedParameter& position,
                           const float* const* inputs, float* const* outputs, int32_t n, bool add) {
        blockGain.ApplyVolumeAndPan(voice, volume, position, inputs, outputs, n, add);
    }
    void ApplyDryWetMix(void* voice, YRangedParameter& mix, const float* const* dry, float* const* wet,
                        int32_t n, bool equalPower) {
        blockGain.ApplyDryWetMix(voice, mix, dry, wet, n, equalPower);
    }
    void CopyChannels(const float* const* source, float* const* destination, int32_t n) const {
        blockGain.CopyChannels(source, destination, n);
    }
    void ClearChannels(float* const* channels, int32_t n) const { blockGain.ClearChannels(channels, n); }
    void ApplyGainRamp(YRangedParameter& gain, float* const* channels, int32_t n, double argument) {
        blockGain.ApplyGainRamp(gain, channels, n, argument);
    }
    void ApplyExponentialGainRamp(YRangedParameter& gain, float* const* channels, int32_t n, double argument,
                                  double exponent) {
        blockGain.ApplyExponentialGainRamp(gain, channels, n, argument, exponent);
    }
    void ApplyGain(YRangedParameter& gain, const float* const* source, float* const* destination, int32_t n,
                   double argument, bool add) {
        blockGain.ApplyGain(gain, source, destination, n, argument, add);
    }
    static void ApplyGainTo(const float* source, float* destination, int32_t n, double g0, double d,
                            bool add) {
        YBlockGain::ApplyGainTo(source, destination, n, g0, d, add);
    }
    void ApplyGainToChannel(YRangedParameter& gain, const float* source, float* destination, int32_t n,
                            double argument, bool add) {
        blockGain.ApplyGainToChannel(gain, source, destination, n, argument, add);
    }
    void ApplyStereoPan(YRangedParameter& gain, YRangedParameter& position, const float* const* source,
                        float* const* destination, int32_t n, double argument, double offset, bool add) {
        blockGain.ApplyStereoPan(gain, position, source, destination, n, argument, offset, add);
    }
    void ApplyPan(YRangedParameter& position, const float* sourceLeft, const float* sourceRight,
                  float* destinationLeft, float* destinationRight, int32_t n, bool add) {
        blockGain.ApplyPan(position, sourceLeft, sourceRight, destinationLeft, destinationRight, n, add);
    }
    void ApplyPanWithGain(YRangedParameter& level, YRangedParameter& position, const float* sourceLeft,
                          const float* sourceRight, float* destinationLeft, float* destinationRight,
                          int32_t n, bool add) {
        blockGain.ApplyPanWithGain(level, position, sourceLeft, sourceRight, destinationLeft,
                                   destinationRight, n, add);
    }
    void ApplyStereoWidth(YRangedParameter& leftPosition, YRangedParameter& rightPosition,
                          const float* const* source, float* const* destination, int32_t n, bool add) {
        blockGain.ApplyStereoWidth(leftPosition, rightPosition, source, destination, n, add);
    }
    void UpdateMeterExponential(YRangedParameter& meter, double x, int32_t n) {
        blockGain.UpdateMeterExponential(meter, x, n);
    }
    void UpdateMeterLinear(YRangedParameter& meter, double x, int32_t n) {
        blockGain.UpdateMeterLinear(meter, x, n);
    }
    void UpdateGainReductionMeter(YRangedParameter& meter, double x, int32_t n) {
        blockGain.UpdateGainReductionMeter(meter, x, n);
    }

    // --- Host parameter table ---
    Parameter* AddParameter(YAutomatable* parameter, const YString& prefix);
    // YParameterRegistry: a parameter set adds a parameter under a group name.
    void AddParameter(YAutomatable& parameter, const YString& groupName) override;
    Parameter* RegisterParameter(YAutomatable* parameter, const YString& prefix, int32_t version,
                                 int32_t automatable, bool keepNewer);
    Parameter* AddChildParameter(const Parameter& childEntry, const YString& prefix);
    void AddOwnParameters(const std::vector<YAutomatable*>& parameters, const YString& outerPrefix);
    void RebuildParameterList(bool update);
    void ClearParameters();
    // Empty name: 0; unknown: warning, then the "Band 1 " variant or -1.
    int32_t FindParameter(const YString& name) override;
    // The row that stands today for a stored name (YParameterNameResolver),
    // or -1 when nothing fits: the name is logged as not found and the
    // caller drops whatever referred to it. UI thread or a state load.
    int32_t FindReplacementParameter(const YString& name, YString* chosenName = nullptr);
    // YParameterNameSource.
    YParameterWordCache& GetWordCache() override { return wordCache; }
    YString& GetReplacementLog() override { return Context().replacementLog; }
    // The row of the name, or -1; exact bytes, no message.
    int32_t LookupParameterName(const YString& name) const override;
    int32_t GetParameterIndex(const YAutomatable* parameter) const;
    YString GetParameterName(int32_t index, bool forId) const;
    YString GetParameterRowName(int32_t index) const override;
    YString GetModulePath() const;
    YString ComputeParameterNamesDigest() const;
    void UpdateParameterNamesDigest(bool force);
    int32_t GetTableSize() const noexcept { return int32_t(table.size()); }
    Parameter* GetEntry(int32_t index) const noexcept;
    // YHostParameterLookup.
    int32_t GetParameterCount() const override { return GetTableSize(); }
    YAutomatable* GetParameter(int32_t index) const override;
    // A parameter set adds its parameters to the table when asked.
    class ParameterSet {
    public:
        virtual void AddParameters(YAudioPluginBase& plugin) = 0;

    protected:
        ~ParameterSet() = default;
    };
    void AddParameterSet(ParameterSet* set, bool second);

    // --- Parameter ramps and host values ---
    // A host value for row index, normalized, due offset host samples into
    // the block. Never waits: a value that finds a lock busy is kept as the
    // row's latest value and applied at the start of the next block.
    // Threads: the host's parameter thread (the audio thread for VST3).
    void SetParameterFromHost(int32_t offset, int32_t index, double value);
    // Schedules a value at offset (host samples) under the ramp lock, waiting.
    // Threads: UI thread (editor and controller edits).
    void SetParameterEdited(int32_t offset, int32_t index, double value);
    // Applies the kept host values; the block entry calls it before a block.
    // Audio thread; takes the locks without waiting.
    void ApplyPendingHostValues();
    bool HasPendingHostValues() const noexcept { return hostValuesPending.load(std::memory_order_acquire); }
    int32_t InterpolationPrepare(int32_t remaining, int32_t& maxSubBlock, int32_t fineSubBlock);
    int32_t InterpolationProcess(int32_t subBlockLength, int32_t limit);
    void InterpolationFinish();
    void ClearRamps();
    void RemoveRamp(int32_t index);
    const YParameterRamps& GetRamps() const noexcept { return ramps; }

    // --- MIDI input ---
    // Queues 4 MIDI bytes due offset host samples into the next block.
    // Audio thread; never allocates.
    void ScheduleMIDIEvent(int32_t offset, const uint8_t* event);
    const YMIDIQueue& GetMIDIQueue() const noexcept { return midiQueue; }
    int32_t GetSubBlockOffset() const noexcept { return subBlockOffset; }

    // --- Locks ---
    YCriticalSection& GetParameterLock() noexcept { return parameterLock; }
    YLock& GetProcessingLock() noexcept { return *processingLock; }
    YLock& GetRampLock() noexcept { return *rampLock; }
    YCriticalSection& GetEditorLock() noexcept { return editorLock; }

    // --- State and members that other units read ---
    void SetHostInterface(YPluginHost* host) noexcept { hostInterface = host; }
    YPluginHost* GetHostInterface() const noexcept { return hostInterface; }
    YPluginContext& Context() noexcept { return *secondContext; }
    YPluginContext& FirstContext() noexcept { return *firstContext; }
    const YTransportInfo& GetTransport() const noexcept { return transport; }
    double GetProcessingSampleRate() const noexcept { return processingSampleRate; }
    int32_t GetProcessingChannelCount() const noexcept { return processingChannelCount; }
    int32_t GetInputBusCount() const noexcept { return inputBusCount; }
    void SetInputBusCount(int32_t count) noexcept { inputBusCount = count; }
    void SetOutputBusCount(int32_t count) noexcept { outputBusCount = count; }
    int32_t GetStride() const noexcept { return channelStride; }
    int32_t GetEditRampLength() const noexcept { return editRampLength; }
    // The meter fall coefficients of the processing rate (the block gain's).
    double GetMeterFallFactor() const noexcept { return blockGain.GetMeterFallExponential(); }
    double GetMeterFallLinear() const noexcept { return blockGain.GetMeterFallLinear(); }
    bool IsAsleep() const noexcept { return asleep.load(std::memory_order_relaxed); }
    bool IsChild() const noexcept { return (treeFlags & TreeFlags::kChild) != 0; }
    uint8_t GetTableFlags() const noexcept { return tableFlags.load(); }
    void SetTableFlags(uint8_t flags) noexcept { tableFlags.store(flags); }
    // Time of the last processed block (monotonic milliseconds).
    uint32_t GetLastBlockTime() const noexcept { return lastBlockTime.load(std::memory_order_relaxed); }
    const YString& GetModulePathName() const noexcept { return modulePathName; }
    const YString& GetModuleId() const noexcept { return moduleId; }
    int32_t GetPositionMultiplier() const noexcept { return positionMultiplier; }
    int32_t GetPositionOffset() const noexcept { return positionOffset; }
    bool GetSampleAccurateEvents() const noexcept {
        return sampleAccurateEvents.load(std::memory_order_relaxed);
    }
    void SetSampleAccurateEvents(bool on) noexcept {
        sampleAccurateEvents.store(on, std::memory_order_relaxed);
    }
    bool GetMIDIThru() const noexcept { return midiThru; }
    void SetMIDIThru(bool on) noexcept { midiThru = on; }
    std::atomic<int32_t>& EchoCounter() noexcept { return echoCounter; }

    // --- Host automation and undo (plugin/YPluginAutomation.cpp) ---
    // A value that a controller gives (MIDI controller, note controller,
    // multiparameter link): through the ramps while blocks run, else at once.
    // Threads: the audio thread or the UI thread.
    void SetParameterByController(int32_t index, double value);
    // The undo operations of the plug-in; YPluginUndo says which threads.
    void UndoStore(int32_t index, double previous) noexcept { undo.UndoStore(index, previous); }
    void UndoStoreSettings(bool keepDuplicate) noexcept { undo.UndoStoreSettings(keepDuplicate); }
    void Undo() noexcept { undo.Undo(); }
    void Redo() noexcept { undo.Redo(); }
    void ApplyUndoRecord(YUndoRecord& record) { undo.ApplyUndoRecord(record); }
    YPluginUndo& GetUndo() noexcept { return undo; }
    // The states of the editor's undo and redo buttons, kept for an editor
    // that opens later.
    bool IsUndoEnabled() const noexcept { return undoButtonEnabled.load(); }
    bool IsRedoEnabled() const noexcept { return redoButtonEnabled.load(); }
    // The locked-parameter list; the locked store brackets every load with
    // its BeginStateLoad and EndStateLoad.
    YParamLock& GetParamLock() noexcept { return paramLock; }

    // YUndoClient.
    int32_t GetUndoEntryCount() const override { return GetTableSize(); }
    YAutomatable* GetUndoParameter(int32_t index) const override { return GetParameter(index); }
    double GetUndoLastValue(int32_t index) const override;
    void SetUndoLastValue(int32_t index, double value) override;
    void SendUndoAutomation(int32_t index, double value) override;
    void StoreUndoSettings(YXMLStore& store) override { Store(store); }
    YLock& GetUndoProcessingLock() override { return *processingLock; }
    YLock& GetUndoRampLock() override { return *rampLock; }
    void SetUndoButtonsEnabled(bool undoEnabled, bool redoEnabled) override;
    uint32_t GetUndoClock() const override { return Now(); }

    // The millisecond clock of the plug-in core; tests replace it.
    using Clock = uint32_t (*)();
    static void SetClock(Clock clock) noexcept;
    static uint32_t Now() noexcept;

    // The plug-in's events.
    YEvent<EventRecord> reinitialised;
    YEvent<EventRecord> parametersChanged;
    YEvent<EventRecord> thirdEvent;
    YEvent<EventRecord> guiSetup;
    YEvent<EventRecord> guiReady;
    YEvent<EventRecord> restart;
    YEvent<EventRecord> eighthEvent;
    YEvent<EventRecord> controllerReport;
    YEvent<EventRecord> lastEvent;
    YEvent<EventRecord> setupEvent;

protected:
    // Handlers of the plug-in's own events.
    void OnReinitialised(EventRecord* record);
    void OnParametersChangedEvent(EventRecord* record);
    void OnGUISetupEvent(EventRecord* record);
    void OnGUIReadyEvent(EventRecord* record);
    void OnRestartEvent(EventRecord* record);
    void OnControllerReportEvent(EventRecord* record);

    // Replaces the ramp and processing locks by reader/writer locks with
    // owner re-entry and marks the plug-in as having its own locks.
    void CreateLocks();
    // Inserts a point for row index at a processing position, under the
    // ramp lock held exclusively.
    void ScheduleAutomationEvent(int32_t position, int32_t index, double value);
    // SetParameterFromHost behind its locks; false when the ramp lock was busy.
    bool ApplyHostValueLocked(int32_t offset, int32_t index, double value);
    // SetParameterEdited with the ramp lock held.
    void SetParameterEditedLocked(int32_t offset, int32_t index, double value);
    void KeepPendingHostValue(int32_t index, double value) noexcept;
    void ResizePendingHostValues(int32_t count);
    void ClearPendingHostValues() noexcept;

    // Inner layer.
    uint8_t treeFlags = TreeFlags::kOtherDefaults;
    YPluginContext ownContext;
    YPluginContext* firstContext = &ownContext;
    YPluginContext* secondContext = &ownContext;
    YCriticalSection editorLock;
    std::unique_ptr<YCriticalSection> ownRampSection;
    std::unique_ptr<YCriticalSection> ownProcessingSection;
    std::unique_ptr<YRWLock> ownRampRW;
    std::unique_ptr<YRWLock> ownProcessingRW;
    YLock* rampLock = nullptr;
    YLock* processingLock = nullptr;
    const YModuleDescription* description = nullptr;
    YString descriptionName;
    YString descriptionId;
    YString displayName;
    YString modulePathName;
    YString moduleId;

    // Outer layer.
    bool midiThru = false;
    YTransportInfo transport;
    double transportRate = 0;
    YPluginHost* hostInterface = nullptr;
    // The block operations below, set up with the processing configuration.
    YBlockGain blockGain;
    YAnalyzerHolder analyzers;
    std::atomic<uint8_t> processingFlags{ProcessingFlags::kApplyAtOnce};
    int32_t channelStride = 2;
    int32_t inputBusCount = 1;
    int32_t reservedCount = 1;
    int32_t outputBusCount = 1;
    int32_t processingChannelCount = 1;
    double processingSampleRate = 0;
    std::vector<std::unique_ptr<Parameter>> table;
    YCriticalSection parameterLock;
    std::vector<ParameterSet*> parameterSets;
    std::vector<ParameterSet*> secondParameterSets;
    std::atomic<int32_t> hostParameterCount{0};
    std::atomic<int32_t> echoCounter{0};
    int32_t editRampLength = 0;
    YString namesDigest;
    // Derived lookups of the table, filled by the first lookup after a rebuild.
    mutable YParameterNameTable nameMap;
    mutable YParameterKeyTable parameterMap;
    YParameterWordCache wordCache;
    std::atomic<uint8_t> tableFlags{TableFlags::kMayBuild | TableFlags::kOtherDefaults};
    std::atomic<bool> asleep{false};
    std::atomic<bool> sampleAccurateEvents{true};
    int32_t positionMultiplier = 1;
    int32_t positionOffset = 0;
    YMIDIQueue midiQueue;
    // Samples from the start of the block to the start of the current sub-block.
    int32_t subBlockOffset = 0;
    std::atomic<uint32_t> lastBlockTime{0};
    YParameterRamps ramps;
    // Undo and redo; the suppression counter is 1 until Initialize finds no parent.
    YPluginUndo undo{*this};
    std::atomic<bool> undoButtonEnabled{false};
    std::atomic<bool> redoButtonEnabled{false};
    YParamLock paramLock{*this};

    // Host values that found a lock busy: the latest value per row (a NaN
    // bit pattern marks an empty slot). Slot arrays only grow; replaced
    // arrays stay alive until destruction so that a writer never touches
    // freed memory.
    struct PendingValues {
        explicit PendingValues(int32_t count);
        int32_t count;
        std::unique_ptr<std::atomic<uint64_t>[]> slots;
    };
    std::atomic<PendingValues*> pendingValues{nullptr};
    std::vector<std::unique_ptr<PendingValues>> pendingValueArrays;
    std::atomic<bool> hostValuesPending{false};

private:
    friend class Parameter;
};
