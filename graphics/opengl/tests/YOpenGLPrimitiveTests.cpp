/*
 * Draws lines, shapes, graphs and text through the GL drawer and checks the pixels against the
 * software drawer, against colours worked out by hand, or against another way of drawing the same
 * shape. Most tests open a window, check that it is ready and paint with a lambda that first fills
 * the frame with Copy, since the window keeps its last frame and old pixels would otherwise
 * remain. Other tests ask the drawer itself for vertex counts, normals, arc offsets and masks. The
 * scene and the table of its cells belong together: each shape's coordinates must stay inside its
 * cell.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "graphics/YFont.h"
#include "graphics/opengl/YOpenGLTexture.h"
#include "graphics/opengl/tests/YOpenGLTestWindow.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "io/streams/YFileStream.h"

namespace OpenGLPrimitiveTests {

// All opaque, so that a frame, which is read back with alpha 0xFF, can be compared with them
// directly.
constexpr uint32_t kBackground = 0xFF202028u, kWhite = 0xFFFFFFFFu, kGrey = 0xFF808080u;

using PointList = YAlignedArray<YPointF, 32>;

// Lets a test write its points in braces; they are added one by one and keep their order, which
// sets the direction of a line.
PointList Points(std::initializer_list<YPointF> points) {
    PointList list;
    for (const YPointF& p : points) list.Add(p);
    return list;
}

// How far two pictures are apart in a cell: the share of pixels whose
// channels differ by more than 48 (an edge pixel that one renderer covers
// and the other does not), and the largest difference.
struct CellDifference {
    // From 0 to 1, as a part of the cell's area.
    double share = 0;
    // The largest step in a single channel, from 0 to 255; it is counted even where it stays
    // within the 48 allowed.
    int32_t largest = 0;
};
// A pixel counts once, by its worst channel, however many channels differ. The rectangle includes
// its last row and column and must hold at least one pixel, as the share divides by its area.
CellDifference Compare(const YBitmap& a, const YBitmap& b, const YRect& r) {
    int64_t far = 0;
    CellDifference d;
    for (int32_t y = r.y1; y <= r.y2; ++y)
        for (int32_t x = r.x1; x <= r.x2; ++x) {
            int32_t worst = 0;
            // Stops before bit 24, so alpha is left out and only blue, green and red are compared.
            for (int32_t shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(int32_t((a.At(x, y) >> shift) & 0xFF) -
                                                 int32_t((b.At(x, y) >> shift) & 0xFF)));
            // Adds one for a pixel beyond the limit: 0x80 against 0xB1 is a step of 49 and counts,
            // 0x80 against 0xB0 is 48 and does not.
            far += worst > 48;
            d.largest = std::max(d.largest, worst);
        }
    d.share = double(far) / double(r.Width() * r.Height());
    return d;
}

// Holds the font library open for as long as its font lives. Declare it before anything that uses
// the font, since locals are destroyed in reverse order.
struct FontScope {
    FontScope() {
        YFont::InitializeLibrary();
        font = std::make_unique<YFont>();
        // The font is read from this fixed path, so the tests that use it need the file on the
        // machine.
        YFileStream file(YString::Static("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                         YFileStream::kRead);
        font->LoadFromStream(file, false, false, 16, 0);
    }
    ~FontScope() {
        // Reset by hand, because members are destroyed only after the destructor's body: the font
        // would otherwise outlive the library that is shut down on the next line.
        font.reset();
        YFont::ShutdownLibrary();
    }
    std::unique_ptr<YFont> font;
};

// Each primitive of the scene in a cell of its own, with the share of its
// pixels that may differ strongly between the renderers: the GL smooths
// lines and outlines its own way and fills aliased, the software drawer
// anti-aliases its shapes, so edges differ by a pixel; inside, both agree.
// The software drawer draws every line one pixel wide, so the polylines of
// 3 and 6 pixels differ by their width. Measured on llvmpipe: about a third
// of each share.
struct Cell {
    const char* what;
    YRect r;
    double share;
};
// Each cell leaves a margin around its shape, so stray pixels beside it count as well: the first
// rectangle starts at (10, 10), its cell at (5, 5). That cell has 70 x 50 = 3500 pixels, so a
// share of 0.005 lets some 17 of them differ. A share of 0.0 lets none go beyond 48 in a channel.
constexpr Cell kCells[] = {
    {"outlined rectangle", {5, 5, 74, 54}, 0.005},
    {"filled rectangle", {80, 5, 144, 54}, 0.0},
    {"horizontal gradient", {150, 5, 214, 54}, 0.0},
    {"vertical gradient", {220, 5, 284, 54}, 0.0},
    {"rounded rectangle r4", {290, 5, 354, 54}, 0.01},
    {"filled rounded rectangle r4", {360, 5, 424, 54}, 0.015},
    {"filled rounded rectangle r80", {5, 60, 184, 239}, 0.015},
    {"rounded rectangle r80", {190, 60, 369, 239}, 0.005},
    {"circle r10", {375, 60, 404, 89}, 0.03},
    {"disc r10", {410, 60, 439, 89}, 0.005},
    {"circle r70", {445, 60, 594, 209}, 0.008},
    {"disc r70", {5, 245, 154, 394}, 0.035},
    {"triangle", {160, 245, 229, 314}, 0.005},
    {"polylines 1, 3 and 6", {235, 245, 344, 354}, 0.08},
    {"filled graph", {350, 245, 469, 324}, 0.03},
    {"interval band", {475, 245, 594, 324}, 0.03},
    {"text", {160, 355, 594, 394}, 0.002},
};

// Both renderers run these same calls. The order is that of the table of cells, and a shape that
// is moved here needs its cell moved too, or the comparison looks at the wrong pixels.
void DrawScene(YDrawer& d, YFont& font) {
    d.FillRectangle({0, 0, 599, 399}, kBackground, YMixingMode::Copy);
    d.Rectangle({10, 10, 69, 49}, kWhite, YMixingMode::AlphaBlend);
    d.FillRectangle({85, 10, 139, 49}, 0xFF3080E0u, YMixingMode::AlphaBlend);
    // Direction 1 runs from left to right; the 0 in the next call runs from top to bottom.
    d.FillRectangleGradient({155, 10, 209, 49}, 0xFFE04020u, 0xFF2040E0u, 1, YMixingMode::AlphaBlend);
    d.FillRectangleGradient({225, 10, 279, 49}, 0xFFE0E020u, 0xFF20A040u, 0, YMixingMode::AlphaBlend);
    d.RoundRectangle({295, 10, 349, 49}, 4, kWhite, YMixingMode::AlphaBlend);
    d.FillRoundRectangle({365, 10, 419, 49}, 4, 0xFFE08030u, YMixingMode::AlphaBlend);
    // The small radii above are drawn from masks, while radii beyond 64 are built from vertices,
    // so the scene has shapes of both kinds. Half of this 170 pixel side is 85, so the radius of
    // 80 leaves only a short straight piece.
    d.FillRoundRectangle({10, 65, 179, 234}, 80, 0xFF40C080u, YMixingMode::AlphaBlend);
    d.RoundRectangle({195, 65, 364, 234}, 80, kWhite, YMixingMode::AlphaBlend);
    d.Circle({389, 74}, 10, kWhite, YMixingMode::AlphaBlend);
    d.FillCircle({424, 74}, 10, 0xFFC040C0u, YMixingMode::AlphaBlend);
    d.Circle({519, 134}, 70, kWhite, YMixingMode::AlphaBlend);
    d.FillCircle({79, 319}, 70, 0xFF4060E0u, YMixingMode::AlphaBlend);
    d.FillTriangle({165, 310}, {225, 310}, {195, 250}, 0xFFE0C040u, YMixingMode::AlphaBlend);
    for (const int32_t width : {1, 3, 6}) {
        // The division is an integer one: widths 1, 3 and 6 give 0, 1 and 2, so the lines start at
        // x = 240, 270 and 300.
        const double x = 240 + 30 * (width / 3);
        // A right angle, so that the joint between two segments is compared along with the
        // segments.
        const PointList corner = Points({{x, 255}, {x + 20, 255}, {x + 20, 345}});
        d.PolyLineF(corner, YLinePen{kWhite, width, YMixingMode::AlphaBlend}, YPoint{});
    }
    PointList curve;
    // 111 points one pixel apart; y stays between 260 and 310, above the baseline at 320.
    for (int32_t i = 0; i <= 110; ++i) curve.Add(YPointF{355.0 + i, 285 - 25 * std::sin(i / 12.0)});
    const YTwoColorGradient colours(0xFF30B0B0u);
    d.PaintHorizontalGraph(curve, 320, &colours, YMixingMode::AlphaBlend, YPoint{});
    PointList upper, lower;
    for (int32_t i = 0; i <= 110; ++i) {
        upper.Add(YPointF{480.0 + i, 270 + 10 * std::sin(i / 15.0)});
        lower.Add(YPointF{480.0 + i, 300 + 12 * std::cos(i / 20.0)});
    }
    // The alpha of 0xC0 lets the background through, so a pixel covered twice would come out
    // stronger than its neighbours.
    d.PaintHorizontalIntervalGraph(upper, lower, 0xC0E06080u, YMixingMode::AlphaBlend, YPoint{});
    d.AlignedTextOut(&font, YRect{165, 360, 590, 390}, YString::Static("Ostrel Compressor 0.0 dB -12 dB"),
                     0x18, kWhite, YMixingMode::AlphaBlend);
}

TEST(YOpenGLPrimitives, SceneAgreesWithTheSoftwareRendererPrimitiveByPrimitive) {
    FontScope fonts;
    YOpenGLTestWindow window(600, 400);
    ASSERT_TRUE(window.IsReady()) << window.Drawer().GetErrorText().ToUtf8();
    const YBitmap gl = window.Paint([&](YDrawer& d) { DrawScene(d, *fonts.font); });
    YBitmap software(600, 400);
    YDrawerToYBitmap drawer(&software);
    // The clip takes in the whole bitmap, the same area as the window's frame.
    drawer.SetClipRect({0, 0, 599, 399});
    DrawScene(drawer, *fonts.font);
    // The GL frame comes back opaque, so the software picture is made opaque as well before the
    // two are saved and compared.
    software.SetAlpha(255);
    SaveTestScreenshot(gl, "OpenGLPrimitives");
    SaveTestScreenshot(software, "OpenGLPrimitivesSoftware");
    // The returned frame and the window's own pixels must be identical, so that the comparisons
    // below also hold for what is on the screen.
    EXPECT_EQ(ComparePictures(gl, window.ReadScreen(), {0, 0, 599, 399}).largest, 0);
    for (const Cell& c : kCells) {
        const CellDifference d = Compare(gl, software, c.r);
        EXPECT_LE(d.share, c.share) << c.what << " (largest difference " << d.largest << ")";
    }
    // The plain fills and gradients agree within rounding everywhere.
    for (const YRect& r : {YRect{85, 10, 139, 49}, YRect{155, 10, 209, 49}, YRect{225, 10, 279, 49}})
        EXPECT_LE(ComparePictures(gl, software, r).largest, 6) << r.x1;
}

// The five modes the GL has a blend function for, and all others as alpha
// blending: a colour of alpha 0x80 over grey.
TEST(YOpenGLPrimitives, MixingModesMapToBlendFunctions) {
    YOpenGLTestWindow window(16, 16);
    ASSERT_TRUE(window.IsReady());
    // Alpha is 128 of 255, about a half; red is full, green a quarter and blue zero, so each
    // channel tests a different product.
    constexpr uint32_t colour = 0x80FF4000u;
    struct Case {
        YMixingMode mode;
        uint32_t expected;
    };
    // For red, 255 * 128 / 255 + 128 * 127 / 255 is about 191.7; for green, 64 gives 32.1 + 63.7,
    // about 0x60; for blue only the grey's 63.7 is left, about 0x40.
    const uint32_t blended = 0xFFBF6040u;
    // Add and Subtract first scale the colour by its alpha: green gives 128 + 32 = 0xA0 and 128 -
    // 32 = 0x60, while red stops at 0xFF and at 0. Modulate and Invert leave alpha out: red is 255
    // * 128 / 255 = 0x80 for the one and 255 * 127 / 255 = 0x7F for the other. Copy stores the
    // colour as it is.
    for (const Case& c : {Case{YMixingMode::None, blended}, Case{YMixingMode::AlphaBlend, blended},
                          Case{YMixingMode::Overlay, blended}, Case{YMixingMode::Difference, blended},
                          Case{YMixingMode::Copy, 0xFFFF4000u}, Case{YMixingMode::Modulate, 0xFF802000u},
                          Case{YMixingMode::Add, 0xFFFFA080u}, Case{YMixingMode::Subtract, 0xFF006080u},
                          Case{YMixingMode::Invert, 0xFF7F2000u}}) {
        const YBitmap frame = window.Paint([&](YDrawer& d) {
            d.FillRectangle({0, 0, 15, 15}, kGrey, YMixingMode::Copy);
            d.FillRectangle({4, 4, 11, 11}, colour, c.mode);
        });
        // Checked channel by channel with a tolerance of one step, as the GL may round a product
        // either way.
        for (int32_t shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int32_t(frame.At(8, 8) >> shift & 0xFF), int32_t(c.expected >> shift & 0xFF), 1)
                << MixingModeName(c.mode) << " channel " << shift;
        // Lies outside the inner square, which starts at 4, so it must keep the grey whatever the
        // mode.
        EXPECT_EQ(frame.At(2, 2), kGrey) << MixingModeName(c.mode);
    }
}

TEST(YOpenGLPrimitives, APixelAlwaysBlendsByAlpha) {
    YOpenGLTestWindow window(16, 16);
    ASSERT_TRUE(window.IsReady());
    const YBitmap frame = window.Paint([](YDrawer& d) {
        d.FillRectangle({0, 0, 15, 15}, kGrey, YMixingMode::Copy);
        // Leaves Add as the last blend mode in use. A pixel that took it over would come out as
        // 128 + 128, cut to 0xFF, instead of the 0xC0 expected below.
        d.FillRectangle({0, 0, 3, 3}, 0x40101010u, YMixingMode::Add);
        d.SetPixel({8, 8}, 0x80FFFFFFu);
    });
    // Half of white over half of grey: 128 + 128 * 127 / 255 is about 191.8, near 0xC0.
    EXPECT_NEAR(int32_t(frame.At(8, 8) & 0xFF), 0xC0, 1);
    EXPECT_EQ(frame.At(9, 8), kGrey);
}

TEST(YOpenGLPrimitives, RectanglesCoverExactlyTheirPixelsInEitherOrder) {
    YOpenGLTestWindow window(32, 32);
    ASSERT_TRUE(window.IsReady());
    struct Case {
        YRect r;
        // The pixels that must be lit, corners included and in ascending order, as the check below
        // relies on x1 <= x2 and y1 <= y2.
        YRect covered;
    };
    // Equal corners give a single pixel, not nothing; corners given from high to low cover the
    // same pixels as in the usual order.
    for (const Case& c : {Case{{5, 6, 5, 6}, {5, 6, 5, 6}}, Case{{20, 25, 10, 12}, {10, 12, 20, 25}},
                          Case{{3, 3, 8, 4}, {3, 3, 8, 4}}}) {
        const YBitmap frame = window.Paint([&](YDrawer& d) {
            d.FillRectangle({0, 0, 31, 31}, 0xFF000000u, YMixingMode::Copy);
            d.FillRectangle(c.r, kWhite, YMixingMode::AlphaBlend);
        });
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                const bool inside =
                    x >= c.covered.x1 && x <= c.covered.x2 && y >= c.covered.y1 && y <= c.covered.y2;
                // Looks at the whole window, so a missing pixel fails as surely as one too many.
                ASSERT_EQ(frame.At(x, y), inside ? kWhite : 0xFF000000u) << x << "," << y;
            }
    }
}

TEST(YOpenGLPrimitives, GradientsRunAcrossForDirectionOneAndDownOtherwise) {
    YOpenGLTestWindow window(64, 64);
    ASSERT_TRUE(window.IsReady());
    // Only the value 1 means across; 2 and a negative number must behave like 0.
    for (const int32_t direction : {0, 1, 2, -7}) {
        const YBitmap frame = window.Paint([&](YDrawer& d) {
            d.FillRectangle({0, 0, 63, 63}, 0xFF000000u, YMixingMode::Copy);
            d.FillRectangleGradient({0, 0, 63, 63}, 0xFFFF0000u, 0xFF0000FFu, direction,
                                    YMixingMode::AlphaBlend);
            // Reversed corners draw nothing.
            d.FillRectangleGradient({40, 40, 20, 20}, kWhite, kWhite, direction, YMixingMode::AlphaBlend);
        });
        const bool across = direction == 1;
        // Three corners are enough to tell the direction: across, the top right one is blue and
        // the bottom left one still red; down, it is the other way round.
        const uint32_t start = frame.At(0, 0), endAcross = frame.At(63, 0), endDown = frame.At(0, 63);
        EXPECT_GT(start >> 16 & 0xFF, 240u) << direction;
        EXPECT_GT((across ? endAcross : endDown) & 0xFF, 240u) << direction;
        EXPECT_GT((across ? endDown : endAcross) >> 16 & 0xFF, 240u) << direction;
        // Lies within the reversed rectangle from 20 to 40, so white here would mean that it had
        // been drawn.
        EXPECT_NE(frame.At(30, 30), kWhite) << direction;
    }
}

// The strip keeps the width and mode of the pen that opened it; a single
// vertex draws nothing.
TEST(YOpenGLPrimitives, ALineStripKeepsItsOpeningPen) {
    YOpenGLTestWindow window(64, 32);
    ASSERT_TRUE(window.IsReady());
    const YBitmap frame = window.Paint([](YDrawer& d) {
        d.FillRectangle({0, 0, 63, 31}, 0xFF000000u, YMixingMode::Copy);
        d.LineTo({5, 10}, YLinePen{kWhite, 3, YMixingMode::AlphaBlend});
        // This pen is narrower and has another mode, but the strip is already open, so it adds its
        // point and nothing else.
        d.LineTo({58, 10}, YLinePen{kWhite, 1, YMixingMode::Add});
        d.EndLine();
        // Opens a strip of one vertex, which has no segment to draw; its pen is wide enough to be
        // noticed if something did appear.
        d.LineTo({30, 25}, YLinePen{kWhite, 5, YMixingMode::AlphaBlend});
        d.EndLine();
        // No strip is open any more, and ending one again must be harmless.
        d.EndLine();
    });
    int32_t rows = 0;
    // Counts the lit rows of one column in the middle of the line, away from its ends: the first
    // pen's width gives 3, the second one's would give 1.
    for (int32_t y = 0; y < 20; ++y) rows += (frame.At(30, y) & 0xFF) > 128;
    EXPECT_EQ(rows, 3);
    for (int32_t y = 20; y < 32; ++y) EXPECT_EQ(frame.At(30, y), 0xFF000000u) << y;
    // A vertex left behind would join the next line to this one.
    EXPECT_EQ(window.Drawer().GetStripVertexCount(), 0);
}

TEST(YOpenGLPrimitives, ShapesWithoutRadiusFallBackToRectanglesAndPixels) {
    YOpenGLTestWindow window(40, 40);
    ASSERT_TRUE(window.IsReady());
    // Starts each shape from a black frame, so that two pictures differ only by the shapes
    // themselves.
    const auto draw = [&](auto&& shape) {
        return window.Paint([&](YDrawer& d) {
            d.FillRectangle({0, 0, 39, 39}, 0xFF000000u, YMixingMode::Copy);
            shape(d);
        });
    };
    const YBitmap rectangle = draw([](YDrawer& d) {
        d.Rectangle({5, 5, 30, 30}, kWhite, YMixingMode::AlphaBlend);
    });
    const YBitmap fill = draw([](YDrawer& d) {
        d.FillRectangle({5, 5, 30, 30}, kWhite, YMixingMode::AlphaBlend);
    });
    // A negative radius is treated like zero: the outline must equal the plain rectangle and the
    // fill the plain fill, pixel for pixel.
    for (const int32_t radius : {0, -3}) {
        EXPECT_EQ(
            ComparePictures(draw([&](YDrawer& d) {
                                d.RoundRectangle({5, 5, 30, 30}, radius, kWhite, YMixingMode::AlphaBlend);
                            }),
                            rectangle, {0, 0, 39, 39})
                .largest,
            0);
        EXPECT_EQ(
            ComparePictures(draw([&](YDrawer& d) {
                                d.FillRoundRectangle({5, 5, 30, 30}, radius, kWhite, YMixingMode::AlphaBlend);
                            }),
                            fill, {0, 0, 39, 39})
                .largest,
            0);
    }
    // A radius of 1 covers exactly the rectangle's pixels.
    EXPECT_EQ(ComparePictures(draw([](YDrawer& d) {
                                  d.FillRoundRectangle({5, 5, 30, 30}, 1, kWhite, YMixingMode::AlphaBlend);
                              }),
                              fill, {0, 0, 39, 39})
                  .largest,
              0);
    for (const bool filled : {false, true}) {
        const YBitmap dot = draw([&](YDrawer& d) {
            if (filled)
                d.FillCircle({20, 20}, 0, kWhite, YMixingMode::Add);
            else
                d.Circle({20, 20}, 0, kWhite, YMixingMode::Add);
        });
        // A circle without radius becomes a dot. The bounds allow for smoothing, which may spread
        // it over a few pixels: at least one is lit, at most five, and the one at the centre
        // clearly so.
        int32_t lit = 0;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x) lit += dot.At(x, y) != 0xFF000000u;
        EXPECT_GE(lit, 1);
        EXPECT_LE(lit, 5);
        EXPECT_GT(dot.At(20, 20) & 0xFF, 100u);
    }
}

TEST(YOpenGLPrimitives, RoundedShapesSendTheirArcPoints) {
    YOpenGLTestWindow window(300, 300);
    ASSERT_TRUE(window.IsReady());
    YDrawerOpenGL& drawer = window.Drawer();
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything; kWhite
        // can be used as it is a constant of the namespace.
        void (*draw)(YDrawer&);
        int32_t vertices;
    };
    // With radius r the outline sends 4 * (r + 2) vertices, 12 for r = 1 and 268 for r = 65; the
    // circle sends 4 * (r + 1), 8 for r = 1 and 44 for r = 10. The filled strip has 4 * 66 = 264
    // and the ring 2 * (264 + 1) = 530. A radius of 65 is used for the fills because those up to
    // 64 come from masks.
    for (const Case& c :
         {Case{"outline r1",
               [](YDrawer& d) {
                   d.RoundRectangle({5, 5, 20, 20}, 1, kWhite, YMixingMode::AlphaBlend);
               },
               12},
          Case{"circle r1",
               [](YDrawer& d) {
                   d.Circle({50, 50}, 1, kWhite, YMixingMode::AlphaBlend);
               },
               8},
          Case{"circle r10",
               [](YDrawer& d) {
                   d.Circle({50, 50}, 10, kWhite, YMixingMode::AlphaBlend);
               },
               44},
          Case{"disc r65 ring",
               [](YDrawer& d) {
                   d.FillCircle({150, 150}, 65, kWhite, YMixingMode::AlphaBlend);
               },
               530},
          Case{"131 x 131 r65 strip",
               [](YDrawer& d) {
                   // A side of 131 holds a radius of (131 - 1) / 2 = 65, so it is not reduced;
                   // with 130 it would drop to 64 and be drawn from a mask.
                   d.FillRoundRectangle({0, 0, 130, 130}, 65, kWhite, YMixingMode::AlphaBlend);
               },
               264},
          Case{"outline r65 beyond its rectangle",
               [](YDrawer& d) {
                   // Unlike the filled shape, the outline keeps a radius too large for its
                   // rectangle: 21 pixels a side, yet the full number of points for 65.
                   d.RoundRectangle({0, 0, 20, 20}, 65, kWhite, YMixingMode::AlphaBlend);
               },
               268}}) {
        window.Paint([&](YDrawer& d) { c.draw(d); });
        // The drawer remembers only its last array, so each paint holds a single shape and no
        // background fill.
        EXPECT_EQ(drawer.GetLastArrayVertexCount(), c.vertices) << c.what;
    }
}

TEST(YOpenGLPrimitives, SmallRoundShapesComeFromMasksBuiltOnce) {
    YOpenGLTestWindow window(200, 200);
    ASSERT_TRUE(window.IsReady());
    YDrawerOpenGL& drawer = window.Drawer();
    window.Paint([](YDrawer& d) {
        // The radius asked for does not fit and is cut down to what the side allows, and the mask
        // is built for the reduced radius.
        d.FillRoundRectangle({0, 0, 9, 9}, 20, kWhite, YMixingMode::AlphaBlend);
        d.FillRoundRectangle({20, 20, 149, 149}, 65, kWhite, YMixingMode::AlphaBlend);
        d.FillRoundRectangle({160, 0, 163, 3}, 1, kWhite, YMixingMode::AlphaBlend);
        d.FillCircle({100, 100}, 10, kWhite, YMixingMode::AlphaBlend);
    });
    // 10 x 10 holds radius (10 - 1) / 2 = 4; 130 x 130 holds 64.
    EXPECT_EQ(drawer.GetCornerMask(4).GetWidth(), 8);
    EXPECT_EQ(drawer.GetCornerMask(64).GetWidth(), 128);
    // The radius of 20 was asked for but reduced to 4, so no mask of that size was built; an
    // unbuilt mask has width 0.
    EXPECT_EQ(drawer.GetCornerMask(20).GetWidth(), 0);
    const YAlphaMask& one = drawer.GetCornerMask(1);
    ASSERT_EQ(one.GetWidth(), 2);
    // All four pixels are full, which is why a radius of 1 fills exactly the plain rectangle.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(one.GetBytes()[i], 255) << i;
    const YAlphaMask& disc = drawer.GetDiscMask(10);
    // A disc has a centre pixel, so its width is 2 * 10 + 1 = 21, while a corner mask is just
    // twice its radius wide.
    ASSERT_EQ(disc.GetWidth(), 21);
    const void* texture = disc.GetTexture();
    ASSERT_NE(texture, nullptr);
    // Another place and another colour, but the same radius: the mask holds coverage only, so the
    // texture made by the first paint serves again.
    window.Paint([](YDrawer& d) { d.FillCircle({50, 50}, 10, 0xFFFF0000u, YMixingMode::AlphaBlend); });
    EXPECT_EQ(disc.GetTexture(), texture);
}

TEST(YOpenGLPrimitives, CornerMasksAreSymmetric) {
    for (const int32_t radius : {2, 5, 16, 64}) {
        YAlphaMask mask;
        // With a side of twice the radius the four corners meet and no straight edge is left
        // between them.
        mask.Create(2 * radius, 2 * radius);
        mask.Fill(0);
        mask.FillRoundRectangle({0, 0, 2 * radius - 1, 2 * radius - 1}, radius, 255);
        const int32_t n = 2 * radius;
        for (int32_t y = 0; y < n; ++y)
            for (int32_t x = 0; x < n; ++x) {
                // Each pixel is compared with its mirror image across the middle, first left to
                // right, then top to bottom; n - 1 - x turns 0 into the last column.
                ASSERT_EQ(mask.At(x, y), mask.At(n - 1 - x, y)) << radius << ": " << x << "," << y;
                ASSERT_EQ(mask.At(x, y), mask.At(x, n - 1 - y)) << radius << ": " << x << "," << y;
            }
        EXPECT_EQ(mask.At(radius, radius), 255) << radius;
        // At radius 2 the corner pixel may be covered more than this, so only the larger masks
        // must leave it nearly empty, below a quarter of 255.
        if (radius >= 5) {
            EXPECT_LT(mask.At(0, 0), 64) << radius;
        }
    }
}

TEST(YOpenGLPrimitives, TrianglesWithoutAreaShowNothing) {
    YOpenGLTestWindow window(40, 40);
    ASSERT_TRUE(window.IsReady());
    // One triangle is a single point and the other a slanting line, as two of its corners
    // coincide; neither may leave even an edge pixel.
    for (const auto& t : {std::array<YPoint, 3>{YPoint{10, 10}, YPoint{10, 10}, YPoint{10, 10}},
                          std::array<YPoint, 3>{YPoint{10, 10}, YPoint{10, 10}, YPoint{30, 30}}}) {
        const YBitmap frame = window.Paint([&](YDrawer& d) {
            d.FillRectangle({0, 0, 39, 39}, 0xFF000000u, YMixingMode::Copy);
            d.FillTriangle(t[0], t[1], t[2], kWhite, YMixingMode::AlphaBlend);
        });
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(frame.At(x, y), 0xFF000000u) << x << "," << y;
    }
}

// Interior points take the unit bisector; a line that turns back keeps the
// normal it came with; the scale is the half-width.
TEST(YOpenGLPrimitives, VertexNormalsBisectCornersAndKeepTurnBacks) {
    // Nothing is painted here; the window only provides a drawer whose calculations can be called
    // directly.
    YOpenGLTestWindow window(8, 8);
    ASSERT_TRUE(window.IsReady());
    YDrawerOpenGL& drawer = window.Drawer();
    const YPointF corner[] = {{0, 0}, {10, 0}, {10, 10}};
    // The line runs right and then down. A direction (dx, dy) has the normal (-dy, dx), so the
    // segments give (0, 1) and (-1, 0), and the scale of 2 makes the end normals (0, 2) and (-2,
    // 0).
    drawer.ComputeVertexNormals(corner, 3, 2.0);
    const YPointF* n = drawer.GetNormals();
    EXPECT_NEAR(n[0].x, 0, 1e-9);
    EXPECT_NEAR(n[0].y, 2, 1e-9);
    // The sum (-1, 1) is brought to length 1 and then scaled by 2, which gives 1.414 on each axis:
    // a corner's normal is no longer than those at the ends.
    EXPECT_NEAR(n[1].x, -std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(n[1].y, std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(n[2].x, -2, 1e-9);
    EXPECT_NEAR(n[2].y, 0, 1e-9);
    // The normals there and back, (0, 1) and (0, -1), cancel out and leave no bisector to bring to
    // unit length, so the middle point keeps (0, 1).
    const YPointF back[] = {{0, 5}, {10, 5}, {0, 5}};
    drawer.ComputeVertexNormals(back, 3, 1.0);
    EXPECT_NEAR(drawer.GetNormals()[1].x, 0, 1e-9);
    EXPECT_NEAR(drawer.GetNormals()[1].y, 1, 1e-9);
}

TEST(YOpenGLPrimitives, ArcOffsetsLieOnTheQuarterCircle) {
    YOpenGLTestWindow window(8, 8);
    ASSERT_TRUE(window.IsReady());
    YDrawerOpenGL& drawer = window.Drawer();
    // Three points split the quarter into four steps of 22.5 degrees; its two ends are not among
    // them. The first point is 10 * sin(22.5) = 3.83 and 10 * cos(22.5) = 9.24.
    drawer.ComputeArcOffsets(10, 3, false);
    for (int32_t i = 0; i < 3; ++i) {
        const double theta = (i + 1) * (3.14159265358979323846 / 2) / 4;
        EXPECT_NEAR(drawer.GetArcA()[i], 10 * std::sin(theta), 1e-12);
        EXPECT_NEAR(drawer.GetArcB()[i], 10 * std::cos(theta), 1e-12);
    }
    // With the flag set, the offsets are counted back from the radius. The single point lies at 45
    // degrees, so both are 10 - 7.07 = 2.93.
    drawer.ComputeArcOffsets(10, 1, true);
    EXPECT_NEAR(drawer.GetArcA()[0], 10 - 10 * std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(drawer.GetArcB()[0], 10 - 10 * std::sqrt(0.5), 1e-12);
}

TEST(YOpenGLPrimitives, HorizontalPolylinesOfOnePixelAreThePlainPolyline) {
    YOpenGLTestWindow window(80, 40);
    ASSERT_TRUE(window.IsReady());
    PointList curve;
    // The sine falls or rises by up to two pixels per column, which makes some parts steep.
    for (int32_t i = 0; i < 70; ++i) curve.Add(YPointF{5.0 + i, 20 + 12 * std::sin(i / 6.0)});
    const auto draw = [&](bool horizontal, int32_t width) {
        return window.Paint([&](YDrawer& d) {
            d.FillRectangle({0, 0, 79, 39}, 0xFF000000u, YMixingMode::Copy);
            if (horizontal)
                d.PaintHorizontalPolyLine(curve, YLinePen{kWhite, width, YMixingMode::AlphaBlend}, YPoint{});
            else
                d.PolyLineF(curve, YLinePen{kWhite, width, YMixingMode::AlphaBlend}, YPoint{});
        });
    };
    EXPECT_EQ(ComparePictures(draw(true, 1), draw(false, 1), {0, 0, 79, 39}).largest, 0);
    // Wider, the steep parts stay closed: every column between the ends is lit.
    const YBitmap thick = draw(true, 4);
    // The curve runs from x = 5 to x = 74; both end columns are left out, as a line may cover them
    // only in part.
    for (int32_t x = 6; x < 74; ++x) {
        int32_t lit = 0;
        for (int32_t y = 0; y < 40; ++y) lit += (thick.At(x, y) & 0xFF) > 128;
        // One less than the width of 4, since a smoothed edge may fall below the limit of 128.
        EXPECT_GE(lit, 3) << x;
    }
}

// The band uses the points both curves have; a band without area draws nothing.
TEST(YOpenGLPrimitives, IntervalBandsStopAtTheShorterCurve) {
    YOpenGLTestWindow window(80, 40);
    ASSERT_TRUE(window.IsReady());
    PointList upper, lower, same;
    for (int32_t i = 0; i < 70; ++i) {
        upper.Add(YPointF{5.0 + i, 10});
        same.Add(YPointF{5.0 + i, 10});
        // The lower curve ends at x = 34, while the upper one goes on to 74.
        if (i < 30) lower.Add(YPointF{5.0 + i, 30});
    }
    const YBitmap frame = window.Paint([&](YDrawer& d) {
        d.FillRectangle({0, 0, 79, 39}, 0xFF000000u, YMixingMode::Copy);
        d.PaintHorizontalIntervalGraph(upper, lower, kWhite, YMixingMode::AlphaBlend, YPoint{});
        d.PaintHorizontalIntervalGraph(upper, same, 0xFFFF0000u, YMixingMode::AlphaBlend, YPoint{});
    });
    EXPECT_EQ(frame.At(20, 20), kWhite);
    // Beyond the last point of the shorter curve, so nothing may be filled here although the upper
    // curve continues.
    EXPECT_EQ(frame.At(50, 20), 0xFF000000u);
    // On the line where the two equal curves lie; any red would come from the band that has no
    // area.
    EXPECT_EQ(frame.At(50, 10) & 0x00FF0000u, 0u);
}

// Every vertex of a graph gets its point's colour, the baseline's as well.
TEST(YOpenGLPrimitives, GraphsColourTheirBaselineToo) {
    YOpenGLTestWindow window(80, 40);
    ASSERT_TRUE(window.IsReady());
    PointList curve;
    for (int32_t i = 0; i < 60; ++i) curve.Add(YPointF{10.0 + i, 8});
    // Given one colour only, the gradient is the same from the curve to the baseline, so every
    // pixel inside has one exact value.
    const YTwoColorGradient colours(0xFF20C040u);
    const YBitmap frame = window.Paint([&](YDrawer& d) {
        d.FillRectangle({0, 0, 79, 39}, 0xFF000000u, YMixingMode::Copy);
        d.PaintHorizontalGraph(curve, 32, &colours, YMixingMode::AlphaBlend, YPoint{});
    });
    // The last point lies just above the baseline at 32. A baseline vertex with another colour
    // would tint the fill more and more towards it, so the three heights must match exactly.
    for (const YPoint p : {YPoint{20, 10}, YPoint{40, 20}, YPoint{60, 31}})
        EXPECT_EQ(frame.At(p.x, p.y), 0xFF20C040u) << p.x << "," << p.y;
}

TEST(YOpenGLPrimitives, PolygonsFillFromThreePoints) {
    YOpenGLTestWindow window(40, 40);
    ASSERT_TRUE(window.IsReady());
    const YPoint triangle[] = {{5, 5}, {35, 5}, {20, 35}};
    const PointList quad = Points({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
    const YBitmap frame = window.Paint([&](YDrawer& d) {
        d.FillRectangle({0, 0, 39, 39}, 0xFF000000u, YMixingMode::Copy);
        d.FillPolygon(triangle, 3, kWhite, YMixingMode::AlphaBlend, YPoint{});
        // Two points enclose no area, so this call has nothing to fill.
        d.FillPolygon(triangle, 2, 0xFFFF0000u, YMixingMode::AlphaBlend, YPoint{});
        // The last argument moves the points: the square from 2 to 8 lands at x 22 to 28 and y 30
        // to 36, with the pixel checked below at its middle.
        d.FillPolygonF(quad, 0xFF0000FFu, YMixingMode::AlphaBlend, YPoint{20, 28});
    });
    EXPECT_EQ(frame.At(20, 15), kWhite);
    EXPECT_EQ(frame.At(25, 33), 0xFF0000FFu);
}

TEST(YOpenGLPrimitives, TextUploadsEachGlyphOnceAndNothingForNothing) {
    // Declared first and therefore destroyed last, so the font library is still open when the
    // window and the font without a face go.
    FontScope fonts;
    YOpenGLTestWindow window(200, 40);
    ASSERT_TRUE(window.IsReady());
    // Never loaded from a file, so it has no glyphs to offer.
    YFont faceless;
    const auto draw = [&](const char* text, YFont* font, uint32_t colour) {
        return window.Paint([&](YDrawer& d) {
            d.FillRectangle({0, 0, 199, 39}, 0xFF000000u, YMixingMode::Copy);
            d.AlignedTextOut(font, YRect{5, 5, 195, 35}, YString::Static(text), 0x18, colour,
                             YMixingMode::AlphaBlend);
        });
    };
    const YBitmap first = draw("Level 0.0 dB", fonts.font.get(), kWhite);
    // Taken after the first drawing, when the glyphs of this text have their textures; the same
    // text must add none, even in another colour.
    const int32_t textures = YOpenGLTexture::LiveCount();
    const YBitmap again = draw("Level 0.0 dB", fonts.font.get(), 0xFFFF8000u);
    EXPECT_EQ(YOpenGLTexture::LiveCount(), textures);
    int32_t lit = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 200; ++x) lit += first.At(x, y) != 0xFF000000u;
    EXPECT_GT(lit, 100);
    // Shows that the second drawing took place and in its own colour, so the unchanged count does
    // not come from text that was skipped.
    EXPECT_NE(ComparePictures(first, again, {0, 0, 199, 39}).largest, 0);
    // An empty text, a font without a face and no font at all must each leave the frame black.
    for (const YBitmap& blank : {draw("", fonts.font.get(), kWhite), draw("Level", &faceless, kWhite),
                                 draw("Level", nullptr, kWhite)}) {
        int32_t drawn = 0;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 200; ++x) drawn += blank.At(x, y) != 0xFF000000u;
        EXPECT_EQ(drawn, 0);
    }
}

} // namespace OpenGLPrimitiveTests

namespace OpenGLPrimitiveTests {

// The same graph through the GL and the software drawer, inside the fill
// (a row below the curve, a column in from the ends).
CellDifference GraphInBothDrawers(const YColorGradient& colours, YBitmap* glOut = nullptr,
                                  YBitmap* softwareOut = nullptr) {
    PointList curve;
    // x runs from 10 to 190 and y from 18 to 42, well above the baseline at 90.
    for (int32_t i = 0; i <= 180; ++i) curve.Add(YPointF{10.0 + i, 30 - 12 * std::sin(i / 25.0)});
    // One lambda for both drawers, so the two pictures can differ only by the renderer.
    const auto draw = [&](YDrawer& d) {
        d.FillRectangle({0, 0, 199, 99}, 0xFF000000u, YMixingMode::Copy);
        d.PaintHorizontalGraph(curve, 90, &colours, YMixingMode::AlphaBlend, YPoint{});
    };
    YOpenGLTestWindow window(200, 100);
    // ASSERT_TRUE returns without a value and would not compile in a function that returns one, so
    // the check here only records the failure.
    EXPECT_TRUE(window.IsReady());
    const YBitmap gl = window.Paint(draw);
    YBitmap software(200, 100);
    YDrawerToYBitmap drawer(&software);
    drawer.SetClipRect({0, 0, 199, 99});
    draw(drawer);
    software.SetAlpha(255);
    if (glOut) *glOut = gl;
    if (softwareOut) *softwareOut = software;
    // Starts two rows below the lowest point of the curve, 42, and ends two above the baseline, so
    // smoothed edges play no part.
    return Compare(gl, software, YRect{12, 44, 188, 88});
}

// One colour source, one picture: a rainbow palette along the curve and a
// shade from the curve's colour to a second one at the baseline fill the
// same colours through the GL and through the software drawer.
TEST(YOpenGLPrimitives, AGraphsColourSourcePaintsOnePictureInBothDrawers) {
    std::array<uint32_t, YPaletteGradient::kEntries> rainbow = {0xFF500000u, 0xFFFF0000u, 0xFFFF7600u,
                                                                0xFFFFE600u, 0xFF17B82Fu, 0xFF02DCF8u,
                                                                0xFF1D0298u, 0xFF8F2FE6u, 0xFFB40AEEu};
    const YPaletteGradient palette(rainbow, rainbow[0]);
    YBitmap gl, software;
    const CellDifference along = GraphInBothDrawers(palette, &gl, &software);
    SaveTestScreenshot(gl, "GraphPaletteGL");
    SaveTestScreenshot(software, "GraphPaletteSoftware");
    // Looks at the largest difference and not the share, so no single pixel inside the fill may be
    // off by more than 16 in a channel.
    EXPECT_LE(along.largest, 16) << "the palette along the curve";
    // The software picture changes along the curve as the GL one does.
    EXPECT_NE(software.At(20, 80), software.At(180, 80));
    // Two colours this time: the first at the curve, the second at the baseline, so the fill
    // changes down each column.
    const YTwoColorGradient shade(0xFFE0E040u, 0xFF2040C0u);
    const CellDifference down = GraphInBothDrawers(shade, &gl, &software);
    SaveTestScreenshot(software, "GraphShadeSoftware");
    EXPECT_LE(down.largest, 16) << "the shade towards the baseline";
    // Two rows of one column, near the curve and near the baseline; equal colours would mean that
    // the software drawer had ignored the second colour.
    EXPECT_NE(software.At(100, 50), software.At(100, 88));
}

} // namespace OpenGLPrimitiveTests
