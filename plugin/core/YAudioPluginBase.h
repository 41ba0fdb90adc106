#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/YString.h"
#include "plugin/core/YBlockGain.h"
#include "plugin/core/YHostParameterTable.h"
#include "plugin/core/YMIDIQueue.h"
#include "plugin/core/YParamLock.h"
#include "plugin/core/YPluginAutomation.h"
#include "plugin/core/YPluginContext.h"
#include "plugin/core/YPluginEvents.h"
#include "plugin/core/YPluginLocks.h"
#include "plugin/core/YPluginModuleHooks.h"
#include "plugin/core/YPluginNames.h"
#include "plugin/core/YPluginRamps.h"
#include "plugin/core/YPluginTableHooks.h"
#include "plugin/core/YSignalCapture.h"
#include "plugin/core/YTransportInfo.h"
#include "plugin/core/YUndoHistory.h"
#include "plugin/parameters/YAutomatable.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"

class YAudioPlugin;
class YAudioPluginBase;
struct YXMLStore;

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

// The base of every plug-in object (the product, each module of the modular
// engine, each band): its own parameters, and as parts of its own the host
// parameter table, the parameter ramps with the host values, automation and
// undo, the locked-parameter list, the locks, the contexts, the names and
// the events that carry work to the GUI side; besides them the bus counts,
// the transport snapshot and the pending MIDI queue. The inner layer
// (YParameterOwner) keeps the own parameter list, the settings mark and the
// latency-changed event. The neutral operations that modules and later
// subsystems fill in come from YPluginModuleHooks and YPluginTableHooks.
// Threads: built, set up and destroyed on the UI thread; the block road runs
// on the audio thread under the processing lock (shared) and the ramp lock
// (shared). Lock order everywhere: parameter lock, processing lock, ramp lock.
class YAudioPluginBase : public YParameterOwner, public YPluginModuleHooks, public YPluginTableHooks {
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
    // The bits of the host table's flags.
    using TableFlags = YHostParameterTable::TableFlags;

    // The argument of the plug-in's own events.
    using EventRecord = YPluginEventRecord;

    explicit YAudioPluginBase(const YModuleDescription* description = nullptr);
    ~YAudioPluginBase() override;

    YAudioPluginBase* GetPlugin() noexcept override { return this; }

    // --- The virtual operations every plug-in shares ---
    virtual void Initialize();
    virtual void Shutdown();
    virtual void Store(YXMLStore& store);
    virtual void StoreVariant(YXMLStore& store) { Store(store); }
    virtual void SendAllAutomationToHost() = 0;
    virtual void ApplyPendingEditorSize() = 0;
    virtual void StoreHostState(YXMLStore& store) { Store(store); }
    virtual bool StoreParameterValues(YAutomatable* first, YXMLStore& store);
    virtual YString GetDisplayName() const { return names.displayName; }
    virtual int32_t GetOutputBusCount() const { return outputBusCount; }
    virtual YString GetInputName(int32_t index) const;
    virtual YString GetOutputName(int32_t index) const;
    virtual void Setup_Locked();
    virtual void SetupGUI();
    virtual void Restart() { hostTable.RaiseFlags(TableFlags::kRampFlushPending); }
    // The plug-in's own block work.
    virtual void ProcessBasicPlugin(float* const*, float* const*, int32_t) {}
    virtual void ProcessUpdate() {}
    virtual int32_t GetProcessingLatency() { return 0; }
    virtual int32_t GetTailLength() { return -1; }
    // Fills the host table: the own parameters, then the parameter sets'.
    virtual void RefreshNames();
    virtual void RebuildParameters() { RebuildParameterList(true); }
    // Sends a value change to the host as automation and records it for
    // undo (YPluginAutomation). Any thread that changes a value.
    virtual void AutomateParameter(int32_t index, double value);
    // A gesture ended: closes the undo merge record.
    virtual void OnParameterReleased(int32_t index);

    // --- Operations of other units that the block road calls; neutral here
    // until they are wired ---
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

    // --- Host parameter table ---
    // Fills the table once after construction or a clear: the entries, the
    // automatable ones first (not in a child), their handlers, the host
    // count, the ramps and host value slots for every row; with update the
    // links look their rows up again. UI thread; takes the parameter lock.
    void RebuildParameterList(bool update);
    // Empties the table, the ramps and the kept host values. UI thread;
    // takes the parameter lock.
    void ClearParameters();
    YHostParameterTable& GetHostTable() noexcept { return hostTable; }
    const YHostParameterTable& GetHostTable() const noexcept { return hostTable; }

    // --- Parameter ramps and host values ---
    // A host value for row index, normalized, due offset host samples into
    // the block (YPluginRamps::SetParameterFromHost). Never waits.
    // Threads: the host's parameter thread (the audio thread for VST3).
    void SetParameterFromHost(int32_t offset, int32_t index, double value) {
        ramps.SetParameterFromHost(offset, index, value);
    }
    YPluginRamps& Ramps() noexcept { return ramps; }

    // --- MIDI input ---
    // Queues 4 MIDI bytes due offset host samples into the next block.
    // Audio thread; never allocates.
    void ScheduleMIDIEvent(int32_t offset, const uint8_t* event);
    const YMIDIQueue& GetMIDIQueue() const noexcept { return midiQueue; }
    int32_t GetSubBlockOffset() const noexcept { return subBlockOffset; }

    // --- Locks ---
    YCriticalSection& GetParameterLock() noexcept { return locks.GetParameterLock(); }
    YLock& GetProcessingLock() noexcept { return locks.GetProcessingLock(); }
    YLock& GetRampLock() noexcept { return locks.GetRampLock(); }
    YCriticalSection& GetEditorLock() noexcept { return locks.GetEditorLock(); }

    // --- State and members that other units read ---
    void SetHostInterface(YPluginHost* host) noexcept { hostInterface = host; }
    YPluginHost* GetHostInterface() const noexcept { return hostInterface; }
    YPluginContext& Context() noexcept { return *contexts.second; }
    YPluginContext& FirstContext() noexcept { return *contexts.first; }
    const YPluginNames& GetNames() const noexcept { return names; }
    const YTransportInfo& GetTransport() const noexcept { return transport; }
    double GetProcessingSampleRate() const noexcept { return processingSampleRate; }
    int32_t GetProcessingChannelCount() const noexcept { return processingChannelCount; }
    int32_t GetInputBusCount() const noexcept { return inputBusCount; }
    void SetInputBusCount(int32_t count) noexcept { inputBusCount = count; }
    void SetOutputBusCount(int32_t count) noexcept { outputBusCount = count; }
    int32_t GetStride() const noexcept { return channelStride; }
    bool IsAsleep() const noexcept { return asleep.load(std::memory_order_relaxed); }
    bool IsChild() const noexcept { return (treeFlags & TreeFlags::kChild) != 0; }
    // Time of the last processed block (monotonic milliseconds).
    uint32_t GetLastBlockTime() const noexcept { return lastBlockTime.load(std::memory_order_relaxed); }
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

    // --- Host automation, undo and the locked-parameter list ---
    YPluginAutomation& GetAutomation() noexcept { return automation; }
    YPluginUndo& GetUndo() noexcept { return undo; }
    // The locked-parameter list; the locked store brackets every load with
    // its BeginStateLoad and EndStateLoad.
    YParamLock& GetParamLock() noexcept { return paramLock; }
    YPluginEvents& Events() noexcept { return events; }

    // The millisecond clock of the plug-in core; tests replace it.
    using Clock = uint32_t (*)();
    static void SetClock(Clock clock) noexcept;
    static uint32_t Now() noexcept;

protected:
    // Inner layer.
    uint8_t treeFlags = TreeFlags::kOtherDefaults;
    YPluginContexts contexts;
    YPluginLocks locks;
    YPluginNames names;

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
    YHostParameterTable hostTable{*this};
    std::atomic<bool> asleep{false};
    std::atomic<bool> sampleAccurateEvents{true};
    int32_t positionMultiplier = 1;
    int32_t positionOffset = 0;
    YMIDIQueue midiQueue;
    // Samples from the start of the block to the start of the current sub-block.
    int32_t subBlockOffset = 0;
    std::atomic<uint32_t> lastBlockTime{0};
    YPluginRamps ramps{*this};
    YPluginAutomation automation{*this};
    // Undo and redo; the suppression counter is 1 until Initialize finds no parent.
    YPluginUndo undo{automation};
    YParamLock paramLock{hostTable};
    YPluginEvents events{*this};

private:
    // The ramps read the processing flags.
    friend class YPluginRamps;
};
