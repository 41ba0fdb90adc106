/*
 * Queues float samples on a ring located by readIndex and count. Write and Fill both go through
 * Append, which grows the ring first and then stores in at most two pieces, split at the ring end;
 * Read takes samples out the same way. Grow keeps the size a power of two, because positions wrap
 * by masking with size - 1.
 */
#include "dsp/YSampleFIFO.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

void Put(float* destination, const float* source, float value, int32_t count) noexcept {
    if (source)
        std::memcpy(destination, source, sizeof(float) * std::size_t(count));
    else
        std::fill(destination, destination + count, value);
}

} // namespace

void YSampleFIFO::Reserve(int32_t wanted) {
    if (wanted > ring.Count()) Grow(wanted);
}

void YSampleFIFO::Grow(int32_t needed) {
    const int32_t oldSize = ring.Count();
    const int32_t newSize = int32_t(std::bit_ceil(uint32_t(std::max(needed, int32_t(4)))));
    if (newSize <= oldSize) return;
    ring.SetCountZeroed(newSize);
    // The samples that wrapped to the ring start continue behind the old end.
    const int32_t wrapped = readIndex + count - oldSize;
    // With an old size of 8, readIndex 6 and count 5, three samples go from 0..2 to 8..10. The new
    // size is at least double the old, so they fit.
    if (wrapped > 0) std::memcpy(ring.Data() + oldSize, ring.Data(), sizeof(float) * std::size_t(wrapped));
}

void YSampleFIFO::Append(const float* source, float value, int32_t n) {
    if (n <= 0) return;
    if (count + n > ring.Count()) Grow(count + n);
    const int32_t size = ring.Count();
    // Worked out after Grow, since the mask follows the size: readIndex 6 and count 5 give 11 in a
    // ring of 16.
    const int32_t write = (readIndex + count) & (size - 1);
    const int32_t first = std::min(n, size - write);
    Put(ring.Data() + write, source, value, first);
    if (n > first) Put(ring.Data(), source ? source + first : nullptr, value, n - first);
    count += n;
}

void YSampleFIFO::Write(const float* source, int32_t n) {
    Append(source, 0.0f, n);
}

void YSampleFIFO::Fill(float value, int32_t n) {
    Append(nullptr, value, n);
}

void YSampleFIFO::Read(float* destination, int32_t n) noexcept {
    // A request beyond count is cut short and leaves the rest of destination untouched.
    n = std::min(n, count);
    if (n <= 0) return;
    const int32_t size = ring.Count();
    const int32_t first = std::min(n, size - readIndex);
    std::memcpy(destination, ring.Data() + readIndex, sizeof(float) * std::size_t(first));
    if (n > first) std::memcpy(destination + first, ring.Data(), sizeof(float) * std::size_t(n - first));
    readIndex = (readIndex + n) & (size - 1);
    count -= n;
    // An empty queue rewinds, so the next samples start at the front in one piece.
    if (count == 0) readIndex = 0;
}

void YSampleFIFO::Compact() noexcept {
    if (readIndex == 0 || count == 0) {
        readIndex = 0;
        return;
    }
    float* data = ring.Data();
    const int32_t size = ring.Count();
    // Rotating the whole ring left by readIndex puts the oldest sample first
    // and keeps the order, wrapped or not.
    std::rotate(data, data + readIndex, data + size);
    readIndex = 0;
}

void YSampleFIFO::Clear() noexcept {
    readIndex = 0;
    count = 0;
}
