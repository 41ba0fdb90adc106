#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <random>
#include <vector>

#include "graphics/YPNGImage.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/software/tests/YDrawerFixtures.h"
#include "testing/YKernelBuildScope.h"
#include "testing/YTestPaths.h"

using namespace YDrawerFixtures;

namespace YDrawerStretchTestsDetail {

// Opaque AlphaBlend at full opacity writes a sample's colour exactly over
// an opaque background, so the bitmap shows which source pixel each pixel got.
constexpr YMixingMode kShow = YMixingMode::AlphaBlend;

// Source column (and row) that each pixel of one bitmap row shows, -1 where
// it is untouched (white).
std::vector<int> ColumnsShown(const YBitmap& bitmap, int y) {
    std::vector<int> columns;
    for (int x = 0; x < bitmap.GetWidth(); ++x) {
        const uint32_t p = bitmap.At(x, y);
        columns.push_back(p == kWhite ? -1 : (Ch(p, 0) - 1) / 16);
    }
    return columns;
}
std::vector<int> RowsShown(const YBitmap& bitmap, int x) {
    std::vector<int> rows;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const uint32_t p = bitmap.At(x, y);
        rows.push_back(p == kWhite ? -1 : (Ch(p, 1) - 1) / 16);
    }
    return rows;
}

// The turned picture's mapping in the single precision that fixes it: the
// destination as passed onto the source rectangle, turned about its centre.
bool TurnedPosition(const YRect& d, const YRect& s, float angle, int x, int y, float& qx, float& qy) {
    const float sn = std::sin(angle), cs = std::cos(angle);
    const float sx1 = float(s.x1), sy1 = float(s.y1), sx2 = float(s.x2), sy2 = float(s.y2);
    const float cx = (sx1 + sx2) * 0.5f, cy = (sy1 + sy2) * 0.5f;
    const float u = (float(x - d.x1) * (sx2 - sx1)) * (1 / float(d.x2 - d.x1)) + (sx1 - cx);
    const float v = (float(y - d.y1) * (sy2 - sy1)) * (1 / float(d.y2 - d.y1)) + (sy1 - cy);
    qx = (u * cs + cx) - v * sn;
    qy = v * cs + (u * sn + cy);
    return qx >= sx1 && qx <= sx2 && qy >= sy1 && qy <= sy2;
}

// Where a direction from the centre lies, from straight down clockwise
// (left pi/2, up pi, right 3pi/2, down 2pi), as the range of angles its
// pixels can take: a ray is one angle; a quadrant's pixels of a picture 21
// pixels wide lie at least atan(1 / 10) inside their quarter.
struct Direction {
    double from, to;
};
Direction DirectionOf(int dx, int dy) {
    constexpr double kInside = 0.09;
    const auto quarter = [](double start) { return Direction{start + kInside, start + 0.5 * kPi - kInside}; };
    if (dx == 0 && dy == 0) return {1.5 * kPi, 1.5 * kPi};
    if (dy == 0) return dx > 0 ? Direction{1.5 * kPi, 1.5 * kPi} : Direction{0.5 * kPi, 0.5 * kPi};
    if (dx == 0) return dy > 0 ? Direction{2 * kPi, 2 * kPi} : Direction{kPi, kPi};
    if (dx < 0) return quarter(dy > 0 ? 0 : 0.5 * kPi);
    return quarter(dy < 0 ? kPi : 1.5 * kPi);
}

// Every byte random, so samples and pixels take every alpha, 0 and 255 too.
YBitmap RandomBitmap(int width, int height, uint32_t seed) {
    YBitmap bitmap(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.At(x, y) = uint32_t(random());
    return bitmap;
}

// The stretch one pixel at a time through YBitmap::GetPixelBilinear (the
// nearest pixel for a source under 2 x 2) and the plain blend table.
void StretchPerPixel(YBitmap& bitmap, YRect r, const YBitmap& source, const YRect& s, uint8_t opacity,
                     int mode) {
    float sx1 = float(s.x1), sy1 = float(s.y1), sx2 = float(s.x2), sy2 = float(s.y2), stepX = 0, stepY = 0;
    const YRect& clip = bitmap.GetClipRect();
    if (!YBitmap::FitStretchAxis(r.x1, r.x2, sx1, sx2, stepX, clip.x1, clip.x2, source.GetWidth()) ||
        !YBitmap::FitStretchAxis(r.y1, r.y2, sy1, sy2, stepY, clip.y1, clip.y2, source.GetHeight()))
        return;
    const float lastX = float(source.GetWidth() - 1), lastY = float(source.GetHeight() - 1);
    const bool nearest = source.GetWidth() < 2 || source.GetHeight() < 2;
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x) {
            const float px = float(x - r.x1) * stepX + sx1, py = float(y - r.y1) * stepY + sy1;
            uint32_t sample;
            if (nearest)
                sample = source.At(std::min(int(std::nearbyint(px)), source.GetWidth() - 1),
                                   std::min(int(std::nearbyint(py)), source.GetHeight() - 1));
            else
                source.GetPixelBilinear(sample, std::clamp(px, 0.0f, lastX), std::clamp(py, 0.0f, lastY));
            bitmap.At(x, y) =
                Reference(mode, bitmap.At(x, y), sample, int(((sample >> 24) + 1) * opacity) >> 8);
        }
}

} // namespace YDrawerStretchTestsDetail

using namespace YDrawerStretchTestsDetail;

TEST(YDrawerStretchTests, StretchMapsFirstAndLastPixelsAndFitsTheSource) {
    struct Case {
        const char* name;
        YPoint sourceSize;
        YRect destination, source;
        int row;
        std::vector<int> columns;
    };
    for (const Case& c : {
             // Reaching past a 10-pixel source shortens the destination.
             Case{"past the end", {10, 10}, {0, 0, 19, 9}, {0, 0, 19, 9}, 3, {0,  1,  2,  3,  4,  5,  6,
                                                                              7,  8,  9,  -1, -1, -1, -1,
                                                                              -1, -1, -1, -1, -1, -1}},
             // Source x1 = -4 at step 2: drawing starts 2 columns on, at column 0.
             Case{"negative start", {10, 4}, {0, 0, 5, 3}, {-4, 0, 6, 3}, 1, {-1, -1, 0, 2, 4, 6, -1, -1}},
             // One destination column samples the source's first column.
             Case{"one column", {10, 4}, {5, 0, 5, 3}, {3, 0, 7, 3}, 2, {-1, -1, -1, -1, -1, 3, -1, -1}},
             // A source one pixel high is sampled nearest: halves go to even columns.
             Case{"nearest", {4, 1}, {0, 0, 6, 0}, {0, 0, 3, 0}, 0, {0, 0, 1, 2, 2, 2, 3, -1}},
             Case{"halved", {8, 8}, {0, 0, 3, 3}, {0, 0, 6, 6}, 0, {0, 2, 4, 6, -1, -1, -1, -1}},
         }) {
        const YBitmap source = MarkedSource(c.sourceSize.x, c.sourceSize.y);
        YBitmap bitmap(std::max(8, c.destination.x2 + 1), 10);
        YDrawerToYBitmap(&bitmap).StretchBlt(c.destination, &source, c.source, 255, kShow);
        EXPECT_EQ(ColumnsShown(bitmap, c.row), c.columns) << c.name;
    }
    // A source of one pixel fills the whole destination with it.
    const YBitmap one = MarkedSource(1, 1);
    YBitmap bitmap(6, 6);
    YDrawerToYBitmap(&bitmap).StretchBlt(YRect{1, 1, 4, 4}, &one, YRect{0, 0, 0, 0}, 255, kShow);
    EXPECT_EQ(bitmap.At(1, 1), Marked(0, 0));
    EXPECT_EQ(bitmap.At(4, 4), Marked(0, 0));
    EXPECT_EQ(bitmap.At(5, 5), kWhite);
}

TEST(YDrawerStretchTests, CopyStretchWritesSamplesWithTheirScaledAlpha) {
    const YBitmap source = MarkedSource(4, 4);
    YBitmap bitmap(4, 4);
    YDrawerToYBitmap(&bitmap).StretchBlt(YRect{0, 0, 3, 3}, &source, YRect{0, 0, 3, 3}, 0, YMixingMode::Copy);
    EXPECT_EQ(bitmap.At(2, 1), Marked(2, 1) & 0x00FFFFFFu);
    YDrawerToYBitmap(&bitmap).StretchBlt(YRect{0, 0, 3, 3}, &source, YRect{0, 0, 3, 3}, 128,
                                         YMixingMode::Copy);
    EXPECT_EQ(bitmap.At(2, 1), (Marked(2, 1) & 0x00FFFFFFu) | 0x80000000u);
}

TEST(YDrawerStretchTests, AFlatColourKeepsItsValueAtEveryScale) {
    struct Case {
        YPoint from, to;
    };
    for (const uint32_t colour :
         {0xFF8FA877u, 0xFF1C2118u, 0xFFEFF2EDu, 0xFFFFFFFFu, 0xFF010101u, 0x80FE7F01u})
        for (const Case& c :
             {Case{{1800, 40}, {900, 20}}, Case{{1800, 40}, {450, 10}}, Case{{1200, 30}, {1000, 25}},
              Case{{1799, 37}, {451, 13}}, Case{{97, 61}, {131, 89}}}) {
            YBitmap source(c.from.x, c.from.y);
            source.Fill(&colour);
            YBitmap drawn(c.to.x, c.to.y);
            const uint32_t clear = 0;
            drawn.Fill(&clear);
            YDrawerToYBitmap(&drawn).StretchBlt(YRect{0, 0, c.to.x - 1, c.to.y - 1}, &source,
                                                YRect{0, 0, c.from.x - 1, c.from.y - 1}, 255,
                                                YMixingMode::Copy);
            int wrong = 0;
            uint32_t first = colour;
            for (int y = 0; y < c.to.y; ++y)
                for (int x = 0; x < c.to.x; ++x)
                    if (drawn.At(x, y) != colour && wrong++ == 0) first = drawn.At(x, y);
            EXPECT_EQ(wrong, 0) << std::hex << colour << " " << c.from.x << "->" << c.to.x << ": " << first;
        }
}

TEST(YDrawerStretchTests, BilinearStretchEqualsThePerPixelSamplerInEveryMode) {
    struct Case {
        const char* name;
        YPoint sourceSize;
        YRect destination, source, clip;
        uint8_t opacity;
    };
    constexpr YRect kAll{-10000, -10000, 10000, 10000};
    for (const Case& c : {
             Case{"up by 2", {32, 32}, {0, 0, 63, 63}, {0, 0, 31, 31}, kAll, 200},
             Case{"up, odd sizes", {7, 5}, {3, 2, 25, 14}, {0, 0, 6, 4}, kAll, 255},
             Case{"down", {61, 47}, {1, 1, 17, 12}, {0, 0, 60, 46}, kAll, 128},
             Case{"two by two", {2, 2}, {0, 0, 30, 30}, {0, 0, 1, 1}, kAll, 255},
             Case{"one pixel high", {9, 1}, {0, 0, 30, 4}, {0, 0, 8, 0}, kAll, 200},
             Case{"one pixel wide", {1, 6}, {0, 0, 3, 20}, {0, 0, 0, 5}, kAll, 200},
             Case{"equal sizes", {12, 9}, {4, 5, 15, 13}, {0, 0, 11, 8}, kAll, 255},
             Case{"clipped on every side", {20, 16}, {-7, -5, 50, 40}, {0, 0, 19, 15}, {3, 4, 37, 29}, 90},
             Case{"source past its bitmap", {20, 16}, {0, 0, 40, 30}, {-6, -3, 27, 20}, kAll, 200},
             Case{"part of the source", {40, 30}, {2, 3, 50, 33}, {11, 7, 23, 15}, kAll, 1},
             Case{"wider than a strip", {300, 3}, {0, 0, 1100, 5}, {0, 0, 299, 2}, {0, 0, 1099, 5}, 200},
             Case{"one column, one row", {10, 10}, {5, 5, 5, 5}, {2, 3, 7, 8}, kAll, 0},
         }) {
        // In each build of the row kernels.
        ForEachKernelBuild(
            [&](YKernels::Build) {
                const YBitmap source = RandomBitmap(c.sourceSize.x, c.sourceSize.y, 7);
                for (int mode = 1; mode <= 26; ++mode) {
                    YBitmap expected = RandomBitmap(64, 48, 11), drawn = expected;
                    if (c.destination.x2 >= 64) expected = drawn = RandomBitmap(1101, 6, 11);
                    expected.SetClipRect(c.clip);
                    drawn.SetClipRect(c.clip);
                    StretchPerPixel(expected, c.destination, source, c.source, c.opacity, mode);
                    YDrawerToYBitmap(&drawn).StretchBlt(c.destination, &source, c.source, c.opacity,
                                                        YMixingMode(mode));
                    EXPECT_EQ(FirstDifference(drawn, expected), "") << c.name << ", " << Name(mode);
                    if (mode != 12) continue;
                    // Copy is also what YBitmap::StretchCopy writes.
                    YRect r = c.destination;
                    const uint32_t colour = uint32_t(c.opacity) << 24 | 0x00FFFFFFu;
                    expected.StretchCopy(r, source, float(c.source.x1), float(c.source.y1),
                                         float(c.source.x2), float(c.source.y2), &colour, 1);
                    EXPECT_EQ(FirstDifference(drawn, expected), "") << c.name << ", StretchCopy";
                }
            },
            YKernelFamily::PixelBlend);
    }
}

TEST(YDrawerStretchTests, OneAxisStretchesRepeatTheOtherFromTheUncutEdge) {
    const YBitmap rows = MarkedSource(4, 3), columns = MarkedSource(3, 4);
    struct Case {
        const char* name;
        YRect clip, source;
        std::vector<int> shown;
    };
    for (const Case& c : {
             Case{"whole", {0, 0, 9, 9}, {0, 0, 3, 2}, {0, 1, 2, 0, 1, 2, 0, 1, -1, -1}},
             // The first two cut: the visible part keeps its phase.
             Case{"cut", {2, 2, 9, 9}, {0, 0, 3, 2}, {-1, -1, 2, 0, 1, 2, 0, 1, -1, -1}},
             // A start before the source repeats from its first row on the edge.
             Case{"before", {0, 0, 9, 9}, {0, -2, 3, 2}, {0, 1, 2, 0, 1, 2, 0, 1, -1, -1}},
             // No row of the source in the range: nothing, and no division by 0.
             Case{"outside", {0, 0, 9, 9}, {0, 5, 3, 9}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
         }) {
        YBitmap vertical(10, 10), horizontal(10, 10);
        YDrawerToYBitmap down(&vertical), across(&horizontal);
        down.SetClipRect(c.clip);
        across.SetClipRect(c.clip);
        down.StretchBltH(YRect{0, 0, 3, 7}, &rows, c.source, 255, kShow);
        across.StretchBltV(YRect{0, 0, 7, 3}, &columns,
                           YRect{c.source.y1, c.source.x1, c.source.y2, c.source.x2}, 255, kShow);
        EXPECT_EQ(RowsShown(vertical, 3), c.shown) << c.name;
        EXPECT_EQ(ColumnsShown(horizontal, 3), c.shown) << c.name;
    }
}

TEST(YDrawerStretchTests, TurnedPictureFollowsItsAngle) {
    const YBitmap source = MarkedSource(9, 9);
    const YRect d{0, 0, 8, 8}, s{0, 0, 8, 8};
    // Angle 0 into a rectangle of the source's size reproduces it.
    YBitmap straight(9, 9);
    YDrawerToYBitmap(&straight).RotatedBlt(d, &source, s, 0.0f, 255, kShow);
    EXPECT_EQ(FirstDifference(straight, source), "");
    // A quarter turn counter-clockwise: the source's top row runs down the
    // left column, its top-right corner at the top. At the edges single
    // precision may put a position a hair outside the source: such pixels
    // stay untouched.
    YBitmap turned(9, 9);
    YDrawerToYBitmap(&turned).RotatedBlt(d, &source, s, float(kPi / 2), 255, kShow);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const bool edge = x == 0 || y == 0 || x == 8 || y == 8;
            const uint32_t p = turned.At(x, y);
            if (!(edge && p == kWhite)) {
                EXPECT_EQ(p, Marked(8 - y, x)) << x << "," << y;
            }
        }
    EXPECT_EQ(turned.At(0, 1), Marked(7, 0));
    // An eighth turn leaves the corners the picture does not reach.
    YBitmap diagonal(9, 9);
    YDrawerToYBitmap(&diagonal).RotatedBlt(d, &source, s, float(kPi / 4), 255, kShow);
    for (const YPoint corner : {YPoint{0, 0}, YPoint{8, 0}, YPoint{0, 8}, YPoint{8, 8}})
        EXPECT_EQ(diagonal.At(corner.x, corner.y), kWhite) << corner.x << "," << corner.y;
    EXPECT_EQ(diagonal.At(4, 4), Marked(4, 4));
    // One pixel wide or high: every position is not a number.
    YBitmap thin(9, 9);
    YDrawerToYBitmap(&thin).RotatedBlt(YRect{4, 0, 4, 8}, &source, s, 0.3f, 255, kShow);
    YDrawerToYBitmap(&thin).RotatedBlt(YRect{0, 4, 8, 4}, &source, s, 0.3f, 255, kShow);
    EXPECT_EQ(FirstDifference(thin, YBitmap(9, 9)), "");
}

// Fault: a source rectangle reaching past a one-pixel source read the pixel
// beside it. The rectangle is cut to the source first.
TEST(YDrawerStretchTests, TurnedSourceRectangleIsCutToTheSource) {
    const YBitmap one = MarkedSource(1, 1);
    YBitmap bitmap(5, 5);
    YDrawerToYBitmap(&bitmap).RotatedBlt(YRect{0, 0, 4, 4}, &one, YRect{0, 0, 1, 1}, 0.4f, 255, kShow);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(bitmap.GetPixels()[i], Marked(0, 0)) << i;
    YBitmap outside(5, 5);
    YDrawerToYBitmap(&outside).RotatedBlt(YRect{0, 0, 4, 4}, &one, YRect{3, 3, 6, 6}, 0.4f, 255, kShow);
    EXPECT_EQ(FirstDifference(outside, YBitmap(5, 5)), "");
}

// A knob image turned clockwise as its value rises, in 8 steps to 7/4 pi,
// drawn side by side into one strip over a grey background, each frame
// equal pixel for pixel to the mapping's bilinear samples blended by
// AlphaBlend, the corners outside the turned square untouched.
TEST(YDrawerStretchTests, KnobStripTurnsInEightSteps) {
    constexpr int kSide = 17, kSteps = 8;
    YBitmap knob(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double r = std::hypot(x - 8.0, y - 8.0);
            const bool pointer = x >= 7 && x <= 9 && y <= 8;
            const int level = pointer ? 250 : r <= 8.5 ? 60 + int(r * 12) : 0;
            knob.At(x, y) = Pack(level, level / 2, 255 - level, r <= 8.5 ? 255 : 0);
        }
    YBitmap strip(kSteps * kSide, kSide), expected(kSteps * kSide, kSide);
    const uint32_t grey = 0xFF404040u;
    strip.Fill(&grey);
    expected.Fill(&grey);
    YDrawerToYBitmap drawer(&strip);
    const YRect s{0, 0, kSide - 1, kSide - 1};
    for (int k = 0; k < kSteps; ++k) {
        const float angle = float(-k * kPi / 4);
        const YRect d{k * kSide, 0, k * kSide + kSide - 1, kSide - 1};
        drawer.RotatedBlt(d, &knob, s, angle, 230, YMixingMode::AlphaBlend);
        for (int y = d.y1; y <= d.y2; ++y)
            for (int x = d.x1; x <= d.x2; ++x) {
                float qx, qy;
                if (!TurnedPosition(d, s, angle, x, y, qx, qy)) continue;
                uint32_t sample;
                knob.GetPixelBilinear(sample, qx, qy);
                expected.At(x, y) =
                    Reference(1, expected.At(x, y), sample, int((((sample >> 24) + 1) * 230) >> 8));
            }
    }
    SaveBitmapAsPNG(strip, YString::FromUtf8(YTestScreenshotPath("KnobStrip.png")));
    EXPECT_EQ(FirstDifference(strip, expected), "");
    // The pointer starts straight up and is straight right after a quarter turn.
    const auto pointerAt = [&](int frame, int x, int y) {
        return Ch(strip.At(frame * kSide + x, y), 0) > 200;
    };
    EXPECT_TRUE(pointerAt(0, 8, 2));
    EXPECT_TRUE(pointerAt(2, 14, 8));
    EXPECT_FALSE(pointerAt(2, 8, 2));
    EXPECT_TRUE(pointerAt(4, 8, 14));
}

// A value arc from 0 to 3/2 pi reveals a ring image from straight down
// clockwise over the left and the top to straight right: every pixel but
// those of the lower right quarter and the ray straight down, each the
// source pixel under it (a 1:1 stretch, sampled by truncation).
TEST(YDrawerStretchTests, ValueArcRevealsTheRingBetweenItsAngles) {
    constexpr int kSide = 21, kCentre = 10;
    const YBitmap ring = MarkedSource(kSide, kSide);
    struct Case {
        double first, second;
    };
    for (const Case& c : {Case{0, 1.5 * kPi}, Case{1.5 * kPi, 0}, Case{0, 2 * kPi}, Case{0, 0.5 * kPi},
                          Case{0.5 * kPi, 1.5 * kPi}, Case{1.5 * kPi, 1.5 * kPi}, Case{0, 2 * kPi - 1e-9}}) {
        YBitmap bitmap(kSide + 4, kSide + 4);
        YDrawerToYBitmap(&bitmap).StretchBltArc(YRect{2, 2, kSide + 1, kSide + 1}, &ring,
                                                YRect{0, 0, kSide - 1, kSide - 1}, c.first, c.second, 255,
                                                kShow);
        const double lo = std::min(c.first, c.second), hi = std::max(c.first, c.second);
        for (int y = 0; y < kSide + 4; ++y)
            for (int x = 0; x < kSide + 4; ++x) {
                const int sx = x - 2, sy = y - 2;
                const Direction t = DirectionOf(sx - kCentre, sy - kCentre);
                const bool inside = sx >= 0 && sy >= 0 && sx < kSide && sy < kSide;
                const bool drawn = inside && lo <= t.from && t.to <= hi;
                ASSERT_EQ(bitmap.At(x, y), drawn ? Marked(sx, sy) : kWhite)
                    << "arc " << c.first << " to " << c.second << " at " << x << "," << y;
            }
    }
    // Stretched twice with a step of 1/2: columns 0, 0, 1, 1, ... by truncation.
    const YBitmap small = MarkedSource(5, 5);
    YBitmap bitmap(9, 9);
    YDrawerToYBitmap(&bitmap).StretchBltArc(YRect{0, 0, 8, 8}, &small, YRect{0, 0, 4, 4}, 0, 2 * kPi, 255,
                                            kShow);
    EXPECT_EQ(ColumnsShown(bitmap, 0), (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4}));
}
