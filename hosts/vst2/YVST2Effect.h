#pragma once
#include <cstdint>

#include "hosts/vst2/YVST2Interfaces.h"
#include "runtime/YEvent.h"

// What the editor opcodes reach (13 rectangle, 14 open, 15 close, 19 idle, 59
// and 60 keys); an effect without one answers them 0.
class YVST2EditorOperations {
public:
    virtual ~YVST2EditorOperations() = default;
    virtual bool GetRect(vst2::ERect** rect) = 0;
    virtual bool Open(void* window) = 0;
    virtual void Close() = 0;
    virtual void Idle() = 0;
    virtual bool Key(char16_t character, int32_t virtualKey, bool down) = 0;
};

// The effect side of the VST 2.4 interface as an object: it owns the effect
// record a host holds, turns the record's C entry points and every
// dispatcher opcode into virtual operations with neutral defaults, and wraps
// the calls of the host's callback. The adapter derives from it and
// overrides what it answers. Opcode 1 (close) deletes the object.
// Threads: processReplacing and processEvents on the host's audio thread,
// setParameter and getParameter on any host thread, the rest on the host's
// UI thread; the object adds no locking of its own.
class YVST2Effect {
public:
    // A record with one program, numParams parameters, 1 input and 2 outputs.
    YVST2Effect(vst2::HostCallback host, int32_t numPrograms, int32_t numParams);
    virtual ~YVST2Effect() = default;
    YVST2Effect(const YVST2Effect&) = delete;
    YVST2Effect& operator=(const YVST2Effect&) = delete;

    vst2::AEffect* GetEffect() noexcept { return &effect; }
    static YVST2Effect* FromEffect(vst2::AEffect* record) noexcept {
        return record ? static_cast<YVST2Effect*>(record->object) : nullptr;
    }

    // The dispatcher: one opcode to its operation (a table of handlers).
    intptr_t Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    // The queue that what a host's call into the effect posts goes to (the
    // instance's own, which only its calls drain); null keeps the calling
    // thread's. Any thread.
    virtual YPendingEventQueue* CallQueue() noexcept { return nullptr; }

    // --- Operations the opcodes reach; the defaults do nothing or answer 0 ---
    virtual void open() {}
    virtual void close() {}
    virtual void setProgram(int32_t) {}
    virtual int32_t getProgram() { return 0; }
    virtual void setProgramName(char*) {}
    virtual void getProgramName(char* name) { name[0] = 0; }
    virtual void getParameterLabel(int32_t, char* text) { text[0] = 0; }
    virtual void getParameterDisplay(int32_t, char* text) { text[0] = 0; }
    virtual void getParameterName(int32_t, char* text) { text[0] = 0; }
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32_t size) { blockSize = size; }
    virtual void suspend() {}
    virtual void resume() {}
    virtual int32_t getChunk(void**, bool) { return 0; }
    virtual int32_t setChunk(void*, int32_t, bool) { return 0; }
    virtual int32_t processEvents(vst2::VstEvents*) { return 0; }
    virtual bool canParameterBeAutomated(int32_t) { return true; }
    // Sets a parameter from a value text; false when the text is not taken.
    virtual bool string2parameter(int32_t, char*) { return false; }
    virtual bool getInputProperties(int32_t, vst2::VstPinProperties*) { return false; }
    virtual bool getOutputProperties(int32_t, vst2::VstPinProperties*) { return false; }
    virtual intptr_t getPlugCategory();
    virtual bool setSpeakerArrangement(vst2::VstSpeakerArrangement*, vst2::VstSpeakerArrangement*) {
        return false;
    }
    virtual bool getSpeakerArrangement(vst2::VstSpeakerArrangement** inputs,
                                       vst2::VstSpeakerArrangement** outputs);
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual int32_t canDo(const char*) { return 0; }
    virtual bool getMidiKeyName(int32_t, vst2::MidiKeyName*) { return false; }
    virtual intptr_t setTotalSampleToProcess(intptr_t value) { return value; }

    // --- The record's entry points ---
    virtual void setParameter(int32_t, float) {}
    virtual float getParameter(int32_t) { return 0.0f; }
    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) = 0;

    // --- Calls of the host's callback; 0 without a host ---
    intptr_t CallHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    // setParameter, then the host's automate call.
    void setParameterAutomated(int32_t index, float value);
    int32_t GetHostVersion() { return int32_t(CallHost(vst2::audioMasterVersion)); }
    vst2::VstTimeInfo* GetTimeInfo(int32_t mask) {
        return reinterpret_cast<vst2::VstTimeInfo*>(CallHost(vst2::audioMasterGetTime, 0, mask));
    }
    intptr_t GetCurrentProcessLevel() { return CallHost(vst2::audioMasterGetCurrentProcessLevel); }

    // The editor the editor opcodes go to (null: none); sets or clears the
    // has-editor flag. Not owned.
    void SetEditor(YVST2EditorOperations* newEditor) noexcept;
    YVST2EditorOperations* GetEditor() const noexcept { return editor; }

    float GetSampleRate() const noexcept { return sampleRate; }
    int32_t GetBlockSize() const noexcept { return blockSize; }

protected:
    vst2::AEffect effect{};
    vst2::HostCallback host;
    YVST2EditorOperations* editor = nullptr;
    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;
};
