#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "parameters/YParameterKinds.h"
#include "plugin/core/YAudioPluginBase.h"
#include "plugin/core/YBlockRoadHooks.h"
#include "plugin/core/YBlockStageHooks.h"
#include "plugin/core/YBuiltInParameters.h"
#include "plugin/core/YGlobalSettings.h"
#include "plugin/core/YMeterSignals.h"
#include "plugin/core/YModulatedEntryHooks.h"
#include "plugin/core/YModulatorShapeFeatures.h"
#include "plugin/core/YParameterMenu.h"
#include "plugin/core/YPluginBlockRoad.h"
#include "plugin/core/YPluginChildren.h"
#include "plugin/core/YPluginEditor.h"
#include "plugin/core/YPluginEditorHooks.h"
#include "plugin/core/YPluginMemberHooks.h"
#include "plugin/core/YPluginMembership.h"
#include "plugin/core/YPluginOptions.h"
#include "plugin/core/YPluginStateHooks.h"
#include "plugin/core/YPluginStateStore.h"
#include "plugin/core/YPluginVoiceHooks.h"
#include "plugin/core/YTapSignal.h"

// The plug-in object from which every effect module, every band and the
// product's plug-in derive: the options record, the built-in oversampling and
// bypass parameters, the global switches, the processing state, the block
// road (block entry, oversampling stage, sub-block driver) and set-up; as
// parts of its own the editor side (YPluginEditor), the state store
// (YPluginStateStore) and its children (YPluginChildren). What the state
// store asks of later subsystems comes from YPluginStateHooks. The block road
// keeps its own state in YPluginBlockRoad besides the base's; what modules
// add to it comes from YBlockRoadHooks, and the core's own stage steps that
// a plug-in may replace (channel modes, oversampling, sleep) from
// YBlockStageHooks. The step before the editor closes and the display
// samples and levels handed over after a block come from YPluginEditorHooks.
// Threads: built, initialised, set up and destroyed on the UI thread; the
// block road runs on the audio thread (see YAudioPluginBase).
class YAudioPlugin : public YAudioPluginBase,
                     public YPluginStateHooks,
                     public YBlockRoadHooks,
                     public YBlockStageHooks,
                     public YPluginMemberHooks,
                     public YPluginVoiceHooks,
                     public YModulatedEntryHooks,
                     public YPluginEditorHooks {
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
        // Whether the modulators list the control points of their shapes'
        // curves (custom shape, shape transformation and amplitude
        // transformation) in the table, where links and hosts find them.
        bool modulatorCurvePoints = true;
        // Which parts of the modulators' shapes become parameters.
        YModulatorShapeFeatures modulatorShapeFeatures;
        // Atomic: the block entry reads it before it holds the processing
        // lock, while a state load or set-up may set bits on the UI thread.
        std::atomic<uint8_t> optionFlagsI{YPluginOptions::I::kDefault};
        int32_t oversamplingFactor = 1;
        int32_t blockSize = 1024;

        // Marks count multiparameters as created (none for 0 or fewer).
        void CreateMultiParameters(int32_t count);
    };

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
    // The host table's lookup by name goes.
    void AfterLoadSettled() override;
    bool ReinitializeParameters() override;
    void OnParameterTouched(int32_t index, double value) override;
    // The host's largest block at the processing rate.
    int32_t GetProcessingBlockLimit() const override;

    // --- Operations of the plug-in object that the block road and set-up use ---
    virtual void CreateParameters();
    virtual void SetupChannels();
    virtual bool SetBypass(bool on);
    virtual int32_t ClampChannelCount(int32_t& count);
    virtual void UpdateMaxBlockSize();
    virtual void Setup();
    virtual void UpdateActivity();
    // After the host's channel context changed (its name, colour or path on
    // the host interface). UI thread; nothing by default.
    virtual void OnChannelContextChanged() {}

    // --- Parameter menu, replacement log and editor (YPluginEditor). UI thread ---
    // The menu of row index at the pointer.
    bool ShowParameterMenu(int32_t index) override;
    YPluginEditor& GetEditor() noexcept { return editor; }

    // --- The block road (YAudioPlugin_BlockEntry.cpp; the sub-block driver is YSubBlockState) ---
    // The block entry of every plug-in: sleep on silence, dry pass while a
    // reconfiguration holds the processing lock, the processed block and the
    // output clamp. Audio thread; never allocates; the only wait is for the
    // ramp lock shared, behind the processing lock (an edit holds it briefly).
    static void ProcessBlock(YAudioPlugin* plugin, float* const* inputs, float* const* outputs,
                             int32_t sampleCount, const YTransportInfo& hostTransport);
    // The side inputs of source (channelCount channels of sampleCount
    // samples, a null array or entry silent) into this plug-in's side input
    // buffers, then to the parent's; a buffer too small for the block ends
    // the hand-over there. Audio thread; never allocates.
    void SetSideInputs(YAudioPlugin* source, float* const* buffers, int32_t sampleCount,
                       int32_t channelCount) override;
    // The block of a processor of its parent's plan: the parent's processed
    // block runs it with the locks held and does once, for the whole tree,
    // what ProcessBlock does around a block of its own (the locks, the
    // silence watch, the edges of dry blocks, the output clamp); here the
    // transport follows the parent's, and the bypass, the stages and the
    // sub-blocks run. A settled bypassed plug-in without dry delay lines
    // whose block nobody else reads (no tap signal, no side inputs) is a
    // plain wire: its inputs are copied to its outputs and nothing else
    // runs; it takes the transport up again at its next processed block,
    // where un-bypassing starts the usual crossfade. Returns true for a wire.
    // Audio thread; never allocates or waits.
    static bool ProcessPlanned(YAudioPlugin& plugin, float* const* inputs, float* const* outputs,
                               int32_t sampleCount, const YAudioPlugin& parent) noexcept;
    // The same processor's share of a sub-block of its parent that the
    // parent sleeps through, as ProcessPlanned runs it awake: a wire steps
    // nothing; any other takes the parent's transport and steps as a
    // sleeping block (StepAsleep). Audio thread, the locks held shared;
    // never allocates or waits.
    static void StepPlannedAsleep(YAudioPlugin& plugin, int32_t sampleCount,
                                  const YAudioPlugin& parent) noexcept;

private:
    // What both decide alike: the processor's block is a plain wire; a
    // processor that was one takes its parent's transport up again.
    static bool RunsAsWire(YAudioPlugin& plugin) noexcept;
    static void RejoinAfterWire(YAudioPlugin& plugin, const YAudioPlugin& parent) noexcept;

public:
    // The locked entry of a module (ProcessLocked) is the road's.

    // --- Set-up and latency (YAudioPlugin_Setup.cpp; latency updates are YLatencyTracker's) ---
    void CopyProcessingSetup(YAudioPlugin& child, bool runSetup);

    // --- Built-in parameters and creation ---

    // --- Members that other units read and write ---
    Options& GetOptions() noexcept { return options; }
    // The plug-in this one is attached to (YPluginChildren keeps it).
    YAudioPlugin* GetParent() const noexcept { return children.GetParent(); }
    // The latency tracker, the oversampling, output and channel-mode stages
    // and the sub-block driver.
    YPluginBlockRoad& GetBlockRoad() noexcept { return road; }
    YPluginMembership& GetMembership() noexcept { return membership; }

    // Bypass, the oversampling choices, HQ oversampling and the global switches.
    YBuiltInParameters& GetBuiltIns() noexcept { return builtIns; }

    // The meter-output buffers, sized at set-up; a module writes its
    // sub-block's signals through the road's SetMeterSignals.
    YMeterSignals& GetMeterSignals() noexcept { return road.meterSignals; }
    // A reader is attached here or at an ancestor (YPluginChildren's
    // AttachMeterReader): the plug-in makes what its meter feeds need while
    // blocks may run, publishing it so that the audio thread finds it whole
    // at a later block. Nothing by default. UI thread.
    virtual void PrepareMeterFeeds() {}

protected:
    YBuiltInParameters builtIns{*this};
    Options options;
    YPluginMembership membership;
    YPluginEditor editor{*this};

public:
    // --- State store (YPluginStateStore: the locked entries StoreLock and
    // StoreGroupLock of every save and load from outside, and their steps) ---
    void Store(YXMLStore& store) override;
    // The compact state with MultiParameters::kCompactState, else Store.
    void StoreHostState(YXMLStore& store) override;
    // The group of parameters that begins at the section (a panel's preset):
    // its values, and in plug-ins that keep more per panel, that too. False
    // when the section is not one of this plug-in's. UI thread.
    virtual bool StoreGroup(YSectionParameter& section, YXMLStore& store);
    YPluginStateStore& GetStateStore() noexcept { return stateStore; }

protected:
    friend class YPluginStateStore;
    friend struct YSubBlockState;
    friend class YOutputStage;
    friend class YOversamplingStage;
    friend class YLatencyTracker;
    friend class YBlockStageHooks;
    YPluginStateStore stateStore{*this};

public:
    // --- Oversampling, latency and output stages (YAudioPlugin_Latency.cpp; the stages themselves are
    // YOutputStage and YOversamplingStage)
    // The total latency in host samples: the processing latency divided by
    // the factor plus the oversampler's. Any thread; takes no lock. The
    // latency and tail the host is told are the road's.
    int32_t GetLatency();
    // Set-up again and a fresh latency report. UI thread.
    void Restart() override;
    // The tap signal the plug-in passes and the buffers it gathers its
    // children's in; Setup_Locked sizes them for the largest block.
    YTapSignal& GetTapSignal() noexcept { return tapSignal; }

protected:
    // The parts of the block road that only YAudioPlugin has.
    YPluginBlockRoad road{*this};
    YTapSignal tapSignal;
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
    void CollectModulationTargets(std::vector<const YAutomatable*>& targets) override;
    YPluginChildren& GetChildren() noexcept { return children; }

protected:
    YPluginChildren children{*this};
};
