/*
 * Joins the multiparameter list, the MIDI part and the arpeggiator to the plug-in core, whose
 * hooks drive them through creation, processing and state passes. SetupChannels makes the objects
 * and Setup_Locked prepares them; PreProcess marks the controllers for a block, and
 * PrepareSubBlock moves the multiparameters before the arpeggiator plays. For a state load,
 * ResetBeforeLoad clears the links, and the value pass gathers its faults in loadReport. A bypass
 * change, which may come on the audio thread, reaches the controls at the GUI tick through an
 * atomic flag.
 */
#include "plugin/midi/YMultiParameterPlugin.h"

#include <algorithm>

#include "core/YException.h"
#include "core/YTextCompare.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/core/YProcessorTriggers.h"

void YMultiParameterPlugin::SetupChannels() {
    YAudioPlugin::SetupChannels();
    // Without the created flag the count is 0, and a negative count is taken as 0 too. The list is
    // built again only when the count differs, so a repeated set-up with the same options keeps
    // the existing multiparameters.
    const bool created = options.multiParameterOptions & YPluginOptions::MultiParameters::kCreated;
    const int32_t count = created ? std::max(0, options.multiParameterCount) : 0;
    if (count != multiParameters.GetCount()) multiParameters.Create(this, count);
    // A child has none (the core clears its count).
    const int32_t controllerCount = std::max(0, options.midiControllerCount);
    if (controllerCount != midi.GetControllerCount()) midi.CreateControllers(controllerCount);
    // The MIDI part lets go of the old arpeggiator before it is destroyed; in the other order it
    // would hold a dangling pointer. When the options ask for none, the pointer stays null.
    midi.SetArpeggiator(nullptr);
    arp.reset();
    if (options.optionFlagsF & YPluginOptions::F::kCreatesArpeggiator) {
        arp = std::make_unique<YArp>(midi);
        // The hook gets this object as a void pointer and casts it back to YMultiParameterPlugin,
        // so the type passed and the type cast to have to stay the same. The call is virtual and
        // reaches a derived plug-in's override.
        arp->SetFirstStepHook(
            [](void* plugin) { static_cast<YMultiParameterPlugin*>(plugin)->RestartArpeggiatorModulators(); },
            this);
        midi.SetArpeggiator(arp.get());
        options.kindFlags1 |= YPluginOptions::Kind1::kHasArpeggiator | YPluginOptions::Kind1::kHandlesMIDI;
    }
}

void YMultiParameterPlugin::Setup_Locked() {
    // Re-attached on every set-up: the ramp lock changes when the plug-in
    // makes its reader/writer locks or becomes a child.
    midi.SetLock(&locks.GetRampLock());
    midi.ResetForSetup();
    for (int32_t i = 0; i < multiParameters.GetCount(); ++i) multiParameters.Get(i)->PrepareForProcessing();
    multiParameters.UpdateActivity();
    YAudioPlugin::Setup_Locked();
}

// The list-wide test comes first and spares the loop when nothing is read at all. After that a
// single meter with a dependent is enough; multiparameters in other modes do not count, however
// many dependents they have.
bool YMultiParameterPlugin::MetersHaveDependents() noexcept {
    if (!multiParameters.HasDependents()) return false;
    for (int32_t i = 0; i < multiParameters.GetCount(); ++i) {
        YMultiParameter& multi = *multiParameters.Get(i);
        if (multi.GetMode() == YMultiParameter::kMeter && !multi.Dependents().IsEmpty()) return true;
    }
    return false;
}

void YMultiParameterPlugin::PrepareSubBlock(int32_t sampleCount) {
    // Links that may have moved a controller's setting reach the controllers
    // before the next event (PreProcess marks them once per block).
    if (multiParameters.GetCount() != 0) {
        YMultiParameterList::Passes passes = multiParameters.BeginBlock();
        // Meters nobody reads (no reader of the meter signals, no link
        // expression that reads them) are not followed; they catch up when
        // a reader attaches.
        if (passes.meter && !children.AreMeterSignalsRead()) passes.meter = MetersHaveDependents();
        // When neither pass runs nothing has moved, so the controllers are not marked again for
        // this sub-block.
        if (passes.advance || passes.meter) {
            multiParameters.ProcessSubBlock(passes, sampleCount, configuration.processingSampleRate);
            midi.MarkControllersChanged();
        }
    }
    if (!arp) return;
    const YTransportInfo& info = transport.GetInfo();
    // Comes before the clock is filled, because the clock takes its sample rate and tempo from the
    // MIDI part; position and play state come straight from the transport.
    midi.SyncTransport(info, configuration.processingSampleRate);
    YArp::Clock clock;
    clock.sampleRate = midi.sampleRate;
    clock.hostTempo = midi.tempo;
    clock.hostPosition = info.position;
    clock.hostPlaying = (info.flags & YTransportInfo::kPlaying) != 0;
    arp->Process(sampleCount, clock);
}

void YMultiParameterPlugin::PreProcess(float* const*, float* const*, int32_t) {
    midi.MarkControllersChanged();
}

void YMultiParameterPlugin::ResetArpeggiator() {
    if (arp) arp->Reset();
}

void YMultiParameterPlugin::StoreArpeggiator(YXMLStore& store) {
    if (arp) arp->Store(store);
}

void YMultiParameterPlugin::RefreshNames() {
    YAudioPlugin::RefreshNames();
    // A copy, so that hasParent holds for this pass only and hostOptions keeps what the plug-in
    // class set.
    YMultiParameterHostOptions rows = hostOptions;
    rows.hasParent = GetParent() != nullptr;
    for (int32_t i = 0; i < multiParameters.GetCount(); ++i)
        multiParameters.Get(i)->AddHostParameters(GetHostTable(), rows);
    midi.AddControllerParameters(GetHostTable());
    // Last, after the MIDI and note controllers. The product line's
    // arpeggiator rows carry its parameter version.
    if (arp) {
        const bool productLine = CompareTextNoCase(GetNames().descriptionId, YString::Static("YXXX")) == 0;
        arp->RegisterParameters(GetHostTable(), productLine ? 91100 : 0);
    }
}

int32_t YMultiParameterPlugin::IsModulationTarget(YAutomatable* parameter) {
    // The core's answer comes first; the MIDI part is asked only when the core says no, and not
    // about a null parameter.
    if (YAudioPlugin::IsModulationTarget(parameter)) return 1;
    return parameter && midi.TargetsParameter(parameter) ? 1 : 0;
}

void YMultiParameterPlugin::CollectModulationTargets(std::vector<const YAutomatable*>& targets) {
    YAudioPlugin::CollectModulationTargets(targets);
    midi.CollectTargets(targets);
}

void YMultiParameterPlugin::UpdateChildren() {
    YAudioPlugin::UpdateChildren();
    midi.ResolveTargets();
}

bool YMultiParameterPlugin::ShutdownLinkOwners() {
    bool dropped = false;
    // No early exit: every multiparameter has to shut down, and the flag only gathers whether one
    // of them returned true.
    for (int32_t i = 0; i < multiParameters.GetCount(); ++i)
        if (multiParameters.Get(i)->Shutdown()) dropped = true;
    return dropped;
}

bool YMultiParameterPlugin::ReinitializeParameters() {
    bool changed = YAudioPlugin::ReinitializeParameters();
    for (int32_t i = 0; i < multiParameters.GetCount(); ++i)
        if (multiParameters.Get(i)->Initialize()) changed = true;
    return changed;
}

void YMultiParameterPlugin::ProcessMIDIEvent(int32_t offset, const uint8_t* event) {
    midi.SyncTransport(transport.GetInfo(), configuration.processingSampleRate);
    midi.ProcessMIDIEvent(offset, event);
}

void YMultiParameterPlugin::OnMIDIReceiversChanged() {
    // childMIDI holds exactly what the previous call added, so only those parts leave; receivers
    // that joined in another way, such as modulators, stay.
    for (YMIDIProcessorBase* part : childMIDI) midi.RemoveReceiver(part);
    childMIDI.clear();
    // Children that are not YMultiParameterPlugin objects have no such MIDI part to offer and are
    // passed over.
    for (YAudioPlugin* child : GetChildren().GetMIDIReceivers())
        if (auto* receiver = dynamic_cast<YMultiParameterPlugin*>(child)) {
            midi.AddReceiver(&receiver->midi);
            childMIDI.push_back(&receiver->midi);
        }
}

bool YMultiParameterPlugin::TriggerFilter::AcceptNote(const YMIDINoteEvent& event) {
    // The triggers are fetched anew for each event, and without them every note passes. The
    // event's kind shrinks to a flag: anything but a note-on is handed over as false.
    YProcessorTriggers* triggers = plugin.GetMembership().GetTriggers();
    return !triggers ||
           triggers->FilterNote(event.channel, event.key, event.value, event.kind == YMIDINoteEvent::kNoteOn);
}

bool YMultiParameterPlugin::TriggerFilter::AcceptController(int32_t, double, uint8_t channel,
                                                            int32_t controller, double value) {
    // Offset and beat play no part in the decision.
    YProcessorTriggers* triggers = plugin.GetMembership().GetTriggers();
    return !triggers || triggers->FilterController(channel, controller, value);
}

bool YMultiParameterPlugin::TriggerFilter::AcceptSustain(int32_t, double, uint8_t channel, bool down,
                                                         double) {
    // Only the pedal's up or down state is asked about; its value is not passed on.
    YProcessorTriggers* triggers = plugin.GetMembership().GetTriggers();
    return !triggers || triggers->FilterSustain(channel, down);
}

void YMultiParameterPlugin::BeforeStateLoad() {
    // Emptied ahead of the value pass, which only appends, so that faults of an earlier load do
    // not mix with those of the next.
    loadReport = YString();
}

void YMultiParameterPlugin::ResetBeforeLoad(bool preset) {
    // The links go for both kinds of load; only the MIDI part is told whether it is a preset.
    for (int32_t i = 0; i < multiParameters.GetCount(); ++i) multiParameters.Get(i)->ClearLinks();
    midi.ResetForLoad(preset);
}

void YMultiParameterPlugin::StoreControllers(YXMLStore& store) {
    GuardBorder("YAudioPlugin::StoreControllers", [&] { midi.StoreControllers(store); });
}

bool YMultiParameterPlugin::MultiParameterHasSettings(int32_t index) {
    YMultiParameter* multi = multiParameters.Get(index);
    return multi && multi->IsUsed();
}

void YMultiParameterPlugin::StoreMultiParameterSettings(int32_t index, YXMLStore& store) {
    if (YMultiParameter* multi = multiParameters.Get(index)) multi->StoreSettings(store);
}

void YMultiParameterPlugin::StoreMultiParameterValues(int32_t index, YXMLStore& store) {
    YMultiParameter* multi = multiParameters.Get(index);
    if (!multi) return;
    // The core's pass would stop at a thrown fault and leave the later
    // multiparameters unread; the fault is kept for the caller instead.
    try {
        multi->StoreParameters(store);
    } catch (const YException& fault) {
        // The line break goes between messages, not after each: one fault gives a single line, two
        // give two lines without an empty one at the end. Exceptions of types other than
        // YException still reach the caller.
        if (!loadReport.IsEmpty()) loadReport.Append(YString("\n"));
        loadReport.Append(fault.GetMessage());
    }
}

void YMultiParameterPlugin::StoreParamLockEntries(YXMLStore& store) {
    // Without an item nothing is read or written, and the present list stays as it is.
    if (!store.item) return;
    YParamLock& lock = GetHostTable().GetParamLock();
    const YString key("Parameter");
    if (store.IsWriting()) {
        for (int32_t i = 0; i < lock.GetTargetCount(); ++i) {
            const YParamLock::Target target = lock.GetTarget(i);
            // A temporary link serves as converter in both directions, so the entries share the
            // XML form of parameter links without a second reader and writer.
            YParameterLink link(this);
            link.SetParameterName(target.name);
            link.SetEnabled(target.locked);
            link.SetValue(target.value);
            YXMLStore sub = MakeSubStore(store, store.item->AddSubItem(key));
            link.Store(sub);
        }
        return;
    }
    lock.RemoveAllTargets();
    YXMLSubItemIterator items(*store.item, key);
    while (items.Next()) {
        YParameterLink link(this);
        YXMLStore sub = MakeSubStore(store, *items.Current());
        // A fault (an expression that does not parse) keeps the entries read so far.
        link.Store(sub);
        YParamLock::Target target;
        target.name = link.GetParameterName();
        // The row index comes from the target record of the link just read; an entry without a
        // name gets -1, meaning no row.
        target.hostIndex = link.GetParameterName().IsEmpty() ? -1 : link.GetTargetRecord().targetIndex;
        target.value = link.GetValue();
        target.valueSet = true;
        target.locked = link.IsEnabled();
        lock.AddTarget(target);
    }
}

void YMultiParameterPlugin::ResolveParamLockTargets() {
    YParamLock& lock = GetHostTable().GetParamLock();
    // The entries are copied out first, because the list is emptied and filled again below. Adding
    // them in the copied order keeps their sequence.
    std::vector<YParamLock::Target> targets;
    for (int32_t i = 0; i < lock.GetTargetCount(); ++i) targets.push_back(lock.GetTarget(i));
    lock.RemoveAllTargets();
    for (YParamLock::Target& target : targets) {
        YString current;
        target.hostIndex =
            target.name.IsEmpty() ? -1 : GetHostTable().FindReplacementParameter(target.name, &current);
        // The name changes only when a row was found and the lookup gave a current name: an entry
        // "A" whose row is now "B" becomes "B". An entry that finds no row gets -1 but keeps its
        // old name, so a later call can still match it.
        if (target.hostIndex >= 0 && !current.IsEmpty()) target.name = current;
        lock.AddTarget(target);
    }
}

void YMultiParameterPlugin::StoreParamLockPreset(YXMLStore& store) {
    if (store.IsWriting()) {
        StoreParamLockEntries(store);
        return;
    }
    {
        YScopedLock ramp(Locks().GetRampLock(), true, 1);
        // Emptied so that the report below covers the names replaced by this load alone.
        Context().replacementLog = YString();
        GuardBorder("LoadPreset", [&] { StoreParamLockEntries(store); });
    }
    // Stands outside the block above, so the ramp lock is already released when the editor is
    // called.
    GetEditor().LogParameterReplacement(true);
}

void YMultiParameterPlugin::ResetMultiParameter(int32_t index) {
    YMultiParameter* multi = multiParameters.Get(index);
    if (!multi) return;
    multi->DefineParameters();
    // Without links its ranges move nothing, as for a stored one without
    // links, whatever the plug-in held before.
    multi->parameterRangesEnabled = false;
}

void YMultiParameterPlugin::RegisterMultiParameterControls() {
    multiParameters.RegisterDependencies();
    multiParameters.UpdateActivity();
}

void YMultiParameterPlugin::GetMultiParameterValues(double* values) {
    // No size is passed in, so the caller's array needs room for at least
    // GetMultiParameterObjectCount() numbers.
    for (int32_t i = 0; i < multiParameters.GetCount(); ++i)
        values[i] = multiParameters.Get(i)->GetValueParameter().GetCurrentValue();
}

void YMultiParameterPlugin::ApplyCompactMultiParameterValues(const double* values, int32_t count, bool) {
    // Surplus values are ignored, and multiparameters beyond count keep what they have.
    for (int32_t i = 0; i < std::min(count, multiParameters.GetCount()); ++i) {
        YMultiParameter& multi = *multiParameters.Get(i);
        YMultiValueParameter& value = multi.GetValueParameter();
        // NaN is the one value that differs from itself, so it turns into 0.5 before the clamp:
        // 1.7 gives 1, -0.2 gives 0 and NaN gives 0.5.
        const double v = std::max(0.0, std::min(1.0, values[i] == values[i] ? values[i] : 0.5));
        value.Member().SetValue(v);
        value.SetCurrentValue(v);
        multi.Refresh();
        // A randomizing trigger gets its value and the refresh, but its links are not applied
        // here.
        if (!(multi.GetMode() == YMultiParameter::kTrigger && multi.IsRandomizer()))
            multi.ApplyToLinks(false, true);
    }
}

YAutomatable* YMultiParameterPlugin::GetMultiParameterValue(int32_t index) {
    YMultiParameter* multi = multiParameters.Get(index);
    return multi ? &multi->GetValueParameter() : nullptr;
}

void YMultiParameterPlugin::ReapplyMultiParameter(int32_t index) {
    YMultiParameter* multi = multiParameters.Get(index);
    if (multi && !multi->GetPresentation().controlsMPs) multi->ApplyToLinks(true, true);
}

bool YMultiParameterPlugin::SetBypass(bool on) {
    const bool changed = YAudioPlugin::SetBypass(on);
    // Pairs with the acquiring exchange in ProcessUpdate. Several changes between two ticks
    // collapse into one update.
    if (changed) bypassChanged.store(true, std::memory_order_release);
    return changed;
}

void YMultiParameterPlugin::ProcessUpdate() {
    YAudioPlugin::ProcessUpdate();
    const bool on = GetBuiltIns().bypass.IsOn();
    // The exchange stands first so that it runs on each tick and uses the flag up; behind the
    // comparison it could be skipped, and the flag would cause a second update a tick later. The
    // comparison catches changes that did not come through SetBypass. If bypass goes on and off
    // again between two ticks, the state equals bypassShown but the flag still leads to an update.
    if (!bypassChanged.exchange(false, std::memory_order_acquire) && on == bypassShown) return;
    bypassShown = on;
    for (int32_t i = 0; i < multiParameters.GetCount(); ++i) {
        YMultiParameter& multi = *multiParameters.Get(i);
        if (multi.EditorControls().hideOnBypass) multi.UpdateControls();
    }
}
