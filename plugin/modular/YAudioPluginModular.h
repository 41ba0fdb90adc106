#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "dsp/YDelayLine.h"
#include "plugin/core/YProcessorTriggers.h"
#include "plugin/modular/YAudioPluginWithFX.h"
#include "plugin/modular/YModuleCatalogue.h"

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
    struct ProcessingState {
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
    };

    // One channel of one bus: the buffers of bus phase 0 and 1.
    struct BusChannel {
        std::vector<float> phase[2];
    };

    // One block as every processor of the plan sees it. Audio thread.
    struct BlockContext {
        float* const* inputs = nullptr;
        float* const* outputs = nullptr;
        int32_t sampleCount = 0;
        int32_t channelCount = 0;
        int32_t stride = 0;
        int32_t inputBusCount = 0;
        // One block of the largest size, shared by the outputs of a call.
        float* scratch = nullptr;
        // A voice: its own bus buffers (null: the plan's) and the lines that
        // delay its aligned levels (null: not delayed).
        bool voice = false;
        std::vector<BusChannel>* ownBuses = nullptr;
        std::vector<YDelayLine>* voiceLines = nullptr;
    };

    // A bus buffer added into a plug-in output after all processors.
    struct OutputCopy {
        int32_t sourceBus = 0;
        int32_t busPhase = 0;
        int32_t outputIndex = 0;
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
    YModuleCatalogue& GetCatalogue() noexcept { return *catalogue; }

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
    int32_t GetTotalLatency() const noexcept { return totalLatency; }

    // The buses that lead to the plug-in's outputs (all on by default).
    bool IsOutputBus(int32_t bus) const noexcept;
    void SetOutputBus(int32_t bus, bool on);
    bool passThrough = false;
    bool latencyCompensation = true;

    // Channel c of bus b at bus phase p; sized by set-up.
    const BusChannel* GetBusChannel(int32_t bus, int32_t channel) const noexcept;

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

private:
    void WriteGrid(YXMLStore& store);
    void ReadGrid(YXMLStore& store, YXMLItem& holder);
    // One "Plugin" element: its processor, or a report of why it has none.
    void ReadProcessor(YXMLStore& store, YXMLItem& element);
    // A settings element without a grid: one processor of the stand-alone
    // plug-in's kind that the document's root names, when there is one.
    void ImportStandAlone(YXMLStore& store, YXMLItem& holder);
    void RemoveAllProcessors();
    // Takes one processor out with the host table emptied meanwhile.
    void DiscardProcessor(Processor* processor);
    void MakeFullNamesUnique();
    void ReportLoadProblem(const YString& context, const YString& message);

public:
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
    // Voice states that may hold bus buffers and alignment lines of their
    // own at once; a further voice runs on the plan's buffers, undelayed.
    static constexpr int32_t kVoiceTableCount = 4;
    // Passes value to UpdateBlockState of every processing state's module,
    // in plan order, each under its locks; a busy module is skipped.
    int32_t ForwardToModules(int32_t value) noexcept;
    // Whether this plug-in's MIDI part holds the sustain pedal down. Audio
    // thread.
    bool IsSustainPedalDown() const noexcept { return GetMIDI().NoteState().IsSustainHeld(); }
    // The velocity (0..1) and clock time (ms) of note's last note-on that a
    // processor's triggers saw. Audio thread.
    float GetNoteVelocity(int32_t note) const noexcept { return noteVelocity[size_t(note & 0x7F)]; }
    uint32_t GetNoteTime(int32_t note) const noexcept { return noteTime[size_t(note & 0x7F)]; }

protected:
    // Owned by the member list; in-grid pointers only.
    std::vector<std::vector<Processor*>> grid;
    std::unique_ptr<YModuleCatalogue> catalogue;

private:
    friend class Processor;

    // The plan from the grid: every enabled, active processor level by level,
    // bus by bus, its routing updated; with setupModules every planned module
    // is set up again and then the plug-in itself. Locks held.
    void RebuildPlan(bool setupModules);
    // One rebuild of the plan; RebuildPlan runs it, again when asked to
    // during the run. Locks held. Its steps and working state are PlanBuild's.
    void BuildPlan(bool setupModules);
    struct PlanBuild;
    // The alignment of a level after its last processor: the lines of the
    // plan for a block, the voice's own (or none) for a voice. Audio thread.
    void RunAlignment(LevelAlignment& alignment, const BlockContext& context) noexcept;
    // Output bus 0 starts as input bus 0 when the plan passes it; true when
    // it did. Audio thread.
    bool BeginOutputs(const BlockContext& context) noexcept;
    // After the processors: the outputs nothing wrote start silent, then
    // the output copies from buses and, for a block, the pass-through add.
    // Audio thread.
    void FinishOutputs(const BlockContext& context, const std::vector<BusChannel>& buses,
                       bool inputCopied) noexcept;
    // One voice block of at most the largest block size. Audio thread.
    int32_t ProcessVoiceBlock(int32_t voice, VoiceState& state, float* const* inputs, float* const* outputs,
                              int32_t sampleCount, bool ownBuffers) noexcept;
    // Sends module output 0 of a processor into its feedback channel: the
    // first send of a block starts the channel, later ones add. Audio thread.
    void SendFeedback(Processor& processor, const float* const* channels,
                      const BlockContext& context) noexcept;
    // Empties the plan and every cell.
    void ReleasePlan() noexcept;
    // Takes entry's processor out of the grid and the member list and deletes it.
    void DeleteProcessor(Processor* processor);
    // Fires latency-changed with an empty argument when the total latency
    // differs from before.
    void ReportLatencyChange(int32_t before);

    int32_t busCount = kDefaultBusCount;
    int32_t levelCount = kDefaultLevelCount;
    std::atomic<int32_t> planCounter{0};
    int32_t totalLatency = 0;
    bool latencyPresent = false;
    std::vector<std::unique_ptr<ProcessingState>> states;
    std::vector<uint8_t> passThroughFlags;
    std::vector<OutputCopy> outputCopies;
    // bus count x channel stride elements.
    std::vector<BusChannel> busBuffers;
    std::vector<uint8_t> outputBuses;

    // Voices and note tables.
    template <typename Call> void ForwardVoiceEvent(YVoiceState* state, Call call) noexcept;
    bool IsCurrent(const YVoiceState* state) const noexcept;
    float noteVelocity[128] = {};
    uint32_t noteTime[128] = {};
    // The processing plan's own state.
    // Per host output bus: a producer writes it directly or the input is
    // copied into it before the processors; every other output is cleared
    // before the copies add into it.
    std::vector<uint8_t> outputDirect;
    // A rebuild runs; one asked for meanwhile (1, or 2 with the modules'
    // set-up) runs when it ends.
    std::atomic<int32_t> planBusy{0};
    std::atomic<int32_t> planRequested{0};
    // Sized at set-up: the outputs' scratch block and a silent block for
    // inputs fed by a plug-in input that the plug-in lacks.
    std::vector<float> scratch;
    std::vector<float> silence;
    // The feedback channels a block has sent into (bit per channel).
    uint32_t feedbackStarted = 0;

    // Bus buffers and alignment lines that a voice state takes for its
    // life: buses sized at set-up, lines by the plan rebuild.
    struct VoiceTable {
        std::atomic<bool> claimed{false};
        std::vector<BusChannel> buses;
        std::vector<YDelayLine> lines;
    };
    VoiceTable voiceTables[kVoiceTableCount];
    // A free table with its lines emptied, or null. Any voice thread.
    VoiceTable* ClaimVoiceTable() noexcept;
    // Sizes buses like the plan's: bus count x stride channels, channels in
    // use holding samples per phase.
    void SizeBuses(std::vector<BusChannel>& buses, size_t stride, size_t channels, size_t samples);
};

// One module at one cell of the grid, with its routing masks and bus lists,
// mute, feedback send, MIDI selection and triggers, and its banks of stored
// module states with an automatable bank selector. Its settings are stored
// in the "Plugin" element of the modular state.
// Threads: built, stored and changed on the UI thread; UpdateRouting inside
// the plan rebuild under the locks it holds; the triggers on the audio
// thread. A host that automates "Enabled" or "Bank" reaches the rebuild and
// the bank recall through the posted change, on the UI tick.
class YAudioPluginModular::Processor : public YAudioPluginWithFX::FX, public YProcessorTriggers {
public:
    // Per-note velocity of a turned note-off (the "TVOBy" words).
    enum VelocityBy : int32_t { kNoteOnVelocity = 0, kConstantVelocity = 1, kLengthVelocity = 2 };
    static constexpr int32_t kMaximumBankCount = 64;
    static constexpr int32_t kFeedbackChannelCount = 16;

    // Makes the module with the record's factory, attaches it to owner and
    // joins the end of the owner's member list.
    Processor(YAudioPluginModular& owner, const YModuleFactoryRecord& record, const YString& name);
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
    // The bank selector's range, "CurrentBank" and the bank list agree with
    // "BankCount"; with trim the list is cut to exactly that many trees.
    void SyncBanks(bool trim);
    // Derives the masks from the bus lists or, for a variable input count,
    // the input lists from the masks; outputs take consecutive buses from
    // column on, wrapping. Inside the plan rebuild.
    void UpdateRouting(int32_t column);
    // The module's MIDI part takes the processor's MIDI selection: with
    // "EnableMIDIInput" on the channel ("MIDIChannel", 0 for all) and the
    // note range, and its input switch. Inside the plan rebuild.
    void ApplyMIDISelection() noexcept;

    YAudioPluginModular& GetOwner() const noexcept { return *static_cast<YAudioPluginModular*>(owner); }
    const YModuleFactoryRecord& GetRecord() const noexcept { return *record; }
    int32_t GetBankCount() const noexcept { return bankCount; }
    void SetBankCount(int32_t count) noexcept;
    int32_t GetCurrentBank() const noexcept { return currentBank; }
    // Held to the bank count by the next synchronisation.
    void SetCurrentBank(int32_t index) noexcept { currentBank = index; }
    // Bank index (0 .. list size - 1); the tree the module state is kept in.
    YXMLItem& GetBank(int32_t index) const noexcept { return *banks[size_t(index)]; }
    int32_t GetBankListSize() const noexcept { return int32_t(banks.size()); }
    YIntValueParameter& GetBankSelector() noexcept { return bank; }
    const YIntValueParameter& GetBankSelector() const noexcept { return bank; }

    // The trigger hooks its module's MIDI part asks: the probability draw
    // and the note-on and turned note-off triggers for notes, the trigger
    // controller and the sustain pedal turned into note 60. Audio thread.
    bool FilterNote(int32_t channel, int32_t note, double velocity, bool on) noexcept override;
    bool FilterController(int32_t channel, int32_t controller, double value) noexcept override;
    bool FilterSustain(int32_t channel, bool down) noexcept override;

    // --- Settings (see Store for their keys) ---
    bool mute = false;
    bool dwb = false;
    YString bankUpdateMP;
    int32_t bankUpdateLevel = 0;
    // "InputCount" and the catalogue's count (negative: the masks decide).
    int32_t inputCount = 0;
    int32_t catalogueInputCount = 0;
    // One entry per bus of the owner.
    std::vector<int32_t> inputIndex;
    std::vector<uint8_t> inputSteal;
    uint64_t maskIn = 0;
    uint64_t maskInSteal = 0;
    uint64_t maskOut = 0;
    int32_t outputCount = 0;
    int32_t catalogueOutputCount = 0;
    std::vector<int32_t> outputIndex;
    // -1 for none, else 0 .. 15.
    int32_t feedbackChannel = -1;
    double feedbackGain = 1.0;
    bool enableMIDIInput = false;
    // 0 for any channel, else 1 .. 16.
    int32_t midiChannel = 0;
    int32_t noteMin = 0;
    int32_t noteMax = 127;
    YString notes;
    // Stand-in: the module's phase-sync index ("SynchronizePhaseIndex", -1
    // for none), carried here until modules keep it themselves.
    int32_t synchronizePhaseIndex = -1;
    // Layer keys (stored when the owner is embedded).
    int32_t layerVelocityOn = 0;
    int32_t layerVelocityMax = 127;
    bool layerSustainOn = true;
    bool layerSustainOff = true;
    // Trigger keys (stored when the owner is not embedded).
    bool triggerNoteOn = true;
    bool triggerNoteOff = false;
    bool triggerSustainOn = false;
    bool triggerSustainOff = false;
    bool triggerCCOn = false;
    bool triggerCCOff = false;
    int32_t triggerCC = 66;
    double triggerProbability = 1.0;
    double velocityIncPerSec = -0.1;
    bool velocityOverride = false;
    int32_t velocityBy = kNoteOnVelocity;

    // Working values of the processing plan.
    int32_t planIndex = 0;
    bool planPlaced = false;
    bool planVisited = false;
    // Set by the plan rebuild: the module inputs and outputs in use and the
    // module latency the plan aligns.
    int32_t planInputCount = 0;
    int32_t planOutputCount = 0;
    int32_t processingLatency = 0;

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

    // The last state of the trigger controller and of the sustain pedal
    // that the triggers saw (both start up).
    bool controllerDown = false;
    bool sustainDown = false;

    // The posted changes of "Enabled" and "Bank" (UI tick).
    void OnEnabledChanged(YParameterEventRecord* record);
    void OnBankChanged(YParameterEventRecord* record);
    // The module reported a new latency: the owner's latency update is due.
    void OnModuleLatencyChanged(YParameterOwner::LatencyRecord* record);
    // Keys 1 to 29 of the store.
    void StoreSettings(YXMLStore& store);
    void StoreBanks(YXMLStore& store);
    // The lists hold one entry per bus of the owner.
    void SizeLists();

    const YModuleFactoryRecord* record = nullptr;
    int32_t bankCount = 1;
    int32_t currentBank = 0;
    YIntValueParameter bank;
    std::vector<std::unique_ptr<YXMLItem>> banks;
};

// The voice state of a modular plug-in: one part per processing state of
// the plan it was built for, and the bus buffers the voice may own.
// Threads: the thread that plays the voice.
class YAudioPluginModular::VoiceState : public YCompositeVoiceState {
public:
    using YCompositeVoiceState::YCompositeVoiceState;
    // Gives the voice table back.
    ~VoiceState() override;

private:
    friend class YAudioPluginModular;
    // Taken by the first block that needs it (own buffers, or a plan that
    // aligns levels); null while none was free.
    VoiceTable* table = nullptr;
};
