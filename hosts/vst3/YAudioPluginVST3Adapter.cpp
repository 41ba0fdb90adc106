// The VST3 adapter's life, interface table, buses and set-up; the block is
// in YAudioPluginVST3Adapter_Process.cpp, the state in _State.cpp.
#include "hosts/vst3/YAudioPluginVST3Adapter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "core/YException.h"
#include "plugin/core/YAudioPlugin.h"

namespace YAudioPluginVST3AdapterDetail {

constexpr const char* kClassName = "YAudioPluginVST3Adapter";

// The channels of an arrangement: one per set bit.
int32_t ChannelCount(vst3::SpeakerArrangement arrangement) noexcept {
    return int32_t(std::popcount(arrangement));
}

// A bus name into the host's fixed text, cut to fit and terminated.
void CopyName(const YString& name, vst3::String128 target) noexcept {
    const int32_t length = std::min(name.Length(), int32_t(127));
    const char16_t* units = name.Units();
    for (int32_t i = 0; i < length; ++i) target[i] = units[i];
    target[length] = 0;
}

} // namespace YAudioPluginVST3AdapterDetail

using namespace YAudioPluginVST3AdapterDetail;

YAudioPluginVST3Adapter::YAudioPluginVST3Adapter(YAudioPlugin* newPlugin) {
    Attach(newPlugin, YString::ConstructAnsi("VST3"));
}

YAudioPluginVST3Adapter::~YAudioPluginVST3Adapter() {
    if (componentHandler) componentHandler->release();
}

// --- FUnknown ---

vst3::tresult YAudioPluginVST3Adapter::queryInterface(const vst3::TUID iid, void** object) {
    if (!object) return vst3::kInvalidArgument;
    *object = nullptr;
    // A host never connects a separate controller to this component.
    if (vst3::SameUid(iid, vst3::IConnectionPoint::iid)) return vst3::kNoInterface;
    if (vst3::SameUid(iid, vst3::FUnknown::iid) || vst3::SameUid(iid, vst3::IPluginBase::iid) ||
        vst3::SameUid(iid, vst3::IComponent::iid))
        *object = static_cast<vst3::IComponent*>(this);
    else if (vst3::SameUid(iid, vst3::IAudioProcessor::iid))
        *object = static_cast<vst3::IAudioProcessor*>(this);
    else if (vst3::SameUid(iid, vst3::IEditController::iid))
        *object = static_cast<vst3::IEditController*>(this);
    if (!*object) return vst3::kNoInterface;
    addRef();
    return vst3::kResultOk;
}

uint32_t YAudioPluginVST3Adapter::addRef() {
    return references.fetch_add(1) + 1;
}

uint32_t YAudioPluginVST3Adapter::release() {
    const uint32_t left = references.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
}

// --- IPluginBase ---

vst3::tresult YAudioPluginVST3Adapter::initialize(vst3::FUnknown* context) {
    GuardBorder("YAudioPluginVST3Adapter::initialize", [&] {
        vst3::IHostApplication* host = nullptr;
        if (context &&
            context->queryInterface(vst3::IHostApplication::iid.data(), reinterpret_cast<void**>(&host)) ==
                vst3::kResultOk &&
            host) {
            vst3::String128 name = {};
            if (host->getName(name) == vst3::kResultOk) {
                name[127] = 0;
                hostProductName = YString(std::u16string_view(name));
            }
            host->release();
        }
        inputArrangement = vst3::kSpeakerArrStereo;
        outputArrangement = vst3::kSpeakerArrStereo;
        SetChannelCounts(2, 2);
        BuildAudioBuses();
        eventInputs.clear();
        eventOutputs.clear();
        if (YAudioPlugin* p = GetPlugin()) {
            Bus midi;
            midi.channels = 16;
            midi.arrangement = 0;
            if (p->GetOptions().kindFlags1 & YPluginOptions::Kind1::kHandlesMIDI) {
                midi.name = YString::ConstructAnsi("Midi In");
                eventInputs.push_back(midi);
            }
            if (p->GetConfiguration().midiThru) {
                midi.name = YString::ConstructAnsi("Midi Out");
                eventOutputs.push_back(midi);
            }
        }
        ApplyChannelCounts(false);
    });
    GuardBorder("YAudioPluginVST3Adapter::initialize", [&] { CheckHostQuirks(); });
    return vst3::kResultOk;
}

vst3::tresult YAudioPluginVST3Adapter::terminate() {
    if (componentHandler) componentHandler->release();
    componentHandler = nullptr;
    return vst3::kResultOk;
}

// --- Buses ---

int32_t YAudioPluginVST3Adapter::MaximumChannelCount() const {
    YAudioPlugin* p = GetPlugin();
    return p ? std::max(p->GetOptions().defaultChannelCount, int32_t(1)) : 2;
}

void YAudioPluginVST3Adapter::BuildAudioBuses() {
    audioInputs.clear();
    audioOutputs.clear();
    YAudioPlugin* p = GetPlugin();
    // Without a plug-in the instance passes one stereo bus through.
    const int32_t inputs = p ? p->GetConfiguration().inputBusCount : 1;
    const int32_t outputs = p ? p->GetOutputBusCount() : 1;
    for (int32_t i = 0; i < inputs; ++i) {
        Bus bus;
        bus.name = p ? p->GetInputName(i) : YString::ConstructAnsi("In");
        bus.type = i == 1 ? vst3::kAux : vst3::kMain;
        bus.arrangement = inputArrangement;
        bus.channels = ChannelCount(inputArrangement);
        audioInputs.push_back(bus);
    }
    for (int32_t i = 0; i < outputs; ++i) {
        Bus bus;
        bus.name = p ? p->GetOutputName(i) : YString::ConstructAnsi("Out");
        bus.arrangement = outputArrangement;
        bus.channels = ChannelCount(outputArrangement);
        audioOutputs.push_back(bus);
    }
}

std::vector<YAudioPluginVST3Adapter::Bus>*
YAudioPluginVST3Adapter::FindBuses(vst3::MediaType type, vst3::BusDirection dir) noexcept {
    if (dir != vst3::kInput && dir != vst3::kOutput) return nullptr;
    if (type == vst3::kAudio) return dir == vst3::kInput ? &audioInputs : &audioOutputs;
    if (type == vst3::kEvent) return dir == vst3::kInput ? &eventInputs : &eventOutputs;
    return nullptr;
}

vst3::tresult YAudioPluginVST3Adapter::getControllerClassId(vst3::TUID) {
    return vst3::kNotImplemented;
}

vst3::tresult YAudioPluginVST3Adapter::setIoMode(vst3::IoMode) {
    return vst3::kNotImplemented;
}

int32_t YAudioPluginVST3Adapter::getBusCount(vst3::MediaType type, vst3::BusDirection dir) {
    const std::vector<Bus>* buses = FindBuses(type, dir);
    return buses ? int32_t(buses->size()) : 0;
}

vst3::tresult YAudioPluginVST3Adapter::getBusInfo(vst3::MediaType type, vst3::BusDirection dir, int32_t index,
                                                  vst3::BusInfo& info) {
    const std::vector<Bus>* buses = FindBuses(type, dir);
    if (!buses || index < 0 || index >= int32_t(buses->size())) return vst3::kResultFalse;
    const Bus& bus = (*buses)[size_t(index)];
    info.mediaType = type;
    info.direction = dir;
    info.channelCount = bus.channels;
    CopyName(bus.name, info.name);
    info.busType = bus.type;
    info.flags = vst3::BusInfo::kDefaultActive;
    return vst3::kResultOk;
}

vst3::tresult YAudioPluginVST3Adapter::getRoutingInfo(vst3::RoutingInfo&, vst3::RoutingInfo&) {
    return vst3::kNotImplemented;
}

vst3::tresult YAudioPluginVST3Adapter::activateBus(vst3::MediaType type, vst3::BusDirection dir,
                                                   int32_t index, vst3::TBool state) {
    std::vector<Bus>* buses = FindBuses(type, dir);
    if (!buses || index < 0 || index >= int32_t(buses->size())) return vst3::kResultFalse;
    (*buses)[size_t(index)].active = state != 0;
    return vst3::kResultOk;
}

vst3::tresult YAudioPluginVST3Adapter::setBusArrangements(vst3::SpeakerArrangement* inputs, int32_t numIns,
                                                          vst3::SpeakerArrangement* outputs,
                                                          int32_t numOuts) {
    return GuardBorder("YAudioPluginVST3Adapter::setBusArrangements", vst3::kResultFalse, [&] {
        if (numIns < 0 || numOuts < 0 || (numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
            return vst3::kResultFalse;
        const auto range = [](const vst3::SpeakerArrangement* list, int32_t count, int32_t& most,
                              int32_t& least) {
            most = 0;
            least = count > 0 ? 1 << 30 : 0;
            for (int32_t i = 0; i < count; ++i) {
                most = std::max(most, ChannelCount(list[i]));
                least = std::min(least, ChannelCount(list[i]));
            }
        };
        int32_t mostIn = 0, leastIn = 0, mostOut = 0, leastOut = 0;
        range(inputs, numIns, mostIn, leastIn);
        range(outputs, numOuts, mostOut, leastOut);
        YAudioPlugin* p = GetPlugin();
        const int32_t maximum = MaximumChannelCount();
        const bool hasInputs = p ? p->GetConfiguration().inputBusCount > 0 : true;
        if (mostIn > maximum || (hasInputs && numIns > 0 && leastIn == 0) || mostOut > maximum ||
            (numOuts >= 1 && leastOut == 0))
            return vst3::kResultFalse;
        if (numIns > 0) inputArrangement = inputs[0];
        if (numOuts > 0) outputArrangement = outputs[0];
        BuildAudioBuses();
        SetChannelCounts(mostIn, mostOut);
        for (size_t i = 0; i < audioInputs.size() && i < size_t(numIns); ++i) {
            audioInputs[i].arrangement = inputs[i];
            audioInputs[i].channels = ChannelCount(inputs[i]);
        }
        for (size_t i = 0; i < audioOutputs.size() && i < size_t(numOuts); ++i) {
            audioOutputs[i].arrangement = outputs[i];
            audioOutputs[i].channels = ChannelCount(outputs[i]);
        }
        return vst3::kResultOk;
    });
}

vst3::tresult YAudioPluginVST3Adapter::getBusArrangement(vst3::BusDirection dir, int32_t index,
                                                         vst3::SpeakerArrangement& arrangement) {
    const std::vector<Bus>* buses = FindBuses(vst3::kAudio, dir);
    if (!buses || index < 0 || index >= int32_t(buses->size())) return vst3::kResultFalse;
    arrangement = (*buses)[size_t(index)].arrangement;
    return vst3::kResultOk;
}

// --- Activation and set-up ---

void YAudioPluginVST3Adapter::RunTimerIfDue() noexcept {
    const uint32_t now = YAudioPluginBase::Now();
    if (now - lastTimerTick < uint32_t(kTimerInterval)) return;
    lastTimerTick = now;
    OnTimer();
}

bool YAudioPluginVST3Adapter::TakeBusy() noexcept {
    int32_t expected = 0;
    return busy.compare_exchange_strong(expected, 1);
}

vst3::tresult YAudioPluginVST3Adapter::setActive(vst3::TBool state) {
    RunTimerIfDue();
    const bool on = state != 0;
    if (!TakeBusy()) {
        active = on;
        return vst3::kResultOk;
    }
    if (on && !active) GuardBorder("YAudioPluginVST3Adapter::setActive", [&] { ApplyChannelCounts(true); });
    active = on;
    busy.store(0);
    return vst3::kResultOk;
}

vst3::tresult YAudioPluginVST3Adapter::setProcessing(vst3::TBool state) {
    RunTimerIfDue();
    const bool on = state != 0;
    if (!TakeBusy()) {
        processing = on;
        return vst3::kResultOk;
    }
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
    RunTimerIfDue();
    if (setup.symbolicSampleSize != vst3::kSample32) return vst3::kResultFalse;
    GuardBorder("YAudioPluginVST3Adapter::setupProcessing", [&] {
        YAudioPlugin* p = GetPlugin();
        if (!p) return;
        SetOffline(setup.processMode == vst3::kOffline);
        // The plug-in sizes its scratch memory for the promised block, so
        // that no block up to it allocates on the audio thread.
        bool changed = false;
        if (setup.maxSamplesPerBlock > 0) {
            const int32_t block = std::min(setup.maxSamplesPerBlock, kMaximumBlockSize);
            changed = block != p->GetConfiguration().hostMaxBlockSize;
            p->GetConfiguration().hostMaxBlockSize = block;
        }
        if (setup.sampleRate > 100.0) {
            SetSampleRate(setup.sampleRate);
            changed = true;
        }
        if (changed) ApplyChannelCounts(false);
    });
    return vst3::kResultOk;
}

uint32_t YAudioPluginVST3Adapter::getLatencySamples() {
    RunTimerIfDue();
    return GuardBorder("YAudioPluginVST3Adapter::getLatencySamples", uint32_t(0), [&] {
        YAudioPlugin* p = GetPlugin();
        return p ? uint32_t(std::max(p->GetReportedLatency(), int32_t(0))) : uint32_t(0);
    });
}

uint32_t YAudioPluginVST3Adapter::getTailSamples() {
    return GuardBorder("YAudioPluginVST3Adapter::getTailSamples", vst3::kNoTail, [&] {
        YAudioPlugin* p = GetPlugin();
        if (!p) return vst3::kNoTail;
        const int32_t tail = p->GetReportedTailLength();
        return tail < 0 ? vst3::kInfiniteTail : uint32_t(tail);
    });
}

// --- Edit controller ---

vst3::tresult YAudioPluginVST3Adapter::setComponentState(vst3::IBStream*) {
    return vst3::kNotImplemented;
}

int32_t YAudioPluginVST3Adapter::getParameterCount() {
    return 0;
}

vst3::tresult YAudioPluginVST3Adapter::getParameterInfo(int32_t, vst3::ParameterInfo&) {
    return vst3::kResultFalse;
}

vst3::tresult YAudioPluginVST3Adapter::getParamStringByValue(vst3::ParamID, vst3::ParamValue,
                                                             vst3::String128) {
    return vst3::kResultFalse;
}

vst3::tresult YAudioPluginVST3Adapter::getParamValueByString(vst3::ParamID, vst3::TChar*, vst3::ParamValue&) {
    return vst3::kResultFalse;
}

vst3::ParamValue YAudioPluginVST3Adapter::normalizedParamToPlain(vst3::ParamID, vst3::ParamValue value) {
    return value;
}

vst3::ParamValue YAudioPluginVST3Adapter::plainParamToNormalized(vst3::ParamID, vst3::ParamValue value) {
    return value;
}

vst3::ParamValue YAudioPluginVST3Adapter::getParamNormalized(vst3::ParamID) {
    return 0.0;
}

vst3::tresult YAudioPluginVST3Adapter::setParamNormalized(vst3::ParamID, vst3::ParamValue) {
    return vst3::kResultFalse;
}

vst3::tresult YAudioPluginVST3Adapter::setComponentHandler(vst3::IComponentHandler* handler) {
    if (handler == componentHandler) return vst3::kResultTrue;
    if (handler) handler->addRef();
    if (componentHandler) componentHandler->release();
    componentHandler = handler;
    return vst3::kResultTrue;
}

vst3::IPlugView* YAudioPluginVST3Adapter::createView(vst3::FIDString) {
    return nullptr;
}

// --- What the plug-in tells the host ---

void YAudioPluginVST3Adapter::BeginParameterEdit(int32_t index) {
    if (componentHandler) componentHandler->beginEdit(vst3::ParamID(index));
}

void YAudioPluginVST3Adapter::SetParameterAutomated(int32_t index, double value) {
    if (componentHandler) componentHandler->performEdit(vst3::ParamID(index), value);
}

void YAudioPluginVST3Adapter::EndParameterEdit(int32_t index) {
    if (componentHandler) componentHandler->endEdit(vst3::ParamID(index));
}

void YAudioPluginVST3Adapter::ReportLatency(int32_t samples) {
    YAudioPluginInterface::ReportLatency(samples);
    // A busy flag means a set-up call is running; the 100 ms tick reports again.
    if (!componentHandler || !TakeBusy()) return;
    componentHandler->restartComponent(vst3::kLatencyChanged);
    busy.store(0);
}
