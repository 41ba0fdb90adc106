#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "dsp/YDelayLine.h"
#include "plugin/modular/YAudioPluginWithFX.h"
#include "plugin/modular/YModularBusBuffers.h"
#include "plugin/modular/YModularFeedbackSends.h"
#include "plugin/modular/YModularNoteSelection.h"
#include "plugin/modular/YModularNoteTable.h"
#include "plugin/modular/YModularOutputs.h"
#include "plugin/modular/YModularPlanBlock.h"
#include "plugin/modular/YModularRebuildRequests.h"
#include "plugin/modular/YModularRouting.h"
#include "plugin/modular/YModularTriggers.h"
#include "plugin/modular/YModularVoiceTables.h"
#include "plugin/modular/YModuleBanks.h"
#include "plugin/modular/YModuleCatalogue.h"

class YModularKeyStore;
class YXMLItem;

// The plug-in whose sound is made by modules placed on a grid: a column is a
// bus (the plug-in's internal signal lanes, numbered from 0) and a row a
// level. Each module is a complete plug-in owned by a Processor, which is an
// FX entry of the chain, so the member list holds the processors in creation
// order. Grid changes turn into a processing plan that blocks run.
// Threads: built, set up, changed and destroyed on the UI thread; the grid,
// the member list and the plan change only with the top-level plug-in's
// processing and ramp locks held exclusively, so a block (which holds the
// processing lock shared) never sees a half-built plan.
class YAudioPluginModular : public YAudioPluginWithFX {
public:
    static constexpr int32_t kDefaultBusCount = 6;
    // Masks hold one bit per bus.
    static constexpr int32_t kMaximumBusCount = 64;
    static constexpr int32_t kDefaultLevelCount = 16;

    class Processor;
    using BusChannel = YModularBusChannel;
    // One block as every processor of the plan sees it. Audio thread.
    using BlockContext = YModularPlanBlock;

    // The delay that lines the buses up after a level whose modules differ in
    // latency: per bus its delay, the plug-in input that feeds it (-1 when a
    // processor does) and its channel buffers, with one delay line per bus
    // and channel. Built and its lines sized by the plan rebuild; run on the
    // audio thread after the last processor of the level.
    struct LevelAlignment {
        struct Bus {
            int32_t delay = 0;
            int32_t firstChannel = 0;
            int32_t phase = 0;
            int32_t input = -1;
        };
        // Delays the buses of a block on the plan's lines, or of a voice on
        // its own (none: not delayed). Audio thread.
        void Run(const BlockContext& context) noexcept;

        // bus count entries; channels and lines hold bus count x channelCount.
        std::vector<Bus> buses;
        std::vector<float*> channels;
        std::vector<YDelayLine> lines;
        int32_t channelCount = 0;
        // Where this alignment's lines start in a voice table's lines.
        size_t voiceLines = 0;
    };

    // What a block reads for one scheduled processor, in execution order.
    // Per module input (and output), channel stride entries: the channel
    // buffer (a bus buffer) and the host channel it maps to instead (-1 for
    // none); per input (and output) the bus's first channel and phase.
    // hostPatches: the slots a block points at the host's channels, found
    // once the plan is complete, so that a block touches no other slot.
    struct ProcessingState {
        // A slot of inputs (output false) or outputs and the host channel it
        // takes; host -1 (outputs only) takes the block's scratch.
        struct HostPatch {
            int32_t slot = 0;
            int32_t host = -1;
            bool output = false;
        };
        Processor* processor = nullptr;
        std::vector<float*> inputs;
        std::vector<int32_t> inputMap;
        std::vector<int32_t> inputFirstChannel;
        std::vector<int32_t> inputPhase;
        std::vector<float*> outputs;
        std::vector<int32_t> outputMap;
        std::vector<int32_t> outputFirstChannel;
        std::vector<int32_t> outputPhase;
        std::unique_ptr<LevelAlignment> alignment;
        std::vector<HostPatch> hostPatches;

        // The patches from the maps for blocks of channels channels at
        // stride; the slots of mono blocks that follow channel 0 take
        // its pointer now. Plan rebuild.
        void FindHostPatches(int32_t channels, int32_t stride, int32_t inputCount, int32_t outputCount);
        // The patched slots at the block's host channels (a missing input
        // channel reads silence, a missing output writes the scratch).
        // Audio thread.
        void PatchHostChannels(const BlockContext& context, float* silence) noexcept;
    };

    explicit YAudioPluginModular(const YModuleDescription* description = nullptr);
    ~YAudioPluginModular() override;

    // --- The grid (UI thread) ---
    // Places a new processor of record's kind at bus and level, deleting the
    // one that held the cell; its name is the kind's display name made
    // unique. A user action records undo, holds the top-level plug-in's
    // locks and busy counter, fires its change events and rebuilds the plan;
    // a state load passes false, holds the locks itself and rebuilds once at
    // its end. record must outlive the processor (the catalogue's do). Throws
    // YException for a cell outside the grid; a failed construction leaves
    // the cell empty and passes its exception on.
    Processor& CreateProcessor(int32_t bus, int32_t level, const YModuleFactoryRecord& record,
                               bool userAction);
    // The processor whose full name equals name (case and accents ignored);
    // throws "Module with id {0} has not been found." when none does.
    Processor& FindModule(const YString& fullName);
    // Null for an empty cell or one outside the grid.
    Processor* GetCell(int32_t bus, int32_t level) const noexcept;
    int32_t GetBusCount() const noexcept { return busCount; }
    int32_t GetLevelCount() const noexcept { return levelCount; }
    const YModuleCatalogue& GetCatalogue() const noexcept { return *catalogue; }

    // --- The processing plan ---
    // Waits for the top-level plug-in's processing and ramp locks, rebuilds
    // the plan with the set-up of its modules, and fires latency-changed
    // when the total latency changed. UI thread.
    void RebuildRouting();
    // The same without waiting and without the modules' set-up: false when
    // the processing lock is busy (the plan stays as it was). UI thread.
    bool TryRebuildRouting();
    int32_t GetProcessorCount() const noexcept { return int32_t(states.size()); }
    // The processor of processing state index (0 .. count - 1).
    Processor* GetProcessor(int32_t index) const noexcept;
    // Raised by every rebuild; voice states made for another value are stale.
    int32_t GetPlanCounter() const noexcept { return planCounter.load(); }
    // The output-bus flags and the pass-through option, and the routing to
    // the outputs the rebuild derives from them.
    YModularOutputs& Outputs() noexcept { return outputRouting; }
    const YModularOutputs& Outputs() const noexcept { return outputRouting; }
    // Read by the rebuild: modules' latencies are aligned (on by default).
    bool IsLatencyCompensated() const noexcept { return latencyCompensation; }
    void SetLatencyCompensation(bool on) noexcept { latencyCompensation = on; }

    // Channel c of bus b at bus phase p; sized by set-up.
    const BusChannel* GetBusChannel(int32_t bus, int32_t channel) const noexcept {
        return buffers.Channel(bus, channel, configuration.channelStride);
    }

    // --- The stored grid (YAudioPluginModular_State.cpp) ---
    // Writes the output-bus flags and one "Plugin" element per processor,
    // or replaces the whole grid with the one the element holds (importing
    // a stand-alone plug-in's settings as one processor when it holds
    // none), then the plug-in core's elements. A load runs under the
    // top-level plug-in's locks, so it shows no warning box: every problem
    // goes to the pending error report, which the host's chunk load shows
    // once the locks are free. A faulty "Plugin" element loses only itself.
    // UI thread.
    void Store(YXMLStore& store) override;

    // --- Operations of the plug-in core ---
    void Shutdown() override;
    void Setup_Locked() override;
    void CreateParameters() override;
    // The plug-in core's update inside a border that drops every exception.
    void ProcessUpdate() override;
    int32_t GetProcessingLatency() override { return totalLatency; }
    // Runs the plan over the host's channels: the processors in plan order,
    // then the output copies and the pass-through. Audio thread; never
    // allocates and never waits.
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t sampleCount) override;
    // The processors that the plan runs, in its order, each stepping as a
    // planned block runs it. Audio thread, the locks held shared.
    void StepMembersAsleep(int32_t samples) override;

    // --- Voices and note tables (YAudioPluginModular_Voices.cpp) ---
    // A voice state: the composite of one part per processing state, and
    // the bus buffers a voice may own.
    class VoiceState;
    // Whether processing state index's processor takes a voice started by
    // event: its MIDI channel, note range, sustain selection and velocity
    // range, and its module not bypassed.
    bool ProcessorAcceptsEvent(int32_t index, const YNoteEvent& event) const noexcept;
    // Each of these first tries this plug-in's processing lock shared (the
    // plan cannot change meanwhile) and then each module's locks (a busy
    // module is left out); ProcessVoice runs under the locks its caller
    // holds (RunVoice). Audio thread; never allocates.
    // ProcessVoice plays the voice along the plan as a block runs it: maps,
    // bus buffers (the voice's own with ownBuffers), level alignment on
    // delay lines of the voice's own, output copies and pass-through. A
    // state whose voice table stays taken is ended before the plug-in.
    size_t CreateVoiceState(void* buffer) noexcept override;
    bool StartVoice(const YNoteEvent& event, YVoiceState* state) noexcept override;
    void VoiceEvent1(const YNoteEvent& event, YVoiceState* state) noexcept override;
    void VoiceEvent2(const YNoteEvent& event, YVoiceState* state) noexcept override;
    void VoiceEvent3(const YNoteEvent& event, YVoiceState* state) noexcept override;
    void VoiceEvent4(const YNoteEvent& event, YVoiceState* state) noexcept override;
    int32_t UpdateBlockState(int32_t value) noexcept override;
    int32_t ProcessVoice(int32_t voice, YVoiceState* state, float* const* inputs, float* const* outputs,
                         int32_t sampleCount, bool ownBuffers) noexcept override;
    // Passes value to UpdateBlockState of every processing state's module,
    // in plan order, each under its locks; a busy module is skipped.
    int32_t ForwardToModules(int32_t value) noexcept;
    // The note-ons the processors' triggers saw. Audio thread.
    const YModularNoteTable& GetNoteTable() const noexcept { return noteTable; }

protected:
    // Owned by the member list; in-grid pointers only.
    std::vector<std::vector<Processor*>> grid;
    // Shared with the other modular plug-ins (SharedModuleCatalogue).
    std::shared_ptr<const YModuleCatalogue> catalogue;

private:
    friend class Processor;
    using VoiceTable = YModularVoiceTables::Table;

    // The plan from the grid: every enabled, active processor level by level,
    // bus by bus, its routing updated; with setupModules every planned module
    // is set up again and then the plug-in itself. Locks held.
    void RebuildPlan(bool setupModules);
    // One rebuild of the plan; RebuildPlan runs it, again when asked to
    // during the run. Locks held. Its steps and working state are PlanBuild's.
    void BuildPlan(bool setupModules);
    struct PlanBuild;
    // The stored grid's writer and reader (YAudioPluginModular_State.cpp).
    struct GridStore;
    // One voice block of at most the largest block size. Audio thread.
    int32_t ProcessVoiceBlock(int32_t voice, VoiceState& state, float* const* inputs, float* const* outputs,
                              int32_t sampleCount, bool ownBuffers) noexcept;
    // Empties the plan and every cell.
    void ReleasePlan() noexcept;
    // Takes entry's processor out of the grid and the member list and deletes it.
    void DeleteProcessor(Processor* processor);
    template <typename Call> void ForwardVoiceEvent(YVoiceState* state, Call call) noexcept;

    int32_t busCount = kDefaultBusCount;
    int32_t levelCount = kDefaultLevelCount;
    // The processing plan's own state.
    std::atomic<int32_t> planCounter{0};
    int32_t totalLatency = 0;
    bool latencyPresent = false;
    bool latencyCompensation = true;
    std::vector<std::unique_ptr<ProcessingState>> states;
    YModularOutputs outputRouting;
    YModularRebuildRequests rebuilds;
    // bus count x channel stride elements, and the scratch and silent blocks.
    YModularBusBuffers buffers;
    YModularFeedbackSends feedbackSends;
    YModularNoteTable noteTable;
    YModularVoiceTables voiceTables;
};

// One module at one cell of the grid, with its connections to the buses,
// mute, feedback send, note selection and triggers, and its banks of stored
// module states with an automatable bank selector. Its settings are stored
// in the "Plugin" element of the modular state, section by section.
// Threads: built, stored and changed on the UI thread; UpdateRouting inside
// the plan rebuild under the locks it holds; the triggers on the audio
// thread. A host that automates "Enabled" or "Bank" reaches the rebuild and
// the bank recall through the posted change, on the UI tick.
class YAudioPluginModular::Processor : public YAudioPluginWithFX::FX {
public:
    static constexpr int32_t kFeedbackChannelCount = 16;

    // Working values of the processing plan, set by its rebuild: the place
    // in the plan, the module inputs and outputs in use and the module
    // latency the plan aligns.
    struct PlanSlot {
        int32_t index = 0;
        bool placed = false;
        bool visited = false;
        int32_t inputCount = 0;
        int32_t outputCount = 0;
        int32_t latency = 0;
    };

    // Makes the module with the record's factory, attaches it to owner and
    // joins the end of the owner's member list.
    Processor(YAudioPluginModular& owner, const YModuleFactoryRecord& record, const YString& name);
    // Waits first for a handler of the processor that another thread runs.
    ~Processor() override;

    // The meters, then "Enabled" and "Bank", under prefix.
    void AddParameters(YAudioPluginWithFX& owner, const YString& prefix) override;
    // "Enabled" is on and the module is not embedded.
    bool IsActive() override;
    // Marks the processor renamed and refreshes the owner's editor.
    void OnNameChanged(YPluginEventRecord* record) override;

    // Every setting in the processor's "Plugin" element, then the module's
    // state ("PluginSettings"). Values read are held to their ranges. Errors
    // of the item pass to the caller.
    void Store(YXMLStore& store);
    // Loads the current bank's tree into the module, then applies the
    // multiparameters that "BankUpdateMP" names again.
    void RecallBank();
    // The routing derived for the processor's column (see YModularRouting)
    // and the module's bus counts set from it. Inside the plan rebuild.
    void UpdateRouting(int32_t column);
    // The module's MIDI part takes the processor's note selection. Inside
    // the plan rebuild.
    void ApplyMIDISelection() noexcept;

    YAudioPluginModular& GetOwner() const noexcept { return *static_cast<YAudioPluginModular*>(owner); }
    const YModuleFactoryRecord& GetRecord() const noexcept { return *record; }

    // The parts of its settings, each with the keys it stores.
    YModuleBanks& Banks() noexcept { return banks; }
    const YModuleBanks& Banks() const noexcept { return banks; }
    YModularRouting& Routing() noexcept { return routing; }
    const YModularRouting& Routing() const noexcept { return routing; }
    YModularNoteSelection& Selection() noexcept { return selection; }
    const YModularNoteSelection& Selection() const noexcept { return selection; }
    // Handed to the module, whose MIDI part asks them. Audio thread.
    YModularTriggers& Triggers() noexcept { return triggers; }
    const YModularTriggers& Triggers() const noexcept { return triggers; }
    PlanSlot& Plan() noexcept { return plan; }
    const PlanSlot& Plan() const noexcept { return plan; }

    // "Mute": the outputs are cleared after the module ran.
    bool IsMuted() const noexcept { return mute; }
    void SetMuted(bool on) noexcept { mute = on; }
    // "DWB": while the module is bypassed the processor is skipped.
    bool SkipsWhenBypassed() const noexcept { return dwb; }
    // A block passes the processor by: "DWB" and its module bypassed.
    // Audio thread.
    bool IsSkippedInBlock() const noexcept { return dwb && plugin->GetBuiltIns().bypass.IsOn(); }
    void SetSkipWhenBypassed(bool on) noexcept { dwb = on; }
    // "FeedbackChannel" (-1 for none, else 0 .. 15) and "FeedbackGain".
    int32_t GetFeedbackChannel() const noexcept { return feedbackChannel; }
    void SetFeedbackChannel(int32_t channel) noexcept { feedbackChannel = channel; }
    double GetFeedbackGain() const noexcept { return feedbackGain; }
    void SetFeedbackGain(double gain) noexcept { feedbackGain = gain; }
    // "Notes": the user's free text.
    const YString& GetNotes() const noexcept { return notes; }
    void SetNotes(const YString& text) { notes = text; }
    // The module's phase-sync index ("SynchronizePhaseIndex", -1 for none),
    // which the module keeps itself: -1 and no change without a module.
    int32_t GetSynchronizePhaseIndex() const noexcept {
        return plugin ? plugin->GetMembership().GetSynchronizePhaseIndex() : -1;
    }
    void SetSynchronizePhaseIndex(int32_t index) noexcept {
        if (plugin) plugin->GetMembership().SetSynchronizePhaseIndex(index);
    }

    // Runs the module over one processing state. Audio thread; drops every
    // exception at its border and never allocates.
    void Process(ProcessingState& state, const BlockContext& context) noexcept;
    // The same for a voice, on copies of the state's channel pointers, with
    // part the module's part of the voice: 1 when skipped, 3 when the
    // module's voice is stale, else 0.
    int32_t ProcessVoice(ProcessingState& state, YVoiceState& part, const BlockContext& context,
                         int32_t voice, bool ownBuffers) noexcept;

private:
    // Points inputs and outputs (a state's channel pointers or copies of
    // them) at the host channels the maps name, or at the context's own
    // bus buffers where they name none.
    void MapChannels(const ProcessingState& state, float** inputs, float** outputs,
                     const BlockContext& context) const noexcept;

    // The posted changes of "Enabled" and "Bank" (UI tick).
    void OnEnabledChanged(YParameterEventRecord* record);
    void OnBankChanged(YParameterEventRecord* record);
    // The module reported a new latency: the owner's latency update is due.
    void OnModuleLatencyChanged(YParameterOwner::LatencyRecord* record);
    // The element's keys, section by section in their stored order.
    void StoreSettings(YXMLStore& store);
    // "Name", "FullName", "Enabled", "Mute" and "DWB".
    void StoreIdentity(YModularKeyStore& keys);
    // "FeedbackChannel" (held to the channels, else none) and "FeedbackGain".
    void StoreFeedback(YModularKeyStore& keys);
    // "SynchronizePhaseIndex" (with a module) and "Notes".
    void StoreNotes(YModularKeyStore& keys);

    const YModuleFactoryRecord* record = nullptr;
    bool mute = false;
    bool dwb = false;
    int32_t feedbackChannel = -1;
    double feedbackGain = 1.0;
    YString notes;
    YModularRouting routing;
    YModularNoteSelection selection;
    YModularTriggers triggers;
    YModuleBanks banks;
    PlanSlot plan;
};

// The voice state of a modular plug-in: one part per processing state of
// the plan it was built for, and the bus buffers the voice may own.
// Threads: the thread that plays the voice.
class YAudioPluginModular::VoiceState : public YCompositeVoiceState {
public:
    using YCompositeVoiceState::YCompositeVoiceState;
    // Gives the voice table back.
    ~VoiceState() override;
    // Whether state is a voice state of owner built for its current plan.
    static bool IsCurrent(const YVoiceState* state, const YAudioPluginModular& owner) noexcept;

private:
    friend class YAudioPluginModular;
    // Taken by the first block that needs it (own buffers, or a plan that
    // aligns levels); null while none was free.
    VoiceTable* table = nullptr;
};
