/*
 * Carries a host's C calls to a YVST2Effect object and the object's own calls back to the host.
 * Each entry point finds the object through the record's object field, which the constructor sets,
 * and calls a virtual operation on it. Opcodes other than close go from Dispatcher to Dispatch and
 * on to a table of small handlers, which unpack the untyped arguments and turn results into the
 * host's integers. The record is a member of the object, so both live and end together.
 */
#include "hosts/vst2/YVST2Effect.h"

#include <array>

namespace YVST2EffectDetail {

intptr_t Dispatcher(vst2::AEffect* record, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                    float opt) {
    YVST2Effect* object = YVST2Effect::FromEffect(record);
    if (!object) return 0;
    YPendingEventScope events(object->CallQueue());
    if (opcode == vst2::effClose) {
        // close() runs while the derived object is still whole; a virtual call from the base
        // destructor would no longer reach the override. The host's record pointer is dead after
        // the delete.
        object->close();
        delete object;
        return 1;
    }
    return object->Dispatch(opcode, index, value, ptr, opt);
}

void SetParameter(vst2::AEffect* record, int32_t index, float value) {
    YVST2Effect* object = YVST2Effect::FromEffect(record);
    if (!object) return;
    // The scope lasts until the function returns, so events posted anywhere inside setParameter go
    // to the queue CallQueue names.
    YPendingEventScope events(object->CallQueue());
    object->setParameter(index, value);
}

float GetParameter(vst2::AEffect* record, int32_t index) {
    YVST2Effect* object = YVST2Effect::FromEffect(record);
    // Opens no event scope, unlike the other entry points; a record without an object reads as 0.
    return object ? object->getParameter(index) : 0.0f;
}

void ProcessReplacing(vst2::AEffect* record, float** inputs, float** outputs, int32_t sampleFrames) {
    YVST2Effect* object = YVST2Effect::FromEffect(record);
    if (!object) return;
    YPendingEventScope events(object->CallQueue());
    object->processReplacing(inputs, outputs, sampleFrames);
}

// The old accumulating call: hosts that still call it get the replacing one.
void Process(vst2::AEffect* record, float** inputs, float** outputs, int32_t sampleFrames) {
    // Going through ProcessReplacing keeps the null test and the event scope in one place.
    ProcessReplacing(record, inputs, outputs, sampleFrames);
}

} // namespace YVST2EffectDetail

// The dispatcher's handler of each opcode it answers.
namespace YVST2EffectDispatch {

// One dispatcher call as the host made it.
struct Call {
    int32_t opcode;
    int32_t index;
    // A number for most opcodes, but a pointer for the two speaker arrangement ones, hence the
    // pointer-sized type.
    intptr_t value;
    void* ptr;
    float opt;

    // Neither cast tests for null; handlers do that where the operation would write through the
    // pointer.
    char* Text() const noexcept { return static_cast<char*>(ptr); }
    template <typename T> T* Pointer() const noexcept { return static_cast<T*>(ptr); }
};

using Handler = intptr_t (*)(YVST2Effect&, const Call&);

intptr_t Answer(bool done) {
    return done ? 1 : 0;
}

// --- The editor: an effect without one answers 0 ---

intptr_t EditGetRect(YVST2Effect& e, const Call& c) {
    // The host passes the address of its own ERect pointer, so the type argument is itself a
    // pointer.
    return Answer(e.GetEditor() && e.GetEditor()->GetRect(c.Pointer<vst2::ERect*>()));
}

intptr_t EditOpen(YVST2Effect& e, const Call& c) {
    return Answer(e.GetEditor() && e.GetEditor()->Open(c.ptr));
}

intptr_t EditClose(YVST2Effect& e, const Call&) {
    if (e.GetEditor()) e.GetEditor()->Close();
    // The answer is 0 with or without an editor, so it tells the host nothing about the close.
    return 0;
}

intptr_t EditIdle(YVST2Effect& e, const Call&) {
    if (e.GetEditor()) e.GetEditor()->Idle();
    return 0;
}

intptr_t EditKey(YVST2Effect& e, const Call& c) {
    // Keeps the low byte of index as the character: 321 (0x141) becomes 65, 'A'. Both key opcodes
    // share this handler, and the opcode tells a press from a release.
    return Answer(e.GetEditor() && e.GetEditor()->Key(char16_t(uint8_t(c.index)), int32_t(c.value),
                                                      c.opcode == vst2::effEditKeyDown));
}

// --- Programs and parameter texts; a missing buffer is not written ---

intptr_t Open(YVST2Effect& e, const Call&) {
    e.open();
    return 0;
}

intptr_t SetProgram(YVST2Effect& e, const Call& c) {
    e.setProgram(int32_t(c.value));
    return 0;
}

intptr_t GetProgram(YVST2Effect& e, const Call&) {
    return e.getProgram();
}

intptr_t SetProgramName(YVST2Effect& e, const Call& c) {
    if (c.Text()) e.setProgramName(c.Text());
    return 0;
}

intptr_t GetProgramName(YVST2Effect& e, const Call& c) {
    // The default getProgramName writes a terminator to the buffer at once, so a null buffer must
    // be stopped here. The parameter text handlers below test for the same reason.
    if (c.Text()) e.getProgramName(c.Text());
    return 0;
}

intptr_t GetParameterLabel(YVST2Effect& e, const Call& c) {
    if (c.Text()) e.getParameterLabel(c.index, c.Text());
    return 0;
}

intptr_t GetParameterDisplay(YVST2Effect& e, const Call& c) {
    if (c.Text()) e.getParameterDisplay(c.index, c.Text());
    return 0;
}

intptr_t GetParameterName(YVST2Effect& e, const Call& c) {
    if (c.Text()) e.getParameterName(c.index, c.Text());
    return 0;
}

intptr_t CanBeAutomated(YVST2Effect& e, const Call& c) {
    return Answer(e.canParameterBeAutomated(c.index));
}

intptr_t StringToParameter(YVST2Effect& e, const Call& c) {
    return Answer(c.Text() && e.string2parameter(c.index, c.Text()));
}

// --- Set-up, state and the events of a block ---

intptr_t SetSampleRate(YVST2Effect& e, const Call& c) {
    // The rate is the one argument that travels in opt; other set-up numbers come in value.
    e.setSampleRate(c.opt);
    return 0;
}

intptr_t SetBlockSize(YVST2Effect& e, const Call& c) {
    e.setBlockSize(int32_t(c.value));
    return 0;
}

intptr_t MainsChanged(YVST2Effect& e, const Call& c) {
    // Zero suspends the effect; any other value resumes it.
    if (c.value)
        e.resume();
    else
        e.suspend();
    return 0;
}

intptr_t GetChunk(YVST2Effect& e, const Call& c) {
    // Here ptr is where the effect stores the address of its data, and the result is the size. In
    // VST2 a non-zero index asks for the current program, zero for the whole bank.
    return c.ptr ? e.getChunk(c.Pointer<void*>(), c.index != 0) : 0;
}

intptr_t SetChunk(YVST2Effect& e, const Call& c) {
    // The data now comes from the host: ptr is its start and value its size in bytes.
    return c.ptr ? e.setChunk(c.ptr, int32_t(c.value), c.index != 0) : 0;
}

// The host's audio thread: the effect's processEvents keeps to its rules.
intptr_t ProcessEvents(YVST2Effect& e, const Call& c) {
    return c.ptr ? e.processEvents(c.Pointer<vst2::VstEvents>()) : 0;
}

intptr_t GetInputProperties(YVST2Effect& e, const Call& c) {
    return Answer(c.ptr && e.getInputProperties(c.index, c.Pointer<vst2::VstPinProperties>()));
}

intptr_t GetOutputProperties(YVST2Effect& e, const Call& c) {
    return Answer(c.ptr && e.getOutputProperties(c.index, c.Pointer<vst2::VstPinProperties>()));
}

// The input arrangement comes in value, the output one in ptr.
intptr_t SetSpeakerArrangement(YVST2Effect& e, const Call& c) {
    // Null pointers are passed on, so an override of setSpeakerArrangement has to test both
    // itself.
    return Answer(e.setSpeakerArrangement(reinterpret_cast<vst2::VstSpeakerArrangement*>(c.value),
                                          c.Pointer<vst2::VstSpeakerArrangement>()));
}

intptr_t GetSpeakerArrangement(YVST2Effect& e, const Call& c) {
    return Answer(e.getSpeakerArrangement(reinterpret_cast<vst2::VstSpeakerArrangement**>(c.value),
                                          c.Pointer<vst2::VstSpeakerArrangement*>()));
}

intptr_t SetTotalSampleToProcess(YVST2Effect& e, const Call& c) {
    // The result goes back unconverted; the default operation returns the value it was given.
    return e.setTotalSampleToProcess(c.value);
}

// --- What the effect is ---

intptr_t Identify(YVST2Effect&, const Call&) {
    return vst2::kIdentifyAnswer;
}

intptr_t GetPlugCategory(YVST2Effect& e, const Call&) {
    return e.getPlugCategory();
}

intptr_t GetEffectName(YVST2Effect& e, const Call& c) {
    return Answer(c.Text() && e.getEffectName(c.Text()));
}

intptr_t GetVendorString(YVST2Effect& e, const Call& c) {
    return Answer(c.Text() && e.getVendorString(c.Text()));
}

intptr_t GetProductString(YVST2Effect& e, const Call& c) {
    return Answer(c.Text() && e.getProductString(c.Text()));
}

intptr_t GetVendorVersion(YVST2Effect& e, const Call&) {
    return e.getVendorVersion();
}

intptr_t CanDo(YVST2Effect& e, const Call& c) {
    // Not passed through Answer, because canDo has more than two answers: VST2 uses a negative one
    // for a definite no and 0 for not known.
    return c.Text() ? e.canDo(c.Text()) : 0;
}

intptr_t GetInterfaceVersion(YVST2Effect&, const Call&) {
    return vst2::kInterfaceVersion;
}

intptr_t GetCurrentMidiProgram(YVST2Effect&, const Call&) {
    // Tells the host that there is no current MIDI program, whatever the channel.
    return -1;
}

intptr_t GetMidiKeyName(YVST2Effect& e, const Call& c) {
    return Answer(c.ptr && e.getMidiKeyName(c.index, c.Pointer<vst2::MidiKeyName>()));
}

// The handler of each opcode, indexed by the opcode; close never gets here
// (the record's dispatcher deletes the object).
constexpr auto kHandlers = [] {
    // The braces set every entry to null, so an opcode not assigned below stays null and Dispatch
    // answers 0. The highest opcode sets the size, 73 + 1 = 74 entries; a higher one needs a
    // larger array, or this constant expression fails to compile.
    std::array<Handler, vst2::effSetTotalSampleToProcess + 1> table{};
    table[vst2::effOpen] = &Open;
    table[vst2::effSetProgram] = &SetProgram;
    table[vst2::effGetProgram] = &GetProgram;
    table[vst2::effSetProgramName] = &SetProgramName;
    table[vst2::effGetProgramName] = &GetProgramName;
    table[vst2::effGetParamLabel] = &GetParameterLabel;
    table[vst2::effGetParamDisplay] = &GetParameterDisplay;
    table[vst2::effGetParamName] = &GetParameterName;
    table[vst2::effSetSampleRate] = &SetSampleRate;
    table[vst2::effSetBlockSize] = &SetBlockSize;
    table[vst2::effMainsChanged] = &MainsChanged;
    table[vst2::effEditGetRect] = &EditGetRect;
    table[vst2::effEditOpen] = &EditOpen;
    table[vst2::effEditClose] = &EditClose;
    table[vst2::effEditIdle] = &EditIdle;
    table[vst2::effIdentify] = &Identify;
    table[vst2::effGetChunk] = &GetChunk;
    table[vst2::effSetChunk] = &SetChunk;
    table[vst2::effProcessEvents] = &ProcessEvents;
    table[vst2::effCanBeAutomated] = &CanBeAutomated;
    table[vst2::effString2Parameter] = &StringToParameter;
    table[vst2::effGetInputProperties] = &GetInputProperties;
    table[vst2::effGetOutputProperties] = &GetOutputProperties;
    table[vst2::effGetPlugCategory] = &GetPlugCategory;
    table[vst2::effSetSpeakerArrangement] = &SetSpeakerArrangement;
    table[vst2::effGetEffectName] = &GetEffectName;
    table[vst2::effGetVendorString] = &GetVendorString;
    table[vst2::effGetProductString] = &GetProductString;
    table[vst2::effGetVendorVersion] = &GetVendorVersion;
    table[vst2::effCanDo] = &CanDo;
    table[vst2::effGetVstVersion] = &GetInterfaceVersion;
    table[vst2::effEditKeyDown] = &EditKey;
    table[vst2::effEditKeyUp] = &EditKey;
    table[vst2::effGetCurrentMidiProgram] = &GetCurrentMidiProgram;
    table[vst2::effGetMidiKeyName] = &GetMidiKeyName;
    table[vst2::effGetSpeakerArrangement] = &GetSpeakerArrangement;
    table[vst2::effSetTotalSampleToProcess] = &SetTotalSampleToProcess;
    return table;
}();

} // namespace YVST2EffectDispatch

using namespace YVST2EffectDetail;

YVST2Effect::YVST2Effect(vst2::HostCallback hostCallback, int32_t numPrograms, int32_t numParams)
    : host(hostCallback) {
    // The record starts zeroed, so flags, the delay and processDoubleReplacing stay 0 or null
    // until something sets them.
    effect.magic = vst2::kEffectMagic;
    effect.dispatcher = &Dispatcher;
    effect.process = &Process;
    effect.setParameter = &SetParameter;
    effect.getParameter = &GetParameter;
    effect.numPrograms = numPrograms;
    effect.numParams = numParams;
    effect.numInputs = 1;
    effect.numOutputs = 2;
    effect.ioRatio = 1.0f;
    // Stored as a YVST2Effect pointer because FromEffect casts back to exactly that type. A
    // pointer to a derived class with several bases could hold another address and break the cast.
    effect.object = this;
    effect.uniqueID = vst2::FourCharacters('N', 'o', 'E', 'f');
    effect.version = 1;
    effect.processReplacing = &ProcessReplacing;
}

void YVST2Effect::SetEditor(YVST2EditorOperations* newEditor) noexcept {
    editor = newEditor;
    // The flag changes together with the pointer, so the record announces an editor exactly when
    // there is one to call; the other flag bits are kept.
    if (editor)
        effect.flags |= vst2::kFlagHasEditor;
    else
        effect.flags &= ~vst2::kFlagHasEditor;
}

intptr_t YVST2Effect::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    // Unlisted opcodes (bypass, start and stop among them) answer 0.
    using namespace YVST2EffectDispatch;
    // The range is tested before the table is read. Opcode 74 lies past the end and 57 (bypass)
    // has a null entry; both answer 0.
    if (opcode < 0 || size_t(opcode) >= kHandlers.size() || !kHandlers[size_t(opcode)]) return 0;
    return kHandlers[size_t(opcode)](*this, Call{opcode, index, value, ptr, opt});
}

intptr_t YVST2Effect::getPlugCategory() {
    // Reads the flag at each call, so a derived class that sets kFlagIsSynth changes the answer
    // from then on.
    return (effect.flags & vst2::kFlagIsSynth) ? vst2::kPlugCategorySynth : vst2::kPlugCategoryUnknown;
}

bool YVST2Effect::getSpeakerArrangement(vst2::VstSpeakerArrangement** inputs,
                                        vst2::VstSpeakerArrangement** outputs) {
    // The host's pointers are cleared although the answer is false, so a host that ignores the
    // answer finds null and not a leftover address.
    if (inputs) *inputs = nullptr;
    if (outputs) *outputs = nullptr;
    return false;
}

intptr_t YVST2Effect::CallHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    // Without a callback the 0 also makes GetHostVersion return 0 and GetTimeInfo return null, so
    // callers of GetTimeInfo must test its result.
    return host ? host(&effect, opcode, index, value, ptr, opt) : 0;
}

void YVST2Effect::setParameterAutomated(int32_t index, float value) {
    // The effect is set first, so a host that reads the parameter back during the automate call
    // meets the value already applied. That call carries the value in opt and leaves value at 0.
    setParameter(index, value);
    CallHost(vst2::audioMasterAutomate, index, 0, nullptr, value);
}
