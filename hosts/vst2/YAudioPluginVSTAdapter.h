#pragma once
#include <cstdint>
#include <memory>

#include "core/YString.h"
#include "hosts/vst2/YVST2ChannelMap.h"
#include "hosts/vst2/YVST2Channels.h"
#include "hosts/vst2/YVST2Editor.h"
#include "hosts/vst2/YVST2Effect.h"
#include "hosts/vst2/YVST2MIDIEvents.h"
#include "plugin/core/YAudioPluginInterface.h"

class YAudioPlugin;
class YMemoryStream;

// Makes one plug-in object available to a VST2 host as an effect record. The
// adapter answers the host's opcodes (YVST2Effect) and is the plug-in's host
// interface (YAudioPluginInterface); it owns the plug-in and its editor
// (YVST2Editor), offered with the has-editor flag while the product's GUI
// module exists. Its parts: the channels the host sees and arranged are
// YVST2Channels, the mapping of a block's channels through scratch memory
// YVST2ChannelMap, the MIDI both ways YVST2MIDIEvents, the texts written
// into host buffers YVST2Texts.
// Threads: processReplacing and processEvents on the host's audio thread
// (never allocate, never wait, never throw); setParameter and getParameter
// on any host thread (only try the parameter lock); everything else on the
// host's UI thread.
class YAudioPluginVSTAdapter final : public YVST2Effect, public YAudioPluginInterface {
public:
    // Samples per channel of the scratch memory made at construction.
    static constexpr int32_t kScratchBlock = YVST2ChannelMap::kScratchBlock;
    // The largest chunk setChunk reads.
    static constexpr int64_t kMaximumChunkSize = int64_t(64) << 20;
    static constexpr int32_t kVendorVersion = 0x20800;
    // The time information the adapter asks for with every block.
    static constexpr int32_t kTimeRequest = 0x3EC7;

    // Takes ownership of plugin, attaches it with the host name "VST" and
    // fills the effect record. A YException of the set-up is shown in the
    // warning box and leaves the adapter with what was done before it.
    YAudioPluginVSTAdapter(vst2::HostCallback host, YAudioPlugin* plugin, int32_t uniqueId);
    ~YAudioPluginVSTAdapter() override;

    // --- Opcodes (YAudioPluginVSTAdapter.cpp) ---
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t size) override;
    void resume() override;
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t size, bool isPreset) override;
    bool getInputProperties(int32_t index, vst2::VstPinProperties* properties) override;
    bool getOutputProperties(int32_t index, vst2::VstPinProperties* properties) override;
    bool setSpeakerArrangement(vst2::VstSpeakerArrangement* inputs,
                               vst2::VstSpeakerArrangement* outputs) override;

    // --- Parameters, names and can-do (YAudioPluginVSTAdapter_Parameters.cpp) ---
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void getParameterName(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* text) override;
    // The plug-in's own conversion of its value texts, set at once as
    // setParameter does but at full precision.
    bool string2parameter(int32_t index, char* text) override;
    void getProgramName(char* name) override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return kVendorVersion; }
    int32_t canDo(const char* text) override;
    bool getMidiKeyName(int32_t channel, vst2::MidiKeyName* key) override;

    // The instance's own queue, which its timer drains.
    YPendingEventQueue* CallQueue() noexcept override { return &pendingEvents; }

    // --- The block (YAudioPluginVSTAdapter_Process.cpp); audio thread ---
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    // Queues the MIDI events of the block (other types are dropped); 1.
    int32_t processEvents(vst2::VstEvents* events) override;

    // --- YAudioPluginInterface ---
    void BeginParameterEdit(int32_t index) override;
    void SetParameterAutomated(int32_t index, double value) override;
    void EndParameterEdit(int32_t index) override;
    void SendBypassAutomation() override {}
    // Queues a message for the host; sent after the block. Any thread; on
    // the audio thread it never waits, and a full queue drops the message.
    void GenerateMIDIEvent(int32_t offset, const uint8_t* event) override;
    void ReportLatency(int32_t samples) override;
    void UpdateParameterNames() override;
    void NotifyPresetChanged() override;
    // Through the host's audioMasterSizeWindow only.
    bool ChangeEditorSize(int32_t width, int32_t height) override;

    // The channels the host sees and arranged.
    const YVST2Channels& Channels() const noexcept { return channels; }
    // Messages a MIDI queue dropped because it was full or busy.
    int64_t DroppedMIDIEvents() const noexcept { return midiEvents.Dropped(); }

private:
    void Construct(int32_t uniqueId);
    // Whether the plug-in takes or sends MIDI.
    bool ReceivesMIDI() const;
    bool SendsMIDI() const;
    // The interface's 100 ms work (gestures the plug-in left open, latency
    // reports): without an editor no host tick drives it, so the host's
    // UI-thread calls run it when it is due.
    void RunTimerIfDue() noexcept;
    // Offline when the host renders offline, unless it is Dream II.
    bool HostIsOffline();
    // Sizes the scratch memory for blocks of samples. UI thread.
    void SizeScratch(int32_t samples);
    // The parts of processReplacing.
    void ReadTransport() noexcept;
    void ProcessChannels(float** inputs, float** outputs, int32_t sampleFrames) noexcept;

    // The last chunk handed to the host; valid until the next request.
    std::unique_ptr<YMemoryStream> chunk;
    YVST2MIDIEvents midiEvents;
    YVST2Channels channels;
    YVST2ChannelMap channelMap;
    int32_t hostVersion = 0;
    bool notDreamII = true;
    uint32_t lastTimerTick = 0;
    std::unique_ptr<YVST2Editor> editor;
};

// The framework's VST2 creation entry: the product's module object, the
// product plug-in and the adapter around it; null on failure.
extern "C" __attribute__((visibility("default"))) YVST2Effect*
YVST2DispatchCreateInstance(const char* productName, const char* category, int32_t uniqueId,
                            vst2::HostCallback host);
