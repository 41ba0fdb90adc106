/*
 * Draws one period of a waveform as a small picture, either as an 8-bit mask for a quick shape or
 * as a coloured bitmap for any table passed in. Both paths sample the table once per column
 * through At, fill between the curve and a middle axis, then draw the curve over that fill. The
 * mask path calls Build before it reads its table; the bitmap path relies on the caller's table
 * holding kTableSize entries.
 */
#include "editor/generator/YSignalTypeIcons.h"

#include <algorithm>
#include <cmath>

#include "graphics/software/YDrawerToYBitmap.h"
#include "plugin/generator/YWaveformTables.h"

namespace YSignalTypeIcons {

namespace {

constexpr int32_t kTableSize = YWaveformTables::kShapeSize;

// The table entry nearest to column x of a width-column period.
float At(const float* table, int32_t x, int32_t width) {
    // The modulo wraps an index that rounds up to kTableSize, which happens in the last column
    // once width is at least twice the table size.
    const int64_t k = std::llround(double(x) * kTableSize / width) % kTableSize;
    return table[k];
}

} // namespace

void MakeQuickShapeMask(int32_t which, YAlphaMask& mask) {
    mask.Create(kMaskWidth, kMaskHeight);
    std::fill(mask.GetBytes(), mask.GetBytes() + kMaskWidth * kMaskHeight, uint8_t(0));
    // An unknown index leaves a cleared mask of the normal size.
    if (which < 0 || which >= kQuickShapeCount) return;
    YWaveformTables::Build();
    const float* table = YWaveformTables::Shape(kQuickShapes[which]);
    const uint8_t fill = which == 0 ? kSineFill : kOtherFill;
    // Rows 1..20 hold the outline: the axis at 11, the crests 9 rows off.
    constexpr int32_t kAxis = 11, kAmplitude = 9;
    auto rowOf = [&](int32_t x) {
        // Rows grow downwards, so a sample of 1 lands on row 2 and -1 on row 20.
        return kAxis - int32_t(std::lround(kAmplitude * double(At(table, x, kMaskWidth))));
    };
    for (int32_t x = 0; x < kMaskWidth; ++x) {
        const int32_t y = rowOf(x);
        for (int32_t r = std::min(y, kAxis); r <= std::max(y, kAxis); ++r) mask.At(x, r) = fill;
    }
    // The outline joins each column to the previous one (steep edges stay
    // closed) and is two pixels thick, downwards.
    int32_t previous = rowOf(0);
    // Runs after the fill so that the outline overwrites it.
    for (int32_t x = 0; x < kMaskWidth; ++x) {
        const int32_t y = rowOf(x);
        const int32_t from = std::min(y, x == 0 ? y : previous), to = std::max(y, x == 0 ? y : previous);
        for (int32_t r = from; r <= std::min(to + 1, kMaskHeight - 1); ++r) mask.At(x, r) = kOutline;
        previous = y;
    }
}

YBitmap MakeSignalTypeIcon(const float* table, int32_t width, int32_t height, uint32_t colour) {
    // Sizes below 1 become 1, and the drawing below uses the bitmap's real size.
    YBitmap icon(std::max(width, 1), std::max(height, 1));
    width = icon.GetWidth();
    height = icon.GetHeight();
    const uint32_t rgb = colour & 0x00FFFFFFu;
    icon.Fill(&rgb);
    if (!table) return icon;
    YDrawerToYBitmap drawer(&icon);
    const int32_t mid = height / 2;
    // Height 17 gives mid 8 and d 8, so the curve spans 0 to 16.
    const double d = double(height & ~1) / 2;
    // About a quarter of the colour's alpha: 255 becomes 64.
    const uint32_t shade = rgb | (((((colour >> 24) + 1) >> 2) & 0x7F) << 24);
    YAlignedArray<YPointF, 32> points;
    // Starting from the period's last sample draws the jump at the wrap as a vertical edge at
    // column 0.
    points.Add(YPointF{0, mid - d * table[kTableSize - 1]});
    for (int32_t x = 0; x < width; ++x) {
        const double y = mid - d * At(table, x, width);
        points.Add(YPointF{double(x), y});
        const int32_t row = int32_t(std::lround(y));
        drawer.FillRectangle({x, std::min(mid, row), x, std::max(mid, row)}, shade, YMixingMode::Overlay);
    }
    points.Add(YPointF{double(width), mid - d * table[0]});
    drawer.PolyLineF(points, YLinePen{rgb | 0xFF000000u, 1, YMixingMode::Overlay}, YPoint{});
    return icon;
}

} // namespace YSignalTypeIcons
