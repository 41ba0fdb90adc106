// The filled rounded rectangle of a mask: full-value bands between the
// corners, and per corner row a half-width of solid coverage ended by one
// anti-aliased pixel. The left and top sides count their offsets from 1, the
// right and bottom from 0, so a disc in a mask of even size, centred between
// its four middle pixels, comes out symmetric.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/YAlphaMask.h"

void YAlphaMask::FillRoundRectangle(const YRect& r, int32_t radius, uint8_t value) noexcept {
    if (!bytes || r.IsEmpty()) return;
    const int64_t x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
    const int64_t R = std::max<int64_t>(0, std::min({int64_t(radius), (x2 - x1) / 2, (y2 - y1) / 2}));
    const uint8_t full = uint8_t((int32_t(value) * 255 + 255) >> 8);
    const auto band = [&](int64_t left, int64_t top, int64_t right, int64_t bottom) {
        left = std::max<int64_t>(left, clip.x1);
        top = std::max<int64_t>(top, clip.y1);
        right = std::min<int64_t>(right, clip.x2);
        bottom = std::min<int64_t>(bottom, clip.y2);
        for (int64_t y = top; y <= bottom; ++y)
            for (int64_t x = left; x <= right; ++x) At(int32_t(x), int32_t(y)) = full;
    };
    if (R == 0) {
        band(x1, y1, x2, y2);
        return;
    }
    band(x1 + R, y1, x2 - R - 1, y1 + R - 1);
    band(x1 + R, y2 - R, x2 - R - 1, y2);
    band(x1, y1 + R, x2, y2 - R - 1);
    const int64_t lc = x1 + R, rc = x2 - R, tc = y1 + R, bc = y2 - R;
    const float fr = float(R);
    const auto halfWidth = [&](int64_t d) {
        const float o = float(std::llabs(d)) - 0.5f;
        return int64_t(std::sqrt(std::max(fr * fr - o * o, 0.0f)) + 0.99f);
    };
    const auto edge = [&](int64_t u, int64_t d) {
        float c = std::min(1.0f, fr - std::sqrt(float(u * u + d * d)) + 1.0f);
        if (c < 0) c = 0;
        return uint8_t(((int32_t(std::nearbyint(c * 255.0f)) & 255) * (int32_t(value) + 1)) >> 8);
    };
    const auto put = [&](int64_t x, int64_t y, uint8_t v) {
        if (x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2) At(int32_t(x), int32_t(y)) = v;
    };
    // Corner rows lie inside the clip's rows only; others are passed over.
    const auto rowVisible = [&](int64_t y) { return y >= clip.y1 && y <= clip.y2; };
    const auto outerRow = [&](int64_t y) {
        if (!rowVisible(y)) return;
        const int64_t w = halfWidth(R);
        for (int64_t u = std::min(w, lc - clip.x1); u >= 1; --u) put(lc - u, y, edge(u, R));
        for (int64_t u = std::max<int64_t>(0, clip.x1 - rc); u <= w && rc + u <= clip.x2; ++u)
            put(rc + u, y, edge(u, R));
    };
    const auto cornerRow = [&](int64_t y, int64_t d) {
        if (!rowVisible(y)) return;
        const int64_t w = halfWidth(d);
        put(lc - w, y, edge(w, d));
        band(lc - w + 1, y, lc - 1, y);
        band(rc, y, rc + w - 1, y);
        put(rc + w, y, edge(w, d));
    };
    outerRow(y1);
    for (int64_t d = std::max(-(R - 1), int64_t(clip.y1) - tc); d <= -1 && tc + d <= clip.y2; ++d)
        cornerRow(tc + d, d);
    for (int64_t d = std::max<int64_t>(0, int64_t(clip.y1) - bc); d <= R - 1 && bc + d <= clip.y2; ++d)
        cornerRow(bc + d, d);
    outerRow(y2);
}
