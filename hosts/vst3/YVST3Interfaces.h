/*
 * Describes in plain C++ the binary contract between a VST3 host and this plug-in: abstract
 * classes whose virtual functions are vtable slots, records passed by pointer or reference, and
 * the ids by which either side asks for an interface. A host enters through GetPluginFactory, has
 * the factory create a component, queries that for further interfaces and passes a ProcessData to
 * process for each block. Calls the other way go through interfaces the host implements, such as
 * IComponentHandler, IPlugFrame and Linux::IRunLoop. The order and types of functions and fields
 * are the contract: the assertions near the end notice a changed record size, but not two swapped
 * fields or functions.
 */
#pragma once
#include <array>
#include <cstdint>
#include <cstring>

// Our declarations of the VST3 interfaces, records, ids and result codes that
// the plug-in's VST3 layer implements or calls. The binary layout is the one
// Linux hosts use: Itanium C++ ABI, pure virtual functions in the interfaces'
// published slot order, no virtual destructors, interface ids in the non-COM
// byte order (each 32-bit word most significant byte first), UTF-16 text.
namespace vst3 {

using tresult = int32_t;
using TBool = uint8_t;
using TChar = char16_t;
using String128 = TChar[128];
using FIDString = const char*;
using TUID = char[16];
using ParamID = uint32_t;
using ParamValue = double;
using SpeakerArrangement = uint64_t;
using MediaType = int32_t;
using BusDirection = int32_t;
using BusType = int32_t;
using IoMode = int32_t;
using UnitID = int32_t;
using ProgramListID = int32_t;
using KnobMode = int32_t;
using CtrlNumber = int16_t;
using TSamples = int64_t;
using TQuarterNotes = double;
using SampleRate = double;
using Sample32 = float;
using Sample64 = double;
using AttrID = const char*;

// Result codes (the non-COM values hosts on Linux use).
constexpr tresult kNoInterface = -1;
// Success is 0, so a result has to be compared with kResultOk; tested as a bool it would read the
// wrong way round.
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = kResultOk;
// The "no" of a yes/no question such as canProcessSampleSize, where kResultTrue is the "yes". It
// is nonzero like the error codes, yet need not mean that something failed.
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;

// An interface or class id as the 16 bytes hosts compare.
using Uid = std::array<char, 16>;

// The id of the four words a, b, c, d, each stored most significant byte first.
constexpr Uid MakeUid(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Uid id{};
    const uint32_t words[4] = {a, b, c, d};
    // The first word of IPluginFactory's id, 0x7A4D811C, is shifted by 24, 16, 8 and 0 and gives
    // the bytes 7A 4D 81 1C at positions 0 to 3. Shifting instead of copying memory makes the
    // result independent of the machine's byte order and lets it be computed at compile time. The
    // step through uint8_t keeps the low eight bits before they become a char, which may be
    // signed.
    for (int w = 0; w < 4; ++w)
        for (int k = 0; k < 4; ++k) id[size_t(w * 4 + k)] = char(uint8_t(words[w] >> (24 - 8 * k)));
    return id;
}

// True when the 16 bytes at raw (a host's id argument) equal id; a null
// pointer matches nothing.
inline bool SameUid(const void* raw, const Uid& id) {
    // raw must point to 16 readable bytes. Ids may contain zero bytes (FUnknown's begins with
    // eight of them), so a string comparison would stop too early.
    return raw && std::memcmp(raw, id.data(), id.size()) == 0;
}

// --- Base interfaces ---

class FUnknown {
public:
    // These three functions take the first three vtable slots of each interface below. On success
    // the caller receives a pointer with a reference added for it, which it has to release.
    // Objects end through release and not through delete by the other side; a virtual destructor
    // here would add slots and shift those of the derived interfaces.
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;
    // A static member, so it takes no room in the object or its vtable. Each derived interface
    // hides it with an id of its own; a class that implements several interfaces must therefore
    // name the one it means, as in IPluginFactory2::iid.
    static constexpr Uid iid = MakeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
};

// Stream the host hands to the state calls.
class IBStream : public FUnknown {
public:
    static constexpr int32_t kIBSeekSet = 0;
    static constexpr int32_t kIBSeekCur = 1;
    static constexpr int32_t kIBSeekEnd = 2;
    // The number of bytes moved comes back through the pointer, apart from the result code. A
    // stream may deliver fewer bytes than asked for, so a reader has to look at the count too.
    virtual tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) = 0;
    virtual tresult seek(int64_t pos, int32_t mode, int64_t* result) = 0;
    virtual tresult tell(int64_t* pos) = 0;
    static constexpr Uid iid = MakeUid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
};

// Base of both IComponent and IEditController. The inheritance is not virtual, so an object
// implementing both has separate FUnknown bases, and a cast to FUnknown must go through one named
// interface to be unambiguous. The host calls initialize before it uses the object and terminate
// before its last release.
class IPluginBase : public FUnknown {
public:
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;
    static constexpr Uid iid = MakeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
};

// --- Factory ---

struct PFactoryInfo {
    static constexpr int32_t kNoFlags = 0;
    static constexpr int32_t kClassesDiscardable = 1;
    static constexpr int32_t kLicenseCheck = 2;
    static constexpr int32_t kComponentNonDiscardable = 8;
    static constexpr int32_t kUnicode = 16;
    // The text sizes are bytes and include the terminator. The fields leave no gaps: 64 + 256 +
    // 128 + 4 = 452.
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
};

// The cardinality of a class that may be instantiated any number of times: the largest int32_t.
constexpr int32_t kManyInstances = 0x7FFFFFFF;

struct PClassInfo {
    // Sixteen raw bytes, not text. As an array it cannot be assigned, which is why the factory
    // copies it with memcpy.
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
};

// Starts with the same fields as PClassInfo at the same offsets (0 to 115) and continues with
// classFlags at 116. The factory stores its classes in this form and derives the other two from
// it.
struct PClassInfo2 {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

// Name, vendor, version and SDK version are UTF-16 here, while category and subCategories stay
// 8-bit. The array sizes count 16-bit units, so a 64-unit name takes 128 bytes; a byte copy from
// PClassInfo2 would not fit and the text has to be widened.
struct PClassInfoW {
    TUID cid;
    int32_t cardinality;
    char category[32];
    TChar name[64];
    uint32_t classFlags;
    char subCategories[128];
    TChar vendor[64];
    TChar version[64];
    TChar sdkVersion[64];
};

class IPluginFactory : public FUnknown {
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t countClasses() = 0;
    virtual tresult getClassInfo(int32_t index, PClassInfo* info) = 0;
    // cid and iid have the type of a C string but point to 16 raw id bytes without a terminator.
    // The object comes back through obj as a pointer to the interface iid names, with a reference
    // for the caller.
    virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;
    static constexpr Uid iid = MakeUid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
};

// Later versions of an interface derive from the earlier one and append functions. Counting from
// 0, getClassInfo2 is slot 7, after three of FUnknown and four of IPluginFactory, so a host that
// knows just the older interface still finds its slots unmoved.
class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult getClassInfo2(int32_t index, PClassInfo2* info) = 0;
    static constexpr Uid iid = MakeUid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult getClassInfoUnicode(int32_t index, PClassInfoW* info) = 0;
    virtual tresult setHostContext(FUnknown* context) = 0;
    static constexpr Uid iid = MakeUid(0x4555A2AB, 0xC1234E4B, 0x9C4D6A10, 0x0B6EF0E2);
};

// --- Buses and speaker arrangements ---

constexpr MediaType kAudio = 0;
// Media type and direction together choose a list of buses, and a bus index counts within that
// list: audio input 0 and event input 0 are different buses.
constexpr MediaType kEvent = 1;
constexpr BusDirection kInput = 0;
constexpr BusDirection kOutput = 1;
constexpr BusType kMain = 0;
constexpr BusType kAux = 1;

constexpr SpeakerArrangement kSpeakerArrEmpty = 0;
// An arrangement has one bit per speaker, so its channel count is the number of bits set: one for
// mono (bit 19), two for stereo (3, bits 0 and 1), none for the empty arrangement. Mono is a
// speaker of its own, not the left bit alone.
constexpr SpeakerArrangement kSpeakerArrMono = SpeakerArrangement(1) << 19;
constexpr SpeakerArrangement kSpeakerArrStereo = 3;

struct BusInfo {
    static constexpr uint32_t kDefaultActive = 1;
    static constexpr uint32_t kIsControlVoltage = 2;
    MediaType mediaType;
    BusDirection direction;
    // A number of channels, not an arrangement: 2 for a stereo bus, whose arrangement is 3.
    int32_t channelCount;
    String128 name;
    BusType busType;
    uint32_t flags;
};

struct RoutingInfo {
    MediaType mediaType;
    int32_t busIndex;
    int32_t channel;
};

// --- Component ---

class IComponent : public IPluginBase {
public:
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(IoMode mode) = 0;
    virtual int32_t getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(MediaType type, BusDirection dir, int32_t index, TBool state) = 0;
    // Switches the component's processing resources on or off. The host does this outside of
    // process calls, with setupProcessing before activation, so this is the place for work too
    // slow for the audio thread.
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    static constexpr Uid iid = MakeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
};

// --- Parameter changes and events of a block ---

class IParamValueQueue : public FUnknown {
public:
    virtual ParamID getParameterId() = 0;
    virtual int32_t getPointCount() = 0;
    // The offset counts samples from the block's start, and the value is normalized to 0..1. Both
    // arguments hold something usable after kResultOk alone; ReadChanges in YVST3HostValues skips
    // a point with another result.
    virtual tresult getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) = 0;
    static constexpr Uid iid = MakeUid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
};

// Holds one queue per changed parameter, each with that parameter's points in the block. The index
// is a position in this list and not a parameter id; the id comes from the queue. ReadChanges
// takes a null list as no changes and skips a null queue.
class IParameterChanges : public FUnknown {
public:
    virtual int32_t getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32_t index) = 0;
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32_t& index) = 0;
    static constexpr Uid iid = MakeUid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
};

// Velocity runs from 0 to 1, not 0 to 127, and a noteId of -1 means the host gave none. Tuning
// comes before velocity here but last in NoteOffEvent, so the two records cannot be read through
// one layout.
struct NoteOnEvent {
    int16_t channel;
    int16_t pitch;
    float tuning;
    float velocity;
    int32_t length;
    int32_t noteId;
};

struct NoteOffEvent {
    int16_t channel;
    int16_t pitch;
    float velocity;
    int32_t noteId;
    float tuning;
};

struct DataEvent {
    static constexpr uint32_t kMidiSysEx = 0;
    uint32_t size;
    uint32_t type;
    // Points to size bytes owned by the sender of the event. A receiver that needs them after the
    // block has to copy them.
    const uint8_t* bytes;
};

struct PolyPressureEvent {
    int16_t channel;
    int16_t pitch;
    float pressure;
    int32_t noteId;
};

struct NoteExpressionValueEvent {
    uint32_t typeId;
    int32_t noteId;
    double value;
};

struct NoteExpressionTextEvent {
    uint32_t typeId;
    int32_t noteId;
    // A length in 16-bit units, not bytes. The text itself lies outside the event, as with
    // DataEvent.
    uint32_t textLen;
    const TChar* text;
};

struct ChordEvent {
    int16_t root;
    int16_t bassNote;
    int16_t mask;
    uint16_t textLen;
    const TChar* text;
};

struct ScaleEvent {
    int16_t root;
    int16_t mask;
    uint16_t textLen;
    const TChar* text;
};

struct LegacyMIDICCOutEvent {
    // Unsigned, unlike its neighbours, because it has to hold 128 and 129 for channel pressure and
    // pitch bend. Pitch bend needs both value fields, seven bits in each.
    uint8_t controlNumber;
    int8_t channel;
    int8_t value;
    int8_t value2;
};

// Controller numbers beyond the 128 MIDI controllers.
constexpr uint8_t kAfterTouch = 128;
// With this last number a channel has 130 controllers, 0 to 129, the count YVST3HostValues uses to
// lay out its parameter ids. With 16 controller channels, pitch bend on channel 1 is 10000 + 130 +
// 129 = 10259; ApplyPoint gets back channel 1 and controller 129 by dividing 259 by 130.
constexpr uint8_t kPitchBend = 129;

// One record for every kind of event: type tells which union member is set, and the others must
// not be read. The fields before the union take 24 bytes including 4 of padding, and the largest
// member, NoteExpressionTextEvent, another 24, which makes the 48 asserted below.
struct Event {
    static constexpr uint16_t kIsLive = 1;
    static constexpr uint16_t kNoteOnEvent = 0;
    static constexpr uint16_t kNoteOffEvent = 1;
    static constexpr uint16_t kDataEvent = 2;
    static constexpr uint16_t kPolyPressureEvent = 3;
    static constexpr uint16_t kNoteExpressionValueEvent = 4;
    static constexpr uint16_t kNoteExpressionTextEvent = 5;
    static constexpr uint16_t kChordEvent = 6;
    static constexpr uint16_t kScaleEvent = 7;
    static constexpr uint16_t kLegacyMIDICCOutEvent = 65535;
    int32_t busIndex;
    int32_t sampleOffset;
    TQuarterNotes ppqPosition;
    uint16_t flags;
    uint16_t type;
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        NoteExpressionValueEvent noteExpressionValue;
        NoteExpressionTextEvent noteExpressionText;
        ChordEvent chord;
        ScaleEvent scale;
        LegacyMIDICCOutEvent midiCCOut;
    };
};

class IEventList : public FUnknown {
public:
    virtual int32_t getEventCount() = 0;
    virtual tresult getEvent(int32_t index, Event& e) = 0;
    virtual tresult addEvent(Event& e) = 0;
    static constexpr Uid iid = MakeUid(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
};

// --- Processing ---

constexpr int32_t kSample32 = 0;
// The symbolic sample size chooses the union member of AudioBusBuffers: channelBuffers32 with
// kSample32, channelBuffers64 with this one. Reading the wrong member would take floats for
// doubles.
constexpr int32_t kSample64 = 1;
constexpr int32_t kRealtime = 0;
constexpr int32_t kPrefetch = 1;
constexpr int32_t kOffline = 2;
constexpr uint32_t kNoTail = 0;
// The largest uint32_t, a marker and not a length: adding to it would wrap around.
constexpr uint32_t kInfiniteTail = 0xFFFFFFFFu;

struct ProcessSetup {
    int32_t processMode;
    int32_t symbolicSampleSize;
    // An upper limit for later blocks, so buffers can be sized from it ahead of processing. A
    // block may be shorter.
    int32_t maxSamplesPerBlock;
    SampleRate sampleRate;
};

struct AudioBusBuffers {
    int32_t numChannels;
    // One bit per channel, the lowest for channel 0: a stereo bus with both channels silent has
    // the value 3.
    uint64_t silenceFlags;
    union {
        // An array of numChannels pointers, each to one channel's samples; channels are not
        // interleaved.
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};

struct Chord {
    uint8_t keyNote;
    uint8_t rootNote;
    int16_t chordMask;
};

struct FrameRate {
    uint32_t framesPerSecond;
    uint32_t flags;
};

struct ProcessContext {
    // Bits of state.
    static constexpr uint32_t kPlaying = 1u << 1;
    static constexpr uint32_t kCycleActive = 1u << 2;
    static constexpr uint32_t kRecording = 1u << 3;
    static constexpr uint32_t kSystemTimeValid = 1u << 8;
    static constexpr uint32_t kProjectTimeMusicValid = 1u << 9;
    static constexpr uint32_t kTempoValid = 1u << 10;
    static constexpr uint32_t kBarPositionValid = 1u << 11;
    static constexpr uint32_t kCycleValid = 1u << 12;
    static constexpr uint32_t kTimeSigValid = 1u << 13;
    static constexpr uint32_t kSmpteValid = 1u << 14;
    static constexpr uint32_t kClockValid = 1u << 15;
    static constexpr uint32_t kContTimeValid = 1u << 17;
    static constexpr uint32_t kChordValid = 1u << 18;
    // The Valid bits say which fields below the host has filled in, while kPlaying, kCycleActive
    // and kRecording are states themselves. With 1026 (kPlaying 2 + kTempoValid 1024) the tempo
    // may be read, but the time signature may not, as its bit 8192 is missing. sampleRate and
    // projectTimeSamples have no such bit.
    uint32_t state;
    double sampleRate;
    TSamples projectTimeSamples;
    int64_t systemTime;
    TSamples continousTimeSamples;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    Chord chord;
    int32_t smpteOffsetSubframes;
    FrameRate frameRate;
    int32_t samplesToNextClock;
};

// Everything one process call works on. The pointers belong to the host and are good for that
// call. Parameter changes, events and the context are optional, so each has to be tested for null
// before use.
struct ProcessData {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

// Queried from the same object as IComponent, but derived from FUnknown directly, so initialize
// and terminate are not repeated here. The host fixes arrangements and setup while the component
// is inactive, then activates it, calls setProcessing and runs process on its audio thread.
class IAudioProcessor : public FUnknown {
public:
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                       SpeakerArrangement* outputs, int32_t numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection dir, int32_t index, SpeakerArrangement& arr) = 0;
    virtual tresult canProcessSampleSize(int32_t symbolicSampleSize) = 0;
    virtual uint32_t getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32_t getTailSamples() = 0;
    static constexpr Uid iid = MakeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
};

// --- Edit controller ---

struct ParameterInfo {
    static constexpr int32_t kNoFlags = 0;
    static constexpr int32_t kCanAutomate = 1;
    static constexpr int32_t kIsReadOnly = 2;
    static constexpr int32_t kIsWrapAround = 4;
    static constexpr int32_t kIsList = 8;
    static constexpr int32_t kIsHidden = 16;
    static constexpr int32_t kIsProgramChange = 0x8000;
    static constexpr int32_t kIsBypass = 0x10000;
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // The number of steps between states, one less than the states: 0 is continuous, 1 a switch,
    // 127 a list of 128 entries.
    int32_t stepCount;
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32_t flags;
};

constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;
// Units and program lists use -1 for "none" because 0 is a real id, that of the root unit.
constexpr ProgramListID kNoProgramListId = -1;

// Flags of IComponentHandler::restartComponent.
constexpr int32_t kReloadComponent = 1;
constexpr int32_t kIoChanged = 2;
constexpr int32_t kParamValuesChanged = 4;
constexpr int32_t kLatencyChanged = 8;
constexpr int32_t kParamTitlesChanged = 16;
// These flags are single bits and may be joined in one call: new values and new titles together
// are 4 | 16 = 20.
constexpr int32_t kMidiCCAssignmentChanged = 32;

class IComponentHandler : public FUnknown {
public:
    virtual tresult beginEdit(ParamID id) = 0;
    // Belongs between beginEdit and endEdit for the same id, once for each value of a gesture. The
    // host can then record the gesture as one edit and knows when the user holds the control.
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32_t flags) = 0;
    static constexpr Uid iid = MakeUid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
};

// Declared ahead because createView returns a pointer to it; the full interface follows with the
// editor view.
class IPlugView;

class IEditController : public IPluginBase {
public:
    virtual tresult setComponentState(IBStream* state) = 0;
    // IComponent has setState and getState with the same signatures. In a class that implements
    // both interfaces, one function overrides both, so the component's state and the controller's
    // state cannot be told apart by the call.
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32_t getParameterCount() = 0;
    virtual tresult getParameterInfo(int32_t paramIndex, ParameterInfo& info) = 0;
    // As a parameter, String128 is just a pointer to char16_t, and the compiler does not check its
    // length. The caller has to provide 128 units, and the text written has to fit there with its
    // terminator.
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    // The view comes back with a reference that passes to the caller; null means there is no view
    // of that name.
    virtual IPlugView* createView(FIDString name) = 0;
    static constexpr Uid iid = MakeUid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
};

class IEditController2 : public FUnknown {
public:
    virtual tresult setKnobMode(KnobMode mode) = 0;
    virtual tresult openHelp(TBool onlyCheck) = 0;
    virtual tresult openAboutBox(TBool onlyCheck) = 0;
    static constexpr Uid iid = MakeUid(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
};

class IMidiMapping : public FUnknown {
public:
    // Asks which parameter a MIDI controller moves. The answer is in id when the result is
    // kResultTrue. The host then sends such controllers as parameter changes, which is why
    // YVST3HostValues turns these ids back into MIDI messages.
    virtual tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel,
                                                CtrlNumber midiControllerNumber, ParamID& id) = 0;
    static constexpr Uid iid = MakeUid(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
};

struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32_t programCount;
};

class IUnitInfo : public FUnknown {
public:
    virtual int32_t getUnitCount() = 0;
    virtual tresult getUnitInfo(int32_t unitIndex, UnitInfo& info) = 0;
    virtual int32_t getProgramListCount() = 0;
    virtual tresult getProgramListInfo(int32_t listIndex, ProgramListInfo& info) = 0;
    virtual tresult getProgramName(ProgramListID listId, int32_t programIndex, String128 name) = 0;
    virtual tresult getProgramInfo(ProgramListID listId, int32_t programIndex, const char* attributeId,
                                   String128 attributeValue) = 0;
    virtual tresult hasProgramPitchNames(ProgramListID listId, int32_t programIndex) = 0;
    virtual tresult getProgramPitchName(ProgramListID listId, int32_t programIndex, int16_t midiPitch,
                                        String128 name) = 0;
    virtual UnitID getSelectedUnit() = 0;
    virtual tresult selectUnit(UnitID unitId) = 0;
    virtual tresult getUnitByBus(MediaType type, BusDirection dir, int32_t busIndex, int32_t channel,
                                 UnitID& unitId) = 0;
    // The first argument is either a program list's id or a unit's, so the two ranges are best
    // kept apart.
    virtual tresult setUnitProgramData(int32_t listOrUnitId, int32_t programIndex, IBStream* data) = 0;
    static constexpr Uid iid = MakeUid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
};

// --- Host side ---

class IHostApplication : public FUnknown {
public:
    virtual tresult getName(String128 name) = 0;
    // The ids are taken as non-const char pointers, so the constant iid members cannot be passed
    // directly; a caller needs a writable 16-byte copy.
    virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;
    static constexpr Uid iid = MakeUid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
};

class IAttributeList : public FUnknown {
public:
    virtual tresult setInt(AttrID id, int64_t value) = 0;
    virtual tresult getInt(AttrID id, int64_t& value) = 0;
    virtual tresult setFloat(AttrID id, double value) = 0;
    virtual tresult getFloat(AttrID id, double& value) = 0;
    virtual tresult setString(AttrID id, const TChar* string) = 0;
    // The size is in bytes, not characters: a String128 buffer is 256.
    virtual tresult getString(AttrID id, TChar* string, uint32_t sizeInBytes) = 0;
    virtual tresult setBinary(AttrID id, const void* data, uint32_t sizeInBytes) = 0;
    // Hands out a pointer to data the list holds instead of filling a buffer; the caller copies
    // what it wants to keep and frees nothing.
    virtual tresult getBinary(AttrID id, const void*& data, uint32_t& sizeInBytes) = 0;
    static constexpr Uid iid = MakeUid(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
};

class IMessage : public FUnknown {
public:
    virtual FIDString getMessageID() = 0;
    virtual void setMessageID(FIDString id) = 0;
    virtual IAttributeList* getAttributes() = 0;
    static constexpr Uid iid = MakeUid(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
};

// Refused by the component: it is its own controller.
class IConnectionPoint : public FUnknown {
public:
    virtual tresult connect(IConnectionPoint* other) = 0;
    virtual tresult disconnect(IConnectionPoint* other) = 0;
    virtual tresult notify(IMessage* message) = 0;
    static constexpr Uid iid = MakeUid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
};

// The track's name and colour as the host reports them.
class IInfoListener : public FUnknown {
public:
    virtual tresult setChannelContextInfos(IAttributeList* list) = 0;
    static constexpr Uid iid = MakeUid(0x0F194781, 0x8D984ADA, 0xBBA0C1EF, 0xC011D8D0);
};

// --- Editor view ---

// A view rectangle; right and bottom are one past the last pixel.
struct ViewRect {
    int32_t left = 0;
    int32_t top = 0;
    // Exclusive, so the width is right - left with no 1 added: 10 to 410 is 400 pixels.
    int32_t right = 0;
    int32_t bottom = 0;
};

// The platform type of an X11 parent window id.
constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

class IPlugFrame;

class IPlugView : public FUnknown {
public:
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    // type says how to read parent. For the X11 type it is the window id itself, carried in the
    // pointer's value, and must not be dereferenced. The view's own window lives from here until
    // removed.
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16_t key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult onKeyUp(char16_t key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;
    static constexpr Uid iid = MakeUid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
};

class IPlugFrame : public FUnknown {
public:
    // The plug-in's request for a new size. The host may answer by calling the view's onSize
    // before this returns, so the caller must be ready to be re-entered.
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;
    static constexpr Uid iid = MakeUid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
};

class IPlugViewContentScaleSupport : public FUnknown {
public:
    // A factor of 1.0 is unscaled, 2.0 twice the size.
    virtual tresult setContentScaleFactor(float factor) = 0;
    static constexpr Uid iid = MakeUid(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
};

class IParameterFinder : public FUnknown {
public:
    virtual tresult findParameter(int32_t xPos, int32_t yPos, ParamID& resultTag) = 0;
    static constexpr Uid iid = MakeUid(0x0F618302, 0x215D4587, 0xA512073C, 0x77B9D383);
};

// The host's parameter context menu (IComponentHandler3::createContextMenu):
// the plug-in adds its items, each with a target the host calls with the
// item's tag when the user chooses it; popup may return before that.
class IContextMenuTarget : public FUnknown {
public:
    virtual tresult executeMenuItem(int32_t tag) = 0;
    static constexpr Uid iid = MakeUid(0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D);
};

struct IContextMenuItem {
    static constexpr int32_t kIsSeparator = 1 << 0;
    static constexpr int32_t kIsDisabled = 1 << 1;
    static constexpr int32_t kIsChecked = 1 << 2;
    String128 name;
    // Chosen by the plug-in and handed back to executeMenuItem, so one target can serve several
    // items if their tags differ.
    int32_t tag;
    int32_t flags;
};

class IContextMenu : public FUnknown {
public:
    virtual int32_t getItemCount() = 0;
    virtual tresult getItem(int32_t index, IContextMenuItem& item, IContextMenuTarget** target) = 0;
    virtual tresult addItem(const IContextMenuItem& item, IContextMenuTarget* target) = 0;
    virtual tresult removeItem(const IContextMenuItem& item, IContextMenuTarget* target) = 0;
    virtual tresult popup(int32_t x, int32_t y) = 0;
    static constexpr Uid iid = MakeUid(0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D);
};

class IComponentHandler3 : public FUnknown {
public:
    // paramID is a pointer so that it can be null, for a menu that belongs to no particular
    // parameter. The returned menu carries a reference for the caller.
    virtual IContextMenu* createContextMenu(IPlugView* plugView, const ParamID* paramID) = 0;
    static constexpr Uid iid = MakeUid(0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB);
};

// The Linux host's run loop: file-descriptor handlers and timers on the UI
// thread, offered by the plug frame and by the host context.
namespace Linux {
using FileDescriptor = int;
using TimerInterval = uint64_t;

class IEventHandler : public FUnknown {
public:
    // Gets the descriptor because one handler may be registered for several. It runs on the UI
    // thread, so a long wait here would stall the host's windows too.
    virtual void onFDIsSet(FileDescriptor fd) = 0;
    static constexpr Uid iid = MakeUid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
};

class ITimerHandler : public FUnknown {
public:
    virtual void onTimer() = 0;
    static constexpr Uid iid = MakeUid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
};

class IRunLoop : public FUnknown {
public:
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    // Takes the handler alone, without a descriptor. A handler has to be unregistered before it is
    // destroyed, or the loop would call into freed memory; the same goes for timers.
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    // The timer repeats at this interval until it is unregistered.
    virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
    static constexpr Uid iid = MakeUid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
};
} // namespace Linux

// Ids of interfaces the plug-in only compares against for now.
constexpr Uid kIPlugViewIid = IPlugView::iid;
constexpr Uid kIPlugFrameIid = IPlugFrame::iid;
constexpr Uid kIPlugViewContentScaleSupportIid = IPlugViewContentScaleSupport::iid;
// This id and the next have no interface class here: a query can be compared with them, but
// nothing can be called through them.
constexpr Uid kIProcessContextRequirementsIid = MakeUid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
constexpr Uid kIComponentHandler2Iid = MakeUid(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);
constexpr Uid kIComponentHandler3Iid = IComponentHandler3::iid;

// Layouts hosts rely on.
static_assert(sizeof(PFactoryInfo) == 452);
// 16 + 4 + 32 + 64. A failing assertion means that fields would be read at the wrong offsets
// across the module border, so the record has to be put right and not the number.
static_assert(sizeof(PClassInfo) == 116);
static_assert(sizeof(PClassInfo2) == 440);
static_assert(sizeof(PClassInfoW) == 696);
static_assert(sizeof(BusInfo) == 276);
static_assert(sizeof(Event) == 48);
static_assert(sizeof(AudioBusBuffers) == 24);
static_assert(sizeof(ProcessSetup) == 24);
// Includes two gaps of 4 bytes, one after state and one at the end, which keep the 8-byte fields
// aligned.
static_assert(sizeof(ProcessContext) == 112);
static_assert(sizeof(ProcessData) == 80);
static_assert(sizeof(ParameterInfo) == 792);
static_assert(sizeof(IContextMenuItem) == 264);

} // namespace vst3

// Entry points of a VST3 module on Linux, exported with C linkage; the
// module's shared library exports these and nothing else.
#define YVST3_EXPORT __attribute__((visibility("default")))
extern "C" {
// C linkage keeps the names unmangled, so a host can look them up by plain text in the loaded
// library. The caller gets a reference to the factory and has to release it.
YVST3_EXPORT vst3::IPluginFactory* GetPluginFactory();
// Called once the library is loaded and before GetPluginFactory, with the handle the loader
// returned; ModuleExit is its counterpart before unloading. False reports failure to the host.
YVST3_EXPORT bool ModuleEntry(void* sharedLibraryHandle);
YVST3_EXPORT bool ModuleExit();
YVST3_EXPORT bool InitDll();
YVST3_EXPORT bool ExitDll();

// The framework's VST3 creation entry, defined with the component: builds the
// product plug-in and its component; null when that failed. The context is
// the factory's registration context and is not used.
YVST3_EXPORT vst3::FUnknown* YVST3DispatchCreateInstance(void* context, const char* productName,
                                                         const char* category);
}
