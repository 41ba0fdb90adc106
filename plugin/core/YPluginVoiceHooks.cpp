// The plug-in core's voice family and the voice entry of a module. Audio
// thread; never allocates, never waits for a processing lock.

#include "plugin/core/YPluginVoiceHooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/YException.h"
#include "plugin/core/YAudioPlugin.h"

// The downcast holds only because every object with these hooks is a YAudioPlugin; it needs that
// class complete, which the header only declares.
YAudioPlugin& YPluginVoiceHooks::Self() noexcept {
    return static_cast<YAudioPlugin&>(*this);
}

int32_t YPluginVoiceHooks::UpdateBlockState(int32_t) noexcept {
    YAudioPlugin& self = Self();
    GuardBorder("YAudioPlugin::UpdateBlockState", [&] {
        // A pending reset comes first, so that the activity update works on the state the new
        // settings leave.
        if (self.TakeModifiedFlags(YAudioPlugin::ModifiedFlags::kSettingsChanged)) self.Reset();
        self.UpdateActivity();
    });
    return 0;
}

int32_t YPluginVoiceHooks::ProcessVoice(int32_t, YVoiceState*, float* const*, float* const* outputs,
                                        int32_t sampleCount, bool) noexcept {
    if (!outputs || sampleCount <= 0) return 0;
    // Read from the published atomic word, not the plain members, because RunVoice also calls this
    // body when it could not get the processing lock.
    const YProcessingConfiguration::BlockLayout layout = Self().GetConfiguration().ReadBlockLayout();
    // Channels lie bus after bus, stride slots apart: with a stride of 2, channel 0 of bus 1 is
    // slot 2. Null slots are skipped.
    for (int32_t bus = 0; bus < layout.outputBuses; ++bus)
        for (int32_t c = 0; c < layout.routed; ++c)
            if (float* channel = outputs[bus * layout.stride + c])
                std::memset(channel, 0, sizeof(float) * size_t(sampleCount));
    return 0;
}

void YPluginVoiceHooks::PerformNote(int32_t channel, int32_t note, double velocity, bool on) noexcept {
    // Velocity 0..1 becomes 0..127, with values outside clamped first: 1.5 gives 127, and 0.001
    // gives 0.127, which rounds to 0.
    const double scaled = std::nearbyint(std::clamp(velocity, 0.0, 1.0) * 127.0);
    uint8_t bytes[4] = {uint8_t((on ? 0x90 : 0x80) | (channel & 0x0F)), uint8_t(note & 0x7F), uint8_t(scaled),
                        0};
    // A note-on of velocity 0 would read as a note-off.
    if (on && bytes[2] == 0) bytes[2] = 1;
    YAudioPlugin& self = Self();
    GuardBorder("YAudioPlugin::PerformNote", [&] { self.ProcessMIDIEvent(0, bytes); });
}

int32_t YPluginVoiceHooks::RunVoice(YAudioPlugin& module, int32_t voice, YVoiceState* state,
                                    float* const* inputs, float* const* outputs, int32_t sampleCount,
                                    bool ownBuffers) noexcept {
    // Lives until the function returns, so both locks stay held through ProcessVoice.
    ModuleLocks locks(module);
    // The qualified call below bypasses any override, which may count on the locks being held; the
    // voice is silent for this block.
    if (!locks.Held()) {
        // The module's own ProcessVoice body clears what its layout shows.
        module.YPluginVoiceHooks::ProcessVoice(voice, state, inputs, outputs, sampleCount, ownBuffers);
        return 0;
    }
    return GuardBorder("YAudioPlugin::ProcessVoice", int32_t(0), [&] {
        return module.ProcessVoice(voice, state, inputs, outputs, sampleCount, ownBuffers);
    });
}

void YPluginVoiceHooks::TakeOverTimeInfo(YAudioPlugin& module, const YTransportInfo& owner) noexcept {
    module.transport.TakeOver(owner);
}

YPluginVoiceHooks::ModuleLocks::ModuleLocks(YAudioPlugin& module) noexcept {
    YLock& processingLock = module.Locks().GetProcessingLock();
    // Leaving here keeps both pointers null, so Held is false and the destructor releases nothing.
    if (!processingLock.Acquire(false, 0, false)) return;
    processing = &processingLock;
    ramp = &module.Locks().GetRampLock();
    ramp->Acquire(true, 0, false);
}

YPluginVoiceHooks::ModuleLocks::~ModuleLocks() {
    // Released in the reverse order of taking; a null pointer marks a lock never taken.
    if (ramp) ramp->Release(0);
    if (processing) processing->Release(0);
}
