#pragma once
#include <cstddef>
#include <cstdint>

#include "plugin/core/YVoiceState.h"

class YAudioPlugin;
class YLock;
struct YTransportInfo;

// The note that starts a voice or reaches it: channel 0..15, note 0..127,
// velocity 0..1.
struct YNoteEvent {
    int32_t channel = 0;
    int32_t note = 0;
    double velocity = 0;
};

// The voice family of a plug-in: a caller sizes and builds a voice state,
// starts the voice with a note, passes further events, updates once per
// block and processes the voice. The plug-in derives from this interface;
// the bodies here are the plug-in core's (a plug-in that keeps nothing per
// voice accepts every voice and ignores the events). PerformNote is how a
// module plays a note at once, for the processor triggers of its owner.
// Threads: the thread that plays the voice, normally the audio thread;
// nothing here allocates, waits for a processing lock or throws.
class YPluginVoiceHooks {
public:
    // Without a buffer the size a voice state needs (0: none of its own);
    // with one (aligned to kVoiceStateAlignment, of that size) builds it
    // there and returns the same size.
    virtual size_t CreateVoiceState(void*) noexcept { return 0; }
    virtual bool StartVoice(const YNoteEvent&, YVoiceState*) noexcept { return true; }
    virtual void VoiceEvent1(const YNoteEvent&, YVoiceState*) noexcept {}
    virtual void VoiceEvent2(const YNoteEvent&, YVoiceState*) noexcept {}
    virtual void VoiceEvent3(const YNoteEvent&, YVoiceState*) noexcept {}
    virtual void VoiceEvent4(const YNoteEvent&, YVoiceState*) noexcept {}
    // The pending reset (settings changed since the last block), then the
    // activity update. Returns 0.
    virtual int32_t UpdateBlockState(int32_t value) noexcept;
    // One block of the voice; 0 when processed, 3 when the state is stale.
    // The caller holds the plug-in's locks (RunVoice). The core's body
    // clears the outputs.
    virtual int32_t ProcessVoice(int32_t voice, YVoiceState* state, float* const* inputs,
                                 float* const* outputs, int32_t sampleCount, bool ownBuffers) noexcept;
    // Plays a note on the plug-in now: the core's body hands the MIDI
    // message to ProcessMIDIEvent.
    virtual void PerformNote(int32_t channel, int32_t note, double velocity, bool on) noexcept;

    // The voice entry of a module: its processing lock tried shared (busy:
    // the outputs are cleared and 0 returned), its ramp lock shared, then
    // ProcessVoice.
    static int32_t RunVoice(YAudioPlugin& module, int32_t voice, YVoiceState* state, float* const* inputs,
                            float* const* outputs, int32_t sampleCount, bool ownBuffers) noexcept;
    // Before a module plays a voice: the owner's tempo (120 when unknown),
    // positions and time signature become the module's.
    static void TakeOverTimeInfo(YAudioPlugin& module, const YTransportInfo& owner) noexcept;

    // A module's processing lock tried shared and, when that succeeded, its
    // ramp lock taken shared; both released at the end of the scope.
    class ModuleLocks {
    public:
        explicit ModuleLocks(YAudioPlugin& module) noexcept;
        ModuleLocks(const ModuleLocks&) = delete;
        ModuleLocks& operator=(const ModuleLocks&) = delete;
        ~ModuleLocks();
        bool Held() const noexcept { return processing != nullptr; }

    private:
        YLock* processing = nullptr;
        YLock* ramp = nullptr;
    };

protected:
    ~YPluginVoiceHooks() = default;

private:
    YAudioPlugin& Self() noexcept;
};
