#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "core/YString.h"
#include "hosts/vst2/YVST2Editor.h"
#include "hosts/vst2/YVST2Effect.h"
#include "hosts/vst2/YVST2MIDIInput.h"
#include "plugin/core/YAudioPluginInterface.h"
#include "plugin/core/YOutgoingMIDIQueue.h"

class YAudioPlugin;
class YMemoryStream;

// Makes one plug-in object available to a VST2 host as an effect record. The
// adapter answers the host's opcodes (YVST2Effect) and is the plug-in's host
// interface (YAudioPluginInterface); it owns the plug-in and its editor
// (YVST2Editor), offered with the has-editor flag while the product's GUI
// module exists.
// Host channels are copied into the adapter's scratch memory for every
// block that fits it, so the plug-in never writes a host input, and
// plug-in outputs that the host does not give go to scratch channels of
// their own instead of sharing a host output.
// Threads: processReplacing and processEvents on the host's audio thread
// (never allocate, never wait, never throw); setParameter and getParameter
// on any host thread (only try the parameter lock); everything else on the
// host's UI thread. The two MIDI queues hold a fixed number of events from
// construction and are only tried on the audio thread.
class YAudioPluginVSTAdapter final : public YVST2Effect, public YAudioPluginInterface {
public:
    // Samples per channel of the scratch memory made at construction; a
    // larger block size from the host makes it grow on the UI thread.
    static constexpr int32_t kScratchBlock = 4096;
    // Channel slots (buses x channels per bus) that a block can hand on.
    static constexpr int32_t kMaximumChannelSlots = 64;
    // Longest texts written into host buffers, terminator excluded: the
    // interface gives no lengths, so texts stay within what hosts provide.
    static constexpr int32_t kParameterTextLength = 24;
    static constexpr int32_t kProgramNameLength = 23;
    static constexpr int32_t kEffectNameLength = 31;
    static constexpr int32_t kVendorTextLength = 63;
    static constexpr int32_t kPinLabelLength = 63;
    static constexpr int32_t kKeyNameLength = 63;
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

    // The host's channel counts as the adapter accepts them.
    int32_t HostInputCount() const noexcept { return hostInputs; }
    int32_t HostOutputCount() const noexcept { return hostOutputs; }
    bool IsFullConfiguration() const noexcept { return fullConfiguration; }
    // The most channels per bus (C).
    int32_t MaximumChannels() const noexcept { return maximumChannels; }
    // Messages a MIDI queue dropped because it was full or busy.
    int64_t DroppedMIDIEvents() const noexcept { return incomingMIDI.Dropped() + outgoingMIDI.Dropped(); }

private:
    void Construct(int32_t uniqueId);
    // Whether the plug-in takes or sends MIDI.
    bool ReceivesMIDI() const;
    bool SendsMIDI() const;
    bool PinProperties(int32_t index, bool input, vst2::VstPinProperties* properties);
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
    void ScheduleIncomingMIDI(int32_t sampleFrames) noexcept;
    void ProcessChannels(float** inputs, float** outputs, int32_t sampleFrames) noexcept;
    void PassThrough(float** inputs, float** outputs, int32_t sampleFrames) noexcept;
    void SendOutgoingMIDI() noexcept;
    // Copies text as 8-bit characters, at most maximum of them, and a terminator.
    static void CopyText(const YString& text, char* target, int32_t maximum);

    // The last chunk handed to the host; valid until the next request.
    std::unique_ptr<YMemoryStream> chunk;
    YVST2MIDIInput incomingMIDI;
    YOutgoingMIDIQueue outgoingMIDI;
    // Raised after a message joined the outgoing queue, so that blocks
    // without outgoing MIDI do not touch its lock.
    std::atomic<bool> outgoingPending{false};
    // The events block handed to the host after a block, with its records.
    std::unique_ptr<uint8_t[]> eventsBlock;
    std::unique_ptr<vst2::VstMidiEvent[]> eventRecords;
    std::atomic<std::thread::id> audioThread{};
    int32_t hostVersion = 0;
    int32_t hostInputs = 0;
    int32_t hostOutputs = 0;
    int32_t maximumChannels = 2;
    bool fullConfiguration = true;
    bool notDreamII = true;
    std::vector<YString> inputNames;
    std::vector<YString> outputNames;
    // One scratch channel per channel slot of each direction.
    std::vector<float> inputScratch;
    std::vector<float> outputScratch;
    int32_t scratchBlock = 0;
    uint32_t lastTimerTick = 0;
    std::unique_ptr<YVST2Editor> editor;
};

// The framework's VST2 creation entry: the product's module object, the
// product plug-in and the adapter around it; null on failure.
extern "C" __attribute__((visibility("default"))) YVST2Effect*
YVST2DispatchCreateInstance(const char* productName, const char* category, int32_t uniqueId,
                            vst2::HostCallback host);
