/*
 * Combines successive spectra into one curve, as a mean over recent frames, a mean over all frames
 * that are not silent, a falling peak or a held maximum. Create picks the kind, Setup sizes it to
 * half the FFT size, Accumulate takes one frame of that many values and Output writes the curve.
 * The averages keep sums in buffer and divide in OutputMean; the peak kinds keep the curve itself
 * there. A buffer that turns non-finite is reset as a whole.
 */
#include "dsp/YSpectrumAccumulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

void Fill(YFloatArray& array, float value) noexcept {
    std::fill(array.Data(), array.Data() + array.Count(), value);
}

// ln(1e-4): a frame whose loudest value lies below it is silence to the long-term average.
constexpr float kSilenceLimit = -9.210340372f;

} // namespace

std::unique_ptr<YSpectrumAccumulator> YSpectrumAccumulator::Create(int32_t source) {
    switch (source) {
    case 0:
        return std::make_unique<YMovingAverageAccumulator>();
    case 1:
        return std::make_unique<YLongTermAverageAccumulator>();
    case 2:
        return std::make_unique<YFallingPeakAccumulator>();
    default:
        return std::make_unique<YMaximumHoldAccumulator>();
    }
}

// A finite value times 0 is 0, but infinity or NaN gives NaN, which stays in the sum and fails the
// comparison. This needs IEEE arithmetic; fast-math options can break it.
bool YSpectrumAccumulator::BufferFinite() const noexcept {
    float check = 0.0f;
    for (int32_t i = 0; i < buffer.Count(); i++) check += buffer[i] * 0.0f;
    return check == 0.0f;
}

void YSpectrumAccumulator::OutputMean(float* out, int32_t frames) const noexcept {
    const int32_t h = buffer.Count();
    if (frames < 1) {
        std::fill(out, out + h, kEmptyValue);
        return;
    }
    const float k = float(1.0 / frames);
    for (int32_t i = 0; i < h; i++) out[i] = buffer[i] * k;
}

// --- moving average ---

void YMovingAverageAccumulator::Setup(int32_t frameCount, int32_t fftSize, double) {
    const int32_t h = std::max(fftSize / 2, 0);
    frameCount = std::max(frameCount, 1);
    // The same sizes keep the running average; a change of either starts it afresh.
    if (h == buffer.Count() && frameCount == GetHistoryCount()) return;
    buffer.SetCountZeroed(h);
    buffer.Zero();
    filled = 0;
    next = 0;
    history.clear();
    history.reserve(size_t(frameCount));
    for (int32_t i = 0; i < frameCount; i++) {
        history.push_back(std::make_unique<YFloatArray>());
        history.back()->SetCountZeroed(h);
    }
}

void YMovingAverageAccumulator::Reset() noexcept {
    filled = 0;
    next = 0;
    buffer.Zero();
    for (auto& frame : history) frame->Zero();
}

void YMovingAverageAccumulator::Accumulate(const float* s) noexcept {
    if (history.empty()) return;
    float* sum = buffer.Data();
    float* oldest = history[size_t(next)]->Data();
    const int32_t h = buffer.Count();
    // Unused slots hold zeros, so the filling phase needs no special case. Over three frames,
    // inputs 1, 2, 3, 4 give sums 1, 3, 6, 9 and a final mean of 3. The oldest frame must be
    // subtracted before it is overwritten.
    for (int32_t i = 0; i < h; i++) sum[i] += s[i] - oldest[i];
    std::memcpy(oldest, s, size_t(h) * sizeof(float));
    next = (next + 1) % GetHistoryCount();
    filled = std::min(filled + 1, GetHistoryCount());
    // Infinity or NaN would never leave a running sum, since subtracting it again yields NaN.
    if (!BufferFinite()) Reset();
}

void YMovingAverageAccumulator::Output(float* out) const noexcept {
    OutputMean(out, filled);
}

// --- long-term average ---

void YLongTermAverageAccumulator::Setup(int32_t, int32_t fftSize, double) {
    const int32_t h = std::max(fftSize / 2, 0);
    if (h == buffer.Count()) return;
    buffer.SetCountZeroed(h);
    buffer.Zero();
    frames = 0;
}

void YLongTermAverageAccumulator::Reset() noexcept {
    buffer.Zero();
    frames = 0;
}

void YLongTermAverageAccumulator::Accumulate(const float* s) noexcept {
    const int32_t h = buffer.Count();
    if (h < 1) return;
    const float top = *std::max_element(s, s + h);
    // The negated test turns away a NaN maximum too. Skipped frames are not counted, so pauses do
    // not pull the mean down.
    if (!(top >= kSilenceLimit)) return;
    float* sum = buffer.Data();
    for (int32_t i = 0; i < h; i++) sum[i] += s[i];
    frames++;
    if (!BufferFinite()) Reset();
}

void YLongTermAverageAccumulator::Output(float* out) const noexcept {
    OutputMean(out, frames);
}

// --- falling peak ---

void YFallingPeakAccumulator::Setup(int32_t, int32_t fftSize, double framesPerSecond) {
    const int32_t h = std::max(fftSize / 2, 0);
    if (h != buffer.Count()) {
        buffer.SetCountZeroed(h);
        Fill(buffer, kFloorValue);
    }
    // Peaks sink by 1.0 per second: 50 frames a second give -0.02 per frame. A rate of 0 gives an
    // infinite step, replaced by 0, so the peaks hold.
    fallPerFrame = float(-1.0 / framesPerSecond);
    if (!std::isfinite(fallPerFrame)) fallPerFrame = 0.0f;
}

void YFallingPeakAccumulator::Reset() noexcept {
    Fill(buffer, kFloorValue);
}

void YFallingPeakAccumulator::Accumulate(const float* s) noexcept {
    float* peak = buffer.Data();
    const int32_t h = buffer.Count();
    // A NaN in s fails the comparison inside std::max and leaves the old peak; positive infinity
    // gets in and triggers the Reset below.
    for (int32_t i = 0; i < h; i++) peak[i] = std::max(peak[i] + fallPerFrame, s[i]);
    if (!BufferFinite()) Reset();
}

void YFallingPeakAccumulator::Output(float* out) const noexcept {
    std::memcpy(out, buffer.Data(), size_t(buffer.Count()) * sizeof(float));
}

// --- maximum hold ---

void YMaximumHoldAccumulator::Setup(int32_t, int32_t fftSize, double) {
    const int32_t h = std::max(fftSize / 2, 0);
    if (h == buffer.Count()) return;
    buffer.SetCountZeroed(h);
    Fill(buffer, kFloorValue);
}

void YMaximumHoldAccumulator::Reset() noexcept {
    Fill(buffer, kFloorValue);
}

void YMaximumHoldAccumulator::Accumulate(const float* s) noexcept {
    float* peak = buffer.Data();
    const int32_t h = buffer.Count();
    for (int32_t i = 0; i < h; i++) peak[i] = std::max(peak[i], s[i]);
    // One infinite input value clears the held maxima of all bins, not just its own.
    if (!BufferFinite()) Reset();
}

void YMaximumHoldAccumulator::Output(float* out) const noexcept {
    std::memcpy(out, buffer.Data(), size_t(buffer.Count()) * sizeof(float));
}
