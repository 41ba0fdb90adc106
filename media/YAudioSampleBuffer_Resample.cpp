/*
 * Changes the length of a buffer and mixes resampled audio into another one. Resample either
 * convolves each channel with a tabulated windowed sinc or calls Render for the cheaper cubic
 * reading, building the result apart before taking it over. Render checks its arguments once, then
 * passes blocks of at most 1024 samples to RenderBlock, carrying the source position from one
 * block to the next. RenderBlock relies on that limit, because its work arrays are on the stack.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "core/YException.h"
#include "kernels/VecFloatArray.h"
#include "kernels/VecResample.h"
#include "media/YAudioSampleBuffer.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"

namespace YAudioSampleBufferResampleDetail {

constexpr int32_t kBlock = 1024;
// Taps either side of the centre, and the kernel's points per sample distance.
constexpr int32_t kTaps = 18;
constexpr int32_t kPointsPerSample = 128;
// The farthest tap asks for 128 x 18 + t with t below 128; rounding can lift that to 2432, and
// Weight also reads the entry after it, 2433, which is the last.
constexpr int32_t kTableSize = 2434;

// The low-pass kernel c sinc(c d) w(d), sampled 128 times per sample
// distance; w is a Kaiser window whose beta and half-length are fitted to
// the framework's reference kernel (within 5e-6 of it).
const std::array<double, kTableSize>& KernelTable() {
    static const std::array<double, kTableSize> table = [] {
        constexpr double c = 0.8314723729548406;
        constexpr double beta = 10.2;
        constexpr double halfLength = 19.35;
        const double norm = std::cyl_bessel_i(0.0, beta);
        std::array<double, kTableSize> t{};
        for (int32_t i = 0; i < kTableSize; ++i) {
            const double d = double(i) / kPointsPerSample;
            const double x = M_PI * c * d;
            // The centre is set by hand, since sin(x) / x would be 0 / 0 there.
            const double sinc = i == 0 ? 1.0 : std::sin(x) / x;
            // The last entry stands at 2433 / 128 = 19.008 samples, inside the half-length of
            // 19.35, so r stays positive over the whole table.
            const double r = 1.0 - (d / halfLength) * (d / halfLength);
            t[size_t(i)] = r > 0 ? c * sinc * std::cyl_bessel_i(0.0, beta * std::sqrt(r)) / norm : 0.0;
        }
        return t;
    }();
    return table;
}

// The kernel at x table points, between two entries linearly.
inline double Weight(const std::array<double, kTableSize>& table, double x) noexcept {
    // x must not be negative, as the cast rounds towards zero. For x = 300.25 the result is three
    // quarters of entry 300 and one quarter of entry 301.
    const int32_t i = int32_t(x);
    const double f = x - i;
    return table[size_t(i)] + (table[size_t(i) + 1] - table[size_t(i)]) * f;
}

// One channel of length sourceLength to outputLength samples, stepping by ratio.
void SincResample(const float* source, int64_t sourceLength, float* output, int64_t outputLength,
                  double ratio) {
    const std::array<double, kTableSize>& table = KernelTable();
    // The centre index reaches 1023 at most and the farthest tap ahead 1041, within these 1043
    // samples.
    constexpr int32_t kWork = kBlock + kTaps + 1;
    // The history of 18 samples stands right before the working area, so
    // every tap reads without a bounds test.
    float area[kTaps + kWork] = {};
    const float* a = area + kTaps;
    int64_t i = 0;
    double p = 0.0;
    for (int64_t j = 0; j < sourceLength && i < outputLength; j += kBlock) {
        // Zeros stand in for samples past the end, as the zeroed history does for those before the
        // start, so both edges use the same loop.
        for (int32_t k = 0; k < kWork; ++k) area[kTaps + k] = j + k < sourceLength ? source[j + k] : 0.0f;
        const double limit = double(j + std::min<int64_t>(sourceLength - j, kBlock));
        while (p < limit && i < outputLength) {
            const int64_t k = int64_t(p);
            const double f = p - double(k);
            const float* at = a + (k - j);
            // At p = 10.25, t is 32 and u is 96: sample 10 is weighted at table point 32, sample
            // 11 at 96 and sample 9 at 128 + 32 = 160.
            const double t = f * kPointsPerSample;
            const double u = kPointsPerSample - t;
            double sum = at[0] * Weight(table, t);
            for (int32_t m = 0; m < kTaps; ++m)
                sum = at[1 + m] * Weight(table, kPointsPerSample * m + u) +
                      at[-1 - m] * Weight(table, kPointsPerSample * (m + 1) + t) + sum;
            output[i++] = float(sum);
            p += ratio;
        }
        // Carries the block's last 18 samples over as the next block's history. This must happen
        // even when a large ratio steps over a block without any output.
        std::copy(area + kTaps + kBlock - kTaps, area + kTaps + kBlock, area);
    }
}

// destination (+)= source x gain.
void ApplyGainBlock(float* destination, const float* source, int32_t count, float gain, bool add) noexcept {
    if (add) {
        VecMultiplyAdd(destination, source, count, gain);
        return;
    }
    for (int32_t k = 0; k < count; ++k) destination[k] = source[k] * gain;
}

// destination (+)= source x envelope.
void ApplyEnvelopeBlock(float* destination, const float* source, const float* envelope, int32_t count,
                        bool add) noexcept {
    if (add)
        for (int32_t k = 0; k < count; ++k) destination[k] += source[k] * envelope[k];
    else
        for (int32_t k = 0; k < count; ++k) destination[k] = source[k] * envelope[k];
}

// With an envelope the gain argument is ignored; the caller has already multiplied it into the
// envelope values.
void ApplyBlock(float* destination, const float* source, const float* envelope, int32_t count, float gain,
                bool add) noexcept {
    if (envelope)
        ApplyEnvelopeBlock(destination, source, envelope, count, add);
    else
        ApplyGainBlock(destination, source, count, gain, add);
}

// Renders at most one block; the arguments are checked.
double RenderBlock(YAudioSampleBuffer& destination, int64_t offset, int32_t count,
                   const YAudioSampleBuffer& source, double position, double step, float gain, float pan,
                   float spread, YEnvelopeEvaluator* envelope, bool add) {
    const int32_t outputs = destination.GetChannelCount();
    const double inverse = 1.0 / step;
    if (position < 0) {
        // Counts the output samples that fall before the source: position -2.5 with step 1 gives
        // 3, and reading then starts at 0.5. The minimum is taken in double, so a far negative
        // position cannot overflow the cast.
        const int32_t lead = int32_t(std::min<double>(std::ceil(-position * inverse), count));
        if (!add)
            for (int32_t c = 0; c < outputs; ++c) std::fill_n(destination.GetChannel(c) + offset, lead, 0.0f);
        position += lead * step;
        if (lead == count) return position;
        offset += lead;
        count -= lead;
        // Rounding in lead x step can leave the position a hair below zero.
        position = std::max(position, 0.0);
    }
    const int64_t length = source.GetLength();
    const int32_t inputs = source.GetChannelCount();
    // Counts the steps that fit before the final sample. With length 100, position 96.5 and step 1
    // this is floor(2.5) = 2, so 96.5 and 97.5 are read and the rest of the block is treated as
    // past the end. A negative result is clamped to 0.
    const double reach = std::floor(double(length - 1 - position) * inverse);
    const int32_t n = inputs == 0 ? 0 : int32_t(std::clamp(reach, 0.0, double(count)));
    if (n >= 1) {
        const bool panning = outputs == 2 && (std::abs(pan) > 1e-10f || std::abs(spread - 1.0f) > 1e-10f);
        float envelopeValues[kBlock];
        const float* values = nullptr;
        if (envelope) {
            envelope->FillRamp(envelopeValues, position, step, n);
            for (int32_t k = 0; k < n; ++k) envelopeValues[k] *= gain;
            values = envelopeValues;
            // The gain now sits in the envelope values; resetting it to 1 keeps it from counting
            // twice where a kernel is given both.
            gain = 1.0f;
        }
        // With length - 2 as the last index the cubic's neighbours stay
        // inside the source, but for the one guard sample before it.
        const int32_t last = int32_t(std::clamp<int64_t>(length - 2, 0, INT32_MAX));
        float first[kBlock], second[kBlock];
        auto read = [&](float* out, int32_t channel) {
            VecResampleRead(out, n, source.GetChannel(channel), last, position, step);
        };
        if (outputs == 2) {
            float* left = destination.GetChannel(0) + offset;
            float* right = destination.GetChannel(1) + offset;
            read(first, 0);
            if (inputs == 1 && panning) {
                VecStereoWidthPan(left, right, first, first, n, gain, pan, 0.0f, add, values);
            } else if (panning) {
                read(second, 1);
                VecStereoWidthPan(left, right, first, second, n, gain, pan, spread, add, values);
            } else if (inputs == 1) {
                if (values)
                    add ? VecProductAddToTwo(left, right, first, values, n)
                        : VecMultiplyToTwo(left, right, first, values, n);
                else
                    add ? VecMultiplyAddToTwo(left, right, first, n, gain)
                        : VecScaleToTwo(left, right, first, n, gain);
            } else {
                read(second, 1);
                ApplyBlock(left, first, values, n, gain, add);
                ApplyBlock(right, second, values, n, gain, add);
            }
        } else {
            for (int32_t c = 0; c < outputs; ++c) {
                // Source channels repeat when there are fewer of them than outputs: three outputs
                // of a stereo source read 0, 1, 0. A single output takes channel 0 alone, without
                // a downmix.
                read(first, c % inputs);
                ApplyBlock(destination.GetChannel(c) + offset, first, values, n, gain, add);
            }
        }
    }
    if (!add)
        for (int32_t c = 0; c < outputs; ++c)
            std::fill_n(destination.GetChannel(c) + offset + n, count - n, 0.0f);
    // Only samples read from the source advance the position. Once the end is reached it stays
    // there, so later blocks find no reach and stay silent.
    return position + n * step;
}

[[noreturn]] void BadArgument() {
    ThrowYException(YString::Static("Invalid sample buffer range."), YException::kBadArgument);
}

} // namespace YAudioSampleBufferResampleDetail

double YAudioSampleBuffer::Render(YAudioSampleBuffer& destination, int64_t destinationOffset, int32_t count,
                                  const YAudioSampleBuffer& source, double position, double step, float gain,
                                  float pan, float spread, YEnvelopeEvaluator* envelope, bool add) {
    using namespace YAudioSampleBufferResampleDetail;
    // Written as a negated comparison so that a NaN step is refused too.
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(position) || count < 0 ||
        destinationOffset < 0 || destinationOffset + count > destination.GetLength())
        BadArgument();
    while (count > 0) {
        const int32_t block = std::min(count, kBlock);
        position = RenderBlock(destination, destinationOffset, block, source, position, step, gain, pan,
                               spread, envelope, add);
        destinationOffset += block;
        count -= block;
    }
    return position;
}

void YAudioSampleBuffer::Resample(int64_t newLength, bool highQuality, bool keepSum) {
    using namespace YAudioSampleBufferResampleDetail;
    if (newLength == length) return;
    // The upper limit comes from Render, whose count is 32 bits wide.
    if (newLength <= 0 || length <= 0 || newLength > INT32_MAX) BadArgument();
    const double ratio = double(length) / double(newLength);
    // Going from 48000 to 24000 samples gives a ratio of 2: half as many samples must each be
    // twice as large to keep the sum.
    const float factor = keepSum ? float(ratio) : 1.0f;
    YAudioSampleBuffer result;
    result.sampleRate = sampleRate;
    result.Allocate(GetChannelCount(), newLength);
    if (highQuality) {
        for (int32_t c = 0; c < GetChannelCount(); ++c)
            SincResample(GetChannel(c), length, result.GetChannel(c), newLength, ratio);
        if (keepSum && std::abs(factor - 1.0f) >= 1e-10f)
            for (int32_t c = 0; c < GetChannelCount(); ++c)
                for (int64_t i = 0; i < newLength; ++i) result.GetChannel(c)[i] *= factor;
    } else {
        // The factor goes in as the gain, while pan 0 and spread 1 keep RenderBlock off its
        // panning paths, so each channel is read into its own counterpart.
        Render(result, 0, int32_t(newLength), *this, 0.0, ratio, factor, 0.0f, 1.0f, nullptr, false);
    }
    TakeBlocks(result);
}
