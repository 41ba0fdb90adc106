#include "graphics/YDrawer.h"

#include <algorithm>
#include <cmath>

namespace {

// The processor's default conversion: nearest, halves to even.
int32_t NearestEven(double v) noexcept {
    return int32_t(std::nearbyint(v));
}

} // namespace

void YDrawer::StretchBlt(YRectF destination, const YBitmap* source, YRect sourceRect, uint8_t opacity,
                         YMixingMode mode) {
    const YRect r{NearestEven(destination.x1), NearestEven(destination.y1), NearestEven(destination.x2),
                  NearestEven(destination.y2)};
    StretchBlt(r, source, sourceRect, opacity, mode);
}

void YDrawer::AlphaMaskCopying(YRect destination, const YAlphaMask* mask, YPoint position,
                               const uint32_t& colour, YMixingMode mode) {
    const uint32_t copy = colour;
    AlphaMask(destination, mask, position, copy, mode);
}

void YDrawer::BitBltCopying(YRect destination, const YBitmap* source, YPoint position, uint8_t opacity,
                            YMixingMode mode) {
    BitBlt(destination, source, position, opacity, mode);
}

YClipRectGuard::YClipRectGuard(YDrawer* d, const YRect& r, bool intersect) : drawer(d) {
    saved = YRect{};
    saved = drawer->GetClipRect();
    SetRect(r, intersect);
}

void YClipRectGuard::SetRect(const YRect& r, bool intersect) {
    YRect narrowed = r;
    if (intersect)
        narrowed = YRect{std::max(r.x1, saved.x1), std::max(r.y1, saved.y1), std::min(r.x2, saved.x2),
                         std::min(r.y2, saved.y2)};
    if (narrowed.IsEmpty()) {
        empty = true;
        return;
    }
    empty = false;
    armed = true;
    drawer->SetClipRect(narrowed);
}

void YClipRectGuard::Restore() {
    if (!armed) return;
    armed = false;
    drawer->SetClipRect(saved);
}
