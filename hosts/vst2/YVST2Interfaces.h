#pragma once
#include <cstddef>
#include <cstdint>

// Our own declarations of the VST 2.4 interface as Linux hosts use it: the
// effect record with its C entry points, the effect and host opcodes the
// framework answers or calls, and the event, time, pin, speaker and editor
// records, with the binary layout of the x86-64 ABI (pointer-sized fields
// where hosts expect them). Only what the framework and its tests use.
namespace vst2 {

struct AEffect;

// The host's callback and the effect's dispatcher share one signature:
// (effect, opcode, index, value, pointer, option).
using HostCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt);
using DispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, int32_t sampleFrames);
using SetParameterProc = void (*)(AEffect* effect, int32_t index, float value);
using GetParameterProc = float (*)(AEffect* effect, int32_t index);

constexpr int32_t FourCharacters(char a, char b, char c, char d) {
    return int32_t((uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
                   uint32_t(uint8_t(d)));
}

// The first field of every effect record.
constexpr int32_t kEffectMagic = FourCharacters('V', 's', 't', 'P');
// The answer to the identify opcode.
constexpr int32_t kIdentifyAnswer = FourCharacters('N', 'v', 'E', 'f');
// The interface version the effect reports.
constexpr int32_t kInterfaceVersion = 2400;

// Effect flags.
constexpr int32_t kFlagHasEditor = 1 << 0;
constexpr int32_t kFlagCanReplacing = 1 << 4;
constexpr int32_t kFlagProgramChunks = 1 << 5;
constexpr int32_t kFlagIsSynth = 1 << 8;
constexpr int32_t kFlagNoSoundInStop = 1 << 9;
constexpr int32_t kFlagCanDoubleReplacing = 1 << 12;

struct AEffect {
    int32_t magic;
    DispatcherProc dispatcher;
    // The old accumulating process call; never used by current hosts.
    ProcessProc process;
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    intptr_t reserved1;
    intptr_t reserved2;
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    // The effect object behind the record.
    void* object;
    // Free for the host.
    void* user;
    int32_t uniqueID;
    int32_t version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    char future[56];
};

// Opcodes a host sends to the effect's dispatcher.
enum EffectOpcode : int32_t {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effIdentify = 22,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effSetSpeakerArrangement = 42,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effCanDo = 51,
    effSetBypass = 57,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effGetCurrentMidiProgram = 63,
    effGetMidiKeyName = 66,
    effGetSpeakerArrangement = 69,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetTotalSampleToProcess = 73,
};

// Opcodes the effect sends to the host's callback.
enum HostOpcode : int32_t {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetProductString = 33,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

// The process level that means offline rendering.
constexpr intptr_t kProcessLevelOffline = 4;
// Plug-in categories.
constexpr intptr_t kPlugCategoryUnknown = 0;
constexpr intptr_t kPlugCategorySynth = 2;

// Events.
constexpr int32_t kMidiType = 1;
constexpr int32_t kSysExType = 6;

// The common head of every event; byteSize counts what follows it.
struct VstEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    char data[16];
};

struct VstMidiEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// A block of events: the count, a reserved pointer-sized field and one
// pointer per event (the declared two are the head of a longer array).
struct VstEvents {
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[2];
};

// The host's time information and its flags.
struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};

constexpr int32_t kTransportChanged = 1 << 0;
constexpr int32_t kTransportPlaying = 1 << 1;
constexpr int32_t kTransportCycleActive = 1 << 2;
constexpr int32_t kTransportRecording = 1 << 3;
constexpr int32_t kAutomationWriting = 1 << 6;
constexpr int32_t kAutomationReading = 1 << 7;
constexpr int32_t kNanosValid = 1 << 8;
constexpr int32_t kPpqPosValid = 1 << 9;
constexpr int32_t kTempoValid = 1 << 10;
constexpr int32_t kBarsValid = 1 << 11;
constexpr int32_t kCyclePosValid = 1 << 12;
constexpr int32_t kTimeSigValid = 1 << 13;

// Pin properties of one channel.
struct VstPinProperties {
    char label[64];
    int32_t flags;
    int32_t arrangementType;
    char shortLabel[8];
    char future[48];
};

constexpr int32_t kPinIsActive = 1 << 0;
constexpr int32_t kPinIsStereo = 1 << 1;
constexpr int32_t kPinUseSpeaker = 1 << 2;

// Speaker arrangement types.
constexpr int32_t kSpeakerArrUserDefined = -2;
constexpr int32_t kSpeakerArrMono = 0;
constexpr int32_t kSpeakerArrStereo = 1;
constexpr int32_t kSpeakerArr80Music = 25;

struct VstSpeakerProperties {
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[64];
    int32_t type;
    char future[28];
};

// The declared eight speakers are the head of a longer array for more channels.
struct VstSpeakerArrangement {
    int32_t type;
    int32_t numChannels;
    VstSpeakerProperties speakers[8];
};

// The name of a MIDI key on a channel (effGetMidiKeyName).
struct MidiKeyName {
    int32_t thisProgramIndex;
    int32_t thisKeyNumber;
    char keyName[64];
    int32_t reserved;
    int32_t flags;
};

// The editor rectangle.
struct ERect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

static_assert(sizeof(VstMidiEvent) == 32);
static_assert(sizeof(VstEvent) == 32);
static_assert(offsetof(VstEvents, events) == 16);
static_assert(sizeof(VstTimeInfo) == 88);
static_assert(sizeof(VstPinProperties) == 128);
static_assert(sizeof(VstSpeakerProperties) == 112);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(sizeof(AEffect) == 192);

} // namespace vst2
