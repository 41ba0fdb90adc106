#pragma once
#include <cstdint>

class YAudioPlugin;
struct YTransportInfo;

// The plug-in core's own steps for the stages of YAudioPlugin's block road
// that a plug-in may replace or extend: the channel mode's staging around
// the processing, the oversampling factor and the clip level of the
// oversampled output, and the sleep permission on silence. The plug-in
// derives from this interface; the bodies work on its block road parts.
class YBlockStageHooks {
public:
    // --- Channel modes ---
    // The input stage of the sub-block driver: the channel mode's copies,
    // PreProcess, then the mode's encoding; it may replace the pointer
    // arrays. Audio thread.
    virtual void ChannelModeInputStage(float* const*& inputs, float* const*& outputs, int32_t sampleCount);
    // After the block's last chunk: the unprocessed part joins and the
    // encoding is undone. Audio thread.
    virtual void ChannelModeOutputStage(float* const* inputs, float* const* outputs, int32_t sampleCount);
    // Effective channel mode, routed and processing channel counts and
    // stride from the stored mode, the channel count and the surround
    // settings (resized to the channel count here). Set-up, both locks held.
    virtual void ApplyChannelMode();
    // Run on the channel that a one-part mode passed by the processing.
    virtual void ProcessBypassed(float*, int32_t, int32_t) {}
    // What the latency buffers need of the channel mode: the mode's channel
    // count, whether it is a multichannel mode and how many of the routed
    // channels are enabled, as the channel-mode set-up derived them.
    virtual void GetChannelModeShape(int32_t& modeChannels, bool& multichannel,
                                     int32_t& enabledChannels) const;

    // --- Oversampling and sleep ---
    // The level to which the oversampled output is clamped, or -1 for none.
    // Audio thread, in the output stage.
    virtual double GetOversampledClipLevel();
    // The active factor from the oversampling choices (offline or not).
    // Set-up and state loads, UI thread.
    virtual void UpdateOversamplingFactor();
    // Starts the oversampler's stages again from silence and records in the
    // oversampling-ready bit whether they are ready for the configuration
    // (always without oversampling). Between blocks on the audio thread, or
    // on the set-up path with the locks held; never allocates.
    virtual void ResetOversampling();
    // Sleep allowed follows sleep requested; a refusal wakes the plug-in.
    // Set-up, UI thread.
    virtual void UpdateSleepPermission();
    // A block the plug-in sleeps through, samples long at the rate of its
    // inputs: the transport follows transport, and the control-rate work
    // moves as a processed block of silence would move it, taking the
    // control-rate step of the sub-block driver (YSubBlockState::
    // StepControls) for each sub-block that such a block cuts at the points
    // of the control grid, with the members' steps and the plug-in's own
    // glides for its processing, so that the plug-in wakes where it would
    // stand had it stayed awake. A bypassed plug-in whose crossfade has
    // settled passes the dry signal awake: asleep only its transport
    // follows. Audio thread, the processing and ramp locks held shared;
    // never allocates or waits.
    void StepAsleep(const YTransportInfo& transport, int32_t samples);
    // The members' share of a sub-block of StepAsleep, samples at the
    // processing rate: each member that the plug-in's processing runs steps
    // as that runs it (YAudioPlugin::StepPlannedAsleep), the plug-in's
    // transport standing at the sub-block's start. None in the base.
    virtual void StepMembersAsleep(int32_t /*samples*/) {}
    // A module's own glides towards the values it was last given, moved on
    // by a sub-block of samples as its processing would move them. None in
    // the base.
    virtual void FollowControlsAsleep(int32_t /*samples*/) {}

protected:
    ~YBlockStageHooks() = default;

private:
    YAudioPlugin& Self() noexcept;
    const YAudioPlugin& Self() const noexcept;
};
