#include "graphics/software/YDrawerToYBitmap.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/YException.h"

namespace {

using YPixelBlend::Blend;
using YPixelBlend::EffectiveAlpha;

template <int Mode> void FillInstance(YBitmap& bitmap, YRect r, const uint32_t& colour) {
    if (bitmap.ClipRect(r)) return;
    const uint32_t a = colour >> 24;
    if constexpr (Mode == 1) {
        // One opacity for the whole fill: each byte becomes (d x f + c) >> 8
        // in 16 bits, f = 255 - a and c = s x a for the colour bytes, f = 256
        // and c = 0 for alpha, which keeps it. SSE2 multiplies such lanes.
        if (a == 0) return;
        if (a == 255) {
            for (int32_t y = r.y1; y <= r.y2; ++y) {
                uint32_t* row = &bitmap.At(0, y);
                for (int32_t x = r.x1; x <= r.x2; ++x)
                    row[x] = (row[x] & 0xFF000000u) | (colour & 0x00FFFFFFu);
            }
            return;
        }
        const uint16_t inverse = uint16_t(255 - a);
        const uint16_t factor[4] = {inverse, inverse, inverse, 256};
        const uint16_t term[4] = {uint16_t((colour & 255) * a), uint16_t(((colour >> 8) & 255) * a),
                                  uint16_t(((colour >> 16) & 255) * a), 0};
        const int32_t count = int32_t(r.Width()) * 4;
        for (int32_t y = r.y1; y <= r.y2; ++y) {
            uint8_t* bytes = reinterpret_cast<uint8_t*>(&bitmap.At(r.x1, y));
            for (int32_t i = 0; i < count; i += 4)
                for (int k = 0; k < 4; ++k)
                    bytes[i + k] = uint8_t((uint16_t(bytes[i + k] * factor[k]) + term[k]) >> 8);
        }
        return;
    }
    for (int32_t y = r.y1; y <= r.y2; ++y) {
        uint32_t* row = &bitmap.At(0, y);
        for (int32_t x = r.x1; x <= r.x2; ++x) Blend<Mode>(row[x], colour, a);
    }
}

template <int Mode>
void BitBltInstance(YBitmap& bitmap, YRect r, const YBitmap& source, YPoint p, const uint32_t& colour) {
    if (bitmap.ClipBlit(r, source, p) || !source.GetPixels()) return;
    const uint32_t opacity = colour >> 24;
    for (int32_t y = r.y1; y <= r.y2; ++y) {
        uint32_t* row = &bitmap.At(0, y);
        const uint32_t* from = &source.At(p.x, p.y + (y - r.y1));
        for (int32_t x = r.x1; x <= r.x2; ++x, ++from)
            Blend<Mode>(row[x], *from, EffectiveAlpha(*from >> 24, opacity));
    }
}

// Each outline pixel once: top row, bottom row, then the two sides between.
template <int Mode> void RectangleInstance(YBitmap& bitmap, const YRect& r, const uint32_t& colour) {
    const YRect& clip = bitmap.GetClipRect();
    const uint32_t a = colour >> 24;
    const auto plot = [&](int32_t x, int32_t y) {
        if constexpr (Mode == 12)
            bitmap.At(x, y) = colour;
        else
            Blend<Mode>(bitmap.At(x, y), colour, a);
    };
    const auto row = [&](int32_t y) {
        if (y < clip.y1 || y > clip.y2) return;
        for (int32_t x = std::max(r.x1, clip.x1), end = std::min(r.x2, clip.x2); x <= end; ++x) plot(x, y);
    };
    const auto column = [&](int32_t x) {
        if (x < clip.x1 || x > clip.x2) return;
        for (int32_t y = std::max(r.y1 + 1, clip.y1), end = std::min(r.y2 - 1, clip.y2); y <= end; ++y)
            plot(x, y);
    };
    row(r.y1);
    if (r.y2 > r.y1) row(r.y2);
    if (int64_t(r.y2) - r.y1 >= 2) {
        column(r.x1);
        if (r.x2 > r.x1) column(r.x2);
    }
}

template <template <int> class Table, std::size_t... I> constexpr auto MakeTable(std::index_sequence<I...>) {
    return std::array{&Table<int(I) + 1>::Run...};
}

template <int Mode> struct FillEntry {
    static void Run(YBitmap& b, YRect r, const uint32_t& c) { FillInstance<Mode>(b, r, c); }
};
template <int Mode> struct BitBltEntry {
    static void Run(YBitmap& b, YRect r, const YBitmap& s, YPoint p, const uint32_t& c) {
        BitBltInstance<Mode>(b, r, s, p, c);
    }
};
template <int Mode> struct RectangleEntry {
    static void Run(YBitmap& b, const YRect& r, const uint32_t& c) { RectangleInstance<Mode>(b, r, c); }
};

constexpr auto kFill = MakeTable<FillEntry>(std::make_index_sequence<26>());
constexpr auto kBitBlt = MakeTable<BitBltEntry>(std::make_index_sequence<26>());
constexpr auto kRectangle = MakeTable<RectangleEntry>(std::make_index_sequence<26>());

YRect Ordered(YRect r) noexcept {
    if (r.x1 > r.x2) std::swap(r.x1, r.x2);
    if (r.y1 > r.y2) std::swap(r.y1, r.y2);
    return r;
}

} // namespace

int32_t YDrawerToYBitmap::GetWidth() {
    return target->GetWidth();
}
int32_t YDrawerToYBitmap::GetHeight() {
    return target->GetHeight();
}
YAlphaMask* YDrawerToYBitmap::GetIconMask(int32_t) {
    return nullptr;
}
YBitmap* YDrawerToYBitmap::GetMessageIcon(int32_t) {
    return nullptr;
}
YFont* YDrawerToYBitmap::GetFont(int32_t) {
    return nullptr;
}
uint32_t YDrawerToYBitmap::GetColor(int32_t) {
    return 0xFF000000u;
}
uint32_t YDrawerToYBitmap::ApplyStateToColor(const uint32_t& colour) {
    return colour;
}
int32_t YDrawerToYBitmap::GetMetric(int32_t) {
    return 0;
}
int32_t YDrawerToYBitmap::ScaleX(int32_t size) {
    return size;
}
int32_t YDrawerToYBitmap::ScaleY(int32_t size) {
    return size;
}
uint8_t YDrawerToYBitmap::GetState() {
    return state;
}
void YDrawerToYBitmap::SetState(uint8_t newState) {
    state = newState;
}
YRect YDrawerToYBitmap::GetClipRect() {
    return target->GetClipRect();
}
void YDrawerToYBitmap::SetClipRect(YRect r) {
    target->SetClipRect(r);
}

void YDrawerToYBitmap::FillRectangle(YRect r, const uint32_t& colour, YMixingMode mode) {
    GuardBorder("YDrawerToYBitmap::FillRectangle", [&] {
        if (!IsDrawingMode(mode) || !target) return;
        YRect ordered = Ordered(r);
        const uint32_t copy = colour;
        // Opaque AlphaBlend is the plain fill, alpha byte included.
        if (mode == YMixingMode::Copy || (mode == YMixingMode::AlphaBlend && copy >> 24 == 255))
            target->FillRect(ordered, &copy);
        else
            kFill[size_t(mode) - 1](*target, ordered, copy);
    });
}

void YDrawerToYBitmap::BitBlt(YRect destination, const YBitmap* source, YPoint position, uint8_t opacity,
                              YMixingMode mode) {
    GuardBorder("YDrawerToYBitmap::BitBlt", [&] {
        if (!IsDrawingMode(mode) || !target || !source || source->IsIndexed()) return;
        YRect r = destination;
        if (mode == YMixingMode::Copy) {
            target->CopyRect(r, *source, position);
            return;
        }
        const uint32_t colour = uint32_t(opacity) << 24 | 0x00FFFFFFu;
        kBitBlt[size_t(mode) - 1](*target, r, *source, position, colour);
    });
}

void YDrawerToYBitmap::Rectangle(YRect r, const uint32_t& colour, YMixingMode mode) {
    GuardBorder("YDrawerToYBitmap::Rectangle", [&] {
        if (!IsDrawingMode(mode) || !target) return;
        const uint32_t copy = colour;
        kRectangle[size_t(mode) - 1](*target, Ordered(r), copy);
    });
}

void YDrawerToYBitmap::SetPixel(const YPoint& point, const uint32_t& colour) {
    if (!target) return;
    const YRect& clip = target->GetClipRect();
    if (point.x >= clip.x1 && point.x <= clip.x2 && point.y >= clip.y1 && point.y <= clip.y2)
        target->At(point.x, point.y) = colour;
}

void YDrawerToYBitmap::EndLine() {
    lineCounter = 0;
}

// The renderer's later primitives; they draw nothing until then.
void YDrawerToYBitmap::PatBlt(YRect, const YBitmap*, YRect, uint8_t, YMixingMode) {}
void YDrawerToYBitmap::AlphaMask(YRect, const YAlphaMask*, YPoint, const uint32_t&, YMixingMode) {}
void YDrawerToYBitmap::StretchBlt(YRect, const YBitmap*, YRect, uint8_t, YMixingMode) {}
void YDrawerToYBitmap::StretchBltH(YRect, const YBitmap*, YRect, uint8_t, YMixingMode) {}
void YDrawerToYBitmap::StretchBltV(YRect, const YBitmap*, YRect, uint8_t, YMixingMode) {}
void YDrawerToYBitmap::RotatedBlt(YRect, const YBitmap*, YRect, float, uint8_t, YMixingMode) {}
void YDrawerToYBitmap::StretchBltArc(YRect, const YBitmap*, YRect, double, double, uint8_t, YMixingMode) {}
void YDrawerToYBitmap::AlignedTextOut(YFont*, YRect, const YString&, uint8_t, const uint32_t&, YMixingMode) {}
void YDrawerToYBitmap::LineTo(const YPoint&, const YLinePen&) {}
void YDrawerToYBitmap::Line(const YPoint&, const YPoint&, const YLinePen&) {}
void YDrawerToYBitmap::LineToF(const YPointF&, const YLinePen&) {}
void YDrawerToYBitmap::LineF(const YPointF&, const YPointF&, const YLinePen&) {}
void YDrawerToYBitmap::FillRectangleGradient(YRect, const uint32_t&, const uint32_t&, int32_t, YMixingMode) {}
