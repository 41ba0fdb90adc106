/*
 * Runs the detection path and the audio path of a dynamics stage side by side. Setup fixes the
 * stage-wide choices, then ConfigureChannel sizes each channel to match, and after that Process
 * may run. Process splits a block into pieces that fit the channels' scratch buffers. ProcessPiece
 * picks and filters the detection signal, delays the audio, and lets the inherited follower turn
 * detection into gains. The scratch buffer holds the detection signal apart from the audio, which
 * is what makes in-place processing possible.
 */
#include "dsp/YFollowerStage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernels/VecFloatArray.h"

namespace {

void ClearSideChainStates(YSideChainChannelState& state) noexcept {
    state.lowPass = YBiquadState{};
    state.highPass = YBiquadState{};
    state.psycho.fill(YBiquadState{});
    state.itu.fill(YBiquadState{});
    state.quadrature.fill(YBiquadState{});
}

// Skips the copy for in-place audio; memmove also allows buffers that partly overlap.
void CopyIfApart(float* to, const float* from, int32_t n) noexcept {
    if (to != from) std::memmove(to, from, size_t(n) * sizeof(float));
}

} // namespace

void YFollowerStage::Initialize(void* owner) {
    Initialised = true;
    SideChain.Initialize(owner);
}

void YFollowerStage::PrepareSideChain(double rate) {
    SideChain.Prepare(rate);
}

bool YFollowerStage::Setup(YTransferFollowerSettings& settings) {
    // The caller's record is changed here: the stage's own choices replace its TrueRMS and
    // LevelFloor before the follower reads them.
    settings.TrueRMS = StageTrueRMS;
    settings.LevelFloor = FloorAtThreshold ? settings.Threshold : 0;
    YTransferFollower::Setup(settings);
    // A bypassed stage leaves the side chain's rate and UseSideChainInput as they were, so leaving
    // bypass takes another Setup.
    if (Bypassed) {
        DelayActive = false;
        return SideChainAvailable;
    }
    SideChain.SetSampleRate(settings.SampleRate);
    DelayActive = LookAheadSamples > 0;
    UseSideChainInput = SideChainAvailable;
    return SideChainAvailable;
}

void YFollowerStage::ResetChannel(YFollowerStageChannel& channel) {
    channel.Reset();
    SideChain.Reset(channel.SideChainState);
    // This drops the delay length as well as its content; ConfigureChannel has to run again before
    // the channel delays audio.
    channel.LookAhead.SetLength(0);
    channel.LookAhead.Clear();
}

void YFollowerStage::ConfigureChannel(YFollowerStageChannel& channel) {
    channel.Configure(*this);
    const int32_t longest = std::max(MaximumBlockLength, 1);
    // The scratch buffer grows but never shrinks here. Its count, not MaximumBlockLength, is the
    // limit Process goes by.
    if (channel.Scratch.Count() < longest) channel.Scratch.SetCountZeroed(longest);
    SizeChannel(channel, longest);
    // Just a channel without an equaliser state is reset, so configuring again keeps the filter
    // memory of a running channel.
    if (!channel.SideChainState.eq) SideChain.Reset(channel.SideChainState);
    if (Bypassed) return;
    if (LookAheadSamples > 0) {
        channel.LookAhead.SetLength(LookAheadSamples);
    } else {
        channel.LookAhead.SetLength(0);
        channel.LookAhead.Clear();
    }
}

void YFollowerStage::Process(const float* const* inputs, float* const* outputs,
                             const float* const* sideChainInputs, int32_t length, int32_t channelCount,
                             YFollowerStageChannel* const* channels, bool gainsOnly) noexcept {
    channelCount = std::min(channelCount, kMaxChannels);
    if (length < 1 || channelCount < 1) return;
    if (Bypassed) {
        // The gain of a curve value of 1.
        const float k = float(DepthComplement) + float(GainScale);
        // One gain block serves all channels in bypass, so a caller using gainsOnly reads
        // outputs[0] alone.
        GainChannels = 1;
        SetNeutral(*channels[0], length);
        if (gainsOnly) {
            std::fill_n(outputs[0], length, k);
            return;
        }
        for (int32_t j = 0; j < channelCount; ++j) VecScaleOffset(outputs[j], inputs[j], length, k, 0.0f);
        DelayActive = false;
        return;
    }
    int32_t piece = length;
    // The smallest scratch buffer sets the piece length. With 4096 samples of scratch, a block of
    // 10000 runs as 4096, 4096 and 1808.
    for (int32_t j = 0; j < channelCount; ++j) piece = std::min(piece, channels[j]->Scratch.Count());
    if (piece < 1) {
        // Channels never configured: the audio passes.
        if (!gainsOnly)
            for (int32_t j = 0; j < channelCount; ++j) CopyIfApart(outputs[j], inputs[j], length);
        return;
    }
    for (int32_t offset = 0; offset < length; offset += piece)
        ProcessPiece(inputs, outputs, sideChainInputs, offset, std::min(piece, length - offset), channelCount,
                     channels, gainsOnly);
}

void YFollowerStage::ProcessPiece(const float* const* inputs, float* const* outputs,
                                  const float* const* sideChainInputs, int32_t offset, int32_t m,
                                  int32_t channelCount, YFollowerStageChannel* const* channels,
                                  bool gainsOnly) noexcept {
    const float* in[kMaxChannels];
    float* out[kMaxChannels];
    const float* detection[kMaxChannels];
    YTransferChannel* records[kMaxChannels];
    const bool sideChainSource = UseSideChainInput && sideChainInputs;
    for (int32_t j = 0; j < channelCount; ++j) {
        in[j] = inputs[j] + offset;
        out[j] = outputs[j] + offset;
        // A null pointer for a single side-chain channel falls back to that channel's main input.
        detection[j] = (sideChainSource && sideChainInputs[j] ? sideChainInputs[j] : inputs[j]) + offset;
        records[j] = channels[j];
    }
    // m fits every channel's scratch block (see Process).
    if (SideChain.IsActive() || SideChainListen) {
        // Filtering goes into scratch, so the input stays intact for the audio path. Listening
        // forces this step even when the filter is inactive.
        for (int32_t j = 0; j < channelCount; ++j) {
            float* filtered = channels[j]->Scratch.Data();
            SideChain.Process(channels[j]->SideChainState, detection[j], filtered, m, !SideChainListen);
            detection[j] = filtered;
        }
    }
    if (!DelayActive) {
        if (!gainsOnly)
            for (int32_t j = 0; j < channelCount; ++j) CopyIfApart(out[j], in[j], m);
    } else {
        for (int32_t j = 0; j < channelCount; ++j) {
            // In place, the delay would overwrite the undelayed signal the detector still needs,
            // so it is saved first. A filtered signal already lies in scratch and skips this.
            if (detection[j] == out[j]) {
                float* kept = channels[j]->Scratch.Data();
                CopyIfApart(kept, detection[j], m);
                detection[j] = kept;
            }
            if (!gainsOnly) channels[j]->LookAhead.Process(in[j], out[j], m);
        }
    }
    ProcessChannels(detection, out, m, channelCount, records, ChannelLink, gainsOnly);
    // Listening replaces the output after the gains are worked out, so the followers keep tracking
    // the signal meanwhile.
    if (!gainsOnly && SideChain.enabledSideChain && SideChainListen)
        for (int32_t j = 0; j < channelCount; ++j) CopyIfApart(out[j], detection[j], m);
}

void YFollowerStage::ResetState(int32_t length, int32_t channelCount,
                                YFollowerStageChannel* const* channels) noexcept {
    if (Bypassed || channelCount < 1) return;
    if (SideChain.IsActive())
        for (int32_t j = 0; j < channelCount; ++j) ClearSideChainStates(channels[j]->SideChainState);
    // Fully linked channels share one gain, which lives in channel 0, so just that record has to
    // decay.
    if (std::fabs(ChannelLink - 1) < 1e-10) {
        GainChannels = 1;
        ProcessSilence(*channels[0], length);
    } else {
        GainChannels = channelCount;
        for (int32_t j = 0; j < channelCount; ++j) ProcessSilence(*channels[j], length);
    }
}
