#pragma once
#include <cstdint>

// A control point of the curves and envelopes and of their editors: 64 bytes
// in this order, as the envelope model stores and copies them.
// Threads: a plain record; its owner serialises access.
struct YEnvelopePoint {
    // Flag bits that describe the point's shape: set by Reset, copied by CopyStyle.
    static constexpr uint32_t kStyleFlags = 0x8C;
    // Flag bits that Reset keeps.
    static constexpr uint32_t kKeptFlags = 0x33;

    YEnvelopePoint(double x, double y, double c = 0.0) noexcept : x(x), y(y), c(c) {}

    // Back to the default shape at the same place; keeps x, y, the flag bits
    // 0x01, 0x02, 0x10, 0x20 and the flag word's upper bytes.
    void Reset() noexcept;
    // Takes the point type, the smoothing type and the style flag bits of other.
    void CopyStyle(const YEnvelopePoint& other) noexcept;

    double x;
    double y;
    uint32_t flags = kStyleFlags; // flag bits in the low byte
    double cx = 0.0;              // shape value
    double c = 0.0;               // curvature
    double smoothX1 = 0.0;
    double smoothX2 = 0.0;
    int32_t type = 1;
    int32_t smoothingType = 0;
};

static_assert(sizeof(YEnvelopePoint) == 64, "points are stored and copied as 64-byte records");

// Sorts point pointers by x, stably: x values within 1e-10 of each other count
// as equal, and then a point with both of the two lowest flag bits set goes
// first. The scratch area lies on the stack for short lists.
// Threads: the caller holds the envelope's list.
void SortEnvelopePoints(YEnvelopePoint** points, int32_t count);
