#include "core/YEnvelopePoint.h"
#include <cstddef>

static_assert(offsetof(YEnvelopePoint, flags) == 16 && offsetof(YEnvelopePoint, cx) == 24 &&
              offsetof(YEnvelopePoint, type) == 56 && offsetof(YEnvelopePoint, smoothingType) == 60);

void YEnvelopePoint::Reset() noexcept {
    flags = (flags & ~uint32_t(0xFF)) | (flags & kKeptFlags) | kStyleFlags;
    cx = 0.0;
    c = 0.0;
    smoothX1 = 0.0;
    smoothX2 = 0.0;
    type = 1;
    smoothingType = 0;
}

void YEnvelopePoint::CopyStyle(const YEnvelopePoint& other) noexcept {
    type = other.type;
    smoothingType = other.smoothingType;
    flags = (flags & ~kStyleFlags) | (other.flags & kStyleFlags);
}
