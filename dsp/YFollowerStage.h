#pragma once
#include <cstdint>

#include "dsp/YDelayLine.h"
#include "dsp/YFloatArray.h"
#include "dsp/YSideChainFilter.h"
#include "dsp/YTransferFollower.h"

// One channel of a follower stage: its transfer channel, the side-chain
// filter state, the filtered detection signal and the look-ahead delay of
// the audio.
class YFollowerStageChannel : public YTransferChannel {
public:
    YSideChainChannelState SideChainState;
    YFloatArray Scratch;
    YDelayLine LookAhead;
};

// The detection and gain stage of a dynamics engine: a transfer follower
// with its own side-chain filter, the choice of the main or the external
// side-chain input as detection source, channel linking, a look-ahead delay
// of the audio, side-chain listening and a bypass. Per block it filters the
// detection source, delays the audio and either applies the gains to it or
// hands one gain block per channel (one for all when fully linked) to the
// caller.
// Threads: Initialize, PrepareSideChain, Setup, ConfigureChannel and
// ResetChannel on the owner's set-up path, never during a block; Process and
// ResetState on the audio thread, where they never allocate, wait or throw.
class YFollowerStage : public YTransferFollower {
public:
    // Most channels one Process call takes; further channels are left as they are.
    static constexpr int32_t kMaxChannels = 64;

    void Initialize(void* owner);
    void PrepareSideChain(double rate);
    // Takes the stage's TrueRMS and level floor into the settings, sets the
    // follower up and, unless bypassed, the side chain's rate and the
    // look-ahead. Returns SideChainAvailable.
    bool Setup(YTransferFollowerSettings& settings);
    // Clears the channel's detector, side-chain states and look-ahead delay.
    // May allocate (the equaliser state).
    void ResetChannel(YFollowerStageChannel& channel);
    // After every Setup: configures the detector, sizes the channel's blocks
    // for MaximumBlockLength and sets the look-ahead length (unless bypassed).
    void ConfigureChannel(YFollowerStageChannel& channel);

    // Audio thread. With gainsOnly the outputs receive gains (GainChannels of
    // them; bypassed: one) and the audio is the caller's; otherwise they
    // receive the processed audio. Outputs may be the inputs. Side-chain
    // inputs are read only when UseSideChainInput. Blocks longer than
    // MaximumBlockLength are worked in chunks.
    void Process(const float* const* inputs, float* const* outputs, const float* const* sideChainInputs,
                 int32_t length, int32_t channelCount, YFollowerStageChannel* const* channels,
                 bool gainsOnly) noexcept;
    // Audio thread: unless bypassed, clears the side-chain states (not the
    // equaliser's) and lets the followers decay over length samples of silence.
    void ResetState(int32_t length, int32_t channelCount, YFollowerStageChannel* const* channels) noexcept;

    bool Bypassed = false;
    double ChannelLink = 1;
    int32_t LookAheadSamples = 0;
    bool StageTrueRMS = true;
    bool FloorAtThreshold = false;
    YSideChainFilter SideChain;
    bool SideChainListen = false;
    // Set by the owner when an external side-chain input exists.
    bool SideChainAvailable = false;
    bool Initialised = false;
    bool UseSideChainInput = false;
    bool DelayActive = false;
    // Set by the owner before ConfigureChannel: its largest block.
    int32_t MaximumBlockLength = 4096;

private:
    void ProcessPiece(const float* const* inputs, float* const* outputs, const float* const* sideChainInputs,
                      int32_t offset, int32_t length, int32_t channelCount,
                      YFollowerStageChannel* const* channels, bool gainsOnly) noexcept;
};
