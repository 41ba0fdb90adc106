#include "dsp/YRMSWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernels/VecLevelRatio.h"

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

// The one pass behind both Process forms: x becomes the window's mean
// after each sample.
template <typename Step> void YRMSWindow::Advance(float* x, int32_t n, Step step) noexcept {
    if (n < 1 || count < 1) return;
    float* ring = Ring();
    double running = sum;
    int32_t at = position;
    // In runs up to the ring's end.
    for (int32_t i = 0; i < n;) {
        const int32_t run = std::min(n - i, count - at);
        running = step(ring + at, x + i, run, running);
        i += run;
        at += run;
        if (at == count) at = 0;
    }
    sum = running;
    position = at;
    const float scale = float(inverseLength);
    for (int32_t i = 0; i < n; ++i) x[i] = std::max(x[i] * scale, 0.0f);
    if (!std::isfinite(running)) {
        // A NaN or an infinity would stay in the running sum for good.
        Reset();
        for (int32_t i = 0; i < n; ++i)
            if (!std::isfinite(x[i])) x[i] = 0;
    }
}

void YRMSWindow::Process(const float* input, float* output, int32_t n) noexcept {
    if (n < 1 || count < 1) return;
    if (output != input) std::memmove(output, input, sizeof(float) * size_t(n));
    // Sample by sample; the difference of the entering and the leaving sample
    // is taken off the sum's dependency chain.
    Advance(output, n, [](float* slot, float* x, int run, double running) noexcept {
        for (int k = 0; k < run; ++k) {
            const float entering = x[k];
            const double step = double(entering) - double(slot[k]);
            slot[k] = entering;
            running += step;
            x[k] = float(running);
        }
        return running;
    });
}

void YRMSWindow::ProcessGrouped(float* x, int32_t n) noexcept {
    Advance(x, n, VecMovingSumStep.Get());
}
