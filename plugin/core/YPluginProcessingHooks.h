#pragma once
#include <cstdint>

// The plug-in's own processing that a plug-in fills in and that the block
// road and set-up call: the block work of one sub-block, the deferred
// update, the latency and tail it adds, the largest block it is set up for,
// and what the MIDI processor part adds (one event due now, every voice
// off). Each is neutral here; the plug-in base derives from this interface.
// Threads: ProcessBasicPlugin and ProcessMIDIEvent on the audio thread with
// the processing and ramp locks held shared; ProcessUpdate on the UI thread;
// the others on any thread, taking no lock.
class YPluginProcessingHooks {
public:
    virtual void ProcessBasicPlugin(float* const*, float* const*, int32_t) {}
    virtual void ProcessUpdate() {}
    virtual int32_t GetProcessingLatency() { return 0; }
    virtual int32_t GetTailLength() { return -1; }
    // Samples to keep processing after the input fell silent before the
    // plug-in may sleep.
    virtual int32_t GetSleepHoldLength() { return 0; }
    virtual void ProcessMIDIEvent(int32_t, const uint8_t*) {}
    virtual void ResetMIDINotes() {}
    // The largest block the plug-in's block operations are set up for, at
    // the processing rate.
    virtual int32_t GetProcessingBlockLimit() const { return 0; }

protected:
    ~YPluginProcessingHooks() = default;
};
