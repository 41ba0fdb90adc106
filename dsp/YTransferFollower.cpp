/*
 * Turns signal levels into gains by way of a transfer curve: the gain is the curve's output
 * divided by its input. Setup folds the gain settings into a scale and an offset and converts the
 * curves to the chosen domain; ProcessChunk then does the same steps for each chunk, from detector
 * to curve to final gain. ProcessChannels mixes the linked inputs into level blocks and applies
 * the gains, while ProcessSilence and SetNeutral keep the recorded levels and gains defined when
 * there is no signal to follow.
 */
#include "dsp/YTransferFollower.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernels/VecFloatArray.h"

namespace {

// Used both as the smallest level and as the amount added to levels before they are divided by, so
// that a level of 0 gives a finite gain.
constexpr float kLevelFloor = 1e-15f;
// Detector-off levels above this (and +infinity) are held to it.
constexpr float kLargestLevel = 1e10f;
// Floats of stack scratch that one linked block operation takes for all its channels.
constexpr int32_t kLinkedScratch = 4096;

// Rewrites the points in place, with negative coordinates becoming 0. Running it twice on one
// curve would take the root twice.
void ToSquareRoots(YEnvelope& curve) {
    for (int32_t i = 0; i < curve.GetPointCount(); ++i) {
        YEnvelopePoint& p = curve.GetPoint(i);
        p.x = std::sqrt(std::max(p.x, 0.0));
        p.y = std::sqrt(std::max(p.y, 0.0));
    }
    curve.BumpChangeCounter();
}

void ToLogarithms(YEnvelope& curve) {
    for (int32_t i = 0; i < curve.GetPointCount(); ++i) {
        YEnvelopePoint& p = curve.GetPoint(i);
        // The lower limit keeps the logarithm finite: 1e-30 becomes about -69, well inside the
        // range set below.
        p.x = std::log(std::max(p.x, 1e-30));
        p.y = std::log(std::max(p.y, 1e-30));
    }
    curve.SetXRange(-690, 690);
    curve.SetYRange(-690, 690);
    curve.Validate();
    curve.BumpChangeCounter();
}

// True when both curves have the same points and ranges, so that one
// prepared form serves both.
bool SameCurve(const YEnvelope& a, const YEnvelope& b) noexcept {
    // The comparison is exact. Curves that differ slightly, or hold NaN, count as different, which
    // only costs a separate preparation.
    if (a.GetPointCount() != b.GetPointCount() || a.options != b.options || a.GetMinX() != b.GetMinX() ||
        a.GetMaxX() != b.GetMaxX() || a.GetMinY() != b.GetMinY() || a.GetMaxY() != b.GetMaxY())
        return false;
    for (int32_t i = 0; i < a.GetPointCount(); ++i) {
        const YEnvelopePoint& p = a.GetPoint(i);
        const YEnvelopePoint& q = b.GetPoint(i);
        if (p.x != q.x || p.y != q.y || p.flags != q.flags || p.cx != q.cx || p.c != q.c ||
            p.smoothX1 != q.smoothX1 || p.smoothX2 != q.smoothX2 || p.type != q.type ||
            p.smoothingType != q.smoothingType)
            return false;
    }
    return true;
}

// NaN and anything below the floor become the floor.
float HeldLevel(float v) noexcept {
    return v >= kLevelFloor ? std::min(v, kLargestLevel) : kLevelFloor;
}

} // namespace

// Converts the curves inside settings, so the caller must supply fresh curves before passing the
// same record again.
void YTransferFollower::Setup(YTransferFollowerSettings& settings) {
    SetupCoefficients(settings);
    Depth = std::isfinite(settings.Depth) ? std::clamp(settings.Depth, 0.0, 1.0) : 1.0;
    DepthComplement = 1 - Depth;
    InputGain = settings.InputGain;
    OutputScale = settings.OutputGain;
    const double n = settings.Normalize;
    // Has to read the curve at 1 before the conversion below changes its coordinates.
    if (n > 1e-8 && settings.Curve.GetPointCount() > 0) {
        const double v = settings.Curve.GetValueAt(1);
        // Blends between no correction at n = 0 and a factor that brings the curve's value at 1 to
        // 1 at n = 1. With a value of 0.5 and n = 0.5 the factor is 0.5 / 0.5 + 0.5 = 1.5.
        OutputScale *= n / std::max(v, 1e-5) + (1 - n);
    }
    const double e = InputGain * settings.GainFactor * OutputScale;
    // The final gain is the curve gain times GainScale plus DepthComplement, so a depth of 0 gives
    // exactly 1 and Invert subtracts the scaled curve gain from the complement.
    GainScale = settings.Invert ? -Depth * e : Depth * e;
    InverseGain = e != 0 ? 1 / e : 0;

    // Any value other than the two named domains is treated as linear.
    Domain = settings.Domain;
    if (Domain != YTransferFollowerSettings::kSquareRoot && Domain != YTransferFollowerSettings::kLogarithmic)
        Domain = YTransferFollowerSettings::kLinear;
    const bool second = settings.UseSecondCurve;
    // Copied before the conversion, so that both curves go through it exactly once.
    if (second && settings.SecondCurve.GetPointCount() == 0) settings.SecondCurve.CopyFrom(settings.Curve);
    if (Domain == YTransferFollowerSettings::kSquareRoot) {
        ToSquareRoots(settings.Curve);
        if (second) ToSquareRoots(settings.SecondCurve);
    } else if (Domain == YTransferFollowerSettings::kLogarithmic) {
        ToLogarithms(settings.Curve);
        if (second) ToLogarithms(settings.SecondCurve);
    }
    // Both forced: a fresh settings record may sit where the last one was,
    // with the same change counter.
    const bool prepared = CurveEvaluator.Prepare(settings.Curve, true, true);
    if (second) {
        // The usual second curve is a copy of the first: its segments are copied, not rebuilt.
        if (!prepared || !SameCurve(settings.Curve, settings.SecondCurve) ||
            !SecondCurveEvaluator.CopySegmentsFrom(CurveEvaluator))
            SecondCurveEvaluator.Prepare(settings.SecondCurve, true, true);
    } else
        SecondCurveEvaluator.Clear();
}

void YTransferFollower::SizeChannel(YTransferChannel& channel, int32_t maxBlock) {
    // An output that is not wanted gets a count of 0, which makes the offset tests while
    // processing skip it. Blocks longer than maxBlock are recorded only up to that length.
    maxBlock = std::max(maxBlock, 0);
    channel.RawLevels.SetCountZeroed(KeepRawLevels ? maxBlock : 0, !KeepRawLevels);
    channel.SecondGains.SetCountZeroed(SecondOutput ? maxBlock : 0, !SecondOutput);
}

// Scalar form of the curve step in ProcessChunk: output over input for one level, before depth and
// scaling.
double YTransferFollower::GainOf(YEnvelopeEvaluator& evaluator, double x) noexcept {
    switch (Domain) {
    case YTransferFollowerSettings::kSquareRoot: {
        // Written so that NaN also becomes the lower limit.
        x = x > 1e-15 ? x : 1e-15;
        const double s = evaluator.GetValue(std::sqrt(x));
        // The curve holds square roots, so its value is squared before the division. For x = 0.25
        // it is read at 0.5, and a value of 0.4 there gives 0.16 / 0.25 = 0.64.
        return s * s / x;
    }
    case YTransferFollowerSettings::kLogarithmic:
        // Levels too small for a useful quotient, and NaN, give a gain of 1.
        if (!(x > 1e-10)) return 1;
        return std::exp(evaluator.GetValue(std::log(std::min(x, 1e300)))) / x;
    default:
        x = x > 1e-15 ? x : 1e-15;
        return evaluator.GetValue(x) / x;
    }
}

double YTransferFollower::CurveGain(double x) noexcept {
    return GainOf(CurveEvaluator, x);
}

double YTransferFollower::SecondCurveGain(double x) noexcept {
    return GainOf(SecondCurveEvaluator, x);
}

// Replaces the levels in x by gains. n must be from 1 to kChunk, as t has that size and the last
// level is read; offset is the chunk's place in the whole block and is used only for recording.
void YTransferFollower::ProcessChunk(YTransferChannel& channel, float* x, int32_t n,
                                     int32_t offset) noexcept {
    if (DetectorEnabled) {
        channel.Process(*this, x, n);
    } else {
        for (int32_t i = 0; i < n; ++i) x[i] = HeldLevel(x[i]);
        channel.Output = x[n - 1];
    }
    // Recorded before the floor is added and before x turns into gains.
    if (KeepRawLevels && offset < channel.RawLevels.Count())
        std::memcpy(channel.RawLevels.Data() + offset, x,
                    size_t(std::min(n, channel.RawLevels.Count() - offset)) * sizeof(float));
    // Keeps the logarithm and the division below finite.
    for (int32_t i = 0; i < n; ++i) x[i] += kLevelFloor;

    alignas(32) float t[kChunk];
    switch (Domain) {
    case YTransferFollowerSettings::kSquareRoot:
        VecSquareRoot(t, x, n);
        CurveEvaluator.MapBlock(t, t, n);
        // The curve gives square roots of output levels, so they are squared back.
        for (int32_t i = 0; i < n; ++i) t[i] *= t[i];
        break;
    case YTransferFollowerSettings::kLogarithmic:
        for (int32_t i = 0; i < n; ++i) t[i] = std::log(x[i]);
        CurveEvaluator.MapBlock(t, t, n);
        // exp(88) is about 1.7e38, still within the range of a float; a little more would become
        // infinite.
        for (int32_t i = 0; i < n; ++i) t[i] = std::exp(std::min(t[i], 88.0f));
        break;
    default:
        CurveEvaluator.MapBlock(t, x, n);
        break;
    }
    // x still holds the input levels here, which is why the curve's output was collected in t.
    for (int32_t i = 0; i < n; ++i) x[i] = t[i] / x[i];

    // Takes depth into account but leaves out input and output gain and inversion: a curve gain of
    // 0.25 at depth 0.5 is stored as 0.625. It must come before the last step, which overwrites x.
    if (SecondOutput && offset < channel.SecondGains.Count())
        VecScaleOffset(channel.SecondGains.Data() + offset, x,
                       std::min(n, channel.SecondGains.Count() - offset), float(Depth),
                       float(DepthComplement));
    VecScaleOffset(x, x, n, float(GainScale), float(DepthComplement));
}

void YTransferFollower::ProcessChannel(YTransferChannel& channel, float* block, int32_t length) noexcept {
    for (int32_t done = 0; done < length; done += kChunk)
        ProcessChunk(channel, block + done, std::min(kChunk, length - done), done);
}

void YTransferFollower::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t length,
                                        int32_t channelCount, YTransferChannel* const* channels, double link,
                                        bool gainsOnly) noexcept {
    if (channelCount < 1 || length < 1) return;
    const float g = float(InputGain);
    // With the detector on the inputs are squared, so the gain is squared as well.
    const float own = DetectorEnabled ? g * g : g;
    const bool full = std::fabs(link - 1) < 1e-10 && channelCount > 1;
    // A link that is not finite counts as no link.
    const bool separate = channelCount == 1 || std::fabs(link) < 1e-10 || !std::isfinite(link);
    // A full link needs one level block and one channel state for all channels; otherwise each
    // channel has its own.
    const int32_t blocks = full ? 1 : channelCount;
    GainChannels = blocks;
    // The blocks share one stack array, so many channels mean shorter chunks: with 8 channels a
    // chunk has at most 512 samples.
    const int32_t chunk = std::max(1, std::min(kChunk, kLinkedScratch / blocks));
    // Every gain of a chunk is computed before any output is written.
    alignas(32) float scratch[kLinkedScratch];

    // Adds k x channel c's input (squared with the detector on) to d, or sets d to it.
    auto feed = [&](float* d, int32_t c, int32_t offset, int32_t n, float k, bool add) {
        const float* s = inputs[c] + offset;
        if (DetectorEnabled) {
            if (add)
                VecMultiplyAdd3(d, s, s, n, k);
            else
                VecMultiply3(d, s, s, n, k);
        } else {
            if (add)
                VecMultiplyAdd(d, s, n, k);
            else
                VecScaleOffset(d, s, n, k, 0.0f);
        }
    };

    for (int32_t offset = 0; offset < length; offset += chunk) {
        const int32_t n = std::min(chunk, length - offset);
        if (full) {
            // A full link follows the mean of the channels, of their squares with the detector on.
            // The first channel sets the block and the others add to it.
            const float k = own / float(channelCount);
            for (int32_t c = 0; c < channelCount; ++c) feed(scratch, c, offset, n, k, c > 0);
            ProcessChunk(*channels[0], scratch, n, offset);
        } else {
            const double l = separate ? 0.0 : std::clamp(link, 0.0, 1.0);
            // Each channel moves from its own level towards the mean, with weights that add up to
            // 1 before the gain. Two channels at a link of 0.5 use 0.75 of their own and 0.25 of
            // the other.
            const float self = float((1 - l + l / channelCount) * own);
            const float other = float(own * l / channelCount);
            for (int32_t j = 0; j < channelCount; ++j) {
                float* d = scratch + j * chunk;
                feed(d, j, offset, n, self, false);
                if (!separate)
                    for (int32_t c = 0; c < channelCount; ++c)
                        if (c != j) feed(d, c, offset, n, other, true);
                ProcessChunk(*channels[j], d, n, offset);
            }
        }
        // Runs after the levels of this chunk have been read from all channels, so an output may
        // be the same buffer as an input.
        for (int32_t j = 0; j < channelCount; ++j) {
            const float* gains = scratch + (full ? 0 : j * chunk);
            float* out = outputs[j] + offset;
            if (gainsOnly)
                std::memcpy(out, gains, size_t(n) * sizeof(float));
            else
                VecMultiply3(out, out, gains, n, 1.0f);
        }
    }
}

void YTransferFollower::SilenceChunk(YTransferChannel& channel, int32_t n, int32_t offset) noexcept {
    alignas(32) float zeros[kChunk];
    std::memset(zeros, 0, size_t(n) * sizeof(float));
    // The detector still runs on zeros, so its state moves on through the silence instead of
    // standing still.
    if (DetectorEnabled)
        channel.Process(*this, zeros, n);
    else
        channel.Output = 0;
    if (KeepRawLevels && offset < channel.RawLevels.Count())
        std::memcpy(channel.RawLevels.Data() + offset, zeros,
                    size_t(std::min(n, channel.RawLevels.Count() - offset)) * sizeof(float));
    // The curve is not evaluated for silence; the recorded gain is simply 1.
    if (SecondOutput && offset < channel.SecondGains.Count())
        std::fill_n(channel.SecondGains.Data() + offset, std::min(n, channel.SecondGains.Count() - offset),
                    1.0f);
}

void YTransferFollower::ProcessSilence(YTransferChannel& channel, int32_t length) noexcept {
    for (int32_t done = 0; done < length; done += kChunk)
        SilenceChunk(channel, std::min(kChunk, length - done), done);
}

// Fills the records as if nothing had been processed, levels 0 and gains 1, and leaves the
// channel's detector state and Output alone.
void YTransferFollower::SetNeutral(YTransferChannel& channel, int32_t length) noexcept {
    GainChannels = 1;
    // The length is held to the array's size, so an oversized or negative one writes nothing
    // outside it.
    if (KeepRawLevels)
        std::fill_n(channel.RawLevels.Data(), std::clamp(length, 0, channel.RawLevels.Count()), 0.0f);
    if (SecondOutput)
        std::fill_n(channel.SecondGains.Data(), std::clamp(length, 0, channel.SecondGains.Count()), 1.0f);
}
