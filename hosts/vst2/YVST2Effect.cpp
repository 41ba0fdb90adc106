#include "hosts/vst2/YVST2Effect.h"

#include <cstring>

namespace YVST2EffectDetail {

intptr_t Dispatcher(vst2::AEffect* record, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                    float opt) {
    YVST2Effect* object = YVST2Effect::FromEffect(record);
    if (!object) return 0;
    if (opcode == vst2::effClose) {
        object->close();
        delete object;
        return 1;
    }
    return object->Dispatch(opcode, index, value, ptr, opt);
}

void SetParameter(vst2::AEffect* record, int32_t index, float value) {
    if (YVST2Effect* object = YVST2Effect::FromEffect(record)) object->setParameter(index, value);
}

float GetParameter(vst2::AEffect* record, int32_t index) {
    YVST2Effect* object = YVST2Effect::FromEffect(record);
    return object ? object->getParameter(index) : 0.0f;
}

void ProcessReplacing(vst2::AEffect* record, float** inputs, float** outputs, int32_t sampleFrames) {
    if (YVST2Effect* object = YVST2Effect::FromEffect(record))
        object->processReplacing(inputs, outputs, sampleFrames);
}

// The old accumulating call: hosts that still call it get the replacing one.
void Process(vst2::AEffect* record, float** inputs, float** outputs, int32_t sampleFrames) {
    ProcessReplacing(record, inputs, outputs, sampleFrames);
}

} // namespace YVST2EffectDetail

using namespace YVST2EffectDetail;

YVST2Effect::YVST2Effect(vst2::HostCallback hostCallback, int32_t numPrograms, int32_t numParams)
    : host(hostCallback) {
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
    effect.object = this;
    effect.uniqueID = vst2::FourCharacters('N', 'o', 'E', 'f');
    effect.version = 1;
    effect.processReplacing = &ProcessReplacing;
}

void YVST2Effect::SetEditor(YVST2EditorOperations* newEditor) noexcept {
    editor = newEditor;
    if (editor)
        effect.flags |= vst2::kFlagHasEditor;
    else
        effect.flags &= ~vst2::kFlagHasEditor;
}

intptr_t YVST2Effect::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case vst2::effOpen:
        open();
        return 0;
    case vst2::effEditGetRect:
        return editor && editor->GetRect(static_cast<vst2::ERect**>(ptr)) ? 1 : 0;
    case vst2::effEditOpen:
        return editor && editor->Open(ptr) ? 1 : 0;
    case vst2::effEditClose:
        if (editor) editor->Close();
        return 0;
    case vst2::effEditIdle:
        if (editor) editor->Idle();
        return 0;
    case vst2::effEditKeyDown:
    case vst2::effEditKeyUp:
        return editor && editor->Key(char16_t(uint8_t(index)), int32_t(value), opcode == vst2::effEditKeyDown)
                   ? 1
                   : 0;
    case vst2::effSetProgram:
        setProgram(int32_t(value));
        return 0;
    case vst2::effGetProgram:
        return getProgram();
    case vst2::effSetProgramName:
        if (text) setProgramName(text);
        return 0;
    case vst2::effGetProgramName:
        if (text) getProgramName(text);
        return 0;
    case vst2::effGetParamLabel:
        if (text) getParameterLabel(index, text);
        return 0;
    case vst2::effGetParamDisplay:
        if (text) getParameterDisplay(index, text);
        return 0;
    case vst2::effGetParamName:
        if (text) getParameterName(index, text);
        return 0;
    case vst2::effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case vst2::effSetBlockSize:
        setBlockSize(int32_t(value));
        return 0;
    case vst2::effMainsChanged:
        if (value)
            resume();
        else
            suspend();
        return 0;
    case vst2::effIdentify:
        return vst2::kIdentifyAnswer;
    case vst2::effGetChunk:
        return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case vst2::effSetChunk:
        return ptr ? setChunk(ptr, int32_t(value), index != 0) : 0;
    case vst2::effProcessEvents:
        return ptr ? processEvents(static_cast<vst2::VstEvents*>(ptr)) : 0;
    case vst2::effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case vst2::effString2Parameter:
        return text && string2parameter(index, text) ? 1 : 0;
    case vst2::effGetInputProperties:
        return ptr && getInputProperties(index, static_cast<vst2::VstPinProperties*>(ptr)) ? 1 : 0;
    case vst2::effGetOutputProperties:
        return ptr && getOutputProperties(index, static_cast<vst2::VstPinProperties*>(ptr)) ? 1 : 0;
    case vst2::effGetPlugCategory:
        return getPlugCategory();
    case vst2::effSetSpeakerArrangement:
        return setSpeakerArrangement(reinterpret_cast<vst2::VstSpeakerArrangement*>(value),
                                     static_cast<vst2::VstSpeakerArrangement*>(ptr))
                   ? 1
                   : 0;
    case vst2::effGetSpeakerArrangement:
        return getSpeakerArrangement(reinterpret_cast<vst2::VstSpeakerArrangement**>(value),
                                     static_cast<vst2::VstSpeakerArrangement**>(ptr))
                   ? 1
                   : 0;
    case vst2::effGetEffectName:
        return text && getEffectName(text) ? 1 : 0;
    case vst2::effGetVendorString:
        return text && getVendorString(text) ? 1 : 0;
    case vst2::effGetProductString:
        return text && getProductString(text) ? 1 : 0;
    case vst2::effGetVendorVersion:
        return getVendorVersion();
    case vst2::effCanDo:
        return text ? canDo(text) : 0;
    case vst2::effGetVstVersion:
        return vst2::kInterfaceVersion;
    case vst2::effGetCurrentMidiProgram:
        return -1;
    case vst2::effGetMidiKeyName:
        return ptr && getMidiKeyName(index, static_cast<vst2::MidiKeyName*>(ptr)) ? 1 : 0;
    case vst2::effSetTotalSampleToProcess:
        return setTotalSampleToProcess(value);
    default:
        // The editor opcodes among them: there is no editor yet.
        return 0;
    }
}

intptr_t YVST2Effect::getPlugCategory() {
    return (effect.flags & vst2::kFlagIsSynth) ? vst2::kPlugCategorySynth : vst2::kPlugCategoryUnknown;
}

bool YVST2Effect::getSpeakerArrangement(vst2::VstSpeakerArrangement** inputs,
                                        vst2::VstSpeakerArrangement** outputs) {
    if (inputs) *inputs = nullptr;
    if (outputs) *outputs = nullptr;
    return false;
}

intptr_t YVST2Effect::CallHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return host ? host(&effect, opcode, index, value, ptr, opt) : 0;
}

void YVST2Effect::setParameterAutomated(int32_t index, float value) {
    setParameter(index, value);
    CallHost(vst2::audioMasterAutomate, index, 0, nullptr, value);
}
