// The VST2 adapter's construction, configuration (pins, speakers, rate,
// resume), state chunk and what the plug-in tells the host; the block is in
// YAudioPluginVSTAdapter_Process.cpp, the parameters and names in
// YAudioPluginVSTAdapter_Parameters.cpp.
#include "hosts/vst2/YAudioPluginVSTAdapter.h"

#include <algorithm>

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

} // namespace YAudioPluginVSTAdapterDetail

using namespace YAudioPluginVSTAdapterDetail;

// A YException from attaching or building ends in a warning box and the object still comes into
// being, possibly without a usable plug-in. That is why the methods below test GetPlugin() before
// using it.
YAudioPluginVSTAdapter::YAudioPluginVSTAdapter(vst2::HostCallback hostCallback, YAudioPlugin* newPlugin,
                                               int32_t uniqueId)
    : YVST2Effect(hostCallback, 1, 0) {
    try {
        // Attach has to come first, because Construct gets the plug-in through GetPlugin() and
        // returns at once if there is none.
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
        // The base lets go of its editor pointer before the editor is deleted, so it never points
        // to a destroyed object.
        SetEditor(nullptr);
        editor.reset();
    });
    GuardBorder(kContext, [&] {
        // Shutdown runs while the plugin member is still set, so a call back into the adapter can
        // still reach the plug-in.
        if (plugin) plugin->Shutdown();
    });
    GuardBorder(kContext, [&] {
        // Moving the pointer out empties the member before the plug-in's destructor runs. The
        // destructor therefore works on an object that the adapter no longer refers to.
        std::unique_ptr<YAudioPlugin> owned = std::move(plugin);
        owned.reset();
    });
}

// Fills the effect structure the host reads. The order matters: the host version and product name
// come first, then the channel limit, then the pin counts and flags that depend on it, and the
// latency last.
void YAudioPluginVSTAdapter::Construct(int32_t uniqueId) {
    YAudioPlugin* p = GetPlugin();
    if (!p) return;
    editor = std::make_unique<YVST2Editor>(*this);
    // An editor whose window cannot open is kept but not registered with the base.
    if (editor->GetWindow().CanOpen()) SetEditor(editor.get());
    effect.numParams = p->GetHostTable().GetHostParameterCount();
    hostVersion = GetHostVersion();
    // Zeroed beforehand, so a host that does not answer leaves an empty name. The last byte is set
    // to 0 again after the call, in case the host fills the whole buffer.
    char product[256] = {};
    CallHost(vst2::audioMasterGetProductString, 0, 0, product);
    product[255] = 0;
    hostProductName = YString::ConstructAnsi(product);
    static const YString dreamII = YString::ConstructAnsi("Dream II");
    // The whole name has to match, in any case: "dream ii" counts, while a longer name that only
    // begins this way fails the length test.
    notDreamII = !(hostProductName.Length() == dreamII.Length() &&
                   hostProductName.CompareNoCase(0, dreamII, 0, dreamII.Length()) == 0);

    YProcessingConfiguration& c = p->GetConfiguration();
    // A reference, so the limits below are written back into the plug-in's options. With a default
    // of 8 and surround enabled, a host at version 2299 and an input bus give 2, a host at 2400
    // leaves 8, and a default of 0 ends as 1.
    int32_t& maximum = p->GetOptions().defaultChannelCount;
    if (hostVersion <= kOldHostVersion && c.inputBusCount >= 1) maximum = std::min(maximum, int32_t(2));
    if (!YPluginConfiguration::IsSurroundEnabled() && !YPluginConfiguration::IsAmbisonicsEnabled())
        maximum = std::min(maximum, int32_t(2));
    maximum = std::max(maximum, int32_t(1));
    // The offer has to be made before the pin counts are read from channels further down.
    channels.Offer(*p, maximum);
    SetChannelCounts(maximum, maximum);
    c.channelCount = maximum;

    effect.numInputs = channels.HostInputCount();
    if (hostVersion <= kAncientHostVersion && effect.numInputs < 2) effect.numInputs = 2;
    effect.numOutputs = channels.HostOutputCount();
    effect.uniqueID = uniqueId;
    effect.flags |= vst2::kFlagCanReplacing | vst2::kFlagProgramChunks;
    // A plug-in that takes MIDI and has no input bus is announced as a synth; resume() reads this
    // flag again.
    if (ReceivesMIDI() && c.inputBusCount <= 0) effect.flags |= vst2::kFlagIsSynth;
    // No block up to the scratch size allocates in the plug-in either.
    c.hostMaxBlockSize = std::max(c.hostMaxBlockSize, kScratchBlock);
    SizeScratch(kScratchBlock);
    ReportLatency(p->GetBlockRoad().GetReportedLatency());
}

// Reads the plug-in's option bit on each call and answers false without a plug-in.
bool YAudioPluginVSTAdapter::ReceivesMIDI() const {
    YAudioPlugin* p = GetPlugin();
    return p && (p->GetOptions().kindFlags1 & YPluginOptions::Kind1::kHandlesMIDI);
}

bool YAudioPluginVSTAdapter::SendsMIDI() const {
    YAudioPlugin* p = GetPlugin();
    return p && p->GetConfiguration().midiThru.load();
}

// Sizes the buffers for the largest channel count on offer, not the current one, so a later change
// of channels finds enough room.
void YAudioPluginVSTAdapter::SizeScratch(int32_t samples) {
    if (YAudioPlugin* p = GetPlugin()) channelMap.Size(*p, channels.MaximumChannels(), samples);
}

void YAudioPluginVSTAdapter::RunTimerIfDue() noexcept {
    const uint32_t now = YAudioPluginBase::Now();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32. The
    // new tick is stored before OnTimer, so a nested call from there returns here.
    if (now - lastTimerTick < uint32_t(kTimerInterval)) return;
    lastTimerTick = now;
    OnTimer();
}

// An offline process level from the host named Dream II is not believed, so that host counts as
// running in real time.
bool YAudioPluginVSTAdapter::HostIsOffline() {
    return GetCurrentProcessLevel() == vst2::kProcessLevelOffline && notDreamII;
}

// --- Configuration (UI thread) ---

void YAudioPluginVSTAdapter::setSampleRate(float rate) {
    RunTimerIfDue();
    GuardBorder("YAudioPluginVSTAdapter::setSampleRate", [&] {
        YVST2Effect::setSampleRate(rate);
        SetOffline(HostIsOffline());
        // Written as a negation so that NaN is refused too. By now the base has the rate and the
        // offline state is updated; only the plug-in's rate and the buffers stay as they were.
        if (!(rate > 100.0f)) return;
        SetSampleRate(rate);
        ApplyChannelCounts(false);
        // Keeps the block size and sizes the buffers again after rate and channels have been
        // applied.
        SizeScratch(channelMap.Block());
    });
}

// The base learns every size, but the buffers only grow: a size up to the current one changes
// nothing, and one above 65536 is not prepared for. The plug-in's maximum is set before the
// channel counts are applied again.
void YAudioPluginVSTAdapter::setBlockSize(int32_t size) {
    GuardBorder("YAudioPluginVSTAdapter::setBlockSize", [&] {
        YVST2Effect::setBlockSize(size);
        YAudioPlugin* p = GetPlugin();
        // A block beyond the scratch size: the plug-in and the scratch grow
        // now, on the UI thread, instead of in a block.
        if (!p || size <= channelMap.Block() || size > (1 << 16)) return;
        p->GetConfiguration().hostMaxBlockSize = size;
        SizeScratch(size);
        ApplyChannelCounts(false);
    });
}

void YAudioPluginVSTAdapter::resume() {
    RunTimerIfDue();
    GuardBorder("YAudioPluginVSTAdapter::resume", [&] {
        // MIDI is requested for a synth and also for an effect whose canDo answers 1.
        if ((effect.flags & vst2::kFlagIsSynth) || canDo("receiveVstMidiEvent") == 1)
            CallHost(vst2::audioMasterWantMidi, 0, 1);
        SetOffline(HostIsOffline());
        ApplyChannelCounts(false);
        SizeScratch(channelMap.Block());
    });
}

bool YAudioPluginVSTAdapter::getInputProperties(int32_t index, vst2::VstPinProperties* properties) {
    return GuardBorder("YAudioPluginVSTAdapter::getInputProperties", false,
                       [&] { return channels.PinProperties(index, true, properties); });
}

bool YAudioPluginVSTAdapter::getOutputProperties(int32_t index, vst2::VstPinProperties* properties) {
    return GuardBorder("YAudioPluginVSTAdapter::getOutputProperties", false,
                       [&] { return channels.PinProperties(index, false, properties); });
}

// Hands the channel totals and the bus counts, with negative counts taken as 0, to
// channels.Arrange, which answers with counts per bus. If it finds no arrangement the result is
// false and the current counts stay.
bool YAudioPluginVSTAdapter::setSpeakerArrangement(vst2::VstSpeakerArrangement* inputs,
                                                   vst2::VstSpeakerArrangement* outputs) {
    return GuardBorder("YAudioPluginVSTAdapter::setSpeakerArrangement", false, [&] {
        YAudioPlugin* p = GetPlugin();
        if (!p || !inputs || !outputs) return false;
        const std::optional<YVST2Channels::PerBus> perBus =
            channels.Arrange(inputs->numChannels, outputs->numChannels,
                             std::max(p->GetConfiguration().inputBusCount, int32_t(0)),
                             std::max(p->GetOutputBusCount(), int32_t(0)));
        if (!perBus) return false;
        SetChannelCounts(perBus->inputs, perBus->outputs);
        return true;
    });
}

// --- State chunk (UI thread) ---

int32_t YAudioPluginVSTAdapter::getChunk(void** data, bool) {
    RunTimerIfDue();
    return GuardBorder("YAudioPluginVSTAdapter::getChunk", int32_t(0), [&] {
        // The previous chunk is dropped first, so a failed save leaves neither old bytes nor a
        // pointer to them.
        chunk.reset();
        *data = nullptr;
        auto stream = std::make_unique<YMemoryStream>();
        if (!SaveSettingsChunk(*stream) || stream->GetSize() > kMaximumChunkSize || stream->GetSize() <= 0)
            return int32_t(0);
        // The member keeps the bytes alive after the return, because the host only gets a pointer.
        // That pointer holds until the next getChunk or the end of the adapter.
        chunk = std::move(stream);
        *data = const_cast<uint8_t*>(chunk->GetData());
        return int32_t(chunk->GetSize());
    });
}

// The last argument is ignored, as in getChunk, so the settings are loaded whole whichever kind of
// chunk the host names.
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
    // Raised around the call because the host may answer with a parameter change before it
    // returns; the count marks that change as an echo of the plug-in's own.
    echo.fetch_add(1);
    setParameterAutomated(index, float(value));
    // fetch_sub returns the old value: 1 leaves 0 and is fine, while 0 would leave -1 and is set
    // back to 0, so the count does not stay negative.
    if (echo.fetch_sub(1) - 1 < 0) echo.store(0);
}

void YAudioPluginVSTAdapter::EndParameterEdit(int32_t index) {
    CallHost(vst2::audioMasterEndEdit, index);
}

void YAudioPluginVSTAdapter::ReportLatency(int32_t samples) {
    GuardBorder("YAudioPluginVSTAdapter::ReportLatency", [&] {
        YAudioPluginInterface::ReportLatency(samples);
        // Stored before the host is told, so a host that reads the delay during the call already
        // finds the new one.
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

bool YAudioPluginVSTAdapter::ChangeEditorSize(int32_t width, int32_t height) {
    // Without an editor the answer is false, and of the editor's results only 1 counts as success.
    return GuardBorder("YAudioPluginVSTAdapter::ChangeEditorSize", false,
                       [&] { return editor && editor->ChangeEditorSize(width, height) == 1; });
}
