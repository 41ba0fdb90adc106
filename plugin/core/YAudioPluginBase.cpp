#include "plugin/core/YAudioPluginBase.h"

#include <chrono>
#include <cmath>

#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "plugin/parameters/YParameter.h"
#include "plugin/parameters/YParameterKinds.h"
#include "plugin/parameters/YStore.h"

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

// --- Clock ---

void YAudioPluginBase::SetClock(Clock clock) noexcept {
    YAudioPluginBaseDetail::gClock.store(clock ? clock : &YAudioPluginBaseDetail::SteadyMilliseconds);
}

uint32_t YAudioPluginBase::Now() noexcept {
    return YAudioPluginBaseDetail::gClock.load()();
}

// --- Construction ---

YAudioPluginBase::YAudioPluginBase(const YModuleDescription* descriptionRecord)
    : description(descriptionRecord), ramps(*this) {
    ownRampSection = std::make_unique<YCriticalSection>();
    ownProcessingSection = std::make_unique<YCriticalSection>();
    rampLock = ownRampSection.get();
    processingLock = ownProcessingSection.get();
    if (description) {
        descriptionName = description->name;
        descriptionId = description->id;
    }
    displayName = descriptionName;
    modulePathName = descriptionName;
    moduleId = descriptionId;
    lastBlockTime.store(Now(), std::memory_order_relaxed);

    reinitialised.ConnectMethod(this, &YAudioPluginBase::OnReinitialised);
    parametersChanged.ConnectMethod(this, &YAudioPluginBase::OnParametersChangedEvent);
    guiSetup.ConnectMethod(this, &YAudioPluginBase::OnGUISetupEvent);
    guiReady.ConnectMethod(this, &YAudioPluginBase::OnGUIReadyEvent);
    restart.ConnectMethod(this, &YAudioPluginBase::OnRestartEvent);
    controllerReport.ConnectMethod(this, &YAudioPluginBase::OnControllerReportEvent);
}

YAudioPluginBase::~YAudioPluginBase() {
    ClearParameters();
}

void YAudioPluginBase::CreateLocks() {
    ownRampRW = std::make_unique<YRWLock>();
    ownProcessingRW = std::make_unique<YRWLock>();
    rampLock = ownRampRW.get();
    processingLock = ownProcessingRW.get();
    RaiseModifiedFlags(ModifiedFlags::kOwnLocks);
}

// --- Event handlers (UI thread) ---

// The table operations inside take the parameter lock; it is taken first
// here so that every path keeps the one order: parameter, processing, ramp.
void YAudioPluginBase::OnReinitialised(EventRecord*) {
    YScopedLock parameters(parameterLock);
    YScopedLock processing(*processingLock, true, 1);
    YScopedLock ramp(*rampLock, true, 1);
    ClearParameters();
    ResetArpeggiator();
}

void YAudioPluginBase::OnParametersChangedEvent(EventRecord*) {
    if (tableFlags.load() & TableFlags::kRebuildSuppressed) return;
    YScopedLock parameters(parameterLock);
    YScopedLock processing(*processingLock, true, 1);
    YScopedLock ramp(*rampLock, true, 1);
    RebuildParameters();
}

void YAudioPluginBase::OnGUISetupEvent(EventRecord*) {
    SetupGUI();
}

void YAudioPluginBase::OnGUIReadyEvent(EventRecord*) {
    OnGUIReady();
}

void YAudioPluginBase::OnRestartEvent(EventRecord*) {
    Restart();
}

void YAudioPluginBase::OnControllerReportEvent(EventRecord* record) {
    OnControllerReport(record->argument & 0xff, record->argument >> 8);
}

// --- Virtual operations ---

void YAudioPluginBase::Initialize() {
    RebuildParameterList(true);
    namesDigest = ComputeParameterNamesDigest();
}

void YAudioPluginBase::Shutdown() {
    ClearOwnParameters();
    ClearParameters();
}

void YAudioPluginBase::Store(YXMLStore& store) {
    YAudioPluginBaseDetail::StoreMarker(store);
    // Host values change parameter values on the host's thread under the
    // parameter lock; a store holds it so that it reads whole values.
    YScopedLock hold(parameterLock);
    for (YAutomatable* parameter : GetOwnParameters())
        if (parameter->HasOption(YAutomatable::kStored)) parameter->StoreSettings(store, false);
}

bool YAudioPluginBase::StoreParameterValues(YAutomatable* first, YXMLStore& store) {
    YAudioPluginBaseDetail::StoreMarker(store);
    const std::vector<YAutomatable*>& own = GetOwnParameters();
    size_t at = 0;
    while (at < own.size() && own[at] != first) ++at;
    if (at == own.size()) return false;
    YScopedLock hold(parameterLock);
    const bool group = first->HasOption(YAutomatable::kForceInGroupStore);
    first->StoreSettings(store, group);
    for (size_t i = at + 1; i < own.size(); ++i) {
        YAutomatable* parameter = own[i];
        auto* asParameter = dynamic_cast<YParameter*>(parameter);
        if (asParameter && (asParameter->GetOptions2() & YParameter::kGroupStart)) {
            if (parameter->GetKind() == YAutomatable::kKindTab) break;
            if (auto* section = dynamic_cast<YSectionParameter*>(parameter);
                section && !(section->GetFlags2() & YSectionParameter::kKeepsGroup))
                break;
        }
        parameter->StoreSettings(store, group && parameter->HasOption(YAutomatable::kForceInGroupStore));
    }
    return true;
}

YString YAudioPluginBase::GetInputName(int32_t index) const {
    if (inputBusCount == 2) return YString::ConstructAnsi(index == 1 ? "Sidechain" : "In");
    if (inputBusCount == 1) return YString::ConstructAnsi("In");
    return YString::ConstructAnsi("In ").Append(YString::FromInteger(index + 1));
}

YString YAudioPluginBase::GetOutputName(int32_t index) const {
    if (outputBusCount <= 1) return YString::ConstructAnsi("Out");
    return YString::ConstructAnsi("Out ").Append(YString::FromInteger(index + 1));
}

void YAudioPluginBase::Setup_Locked() {
    transport = YTransportInfo();
    // The block operations and the meter fall follow the processing configuration.
    blockGain.Setup(processingChannelCount, processingSampleRate, GetProcessingBlockLimit());
    // The owner of the context sizes the capture its children share.
    if (secondContext == &ownContext) {
        if (!ownContext.capture) ownContext.capture = std::make_unique<YSignalCapture>();
        ownContext.capture->Prepare(processingChannelCount, GetProcessingBlockLimit());
    }
    // The table changes only on this (the UI) thread; the set-up holds the
    // processing and ramp locks, so the parameter lock is not taken here.
    for (const auto& entry : table) entry->parameter->SyncCurrentValue();
    {
        YScopedLock hold(*rampLock, true, 1);
        ramps.Reserve(int32_t(table.size()));
    }
    for (YAutomatable* parameter : GetOwnParameters()) parameter->SyncRampStart();
    ClearRamps();
    MarkSettingsChanged();
    EventRecord record;
    record.plugin = this;
    guiSetup.PostUnlessPending(record);
    setupEvent.PostUnlessPending(EventRecord());
}

void YAudioPluginBase::SetupGUI() {
    for (YAutomatable* parameter : GetOwnParameters())
        if (auto* asParameter = dynamic_cast<YParameter*>(parameter)) asParameter->UpdateDisplays();
    OnGUIReady();
    UpdateParameterNamesDigest(false);
}

// --- Host table entries ---

YAudioPluginBase::Parameter::Parameter(YAutomatable* parameterObject, YAudioPluginBase* ownerPlugin,
                                       const YString& name, bool isBorrowed)
    : parameter(parameterObject), owner(ownerPlugin), idName(name), borrowed(isBorrowed) {}

int32_t YAudioPluginBase::FindReplacementParameter(const YString& name, YString* chosenName) {
    return ::FindReplacementParameter(*this, name, chosenName);
}
