// The VST3 adapter's life, interface table, buses and set-up; the block is
// in YAudioPluginVST3Adapter_Process.cpp, the state in _State.cpp.
#include "hosts/vst3/YAudioPluginVST3Adapter.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "core/YException.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YPluginAutomation.h"
#include "plugin/core/YPluginWorker.h"
#include "runtime/YEvent.h"

// Brings the plug-in to life for a VST3 host and keeps both sides agreed on buses, block size,
// rate, latency and edits. initialize builds the buses and the parameter list and then starts the
// timer; terminate stops the timer and the worker again. Rate and block size end in
// ApplyChannelCounts, as does each switch from off to on in setActive and setProcessing. The busy
// flag keeps those two and ReportLatency apart when a restart makes the host call back in. The
// periodic work comes from the run-loop timer, or from set-up calls that find it due.
YAudioPluginVST3Adapter::YAudioPluginVST3Adapter(YAudioPlugin* newPlugin) {
    Attach(newPlugin, YString::ConstructAnsi("VST3"));
}

// --- The editor ---

vst3::IPlugView* YAudioPluginVST3Adapter::createView(vst3::FIDString name) {
    const HostCallScope call = HostCall();
    return GuardBorder("YAudioPluginVST3Adapter::createView", static_cast<vst3::IPlugView*>(nullptr), [&] {
        // One editor object serves every later request too, so ChangeEditorSize finds the same
        // one.
        if (!editor) editor = std::make_unique<YVST3Editor>(*this);
        return editor->CreateView(name);
    });
}

bool YAudioPluginVST3Adapter::ChangeEditorSize(int32_t width, int32_t height) {
    // Before the first createView there is no editor, and the answer is false.
    return GuardBorder("YAudioPluginVST3Adapter::ChangeEditorSize", false,
                       [&] { return editor && editor->ChangeEditorSize(width, height); });
}

// --- FUnknown ---

YAudioPluginVST3Adapter::~YAudioPluginVST3Adapter() {
    // Waits for work the worker still does for this instance, so that none of it meets members
    // already destroyed. After a terminate the use is kUnused already and this returns at once.
    SetWorkerUse(YPluginWorker::kUnused);
}

void YAudioPluginVST3Adapter::SetWorkerUse(uint8_t use) {
    // Stored before the plug-in is looked at, so the flag is right for an adapter without one too.
    // Only kSetUps raises it; kDesigns and kUnused clear it.
    lacksTimer.store(use == YPluginWorker::kSetUps, std::memory_order_release);
    YAudioPlugin* p = GetPlugin();
    if (!p) return;
    const uint8_t before = p->GetWorkerUse();
    // StartTimer comes here again for each new handler or view; an unchanged use must not cost a
    // wait.
    if (before == use) return;
    // The new use is set before the wait below, so that the wait is for work begun under the old
    // one. Going from kSetUps to kDesigns waits, as does any change to kUnused; going from kUnused
    // to kDesigns or from kDesigns to kSetUps does not.
    p->SetWorkerUse(use);
    // Its set-ups, or all its work, end before the instance changes further.
    if (use == YPluginWorker::kUnused || before == YPluginWorker::kSetUps) YPluginWorker::WaitForWork();
}

vst3::tresult YAudioPluginVST3Adapter::queryInterface(const vst3::TUID iid, void** object) {
    if (!object) return vst3::kInvalidArgument;
    *object = nullptr;
    // A host never connects a separate controller to this component.
    if (vst3::SameUid(iid, vst3::IConnectionPoint::iid)) return vst3::kNoInterface;
    // Each interface is a separate base with its own function table, so the pointer handed out
    // must be cast to exactly the one asked for. A plain this would make the host call through the
    // wrong table.
    if (vst3::SameUid(iid, vst3::IComponent::iid))
        *object = static_cast<vst3::IComponent*>(this);
    else if (vst3::SameUid(iid, vst3::IAudioProcessor::iid))
        *object = static_cast<vst3::IAudioProcessor*>(this);
    else if (vst3::SameUid(iid, vst3::IMidiMapping::iid))
        *object = static_cast<vst3::IMidiMapping*>(this);
    else if (vst3::SameUid(iid, vst3::IUnitInfo::iid))
        *object = static_cast<vst3::IUnitInfo*>(this);
    else if (vst3::SameUid(iid, vst3::IInfoListener::iid))
        *object = static_cast<vst3::IInfoListener*>(this);
    else
        return YVST3EditController::queryInterface(iid, object);
    // The reference belongs to the caller, who must release it. The base's answer above returns
    // before this line and is passed on as it is.
    addRef();
    return vst3::kResultOk;
}

// Several bases declare addRef and release. Both overrides forward to the controller's, so
// references taken through different interfaces share one count.
uint32_t YAudioPluginVST3Adapter::addRef() {
    return YVST3EditController::addRef();
}

uint32_t YAudioPluginVST3Adapter::release() {
    return YVST3EditController::release();
}

// --- IPluginBase ---

vst3::tresult YAudioPluginVST3Adapter::initialize(vst3::FUnknown* context) {
    const HostCallScope call = HostCall();
    const vst3::tresult base = YVST3EditController::initialize(context);
    // kResultFalse goes on as well: a repeated initialize builds the buses and the list again and
    // answers kResultOk.
    if (base != vst3::kResultOk && base != vst3::kResultFalse) return base;
    // The stages have a guard each, so that one that fails does not keep the next from running.
    GuardBorder("YAudioPluginVST3Adapter::initialize", [&] {
        vst3::IHostApplication* host = nullptr;
        if (context &&
            context->queryInterface(vst3::IHostApplication::iid.data(), reinterpret_cast<void**>(&host)) ==
                vst3::kResultOk &&
            host) {
            vst3::String128 name = {};
            if (host->getName(name) == vst3::kResultOk) {
                // A name that fills all 128 units would have no end, and the view below reads up
                // to the first zero.
                name[127] = 0;
                hostProductName = YString(std::u16string_view(name));
            }
            // Gives back the reference that queryInterface took.
            host->release();
        }
        // Two channels in and two out are the starting point until the host arranges the buses.
        SetChannelCounts(2, 2);
        buses.Build(GetPlugin());
        ApplyChannelCounts(false);
    });
    GuardBorder("YAudioPluginVST3Adapter::initialize", [&] { BuildParameterList(); });
    GuardBorder("YAudioPluginVST3Adapter::initialize", [&] { CheckHostQuirks(); });
    // Must come before StartTimer, which does nothing while this is false.
    initialized = true;
    StartTimer();
    return vst3::kResultOk;
}

vst3::tresult YAudioPluginVST3Adapter::terminate() {
    const HostCallScope call = HostCall();
    const vst3::tresult result = YVST3EditController::terminate();
    // Cleared before the timer stops, so that a StartTimer from a view released later returns at
    // once.
    initialized = false;
    timer.Stop();
    SetWorkerUse(YPluginWorker::kUnused);
    return result;
}

vst3::tresult YAudioPluginVST3Adapter::setComponentHandler(vst3::IComponentHandler* handler) {
    const HostCallScope call = HostCall();
    // The base takes the handler first, because StartTimer reads it back through
    // GetComponentHandler. Before initialize the start does nothing, and initialize then starts
    // the timer with the handler set here.
    const vst3::tresult result = YVST3EditController::setComponentHandler(handler);
    StartTimer();
    return result;
}

void YAudioPluginVST3Adapter::StartTimer(vst3::FUnknown* frame) {
    // A view the host releases after terminate must not start it again.
    if (!initialized) return;
    GuardBorder("YAudioPluginVST3Adapter::StartTimer", [&] {
        timer.Start({GetComponentHandler(), GetHostContext(), frame},
                    vst3::Linux::TimerInterval(kTimerInterval));
    });
    // A running timer leaves the worker only kDesigns. Without one the worker makes the set-ups
    // too, and SetWorkerUse raises lacksTimer.
    SetWorkerUse(timer.IsRunning() ? YPluginWorker::kDesigns : YPluginWorker::kSetUps);
}

// --- Buses ---

vst3::tresult YAudioPluginVST3Adapter::getControllerClassId(vst3::TUID) {
    return vst3::kNotImplemented;
}

vst3::tresult YAudioPluginVST3Adapter::setIoMode(vst3::IoMode) {
    return vst3::kNotImplemented;
}

int32_t YAudioPluginVST3Adapter::getBusCount(vst3::MediaType type, vst3::BusDirection dir) {
    const YVST3BusList* list = buses.Find(type, dir);
    return list ? list->Count() : 0;
}

vst3::tresult YAudioPluginVST3Adapter::getBusInfo(vst3::MediaType type, vst3::BusDirection dir, int32_t index,
                                                  vst3::BusInfo& info) {
    const YVST3BusList* list = buses.Find(type, dir);
    return list ? list->GetInfo(index, info) : vst3::kResultFalse;
}

vst3::tresult YAudioPluginVST3Adapter::getRoutingInfo(vst3::RoutingInfo&, vst3::RoutingInfo&) {
    return vst3::kNotImplemented;
}

vst3::tresult YAudioPluginVST3Adapter::activateBus(vst3::MediaType type, vst3::BusDirection dir,
                                                   int32_t index, vst3::TBool state) {
    YVST3BusList* list = buses.Find(type, dir);
    YVST3Bus* bus = list ? list->At(index) : nullptr;
    if (!bus) return vst3::kResultFalse;
    bus->SetActive(state != 0);
    return vst3::kResultOk;
}

vst3::tresult YAudioPluginVST3Adapter::setBusArrangements(vst3::SpeakerArrangement* inputs, int32_t numIns,
                                                          vst3::SpeakerArrangement* outputs,
                                                          int32_t numOuts) {
    const HostCallScope call = HostCall();
    return GuardBorder("YAudioPluginVST3Adapter::setBusArrangements", vst3::kResultFalse, [&] {
        // A null array is accepted only with a count of 0.
        if (numIns < 0 || numOuts < 0 || (numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
            return vst3::kResultFalse;
        int32_t mostIn = 0, mostOut = 0;
        if (!buses.Arrange(GetPlugin(), inputs, numIns, outputs, numOuts, mostIn, mostOut))
            return vst3::kResultFalse;
        // Reached only when Arrange accepted the whole request; a refusal leaves the channel
        // counts as they were. The new counts are not applied here but by a later set-up or
        // activation call.
        SetChannelCounts(mostIn, mostOut);
        return vst3::kResultOk;
    });
}

vst3::tresult YAudioPluginVST3Adapter::getBusArrangement(vst3::BusDirection dir, int32_t index,
                                                         vst3::SpeakerArrangement& arrangement) {
    const YVST3BusList* list = buses.Find(vst3::kAudio, dir);
    const YVST3Bus* bus = list ? list->At(index) : nullptr;
    // The check for an audio bus is what makes the cast below valid.
    if (!bus || !bus->IsAudio()) return vst3::kResultFalse;
    arrangement = static_cast<const YVST3AudioBus*>(bus)->GetArrangement();
    return vst3::kResultOk;
}

// --- Activation and set-up ---

void YAudioPluginVST3Adapter::RunTimer() noexcept {
    const HostCallScope call = HostCall();
    // Stamped before the work, so that a host calling back in during it, within the interval, does
    // not find the work due and nest it.
    lastTimerTick = YAudioPluginBase::Now();
    // Values set while blocks ran that none delivered before they stopped.
    if (!BlocksRun())
        GuardBorder("YAudioPluginVST3Adapter::RunTimer", [&] { hostValues.DeliverUndelivered(); });
    OnTimer();
}

void YAudioPluginVST3Adapter::RunTimerIfDue() noexcept {
    // Not from a host's call back into the adapter inside a block.
    if (YIsRealtimeEventThread()) return;
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x00000060 it
    // is 112.
    if (YAudioPluginBase::Now() - lastTimerTick < uint32_t(kTimerInterval)) return;
    RunTimer();
}

YAudioPluginVST3Adapter::HostCallScope YAudioPluginVST3Adapter::HostCall() {
    YAudioPlugin* p = GetPlugin();
    // The members go in reverse order, so the event scope ends while the lock is still held.
    return {YScopedLock::IfAny(p ? &p->Locks().GetHostCallLock() : nullptr),
            YPendingEventScope(&pendingEvents)};
}

// Tries once and never waits. Whoever gets true must store 0 again; after false the flag belongs
// to another call and must be left alone.
bool YAudioPluginVST3Adapter::TakeBusy() noexcept {
    int32_t expected = 0;
    return busy.compare_exchange_strong(expected, 1);
}

vst3::tresult YAudioPluginVST3Adapter::setActive(vst3::TBool state) {
    const HostCallScope call = HostCall();
    RunTimerIfDue();
    const bool on = state != 0;
    // The flag is taken when, for example, the host switches the plug-in off and on from inside
    // ReportLatency's restart. The state is then only noted, and no channel counts are applied.
    if (!TakeBusy()) {
        active = on;
        return vst3::kResultOk;
    }
    if (on && !active) GuardBorder("YAudioPluginVST3Adapter::setActive", [&] { ApplyChannelCounts(true); });
    // Set after the counts are applied, so BlocksRun still answers false during that work.
    active = on;
    busy.store(0);
    return vst3::kResultOk;
}

vst3::tresult YAudioPluginVST3Adapter::setProcessing(vst3::TBool state) {
    const HostCallScope call = HostCall();
    RunTimerIfDue();
    const bool on = state != 0;
    if (!TakeBusy()) {
        processing = on;
        return vst3::kResultOk;
    }
    // Only the step from off to on applies the counts, here with false where setActive passes
    // true.
    if (on && !processing)
        GuardBorder("YAudioPluginVST3Adapter::setProcessing", [&] { ApplyChannelCounts(false); });
    processing = on;
    busy.store(0);
    return vst3::kResultOk;
}

vst3::tresult YAudioPluginVST3Adapter::canProcessSampleSize(int32_t symbolicSampleSize) {
    return symbolicSampleSize == vst3::kSample32 ? vst3::kResultOk : vst3::kResultFalse;
}

vst3::tresult YAudioPluginVST3Adapter::setupProcessing(vst3::ProcessSetup& setup) {
    const HostCallScope call = HostCall();
    RunTimerIfDue();
    // Refused before anything is changed.
    if (setup.symbolicSampleSize != vst3::kSample32) return vst3::kResultFalse;
    GuardBorder("YAudioPluginVST3Adapter::setupProcessing", [&] {
        YAudioPlugin* p = GetPlugin();
        if (!p) return;
        SetOffline(setup.processMode == vst3::kOffline);
        // The plug-in sizes its scratch memory for the promised block, so
        // that no block up to it allocates on the audio thread.
        bool changed = false;
        if (setup.maxSamplesPerBlock > 0) {
            // A promise of 100000 samples becomes 65536. One of 0 or less is skipped and the
            // earlier size stays.
            const int32_t block = std::min(setup.maxSamplesPerBlock, kMaximumBlockSize);
            changed = block != p->GetConfiguration().hostMaxBlockSize;
            p->GetConfiguration().hostMaxBlockSize = block;
        }
        // A rate of 100 or less, or no number, keeps the earlier rate. An accepted one counts as a
        // change even when it is the same.
        if (setup.sampleRate > 100.0) {
            SetSampleRate(setup.sampleRate);
            changed = true;
        }
        // One application covers both the block size and the rate.
        if (changed) ApplyChannelCounts(false);
    });
    return vst3::kResultOk;
}

uint32_t YAudioPluginVST3Adapter::getLatencySamples() {
    // Hosts ask from their process thread too (Ardour's plug-in insert does
    // before each block once a restart dropped its figure), so this is only
    // the latency last reported: no 100 ms work, no lock, no computing.
    const int32_t latency = std::max(GetReportedLatency(), int32_t(0));
    // The host has now heard this figure, so ReportLatency does not restart it for the same one.
    hostLatency.store(latency, std::memory_order_relaxed);
    return uint32_t(latency);
}

uint32_t YAudioPluginVST3Adapter::getTailSamples() {
    const HostCallScope call = HostCall();
    return GuardBorder("YAudioPluginVST3Adapter::getTailSamples", vst3::kNoTail, [&] {
        YAudioPlugin* p = GetPlugin();
        if (!p) return vst3::kNoTail;
        const int32_t tail = p->GetBlockRoad().GetReportedTailLength();
        // A negative length stands for a tail without end: -1 gives kInfiniteTail, while 0 stays
        // 0.
        return tail < 0 ? vst3::kInfiniteTail : uint32_t(tail);
    });
}

// --- What the plug-in tells the host ---

void YAudioPluginVST3Adapter::BeginParameterEdit(int32_t index) {
    if (vst3::IComponentHandler* handler = GetComponentHandler()) handler->beginEdit(vst3::ParamID(index));
}

void YAudioPluginVST3Adapter::SetParameterAutomated(int32_t index, double value) {
    // The host reads the edit back, not a value it set before it.
    hostValues.ReplacePending(vst3::ParamID(index), value);
    if (vst3::IComponentHandler* handler = GetComponentHandler())
        handler->performEdit(vst3::ParamID(index), value);
}

void YAudioPluginVST3Adapter::SetParameterAutomatedIndirect(int32_t index, double value) {
    hostValues.ReplacePending(vst3::ParamID(index), value);
    // Only noted here; SendAllValues turns any number of these into one restart.
    loadedValuesChanged = true;
}

bool YAudioPluginVST3Adapter::BlocksRun() const noexcept {
    const YAudioPlugin* p = GetPlugin();
    // A deactivated plug-in counts as stopped at once, however recent its last block.
    if (!active || !p) return false;
    // As the plug-in's edits tell a running host from a stopped one.
    const uint32_t since = YAudioPluginBase::Now() - p->GetTransport().GetLastBlockTime();
    return since < kEditRampWindowMilliseconds;
}

void YAudioPluginVST3Adapter::SendAllValues(YAudioPluginBase& plugin) {
    // Cleared first, so that only changes from this pass lead to a restart.
    loadedValuesChanged = false;
    YAudioPluginInterface::SendAllValues(plugin);
    // The worker never calls a host.
    if (!std::exchange(loadedValuesChanged, false) || YPluginWorker::IsCurrentThread()) return;
    if (vst3::IComponentHandler* handler = GetComponentHandler())
        handler->restartComponent(vst3::kParamValuesChanged);
}

void YAudioPluginVST3Adapter::EndParameterEdit(int32_t index) {
    if (vst3::IComponentHandler* handler = GetComponentHandler()) handler->endEdit(vst3::ParamID(index));
}

// TakeBusy stands last in the condition below, since a return after taking the flag would leave it
// set. A negative latency counts as 0, so a report of -3 to a host that knows 0 stays silent.
void YAudioPluginVST3Adapter::ReportLatency(int32_t samples) {
    YAudioPluginInterface::ReportLatency(samples);
    // The worker never calls a host.
    if (YPluginWorker::IsCurrentThread()) return;
    // A busy flag means a set-up call is running; the 100 ms tick reports again.
    vst3::IComponentHandler* handler = GetComponentHandler();
    // A host is told only what it does not know already.
    if (!handler || std::max(samples, int32_t(0)) == hostLatency.load(std::memory_order_relaxed) ||
        !TakeBusy())
        return;
    // Noted before the restart, so that a report of the same latency from inside it finds the host
    // already told.
    hostLatency.store(std::max(samples, int32_t(0)), std::memory_order_relaxed);
    // The host may call setActive or setProcessing from in here; with the flag held they only note
    // the state.
    handler->restartComponent(vst3::kLatencyChanged);
    busy.store(0);
}
