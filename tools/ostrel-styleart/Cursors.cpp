// The sixteen mouse-cursor pictures: 64 x 64 pixels standing for 32 x 32
// logical ones, a dark body with a light outline so that they show on every
// background, each placed so that its hot spot is where the style says.
#include <algorithm>
#include <cmath>

#include "StyleArt.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// x, y is the arrow's tip and s scales the shape away from it, so the tip stays put at any size.
// At s = 1 the arrow reaches 24 to the right and 39 down.
void ArrowBody(StyleCanvas& c, double x, double y, double s) {
    c.Polygon({x, y, x, y + 34 * s, x + 8 * s, y + 26.5 * s, x + 14 * s, y + 39 * s, x + 19.5 * s,
               y + 36.5 * s, x + 13.5 * s, y + 24.5 * s, x + 24 * s, y + 24 * s});
}

// cx, cy is the middle and half the distance from there to each tip. The angle is in degrees,
// counter-clockwise on the screen.
void DoubleArrow(StyleCanvas& c, double cx, double cy, double angle, double half) {
    // u runs along the arrow and v across it; uy is negated because y grows downwards. At 90
    // degrees u is (0, -1), straight up.
    const double a = angle * kPi / 180, ux = std::cos(a), uy = -std::sin(a), vx = -uy, vy = ux;
    const auto at = [&](double u, double v) { return std::pair{cx + u * ux + v * vx, cy + u * uy + v * vy}; };
    // The shaft ends 6 short of each tip, inside the 10-unit heads, so its thick ends do not blunt
    // the points.
    const auto [x1, y1] = at(-half + 6, 0);
    const auto [x2, y2] = at(half - 6, 0);
    c.Stroke({x1, y1, x2, y2}, 4.5);
    for (const double end : {half, -half}) {
        // d turns the second head round: each base lies 10 back towards the middle and 8 to either
        // side.
        const double d = end > 0 ? 1 : -1;
        const auto [tx, ty] = at(end, 0);
        const auto [ax, ay] = at(end - d * 10, 8);
        const auto [bx, by] = at(end - d * 10, -8);
        c.Polygon({tx, ty, ax, ay, bx, by});
    }
}

// The shapes overlap and merge into one silhouette. DrawCursor outlines the finished mask, so the
// joints between fingers, palm and thumb show no lines.
void Hand(StyleCanvas& c, double x, double y, bool pointing) {
    // x, y: the tip of the index finger (pointing) or the palm's centre.
    if (pointing) {
        c.RoundRect(x - 3.5, y, x + 3.5, y + 24, 3.5);
        for (int32_t i = 0; i < 3; ++i) c.RoundRect(x + 3 + i * 6, y + 11 + i, x + 9 + i * 6, y + 26, 3);
        c.RoundRect(x - 3.5, y + 18, x + 21, y + 36, 6);
        c.Polygon({x - 3, y + 30, x - 11, y + 20, x - 8, y + 17, x + 1, y + 24});
    } else {
        // Fingers 6 wide at steps of 6.5 leave half a unit between them; their lower ends run into
        // the palm, which starts at y - 4.
        for (int32_t i = 0; i < 4; ++i) c.RoundRect(x - 12 + i * 6.5, y - 12, x - 6 + i * 6.5, y + 2, 3);
        c.RoundRect(x - 12.5, y - 4, x + 14, y + 14, 6);
        c.Polygon({x - 12, y + 8, x - 19, y - 1, x - 16, y - 4, x - 8, y + 2});
    }
}

void Pencil(StyleCanvas& c, double tipX, double tipY, bool eraserFirst) {
    // With -45 degrees u points down and to the right, so the pencil extends that way from the end
    // at tipX, tipY, which is at u = 0.
    const double a = -45 * kPi / 180, ux = std::cos(a), uy = -std::sin(a), vx = -uy, vy = ux;
    const auto at = [&](double u, double v) {
        return std::pair{tipX + u * ux + v * vx, tipY + u * uy + v * vy};
    };
    std::vector<double> body;
    for (const auto& [u, v] :
         {std::pair{8.0, -5.0}, std::pair{38.0, -5.0}, std::pair{38.0, 5.0}, std::pair{8.0, 5.0}}) {
        const auto [px, py] = at(u, v);
        body.push_back(px);
        body.push_back(py);
    }
    c.Polygon(body);
    if (eraserFirst) {
        const auto [e1x, e1y] = at(0, -5);
        const auto [e2x, e2y] = at(9, -5);
        const auto [e3x, e3y] = at(9, 5);
        const auto [e4x, e4y] = at(0, 5);
        c.Polygon({e1x, e1y, e2x, e2y, e3x, e3y, e4x, e4y});
        const auto [g1x, g1y] = at(9.5, -6);
        const auto [g2x, g2y] = at(9.5, 6);
        // This stroke cuts a slit where eraser and body overlap. DrawCursor's outline then fills
        // it, so it shows as a light line.
        c.Stroke({g1x, g1y, g2x, g2y}, 1.5, false, true);
    } else {
        const auto [t1x, t1y] = at(0, 0);
        const auto [t2x, t2y] = at(9, -5);
        const auto [t3x, t3y] = at(9, 5);
        c.Polygon({t1x, t1y, t2x, t2y, t3x, t3y});
    }
}

// The coordinates place each picture's hot spot, so moving a shape means moving the spot the style
// gives for it. Kind 13 draws nothing and ends as a fully transparent picture; 14, 15 and any
// other unlisted value take the default.
void Body(StyleCanvas& c, int32_t kind) {
    switch (kind) {
    case 0:
        ArrowBody(c, 1, 1, 1);
        break;
    case 1: // hourglass around 14, 22
        c.Rect(3, 4, 25, 7.5);
        c.Rect(3, 36.5, 25, 40);
        c.Polygon({6, 7, 22, 7, 22, 11, 15.5, 22, 22, 33, 22, 37, 6, 37, 6, 33, 12.5, 22, 6, 11});
        break;
    case 2: // crosshair in a circle around 25, 22
        c.Ring(25, 22, 12, 3.5);
        // The four arms stop 5 units from the centre, which leaves the point aimed at uncovered.
        c.Stroke({25, 4, 25, 17}, 3.5);
        c.Stroke({25, 27, 25, 40}, 3.5);
        c.Stroke({7, 22, 20, 22}, 3.5);
        c.Stroke({30, 22, 43, 22}, 3.5);
        break;
    case 3: // I-beam around 13, 19
        c.Stroke({13, 4, 13, 34}, 3.5);
        c.Stroke({6, 3, 9, 3, 13, 6, 17, 3, 20, 3}, 3);
        c.Stroke({6, 35, 9, 35, 13, 32, 17, 35, 20, 35}, 3);
        break;
    case 4:
        Hand(c, 19, 1, true);
        break;
    case 5: // forbidden sign around 25, 18
        c.Ring(25, 18, 13, 5);
        // The bar's ends lie 12.7 from the centre, on the ring of radius 13.
        c.Stroke({16, 27, 34, 9}, 5);
        break;
    case 6:
        Pencil(c, 8, 0, false);
        break;
    case 7:
        Pencil(c, 14, 5, true);
        break;
    case 8: // arrow with a dashed rectangle
        ArrowBody(c, 10, 0, 0.8);
        for (int32_t i = 0; i < 4; ++i) {
            c.Rect(22 + i * 7, 30, 26 + i * 7, 32.5);
            c.Rect(22 + i * 7, 49, 26 + i * 7, 51.5);
        }
        for (int32_t i = 0; i < 3; ++i) {
            c.Rect(19.5, 33 + i * 6.5, 22, 37 + i * 6.5);
            c.Rect(48, 33 + i * 6.5, 50.5, 37 + i * 6.5);
        }
        break;
    case 9:
        Hand(c, 35, 33, false);
        break;
    case 10:
        DoubleArrow(c, 30, 18, -45, 14);
        break;
    case 11:
        DoubleArrow(c, 30, 23, 90, 19);
        break;
    case 12:
        DoubleArrow(c, 36, 16, 0, 19);
        break;
    case 13:
        break;
    default: // arrow with a menu symbol
        ArrowBody(c, 1, 1, 1);
        c.RoundRect(26, 30, 46, 46, 2);
        for (double y : {34.0, 38.0, 42.0}) c.Stroke({30, y, 42, y}, 1.8, false, true);
        break;
    }
}

} // namespace

void DrawCursor(YBitmap& bitmap, int32_t kind) {
    StyleCanvas canvas(64, 4, 64.0);
    Body(canvas, kind);
    YAlphaMask body;
    canvas.ToMask(body);
    // The outline: the body grown by two pixels, soft at its edge.
    YAlphaMask outline;
    // The grown shape needs a mask of its own: written back into body, new values would be grown
    // again by the pixels that follow.
    outline.Create(64, 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            int32_t best = 0;
            // A reach of 3 is enough, since the weight below is 0 from distance 3 on.
            for (int32_t dy = -3; dy <= 3; ++dy)
                for (int32_t dx = -3; dx <= 3; ++dx) {
                    const int32_t u = x + dx, v = y + dy;
                    if (u < 0 || v < 0 || u >= 64 || v >= 64) continue;
                    const double d = std::hypot(dx, dy);
                    // Full weight up to distance 2, then a fall to 0 at 3. A solid pixel at offset
                    // 1, 2 is 2.236 away, weighs 0.764 and gives 194. At distance 0 the weight is
                    // 1, so the outline is never below the body.
                    const double weight = std::clamp(3.0 - d, 0.0, 1.0);
                    best = std::max(best, int32_t(body.At(u, v) * weight));
                }
            outline.At(x, y) = uint8_t(best);
        }
    bitmap.Create(64, 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const uint32_t b = body.At(x, y), o = outline.At(x, y);
            // Dark grey body over a white outline.
            const uint32_t grey = (255 * (255 - b) + 0x20 * b) / 255;
            const uint32_t a = std::max(b, o);
            // The grey is not multiplied by the alpha: an outline pixel of 194 with no body
            // becomes 0xC2FFFFFF. Body 128 gives grey 143, between white and 0x20.
            bitmap.At(x, y) = a == 0 ? 0 : (a << 24 | grey << 16 | grey << 8 | grey);
        }
}
