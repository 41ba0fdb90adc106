#include "dsp/YRMSWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace YRMSWindowDetail {

// Far beyond any window in use; keeps the conversion to int32 defined.
constexpr double kLongestWindow = 1 << 30;

} // namespace YRMSWindowDetail

void YRMSWindow::SetLength(double length) {
    int32_t n = 1;
    if (length >= 1) n = int32_t(std::min(length, YRMSWindowDetail::kLongestWindow));
    if (n == count) return;
    // A shorter window keeps the heap block, so that switching back and
    // forth within it never allocates.
    if (n > kInline) heap.Resize(n);
    count = n;
    inverseLength = 1.0 / double(n);
    Reset();
}

bool YRMSWindow::FitsInPlace(double length) const noexcept {
    int32_t n = 1;
    if (length >= 1) n = int32_t(std::min(length, YRMSWindowDetail::kLongestWindow));
    return n == count || n <= kInline || n <= heap.Capacity();
}

void YRMSWindow::Reset() noexcept {
    position = 0;
    sum = 0;
    if (count > 0) std::memset(Ring(), 0, sizeof(float) * size_t(count));
}

void YRMSWindow::Free() noexcept {
    position = 0;
    sum = 0;
    heap.Free();
    count = 0;
    inverseLength = 1;
}

void YRMSWindow::Push(const float* block, int32_t n) noexcept {
    if (n < 1 || count < 1) return;
    float* ring = Ring();
    if (n >= count) {
        std::memcpy(ring, block + (n - count), sizeof(float) * size_t(count));
        double total = 0;
        for (int32_t i = 0; i < count; ++i) total += ring[i];
        sum = total;
        position = 0;
    } else {
        for (int32_t i = 0; i < n; ++i) {
            const float old = ring[position];
            ring[position] = block[i];
            if (++position == count) position = 0;
            sum = sum + double(block[i]) - double(old);
        }
    }
    if (!std::isfinite(sum)) Reset();
}

void YRMSWindow::Process(const float* input, float* output, int32_t n) noexcept {
    if (n < 1 || count < 1) return;
    float* ring = Ring();
    double running = sum;
    int32_t at = position;
    // In runs up to the ring's end; the difference of the entering and the
    // leaving sample is taken off the sum's dependency chain.
    for (int32_t i = 0; i < n;) {
        const int32_t run = std::min(n - i, count - at);
        float* slot = ring + at;
        for (int32_t k = 0; k < run; ++k) {
            const float x = input[i + k];
            const double step = double(x) - double(slot[k]);
            slot[k] = x;
            running += step;
            output[i + k] = float(running);
        }
        i += run;
        at += run;
        if (at == count) at = 0;
    }
    sum = running;
    position = at;
    const float scale = float(inverseLength);
    for (int32_t i = 0; i < n; ++i) output[i] = std::max(output[i] * scale, 0.0f);
    if (!std::isfinite(running)) {
        // A NaN or an infinity would stay in the running sum for good.
        Reset();
        for (int32_t i = 0; i < n; ++i)
            if (!std::isfinite(output[i])) output[i] = 0;
    }
}
