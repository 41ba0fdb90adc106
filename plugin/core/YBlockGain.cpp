/*
 * Applies gains, pans, dry/wet mixes and meter updates to blocks of float channels, driven by
 * parameter objects. Setup comes first, as it fixes the channel count, the meter fall rates and
 * the scratch memory that the per-sample paths borrow. The stages that take a voice get either one
 * value for the block or one value per sample; the ramp stages get a start and a step, either from
 * GetGainRamp or from a position's ramp start and current value. Values near unity, zero or the
 * centre take shorter paths, and the rest goes to the Vec and ipps kernels. The meter updates
 * weigh the decayed old reading against the new one, then clamp, store and post the result.
 */
#include "plugin/core/YBlockGain.h"

#include <algorithm>
#include <cmath>

#include "kernels/VecFloatArray.h"
#include "parameters/YParameterKinds.h"
#include "platform/Ipp.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"

namespace YBlockGainDetail {

// Differences below this count as no change: a ramp step this small moves a gain by at most 1e-7
// over 1000 samples, so the cheaper constant path is used.
constexpr double kTolerance = 1e-10;
// ln 10 / 20: exp(g x this) is the linear gain of g dB.
constexpr double kNepersPerDecibel = 0.11512925464970228;
constexpr double kHalfPi = 1.5707963267948966;
// Buffer 0 holds gains, mixes or a saved input, buffer 1 positions or sines, buffer 2 cosines. A
// method that calls another one while holding a buffer must not let both use the same index.
constexpr int32_t kScratchBuffers = 3;

// A target alone is not enough: when the block values are constant, a single value describes the
// whole block and the per-sample path would be wasted work.
bool IsModulatedPerSample(const YRangedParameter& parameter) {
    return parameter.GetModulationTarget() != nullptr && !parameter.GetBlockValues().constant;
}

double Clamp(double x, double low, double high) {
    return std::min(std::max(x, low), high);
}

// g^c through exp(c ln g); a gain that is not positive gives silence.
double GainPower(double g, double c) {
    // Without the test, ln 0 is minus infinity, which would give infinity for a negative c and NaN
    // for c = 0.
    return g > 0 ? std::exp(c * std::log(g)) : 0.0;
}

// The position movement from start by delta, held so that it ends inside -1 .. 1.
double LimitMovement(double start, double delta) {
    // Expects start inside -1 .. 1, so callers clamp it first. From 0.8 a delta of 0.5 is cut to
    // 0.2; from -0.5 a delta of -1 is cut to -0.5.
    return delta > 0 ? std::min(1 - start, delta) : std::max(-1 - start, delta);
}

// out = in x k, in place when they are the same buffer; through the
// dispatched kernel, as blocks scale every channel by a gain.
void Scale(const float* in, float* out, int32_t n, float k) {
    VecScaleOffset(out, in, n, k, 0.0f);
}

// The balance law on a pair: gains (1 - b) and (1 + b) times the level, the
// balance starting at b and moving by step per sample; no cross-feed, so
// each channel is a gain ramp of its own.
void StereoBalance(float* outL, float* outR, const float* inL, const float* inR, int32_t n, float level,
                   double b, double step, bool add) {
    // With level 1 and b = 0.5 the left gain is 0.5 and the right gain 1.5; at b = 1 they are 0
    // and 2. The steps have opposite signs, so the two gains add up to 2 x level throughout a
    // movement.
    const double leftStart = (1 - b) * level, leftStep = -step * level;
    const double rightStart = (1 + b) * level, rightStep = step * level;
    YBlockGain::ApplyGainTo(inL, outL, n, leftStart, leftStep, add);
    YBlockGain::ApplyGainTo(inR, outR, n, rightStart, rightStep, add);
}

} // namespace YBlockGainDetail

// Call before processing, with the largest block that will be used: a longer block gets no scratch
// and loses per-sample modulation. Negative counts and sizes are treated as zero.
void YBlockGain::Setup(int32_t processingChannelCount, double processingSampleRate, int32_t maxBlockSize) {
    channelCount = std::max(processingChannelCount, int32_t(0));
    const double r = processingSampleRate;
    // Decay per sample with a time constant of one second: over r samples the product is exp(-1),
    // about 0.368. A rate of about zero gives the factor 0, so a held reading drops at once.
    fallExponential = std::fabs(r) >= 1e-10 ? std::exp(-1 / r) : 0.0;
    // Fall of 40 units per second, spread over the samples; at 48000 Hz a block of 480 samples
    // falls by 0.4. Without a usable rate the fall is infinite, and the new reading takes over at
    // once.
    fallLinear = r >= 1e-10 ? 40 / r : std::numeric_limits<double>::infinity();
    const int32_t size = std::max(maxBlockSize, int32_t(0));
    scratch.assign(size_t(size) * YBlockGainDetail::kScratchBuffers, 0.0f);
    scratchSize = size;
}

// Returns buffer i, whose contents are whatever its last user left. The buffers lie one after
// another, so with a size of 512 buffer 2 starts at float 1024. A block longer than the Setup size
// gives null, which callers must handle.
float* YBlockGain::Scratch(int32_t i, int32_t n) noexcept {
    if (n > scratchSize) return nullptr;
    return scratch.data() + size_t(i) * size_t(scratchSize);
}

// Tells the caller which result to use. True means that value holds one number for the block and
// buffer was not touched; false means that buffer holds n values and value was not written. A null
// buffer forces the single value, which is how oversized blocks still get processed.
bool YBlockGain::ReadBlockValue(YRangedParameter& parameter, YModulationContext* voice, int32_t n,
                                float* buffer, float& value) {
    // The voice's own context takes precedence; without a voice the shared member context is used.
    YModulationContext* context = voice ? voice : modulation;
    if (buffer && context && YBlockGainDetail::IsModulatedPerSample(parameter)) {
        parameter.GetBlockRamp(context, n, buffer);
        return false;
    }
    value = float(parameter.GetModulatedValue(context, n));
    return true;
}

// --- Parameter-driven stages ---

void YBlockGain::ApplyDecibelGain(YModulationContext* voice, YRangedParameter& gain,
                                  const float* const* inputs, float* const* outputs, int32_t n, float factor,
                                  int32_t maxChannels) {
    if (n <= 0) return;
    const int32_t channels = std::min(channelCount, maxChannels);
    float* gains = Scratch(0, n);
    float g = 0;
    if (ReadBlockValue(gain, voice, n, gains, g)) {
        // 0 dB with factor 1 changes nothing, so the samples are at most copied. The same pointer
        // array for inputs and outputs means that all channels are in place; otherwise channels
        // are compared one by one.
        if (std::fabs(g) < YBlockGainDetail::kTolerance &&
            std::fabs(factor - 1) < YBlockGainDetail::kTolerance) {
            if (static_cast<const void*>(inputs) == static_cast<const void*>(outputs)) return;
            for (int32_t c = 0; c < channels; c++)
                if (inputs[c] != outputs[c]) ippsCopy_32f(inputs[c], outputs[c], n);
            return;
        }
        // For 6 dB the exponent is 6 x 0.1151 = 0.691 and the gain about 1.995. The factor is
        // folded in here, so one pass over the samples is enough.
        const float k = float(std::exp(double(g) * YBlockGainDetail::kNepersPerDecibel)) * factor;
        for (int32_t c = 0; c < channels; c++) YBlockGainDetail::Scale(inputs[c], outputs[c], n, k);
        return;
    }
    // Turns the decibel values into linear gains in place, once for all channels; the scaling has
    // to come before the exponential.
    ippsMulC_32f_I(float(YBlockGainDetail::kNepersPerDecibel), gains, n);
    ippsExp_32f_I(gains, n);
    for (int32_t c = 0; c < channels; c++) {
        if (inputs[c] == outputs[c])
            ippsMul_32f_I(gains, outputs[c], n);
        else
            ippsMul_32f(inputs[c], gains, outputs[c], n);
    }
    // The gains array carries the decibel part alone, so the factor needs a second pass. It works
    // on outputs, which by now hold the product.
    if (std::fabs(factor - 1) >= YBlockGainDetail::kTolerance)
        for (int32_t c = 0; c < channels; c++) YBlockGainDetail::Scale(outputs[c], outputs[c], n, factor);
}

void YBlockGain::ApplyVolume(YModulationContext* voice, YRangedParameter& volume, const float* const* inputs,
                             float* const* outputs, int32_t n, bool add) {
    if (n <= 0) return;
    float* gains = Scratch(0, n);
    float v = 0;
    if (ReadBlockValue(volume, voice, n, gains, v)) {
        // The gain is the square of the volume, so a volume of 1 is unity. Adding still has to sum
        // the input in, while replacing needs a copy at most.
        if (std::fabs(v - 1) < YBlockGainDetail::kTolerance) {
            if (add)
                for (int32_t c = 0; c < channelCount; c++) ippsAdd_32f_I(inputs[c], outputs[c], n);
            else if (static_cast<const void*>(inputs) != static_cast<const void*>(outputs))
                CopyChannels(inputs, outputs, n);
            return;
        }
        // Square law: a volume of 0.5 gives a gain of 0.25, about -12 dB. The per-sample path
        // below squares its array in the same way.
        const float k = v * v;
        for (int32_t c = 0; c < channelCount; c++) {
            if (add)
                VecMultiplyAdd(outputs[c], inputs[c], n, k);
            else
                YBlockGainDetail::Scale(inputs[c], outputs[c], n, k);
        }
        return;
    }
    ippsSqr_32f_I(gains, n);
    for (int32_t c = 0; c < channelCount; c++) {
        if (add)
            ippsAddProduct_32f(inputs[c], gains, outputs[c], n);
        else if (inputs[c] == outputs[c])
            ippsMul_32f_I(gains, outputs[c], n);
        else
            ippsMul_32f(inputs[c], gains, outputs[c], n);
    }
}

void YBlockGain::ApplyVolumeAndPan(YModulationContext* voice, YRangedParameter& volume,
                                   YRangedParameter& position, const float* const* inputs,
                                   float* const* outputs, int32_t n, bool add) {
    // The position has meaning for a pair alone; with any other channel count it is ignored and
    // just the volume is applied.
    if (channelCount != 2) {
        ApplyVolume(voice, volume, inputs, outputs, n, add);
        return;
    }
    if (n <= 0) return;
    float* gains = Scratch(0, n);
    float* positions = Scratch(1, n);
    float v = 0, p = 0;
    // Volume and position are read independently, so one may be a block value while the other
    // varies per sample. The sample loop handles these mixed cases.
    const bool blockVolume = ReadBlockValue(volume, voice, n, gains, v);
    const bool blockPosition = ReadBlockValue(position, voice, n, positions, p);
    // When the volume varies per sample, v is still 0 and so is g; gains, squared on the next
    // line, is used instead.
    const float g = v * v;
    if (!blockVolume) ippsSqr_32f_I(gains, n);
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    if (blockVolume && blockPosition) {
        if (std::fabs(p) >= YBlockGainDetail::kTolerance) {
            VecStereoMix(outL, outR, inL, inR, n, g, p, add, nullptr);
        } else if (std::fabs(v - 1) < YBlockGainDetail::kTolerance) {
            ApplyGainTo(inL, outL, n, 1, 0, add);
            ApplyGainTo(inR, outR, n, 1, 0, add);
        } else {
            ApplyGainTo(inL, outL, n, g, 0, add);
            ApplyGainTo(inR, outR, n, g, 0, add);
        }
        return;
    }
    // Per sample, with the mixing law of VecStereoMix; both inputs are read
    // before either output is written, so the pair may be processed in place.
    for (int32_t k = 0; k < n; k++) {
        // An array may be indexed only when its block flag is false: with the flag set it can be
        // null or hold old data.
        const float gk = blockVolume ? g : gains[k];
        const float pk = blockPosition ? p : positions[k];
        const float l = inL[k], r = inR[k];
        float left, right;
        // A position to the right moves part of the left input into the right output, which keeps
        // all of its own input; to the left it is mirrored. With pk = 0.25, gk = 1, l = 1 and r =
        // 0 the outputs are 0.75 and 0.25. Left plus right stays gk x (l + r) at every position.
        if (pk >= 0) {
            left = (1 - pk) * gk * l;
            right = gk * r + pk * gk * l;
        } else {
            left = gk * l + (-pk) * gk * r;
            right = (1 + pk) * gk * r;
        }
        if (add) {
            outL[k] += left;
            outR[k] += right;
        } else {
            outL[k] = left;
            outR[k] = right;
        }
    }
}

// The result replaces wet, which enters holding the processed signal; dry is just read. A mix of 1
// is all wet and 0 all dry.
void YBlockGain::ApplyDryWetMix(YModulationContext* voice, YRangedParameter& mix, const float* const* dry,
                                float* const* wet, int32_t n, bool equalPower) {
    if (n <= 0) return;
    float* mixes = Scratch(0, n);
    if (!mixes || !YBlockGainDetail::IsModulatedPerSample(mix)) {
        const double m = mix.GetModulatedValue(voice ? voice : modulation, n);
        // At full wet the buffer already holds the result, so both laws can stop here.
        if (m >= 0.9999999999) return;
        float kWet = float(m), kDry = float(1 - m);
        if (equalPower) {
            // Equal power: the squares of sine and cosine add up to 1. A mix of 0.5 gives 0.707
            // for both parts, where the linear law gives 0.5.
            const float theta = float(m * YBlockGainDetail::kHalfPi);
            kWet = std::sin(theta);
            kDry = std::cos(theta);
        }
        for (int32_t c = 0; c < channelCount; c++) VecMix2InPlace(wet[c], dry[c], n, kWet, kDry);
        return;
    }
    float unused = 0;
    ReadBlockValue(mix, voice, n, mixes, unused);
    if (!equalPower) {
        for (int32_t c = 0; c < channelCount; c++) VecLerp(wet[c], dry[c], wet[c], n, mixes);
        return;
    }
    // No null check is needed: mixes was obtained for the same n, and Scratch decides by n alone.
    float* sines = Scratch(1, n);
    float* cosines = Scratch(2, n);
    // From here on mixes holds angles from 0 to a quarter turn, no longer mix values.
    ippsMulC_32f_I(float(YBlockGainDetail::kHalfPi), mixes, n);
    for (int32_t k = 0; k < n; k++) {
        sines[k] = std::sin(mixes[k]);
        cosines[k] = std::cos(mixes[k]);
    }
    for (int32_t c = 0; c < channelCount; c++) VecMix2ByArrays(wet[c], dry[c], n, sines, cosines);
}

// --- Gain ramps and pans ---

void YBlockGain::CopyChannels(const float* const* source, float* const* destination, int32_t n) const {
    if (n <= 0) return;
    for (int32_t c = 0; c < channelCount; c++)
        if (source[c] != destination[c]) ippsCopy_32f(source[c], destination[c], n);
}

void YBlockGain::ClearChannels(float* const* channels, int32_t n) const {
    if (n <= 0) return;
    for (int32_t c = 0; c < channelCount; c++) ippsZero_32f(channels[c], n);
}

// Works in place on all channels with one ramp read up front, so that they stay matched. A step
// below the tolerance is treated as a constant gain, and a constant gain of 1 leaves the samples
// alone.
void YBlockGain::ApplyGainRamp(YRangedParameter& gain, float* const* channels, int32_t n, double argument) {
    if (n <= 0) return;
    double start = 1, step = 0;
    gain.GetGainRamp(n, start, step, argument);
    const float g0 = float(start), d = float(step);
    for (int32_t c = 0; c < channelCount; c++) {
        if (std::fabs(d) >= YBlockGainDetail::kTolerance)
            VecMultiplyRamp(channels[c], channels[c], n, g0, d);
        else if (std::fabs(g0 - 1) >= YBlockGainDetail::kTolerance)
            YBlockGainDetail::Scale(channels[c], channels[c], n, g0);
    }
}

void YBlockGain::ApplyExponentialGainRamp(YRangedParameter& gain, float* const* channels, int32_t n,
                                          double argument, double exponent) {
    if (n <= 0) return;
    double start = 1, step = 0;
    if (gain.GetGainRamp(n, start, step, argument)) {
        // The power is taken at the two ends alone, with a straight line between them. A ramp from
        // 1 to 0.25 with exponent 2 runs from 1 to 0.0625 and passes 0.531 midway, where the exact
        // power would be 0.391.
        const double first = YBlockGainDetail::GainPower(start, exponent);
        const double last = YBlockGainDetail::GainPower(start + step * n, exponent);
        const double d = (last - first) / n;
        for (int32_t c = 0; c < channelCount; c++) VecMultiplyRamp(channels[c], channels[c], n, first, d);
    } else if (std::fabs(start - 1) >= YBlockGainDetail::kTolerance) {
        const float k = float(YBlockGainDetail::GainPower(start, exponent));
        for (int32_t c = 0; c < channelCount; c++) YBlockGainDetail::Scale(channels[c], channels[c], n, k);
    }
}

void YBlockGain::ApplyGain(YRangedParameter& gain, const float* const* source, float* const* destination,
                           int32_t n, double argument, bool add) {
    if (n <= 0) return;
    double start = 1, step = 0;
    gain.GetGainRamp(n, start, step, argument);
    for (int32_t c = 0; c < channelCount; c++) ApplyGainTo(source[c], destination[c], n, start, step, add);
}

// The common end point of the gain stages: sample k gets the gain g0 + k x d. The shortcuts differ
// by mode: adding with a gain of zero leaves the destination as it is, while replacing with zero
// must still write silence, and replacing with unity copies unless the buffers are the same.
void YBlockGain::ApplyGainTo(const float* source, float* destination, int32_t n, double g0, double d,
                             bool add) {
    if (n <= 0) return;
    if (add) {
        if (std::fabs(d) >= YBlockGainDetail::kTolerance)
            VecMultiplyAddRamp(destination, source, n, g0, d);
        else if (std::fabs(g0) >= YBlockGainDetail::kTolerance)
            VecMultiplyAdd(destination, source, n, float(g0));
    } else {
        if (std::fabs(d) >= YBlockGainDetail::kTolerance)
            VecMultiplyRamp(destination, source, n, g0, d);
        else if (std::fabs(g0 - 1) >= YBlockGainDetail::kTolerance)
            YBlockGainDetail::Scale(source, destination, n, float(g0));
        else if (source != destination)
            ippsCopy_32f(source, destination, n);
    }
}

void YBlockGain::ApplyGainToChannel(YRangedParameter& gain, const float* source, float* destination,
                                    int32_t n, double argument, bool add) {
    if (n <= 0) return;
    double start = 1, step = 0;
    gain.GetGainRamp(n, start, step, argument);
    ApplyGainTo(source, destination, n, start, step, add);
}

void YBlockGain::ApplyStereoPan(YRangedParameter& gain, YRangedParameter& position,
                                const float* const* source, float* const* destination, int32_t n,
                                double argument, double offset, bool add) {
    if (channelCount != 2) {
        ApplyGain(gain, source, destination, n, argument, add);
        return;
    }
    if (n <= 0) return;
    const double p = position.GetCurrentValue();
    const double a = position.GetRampStart();
    double g0 = 1, d = 0;
    if (std::fabs(p - a) >= YBlockGainDetail::kTolerance) {
        // The stored ramp start is the plain position without the offset, matching what is read
        // above; the offset is added afresh in each block.
        position.SetRampStart(p);
        gain.GetGainRamp(n, g0, d, argument);
        // With a = 0.2, p = 0.8 and offset 0.5 the ramp starts at 0.7, and the movement of 0.6 is
        // cut to 0.3. It ends at 1, the same place the settled branch below gets by clamping 1.3.
        const double s = YBlockGainDetail::Clamp(a + offset, -1, 1);
        const double step = YBlockGainDetail::LimitMovement(s, p - a) / n;
        VecStereoMixRamp(destination[0], destination[1], source[0], source[1], n, float(g0), float(d),
                         float(s), float(step), add, nullptr);
        return;
    }
    const double e = YBlockGainDetail::Clamp(p + offset, -1, 1);
    if (std::fabs(e) < YBlockGainDetail::kTolerance) {
        ApplyGain(gain, source, destination, n, argument, add);
        return;
    }
    // The position is at rest but the gain may still move, so the ramp kernel runs with a position
    // step of 0; with both at rest the constant kernel will do.
    if (gain.GetGainRamp(n, g0, d, argument))
        VecStereoMixRamp(destination[0], destination[1], source[0], source[1], n, float(g0), float(d),
                         float(e), 0.0f, add, nullptr);
    else
        VecStereoMix(destination[0], destination[1], source[0], source[1], n, float(g0), float(e), add,
                     nullptr);
}

// Shared by ApplyPan and ApplyPanWithGain, which reject an n of zero or less first, as the step
// divides by n. With balance each channel is just scaled; without it, one input is partly moved
// across to the other side.
void YBlockGain::Pan(YRangedParameter& position, const float* sourceLeft, const float* sourceRight,
                     float* destinationLeft, float* destinationRight, int32_t n, bool add, bool balance,
                     float level) {
    const double p = position.GetCurrentValue();
    const double a = position.GetRampStart();
    if (std::fabs(p - a) >= YBlockGainDetail::kTolerance) {
        // Storing the current value makes the next block start where this movement was heading; a
        // was read beforehand because the ramp still needs the old start.
        position.SetRampStart(p);
        const double s = YBlockGainDetail::Clamp(a, -1, 1);
        const double step = YBlockGainDetail::LimitMovement(s, p - a) / n;
        if (balance)
            YBlockGainDetail::StereoBalance(destinationLeft, destinationRight, sourceLeft, sourceRight, n,
                                            level, s, step, add);
        else
            VecStereoMixRamp(destinationLeft, destinationRight, sourceLeft, sourceRight, n, level, 0.0f,
                             float(s), float(step), add, nullptr);
        return;
    }
    const double e = YBlockGainDetail::Clamp(p, -1, 1);
    if (std::fabs(e) < YBlockGainDetail::kTolerance) {
        // At the centre the pair keeps its place; with add it joins the destination.
        ApplyGainTo(sourceLeft, destinationLeft, n, level, 0, add);
        ApplyGainTo(sourceRight, destinationRight, n, level, 0, add);
    } else if (balance) {
        YBlockGainDetail::StereoBalance(destinationLeft, destinationRight, sourceLeft, sourceRight, n, level,
                                        e, 0, add);
    } else {
        VecStereoMix(destinationLeft, destinationRight, sourceLeft, sourceRight, n, level, float(e), add,
                     nullptr);
    }
}

void YBlockGain::ApplyPan(YRangedParameter& position, const float* sourceLeft, const float* sourceRight,
                          float* destinationLeft, float* destinationRight, int32_t n, bool add) {
    if (n <= 0) return;
    Pan(position, sourceLeft, sourceRight, destinationLeft, destinationRight, n, add, false, 1.0f);
}

void YBlockGain::ApplyPanWithGain(YRangedParameter& level, YRangedParameter& position,
                                  const float* sourceLeft, const float* sourceRight, float* destinationLeft,
                                  float* destinationRight, int32_t n, bool add) {
    if (n <= 0) return;
    // The level is in decibels with 6 as the unity point: 6 gives 1 and 0 gives about 0.501. Under
    // the balance law, whose gain reaches 2 at an end, a level of 0 therefore comes to about 1.002
    // there.
    const double l = std::pow(10.0, (level.GetCurrentValue() - 6) / 20);
    if (std::fabs(l - 1) < 1e-5) {
        Pan(position, sourceLeft, sourceRight, destinationLeft, destinationRight, n, add, false, 1.0f);
        return;
    }
    Pan(position, sourceLeft, sourceRight, destinationLeft, destinationRight, n, add, true, float(l));
}

void YBlockGain::ApplyStereoWidth(YRangedParameter& leftPosition, YRangedParameter& rightPosition,
                                  const float* const* source, float* const* destination, int32_t n,
                                  bool add) {
    if (n <= 0) return;
    if (channelCount != 2) {
        for (int32_t c = 0; c < channelCount; c++) ApplyGainTo(source[c], destination[c], n, 1, 0, add);
        return;
    }
    const double p1 = leftPosition.GetCurrentValue(), p2 = rightPosition.GetCurrentValue();
    const double a1 = leftPosition.GetRampStart(), a2 = rightPosition.GetRampStart();
    const bool moves1 = std::fabs(p1 - a1) >= YBlockGainDetail::kTolerance;
    const bool moves2 = std::fabs(p2 - a2) >= YBlockGainDetail::kTolerance;
    const double step1 = moves1 ? (p1 - a1) / n : 0.0;
    const double step2 = moves2 ? (p2 - a2) / n : 0.0;
    // Both old starts have been read by now, so they can be moved on for the next block; this
    // happens whether or not a position moved.
    leftPosition.SetRampStart(p1);
    rightPosition.SetRampStart(p2);
    const float* inL = source[0];
    const float* inR = source[1];
    float* outL = destination[0];
    float* outR = destination[1];
    // Left input fully left and right input fully right is the pair unchanged, so a plain copy or
    // sum replaces the two mixes.
    if (!moves1 && !moves2 && std::fabs(p1 + 1) < YBlockGainDetail::kTolerance &&
        std::fabs(p2 - 1) < YBlockGainDetail::kTolerance) {
        ApplyGainTo(inL, outL, n, 1, 0, add);
        ApplyGainTo(inR, outR, n, 1, 0, add);
        return;
    }
    // The left input's mix writes both outputs before the right input is
    // read: keep the right input aside when an output overwrites it.
    if (inR == outL || inR == outR) {
        float* kept = Scratch(0, n);
        if (!kept) return;
        ippsCopy_32f(inR, kept, n);
        inR = kept;
    }
    // Each input is mixed as a mono pair, so that the ends -1 and 1 put it
    // wholly into one output at unity level.
    if (moves1 || moves2) {
        // With both inputs equal and a gain of 0.5, position -1 gives the left output 0.5x + 0.5x
        // = x and the right one 0; position 0 gives 0.5x to both. The second mix is always called
        // with add set to true, or it would erase the first.
        VecStereoMixRamp(outL, outR, inL, inL, n, 0.5f, 0.0f, float(a1), float(step1), add, nullptr);
        VecStereoMixRamp(outL, outR, inR, inR, n, 0.5f, 0.0f, float(a2), float(step2), true, nullptr);
    } else {
        VecStereoMix(outL, outR, inL, inL, n, 0.5f, float(p1), add, nullptr);
        VecStereoMix(outL, outR, inR, inR, n, 0.5f, float(p2), true, nullptr);
    }
}

// --- Meters ---

void YBlockGain::WriteMeter(YRangedParameter& meter, double v) {
    PostMeter(meter, SetMeterValue(meter, v));
}

// Returns the value after limiting it to the member's range. An unchanged value is not stored
// again, but its cell is still marked as set.
double YBlockGain::SetMeterValue(YRangedParameter& meter, double v) noexcept {
    YValue& member = meter.Member();
    v = std::min(v, member.GetMax());
    v = std::max(v, member.GetMin());
    meter.SetCurrentValue(v);
    if (member.GetValue() != v)
        member.SetValue(v);
    else
        const_cast<YValueCell<double>&>(member.GetCell()).MarkSet();
    return v;
}

// False means that the lock was busy and nothing was posted. True covers a meter without handlers
// as well as a notification that threw.
bool YBlockGain::PostMeter(YRangedParameter& meter, double v) noexcept {
    // The GUI tick drains the post; a busy event lock skips this block's post
    // rather than making the audio thread wait, and the next block posts again.
    // A meter nobody watches has nothing to post.
    if (meter.changePosted.HandlerCount() == 0) return true;
    YCriticalSection& eventLock = YEventLock();
    if (!eventLock.Acquire(false)) return false;
    // The function is noexcept, so an escaping exception would end the program. It is counted
    // instead, and the lock is released on both paths.
    try {
        meter.NotifyHost(v);
    } catch (...) {
        failedMeterPosts.fetch_add(1, std::memory_order_relaxed);
    }
    eventLock.Release();
    return true;
}

void YBlockGain::UpdateMeterExponential(YRangedParameter& meter, double x, int32_t n) {
    const double old = meter.GetValue();
    // Rises at once and falls slowly: at 48000 Hz a block of 4800 samples multiplies the old
    // reading by exp(-0.1) = 0.905, so 1.0 followed by 0.3 shows 0.905.
    WriteMeter(meter, std::max(old * std::pow(fallExponential, n), x));
}

void YBlockGain::UpdateMeterLinear(YRangedParameter& meter, double x, int32_t n) {
    const double old = meter.GetValue();
    // The test also covers an infinite fall rate, since 0 x infinity would be NaN.
    const double fall = n > 0 ? n * fallLinear : 0.0;
    WriteMeter(meter, std::max(old - fall, x));
}

void YBlockGain::UpdateGainReductionMeter(YRangedParameter& meter, double x, int32_t n) {
    // The meter shows decibels, but the decay works on the linear reduction, 1 minus the gain, so
    // the reading drifts back towards 0 dB. Here x is the block's linear gain. A meter at -6.02 dB
    // is a reduction of 0.5; with a decay to 0.45 and x = 0.8, 0.45 beats 0.2 and the meter shows
    // 20 log10(0.55) = -5.19 dB.
    const double reduction = 1 - std::pow(10.0, meter.GetValue() / 20);
    const double held = std::max(reduction * std::pow(fallExponential, n), 1 - x);
    // The floor keeps the logarithm finite when the gain is zero, giving -200 dB before the
    // meter's own range is applied.
    WriteMeter(meter, 20 * std::log10(std::max(1 - held, 1e-10)));
}
