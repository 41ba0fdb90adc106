/*
 * Builds a picture in two stages, with a fine bitmap holding the coverage of the pending shapes
 * and a picture bitmap holding the finished colours. The curved and straight shapes are turned
 * into polygons that Fill draws on the fine grid, while texts are drawn there as glyphs. Coverage
 * gathers over several calls until Paint or PaintGradient hands a colour to Compose, which
 * averages it into the picture and empties it. The dirty rectangle links the two stages: drawing
 * widens it, and Compose visits and clears nothing outside it. Shapes therefore need a paint call
 * after them to appear, and those sharing one paint merge into a single layer.
 */
#include "ArtCanvas.h"

#include <algorithm>
#include <cmath>

#include "core/YArray.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "io/streams/YFileStream.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kOn = 0xFFFFFFFFu;
// Opaque black rather than zero, because erasing draws with AlphaBlend: a colour of zero alpha
// would leave the old coverage in place.
constexpr uint32_t kOff = 0xFF000000u;

uint32_t Channel(uint32_t c, int shift) {
    return (c >> shift) & 0xFF;
}

} // namespace

// Blends all four channels, alpha included, and clamps the result, so a t outside 0..1 cannot
// spill into the next channel. Black to white at t 0.5 gives 127.5, rounded to 128 in each colour
// channel.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double v = Channel(a, shift) * (1 - t) + Channel(b, shift) * t;
        out |= uint32_t(std::clamp(std::lround(v), 0L, 255L)) << shift;
    }
    return out;
}

// Replaces the colour's own alpha instead of multiplying it: 0.5 gives 128 whatever the top byte
// was.
uint32_t WithAlpha(uint32_t colour, double alpha) {
    return (colour & 0x00FFFFFFu) | uint32_t(std::clamp(std::lround(alpha * 255), 0L, 255L)) << 24;
}

// The pixel size is rounded once here, and the fine grid is made from the rounded size, so each
// picture pixel owns exactly s by s samples. 101 units at scale 0.5 make 51 pixels, or 204 samples
// at s = 4.
ArtCanvas::ArtCanvas(int32_t unitsWide, int32_t unitsHigh, int32_t s, double pictureScale)
    : unitWidth(unitsWide), unitHeight(unitsHigh), scale(pictureScale),
      width(int32_t(std::lround(unitsWide * pictureScale))),
      height(int32_t(std::lround(unitsHigh * pictureScale))), supersample(s) {
    const int32_t w = width, h = height;
    fine.Create(w * s, h * s);
    fine.Fill(&kOff);
    picture.Create(w, h);
    const uint32_t clear = 0;
    picture.Fill(&clear);
    // An empty rectangle, first edge past the last: Compose's loops then run zero times, and the
    // first Touch takes over its shape's bounds.
    dirtyX1 = w;
    dirtyY1 = h;
    dirtyX2 = -1;
    dirtyY2 = -1;
}

void ArtCanvas::Touch(double x1, double y1, double x2, double y2) {
    dirtyX1 = std::clamp(std::min(dirtyX1, int32_t(std::floor(x1)) - 1), 0, width);
    dirtyY1 = std::clamp(std::min(dirtyY1, int32_t(std::floor(y1)) - 1), 0, height);
    dirtyX2 = std::clamp(std::max(dirtyX2, int32_t(std::ceil(x2)) + 1), -1, width - 1);
    dirtyY2 = std::clamp(std::max(dirtyY2, int32_t(std::ceil(y2)) + 1), -1, height - 1);
}

// Scales units twice: to picture pixels for the bounds, then to fine samples for the drawer. Unit
// 10 at scale 0.5 and supersample 4 is pixel 5, sample 20. An odd last number is ignored.
void ArtCanvas::Fill(const std::vector<double>& xy, bool erase) {
    YAlignedArray<YPointF, 32> points;
    double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        const double x = xy[i] * scale, y = xy[i + 1] * scale;
        points.Add(YPointF{x * supersample, y * supersample});
        x1 = std::min(x1, x);
        x2 = std::max(x2, x);
        y1 = std::min(y1, y);
        y2 = std::max(y2, y);
    }
    // Erasing adds no coverage, so the rectangle need not grow. With no points the starting bounds
    // leave it unchanged.
    if (!erase) Touch(x1, y1, x2, y2);
    YDrawerToYBitmap drawer(&fine);
    drawer.FillPolygonF(points, erase ? kOff : kOn, YMixingMode::AlphaBlend, YPoint{});
}

void ArtCanvas::Polygon(const std::vector<double>& xy, bool erase) {
    Fill(xy, erase);
}

void ArtCanvas::Disc(double x, double y, double radius, bool erase) {
    std::vector<double> xy;
    // Four sides per unit of radius within limits: radius 6 or less gives 24 sides, radius 50
    // gives 200.
    const int32_t steps = std::clamp(int32_t(radius * 4), 24, 720);
    for (int32_t i = 0; i < steps; ++i) {
        const double a = 2 * kPi * i / steps;
        xy.push_back(x + radius * std::cos(a));
        xy.push_back(y + radius * std::sin(a));
    }
    Fill(xy, erase);
}

void ArtCanvas::Ring(double x, double y, double radius, double w) {
    Disc(x, y, radius + w / 2);
    // The hole also removes unpainted coverage of earlier shapes inside it, so paint those before
    // calling Ring.
    Disc(x, y, std::max(0.0, radius - w / 2), true);
}

void ArtCanvas::Arc(double x, double y, double radius, double a0, double a1, double w) {
    if (std::abs(a1 - a0) < 1e-6) return;
    const double ro = radius + w / 2, ri = std::max(0.0, radius - w / 2);
    // A quarter circle of radius 100 gets 150 pieces. Each is a quadrilateral running along the
    // outer edge and back along the inner one; y is subtracted because rows grow downwards.
    const int32_t steps = std::max(4, int32_t(std::abs(a1 - a0) * radius / 60));
    for (int32_t i = 0; i < steps; ++i) {
        const double b0 = (a0 + (a1 - a0) * i / steps) * kPi / 180,
                     b1 = (a0 + (a1 - a0) * (i + 1) / steps) * kPi / 180;
        Fill({x + ro * std::cos(b0), y - ro * std::sin(b0), x + ro * std::cos(b1), y - ro * std::sin(b1),
              x + ri * std::cos(b1), y - ri * std::sin(b1), x + ri * std::cos(b0), y - ri * std::sin(b0)},
             false);
    }
    for (const double a : {a0, a1})
        Disc(x + radius * std::cos(a * kPi / 180), y - radius * std::sin(a * kPi / 180), w / 2);
}

void ArtCanvas::Rect(double x1, double y1, double x2, double y2, bool erase) {
    Fill({x1, y1, x2, y1, x2, y2, x1, y2}, erase);
}

void ArtCanvas::RoundRect(double x1, double y1, double x2, double y2, double r, bool erase) {
    // Holds the radius to half the shorter side so corners cannot overlap: a 10 by 4 box asked for
    // 3 gets 2.
    r = std::min({r, (x2 - x1) / 2, (y2 - y1) / 2});
    std::vector<double> xy;
    const double cx[4] = {x2 - r, x1 + r, x1 + r, x2 - r}, cy[4] = {y1 + r, y1 + r, y2 - r, y2 - r};
    // Corners run top right, top left, bottom left, bottom right, 13 points each in 7.5 degree
    // steps. Each starts at the angle where the last ended, so joining the points draws the
    // straight sides too.
    for (int32_t corner = 0; corner < 4; ++corner)
        for (int32_t i = 0; i <= 12; ++i) {
            const double a = (corner * 90 + i * 7.5) * kPi / 180;
            xy.push_back(cx[corner] + r * std::cos(a));
            xy.push_back(cy[corner] - r * std::sin(a));
        }
    Fill(xy, erase);
}

void ArtCanvas::Stroke(const std::vector<double>& xy, double w) {
    const size_t n = xy.size() / 2;
    const double h = w / 2;
    for (size_t i = 0; i + 1 < n; ++i) {
        const double x1 = xy[2 * i], y1 = xy[2 * i + 1], x2 = xy[2 * i + 2], y2 = xy[2 * i + 3];
        const double length = std::hypot(x2 - x1, y2 - y1);
        // Repeated points have no direction and would divide by zero; the discs below still cover
        // them, and a single point becomes a dot.
        if (length > 1e-9) {
            const double nx = -(y2 - y1) / length * h, ny = (x2 - x1) / length * h;
            Fill({x1 + nx, y1 + ny, x2 + nx, y2 + ny, x2 - nx, y2 - ny, x1 - nx, y1 - ny}, false);
        }
    }
    for (size_t i = 0; i < n; ++i) Disc(xy[2 * i], xy[2 * i + 1], h);
}

void ArtCanvas::Text(const Face& face, double x1, double y1, double x2, double y2, const std::string& text,
                     uint8_t align) {
    // Only at scale 1 do units equal picture pixels, which the unscaled box and Touch call below
    // rely on.
    if (scale != 1) {
        HintedText(face, x1 * scale, y1 * scale, x2 * scale, y2 * scale, text, align);
        return;
    }
    // The face is loaded at the fine grid's size, so glyphs are filtered as shapes are.
    YFont font;
    {
        YFileStream file(YString::FromUtf8(face.path.c_str()), YFileStream::kRead);
        font.LoadFromStream(file, false, false, face.height * supersample, 0);
    }
    font.letterSpacing = int32_t(std::lround(face.spacing * supersample * 64));
    Touch(x1, y1, x2, y2);
    YDrawerToYBitmap drawer(&fine);
    drawer.AlignedTextOut(&font,
                          YRect{int32_t(x1 * supersample), int32_t(y1 * supersample),
                                int32_t(x2 * supersample) - 1, int32_t(y2 * supersample) - 1},
                          YString::FromUtf8(text.c_str()), align | YTextAlign::kSingleLine, kOn,
                          YMixingMode::AlphaBlend);
}

// The box arrives already in picture pixels, but the face is still in units and is scaled here. A
// height of 16 at scale 0.5 would be 8 and is raised to 9, unless the face sets its own minimum;
// the letter spacing is not raised with it.
void ArtCanvas::HintedText(const Face& face, double x1, double y1, double x2, double y2,
                           const std::string& text, uint8_t align) {
    // Drawn at the picture's own pixels, where the hinter puts stems and
    // edges on whole pixels; each pixel's coverage fills its block of the
    // fine grid, which the filter gives back unchanged.
    YFont font;
    {
        YFileStream file(YString::FromUtf8(face.path.c_str()), YFileStream::kRead);
        font.LoadFromStream(
            file, false, false,
            std::max(face.height * scale, face.smallest > 0 ? face.smallest : kSmallestTextPixels), 0);
    }
    font.letterSpacing = int32_t(std::lround(face.spacing * scale * 64));
    const YRect box{int32_t(std::lround(x1)), int32_t(std::lround(y1)), int32_t(std::lround(x2)) - 1,
                    int32_t(std::lround(y2)) - 1};
    YBitmap glyphs(width, height);
    glyphs.Fill(&kOff);
    YDrawerToYBitmap drawer(&glyphs);
    drawer.AlignedTextOut(&font, box, YString::FromUtf8(text.c_str()), align | YTextAlign::kSingleLine, kOn,
                          YMixingMode::AlphaBlend);
    const int32_t s = supersample;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t c = Channel(glyphs.At(x, y), 16);
            if (c == 0) continue;
            Touch(x, y, x, y);
            for (int32_t v = 0; v < s; ++v) {
                uint32_t* row = &fine.At(x * s, y * s + v);
                // Keeps the larger coverage, so text joins shapes still waiting for the same paint
                // instead of cutting into them.
                for (int32_t u = 0; u < s; ++u)
                    if (Channel(row[u], 16) < c) row[u] = kOff | c << 16 | c << 8 | c;
            }
        }
}

template <class ColourAt> void ArtCanvas::Compose(ColourAt colourAt) {
    const int32_t s = supersample;
    for (int32_t y = dirtyY1; y <= dirtyY2; ++y)
        for (int32_t x = dirtyX1; x <= dirtyX2; ++x) {
            uint32_t sum = 0;
            for (int32_t v = 0; v < s; ++v) {
                uint32_t* row = &fine.At(x * s, y * s + v);
                for (int32_t u = 0; u < s; ++u) {
                    sum += (row[u] >> 16) & 0xFF;
                    // Cleared while being read, leaving the grid empty for the next shape.
                    row[u] = kOff;
                }
            }
            if (sum == 0) continue;
            const uint32_t colour = colourAt(y);
            // Coverage as a share of full, times the colour's alpha: 8 of 16 samples lit sum to
            // 2040, and an opaque colour gets 0.5.
            const double sa = double(colour >> 24) / 255 * sum / (255.0 * s * s);
            uint32_t& d = picture.At(x, y);
            const double da = double(d >> 24) / 255;
            const double oa = sa + da * (1 - sa);
            uint32_t out = uint32_t(std::lround(oa * 255)) << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                // Dividing by the resulting alpha keeps colours straight: over an empty pixel the
                // half-covered edge keeps the full paint colour, with only its alpha halved.
                const double c = (Channel(colour, shift) * sa + Channel(d, shift) * da * (1 - sa)) / oa;
                out |= uint32_t(std::clamp(std::lround(c), 0L, 255L)) << shift;
            }
            d = out;
        }
    dirtyX1 = width;
    dirtyY1 = height;
    dirtyX2 = -1;
    dirtyY2 = -1;
}

void ArtCanvas::Paint(uint32_t colour) {
    Compose([colour](int32_t) { return colour; });
}

void ArtCanvas::PaintGradient(uint32_t top, uint32_t bottom, double y1, double y2) {
    const double from = y1 * scale, to = y2 * scale;
    Compose([=](int32_t y) {
        // Sampled at the row's centre: over 0..10 at scale 1, row 0 gets 0.05 and row 9 gets 0.95.
        // Rows outside the span take the end colours, and the least divisor of 1 covers a span of
        // no height.
        return Mix(top, bottom, std::clamp((y + 0.5 - from) / std::max(1.0, to - from), 0.0, 1.0));
    });
}
