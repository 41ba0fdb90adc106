/*
 * Checks the drawing primitives against a per-pixel model. Fixtures::All pairs each draw call with
 * a function that tells colour and coverage at a pixel. The first test turns these into an
 * expected bitmap through ExpectedPixel and compares it with the drawn one, and the second
 * compares clipped drawings with whole ones. The third leaves the models aside and calls the
 * drawer directly with extreme rectangles, points, angles and sources under a time limit. The
 * records refer to bitmaps, font and mask inside Fixtures, so that object has to outlive the list.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "graphics/YAlphaMask.h"
#include "graphics/YFont.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/software/tests/YDrawerFixtures.h"
#include "io/streams/YFileStream.h"

using namespace YDrawerFixtures;

namespace YDrawerPrimitiveTestsDetail {

// Probes and backgrounds share this size, so a coordinate in a probe is the same coordinate in the
// target.
constexpr int kWidth = 40, kHeight = 30;

// One primitive drawn in a mode, with what it puts under each pixel: the
// source colour (the call's colour or the sample) and the coverage (255,
// the mask byte or the opacity), which PlotPixel of the mode turns into the
// pixel. Copy (no PlotPixel) writes the source word whole for fills,
// outlines and blits, and the colour with its effective alpha otherwise.
struct Primitive {
    std::string name;
    // The mode is an argument, so one record serves every mode under test.
    std::function<void(YDrawer&, YMixingMode)> draw;
    // Returns false for a pixel the primitive leaves alone; colour and coverage may then be unset
    // and must not be read.
    std::function<bool(int x, int y, uint32_t& colour, int& coverage)> under;
    // When set, the coverage plays no part in Copy: a blit at opacity 200 still writes the
    // sample's own alpha byte.
    bool copyWritesWord = false;
    bool opaqueBlendCopies = false; // AlphaBlend of an opaque colour is the plain fill
    bool clipMovesTheShape = false; // lines: the clip moves their end points
};

// A source whose pixels differ in colour and alpha.
YBitmap VariedSource(int width, int height) {
    // At width 16 the alpha of row 0 runs from 0 to 255 in steps of 17, so a blit meets
    // transparent, partial and opaque samples.
    YBitmap source(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            source.At(x, y) =
                Pack(x * 16 % 256, 255 - y * 16 % 256, (x * y * 7) & 255, (x * 17 + y * 40) & 255);
    return source;
}

// Both corners are inclusive: {11, 11, 11, 11} holds one pixel, and a rectangle with reversed
// corners holds none.
bool Within(const YRect& r, int x, int y) {
    return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

// Colour and coverage of the pixels a colour primitive touches, read from a
// probe drawing in Copy with an opaque colour over zero pixels: the alpha
// byte is then the coverage.
using Probe = std::function<void(YDrawer&, const uint32_t& colour, YMixingMode)>;
std::function<bool(int, int, uint32_t&, int&)> Probed(const Probe& draw, uint32_t colour) {
    // The bitmap is shared because std::function copies its target: each copy of the returned
    // function reads the same probe, which lives as long as the last of them.
    auto probe = std::make_shared<YBitmap>(kWidth, kHeight);
    const uint32_t zero = 0;
    probe->Fill(&zero);
    YDrawerToYBitmap drawer(probe.get());
    // The colour bytes are 1 rather than 0 so that a pixel plotted with coverage 0 reads
    // 0x00010101 and still counts as touched. Alpha 255 makes the effective alpha (256 x coverage)
    // >> 8, which is the coverage itself.
    draw(drawer, 0xFF010101u, YMixingMode::Copy);
    return [probe, colour](int x, int y, uint32_t& c, int& coverage) {
        const uint32_t p = probe->At(x, y);
        // One word per pixel can hold only the last plot, so the model fits only shapes that plot
        // each pixel once.
        if (p == 0) return false;
        c = colour;
        coverage = Ch(p, 3);
        return true;
    };
}

// Owns what the primitives draw from. The functions made by All capture this object's address, so
// it must stay in place while they are in use.
class Fixtures {
public:
    Fixtures() {
        // The font library has to be running before a font is loaded.
        YFont::InitializeLibrary();
        // The text primitive depends on DejaVu Sans being installed at this path.
        YFileStream file(YString::Static("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                         YFileStream::kRead);
        font.LoadFromStream(file, false, false, 16, 0);
        mask.Create(12, 9);
        // The values run from 0 to 253 along row 0 and wrap past 255 in lower rows, giving weak
        // and strong coverages side by side.
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x) mask.At(x, y) = uint8_t((x * 23 + y * 31) & 255);
    }
    ~Fixtures() {
        // Members are destroyed only after this body has run, so the font must be emptied by hand
        // while the library is still up.
        font.Clear();
        YFont::ShutdownLibrary();
    }

    // Builds the list afresh on each call; the probes for text and lines are drawn at that moment,
    // not when a test runs the primitive.
    std::vector<Primitive> All() {
        std::vector<Primitive> list;
        // The same draw function serves twice: with the caller's mode on the test's target, and in
        // Copy on a probe that becomes the model. All flags stay false.
        const auto colourPrimitive = [&](std::string name, uint32_t colour, Probe draw) {
            Primitive p;
            p.name = std::move(name);
            p.draw = [draw, colour](YDrawer& d, YMixingMode m) { draw(d, colour, m); };
            p.under = Probed(draw, colour);
            return p;
        };
        // Captures by value, since the rectangles passed in belong to blocks that end before the
        // model is used. With outline set, only pixels on one of the four sides count.
        const auto filled = [](YRect r, uint32_t colour, bool outline) {
            return [r, colour, outline](int x, int y, uint32_t& c, int& coverage) {
                const bool edge = x == r.x1 || x == r.x2 || y == r.y1 || y == r.y2;
                if (!Within(r, x, y) || (outline && !edge)) return false;
                c = colour;
                coverage = 255;
                return true;
            };
        };
        {
            const YRect r{3, 4, 20, 15};
            Primitive p{"fill",
                        [r](YDrawer& d, YMixingMode m) {
                            // The corners are passed in reverse while the model keeps the ordered
                            // rectangle, so the drawer has to sort them to match.
                            d.FillRectangle(YRect{r.x2, r.y2, r.x1, r.y1}, 0xA03C8CDCu, m);
                        },
                        filled(r, 0xA03C8CDCu, false), true};
            // push_back copies the record, so p can be altered and added again without touching
            // the first entry.
            list.push_back(p);
            p.name = "opaque fill";
            p.draw = [r](YDrawer& d, YMixingMode m) { d.FillRectangle(r, 0xFF3C8CDCu, m); };
            // The model carries the colour, so it must change together with the draw call;
            // copyWritesWord stays set from the first record.
            p.under = filled(r, 0xFF3C8CDCu, false);
            p.opaqueBlendCopies = true;
            list.push_back(p);
        }
        {
            // The colour is half transparent, so a corner plotted by two sides would blend twice
            // and differ from the model, which allows one plot per pixel.
            const YRect r{2, 2, 25, 20};
            list.push_back(Primitive{"outline",
                                     [r](YDrawer& d, YMixingMode m) { d.Rectangle(r, 0x80FFC000u, m); },
                                     filled(r, 0x80FFC000u, true), true});
        }
        {
            const YRect r{4, 3, 33, 8};
            const uint32_t first = 0x40102030u, second = 0xC0F0E0D0u;
            list.push_back(Primitive{
                "gradient",
                [=](YDrawer& d, YMixingMode m) { d.FillRectangleGradient(r, first, second, 1, m); },
                [=](int x, int y, uint32_t& c, int& coverage) {
                    if (!Within(r, x, y)) return false;
                    // Column 4 gives t = 0 and column 33 gives 255; column 18 gives 14 * 255 / 29
                    // = 123.
                    const uint32_t t = uint32_t((x - r.x1) * 255 / (r.x2 - r.x1));
                    c = 0;
                    // Alpha is interpolated like the colours. At t = 123 the blue byte is (208 *
                    // 123 + 48 * 132) >> 8 = 124.
                    for (int shift = 0; shift < 32; shift += 8)
                        c |= ((((second >> shift) & 255) * t + ((first >> shift) & 255) * (255 - t)) >> 8)
                             << shift;
                    // The shift would lose a step at the ends: 48 * 255 >> 8 is 47. So both end
                    // columns take their colours unchanged.
                    if (t == 0) c = first;
                    if (t == 255) c = second;
                    coverage = 255;
                    return true;
                },
                true});
        }
        {
            // The rectangle is larger than what the source can fill and reaches row 30, one past
            // the bitmap. Starting at (2, 3) in a 16 by 16 image, the samples end at column 19 and
            // row 18.
            const YRect r{6, 6, 30, 30};
            list.push_back(Primitive{"blit",
                                     [this, r](YDrawer& d, YMixingMode m) {
                                         d.BitBlt(r, &image, YPoint{2, 3}, 200, m);
                                     },
                                     [this, r](int x, int y, uint32_t& c, int& coverage) {
                                         const int sx = 2 + x - r.x1, sy = 3 + y - r.y1;
                                         // Past the right or lower edge of the image nothing is
                                         // drawn; the image does not repeat as it does in the
                                         // pattern.
                                         if (!Within(r, x, y) || sx >= 16 || sy >= 16) return false;
                                         c = image.At(sx, sy);
                                         coverage = 200;
                                         return true;
                                     },
                                     true});
        }
        {
            const YRect r{5, 2, 36, 27}, cell{3, 4, 7, 6};
            list.push_back(Primitive{
                "pattern", [this, r, cell](YDrawer& d, YMixingMode m) { d.PatBlt(r, &image, cell, 150, m); },
                [this, r, cell](int x, int y, uint32_t& c, int& coverage) {
                    if (!Within(r, x, y)) return false;
                    // The cell is 5 by 3 pixels and repeats from the rectangle's upper left
                    // corner: x = 12 is 7 columns in, 7 % 5 = 2, so it reads source column 5.
                    c = image.At(cell.x1 + (x - r.x1) % 5, cell.y1 + (y - r.y1) % 3);
                    coverage = 150;
                    return true;
                }});
        }
        {
            const YRect r{5, 5, 30, 25};
            const uint32_t colour = 0xC0123456u;
            list.push_back(Primitive{"mask",
                                     [this, r, colour](YDrawer& d, YMixingMode m) {
                                         d.AlphaMask(r, &mask, YPoint{1, 2}, colour, m);
                                     },
                                     [this, r](int x, int y, uint32_t& c, int& coverage) {
                                         const int mx = 1 + x - r.x1, my = 2 + y - r.y1;
                                         // From offset (1, 2) the mask has 11 columns and 7 rows
                                         // left, so only x 5 to 15 and y 5 to 11 are touched.
                                         if (!Within(r, x, y) || mx >= 12 || my >= 9) return false;
                                         c = colour;
                                         coverage = mask.At(mx, my);
                                         return true;
                                     }});
        }
        list.push_back(
            colourPrimitive("text", 0xE0A02060u, [this](YDrawer& d, const uint32_t& c, YMixingMode m) {
                // A single character leaves no neighbouring glyph to overlap it, which the probe
                // could not describe.
                d.AlignedTextOut(&font, YRect{2, 2, 37, 27}, YString::Static("@"), 0x19, c, m);
            }));
        list.push_back(colourPrimitive("line", 0xD0204080u, [](YDrawer& d, const uint32_t& c, YMixingMode m) {
            d.Line(YPoint{1, 28}, YPoint{37, 3}, YLinePen{c, 1, m});
        }));
        list.push_back(
            colourPrimitive("real line", 0xD0204080u, [](YDrawer& d, const uint32_t& c, YMixingMode m) {
                // A slanted real line splats some pixels more than once, which a probe cannot
                // record. A horizontal line with whole steps and a separate single point avoid
                // that; the point lies between pixels and so brings in partial coverages.
                d.LineF(YPointF{3.0, 12.0}, YPointF{30.0, 12.0}, YLinePen{c, 1, m});
                d.LineF(YPointF{10.3, 7.6}, YPointF{10.3, 7.6}, YLinePen{c, 1, m});
            }));
        list.back().clipMovesTheShape = true;
        // This picks the integer line by its position, just before the real line; a primitive
        // inserted between the two would take the flag instead.
        list[list.size() - 2].clipMovesTheShape = true;
        // Stretches whose samples land on source pixels (or on exact halves).
        const auto sampled = [this](YRect r, float step, uint8_t opacity) {
            // The model asks the image's own bilinear lookup, so it checks where the stretch
            // samples and how it blends, not the interpolation itself.
            return [this, r, step, opacity](int x, int y, uint32_t& c, int& coverage) {
                if (!Within(r, x, y)) return false;
                image.GetPixelBilinear(c, float(x - r.x1) * step, float(y - r.y1) * step);
                coverage = opacity;
                return true;
            };
        };
        list.push_back(Primitive{"stretch",
                                 [this](YDrawer& d, YMixingMode m) {
                                     // Sixteen pixels map onto sixteen, so each step is one whole
                                     // source pixel.
                                     d.StretchBlt(YRect{4, 4, 19, 19}, &image, YRect{0, 0, 15, 15}, 180, m);
                                 },
                                 sampled(YRect{4, 4, 19, 19}, 1, 180)});
        list.push_back(Primitive{"stretch 2x",
                                 [this](YDrawer& d, YMixingMode m) {
                                     // The step is 15 / 30 across and 14 / 28 down, both 0.5,
                                     // which a float holds exactly; the last column lands on
                                     // source column 15.
                                     d.StretchBlt(YRect{1, 0, 31, 28}, &image, YRect{0, 0, 15, 14}, 220, m);
                                 },
                                 sampled(YRect{1, 0, 31, 28}, 0.5f, 220)});
        list.push_back(
            Primitive{"rotated",
                      [this](YDrawer& d, YMixingMode m) {
                          // With angle 0 and equal sizes of 17 by 17, each destination pixel has
                          // exactly one source pixel, so no interpolation enters the model.
                          d.RotatedBlt(YRect{3, 3, 19, 19}, &knob, YRect{0, 0, 16, 16}, 0.0f, 240, m);
                      },
                      [this](int x, int y, uint32_t& c, int& coverage) {
                          if (!Within(YRect{3, 3, 19, 19}, x, y)) return false;
                          c = knob.At(x - 3, y - 3);
                          coverage = 240;
                          return true;
                      }});
        list.push_back(Primitive{
            "arc",
            [this](YDrawer& d, YMixingMode m) {
                // The sweep covers a full turn, so the model expects the whole rectangle, corners
                // included.
                d.StretchBltArc(YRect{10, 5, 26, 21}, &knob, YRect{0, 0, 16, 16}, 0, 2 * kPi, 190, m);
            },
            [this](int x, int y, uint32_t& c, int& coverage) {
                if (!Within(YRect{10, 5, 26, 21}, x, y)) return false;
                c = knob.At(x - 10, y - 5);
                coverage = 190;
                return true;
            }});
        list.push_back(Primitive{"stretch across",
                                 [this](YDrawer& d, YMixingMode m) {
                                     d.StretchBltH(YRect{2, 1, 17, 28}, &image, YRect{0, 0, 15, 4}, 170, m);
                                 },
                                 [this](int x, int y, uint32_t& c, int& coverage) {
                                     if (!Within(YRect{2, 1, 17, 28}, x, y)) return false;
                                     // Across, 16 columns map one to one; down, the 5 source rows
                                     // repeat, five full times and 3 rows more over the 28.
                                     c = image.At(x - 2, (y - 1) % 5);
                                     coverage = 170;
                                     return true;
                                 }});
        list.push_back(Primitive{"stretch down",
                                 [this](YDrawer& d, YMixingMode m) {
                                     d.StretchBltV(YRect{1, 2, 38, 17}, &image, YRect{0, 0, 4, 15}, 170, m);
                                 },
                                 [this](int x, int y, uint32_t& c, int& coverage) {
                                     if (!Within(YRect{1, 2, 38, 17}, x, y)) return false;
                                     // The same with the axes exchanged: 5 source columns repeat
                                     // over 38, and the 16 rows map one to one.
                                     c = image.At((x - 1) % 5, y - 2);
                                     coverage = 170;
                                     return true;
                                 }});
        return list;
    }

    YFont font;
    YAlphaMask mask;
    YBitmap image = VariedSource(16, 16);
    YBitmap knob = VariedSource(17, 17);
};

// Mode 12 has to be settled here, as Plotted has no entry for it. An opaque fill in mode 1 joins
// it because the fill writes the alpha byte too, while a plot would keep the destination's.
// Without copyWritesWord the alpha is scaled: colour alpha 128 under coverage 200 gives 129 * 200
// >> 8 = 100.
uint32_t ExpectedPixel(const Primitive& p, int mode, uint32_t dest, uint32_t colour, int coverage) {
    if (mode == 12 || (mode == 1 && p.opaqueBlendCopies && colour >> 24 == 255))
        return p.copyWritesWord
                   ? colour
                   : (colour & 0x00FFFFFFu) | ((((colour >> 24) + 1) * uint32_t(coverage)) >> 8) << 24;
    return Plotted(mode, dest, colour, coverage);
}

// Each call paints the same picture, so separately made bitmaps start out equal.
YBitmap Background() {
    YBitmap bitmap(kWidth, kHeight);
    PaintGradient(bitmap);
    return bitmap;
}

} // namespace YDrawerPrimitiveTestsDetail

using namespace YDrawerPrimitiveTestsDetail;

// Every primitive in each of the 26 modes writes, pixel for pixel, what
// PlotPixel of that mode writes for its colour and coverage (the formulas
// themselves are checked against the plain table elsewhere), and leaves
// every other pixel alone.
TEST(YDrawerPrimitiveTests, EveryInstanceWritesWhatPlotPixelOfItsModeWrites) {
    Fixtures fixtures;
    for (const Primitive& p : fixtures.All())
        for (int mode = 1; mode <= 26; ++mode) {
            const YBitmap before = Background();
            YBitmap bitmap = Background(), expected = Background();
            YDrawerToYBitmap drawer(&bitmap);
            p.draw(drawer, YMixingMode(mode));
            int touched = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    uint32_t colour;
                    int coverage;
                    // This check must come first: colour and coverage have no value until the
                    // model returns true.
                    if (!p.under(x, y, colour, coverage)) continue;
                    ++touched;
                    expected.At(x, y) = ExpectedPixel(p, mode, before.At(x, y), colour, coverage);
                }
            // Without this, a primitive that draws nothing, such as text with an empty probe,
            // would pass by comparing two untouched backgrounds.
            ASSERT_GT(touched, 3) << p.name;
            // The whole bitmap is compared, so a stray write outside the shape fails as well.
            ASSERT_EQ(FirstDifference(bitmap, expected), "") << p.name << " in " << Name(mode);
        }
}

// A clip rectangle hides pixels and never changes one it shows. Lines are
// the exception the drawing rules make: their end points move onto the clip
// border, so they only stay inside it.
TEST(YDrawerPrimitiveTests, ClippingNeverChangesAVisiblePixel) {
    Fixtures fixtures;
    // Among these are a single pixel, a strip two columns wide and a rectangle reaching beyond the
    // bitmap on three sides.
    const YRect clips[] = {{5, 6, 17, 20},   {0, 0, 9, 29},    {20, 10, 39, 29},
                           {11, 11, 11, 11}, {-5, -5, 3, 200}, {13, 0, 14, 29}};
    // The modes take different routes: 1 mixes channels, 7 goes through HSV, 12 copies, 13 also
    // changes alpha and 26 divides by a value that depends on the source.
    for (const Primitive& p : fixtures.All())
        for (int mode : {1, 7, 12, 13, 26}) {
            YBitmap whole = Background();
            YDrawerToYBitmap wholeDrawer(&whole);
            p.draw(wholeDrawer, YMixingMode(mode));
            for (const YRect& clip : clips) {
                const YBitmap before = Background();
                // Each clip starts from a fresh background; blending over the previous result
                // would differ even where the clip works.
                YBitmap cut = Background();
                YDrawerToYBitmap drawer(&cut);
                drawer.SetClipRect(clip);
                p.draw(drawer, YMixingMode(mode));
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        const bool visible = Within(clip, x, y);
                        if (!visible) {
                            // This half holds for lines too: wherever their ends move, nothing may
                            // appear outside the clip.
                            ASSERT_EQ(cut.At(x, y), before.At(x, y))
                                << p.name << " outside at " << x << "," << y;
                        } else if (!p.clipMovesTheShape) {
                            // A gradient, pattern or stretch that started counting at the clip's
                            // edge instead of the shape's own would fail here.
                            ASSERT_EQ(cut.At(x, y), whole.At(x, y))
                                << p.name << " in " << Name(mode) << " at " << x << "," << y << " clip "
                                << clip.x1 << "," << clip.y1 << "," << clip.x2 << "," << clip.y2;
                        }
                    }
            }
        }
}

// Hostile arguments draw nothing or a clipped result, at once, and read and
// write only inside the bitmaps (the sanitizer build checks the accesses).
TEST(YDrawerPrimitiveTests, HostileArgumentsStayInsideTheBitmapAndEndQuickly) {
    Fixtures fixtures;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    // The width of huge needs 33 bits. The extent of billion still fits in 32, but its product
    // with 255 in a gradient step does not.
    const YRect huge{kMin, kMin, kMax, kMax}, billion{-1000000000, -1000000000, 1000000000, 1000000000};
    const YRect reversed{9, 9, 2, 2};
    // These are a source of one pixel, one without any size, one with only a size announced and
    // one with indexed pixels; a null pointer joins them in the list below.
    YBitmap one(1, 1), empty, pending, indexed;
    pending.SetPendingSize(50, 50);
    indexed.CreateIndexed(8, 8);
    const YBitmap* const sources[] = {&fixtures.image, &one, &empty, &pending, &indexed, nullptr};
    // Two of these touch the 16 by 16 image in one corner pixel only: (0, 0) for the fourth and
    // (15, 15) for the fifth.
    const YRect sourceRects[] = {huge, billion, reversed, {-5, -5, 0, 0}, {15, 15, 40, 40}, {0, 0, 0, 0}};
    const YMixingMode modes[] = {YMixingMode::AlphaBlend, YMixingMode::Copy, YMixingMode::Color,
                                 YMixingMode::Overlay};

    // The clock starts after the fixtures are built, so loading the font does not count.
    const auto start = std::chrono::steady_clock::now();
    YBitmap target(16, 16);
    YDrawerToYBitmap drawer(&target);
    // The last clip lies wholly outside the 16 by 16 target and leaves nothing to draw.
    for (const YRect& clip : {YRect{0, 0, 15, 15}, YRect{3, 3, 3, 3}, YRect{20, 20, 30, 30}})
        for (YMixingMode mode : modes) {
            drawer.SetClipRect(clip);
            for (const YRect& r :
                 {huge, billion, reversed, YRect{kMax, kMax, kMax, kMax}, YRect{kMin, 0, kMin, 5}}) {
                drawer.FillRectangle(r, 0x80402010u, mode);
                drawer.FillRectangleGradient(r, 0x80402010u, 0x20FFFFFFu, 1, mode);
                drawer.FillRectangleGradient(r, 0x80402010u, 0x20FFFFFFu, 0, mode);
                drawer.Rectangle(r, 0x80402010u, mode);
                // Offsets at the ends of the 32-bit range overflow if they are added to a
                // coordinate in 32 bits; the next call uses a small negative offset, where part of
                // the mask can still show.
                drawer.AlphaMask(r, &fixtures.mask, YPoint{kMin, kMax}, 0x80402010u, mode);
                drawer.AlphaMask(r, &fixtures.mask, YPoint{-3, -4}, 0x80402010u, mode);
                drawer.AlignedTextOut(&fixtures.font, r, YString::Static("Ostrel 0.0 dB"), 0x03, 0x80402010u,
                                      mode);
                for (const YBitmap* source : sources) {
                    drawer.BitBlt(r, source, YPoint{kMin, kMin}, 128, mode);
                    drawer.BitBlt(r, source, YPoint{kMax, 0}, 128, mode);
                    drawer.BitBlt(r, source, YPoint{-7, 3}, 128, mode);
                    for (const YRect& s : sourceRects) {
                        drawer.PatBlt(r, source, s, 128, mode);
                        drawer.StretchBlt(r, source, s, 128, mode);
                        // Many of the r lie off the target or cover it absurdly, so this fixed
                        // rectangle tries the same source rectangles at an ordinary size.
                        drawer.StretchBlt(YRect{2, 2, 9, 9}, source, s, 128, mode);
                        drawer.StretchBltH(r, source, s, 128, mode);
                        drawer.StretchBltV(r, source, s, 128, mode);
                        drawer.StretchBltH(YRect{0, 0, 15, 15}, source, s, 128, mode);
                        drawer.StretchBltV(YRect{0, 0, 15, 15}, source, s, 128, mode);
                        // Besides NaN and infinity, 1e30 is finite but far beyond any usual angle.
                        for (float angle : {0.5f, float(kNaN), float(kInf), 1e30f}) {
                            drawer.RotatedBlt(r, source, s, angle, 128, mode);
                            drawer.RotatedBlt(YRect{1, 1, 14, 14}, source, s, angle, 128, mode);
                        }
                        for (double angle : {kNaN, -kInf, 1.0, 1e300}) {
                            // The odd angle is tried in each of the two angle arguments in turn; 3
                            // pi is more than a full turn.
                            drawer.StretchBltArc(r, source, s, angle, 3 * kPi, 128, mode);
                            drawer.StretchBltArc(YRect{1, 1, 14, 14}, source, s, 0, angle, 128, mode);
                        }
                    }
                }
            }
            const YLinePen pen{0x80402010u, 3, mode};
            for (const YPoint p :
                 {YPoint{kMin, kMin}, YPoint{kMax, kMax}, YPoint{kMin, kMax}, YPoint{7, 7}}) {
                drawer.Line(p, YPoint{kMax, kMin}, pen);
                // The pen stays where the last call left it and EndLine is not called, so the
                // sequence runs on through the following modes and clips.
                drawer.LineTo(p, pen);
            }
            for (const YPointF p : {YPointF{kNaN, 1}, YPointF{kInf, -kInf}, YPointF{1e300, -1e300},
                                    YPointF{-1e18, 7.5}, YPointF{3.25, 1e18}, YPointF{5.5, 5.5}}) {
                // The values near 1e300 are finite, but products of two of them overflow to
                // infinity during clipping.
                drawer.LineF(p, YPointF{-1e300, 1e300}, pen);
                drawer.LineF(p, YPointF{8.0, 8.0}, pen);
                drawer.LineToF(p, pen);
            }
        }
    // The limit is generous on purpose: it is there to catch loops that walk the unclipped extent,
    // such as two billion columns, not to measure speed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

    // A drawer whose target has no 32-bit pixels draws nothing anywhere.
    for (YBitmap* bare : {&empty, &pending, &indexed}) {
        YDrawerToYBitmap nothing(bare);
        for (YMixingMode mode : modes) {
            nothing.FillRectangle(YRect{0, 0, 5, 5}, 0x80402010u, mode);
            nothing.Rectangle(YRect{0, 0, 5, 5}, 0x80402010u, mode);
            nothing.BitBlt(YRect{0, 0, 5, 5}, &fixtures.image, YPoint{}, 128, mode);
            nothing.PatBlt(YRect{0, 0, 5, 5}, &fixtures.image, YRect{0, 0, 3, 3}, 128, mode);
            nothing.AlphaMask(YRect{0, 0, 5, 5}, &fixtures.mask, YPoint{}, 0x80402010u, mode);
            nothing.StretchBlt(YRect{0, 0, 5, 5}, &fixtures.image, YRect{0, 0, 3, 3}, 128, mode);
            nothing.RotatedBlt(YRect{0, 0, 5, 5}, &fixtures.image, YRect{0, 0, 3, 3}, 1.0f, 128, mode);
            nothing.StretchBltArc(YRect{0, 0, 5, 5}, &fixtures.image, YRect{0, 0, 3, 3}, 0, 6, 128, mode);
            nothing.AlignedTextOut(&fixtures.font, YRect{0, 0, 40, 20}, YString::Static("dB"), 0, 0x80402010u,
                                   mode);
            nothing.Line(YPoint{0, 0}, YPoint{5, 5}, YLinePen{0x80402010u, 1, mode});
            nothing.LineF(YPointF{0, 0}, YPointF{5, 5}, YLinePen{0x80402010u, 1, mode});
        }
    }
    // Drawing must not cause the announced size to be turned into real pixels.
    EXPECT_FALSE(pending.HasPixels());
}
