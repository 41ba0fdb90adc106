/*
 * Turns input blocks into output blocks and feeds the displays on the way. ProcessBasicPlugin
 * brings the settings up to date, applies the input gain and cuts the block into chunks.
 * ProcessChunk merges the levels of the active followers into accumulatorScratch through
 * CombineFollower, and gainFollower then uses that level to change the audio, which stays in the
 * output buffers throughout. PublishChunk reads the gain blocks left by the same chunk, so it has
 * to run before the next one overwrites them.
 */
#include <algorithm>
#include <cmath>

#include "kernels/VecFloatArray.h"
#include "modules/dynamics/YZestraComp.h"

namespace YZestraCompProcessingDetail {

// Equal to -300 dB; it keeps subtracted and inverted levels above zero.
constexpr float kAccumulatorFloor = 1e-15f;
// Working samples are held to +-100 dB; anything not finite becomes 0.
constexpr float kLargestSample = 1e5f;

void HoldSamples(float* x, int32_t n) noexcept {
    // Most blocks hold nothing to change: one vector test finds them.
    if (VecAllAbsWithin(x, n, kLargestSample)) return;
    // Infinity minus infinity is NaN, which is unequal to 0, so the sample becomes 0, while 3e5
    // becomes 1e5. The test relies on IEEE arithmetic: compiling with finite-only maths would
    // allow it to be dropped.
    for (int32_t i = 0; i < n; ++i) {
        const float v = x[i];
        // v - v is 0 only for finite v.
        x[i] = v - v == 0.0f ? std::clamp(v, -kLargestSample, kLargestSample) : 0.0f;
    }
}

void RaiseTo(float* x, int32_t n, float floor) noexcept {
    for (int32_t i = 0; i < n; ++i) x[i] = std::max(x[i], floor);
}

} // namespace YZestraCompProcessingDetail

// Keeps the last level with its factor, so the power is computed only when the level changes; -20
// gives 0.1. Each parameter needs its own object, as two differing levels sharing one would
// recompute on every call.
float YZestraComp::DecibelFactor::Of(double level) noexcept {
    if (level != decibels) {
        decibels = level;
        factor = float(std::pow(10.0, level / 20.0));
    }
    return factor;
}

// Merges one follower's level into the accumulator in place, with depth from 0 to 1. The
// accumulator must already hold an earlier slot's level for this chunk. An unknown operation
// leaves it unchanged.
void YZestraComp::CombineFollower(int32_t operation, float depth, float* const* s, int32_t n) {
    using namespace YZestraCompProcessingDetail;
    const float keep = 1.0f - depth;
    for (int32_t c = 0; c < preparedChannels; ++c) {
        float* a = accumulatorScratch.data() + size_t(c) * kChunk;
        const float* f = s[c];
        switch (operation) {
        case FollowerParameters::kRatio:
            VecMix2InPlace(a, f, n, keep, depth);
            break;
        case FollowerParameters::kAdd:
            VecMultiplyAdd(a, f, n, depth);
            break;
        case FollowerParameters::kAddLog:
            // Multiplies by f faded towards 1: a = 0.5, f = 0.25 and depth 0.5 give 0.5 x 0.625 =
            // 0.3125. At full depth the two levels add up in decibels.
            for (int32_t i = 0; i < n; ++i) a[i] *= keep + depth * f[i];
            break;
        case FollowerParameters::kSubtract:
            // With a = 0.2, f = 0.5 and depth 1 the difference would be -0.3, so the floor is
            // stored instead.
            for (int32_t i = 0; i < n; ++i) a[i] = std::max(a[i] - f[i] * depth, kAccumulatorFloor);
            break;
        case FollowerParameters::kSubtractLog:
            for (int32_t i = 0; i < n; ++i) {
                // The target is a / f held to 0..1: a = 0.2 and f = 0.4 give q = 0.5, and depth
                // 0.5 then moves a to 0.35. The 1e-10 prevents a division by zero when f is
                // silent.
                const float q = std::min(std::max(a[i] / std::max(f[i], 1e-10f), 0.0f), 1.0f);
                a[i] += depth * (q - a[i]);
            }
            break;
        case FollowerParameters::kMaximize:
            // Depth sets how far a moves towards the larger level: from 0.2 towards 0.6 at depth
            // 0.5 gives 0.4.
            for (int32_t i = 0; i < n; ++i) a[i] += depth * (std::max(a[i], f[i]) - a[i]);
            break;
        case FollowerParameters::kMinimize:
            for (int32_t i = 0; i < n; ++i) a[i] += depth * (std::min(a[i], f[i]) - a[i]);
            break;
        default:
            break;
        }
    }
}

// Processes outputs in place. n must not exceed kChunk, because each channel has just that much
// room in the scratch buffers.
void YZestraComp::ProcessChunk(const float* const* side, float* const* outputs, int32_t n, float sideGain) {
    using namespace YZestraCompProcessingDetail;
    const int32_t channels = preparedChannels;
    float* a[YFollowerStage::kMaxChannels];
    float* s[YFollowerStage::kMaxChannels];
    for (int32_t c = 0; c < channels; ++c) {
        a[c] = accumulatorScratch.data() + size_t(c) * kChunk;
        s[c] = slotScratch.data() + size_t(c) * kChunk;
    }

    // The panel's switch turns the equaliser on; "Pre" puts it before the input saturator.
    if (parameters.eqSection.IsOn() && parameters.eqPre.IsOn())
        equalizer.ProcessBlock(outputs, side, outputs, n, channels);
    ProcessSaturator(0, outputs, n);

    // Counts active slots, not slot numbers: the first active one writes the accumulator directly,
    // so its operation and depth are not used.
    int32_t handled = 0;
    for (int32_t k = 0; k < kFollowerCount; ++k) {
        FollowerSlot& slot = slots[size_t(k)];
        if (!slot.active) continue;
        FollowerParameters& f = parameters.followerParameters[size_t(k)];
        const bool fromSide = f.sideChain.IsOn();
        // The side-chain samples come straight from the input bus and still need the input gain;
        // outputs already carry it.
        const float gain = fromSide ? followerInputGain * sideGain : followerInputGain;
        for (int32_t c = 0; c < channels; ++c) {
            // Works on a scaled copy, so the preprocessor and the curves shape only what the
            // detector hears.
            VecScaleOffset(s[c], fromSide ? side[c] : outputs[c], n, gain, 0.0f);
            if (slot.preprocessor.IsActive())
                slot.preprocessor.Process(slot.preprocessorStates[size_t(c)], s[c], s[c], n, true);
        }
        if (slot.transformInEnabled) {
            slot.transformInEvaluator.Prepare(slot.transformIn);
            for (int32_t c = 0; c < channels; ++c) {
                // The curve maps magnitudes, so -0.5 is looked up as 0.5.
                for (int32_t i = 0; i < n; ++i) s[c][i] = std::fabs(s[c][i]);
                slot.transformInEvaluator.MapBlock(s[c], s[c], n);
            }
        }
        float* const* out = handled == 0 ? a : s;
        YLevelDetector::ProcessLinked(slot.follower, s, out, n, channels, slot.detectors.get(),
                                      std::clamp(f.linkChannels.GetCurrentValue(), 0.0, 1.0));
        if (slot.transformOutEnabled) {
            slot.transformOutEvaluator.Prepare(slot.transformOut);
            for (int32_t c = 0; c < channels; ++c) slot.transformOutEvaluator.MapBlock(out[c], out[c], n);
        }
        if (f.invert.IsOn())
            for (int32_t c = 0; c < channels; ++c) {
                // A level of 0.25 becomes 0.75; one of 1.5 would become -0.5 and is raised to the
                // floor.
                VecScaleOffset(out[c], out[c], n, -1.0f, 1.0f);
                RaiseTo(out[c], n, kAccumulatorFloor);
            }
        for (int32_t c = 0; c < channels; ++c)
            if (!slot.delays[size_t(c)].IsBypassed()) slot.delays[size_t(c)].ProcessInPlace(out[c], n);
        if (handled > 0)
            CombineFollower(f.operation.GetIndex(), float(std::clamp(f.depth.GetCurrentValue(), 0.0, 1.0)), s,
                            n);
        ++handled;
    }
    // No slot has written the accumulator in this case, and without the fill the gain follower
    // would read levels left from an earlier chunk.
    if (handled == 0)
        for (int32_t c = 0; c < channels; ++c) std::fill_n(a[c], n, 0.0f);

    // The accumulator reaches the audio here. SetupGainFollower switches this follower's own
    // detector off, so the merged level serves as its level. The slots above must have read
    // outputs before this call changes them.
    gainFollower.Process(outputs, outputs, a, n, channels, gainChannelPointers.data(), false);

    // "GR offset" scales the gain-reduction blocks once each.
    const float offset = offsetFactor.Of(parameters.grOffset.GetCurrentValue());
    // The audio is already written, so this scales the reduction that PublishChunk reads and not
    // the sound of this chunk.
    if (std::fabs(offset - 1.0f) >= 1e-10f) {
        const int32_t blocks = std::min(gainFollower.GainChannels, channels);
        for (int32_t c = 0; c < blocks; ++c) {
            YFloatArray& gains = gainChannelPointers[size_t(c)]->SecondGains;
            const int32_t m = std::min(n, gains.Count());
            VecScaleOffset(gains.Data(), gains.Data(), m, offset, 0.0f);
        }
    }

    if (parameters.eqSection.IsOn() && !parameters.eqPre.IsOn())
        equalizer.ProcessBlock(outputs, side, outputs, n, channels);
    // Called even when the panel is off, since ProcessSaturator then sets the output stage's clip
    // level to -1.
    ProcessSaturator(1, outputs, n);
}

void YZestraComp::PublishChunk(int32_t n, int32_t channels) {
    using namespace YZestraCompProcessingDetail;
    // Channel k shows the gain follower's block k mod H (one for all when linked).
    const int32_t blocks = std::clamp(gainFollower.GainChannels, int32_t(1), channels);
    const float* envelope[YFollowerStage::kMaxChannels];
    const float* reduction[YFollowerStage::kMaxChannels];
    for (int32_t c = 0; c < channels; ++c) {
        // The clamp keeps blocks at 1 or more, so the modulo cannot divide by zero. With 2 blocks,
        // channel 2 shows block 0.
        YFollowerStageChannel& state = *gainChannelPointers[size_t(c % blocks)];
        // One buffer that is too short drops the whole chunk from the displays, so no partial set
        // of channels is shown.
        if (state.RawLevels.Count() < n || state.SecondGains.Count() < n) return;
        envelope[c] = state.RawLevels.Data();
        reduction[c] = state.SecondGains.Data();
    }
    const uint8_t options = membership.GetOptions();
    YLock& display = locks.GetEditorLock();
    if (options & YPluginMembership::Options::kLevelDetectorOutput) {
        // If the lock is not obtained, this chunk is left out of the display instead of holding up
        // the audio.
        YTriedLock held(display);
        if (held.Holds()) PublishLevelDetector(this, envelope, n, channels);
    }
    if (meters.Meters().IsFeeding()) {
        YTriedLock held(display);
        if (held.Holds()) meters.GainReduction().Feed(meters.Meters(), reduction, n, channels);
    }
    if (options & YPluginMembership::Options::kGainReductionOutput)
        PublishGainReduction(this, reduction, n, channels);
}

void YZestraComp::ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) {
    using namespace YZestraCompProcessingDetail;
    const int32_t channels = std::min(configuration.processingChannelCount, preparedChannels);
    if (n <= 0 || channels < 1 || !inputs || !outputs) return;
    if (channels > YFollowerStage::kMaxChannels) return;

    // A changed value, a state load or new delay room: the update runs first.
    const bool requested = updateRequested.load(std::memory_order_acquire) &&
                           updateRequested.exchange(false, std::memory_order_acq_rel);
    // The flag is cleared before the update runs, so a request raised meanwhile is kept for the
    // next block. UpdateProcessing ends by collecting the values that this comparison uses.
    if (requested || !parameters.HasUpdateValues(updatedValues, configuration.processingSampleRate))
        UpdateProcessing();

    // The side-chain bus when one is connected; silence otherwise.
    const float* side[YFollowerStage::kMaxChannels];
    const float* sideBlock[YFollowerStage::kMaxChannels];
    const int32_t stride = configuration.channelStride;
    const bool hasSide = configuration.inputBusCount >= 2;
    for (int32_t c = 0; c < channels; ++c) {
        // The second bus starts at index stride: with a stride of 2, side-chain channel 1 is
        // inputs[3]. A pointer equal to the main input counts as not connected.
        const float* from = hasSide ? inputs[stride + c] : nullptr;
        sideBlock[c] = from && from != inputs[c] ? from : nullptr;
    }

    YLock& display = locks.GetEditorLock();
    // Read once, so that the input and output meters follow the same decision for this block.
    const bool metersFed = meters.Meters().IsFeeding();
    if (metersFed) {
        // The inputs as they come, before "Input gain"; a missing side-chain channel reads silent.
        YTriedLock held(display);
        if (held.Holds()) {
            meters.Input().Feed(meters.Meters(), inputs, n, channels);
            if (hasSide) meters.SideChain().Feed(meters.Meters(), sideBlock, n, channels);
        }
    }

    // The analyzer takes the input before the outputs (which may be the inputs) change.
    bool everySide = hasSide;
    for (int32_t c = 0; c < channels; ++c) everySide = everySide && sideBlock[c];
    analyzer.FeedBeforeProcessing(inputs, everySide ? sideBlock : nullptr, n, channels);

    YBlockGain& g = GetBlockGain();
    g.ApplyGain(parameters.gainIn, inputs, outputs, n, 1.0, false);
    // Done before any chunk, as a non-finite sample could otherwise lodge in the state of filters
    // and detectors.
    for (int32_t c = 0; c < channels; ++c) HoldSamples(outputs[c], n);
    const float sideGain = sideGainFactor.Of(parameters.gainIn.GetCurrentValue());
    // If kChunk were 64, a block of 150 would run as 64, 64 and 22.
    for (int32_t done = 0; done < n; done += kChunk) {
        const int32_t m = std::min(kChunk, n - done);
        float* out[YFollowerStage::kMaxChannels];
        for (int32_t c = 0; c < channels; ++c) {
            // The silent buffer is not advanced by done; every chunk reads it from the start, so
            // it needs only kChunk samples.
            side[c] = sideBlock[c] ? sideBlock[c] + done : silence.data();
            out[c] = outputs[c] + done;
        }
        ProcessChunk(side, out, m, sideGain);
        PublishChunk(m, channels);
    }

    // The dry/wet value acts as an exponent on this gain: 6 dB at 0.5 works as 3 dB, and 0 leaves
    // the signal alone. The final gain applies in full. ProcessSaturator includes both gains in
    // its clip level, so a change here must be matched there.
    g.ApplyExponentialGainRamp(parameters.postSatGain, outputs, n, 1.0, equalizer.dryWet);
    g.ApplyGainRamp(parameters.finalGain, outputs, n, 1.0);
    // Held again because the gains above can lift samples past the limit.
    for (int32_t c = 0; c < channels; ++c) HoldSamples(outputs[c], n);

    if (metersFed) {
        YTriedLock held(display);
        if (held.Holds()) meters.Output().Feed(meters.Meters(), outputs, n, channels);
    }
    analyzer.FeedAfterProcessing(outputs, n, channels);
}
