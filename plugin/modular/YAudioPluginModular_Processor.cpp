/*
 * Builds and takes down a processor, the grid entry that owns one module, and reacts to changes of
 * its parameters. The constructor sets up routing counts, parameters and triggers before it enters
 * the processor in the owner's list; the destructor disconnects the handlers before it takes the
 * triggers away. During a plan rebuild, UpdateRouting works out the buses in use and publishes
 * them in the module's configuration. The handlers pass their work on to the owner or the banks.
 */
#include <cmath>
#include <cstdlib>

#include "parameters/YLinkParameter.h"
#include "parameters/YParameter.h"
#include "plugin/modular/YAudioPluginModular.h"

namespace YAudioPluginModularProcessorDetail {

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

// Sets a module's input or output bus count; the block entry reads the
// layout before it holds the lock, so it is published again.
void SetModuleBuses(YAudioPlugin& module, int32_t inputs, int32_t outputs) {
    YProcessingConfiguration& c = module.GetConfiguration();
    if (inputs >= 0) {
        c.inputBusCount = inputs;
        c.reservedCount = inputs;
    }
    if (outputs >= 0) c.outputBusCount = outputs;
    // Publishing comes last, after both counts are in place, so that the block entry does not read
    // half of a change.
    c.PublishBlockLayout();
}

} // namespace YAudioPluginModularProcessorDetail

// The factory record is kept by pointer, so it must outlive the processor.
YAudioPluginModular::Processor::Processor(YAudioPluginModular& ownerPlugin, const YModuleFactoryRecord& kind,
                                          const YString& nameText)
    : FX(ownerPlugin, kind.Id, nameText, kind.LongName, kind.Factory, false), record(&kind) {
    using YAudioPluginModularProcessorDetail::Text;
    routing.catalogueInputCount = kind.InputCount;
    routing.inputCount = kind.InputCount;
    routing.catalogueOutputCount = kind.OutputCount;
    // The catalogue count may be negative, and its size is the number of outputs: -2 gives 2. The
    // signed value stays in catalogueOutputCount.
    routing.outputCount = std::abs(kind.OutputCount);
    selection.enableMIDIInput = kind.MIDIInputDefault;
    routing.SizeLists(ownerPlugin.GetBusCount());

    YParameter::SetupSwitch(enabled, nullptr, Text("Enabled"), Text("Enabled"), YString(), true, 0, 0);
    enabled.changePosted.ConnectHandler(this, &Processor::OnEnabledChanged);
    YIntValueParameter& bank = banks.Selector();
    SetupInteger(bank, nullptr, Text("Bank"), Text("Bank"), YString(), 0);
    bank.Member().SetRange(0, 1);
    bank.changePosted.ConnectHandler(this, &Processor::OnBankChanged);

    // A module without inputs is told so at once; -1 leaves its outputs for UpdateRouting to set.
    if (kind.InputCount == 0) YAudioPluginModularProcessorDetail::SetModuleBuses(*plugin, 0, -1);
    plugin->latencyChanged.ConnectHandler(this, &Processor::OnModuleLatencyChanged);
    triggers.Attach(*plugin, ownerPlugin.noteTable);
    plugin->GetMembership().SetTriggers(&triggers);
    // Last: a failure above leaves the list as it was.
    ownerPlugin.fx.emplace_back(this);
}

YAudioPluginModular::Processor::~Processor() {
    // A host's load deletes processors on its own thread while the GUI tick
    // may be running a posted change of "Enabled" or "Bank" here.
    DisconnectAllAndWait();
    // The module outlives this part of the processor by a little.
    if (plugin) plugin->GetMembership().SetTriggers(nullptr);
}

void YAudioPluginModular::Processor::AddParameters(YAudioPluginWithFX& ownerPlugin, const YString& prefix) {
    FX::AddParameters(ownerPlugin, prefix);
    YHostParameterTable& table = ownerPlugin.GetHostTable();
    table.AddParameter(&enabled, prefix);
    table.AddParameter(&banks.Selector(), prefix);
}

// Both the processor's own switch and the base entry must be on.
bool YAudioPluginModular::Processor::IsActive() {
    return enabled.IsOn() && FX::IsActive();
}

void YAudioPluginModular::Processor::OnNameChanged(YPluginEventRecord* eventRecord) {
    FX::OnNameChanged(eventRecord);
    GetOwner().SetupGUI();
}

void YAudioPluginModular::Processor::OnEnabledChanged(YParameterEventRecord*) {
    GetOwner().RebuildRouting();
}

// A raised flag starts a countdown of a quarter second in the owner's tracker, for example 12000
// samples at 48000 Hz. A cleared flag sets it to 0.
void YAudioPluginModular::Processor::OnModuleLatencyChanged(YParameterOwner::LatencyRecord* latency) {
    YAudioPluginModular& o = GetOwner();
    const double rate = o.GetConfiguration().sampleRate;
    o.GetBlockRoad().latencyTracker.SetCountdown(
        latency->flag ? YProcessingConfiguration::ToSampleCount(std::rint(rate * 0.25)) : 0);
}

// --- Banks (UI thread) ---

void YAudioPluginModular::Processor::OnBankChanged(YParameterEventRecord*) {
    if (banks.TakeSelection()) RecallBank();
}

void YAudioPluginModular::Processor::RecallBank() {
    banks.Recall(*plugin, GetOwner());
}

// --- Routing (inside the plan rebuild) ---

void YAudioPluginModular::Processor::ApplyMIDISelection() noexcept {
    // Modules that are not multi-parameter plug-ins have no MIDI settings of this kind, and the
    // selection is left unused for them.
    auto* module = dynamic_cast<YMultiParameterPlugin*>(plugin.get());
    if (!module) return;
    selection.Apply(module->GetMIDI());
}

// Clears the marks of the last plan, sizes the routing lists to the current bus count before
// Update uses them, and then tells the module how many buses it has.
void YAudioPluginModular::Processor::UpdateRouting(int32_t column) {
    using YAudioPluginModularProcessorDetail::SetModuleBuses;
    const int32_t buses = GetOwner().GetBusCount();
    routing.SizeLists(buses);
    plan.placed = false;
    plan.visited = false;
    routing.Update(column, buses);
    // A negative catalogue count marks inputs that follow the routing. For other kinds the
    // module's input count is not touched here.
    if (routing.catalogueInputCount < 0) SetModuleBuses(*plugin, routing.inputCount, -1);
    SetModuleBuses(*plugin, -1, routing.OutputsInUse(buses));
}
