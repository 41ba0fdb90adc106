/*
 * Draws one large picture with a cell for each drawing operation in each mixing mode, saves it as
 * a PNG for viewing, and checks the AlphaBlend row by program. Columns returns one Paint function
 * per operation, and the test calls each with the top-left corner of its cell and the mode of its
 * row. Source, Ring and a loaded font supply what the bitmap, mask and text operations read. Wave
 * supplies the curves for the graphs and the smooth line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <numbers>
#include <vector>

#include "graphics/YAlphaMask.h"
#include "graphics/YFont.h"
#include "graphics/YMixingMode.h"
#include "graphics/YPNGImage.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "io/streams/YFileStream.h"
#include "testing/YTestPaths.h"

namespace YDrawerToYBitmapSheetTestsDetail {

// Width and height of a cell in pixels. The target coordinates in Columns stay within offsets 2 to
// 41 of the available 0 to 43, which leaves a margin. With 24 columns and 26 modes the sheet is
// 1056 x 1144 pixels.
constexpr int kCell = 44;

// One primitive drawn into the cell whose top-left corner is (x, y).
using Paint = std::function<void(YDrawer& d, int x, int y, YMixingMode mode)>;

// 37 points one pixel apart, from x + 4 to x + 40. The curve stays within base plus or minus
// amplitude, so base 18 with amplitude 10 keeps to rows 8 to 28 of the cell.
YAlignedArray<YPointF, 32> Wave(int x, int y, double base, double amplitude, double phase) {
    YAlignedArray<YPointF, 32> points;
    for (int i = 0; i <= 36; ++i)
        points.Add(YPointF{x + 4.0 + i, y + base + amplitude * std::sin(i * 0.3 + phase)});
    return points;
}

// Alpha rises from left to right, while two of the colour bytes change in opposite directions from
// top to bottom, so a shifted, flipped or turned copy can be told apart on the sheet. The largest
// step is 29 * 8 = 232, so no term spills into the neighbouring byte.
YBitmap Source() {
    YBitmap source(30, 30);
    for (int j = 0; j < 30; ++j)
        for (int i = 0; i < 30; ++i)
            source.At(i, j) =
                uint32_t(i * 8) << 24 | uint32_t(255 - j * 8) << 16 | uint32_t(j * 8) << 8 | 0x40;
    return source;
}

void Ring(YAlphaMask& mask) {
    mask.Create(30, 30);
    mask.Fill(0);
    mask.FillCircle({15, 15}, 14, 255);
    // The smaller disc has to come second, since the larger one would cover it. The mask ends up 0
    // outside, 255 in the ring and 96 in the middle.
    mask.FillCircle({15, 15}, 8, 96);
}

// The primitives of the sheet, one column each, left to right: every
// operation of the software drawer.
std::vector<Paint> Columns(const YBitmap& source, const YAlphaMask& mask, YFont& font) {
    // Some of these lambdas hold source, mask or font by reference, so all three must outlive the
    // returned vector. A failing check names a column by its position here, counted from 0: column
    // 9 is the text.
    return {
        [](YDrawer& d, int x, int y, YMixingMode m) {
            d.FillRectangle({x + 6, y + 6, x + 37, y + 37}, 0xC8E03C28u, m);
        },
        [](YDrawer& d, int x, int y, YMixingMode m) {
            d.FillRectangleGradient({x + 6, y + 6, x + 37, y + 37}, 0xFFE03C28u, 0x4028B4E0u, 1, m);
        },
        [](YDrawer& d, int x, int y, YMixingMode m) {
            d.Rectangle({x + 6, y + 6, x + 37, y + 37}, 0xFF2850E0u, m);
        },
        [&source](YDrawer& d, int x, int y, YMixingMode m) {
            d.PatBlt({x + 4, y + 4, x + 39, y + 39}, &source, {0, 0, 9, 9}, 230, m);
        },
        [&source](YDrawer& d, int x, int y, YMixingMode m) {
            d.BitBlt({x + 7, y + 7, x + 36, y + 36}, &source, YPoint{}, 230, m);
        },
        [&mask](YDrawer& d, int x, int y, YMixingMode m) {
            d.AlphaMask({x + 7, y + 7, x + 36, y + 36}, &mask, YPoint{}, 0xE0F0C020u, m);
        },
        [&source](YDrawer& d, int x, int y, YMixingMode m) {
            // A 20 x 20 piece of the source goes to 38 x 24 pixels, so the axes scale by different
            // factors, 1.9 and 1.2.
            d.StretchBlt(YRect{x + 3, y + 10, x + 40, y + 33}, &source, YRect{5, 5, 24, 24}, 230, m);
        },
        [&source](YDrawer& d, int x, int y, YMixingMode m) {
            // Source and target are both 30 x 30, which leaves the turn of 30 degrees as the one
            // change in geometry.
            d.RotatedBlt({x + 7, y + 7, x + 36, y + 36}, &source, {0, 0, 29, 29}, float(std::numbers::pi / 6),
                         230, m);
        },
        [&source](YDrawer& d, int x, int y, YMixingMode m) {
            // From 0 to 1.5 pi is three quarters of a turn, so the missing quarter shows where the
            // arc starts and ends.
            d.StretchBltArc({x + 4, y + 4, x + 39, y + 39}, &source, {0, 0, 29, 29}, 0,
                            1.5 * std::numbers::pi, 230, m);
        },
        [&font](YDrawer& d, int x, int y, YMixingMode m) {
            d.AlignedTextOut(&font, {x + 2, y + 2, x + 41, y + 41}, YString::Static("Ab 0"),
                             YTextAlign::kCentre | YTextAlign::kVerticalCentre | YTextAlign::kSingleLine,
                             0xFFF8F8F8u, m);
        },
        [](YDrawer& d, int x, int y, YMixingMode m) {
            YLinePen pen;
            pen.colour = 0xFFFFFFFFu;
            pen.mode = m;
            // The left ends are 8 rows apart and the right ends 9, so the slope changes from line
            // to line: the first rises by 2 pixels, the middle one is level and the last falls by
            // 2.
            for (int i = 0; i < 5; ++i) d.Line({x + 4, y + 6 + i * 8}, {x + 40, y + 4 + i * 9}, pen);
        },
        [](YDrawer& d, int x, int y, YMixingMode m) {
            YLinePen pen;
            pen.colour = 0xFF101010u;
            pen.mode = m;
            // A fan from one fractional point, from steep (3.5 across, 32.75 up) to slightly
            // flatter than the diagonal (35.5 across).
            for (int i = 0; i < 5; ++i) d.LineF({x + 4.5, y + 38.25}, {x + 8.0 + i * 8, y + 5.5}, pen);
        },
        [](YDrawer& d, int x, int y, YMixingMode m) {
            d.RoundRectangle({x + 5, y + 8, x + 38, y + 35}, 9, 0xFFF0F0F0u, m);
        },
        [](YDrawer& d, int x, int y, YMixingMode m) {
            d.FillRoundRectangle({x + 5, y + 8, x + 38, y + 35}, 11, 0xC828B45Au, m);
        },
        [](YDrawer& d, int x, int y, YMixingMode m) {
            d.Circle({x + 22, y + 22}, 16, 0xFFFFD020u, m);
        },
        [](YDrawer& d, int x, int y, YMixingMode m) {
            d.FillCircle({x + 22, y + 22}, 16, 0xC8A028D0u, m);
        },
        [](YDrawer& d, int x, int y, YMixingMode m) {
            d.FillTriangle({x + 4, y + 38}, {x + 22, y + 4}, {x + 40, y + 30}, 0xC8E08020u, m);
        },
        [](YDrawer& d, int x, int y, YMixingMode m) {
            YPoint star[5];
            for (int i = 0; i < 5; ++i) {
                // Each step turns by 144 degrees, to the next corner but one of a pentagon, so the
                // outline crosses itself as a five-pointed star. The first corner points straight
                // up, at (22, 5) in the cell.
                const double a = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
                star[i] = {x + 22 + int(std::lround(18 * std::cos(a))),
                           y + 23 + int(std::lround(18 * std::sin(a)))};
            }
            d.FillPolygon(star, 5, 0xC820C8E0u, m, YPoint{});
        },
        [](YDrawer& d, int x, int y, YMixingMode m) {
            YAlignedArray<YPointF, 32> tie;
            // These corners are relative to the cell and the offset YPoint{x, y} moves them into
            // place, whereas the star adds x and y to its own points. Their order makes two edges
            // cross at (22, 22).
            for (const YPointF p : {YPointF{4.5, 6.5}, {39.5, 37.5}, {39.5, 6.5}, {4.5, 37.5}}) tie.Add(p);
            d.FillPolygonF(tie, 0xC8F04090u, m, YPoint{x, y});
        },
        [](YDrawer& d, int x, int y, YMixingMode m) {
            const YTwoColorGradient colour(0xC83C8CDCu);
            // The baseline y + 38 lies below the whole wave, which goes no lower than y + 28, so
            // there is area to fill in every column.
            d.PaintHorizontalGraph(Wave(x, y, 18, 10, 0), y + 38, &colour, m, YPoint{});
        },
        [](YDrawer& d, int x, int y, YMixingMode m) {
            // The upper curve stays within rows 6 to 22 and the lower one within 22 to 38, so they
            // never cross, while the phase of 1.2 makes the height of the band vary.
            d.PaintHorizontalIntervalGraph(Wave(x, y, 14, 8, 0), Wave(x, y, 30, 8, 1.2), 0xC8DCB43Cu, m,
                                           YPoint{});
        },
        [](YDrawer& d, int x, int y, YMixingMode m) {
            const YPoint zigzag[] = {
                {x + 4, y + 36}, {x + 12, y + 8}, {x + 22, y + 36}, {x + 30, y + 8}, {x + 40, y + 36}};
            YLinePen pen;
            pen.colour = 0xFFFFFFFFu;
            pen.mode = m;
            d.PolyLine(zigzag, 5, pen, YPoint{});
        },
        [](YDrawer& d, int x, int y, YMixingMode m) {
            YLinePen pen;
            pen.colour = 0xFF101010u;
            pen.mode = m;
            d.PolyLineF(Wave(x, y, 22, 14, 0.5), pen, YPoint{});
        },
        // The single pixel has no mode: the same dots in every row.
        [](YDrawer& d, int x, int y, YMixingMode) {
            // 9 x 9 dots, four pixels apart. i * 6 reaches at most 228 and so fits its byte.
            for (int j = 6; j < 40; j += 4)
                for (int i = 6; i < 40; i += 4)
                    d.SetPixel({x + i, y + j}, 0xFF000000u | uint32_t(i * 6) << 16);
        },
    };
}

} // namespace YDrawerToYBitmapSheetTestsDetail

using namespace YDrawerToYBitmapSheetTestsDetail;

// The sheet a person looks at: one row per mode (AlphaBlend at the top to
// DarkenByContrast at the bottom), one column per operation, over an
// opaque colour ramp. Written to the screenshots; every operation changes
// its cell in AlphaBlend.
TEST(YDrawerToYBitmapSheetTests, SheetOfEveryPrimitiveInEveryMode) {
    YFont::InitializeLibrary();
    {
        // The enclosing block ends before ShutdownLibrary, so the font is destroyed while its
        // library is still running. The test needs the DejaVu Sans file at this exact path.
        YFont font;
        YFileStream file(YString::Static("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                         YFileStream::kRead);
        font.LoadFromStream(file, false, false, 14, 0);
        const YBitmap source = Source();
        YAlphaMask mask;
        Ring(mask);
        const std::vector<Paint> columns = Columns(source, mask, font);
        YBitmap sheet(int32_t(columns.size()) * kCell, 26 * kCell);
        // One colour byte grows across the whole sheet and the other two repeat in each cell, so
        // every mode row starts from the same background. The values stay within 0 to 254, 96 to
        // 225 and 40 to 255, so none carries into the next byte.
        for (int y = 0; y < sheet.GetHeight(); ++y)
            for (int x = 0; x < sheet.GetWidth(); ++x)
                sheet.At(x, y) = 0xFF000000u | uint32_t((x * 255) / sheet.GetWidth()) << 16 |
                                 uint32_t(96 + (y % kCell) * 3) << 8 | uint32_t(255 - (x % kCell) * 5);
        // Copied before the first draw, because the check at the end needs the sheet as it was.
        const YBitmap background(sheet);
        YDrawerToYBitmap drawer(&sheet);
        for (int mode = 1; mode <= 26; ++mode)
            for (size_t column = 0; column < columns.size(); ++column) {
                // Modes count from 1 and rows from 0, so mode 26 starts at y = 25 * 44 = 1100.
                const int x = int(column) * kCell, y = (mode - 1) * kCell;
                // Each cell clips its primitive, so shapes never run into their neighbours.
                drawer.SetClipRect({x, y, x + kCell - 1, y + kCell - 1});
                columns[column](drawer, x, y, YMixingMode(mode));
            }
        SaveBitmapAsPNG(sheet, YString::FromUtf8(YTestScreenshotPath("SoftwareRendererSheet.png")));

        for (size_t column = 0; column < columns.size(); ++column) {
            bool changed = false;
            // Compares just rows 0 to 43, the cells of mode 1. What the other 25 modes draw is
            // left to the person looking at the picture. One differing pixel is enough, and the
            // outer loop then stops.
            for (int y = 0; y < kCell && !changed; ++y)
                for (int x = int(column) * kCell; x < int(column + 1) * kCell; ++x)
                    changed |= sheet.At(x, y) != background.At(x, y);
            EXPECT_TRUE(changed) << "column " << column;
        }
    }
    YFont::ShutdownLibrary();
}
