#pragma once
#include <cstdint>
#include <vector>

class YAudioPlugin;

// The operations through which an owner of member plug-ins (the FX chain,
// the modular engine) passes calls on to its members, and through which a
// member's meters and tap signal reach its owner. The plug-in core's bodies
// do nothing, stop at the plug-in itself or go on to the parent; the FX
// chain overrides the forwarding and the latency countdown, the multiband
// base the tap signal, the multiparameter plug-in the MIDI receivers.
// Threads: PublishGainReduction, PublishLevelDetector, AcceptTapSignal and
// ForwardTapSignal on the audio thread inside the block (never allocate,
// wait or throw); the others on the UI thread.
class YPluginMemberHooks {
public:
    // Appends the plug-in to the list.
    virtual void CollectPlugins(std::vector<YAudioPlugin*>& list);
    virtual void BroadcastToMembers(int32_t) {}
    virtual void NotifyMembers() {}
    virtual int32_t SumOverMembers(int32_t, int32_t) { return 0; }
    // Carries out a latency report that the block entry asked for.
    virtual void FlushLatencyReport();
    // Cancels the latency report countdown; an owner cancels its members' too.
    virtual void StopLatencyCountdown();
    // Resets the plug-in when a settings change was marked since, and clears
    // the mark; an owner may pass it on to its members.
    virtual void DeferredReset();
    // The children whose MIDI part receives this plug-in's MIDI changed: a
    // plug-in with a MIDI part of its own makes theirs its receivers. Runs
    // with the processing lock held. UI thread.
    virtual void OnMIDIReceiversChanged() {}
    // Passes a module's gains on to the parent, with this plug-in as child;
    // the editor's gain-reduction meter is the module's own (YMeters), fed
    // beside this call. gains holds channelCount pointers (a null array or
    // pointer: none).
    virtual void PublishGainReduction(YAudioPlugin* child, const float* const* gains, int32_t sampleCount,
                                      int32_t channelCount);
    // Passes the detector levels on to the parent, with this plug-in as
    // child, when the publishing lock is free; otherwise they are dropped.
    virtual void PublishLevelDetector(YAudioPlugin* child, const float* const* levels, int32_t sampleCount,
                                      int32_t channelCount);
    // Takes a child's tap signal (buffers holds channelCount pointers, a
    // null pointer for a channel without one), one block of the child that
    // belongs at the tap signal's position; the core keeps nothing of it.
    virtual void AcceptTapSignal(YAudioPlugin*, const float* const*, int32_t, int32_t) {}
    // Hands the plug-in's tap signal to its parent's AcceptTapSignal, with
    // this plug-in as child, while the plug-in passes a tap signal. The block
    // entry calls it once per block, after the whole block, with the outputs
    // at the host's (the parent's processing) rate; never from a sub-block.
    virtual void ForwardTapSignal(const float* const* buffers, int32_t sampleCount, int32_t channelCount);

protected:
    ~YPluginMemberHooks() = default;

private:
    YAudioPlugin& Self() noexcept;
};
