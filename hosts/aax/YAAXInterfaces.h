#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Our own declarations of what the AAX adapter needs of an AAX host: result
// codes, four-character ids, text objects, parameters with their manager and
// packet dispatcher, the effect-parameters base the adapter derives from, the
// controller and transport a host hands to it, chunk records, MIDI nodes and
// the collection, descriptors and property maps that describe the effect.
// No AAX binary is built from them: no AAX SDK or Linux AAX host exists, so
// they are what the tests' fake host drives.
namespace aax {

using Result = int32_t;
constexpr Result AAX_SUCCESS = 0;
constexpr Result AAX_ERROR_INVALID_PARAMETER_ID = -20001;
constexpr Result AAX_ERROR_NULL_OBJECT = -20004;
constexpr Result AAX_ERROR_INVALID_CHUNK_INDEX = -20006;
constexpr Result AAX_ERROR_INCORRECT_CHUNK_SIZE = -20008;

using CTypeID = uint32_t;
// Four characters read as a big-endian 32-bit number.
constexpr CTypeID FourCC(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

using ParamID = const char*;
using FieldIndex = int32_t;
// Layout index x 65536 + channel count.
using StemFormat = uint32_t;
constexpr StemFormat kStemFormatNone = 0xFF9C0000;
constexpr int32_t StemChannelCount(StemFormat format) {
    return int32_t(format & 0xFFFF);
}

// The host's text object: 8-bit text.
class TextObject {
public:
    void Set(const char* text) { value = text ? text : ""; }
    const std::string& Get() const noexcept { return value; }

private:
    std::string value;
};

// A chunk as hosts keep it: this header, then size bytes of data. A host
// allocates the record for the size GetChunkSize announced.
struct Chunk {
    int32_t size = 0;
    int32_t version = 0;
    CTypeID chunkId = 0;
    char name[32] = {};
    uint8_t* Data() noexcept { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* Data() const noexcept { return reinterpret_cast<const uint8_t*>(this + 1); }
};

// One MIDI message of a node's buffer (16 bytes).
struct MIDIPacket {
    uint32_t timestamp = 0;
    uint32_t length = 0;
    uint8_t data[4] = {};
    uint8_t isImmediate = 0;
    uint8_t padding[3] = {};
};
static_assert(sizeof(MIDIPacket) == 16);

struct MIDIStream {
    uint32_t bufferSize = 0;
    const MIDIPacket* buffer = nullptr;
};

// A MIDI node of an algorithm context. Audio thread.
class IMIDINode {
public:
    virtual const MIDIStream* GetNodeBuffer() const = 0;
    virtual Result PostMIDIPacket(const MIDIPacket* packet) = 0;

protected:
    ~IMIDINode() = default;
};

// What the host offers the effect's data model. Main thread.
class IController {
public:
    virtual Result GetSampleRate(double* rate) const = 0;
    virtual Result GetInputStemFormat(StemFormat* format) const = 0;
    virtual Result GetOutputStemFormat(StemFormat* format) const = 0;
    virtual Result SetSignalLatency(int32_t samples) = 0;
    // Automation: a gesture's begin and end, and a value the host records
    // and then hands back through UpdateParameterNormalizedValue.
    virtual Result TouchParameter(ParamID id) = 0;
    virtual Result ReleaseParameter(ParamID id) = 0;
    virtual Result PostSetValueRequest(ParamID id, double value) = 0;
    // A dispatched packet: the bytes go to the context field.
    virtual Result PostPacket(FieldIndex field, const void* data, uint32_t size) = 0;

protected:
    ~IController() = default;
};

// The host's transport, asked from the audio thread.
class ITransport {
public:
    virtual Result GetCurrentNativeSampleLocation(int64_t* samples) const = 0;
    virtual Result GetCurrentTempo(double* bpm) const = 0;
    // In ticks of 960000 per quarter note.
    virtual Result GetCurrentTickPosition(int64_t* ticks) const = 0;
    virtual Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) const = 0;
    virtual Result GetCurrentLoopPosition(bool* looping, int64_t* startTick, int64_t* endTick) const = 0;
    virtual Result IsTransportPlaying(bool* playing) const = 0;

protected:
    ~ITransport() = default;
};

// A host-visible parameter: a normalized value over a linear taper
// (0 .. 1 here), or a two-state switch.
class Parameter {
public:
    Parameter(std::string id, std::string name, double defaultValue, bool automatable, bool twoState);

    const std::string& Id() const noexcept { return id; }
    const std::string& Name() const noexcept { return name; }
    double GetNormalizedValue() const noexcept { return value; }
    // Clamped to 0 .. 1; a switch takes 0 or 1. Non-finite values are refused.
    // Answers whether the value changed.
    bool SetNormalizedValue(double normalized) noexcept;
    double GetDefaultNormalizedValue() const noexcept { return defaultValue; }
    bool Automatable() const noexcept { return automatable; }
    bool TwoState() const noexcept { return twoState; }
    void SetNumberOfSteps(int32_t count) noexcept { steps = count; }
    int32_t GetNumberOfSteps() const noexcept { return steps; }
    void SetDiscrete(bool on) noexcept { discrete = on; }
    bool Discrete() const noexcept { return discrete; }
    // The display's text for a normalized value: three decimals, or the
    // switch texts "bypass" and "on".
    std::string ValueString(double normalized) const;
    // The linear taper's normalized value for a real value between minimum
    // and maximum; 0.5 when they are equal.
    static double TaperToNormalized(double real, double minimum, double maximum) noexcept;

private:
    std::string id;
    std::string name;
    double defaultValue;
    double value;
    int32_t steps;
    bool automatable;
    bool twoState;
    bool discrete;
};

// The parameters of an effect in the order they were added.
class ParameterManager {
public:
    void Add(std::unique_ptr<Parameter> parameter);
    Parameter* Find(ParamID id) const noexcept;
    int32_t Count() const noexcept { return int32_t(parameters.size()); }
    Parameter* At(int32_t index) const noexcept;

private:
    std::vector<std::unique_ptr<Parameter>> parameters;
};

// Posts a registered parameter's value to a context field whenever it changed.
class PacketDispatcher {
public:
    void RegisterPacket(ParamID id, FieldIndex field);
    void SetDirty(ParamID id) noexcept;
    // Posts every dirty packet's value (4 bytes: 0 or 1 for a switch, else
    // the value as a 32-bit float) through the controller.
    void Dispatch(const ParameterManager& parameters, IController& controller);

private:
    struct Packet {
        std::string id;
        FieldIndex field;
        bool dirty;
    };
    std::vector<Packet> packets;
};

// Where an update comes from.
enum class UpdateSource : int32_t { kUnspecified = 0, kClient = 1, kHost = 2 };

// The effect's data model: parameters, chunks and notifications on the
// host's main thread. The base offers the parameter chunk "elck" (every
// parameter's id and value).
class EffectParameters {
public:
    EffectParameters() = default;
    EffectParameters(const EffectParameters&) = delete;
    EffectParameters& operator=(const EffectParameters&) = delete;
    virtual ~EffectParameters() = default;

    // The host hands over its controller and transport, then EffectInit runs.
    Result Initialize(IController* controller, ITransport* transport);
    virtual Result EffectInit() { return AAX_SUCCESS; }
    virtual Result NotificationReceived(CTypeID type, const void* data, uint32_t size);
    virtual Result ResetFieldData(FieldIndex field, void* data, uint32_t size);

    Result GetNumberOfParameters(int32_t* count) const;
    virtual Result GetParameterName(ParamID id, TextObject* name);
    virtual Result GetParameterNameOfLength(ParamID id, TextObject* name, int32_t length);
    virtual Result GetParameterDefaultNormalizedValue(ParamID id, double* value);
    virtual Result GetParameterStringFromValue(ParamID id, double value, TextObject* text,
                                               int32_t maximumLength);
    virtual Result GetParameterNormalizedValue(ParamID id, double* value);
    // Sets the parameter and asks the host to record the value.
    virtual Result SetParameterNormalizedValue(ParamID id, double value);
    virtual Result SetParameterNormalizedRelative(ParamID id, double change);
    // The host's answer to a set request, or its own automation: the
    // parameter stores the value, its packet is marked dirty and the change
    // counter grows when the value changed.
    virtual Result UpdateParameterNormalizedValue(ParamID id, double value, UpdateSource source);
    Result TouchParameter(ParamID id);
    Result ReleaseParameter(ParamID id);

    virtual Result GetNumberOfChunks(int32_t* count) const;
    virtual Result GetChunkIDFromIndex(int32_t index, CTypeID* id) const;
    virtual Result GetChunkSize(CTypeID id, uint32_t* size);
    virtual Result GetChunk(CTypeID id, Chunk* chunk);
    virtual Result SetChunk(CTypeID id, const Chunk* chunk);

    // Posts the dirty packets (the host calls it before each block).
    void DispatchPackets();
    int32_t GetChangeCounter() const noexcept { return changeCounter; }
    IController* HostController() const noexcept { return hostController; }
    ITransport* HostTransport() const noexcept { return hostTransport; }
    ParameterManager& Parameters() noexcept { return parameters; }
    PacketDispatcher& Dispatcher() noexcept { return dispatcher; }

private:
    std::vector<uint8_t> ParameterChunk() const;

    IController* hostController = nullptr;
    ITransport* hostTransport = nullptr;
    ParameterManager parameters;
    PacketDispatcher dispatcher;
    int32_t changeCounter = 0;
    // The size of the parameter chunk that GetChunkSize last announced.
    int64_t announcedChunkSize = -1;
};

// --- The editor view ---

// What kind of native window a view container holds. Our layer's X11
// window takes the number of the Win32 window on other systems.
enum class ViewContainerType : int32_t { kNull = 0, kX11Window = 3 };

// A view size in pixels as AAX hosts give it: vertical, then horizontal.
struct Point {
    float vert = 0;
    float horz = 0;
};

// Modifier bit a host reads as the secondary mouse button.
constexpr uint32_t kModifierSecondaryButton = 0x10;

// The host's container of an effect's view: its native window (for
// kX11Window the X window id), the modifier keys held now, size requests of
// the view, and the parameter clicks a host turns into automation gestures
// or its own parameter menu. Main thread.
class IViewContainer {
public:
    virtual int32_t GetType() = 0;
    virtual void* GetPtr() = 0;
    virtual Result GetModifiers(uint32_t* modifiers) = 0;
    virtual Result SetViewSize(const Point& size) = 0;
    virtual Result HandleParameterMouseDown(ParamID id, uint32_t modifiers) = 0;
    virtual Result HandleParameterMouseUp(ParamID id, uint32_t modifiers) = 0;

protected:
    ~IViewContainer() = default;
};

// An effect's editor view as a host drives it: the host hands over the
// effect's data model (Initialize, which makes the contents), then its view
// container (SetViewContainer, which embeds the view; null takes it out),
// asks the view's size and wakes its timer. Main thread.
class EffectGUI {
public:
    EffectGUI() = default;
    EffectGUI(const EffectGUI&) = delete;
    EffectGUI& operator=(const EffectGUI&) = delete;
    virtual ~EffectGUI() = default;

    Result Initialize(EffectParameters* effect);
    Result SetViewContainer(IViewContainer* container);
    virtual Result GetViewSize(Point* size) const = 0;
    virtual Result Draw() { return AAX_SUCCESS; }
    virtual Result TimerWakeup() { return AAX_SUCCESS; }
    virtual Result ParameterUpdated(ParamID) { return AAX_SUCCESS; }

protected:
    virtual void CreateViewContents() = 0;
    virtual void CreateViewContainer() = 0;
    virtual void DeleteViewContainer() = 0;
    EffectParameters* GetEffectParameters() const noexcept { return effectParameters; }
    IViewContainer* GetViewContainer() const noexcept { return viewContainer; }

private:
    EffectParameters* effectParameters = nullptr;
    IViewContainer* viewContainer = nullptr;
};

// --- Descriptions ---

// The native process procedure: an array of algorithm-context pointers.
using ProcessProc = void (*)(void* const* first, void* const* end);
using CreateProc = EffectParameters* (*)();
using CreateGUIProc = EffectGUI* (*)();

enum class MIDINodeType : int32_t { kLocalInput = 1, kLocalOutput = 2 };

class IPropertyMap {
public:
    virtual ~IPropertyMap() = default;
    virtual Result AddProperty(uint32_t property, uint32_t value) = 0;
};

class IComponentDescriptor {
public:
    virtual ~IComponentDescriptor() = default;
    virtual Result AddAudioIn(FieldIndex field) = 0;
    virtual Result AddSideChainIn(FieldIndex field) = 0;
    virtual Result AddAudioOut(FieldIndex field) = 0;
    virtual Result AddAuxOutputStem(FieldIndex field, StemFormat format, const char* name) = 0;
    virtual Result AddAudioBufferLength(FieldIndex field) = 0;
    virtual Result AddDataInPort(FieldIndex field, uint32_t size, int32_t portType) = 0;
    virtual Result AddPrivateData(FieldIndex field, uint32_t size, uint32_t options) = 0;
    virtual Result AddMIDINode(FieldIndex field, MIDINodeType type, const char* name,
                               uint32_t channelMask) = 0;
    // The map belongs to the descriptor.
    virtual IPropertyMap* NewPropertyMap() = 0;
    virtual Result AddProcessProc_Native(ProcessProc proc, IPropertyMap* properties) = 0;
};

class IEffectDescriptor {
public:
    virtual ~IEffectDescriptor() = default;
    // The component belongs to the effect descriptor.
    virtual IComponentDescriptor* NewComponentDescriptor() = 0;
    virtual Result AddComponent(IComponentDescriptor* component) = 0;
    virtual Result AddName(const char* name) = 0;
    virtual Result AddCategory(uint32_t category) = 0;
    virtual Result AddProcPtr(void* proc, int32_t procId) = 0;
};

class ICollection {
public:
    virtual ~ICollection() = default;
    // The descriptor belongs to the collection.
    virtual IEffectDescriptor* NewDescriptor() = 0;
    virtual Result AddEffect(const char* effectId, IEffectDescriptor* effect) = 0;
    virtual Result SetManufacturerName(const char* name) = 0;
    virtual Result AddPackageName(const char* name) = 0;
    virtual Result SetPackageVersion(uint32_t version) = 0;
};

} // namespace aax
