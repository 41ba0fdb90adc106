#include "plugin/core/YAudioPluginBase.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "core/YException.h"
#include "io/module/YModule.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YParameter.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YStore.h"

namespace YAudioPluginBaseDetail {

uint32_t SteadyMilliseconds() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::atomic<YAudioPluginBase::Clock> gClock{&SteadyMilliseconds};

const YHashedString& StoreMarkerKey() {
    static const YHashedString key = YHashedString().Assign(YString::ConstructAnsi("#"));
    return key;
}

// Writes the store marker, or reads it into the store's short-keys flag.
void StoreMarker(YXMLStore& store) {
    if (!store.item) return;
    if (store.IsWriting()) {
        YVariant value;
        value.SetInt8(1);
        store.item->SetAttribute(StoreMarkerKey(), value);
        return;
    }
    if (store.item->HasAttribute(StoreMarkerKey()) && (store.item->GetAttribute().GetInt() & 1))
        store.flags |= YXMLStore::kShortKeys;
    else
        store.flags &= uint8_t(~YXMLStore::kShortKeys);
}

} // namespace YAudioPluginBaseDetail

void YPluginHost::RunEditorUpdate(YAudioPluginBase& plugin) {
    plugin.ProcessUpdate();
}

// --- Clock ---

void YAudioPluginBase::SetClock(Clock clock) noexcept {
    YAudioPluginBaseDetail::gClock.store(clock ? clock : &YAudioPluginBaseDetail::SteadyMilliseconds);
}

uint32_t YAudioPluginBase::Now() noexcept {
    return YAudioPluginBaseDetail::gClock.load()();
}

// --- Construction ---

YAudioPluginBase::YAudioPluginBase(const YModuleDescription* description) : names(description) {}

YAudioPluginBase::~YAudioPluginBase() {
    ClearParameters();
    YModuleDecRef(TakeModule());
}

void YAudioPluginBase::HoldModule(YModule* module) noexcept {
    YModuleDecRef(std::exchange(heldModule, module));
}

// --- Virtual operations ---

void YAudioPluginBase::Initialize() {
    RebuildParameterList(true);
    hostTable.StoreParameterNamesDigest();
}

void YAudioPluginBase::Shutdown() {
    ClearOwnParameters();
    ClearParameters();
}

void YAudioPluginBase::Store(YXMLStore& store) {
    YAudioPluginBaseDetail::StoreMarker(store);
    // Host values change parameter values on the host's thread under the
    // parameter lock; a store holds it so that it reads whole values.
    YScopedLock hold(Locks().GetParameterLock());
    for (YAutomatable* parameter : GetOwnParameters())
        if (parameter->HasOption(YParameterFlags::kStored)) parameter->StoreSettings(store, false);
}

bool YAudioPluginBase::StoreParameterValues(YAutomatable* first, YXMLStore& store) {
    YAudioPluginBaseDetail::StoreMarker(store);
    const std::vector<YAutomatable*>& own = GetOwnParameters();
    size_t at = 0;
    while (at < own.size() && own[at] != first) ++at;
    if (at == own.size()) return false;
    YScopedLock hold(Locks().GetParameterLock());
    const bool group = first->HasOption(YParameterFlags::kForceInGroupStore);
    first->StoreSettings(store, group);
    for (size_t i = at + 1; i < own.size(); ++i) {
        YAutomatable* parameter = own[i];
        auto* asParameter = dynamic_cast<YParameter*>(parameter);
        if (asParameter && (asParameter->GetOptions2() & YParameter::kGroupStart)) {
            if (parameter->GetKind() == YParameterFlags::kKindTab) break;
            if (auto* section = dynamic_cast<YSectionParameter*>(parameter);
                section && !(section->GetFlags2() & YSectionParameter::kKeepsGroup))
                break;
        }
        parameter->StoreSettings(store, group && parameter->HasOption(YParameterFlags::kForceInGroupStore));
    }
    return true;
}

void YAudioPluginBase::Setup_Locked() {
    transport.Clear();
    // The block operations and the meter fall follow the processing configuration.
    blockGain.Setup(configuration.processingChannelCount, configuration.processingSampleRate,
                    GetProcessingBlockLimit());
    // The first set-up of a plug-in that uses the context makes the capture
    // (a child's may come before its parent's), the owner of the context
    // sizes it, and the analyzers read it.
    YPluginContext& context = Context();
    if (!context.capture) context.capture = std::make_unique<YSignalCapture>();
    if (&context == &contexts.own)
        context.capture->SetSize(configuration.processingChannelCount, GetProcessingBlockLimit());
    analyzers.UseCapture(context.capture.get());
    // The analyzers of the editor's description follow the rate; blocks
    // feed them under the processing lock, which guards their set-up.
    analyzers.SetupOwnedAnalyzers(&Locks().GetProcessingLock(), configuration.processingSampleRate);
    // The feedback channels of the modular engine; every plug-in of the
    // instance may send into them, so each set-up grows them to its size.
    if (!context.feedback) context.feedback = std::make_unique<YFeedbackChannels>();
    context.feedback->Reserve(configuration.processingChannelCount, GetProcessingBlockLimit());
    // The table changes only on this (the UI) thread; the set-up holds the
    // processing and ramp locks, so the parameter lock is not taken here.
    hostTable.SyncCurrentValues();
    ramps.ReserveForHostRows();
    for (YAutomatable* parameter : GetOwnParameters()) parameter->SyncRampStart();
    ramps.ClearRamps();
    MarkSettingsChanged();
    EventRecord record;
    record.plugin = this;
    events.guiSetup.PostUnlessPending(record);
    events.setupEvent.PostUnlessPending(EventRecord());
}

void YAudioPluginBase::SetupGUI() {
    for (YAutomatable* parameter : GetOwnParameters())
        if (auto* asParameter = dynamic_cast<YParameter*>(parameter)) asParameter->UpdateDisplays();
    OnGUIReady();
    hostTable.UpdateParameterNamesDigest(false);
}

// --- The host parameter table (UI thread) ---

void YAudioPluginBase::RefreshNames() {
    hostTable.AddOwnParameters(GetOwnParameters(), YString());
    hostTable.AddSetParameters();
}

void YAudioPluginBase::RebuildParameterList(bool update) {
    if (!(hostTable.GetFlags() & TableFlags::kMayBuild) || !hostTable.IsEmpty()) return;
    // Both steps under one hold: no other thread sees the rows unconnected.
    YScopedLock hold(Locks().GetParameterLock());
    if (RegisterParameterList()) FinishParameterList(update);
}

bool YAudioPluginBase::RegisterParameterList() {
    if (!(hostTable.GetFlags() & TableFlags::kMayBuild) || !hostTable.IsEmpty()) return false;
    Context().replacementLog = YString();
    YScopedLock hold(Locks().GetParameterLock());
    RefreshNames();
    SelectAutomatableParameters();
    if (!IsChild()) hostTable.MoveAutomatableFirst();
    hostTable.NumberEntries();
    return true;
}

void YAudioPluginBase::FinishParameterList(bool update) {
    YScopedLock hold(Locks().GetParameterLock());
    ramps.ClearRamps();
    if (hostTable.TakeBackRowsAside(hostInterface != nullptr)) {
        // The same rows as before: their handlers, ramps, host value slots
        // and last values stand.
        if (update) UpdateChildren();
        hostTable.SyncCurrentValues();
        return;
    }
    hostTable.ConnectEntries(hostInterface != nullptr);
    hostTable.SyncLastValues();
    ramps.ReserveForHostRows();
    ramps.ResizePendingHostValues(hostTable.GetTableSize());
    // Host values for a module's parameters look their row up on the audio
    // thread; the map is filled here so that they never fill it there.
    hostTable.FillParameterMap();
    hostTable.CarryLastValues();
    if (update) UpdateChildren();
    hostTable.SyncCurrentValues();
}

void YAudioPluginBase::ClearParameters() {
    GuardBorder("YAudioPluginBase::ClearParameters", [&] {
        YScopedLock hold(Locks().GetParameterLock());
        hostTable.ResetHostParameterCount();
        ramps.ClearRamps();
        ramps.ClearPendingHostValues();
        hostTable.Clear();
    });
}

// --- Host automation ---

void YAudioPluginBase::AutomateParameter(int32_t index, double value) {
    automation.AutomateParameter(index, value);
}

void YAudioPluginBase::OnParameterReleased(int32_t) {
    automation.GetUndo().OnParameterReleased();
}
