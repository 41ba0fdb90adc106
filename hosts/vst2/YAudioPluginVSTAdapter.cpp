// The VST2 adapter's construction, configuration (pins, speakers, rate,
// resume), state chunk and what the plug-in tells the host; the block is in
// YAudioPluginVSTAdapter_Process.cpp, the parameters and names in
// YAudioPluginVSTAdapter_Parameters.cpp.
#include "hosts/vst2/YAudioPluginVSTAdapter.h"

#include <algorithm>
#include <cstring>

#include "core/YBuffer.h"
#include "core/YException.h"
#include "io/module/YWarningBox.h"
#include "io/streams/YMemoryStream.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YPluginConfiguration.h"

namespace YAudioPluginVSTAdapterDetail {

// Hosts at or below this version limit the channel count to 2.
constexpr int32_t kOldHostVersion = 2299;
// Hosts at or below this version get at least two inputs.
constexpr int32_t kAncientHostVersion = 99;

// The name of every channel of a bus: the bus name, " ch " when it ends in a
// digit (else " "), and the channel number from 1.
void AddChannelNames(std::vector<YString>& names, const YString& bus, int32_t channels) {
    const char16_t last = bus.At(bus.Length() - 1);
    YString head(bus);
    head.Append(YString::ConstructAnsi(last >= u'0' && last <= u'9' ? " ch " : " "));
    for (int32_t k = 1; k <= channels; ++k) {
        YString name(head);
        name.Append(YString::FromInteger(k));
        names.push_back(name);
    }
}

} // namespace YAudioPluginVSTAdapterDetail

using namespace YAudioPluginVSTAdapterDetail;

YAudioPluginVSTAdapter::YAudioPluginVSTAdapter(vst2::HostCallback hostCallback, YAudioPlugin* newPlugin,
                                               int32_t uniqueId)
    : YVST2Effect(hostCallback, 1, 0),
      eventsBlock(new uint8_t[offsetof(vst2::VstEvents, events) +
                              sizeof(vst2::VstEvent*) * size_t(YOutgoingMIDIQueue::kCapacity)]),
      eventRecords(new vst2::VstMidiEvent[YOutgoingMIDIQueue::kCapacity]) {
    try {
        Attach(newPlugin, YString::ConstructAnsi("VST"));
        Construct(uniqueId);
    } catch (const YException& error) {
        ShowWarningBox(error.GetMessage());
    }
    GuardBorder("YAudioPluginVSTAdapter::CheckHostQuirks", [&] { CheckHostQuirks(); });
}

YAudioPluginVSTAdapter::~YAudioPluginVSTAdapter() {
    // The plug-in goes while the adapter is whole: what it sends the host on
    // its way out still finds the queues and the host callback.
    constexpr const char* kContext = "YAudioPluginVSTAdapter::~YAudioPluginVSTAdapter";
    GuardBorder(kContext, [&] {
        SetEditor(nullptr);
        editor.reset();
    });
    GuardBorder(kContext, [&] {
        if (plugin) plugin->Shutdown();
    });
    GuardBorder(kContext, [&] {
        std::unique_ptr<YAudioPlugin> owned = std::move(plugin);
        owned.reset();
    });
}

void YAudioPluginVSTAdapter::Construct(int32_t uniqueId) {
    YAudioPlugin* p = GetPlugin();
    if (!p) return;
    editor = std::make_unique<YVST2Editor>(*this);
    if (editor->GetWindow().CanOpen()) SetEditor(editor.get());
    effect.numParams = p->GetHostTable().GetHostParameterCount();
    hostVersion = GetHostVersion();
    char product[256] = {};
    CallHost(vst2::audioMasterGetProductString, 0, 0, product);
    product[255] = 0;
    hostProductName = YString::ConstructAnsi(product);
    static const YString dreamII = YString::ConstructAnsi("Dream II");
    notDreamII = !(hostProductName.Length() == dreamII.Length() &&
                   hostProductName.CompareNoCase(0, dreamII, 0, dreamII.Length()) == 0);

    YProcessingConfiguration& c = p->GetConfiguration();
    int32_t& maximum = p->GetOptions().defaultChannelCount;
    if (hostVersion <= kOldHostVersion && c.inputBusCount >= 1) maximum = std::min(maximum, int32_t(2));
    if (!YPluginConfiguration::IsSurroundEnabled() && !YPluginConfiguration::IsAmbisonicsEnabled())
        maximum = std::min(maximum, int32_t(2));
    maximum = std::max(maximum, int32_t(1));
    maximumChannels = maximum;
    const int32_t inputBuses = std::max(c.inputBusCount, int32_t(0));
    const int32_t outputBuses = std::max(p->GetOutputBusCount(), int32_t(0));
    for (int32_t b = 0; b < inputBuses; ++b) AddChannelNames(inputNames, p->GetInputName(b), maximum);
    for (int32_t b = 0; b < outputBuses; ++b) AddChannelNames(outputNames, p->GetOutputName(b), maximum);

    hostInputs = maximum * inputBuses;
    hostOutputs = maximum * outputBuses;
    fullConfiguration = true;
    SetChannelCounts(maximum, maximum);
    c.channelCount = maximum;

    effect.numInputs = hostInputs;
    if (hostVersion <= kAncientHostVersion && effect.numInputs < 2) effect.numInputs = 2;
    effect.numOutputs = hostOutputs;
    effect.uniqueID = uniqueId;
    effect.flags |= vst2::kFlagCanReplacing | vst2::kFlagProgramChunks;
    if (ReceivesMIDI() && (inputBuses == 0 || maximum == 0)) effect.flags |= vst2::kFlagIsSynth;
    // No block up to the scratch size allocates in the plug-in either.
    c.hostMaxBlockSize = std::max(c.hostMaxBlockSize, kScratchBlock);
    SizeScratch(kScratchBlock);
    ReportLatency(p->GetBlockRoad().GetReportedLatency());
}

bool YAudioPluginVSTAdapter::ReceivesMIDI() const {
    YAudioPlugin* p = GetPlugin();
    return p && (p->GetOptions().kindFlags1 & YPluginOptions::Kind1::kHandlesMIDI);
}

bool YAudioPluginVSTAdapter::SendsMIDI() const {
    YAudioPlugin* p = GetPlugin();
    return p && p->GetConfiguration().midiThru.load();
}

void YAudioPluginVSTAdapter::SizeScratch(int32_t samples) {
    YAudioPlugin* p = GetPlugin();
    if (!p) return;
    const YProcessingConfiguration& c = p->GetConfiguration();
    const int32_t stride = std::max(c.channelStride, maximumChannels);
    const size_t inputSlots = size_t(std::max(c.inputBusCount, int32_t(0)) * stride);
    const size_t outputSlots = size_t(std::max(p->GetOutputBusCount(), int32_t(1)) * stride);
    samples = std::max(samples, scratchBlock);
    if (inputScratch.size() < inputSlots * size_t(samples))
        inputScratch.assign(inputSlots * size_t(samples), 0);
    if (outputScratch.size() < outputSlots * size_t(samples))
        outputScratch.assign(outputSlots * size_t(samples), 0);
    scratchBlock = samples;
}

void YAudioPluginVSTAdapter::RunTimerIfDue() noexcept {
    const uint32_t now = YAudioPluginBase::Now();
    if (now - lastTimerTick < uint32_t(kTimerInterval)) return;
    lastTimerTick = now;
    OnTimer();
}

bool YAudioPluginVSTAdapter::HostIsOffline() {
    return GetCurrentProcessLevel() == vst2::kProcessLevelOffline && notDreamII;
}

// --- Configuration (UI thread) ---

void YAudioPluginVSTAdapter::setSampleRate(float rate) {
    RunTimerIfDue();
    GuardBorder("YAudioPluginVSTAdapter::setSampleRate", [&] {
        YVST2Effect::setSampleRate(rate);
        SetOffline(HostIsOffline());
        if (!(rate > 100.0f)) return;
        SetSampleRate(rate);
        ApplyChannelCounts(false);
        SizeScratch(scratchBlock);
    });
}

void YAudioPluginVSTAdapter::setBlockSize(int32_t size) {
    GuardBorder("YAudioPluginVSTAdapter::setBlockSize", [&] {
        YVST2Effect::setBlockSize(size);
        YAudioPlugin* p = GetPlugin();
        // A block beyond the scratch size: the plug-in and the scratch grow
        // now, on the UI thread, instead of in a block.
        if (!p || size <= scratchBlock || size > (1 << 16)) return;
        p->GetConfiguration().hostMaxBlockSize = size;
        SizeScratch(size);
        ApplyChannelCounts(false);
    });
}

void YAudioPluginVSTAdapter::resume() {
    RunTimerIfDue();
    GuardBorder("YAudioPluginVSTAdapter::resume", [&] {
        if ((effect.flags & vst2::kFlagIsSynth) || canDo("receiveVstMidiEvent") == 1)
            CallHost(vst2::audioMasterWantMidi, 0, 1);
        SetOffline(HostIsOffline());
        ApplyChannelCounts(false);
        SizeScratch(scratchBlock);
    });
}

bool YAudioPluginVSTAdapter::PinProperties(int32_t index, bool input, vst2::VstPinProperties* properties) {
    const std::vector<YString>& names = input ? inputNames : outputNames;
    if (!properties || index < 0 || size_t(index) >= names.size()) return false;
    CopyText(names[size_t(index)], properties->label, kPinLabelLength);
    switch (maximumChannels) {
    case 1:
        properties->flags = vst2::kPinIsActive;
        properties->arrangementType = vst2::kSpeakerArrMono;
        break;
    case 2:
        properties->flags = vst2::kPinIsActive | vst2::kPinIsStereo;
        properties->arrangementType = vst2::kSpeakerArrStereo;
        break;
    case 8:
        properties->flags = vst2::kPinIsActive | vst2::kPinUseSpeaker;
        properties->arrangementType = vst2::kSpeakerArr80Music;
        break;
    default:
        properties->flags = vst2::kPinIsActive | vst2::kPinUseSpeaker;
        properties->arrangementType = vst2::kSpeakerArrUserDefined;
        break;
    }
    return true;
}

bool YAudioPluginVSTAdapter::getInputProperties(int32_t index, vst2::VstPinProperties* properties) {
    return GuardBorder("YAudioPluginVSTAdapter::getInputProperties", false,
                       [&] { return PinProperties(index, true, properties); });
}

bool YAudioPluginVSTAdapter::getOutputProperties(int32_t index, vst2::VstPinProperties* properties) {
    return GuardBorder("YAudioPluginVSTAdapter::getOutputProperties", false,
                       [&] { return PinProperties(index, false, properties); });
}

bool YAudioPluginVSTAdapter::setSpeakerArrangement(vst2::VstSpeakerArrangement* inputs,
                                                   vst2::VstSpeakerArrangement* outputs) {
    return GuardBorder("YAudioPluginVSTAdapter::setSpeakerArrangement", false, [&] {
        YAudioPlugin* p = GetPlugin();
        if (!p || !inputs || !outputs) return false;
        const int32_t c = maximumChannels;
        const int32_t inputBuses = std::max(p->GetConfiguration().inputBusCount, int32_t(0));
        const int32_t outputBuses = std::max(p->GetOutputBusCount(), int32_t(0));
        if (inputs->numChannels < 0 || outputs->numChannels < 0 || inputs->numChannels > inputBuses * c ||
            outputs->numChannels > outputBuses * c)
            return false;
        hostInputs = inputBuses > 0 ? inputs->numChannels : 0;
        const int32_t inputsPerBus = inputBuses > 0 ? std::min(hostInputs, c) : 0;
        hostOutputs = outputs->numChannels;
        const int32_t outputsPerBus = std::max(std::min(hostOutputs, c), int32_t(1));
        fullConfiguration = hostInputs == inputBuses * c && hostOutputs == outputBuses * c;
        SetChannelCounts(inputsPerBus, outputsPerBus);
        return true;
    });
}

// --- State chunk (UI thread) ---

int32_t YAudioPluginVSTAdapter::getChunk(void** data, bool) {
    RunTimerIfDue();
    return GuardBorder("YAudioPluginVSTAdapter::getChunk", int32_t(0), [&] {
        chunk.reset();
        *data = nullptr;
        auto stream = std::make_unique<YMemoryStream>();
        if (!SaveSettingsChunk(*stream) || stream->GetSize() > kMaximumChunkSize || stream->GetSize() <= 0)
            return int32_t(0);
        chunk = std::move(stream);
        *data = const_cast<uint8_t*>(chunk->GetData());
        return int32_t(chunk->GetSize());
    });
}

int32_t YAudioPluginVSTAdapter::setChunk(void* data, int32_t size, bool) {
    RunTimerIfDue();
    return GuardBorder("YAudioPluginVSTAdapter::setChunk", int32_t(0), [&] {
        if (!data || size <= 0) return int32_t(0);
        // The host's bytes are read where they are; a refused chunk keeps the state.
        return LoadSettingsChunk(data, size) ? int32_t(1) : int32_t(0);
    });
}

// --- What the plug-in tells the host ---

void YAudioPluginVSTAdapter::BeginParameterEdit(int32_t index) {
    CallHost(vst2::audioMasterBeginEdit, index);
}

void YAudioPluginVSTAdapter::SetParameterAutomated(int32_t index, double value) {
    YAudioPlugin* p = GetPlugin();
    if (!p) return;
    std::atomic<int32_t>& echo = p->GetAutomation().EchoCounter();
    echo.fetch_add(1);
    setParameterAutomated(index, float(value));
    if (echo.fetch_sub(1) - 1 < 0) echo.store(0);
}

void YAudioPluginVSTAdapter::EndParameterEdit(int32_t index) {
    CallHost(vst2::audioMasterEndEdit, index);
}

void YAudioPluginVSTAdapter::ReportLatency(int32_t samples) {
    GuardBorder("YAudioPluginVSTAdapter::ReportLatency", [&] {
        YAudioPluginInterface::ReportLatency(samples);
        effect.initialDelay = samples;
        CallHost(vst2::audioMasterIOChanged);
    });
}

void YAudioPluginVSTAdapter::UpdateParameterNames() {
    GuardBorder("YAudioPluginVSTAdapter::UpdateParameterNames",
                [&] { CallHost(vst2::audioMasterUpdateDisplay); });
}

void YAudioPluginVSTAdapter::NotifyPresetChanged() {
    GuardBorder("YAudioPluginVSTAdapter::NotifyPresetChanged",
                [&] { CallHost(vst2::audioMasterUpdateDisplay); });
}

void YAudioPluginVSTAdapter::CopyText(const YString& text, char* target, int32_t maximum) {
    if (!target) return;
    const YBuffer bytes = ToAnsiBuffer(text, false);
    const int64_t count = std::min<int64_t>(bytes.GetSize(), maximum);
    if (count > 0) std::memcpy(target, bytes.GetData(), size_t(count));
    target[count > 0 ? count : 0] = 0;
}

bool YAudioPluginVSTAdapter::ChangeEditorSize(int32_t width, int32_t height) {
    return GuardBorder("YAudioPluginVSTAdapter::ChangeEditorSize", false,
                       [&] { return editor && editor->ChangeEditorSize(width, height) == 1; });
}
