/*
 * Keeps the last length samples in a ring whose position marks both the oldest sample and the next
 * one to overwrite, so a step swaps a new sample for the one from length samples earlier.
 * SetLength first straightens the ring, because the stretch takes index 0 as the oldest sample,
 * and then resamples within the same storage. The ring ends at length, not at buffer.Count(),
 * which can be larger after a shrink or Reserve.
 */
#include "dsp/YDelayLine.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace YDelayLineDetail {

// Delays above this many samples give memory back when they shrink.
constexpr int32_t kKeepMemoryUpTo = 1249999;
// The in-place scratch lives on the stack.
constexpr int32_t kScratch = 128;

} // namespace YDelayLineDetail

void StretchFloatArrayLinear(float* p, int32_t from, int32_t to) noexcept {
    if (to < 2 || from == to || from <= 0) return;
    if (from == 1) {
        std::fill(p + 1, p + to, p[0]);
        return;
    }
    const int32_t n = to - 1;
    const double step = double(from - 1) * (1.0 / double(n));
    // Valid for i < n only: at i = n it would read p[from], one past the held values, so both
    // branches copy the end value instead. From 5 to 3 values the step is 2 and p[1] takes p[2].
    auto at = [&](int32_t i) {
        const double x = double(i) * step;
        const int32_t j = int32_t(x);
        return float(double(p[j]) + (double(p[j + 1]) - double(p[j])) * (x - double(j)));
    };
    if (from > to) {
        // Rising order is safe in place: every read lies at or after i.
        for (int32_t i = 1; i < n; ++i) p[i] = at(i);
        // Copied last, since at(n - 1) may still read p[n]: from 4 to 3 values, p[1] becomes the
        // mean of p[1] and p[2].
        p[n] = p[from - 1];
    } else {
        // Falling order is safe in place: every read lies at or before i.
        p[n] = p[from - 1];
        for (int32_t i = to - 2; i >= 1; --i) p[i] = at(i);
    }
}

void YDelayLine::Linearize() noexcept {
    if (position > 0 && position < length)
        std::rotate(buffer.Data(), buffer.Data() + position, buffer.Data() + length);
    position = 0;
}

bool YDelayLine::SetLength(int32_t samples) {
    // Stored before the early return: a request going from 0 to 1 keeps length at 1, yet it ends
    // the bypass.
    requestedLength = samples;
    const int32_t target = std::max(samples, int32_t(1));
    if (target == length) return false;
    Linearize();
    if (target > length) {
        if (buffer.Count() < target) buffer.Resize(target);
        StretchFloatArrayLinear(buffer.Data(), length, target);
    } else {
        StretchFloatArrayLinear(buffer.Data(), length, target);
        if (target > YDelayLineDetail::kKeepMemoryUpTo && !keepMemory) {
            buffer.Resize(target);
            // For example, 1300000 samples ask for a capacity of 2097152.
            buffer.SetCapacity(int32_t(std::bit_ceil(uint32_t(target))));
        }
    }
    length = target;
    return true;
}

void YDelayLine::Reserve(int32_t samples) {
    if (buffer.Count() < samples) buffer.Resize(samples);
    keepMemory = true;
}

int32_t YDelayLine::GetReservedLength() const noexcept {
    return buffer.Count();
}

void YDelayLine::Clear() noexcept {
    buffer.Zero();
    position = 0;
}

void YDelayLine::Process(const float* input, float* output, int32_t count) noexcept {
    if (count <= 0) return;
    // The copy below writes output before it reads input, which would lose the input if both were
    // one buffer.
    if (input == output) {
        ProcessInPlace(output, count);
        return;
    }
    if (IsBypassed()) {
        std::memcpy(output, input, sizeof(float) * size_t(count));
        return;
    }
    float* ring = buffer.Data();
    // Segments end at the ring's end; what is written comes out length samples later.
    while (count > 0) {
        const int32_t chunk = std::min(count, length - position);
        std::memcpy(output, ring + position, sizeof(float) * size_t(chunk));
        std::memcpy(ring + position, input, sizeof(float) * size_t(chunk));
        input += chunk;
        output += chunk;
        count -= chunk;
        position += chunk;
        if (position == length) position = 0;
    }
}

void YDelayLine::ProcessInPlace(float* block, int32_t count) noexcept {
    if (count <= 0 || IsBypassed()) return;
    float scratch[YDelayLineDetail::kScratch];
    float* ring = buffer.Data();
    while (count > 0) {
        // With length 1000, position 950 and 300 samples, the chunks are 50, 128 and 122.
        const int32_t chunk = std::min({count, length - position, YDelayLineDetail::kScratch});
        std::memcpy(scratch, ring + position, sizeof(float) * size_t(chunk));
        std::memcpy(ring + position, block, sizeof(float) * size_t(chunk));
        std::memcpy(block, scratch, sizeof(float) * size_t(chunk));
        block += chunk;
        count -= chunk;
        position += chunk;
        if (position == length) position = 0;
    }
}
