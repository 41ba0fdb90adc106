#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

#include "hosts/aax/YAAXInterfaces.h"
#include "io/streams/YMemoryStream.h"
#include "plugin/core/YAudioPluginInterface.h"
#include "plugin/core/YOutgoingMIDIQueue.h"

class YAAXGUI;
class YAudioPlugin;
class YAudioPluginAAXAdapter;

// The algorithm context an AAX host hands to the process procedure: one
// pointer-sized entry per field, in the field order the component
// descriptions declare.
struct YAAXContext {
    float** inputs;                       // 0: main channels, then the side-chain channel
    const int32_t* sideChainIndex;        // 1: the side-chain channel's index in inputs
    float** outputs;                      // 2
    const int32_t* bufferLength;          // 3: samples in the block
    const int32_t* masterBypass;          // 4: the bypass packet (not read)
    aax::IMIDINode* midiInput;            // 5
    aax::IMIDINode* midiOutput;           // 6
    YAudioPluginAAXAdapter** privateData; // 7: written by ResetFieldData
};
static_assert(sizeof(YAAXContext) == 8 * sizeof(void*));

// Context field numbers.
namespace YAAXField {
constexpr aax::FieldIndex kInputs = 0;
constexpr aax::FieldIndex kSideChain = 1;
constexpr aax::FieldIndex kOutputs = 2;
constexpr aax::FieldIndex kBufferLength = 3;
constexpr aax::FieldIndex kMasterBypass = 4;
constexpr aax::FieldIndex kMIDIInput = 5;
constexpr aax::FieldIndex kMIDIOutput = 6;
constexpr aax::FieldIndex kPrivateData = 7;
} // namespace YAAXField

// Makes one plug-in object available to an AAX host. It is the effect's
// data model; audio reaches it through YAAXProcessCallback, which finds the
// adapter in each context's private data. Parameter ids are the decimal row
// of the plug-in's host parameter table, plus "MasterBypassID" for the
// plug-in's bypass. Chunk "Vand" holds the plug-in's whole state.
// Threads: Process (through the callback) on the host's audio thread; every
// other operation on its main thread. Parameter reads only try the
// parameter lock; the outgoing MIDI queue is fixed in size and the audio
// thread never waits for it.
class YAudioPluginAAXAdapter final : public aax::EffectParameters, public YAudioPluginInterface {
public:
    static constexpr const char* kMasterBypassId = "MasterBypassID";
    static constexpr aax::CTypeID kStateChunk = aax::FourCC("Vand");
    static constexpr aax::CTypeID kParameterChunk = aax::FourCC("elck");
    // Names handed to the host are cut to this many characters.
    static constexpr int32_t kNameLength = 32;
    // The longest block the plug-in is set up for; a longer one is processed
    // but may allocate.
    static constexpr int32_t kMaximumBlockSize = 4096;
    // Channel slots (buses x channels per bus) Process can hand on.
    static constexpr int32_t kMaximumChannelSlots = 256;

    // Takes ownership of plugin and sets it up for 44.1 kHz.
    explicit YAudioPluginAAXAdapter(YAudioPlugin* plugin);
    ~YAudioPluginAAXAdapter() override;

    // --- aax::EffectParameters ---
    aax::Result EffectInit() override;
    // Applies the host's stem formats and reports the latency: the
    // controller's answer, 0 after an exception.
    aax::Result PreparePlugin();
    aax::Result NotificationReceived(aax::CTypeID type, const void* data, uint32_t size) override;
    aax::Result ResetFieldData(aax::FieldIndex field, void* data, uint32_t size) override;
    aax::Result GetParameterName(aax::ParamID id, aax::TextObject* name) override;
    aax::Result GetParameterNameOfLength(aax::ParamID id, aax::TextObject* name, int32_t length) override;
    aax::Result GetParameterDefaultNormalizedValue(aax::ParamID id, double* value) override;
    aax::Result GetParameterStringFromValue(aax::ParamID id, double value, aax::TextObject* text,
                                            int32_t maximumLength) override;
    aax::Result GetParameterNormalizedValue(aax::ParamID id, double* value) override;
    aax::Result SetParameterNormalizedValue(aax::ParamID id, double value) override;
    aax::Result SetParameterNormalizedRelative(aax::ParamID id, double change) override;
    aax::Result UpdateParameterNormalizedValue(aax::ParamID id, double value,
                                               aax::UpdateSource source) override;
    aax::Result GetNumberOfChunks(int32_t* count) const override;
    aax::Result GetChunkIDFromIndex(int32_t index, aax::CTypeID* id) const override;
    aax::Result GetChunkSize(aax::CTypeID id, uint32_t* size) override;
    aax::Result GetChunk(aax::CTypeID id, aax::Chunk* chunk) override;
    aax::Result SetChunk(aax::CTypeID id, const aax::Chunk* chunk) override;

    // --- YAudioPluginInterface ---
    void BeginParameterEdit(int32_t index) override;
    void SetParameterAutomated(int32_t index, double value) override;
    void EndParameterEdit(int32_t index) override;
    void SendBypassAutomation() override;
    // Any thread; on the audio thread it never waits (a busy or full queue
    // drops the message and counts it).
    void GenerateMIDIEvent(int32_t offset, const uint8_t* event) override;
    void ReportLatency(int32_t samples) override;
    // A gesture of the editor: kinds 0 (press), 1 and 2 (press of another
    // button), 3 (release), 4 and 5 (release of another button) reach the
    // registered view's container as parameter clicks with the modifier
    // keys it reports, the other buttons with the secondary bit. Kind 4 is
    // the framework's menu request, whose press reaches the container
    // through OpenHostParameterMenu, so it passes nothing here. Every kind
    // then goes to the base's gesture handling. Never waits for the
    // parameter lock: while it is busy the container hears nothing.
    void TouchAutomation(int32_t index, int32_t kind) override;
    // A press of another button on a parameter's control: the container's
    // parameter click with the secondary bit; true when the host took it.
    bool OpenHostParameterMenu(int32_t index, const YTouchGesture& gesture) override;
    // Asks the registered view's container for the size; false without a
    // view or contents, or while the view is embedded.
    bool ChangeEditorSize(int32_t width, int32_t height) override;

    // The editor view the host shows: the view registers when it gets its
    // adapter and unregisters when it goes. One view at a time.
    void RegisterView(YAAXGUI* view) noexcept { registeredView = view; }
    void UnregisterView(YAAXGUI* view) noexcept {
        if (registeredView == view) registeredView = nullptr;
    }
    YAAXGUI* GetView() const noexcept { return registeredView; }
    // Held while the view is embedded or a size request runs.
    std::atomic<int32_t>& ResizeGuard() noexcept { return resizeGuard; }

    // One host block. Audio thread: never allocates, waits or throws.
    void Process(YAAXContext& context) noexcept;
    bool Constructed() const noexcept { return constructed; }
    int32_t InputChannels() const noexcept { return inputChannels; }
    int32_t OutputChannels() const noexcept { return outputChannels; }
    int64_t DroppedMIDIEvents() const noexcept { return outgoingMIDI.Dropped(); }
    // The transport as the host reports it, into the interface's record.
    // Audio thread.
    void GetPlaybackInfo() noexcept;

private:
    // The host row of a parameter id; -1 for the master bypass and for ids
    // that are not decimal rows.
    static int32_t RowOf(aax::ParamID id) noexcept;
    static bool IsMasterBypass(aax::ParamID id) noexcept;
    aax::Parameter* FindParameter(aax::ParamID id) noexcept;
    // A row's parameter read under a try-lock of the parameter lock; false
    // when the lock is busy or the row is not in the table.
    template <typename Read> bool ReadRow(int32_t row, Read&& read) const;

    int32_t sdkChunkCount = 1;
    YMemoryStream chunkStream;
    // The size of the state chunk that GetChunkSize last announced.
    int64_t announcedChunkSize = -1;
    int32_t inputChannels = 2;
    int32_t outputChannels = 2;
    bool constructed = false;
    std::atomic<std::thread::id> audioThread{};
    YAAXGUI* registeredView = nullptr;
    std::atomic<int32_t> resizeGuard{0};
    YOutgoingMIDIQueue outgoingMIDI;
};

// The framework's creation entry (8-bit texts): the adapter around a new
// product plug-in, or null.
aax::EffectParameters* YAAXDispatchCreateInstance(const char* productName, const char* category);

// The native process procedure: each context's adapter processes its block.
void YAAXProcessCallback(void* const* first, void* const* end);
