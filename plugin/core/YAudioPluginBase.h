#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/YLibraryGlobal.h"
#include "core/YString.h"
#include "parameters/YAutomatable.h"
#include "plugin/core/YBlockGain.h"
#include "plugin/core/YHostParameterTable.h"
#include "plugin/core/YMIDIQueue.h"
#include "plugin/core/YPluginAutomation.h"
#include "plugin/core/YPluginContext.h"
#include "plugin/core/YPluginEvents.h"
#include "plugin/core/YPluginLocks.h"
#include "plugin/core/YPluginModuleHooks.h"
#include "plugin/core/YPluginNameHooks.h"
#include "plugin/core/YPluginNames.h"
#include "plugin/core/YPluginProcessingHooks.h"
#include "plugin/core/YPluginRamps.h"
#include "plugin/core/YPluginTableHooks.h"
#include "plugin/core/YPluginTransport.h"
#include "plugin/core/YProcessingConfiguration.h"
#include "plugin/core/YSignalCapture.h"
#include "plugin/core/YSleepTracker.h"
#include "plugin/core/YUndoHistory.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"

class YAudioPlugin;
class YAudioPluginBase;
class YModule;
struct YXMLStore;

// The calls that the plug-in core makes on the host interface that drives a
// top-level plug-in (YAudioPluginInterface implements them). Modules and
// children have none.
// Threads: GenerateMIDIEvent on the audio thread; the others on the UI thread.
struct YTouchGesture;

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
    // A menu request on a control of a host-visible parameter: true when the
    // host showed its own parameter menu for it.
    virtual bool OpenHostParameterMenu(int32_t, const YTouchGesture&) { return false; }
    virtual void SendAllValues(YAudioPluginBase&) {}
    // Asks the host interface's timer to report the latency unconditionally.
    virtual void RequestLatencyReport() {}
    // The queue of the instance's posted events, which only the instance's
    // own calls drain; null where the global queue serves. Any thread.
    virtual YPendingEventQueue* PendingEvents() noexcept { return nullptr; }
    // An open editor's tick, in place of the timer's work: the plug-in's
    // updates and the instance's posted events. UI thread.
    virtual void RunEditorUpdate(YAudioPluginBase& plugin);

protected:
    ~YPluginHost() = default;
};

// The base of every plug-in object (the product, each module of the modular
// engine, each band): its own parameters, and as parts of its own the host
// parameter table with its locked rows, the parameter ramps with the host
// values, automation with its undo history, the locks, the contexts, the
// names and the events that carry work to the GUI side, and of the block road the
// processing configuration (YProcessingConfiguration), the plug-in's
// transport (YPluginTransport), the sleep tracker, the block gain and the
// pending MIDI queue. The inner layer
// (YParameterOwner) keeps the own parameter list, the settings mark and the
// latency-changed event. The neutral operations that modules and later
// subsystems fill in come from YPluginModuleHooks and YPluginTableHooks, the
// plug-in's own processing from YPluginProcessingHooks, and what a host asks
// of its names and buses from YPluginNameHooks.
// Threads: built, set up and destroyed on the UI thread; the block road runs
// on the audio thread under the processing lock (shared) and the ramp lock
// (shared). Lock order everywhere: parameter lock, processing lock, ramp lock.
class YAudioPluginBase : private YLibraryUser,
                         public YParameterOwner,
                         public YPluginModuleHooks,
                         public YPluginTableHooks,
                         public YPluginProcessingHooks,
                         public YPluginNameHooks {
public:
    // The bits of treeFlags: where the plug-in stands in a tree of plug-ins.
    struct TreeFlags {
        // Set by CreateParameters on a child.
        static constexpr uint8_t kCreatedAsChild = 0x01;
        // Its state is loaded right after it initialises (a module of a grid
        // being read, the product before its chain): its link owners start
        // with their optional parameters (link ranges, waveform parameters)
        // off, which the load decides, and a child builds no table before
        // the load. Cleared when the load ends.
        static constexpr uint8_t kStateLoadFollows = 0x02;
        // The children attached meanwhile get kStateLoadFollows (a modular
        // plug-in reading its grid).
        static constexpr uint8_t kChildStatesFollow = 0x04;
        // A modular plug-in or a module of one, whose top level holds the
        // locks of a load.
        static constexpr uint8_t kModular = 0x40;
        // Attached to a parent (the host table keeps its order).
        static constexpr uint8_t kChild = 0x80;
        // Set by default; only other subsystems read it.
        static constexpr uint8_t kOtherDefaults = 0x10;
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
    virtual void Setup_Locked();
    virtual void SetupGUI();
    virtual void Restart() { hostTable.RaiseFlags(TableFlags::kRampFlushPending); }
    // Fills the host table: the own parameters, then the parameter sets'.
    virtual void RefreshNames();
    virtual void RebuildParameters() { RebuildParameterList(true); }
    // Sends a value change to the host as automation and records it for
    // undo (YPluginAutomation). Any thread that changes a value.
    virtual void AutomateParameter(int32_t index, double value);
    // A gesture ended: closes the undo merge record.
    virtual void OnParameterReleased(int32_t index);

    // --- Block operations on the plug-in's channel buffers (YBlockGain).
    // Audio thread, inside the block processing; set up by Setup_Locked for
    // the processing channel count, the processing rate and blocks of up to
    // GetProcessingBlockLimit samples ---
    YBlockGain& GetBlockGain() noexcept { return blockGain; }
    // The analyzers and tuners the editor registered; fed after every sub-block.
    YAnalyzerHolder& GetAnalyzers() noexcept { return analyzers; }

    // --- Host parameter table ---
    // Fills the table once after construction or a clear: the entries, the
    // automatable ones first (not in a child), their handlers, the host
    // count, the ramps (YPluginRamps::ReserveForHostRows) and host value
    // slots for every row; with update the links look their rows up again.
    // UI thread; takes the parameter lock.
    void RebuildParameterList(bool update);
    // RebuildParameterList in two steps, so that a load lets the links find
    // their rows before it decides which parameters stay, and connects only
    // the rows that do: the entries registered, ordered and numbered (false,
    // with nothing done, when the table may not be built or is not empty),
    // then the rest. Each takes the parameter lock.
    bool RegisterParameterList();
    void FinishParameterList(bool update);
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

    // --- Locks ---
    // The parameter, processing, ramp and editor locks.
    YPluginLocks& Locks() noexcept { return locks; }

    // --- State and members that other units read ---
    void SetHostInterface(YPluginHost* host) noexcept { hostInterface = host; }
    // The module object of the product the plug-in was made for, with one
    // reference of it (YModuleRegistry::Acquire): the host interface that
    // attaches the plug-in takes the reference over and gives it back after
    // deleting the plug-in, so the module, and with its last reference the
    // GUI and the X connection, goes after the whole instance. A plug-in
    // never attached gives the reference back when it is deleted.
    void HoldModule(YModule* module) noexcept;
    // The held module, whose reference passes to the caller; null when none.
    YModule* TakeModule() noexcept { return std::exchange(heldModule, nullptr); }
    YPluginHost* GetHostInterface() const noexcept { return hostInterface; }
    // What the host interface leaves to the plug-ins' worker
    // (YPluginWorker::kUnused, kDesigns, kSetUps); kUnused before the
    // instance goes. Any thread: a flag, no virtual call, so that the worker
    // may read it while the interface is being deleted.
    void SetWorkerUse(uint8_t use) noexcept { workerUse.store(use, std::memory_order_release); }
    uint8_t GetWorkerUse() const noexcept { return workerUse.load(std::memory_order_acquire); }
    YPluginContext& Context() noexcept { return *contexts.second; }
    YPluginContext& FirstContext() noexcept { return *contexts.first; }
    const YPluginNames& GetNames() const noexcept { return names; }
    // The id and names of a module or product, and its category. Constructors.
    void SetNames(const YString& id, const YString& category) { names.Assign(id, category); }
    // The rates, channels, buses and block sizes (YProcessingConfiguration
    // says which thread writes what).
    YProcessingConfiguration& GetConfiguration() noexcept { return configuration; }
    const YProcessingConfiguration& GetConfiguration() const noexcept { return configuration; }
    const YPluginTransport& GetTransport() const noexcept { return transport; }
    const YSleepTracker& GetSleepTracker() const noexcept { return sleep; }
    bool IsChild() const noexcept { return (treeFlags & TreeFlags::kChild) != 0; }
    bool IsStateLoadFollowing() const noexcept { return (treeFlags & TreeFlags::kStateLoadFollows) != 0; }
    // Sets or clears TreeFlags::kStateLoadFollows, or kChildStatesFollow
    // with children. UI thread, around the creation and the load.
    void SetStateLoadFollows(bool on, bool children = false) noexcept {
        const uint8_t bit = children ? TreeFlags::kChildStatesFollow : TreeFlags::kStateLoadFollows;
        treeFlags = uint8_t(on ? (treeFlags | bit) : (treeFlags & ~bit));
    }

    // --- Host automation and undo (YPluginAutomation) ---
    YPluginAutomation& GetAutomation() noexcept { return automation; }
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
    // The parts of the block road.
    YProcessingConfiguration configuration;
    YPluginTransport transport{Now()};
    YSleepTracker sleep;
    YPluginHost* hostInterface = nullptr;
    std::atomic<uint8_t> workerUse{0};
    YModule* heldModule = nullptr;
    // The block operations below, set up with the processing configuration.
    YBlockGain blockGain;
    YAnalyzerHolder analyzers;
    YHostParameterTable hostTable{*this};
    YMIDIQueue midiQueue;
    YPluginRamps ramps{*this};
    YPluginAutomation automation{*this};
    YPluginEvents events{*this};

private:
    // The ramps read the processing configuration, the sleep tracker and the
    // host table, and reserve the ramps of the modules behind the host rows;
    // the children ask every sleep tracker of a tree for a block.
    friend class YPluginChildren;
    friend class YPluginRamps;
    friend class YPluginVoiceHooks;
};
