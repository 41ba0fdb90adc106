#pragma once
#include <cstdint>

#include "dsp/YFloatArray.h"
#include "dsp/YFollowerSettings.h"
#include "dsp/YLevelDetector.h"
#include "dsp/YLevelFollower.h"
#include "parameters/envelope/YEnvelope.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"

// The settings of a transfer follower: the follower settings, the transfer
// curve (filled by the owner, usually with BuildGainCurveFromDb) and how its
// gain is scaled and mixed. Owners build a fresh record for every set-up:
// YTransferFollower::Setup moves the curves' points into its domain.
struct YTransferFollowerSettings : YFollowerSettings {
    enum Domains : int32_t { kLinear = 0, kSquareRoot = 1, kLogarithmic = 2 };

    // How much of the curve's gain is applied: 1 - Depth + Depth x gain.
    double Depth = 1;
    // Gain of the detector input (squared on the power path).
    double InputGain = 1;
    double OutputGain = 1;
    double GainFactor = 1;
    // 0..1: how far the curve is normalised to a gain of 1 at level 1.
    double Normalize = 0;
    bool Invert = false;
    // The domain in which the curve is interpolated.
    int32_t Domain = kLinear;
    bool UseSecondCurve = false;
    YEnvelope Curve;
    // A copy of Curve when empty.
    YEnvelope SecondCurve;
};

// One channel of a transfer follower: its level detector, the followed
// levels before the curve and the unscaled mixed gains, which the owner asks
// for. Both arrays are sized by YTransferFollower::SizeChannel on the set-up
// path; a longer block fills only what fits.
class YTransferChannel : public YLevelDetector {
public:
    YFloatArray RawLevels;
    YFloatArray SecondGains;
};

// A level follower that turns the followed level into a gain through a
// static transfer curve: gain = curve(level) / level in a linear, square-root
// or logarithmic domain, scaled, inverted when asked, and mixed with unity by
// the depth. The gain computer of the follower stage and of other followers.
// Threads: Setup and SizeChannel on the set-up path, never while a block
// runs; the block and per-sample operations on the audio thread, where they
// never allocate, wait or throw (blocks are worked in chunks on the stack).
// Non-finite or huge input gives finite gains: the detector holds it, and
// with the detector off levels are held to 1e-15 .. 1e10.
class YTransferFollower : public YLevelFollower {
public:
    // Blocks are worked in chunks of at most this many samples per channel.
    static constexpr int32_t kChunk = 1024;

    // Sets the follower and the curves up; moves the settings' curve points
    // into the domain. A depth outside 0..1 is held to it (not finite: 1), an
    // unknown domain is linear.
    void Setup(YTransferFollowerSettings& settings);
    // Set-up path: sizes the channel's arrays for blocks of up to maxBlock
    // samples when KeepRawLevels or SecondOutput ask for them.
    void SizeChannel(YTransferChannel& channel, int32_t maxBlock);

    // Replaces block (the channel's detector input: squared, gain-scaled
    // samples with the detector on, levels with it off) by the channel's gain.
    void ProcessChannel(YTransferChannel& channel, float* block, int32_t length) noexcept;
    // Computes each channel's detector input (linked by link, 0..1) and gain,
    // then writes the gains to the outputs (gainsOnly) or multiplies the
    // outputs by them. Every gain is computed before any output is written,
    // so outputs may be the inputs. With a full link one gain block, from
    // channel 0, goes to every output.
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t length,
                         int32_t channelCount, YTransferChannel* const* channels, double link,
                         bool gainsOnly) noexcept;
    // Lets the channel's follower decay over length samples of silence.
    void ProcessSilence(YTransferChannel& channel, int32_t length) noexcept;
    // GainChannels 1, raw levels 0 and second gains 1 (when kept).
    void SetNeutral(YTransferChannel& channel, int32_t length) noexcept;

    // The gain of each curve for the level x in the chosen domain. Audio
    // thread (moves the evaluators' cached segment).
    double CurveGain(double x) noexcept;
    double SecondCurveGain(double x) noexcept;

    double Depth = 1;
    double DepthComplement = 0;
    double InputGain = 1;
    double OutputScale = 1;
    double GainScale = 1;
    // 1 / (InputGain x GainFactor x OutputScale); 0 when that product is 0.
    double InverseGain = 1;
    // Set by the owner.
    bool KeepRawLevels = false;
    bool SecondOutput = false;
    // Distinct gain blocks of the last block operation (1 when linked).
    int32_t GainChannels = 1;
    int32_t Domain = YTransferFollowerSettings::kLinear;
    YEnvelopeEvaluator CurveEvaluator;
    YEnvelopeEvaluator SecondCurveEvaluator;
    // Set by the owner: when clear the block itself is taken as the level.
    bool DetectorEnabled = true;

private:
    void ProcessChunk(YTransferChannel& channel, float* block, int32_t length, int32_t offset) noexcept;
    void SilenceChunk(YTransferChannel& channel, int32_t length, int32_t offset) noexcept;
    double GainOf(YEnvelopeEvaluator& evaluator, double x) noexcept;
};
