#include "gui/style/YStyleImageEntry.h"

#include <algorithm>
#include <initializer_list>

#include "core/YException.h"
#include "graphics/YDrawer.h"
#include "graphics/software/YDrawerToYBitmap.h"

namespace {

constexpr uint32_t kInk = 0xFF000000u, kPaper = 0xFFFFFFFFu;

const YPoint kHotSpots[YStyleCursors::kCount] = {{1, 1},   {14, 22}, {25, 22}, {13, 19}, {19, 1},  {25, 18},
                                                 {8, 0},   {14, 5},  {10, 0},  {35, 33}, {30, 18}, {30, 23},
                                                 {36, 16}, {10, 0},  {1, 1},   {1, 1}};

// A white shape with a black outline.
// Every mark is opaque and written with Copy: blending would keep the
// picture's transparent alpha.
void Shape(YDrawer& d, std::initializer_list<YPoint> points) {
    const YPoint origin{};
    YAlignedArray<YPoint, 32> list;
    for (const YPoint& p : points) list.Add(p);
    d.FillPolygon(list.Data(), list.Count(), kPaper, YMixingMode::Copy, origin);
    list.Add(*points.begin());
    d.PolyLine(list.Data(), list.Count(), YLinePen{kInk, 1, YMixingMode::Copy}, origin);
}

void Arrow(YDrawer& d, YPoint tip) {
    const int32_t x = tip.x, y = tip.y;
    Shape(d, {{x, y},
              {x, y + 40},
              {x + 10, y + 31},
              {x + 17, y + 47},
              {x + 24, y + 44},
              {x + 17, y + 28},
              {x + 30, y + 28}});
}

void Line(YDrawer& d, YPoint a, YPoint b, int32_t width, uint32_t colour) {
    for (int32_t i = -width / 2; i <= width / 2; ++i) {
        const bool horizontal = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
        const YPoint o = horizontal ? YPoint{0, i} : YPoint{i, 0};
        d.Line({a.x + o.x, a.y + o.y}, {b.x + o.x, b.y + o.y}, YLinePen{colour, 1, YMixingMode::Copy});
    }
    d.EndLine();
}

// A double arrow through the centre along a direction (dx, dy) of length l.
void DoubleArrow(YDrawer& d, YPoint c, int32_t dx, int32_t dy, int32_t l) {
    const YPoint a{c.x - dx * l, c.y - dy * l}, b{c.x + dx * l, c.y + dy * l};
    Line(d, a, b, 5, kInk);
    Line(d, a, b, 3, kPaper);
    const int32_t px = -dy, py = dx; // perpendicular
    for (const auto& [end, s] : {std::pair{a, 1}, std::pair{b, -1}}) {
        const YPoint base{end.x + s * dx * 8, end.y + s * dy * 8};
        Shape(d, {end, {base.x + px * 7, base.y + py * 7}, {base.x - px * 7, base.y - py * 7}});
    }
}

void MenuSymbol(YDrawer& d, int32_t x, int32_t y) {
    d.FillRectangle({x, y, x + 17, y + 13}, kPaper, YMixingMode::Copy);
    d.Rectangle({x, y, x + 17, y + 13}, kInk, YMixingMode::Copy);
    for (int32_t row = 0; row < 3; ++row)
        d.FillRectangle({x + 3, y + 3 + row * 3, x + 14, y + 3 + row * 3}, kInk, YMixingMode::Copy);
}

} // namespace

namespace YStyleCursors {

YPoint HotSpot(int32_t kind) noexcept {
    return kind >= 0 && kind < kCount ? kHotSpots[kind] : YPoint{};
}

bool Draw(int32_t kind, YBitmap& out) {
    if (kind < 0 || kind >= kCount) return false;
    out.Create(kPictureSize, kPictureSize);
    const uint32_t clear = 0;
    out.Fill(&clear);
    YDrawerToYBitmap d(&out);
    const YPoint h = kHotSpots[kind];
    switch (kind) {
    case 0:
        Arrow(d, h);
        break;
    case 1: // hourglass, its neck at the hot spot
        d.FillRectangle({h.x - 12, h.y - 20, h.x + 12, h.y - 17}, kInk, YMixingMode::Copy);
        d.FillRectangle({h.x - 12, h.y + 17, h.x + 12, h.y + 20}, kInk, YMixingMode::Copy);
        Shape(d, {{h.x - 10, h.y - 17},
                  {h.x + 10, h.y - 17},
                  {h.x + 1, h.y},
                  {h.x + 10, h.y + 17},
                  {h.x - 10, h.y + 17},
                  {h.x - 1, h.y}});
        break;
    case 2: // crosshair in a circle
        d.Circle(h, 14, kInk, YMixingMode::Copy);
        d.Circle(h, 13, kPaper, YMixingMode::Copy);
        Line(d, {h.x - 20, h.y}, {h.x + 20, h.y}, 3, kInk);
        Line(d, {h.x, h.y - 20}, {h.x, h.y + 20}, 3, kInk);
        Line(d, {h.x - 19, h.y}, {h.x + 19, h.y}, 1, kPaper);
        Line(d, {h.x, h.y - 19}, {h.x, h.y + 19}, 1, kPaper);
        break;
    case 3: // text I-beam
        Line(d, {h.x, h.y - 15}, {h.x, h.y + 15}, 3, kInk);
        Line(d, {h.x - 6, h.y - 16}, {h.x + 6, h.y - 16}, 3, kInk);
        Line(d, {h.x - 6, h.y + 16}, {h.x + 6, h.y + 16}, 3, kInk);
        Line(d, {h.x, h.y - 14}, {h.x, h.y + 14}, 1, kPaper);
        break;
    case 4: // pointing hand, the finger tip at the hot spot
        Shape(d, {{h.x - 3, h.y + 2},
                  {h.x - 3, h.y + 24},
                  {h.x - 11, h.y + 20},
                  {h.x - 14, h.y + 24},
                  {h.x - 3, h.y + 40},
                  {h.x + 20, h.y + 40},
                  {h.x + 24, h.y + 28},
                  {h.x + 24, h.y + 18},
                  {h.x + 3, h.y + 14},
                  {h.x + 3, h.y + 2},
                  {h.x, h.y}});
        break;
    case 5: // forbidden sign
        d.FillCircle(h, 15, kInk, YMixingMode::Copy);
        d.FillCircle(h, 11, kPaper, YMixingMode::Copy);
        Line(d, {h.x - 8, h.y + 8}, {h.x + 8, h.y - 8}, 5, kInk);
        break;
    case 6: // pencil, its point at the hot spot
        Shape(d, {h, {h.x + 4, h.y + 10}, {h.x + 26, h.y + 32}, {h.x + 32, h.y + 26}, {h.x + 10, h.y + 4}});
        break;
    case 7: // the pencil turned, its eraser end first
        Shape(d,
              {{h.x - 6, h.y}, {h.x + 6, h.y}, {h.x + 34, h.y + 28}, {h.x + 28, h.y + 34}, {h.x, h.y + 6}});
        d.FillRectangle({h.x - 4, h.y, h.x + 5, h.y + 5}, kInk, YMixingMode::Copy);
        break;
    case 8: // arrow and a dashed rectangle
        Arrow(d, h);
        for (int32_t i = 0; i < 24; i += 4) {
            d.FillRectangle({h.x + 20 + i, h.y + 36, h.x + 21 + i, h.y + 37}, kInk, YMixingMode::Copy);
            d.FillRectangle({h.x + 20 + i, h.y + 52, h.x + 21 + i, h.y + 53}, kInk, YMixingMode::Copy);
            if (i < 16) {
                d.FillRectangle({h.x + 20, h.y + 36 + i, h.x + 21, h.y + 37 + i}, kInk, YMixingMode::Copy);
                d.FillRectangle({h.x + 44, h.y + 36 + i, h.x + 45, h.y + 37 + i}, kInk, YMixingMode::Copy);
            }
        }
        break;
    case 9: // grabbing hand, closed round the hot spot
        d.FillCircle(h, 13, kInk, YMixingMode::Copy);
        d.FillCircle(h, 12, kPaper, YMixingMode::Copy);
        for (int32_t f = -9; f <= 9; f += 6)
            d.Line({h.x + f, h.y - 12}, {h.x + f, h.y - 4}, YLinePen{kInk, 1, YMixingMode::Copy});
        d.EndLine();
        break;
    case 10:
        DoubleArrow(d, h, 1, 1, 13);
        break;
    case 11:
        DoubleArrow(d, h, 0, 1, 18);
        break;
    case 12:
        DoubleArrow(d, h, 1, 0, 18);
        break;
    case 13: // empty: no visible cursor
        break;
    default: // 14 and 15, one picture: an arrow with a menu symbol
        Arrow(d, h);
        MenuSymbol(d, h.x + 22, h.y + 32);
        break;
    }
    return true;
}

void Load(YStyleImageEntry& entry, int32_t kind, int32_t width, int32_t height) {
    entry.Clear();
    auto picture = std::make_unique<YBitmap>();
    if (!GuardBorder("YStyleCursors::Load", false, [&] {
            if (!Draw(kind, *picture)) return false;
            if (width > 0 && height > 0 && (width != kPictureSize || height != kPictureSize))
                picture->Resample(width, height, 2);
            return true;
        }))
        return;
    const YPoint h = HotSpot(kind);
    entry.hotX = uint16_t(h.x * picture->GetWidth() / kPictureSize);
    entry.hotY = uint16_t(h.y * picture->GetHeight() / kPictureSize);
    entry.threshold = YStyleImageEntry::kAlphaThreshold;
    entry.bitmap = std::move(picture);
}

} // namespace YStyleCursors
