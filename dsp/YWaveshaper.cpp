/*
 * Shapes samples through a curve run by kernels that SetShape picks. SetShape turns type,
 * threshold and options into scales and gains in one shape record, which all channels share; what
 * a kernel remembers between blocks sits in the caller's state per channel. Process and
 * ProcessRamped either run a block with fixed values or go through ShapeRamp, which moves them per
 * sample. A null blockFunction means pass-through, so each path tests for it before calling. Mix
 * and even weight are written into the shared record while processing.
 */
#include "dsp/YWaveshaper.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "kernels/VecFloatArray.h"

namespace {

// Read when SetShape runs, so a change reaches an existing shaper with its next SetShape call.
std::atomic<bool> gAntialiasingAllowed{true};

// Each shape's input and output constants (types 7 and 8 take those of 1
// and 6).
constexpr float kInputConstant[] = {1.5707964f, 1.1941919f, 1.0f,       1.0f,      3.1415927f,
                                    3.0f,       6.2831855f, 1.1941919f, 6.2831855f};
// Apart from types 2 and 3, each entry is the reciprocal of the input constant, as in 1.5707964 x
// 0.63661975 = 1, so the plain curve has slope 1 near zero. Types 2 and 3 reach the same slope
// with the scales SetShape gives them.
constexpr float kOutputConstant[] = {0.63661975f, 0.83738637f, 0.5f,        1.0f,       0.31830987f,
                                     0.33333334f, 0.15915494f, 0.83738637f, 0.15915494f};

// The scaled curve b s(a v) for v >= 0, in single precision.
float PlainCurve(int32_t type, float a, float b, float v) {
    // For type 1 the slope 1 - 0.3w - 0.45w² vanishes at w = 1.1942, its input constant, so
    // without a threshold the curve tops out at v = 1.
    const float w = a * v;
    switch (type) {
    case 0:
        return b * std::sin(w);
    case 1:
    case 7:
        return b * (w - 0.15f * w * w - 0.15f * w * w * w);
    case 2:
        return b * (1.0f - (w - 1.0f) * (w - 1.0f));
    case 3:
        return b * (w / (1.0f + w * w));
    case 4:
        return b * std::tanh(w);
    case 5:
        return b * (w * (w * w + 27.0f) / (9.0f * w * w + 27.0f));
    default:
        return b * std::atan(w);
    }
}

// Silence for NaN, full scale for the infinities; finite samples unchanged.
inline float Sanitised(float x) {
    if (std::isfinite(x)) [[likely]]
        return x;
    return std::isnan(x) ? 0.0f : std::copysign(1.0f, x);
}

// Replaces the samples that are not finite, after one quick test of the block.
void SanitiseBlock(float* samples, int32_t n) {
    if (VecAllAbsWithin(samples, n, 3.4028235e38f)) return;
    for (int32_t i = 0; i < n; i++) samples[i] = Sanitised(samples[i]);
}

} // namespace

void YWaveshaper::SetAntialiasingAllowed(bool allowed) noexcept {
    gAntialiasingAllowed.store(allowed, std::memory_order_relaxed);
}

bool YWaveshaper::IsAntialiasingAllowed() noexcept {
    return gAntialiasingAllowed.load(std::memory_order_relaxed);
}

YWaveshaper::YWaveshaper() noexcept {
    shape.mix = 1.0f;
    shape.analog = 0.0f;
    shape.shapeType = -1;
    shape.antialiased = 1;
    shape.normalized = 1;
    // The antialiased flag set above differs from the false passed here, so the early return in
    // SetShape cannot be taken and the kernels do get chosen.
    SetShape(kSoft1, 0.0, true, false);
}

void YWaveshaper::SetShape(int32_t type, double threshold, bool normalise,
                           bool antialiasingRequested) noexcept {
    // A threshold outside 0..1 has no curve left to shape; NaN reads 0.
    threshold = threshold >= 0.0 ? std::min(threshold, 1.0) : 0.0;
    const bool thresholded = threshold > 1e-8;
    // Antialiasing needs a curve without threshold and a type below 7; otherwise the request is
    // dropped without notice.
    const bool antialiased = !thresholded && IsAntialiasingAllowed() && antialiasingRequested && type < 7;
    // Skips the work when nothing changed. The result of the antialiasing choice is compared, not
    // the request, so a changed global permission still takes effect.
    if (type == shape.shapeType && antialiased == (shape.antialiased != 0) &&
        normalise == (shape.normalized != 0) && std::fabs(float(threshold) - shape.threshold) < 1e-10)
        return;
    shape.shapeType = type;
    shape.threshold = float(threshold);
    shape.antialiased = antialiased ? 1 : 0;
    shape.normalized = normalise ? 1 : 0;

    double a0 = 1.0, b0 = 1.0, foldScale = 1.0;
    if (thresholded) {
        // The curve is squeezed into the room above the threshold: at 0.5 the input scale doubles
        // and the output scale halves, which keeps the slope. At a threshold of 1 the fixed value
        // avoids dividing by zero, and b0 is 0.
        a0 = threshold >= 0.9999999999 ? 1.0 : 1.0 / (1.0 - threshold);
        b0 = 1.0 - threshold;
        // The cap takes hold once the threshold passes 0.99999.
        foldScale = std::min(100000.0, a0);
    }
    shape.foldScale = float(foldScale);
    shape.peak = shape.outputGain = shape.ceiling = 1.0f;
    if (type < 0 || type > kFolder2) {
        // Negative types are no shape either: pass the signal through.
        shape.inputScale = float(a0);
        shape.outputScale = float(b0);
        // Leaving here also keeps such a type from indexing the constant tables.
        blockFunction = nullptr;
        rampFunction = nullptr;
        return;
    }
    shape.inputScale = type == 2 || type == 3 ? float(a0) : float(kInputConstant[type] * a0);
    shape.outputScale = type == 2   ? float(0.5 * b0)
                        : type == 3 ? float(b0)
                                    : float(kOutputConstant[type] * b0);
    blockFunction = GetWaveshaperKernel(antialiased, thresholded, type >= kFolder1, type);
    rampFunction = GetWaveshaperRampKernel(antialiased, thresholded, type >= kFolder1, type);

    // The height at full scale, measured from the threshold. For type 0 at threshold 0.5 the
    // scales are 3.1416 and 0.3183, so v = 0.5 gives sin(1.5708) x 0.3183 = 0.3183.
    const float height = PlainCurve(type, shape.inputScale, shape.outputScale, float(1.0 - threshold));
    shape.peak = height;
    if (normalise) {
        // Brings full scale back to 1: in that example 1 / (0.5 + 0.3183) = 1.222.
        shape.outputGain = 1.0f / (shape.threshold + height);
        // Antialiased shapes carry the output scale inside outputGain, here and in the branch
        // below. Type 0 without a threshold gets 1.5708 x 0.6366 = 1.
        if (antialiased) shape.outputGain *= shape.outputScale;
    } else {
        // Unnormalised: the plain curve, topping out at its height.
        shape.ceiling = height;
        if (antialiased) shape.outputGain = shape.outputScale;
    }
}

float YWaveshaper::ShapeSample(WaveshaperChannelState* state, float x) const noexcept {
    if (!blockFunction) return x;
    const float in = Sanitised(x);
    float out;
    // A block of one sample, so repeated calls must pass the same state for the channel.
    blockFunction(&shape, state, &in, &out, 1);
    return out;
}

void YWaveshaper::ShapeRamp(WaveshaperChannelState* state, const float* input, float* output, int32_t n,
                            WaveshaperRamp& ramp) noexcept {
    if (n <= 0) return;
    if (rampFunction) {
        rampFunction(&shape, state, input, output, n, &ramp);
    } else {
        // A pass-through shape takes the gained sample as it is.
        for (int32_t i = 0; i < n; i++) output[i] = input[i] * float(ramp.gain + double(i) * ramp.gainStep);
        const double last = double(n - 1);
        // The last values belong to sample n - 1, while the running ones move on to the next
        // block's start: mix 0 with step 0.25 over 4 samples leaves lastMix at 0.75 and mix at 1.
        ramp.lastMix = float(ramp.mix + last * ramp.mixStep);
        ramp.lastEven = float(ramp.even + last * ramp.evenStep);
        ramp.mix += double(n) * ramp.mixStep;
        ramp.even += double(n) * ramp.evenStep;
        ramp.gain += double(n) * ramp.gainStep;
    }
    // The shape keeps the last sample's values; ProcessRamped reads its even weight from there.
    shape.mix = ramp.lastMix;
    shape.analog = ramp.lastEven;
}

void YWaveshaper::ProcessRamped(WaveshaperChannelState* state, const float* input, float* output, int32_t n,
                                double mixStart, double mixStep) noexcept {
    if (n <= 0) return;
    if (!blockFunction) {
        if (input != output) std::memmove(output, input, size_t(n) * sizeof(float));
        return;
    }
    if (std::fabs(mixStep) < 1e-10) {
        shape.mix = float(mixStart);
        // With separate buffers and finite input the kernel can read the input directly. Otherwise
        // the samples are replaced in the output, as the input is const.
        if (input != output && VecAllAbsWithin(input, n, 3.4028235e38f)) {
            blockFunction(&shape, state, input, output, n);
            return;
        }
        // memmove allows the two buffers to overlap.
        if (input != output) std::memmove(output, input, size_t(n) * sizeof(float));
        SanitiseBlock(output, n);
        blockFunction(&shape, state, output, output, n);
        return;
    }
    // Sample by sample, each with its own mix; the weight and a unit gain stay.
    WaveshaperRamp ramp{mixStart, mixStep, double(shape.analog), 0.0, 1.0, 0.0, 0.0f, 0.0f};
    ShapeRamp(state, input, output, n, ramp);
}

void YWaveshaper::Process(WaveshaperChannelState* states, const float* const* inputs, float* const* outputs,
                          int32_t n, int32_t channelCount, bool ramp, double mixStart, double mixStep,
                          double gainStart, double gainStep, double evenStart, double evenStep) noexcept {
    if (n <= 0 || channelCount <= 0) return;
    if (ramp) {
        // Every channel ramps from the start.
        for (int32_t c = 0; c < channelCount; c++) {
            // Built anew for each channel because ShapeRamp advances it; a shared one would start
            // the second channel where the first ended.
            WaveshaperRamp values{mixStart, mixStep, evenStart, evenStep, gainStart, gainStep, 0.0f, 0.0f};
            ShapeRamp(&states[c], inputs[c], outputs[c], n, values);
        }
        return;
    }
    // Without ramp, mixStep and evenStep are ignored, but gainStep is still honoured below.
    shape.mix = float(mixStart);
    shape.analog = float(evenStart);
    for (int32_t c = 0; c < channelCount; c++) {
        const float* in = inputs[c];
        float* out = outputs[c];
        // The gain goes into the output first and the kernel then works in place. With unit gain
        // and equal buffers no branch applies, as the samples are already there.
        if (std::fabs(gainStep) >= 1e-10) {
            VecMultiplyRamp(out, in, n, gainStart, gainStep);
        } else if (std::fabs(gainStart - 1.0) >= 1e-10) {
            const float gain = float(gainStart);
            for (int32_t i = 0; i < n; i++) out[i] = in[i] * gain;
        } else if (in != out) {
            // A finite input is shaped straight into the output, saving the copy.
            if (blockFunction && VecAllAbsWithin(in, n, 3.4028235e38f)) {
                blockFunction(&shape, &states[c], in, out, n);
                continue;
            }
            std::memmove(out, in, size_t(n) * sizeof(float));
        }
        if (!blockFunction) continue;
        // Comes after the gain, since a finite sample can overflow there: 2e38 x 2 becomes
        // infinite and is replaced by 1.
        SanitiseBlock(out, n);
        blockFunction(&shape, &states[c], out, out, n);
    }
}
