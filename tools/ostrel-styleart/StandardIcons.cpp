// The standard icon set, drawn for this style in a 26-unit grid: strokes of
// 2.4 units, shapes inside 3..23, so that the 13-pixel set keeps one-pixel
// lines.
#include <cmath>
#include <string>

#include "StyleArt.h"
#include "gui/core/YStandardIcons.h"

namespace {

// At 13 pixels the grid is halved, and this stroke comes out 1.2 pixels wide.
constexpr double W = 2.4;
constexpr double kPi = 3.14159265358979323846;

using C = StyleCanvas;

// size is both the depth and half the height: at angle 0 and size 8 the stroke runs from 9, 5 to
// the point at 17, 13 and back to 9, 21.
void Chevron(C& c, double angle, double size, double width) {
    // Pointing right at angle 0, centred on 13,13.
    const double a = angle * kPi / 180, ca = std::cos(a), sa = std::sin(a);
    // Turns a point counter-clockwise about the centre, then flips y, which grows downwards on the
    // canvas. At 90 degrees the point 4, 0 lands on 13, 9, above the centre.
    const auto p = [&](double x, double y, std::vector<double>& out) {
        out.push_back(13 + x * ca - y * sa);
        out.push_back(13 - (x * sa + y * ca));
    };
    std::vector<double> xy;
    p(-size / 2, size, xy);
    p(size / 2, 0, xy);
    p(-size / 2, -size, xy);
    c.Stroke(xy, width);
}

// The tip lies size from the centre and the base 0.6 of size behind it. At angle 0 and size 8 that
// is a tip at 21, 13 and a base at x = 8.2. Angles turn as in Chevron.
void Triangle(C& c, double angle, double size) {
    const double a = angle * kPi / 180, ca = std::cos(a), sa = std::sin(a);
    std::vector<double> xy;
    for (const auto& [x, y] :
         {std::pair{size, 0.0}, std::pair{-size * 0.6, size}, std::pair{-size * 0.6, -size}}) {
        xy.push_back(13 + x * ca - y * sa);
        xy.push_back(13 - (x * sa + y * ca));
    }
    c.Polygon(xy);
}

// size is the length of one arm, so 8 spans 5 to 21.
void Plus(C& c, double size) {
    c.Stroke({13 - size, 13, 13 + size, 13}, W + 0.6);
    c.Stroke({13, 13 - size, 13, 13 + size}, W + 0.6);
}

// The defaults draw a centred cross; "mute" passes its own centre and a thinner line to fit the
// cross beside the speaker.
void Cross(C& c, double size, double x = 13, double y = 13, double width = W + 0.4) {
    c.Stroke({x - size, y - size, x + size, y + size}, width);
    c.Stroke({x - size, y + size, x + size, y - size}, width);
}

void Document(C& c) {
    c.Stroke({6, 3, 15, 3, 20, 8, 20, 23, 6, 23}, 2.0, true);
    // The folded corner: it starts and ends on the outline's slanted edge, so the two strokes
    // close a small triangle.
    c.Stroke({15, 3, 15, 8, 20, 8}, 1.8);
}

void Folder(C& c) {
    c.RoundRect(3, 8, 23, 21, 1.5);
    // The tab reaches down to 9, one unit into the body, so the two merge without a seam.
    c.RoundRect(3, 5, 11, 9, 1.2);
}

void Floppy(C& c) {
    c.RoundRect(4, 4, 22, 22, 2);
    // A last argument of true cuts the shape out of what is already drawn, so the order counts:
    // body first, then this opening, then the small solid piece inside it. Drawn before the cut,
    // that piece would be wiped out.
    c.Rect(8, 4, 17, 10, true);
    c.Rect(14, 5, 16, 9);
    c.RoundRect(7.5, 14, 18.5, 21, 1, true);
}

void Tray(C& c) {
    c.Stroke({4, 15, 4, 22, 22, 22, 22, 15}, W);
}

// Opening the lock moves the shackle 4 units to the right and leaves out its left leg, whose end
// then hangs at y = 9, 3 units above the body.
void Padlock(C& c, bool open) {
    c.RoundRect(6, 12, 20, 23, 2);
    // The keyhole, a disc and a slot, is cut out of the body and so has to follow it.
    c.Disc(13, 17, 1.7, true);
    c.Rect(12.3, 17, 13.7, 20.5, true);
    if (open)
        c.Arc(17, 9, 4.5, 0, 180, W);
    else
        c.Arc(13, 9, 4.5, 0, 180, W);
    c.Stroke({open ? 21.5 : 8.5, 9, open ? 21.5 : 8.5, 12}, W);
    if (!open) c.Stroke({17.5, 9, 17.5, 12}, W);
}

// Ten points 36 degrees apart, alternately on the outer and the inner radius, starting at the top.
// The centre is at y = 14 because the lower tips reach less far down than the top one reaches up:
// the star spans 3.5 to 22.5, whose middle is 13.
void Star(C& c, bool full) {
    std::vector<double> xy;
    for (int32_t i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 10.5 : 4.4, a = (90 + i * 36) * kPi / 180;
        xy.push_back(13 + r * std::cos(a));
        xy.push_back(14 - r * std::sin(a));
    }
    if (full)
        c.Polygon(xy);
    else
        c.Stroke(xy, 1.9, true);
}

// A closed curve sampled at 64 points; the last is not a repeat of the first, as the polygon or
// the closed stroke joins them. t = 0 gives the notch at 13, 10.5 and t = pi the lower tip at 13,
// 23.7.
void Heart(C& c, bool full) {
    std::vector<double> xy;
    for (int32_t i = 0; i < 64; ++i) {
        const double t = 2 * kPi * i / 64;
        const double x = 16 * std::pow(std::sin(t), 3);
        const double y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        xy.push_back(13 + x * 0.6);
        xy.push_back(13.5 - y * 0.6);
    }
    if (full)
        c.Polygon(xy);
    else
        c.Stroke(xy, 1.9, true);
}

void Thumb(C& c, bool up) {
    const double s = up ? 1 : -1;
    // Mirrors a height about 13 for the thumb pointing down: 4 becomes 22.
    const auto y = [&](double v) { return 13 + s * (v - 13); };
    // The cuff's two heights are written out for each direction because mirroring 12 and 22 would
    // give 14 and 4, with top and bottom exchanged.
    c.RoundRect(3, up ? 12 : 4, 7, up ? 22 : 14, 1);
    c.Polygon({9, y(12), 13, y(4), 15.5, y(5), 14.5, y(11), 21, y(11), 22.5, y(13), 20, y(22), 9, y(22)});
}

// The integer division i / 3 keeps three points in a row on one radius, so a tooth and a gap take
// six points and the 48 points make eight teeth. The hole is cut last.
void Gear(C& c) {
    std::vector<double> xy;
    for (int32_t i = 0; i < 48; ++i) {
        const double a = 2 * kPi * i / 48;
        const double r = (i / 3) % 2 == 0 ? 10.5 : 8;
        xy.push_back(13 + r * std::cos(a + kPi / 16));
        xy.push_back(13 - r * std::sin(a + kPi / 16));
    }
    c.Polygon(xy);
    c.Disc(13, 13, 3.6, true);
}

// The shape ends at x = 14, which leaves the right side free for the cross of "mute" and the arcs
// of "sound".
void Speaker(C& c) {
    c.Polygon({3, 10, 8, 10, 14, 4, 14, 22, 8, 16, 3, 16});
}

void Magnifier(C& c) {
    // The lens is centred on 11, 11, not on the grid's centre; the zoom icons place their signs by
    // that point.
    c.Ring(11, 11, 6.5, W);
    c.Stroke({16, 16, 22, 22}, W + 1);
}

// Shares the 18 units from x = 4 to 22 among n bars and trims 0.6 from both sides of each: with n
// = 4 a bar is 3.3 wide and the first runs from 4.6 to 7.9. heights needs n values, measured up
// from the base line at 22, so 18 reaches y = 4. n must be above zero.
void Bars(C& c, const double* heights, int32_t n) {
    const double w = 18.0 / n;
    for (int32_t i = 0; i < n; ++i) c.Rect(4 + i * w + 0.6, 22 - heights[i], 4 + (i + 1) * w - 0.6, 22);
}

// One full period from x = 3 to 23 in 40 steps of 0.5. The sine is subtracted, so the first half
// lies above y.
void Wave(C& c, double y, double amplitude, double width) {
    std::vector<double> xy;
    for (int32_t i = 0; i <= 40; ++i) {
        const double x = 3 + 20.0 * i / 40;
        xy.push_back(x);
        xy.push_back(y - amplitude * std::sin((x - 3) / 20 * 2 * kPi));
    }
    c.Stroke(xy, width);
}

// scale changes the widths and the head's size but not the heights, so smaller figures still stand
// on the same line at 23.
void Person(C& c, double x, double scale) {
    c.Disc(x, 8.5, 3.6 * scale);
    c.RoundRect(x - 6.5 * scale, 14, x + 6.5 * scale, 23, 4 * scale);
}

void Bubble(C& c) {
    c.RoundRect(3, 4, 23, 18, 3.5);
    // The tail starts at 17, inside the bubble that ends at 18, so no gap shows between them.
    c.Polygon({7, 17, 7, 23, 13, 17});
}

// A stadium outline from (x1, y1) to (x2, y2) with the given half width.
void Capsule(C& c, double x1, double y1, double x2, double y2, double half, double width) {
    // The direction in degrees, with y negated to match the counter-clockwise angles used for the
    // points.
    const double a = std::atan2(-(y2 - y1), x2 - x1) * 180 / kPi;
    std::vector<double> xy;
    for (int32_t end = 0; end < 2; ++end) {
        const double cx = end == 0 ? x2 : x1, cy = end == 0 ? y2 : y1;
        for (int32_t i = 0; i <= 16; ++i) {
            // Each end is a half circle of 17 points: round x2, y2 from a - 90 to a + 90, then
            // round x1, y1 from a + 90 to a + 270. The end of one lies straight across from the
            // start of the other, so the closed stroke supplies the two long sides.
            const double b = (a - 90 + end * 180 + i * 180.0 / 16) * kPi / 180;
            xy.push_back(cx + half * std::cos(b));
            xy.push_back(cy - half * std::sin(b));
        }
    }
    c.Stroke(xy, width, true);
}

void Chain(C& c) {
    // The inner ends of the two links have centres 4.2 apart and a radius of 3.6 each, so their
    // outlines cross.
    Capsule(c, 6.5, 19.5, 11.5, 14.5, 3.6, 2.1);
    Capsule(c, 14.5, 11.5, 19.5, 6.5, 3.6, 2.1);
    c.Stroke({10.5, 15.5, 15.5, 10.5}, 2.1);
}

} // namespace

// Picks the drawing by the name that belongs to the index, so reordering the list of names needs
// no change here, while a renamed or added icon needs its own branch. Shapes are only added to the
// canvas or cut from it; nothing here clears it first.
void DrawStandardIcon(StyleCanvas& c, int32_t index) {
    const std::string n = StandardIconName(index);
    if (n == "left")
        Chevron(c, 180, 8, W + 0.6);
    else if (n == "right")
        Chevron(c, 0, 8, W + 0.6);
    else if (n == "up")
        Chevron(c, 90, 8, W + 0.6);
    else if (n == "down")
        Chevron(c, 270, 8, W + 0.6);
    else if (n == "leftthin")
        Chevron(c, 180, 7, 1.6);
    else if (n == "rightthin")
        Chevron(c, 0, 7, 1.6);
    else if (n == "upthin")
        Chevron(c, 90, 7, 1.6);
    else if (n == "downthin")
        Chevron(c, 270, 7, 1.6);
    else if (n == "righttriangle")
        Triangle(c, 0, 8);
    else if (n == "lefttriangle")
        Triangle(c, 180, 8);
    else if (n == "uptriangle")
        Triangle(c, 90, 8);
    else if (n == "downtriangle")
        Triangle(c, 270, 8);
    else if (n == "add")
        Plus(c, 8);
    else if (n == "delete") {
        c.Stroke({4, 7, 22, 7}, W);
        c.Stroke({10, 6, 10, 4, 16, 4, 16, 6}, 1.8);
        c.Polygon({6.5, 9, 19.5, 9, 18.5, 23, 7.5, 23});
        // The two slits are cut from the can, so they come after its polygon.
        c.Stroke({11, 12, 11, 20}, 1.2, false, true);
        c.Stroke({15, 12, 15, 20}, 1.2, false, true);
    } else if (n == "duplicate") {
        c.Frame(4, 4, 15, 15, 1.5, 2);
        c.RoundRect(10, 10, 23, 23, 1.5);
    } else if (n == "report") {
        Document(c);
        for (double y : {12.0, 15.5, 19.0}) c.Stroke({9, y, 17, y}, 1.6);
    } else if (n == "list") {
        for (double y : {7.0, 13.0, 19.0}) {
            c.Disc(5, y, 1.8);
            c.Stroke({10, y, 22, y}, W);
        }
    } else if (n == "eye") {
        c.Polygon({2, 13, 7, 7.5, 13, 5.5, 19, 7.5, 24, 13, 19, 18.5, 13, 20.5, 7, 18.5});
        // A disc of radius 5 is cut from the filled eye and one of radius 3 put back, which leaves
        // a clear ring 2 wide round the pupil.
        c.Disc(13, 13, 5, true);
        c.Disc(13, 13, 3);
    } else if (n == "rotate-left" || n == "rotate-right") {
        const bool left = n == "rotate-left";
        // Both arcs sweep 290 degrees and have one end at the top, where the arrowhead sits. The
        // 70 degrees left open lie on the side the arrowhead points to.
        c.Arc(13, 14, 7.5, left ? -200 : 90, left ? 90 : 380, W);
        if (left)
            c.Polygon({13, 1.5, 13, 11.5, 7.5, 6.5});
        else
            c.Polygon({13, 1.5, 13, 11.5, 18.5, 6.5});
    } else if (n == "reorder") {
        c.Polygon({13, 2, 19, 8, 7, 8});
        c.Polygon({13, 24, 19, 18, 7, 18});
        c.Stroke({6, 13, 20, 13}, W);
    } else if (n == "sort" || n == "sortdown") {
        const bool down = n == "sortdown";
        const double widths[3] = {18, 12, 6};
        for (int32_t i = 0; i < 3; ++i) {
            // The longest line comes first in widths: "sortdown" puts it at the top, y = 6, and
            // "sort" at the bottom, y = 20.
            const double y = down ? 6 + i * 7 : 20 - i * 7;
            c.Stroke({4, y, 4 + widths[i], y}, W);
        }
    } else if (n == "minus")
        c.Stroke({5, 13, 21, 13}, W + 0.6);
    else if (n == "mul")
        Cross(c, 6.5);
    else if (n == "div") {
        c.Stroke({5, 13, 21, 13}, W + 0.4);
        c.Disc(13, 6.5, 2.2);
        c.Disc(13, 19.5, 2.2);
    } else if (n == "close")
        Cross(c, 7);
    else if (n == "maximize")
        c.Frame(5, 5, 21, 21, 1, W);
    else if (n == "unmaximize") {
        c.Frame(9, 4, 22, 17, 1, 2);
        // The front window is drawn solid over the back one and then hollowed out. The cut also
        // removes the back window's lines inside it, so the front one seems to cover them.
        c.RoundRect(3, 9, 17, 23, 1);
        c.RoundRect(5.2, 11.2, 14.8, 20.8, 0.5, true);
    } else if (n == "minimize")
        c.Stroke({6, 20, 20, 20}, W + 0.6);
    else if (n == "help") {
        c.Arc(13, 9.5, 5, -60, 180, W + 0.4);
        // The hook starts at 15.5, 13.8, where the arc ends at -60 degrees: 13 + 5 cos 60 and 9.5
        // + 5 sin 60.
        c.Stroke({15.5, 13.8, 13, 16, 13, 18}, W + 0.4);
        c.Disc(13, 22, 1.8);
    } else if (n == "collapse") {
        Chevron(c, 90, 6, W);
        c.Stroke({5, 21, 21, 21}, W);
    } else if (n == "collapseh") {
        Chevron(c, 180, 6, W);
        c.Stroke({21, 5, 21, 21}, W);
    } else if (n == "fullscreen") {
        // x, y is a corner and dx, dy the directions from it into the picture: 22, 4 with -1, 1
        // gives a stroke through 22, 10, then 22, 4, then 16, 4.
        for (const auto& [x, y, dx, dy] :
             {std::tuple{4.0, 4.0, 1.0, 1.0}, std::tuple{22.0, 4.0, -1.0, 1.0},
              std::tuple{4.0, 22.0, 1.0, -1.0}, std::tuple{22.0, 22.0, -1.0, -1.0}})
            c.Stroke({x, y + 6 * dy, x, y, x + 6 * dx, y}, W);
    } else if (n == "showpopup") {
        c.Frame(3, 5, 23, 21, 2, 2);
        c.Polygon({8, 11, 18, 11, 13, 16});
    } else if (n == "load") {
        Folder(c);
        c.Polygon({13, 10, 18, 16, 8, 16}, true);
    } else if (n == "save")
        Floppy(c);
    else if (n == "saveas") {
        Floppy(c);
        // A wide cut goes first and the thinner pen stroke into it, so a clear margin sets the pen
        // off from the disk.
        c.Stroke({14, 22, 23, 13}, 3.6, false, true);
        c.Stroke({15, 21, 22.5, 13.5}, 1.8);
    } else if (n == "download" || n == "import") {
        // "download" and "import" share one picture.
        Tray(c);
        c.Stroke({13, 3, 13, 16}, W);
        c.Stroke({8, 11, 13, 16, 18, 11}, W);
    } else if (n == "upload" || n == "export") {
        Tray(c);
        c.Stroke({13, 17, 13, 4}, W);
        c.Stroke({8, 9, 13, 4, 18, 9}, W);
        // This dot is all that tells "export" from "upload".
        if (n == "export") c.Disc(21, 5, 1.5);
    } else if (n == "directory")
        Folder(c);
    else if (n == "directoryup") {
        Folder(c);
        // The arrow is cut out of the folder, so the folder has to be there first.
        c.Stroke({13, 19, 13, 12}, 2, false, true);
        c.Stroke({10, 15, 13, 12, 16, 15}, 2, false, true);
    } else if (n == "drive") {
        c.RoundRect(3, 8, 23, 19, 2.5);
        c.Disc(18.5, 13.5, 1.6, true);
        c.Stroke({6.5, 13.5, 12, 13.5}, 1.4, false, true);
    } else if (n == "ok")
        c.Stroke({4, 13.5, 10, 19.5, 22, 6.5}, W + 0.8);
    else if (n == "cancel") {
        c.Ring(13, 13, 9, W);
        c.Stroke({6.6, 19.4, 19.4, 6.6}, W);
    } else if (n == "enable") {
        // The arc runs on past 360 to 420, that is 60 degrees, and leaves the top open from 60 to
        // 120 for the upright stroke.
        c.Arc(13, 14, 8, 120, 420, W);
        c.Stroke({13, 3, 13, 12}, W);
    } else if (n == "pencil") {
        c.Polygon({5, 21, 6, 16, 17, 5, 21, 9, 10, 20});
        c.Stroke({15, 7, 19, 11}, 1.0, false, true);
    } else if (n == "selector") {
        for (int32_t i = 0; i < 4; ++i) {
            // Four dashes of 3 units start at 3, 8.5, 14 and 19.5; the same positions serve all
            // four sides of the frame.
            const double x = 3 + i * 5.5;
            c.Stroke({x, 3, x + 3, 3}, 1.8);
            c.Stroke({x, 23, x + 3, 23}, 1.8);
            c.Stroke({3, x, 3, x + 3}, 1.8);
            c.Stroke({23, x, 23, x + 3}, 1.8);
        }
    } else if (n == "eraser") {
        c.Polygon({4, 17, 14, 5, 22, 12, 13, 22, 8, 22});
        c.Stroke({9.5, 11, 16.5, 18}, 1.4, false, true);
        c.Stroke({13, 23, 23, 23}, 1.6);
    } else if (n == "hand") {
        // The two outer fingers start 2 units lower than the middle ones. All of them end at 15,
        // inside the palm that begins at 12.
        for (int32_t i = 0; i < 4; ++i)
            c.RoundRect(7 + i * 3.5, 4 + (i == 0 || i == 3 ? 2 : 0), 9.6 + i * 3.5, 15, 1.3);
        c.RoundRect(6.5, 12, 21.5, 23, 4);
        c.Polygon({6.5, 18, 3, 12.5, 5, 11, 9, 15});
    } else if (n == "aim") {
        c.Ring(13, 13, 7.5, 2);
        for (const auto& [x1, y1, x2, y2] :
             {std::tuple{13.0, 2.0, 13.0, 8.0}, std::tuple{13.0, 18.0, 13.0, 24.0},
              std::tuple{2.0, 13.0, 8.0, 13.0}, std::tuple{18.0, 13.0, 24.0, 13.0}})
            c.Stroke({x1, y1, x2, y2}, 2);
        c.Disc(13, 13, 1.6);
    } else if (n == "arrow")
        c.Polygon({7, 3, 7, 21, 11.5, 17, 14.5, 23.5, 17.5, 22, 14.5, 15.8, 20.5, 15.5});
    else if (n == "undo" || n == "redo") {
        const bool undo = n == "undo";
        const double s = undo ? 1 : -1;
        // Mirrors the strokes and the arrowhead about 13 for "redo". The arc is mirrored by its
        // angles instead: the right half for undo, the left for redo. Its ends, at y = 8 and 22,
        // meet the two strokes at x = 13.
        const auto x = [&](double v) { return 13 + s * (v - 13); };
        c.Arc(13, 15, 7, undo ? -90 : 90, undo ? 90 : 270, W);
        c.Stroke({x(13), 8, x(6), 8}, W);
        c.Polygon({x(3), 8, x(8.5), 3, x(8.5), 13});
        c.Stroke({x(13), 22, x(8), 22}, W);
    } else if (n == "snaphorizontal") {
        c.Stroke({3, 21, 23, 21}, 1.6);
        c.Stroke({3, 13, 23, 13}, 1.6);
        // One box ends on the line at 13 and the other begins there, so both lie against it from
        // opposite sides.
        c.RoundRect(7, 7, 13, 13, 1);
        c.RoundRect(15, 13, 21, 19, 1);
    } else if (n == "snapvertical") {
        c.Stroke({5, 3, 5, 23}, 1.6);
        c.Stroke({13, 3, 13, 23}, 1.6);
        c.RoundRect(13, 6, 19, 12, 1);
        c.RoundRect(7, 14, 13, 20, 1);
    } else if (n == "grid") {
        for (int32_t i = 0; i < 4; ++i) {
            const double v = 4 + i * 6;
            c.Stroke({v, 3, v, 23}, 1.5);
            c.Stroke({3, v, 23, v}, 1.5);
        }
    } else if (n == "fadeout")
        c.Polygon({3, 6, 23, 20, 23, 22, 3, 22});
    else if (n == "fadein")
        c.Polygon({3, 20, 23, 6, 23, 22, 3, 22});
    else if (n == "lock")
        Padlock(c, false);
    else if (n == "unlock")
        Padlock(c, true);
    else if (n == "clipboardcopy" || n == "clipboardpaste") {
        c.Frame(5, 5, 21, 23, 1.5, 2);
        c.RoundRect(9, 2.5, 17, 7.5, 1.2);
        if (n == "clipboardcopy") {
            for (double y : {12.0, 15.5, 19.0}) c.Stroke({9, y, 17, y}, 1.5);
        } else {
            c.Stroke({13, 10, 13, 19}, 2);
            c.Stroke({9.5, 15.5, 13, 19, 16.5, 15.5}, 2);
        }
    } else if (n == "play")
        c.Polygon({7, 4, 21, 13, 7, 22});
    else if (n == "mute") {
        Speaker(c);
        Cross(c, 3.5, 19.5, 13, 2);
    } else if (n == "pause") {
        c.Rect(7, 5, 11, 21);
        c.Rect(15, 5, 19, 21);
    } else if (n == "record")
        c.Disc(13, 13, 8);
    else if (n == "start") {
        c.Rect(5, 5, 8, 21);
        c.Polygon({21, 5, 21, 21, 9, 13});
    } else if (n == "stop")
        c.Rect(6, 6, 20, 20);
    else if (n == "repeat") {
        c.Stroke({5, 14, 5, 8, 19, 8}, W);
        c.Polygon({18, 4, 23, 8, 18, 12});
        c.Stroke({21, 12, 21, 18, 7, 18}, W);
        c.Polygon({8, 14, 3, 18, 8, 22});
    } else if (n == "rewindleft") {
        c.Polygon({13, 6, 13, 20, 3, 13});
        c.Polygon({23, 6, 23, 20, 13, 13});
    } else if (n == "rewindright") {
        c.Polygon({3, 6, 3, 20, 13, 13});
        c.Polygon({13, 6, 13, 20, 23, 13});
    } else if (n == "nextsong") {
        c.Polygon({5, 5, 5, 21, 17, 13});
        c.Rect(18, 5, 21, 21);
    } else if (n == "prevsong") {
        c.Polygon({21, 5, 21, 21, 9, 13});
        c.Rect(5, 5, 8, 21);
    } else if (n == "input" || n == "output") {
        const bool in = n == "input";
        // The arrow points right in both icons; the bracket's side makes the difference, on the
        // right to be entered and on the left to be left.
        c.Stroke({in ? 14.0 : 9.0, 4, in ? 22.0 : 4.0, 4, in ? 22.0 : 4.0, 22, in ? 14.0 : 9.0, 22}, W);
        c.Stroke({in ? 3.0 : 9.0, 13, in ? 14.0 : 21.0, 13}, W);
        if (in)
            c.Stroke({10, 9, 14, 13, 10, 17}, W);
        else
            c.Stroke({17, 9, 21, 13, 17, 17}, W);
    } else if (n == "sidechain") {
        c.Stroke({3, 9, 23, 9}, W);
        c.Stroke({3, 19, 12, 19, 17, 10}, W);
        c.Disc(17, 9, 2.5);
    } else if (n == "invertphase") {
        c.Ring(13, 13, 7.5, W);
        c.Stroke({5, 21, 21, 5}, W);
    } else if (n == "panic") {
        c.Polygon({13, 3, 24, 22, 2, 22});
        // Both parts of the exclamation mark are cut out of the solid triangle.
        c.Stroke({13, 9.5, 13, 15.5}, 2.2, false, true);
        c.Disc(13, 19, 1.4, true);
    } else if (n == "sound") {
        Speaker(c);
        // Both arcs are centred on the speaker's right edge and open 50 degrees up and down from
        // it.
        c.Arc(14, 13, 4.5, -50, 50, 1.8);
        c.Arc(14, 13, 8.5, -50, 50, 1.8);
    } else if (n == "zoomin" || n == "zoomout" || n == "zoomdefault") {
        Magnifier(c);
        // The level stroke serves as the minus and as half of the plus; only "zoomin" adds the
        // upright one, and "zoomdefault" has a dot instead.
        if (n != "zoomdefault") c.Stroke({8, 11, 14, 11}, 1.8);
        if (n == "zoomin") c.Stroke({11, 8, 11, 14}, 1.8);
        if (n == "zoomdefault") c.Disc(11, 11, 2);
    } else if (n == "parallel") {
        c.Stroke({3, 13, 7, 13}, 2);
        c.Stroke({7, 7, 7, 19}, 2);
        c.RoundRect(9, 4, 17, 10, 1);
        c.RoundRect(9, 16, 17, 22, 1);
        c.Stroke({7, 7, 9, 7}, 2);
        c.Stroke({7, 19, 9, 19}, 2);
        c.Stroke({17, 7, 19, 7, 19, 19, 17, 19}, 2);
        c.Stroke({19, 13, 23, 13}, 2);
    } else if (n == "serial") {
        // The line runs through the whole picture and the solid boxes cover it, so it shows only
        // before, between and after them.
        c.Stroke({2, 13, 24, 13}, 2);
        c.RoundRect(5, 9, 11, 17, 1);
        c.RoundRect(15, 9, 21, 17, 1);
    } else if (n == "swap") {
        c.Stroke({4, 9, 19, 9}, W);
        c.Polygon({18, 4.5, 23, 9, 18, 13.5});
        c.Stroke({22, 17, 7, 17}, W);
        c.Polygon({8, 12.5, 3, 17, 8, 21.5});
    } else if (n == "feedback") {
        c.Stroke({3, 17, 23, 17}, 2);
        c.Stroke({18, 17, 18, 7, 8, 7, 8, 13}, 2);
        c.Polygon({4.5, 12, 11.5, 12, 8, 16});
    } else if (n == "bullet1")
        c.Disc(13, 13, 4);
    else if (n == "bullet2")
        c.Ring(13, 13, 3.5, 1.8);
    else if (n == "bullet3")
        c.Rect(9.5, 9.5, 16.5, 16.5);
    else if (n == "checkboxoff")
        c.Frame(5, 5, 21, 21, 2.5, 2);
    else if (n == "checkboxon") {
        c.RoundRect(4, 4, 22, 22, 3);
        // The tick is cut out of a filled box, while the unticked box is only a frame.
        c.Stroke({8, 13.5, 11.5, 17, 18, 9}, W, false, true);
    } else if (n == "checkboxgrayed") {
        c.Frame(5, 5, 21, 21, 2.5, 2);
        c.RoundRect(9, 9, 17, 17, 1);
    } else if (n == "www") {
        c.Ring(13, 13, 9, 1.8);
        c.Stroke({4, 13, 22, 13}, 1.6);
        c.Stroke({13, 4, 13, 22}, 1.6);
        // At 4.5 above or below the centre a circle of radius 9 is 15.6 wide, so these 15-unit
        // lines end at the ring.
        c.Stroke({5.5, 8.5, 20.5, 8.5}, 1.4);
        c.Stroke({5.5, 17.5, 20.5, 17.5}, 1.4);
    } else if (n == "mail") {
        c.Frame(4, 6, 22, 20, 1.5, 2);
        c.Stroke({4.5, 7, 13, 14, 21.5, 7}, 2);
    } else if (n == "message")
        Bubble(c);
    else if (n == "phone") {
        c.RoundRect(8, 3, 18, 23, 2);
        c.Rect(9.8, 6, 16.2, 18, true);
        c.Disc(13, 20.5, 1.1, true);
    } else if (n == "video") {
        c.RoundRect(3, 7, 17, 19, 2);
        c.Polygon({18, 13, 23, 8, 23, 18});
    } else if (n == "audio") {
        c.Stroke({10, 19, 10, 5, 21, 3, 21, 17}, 2);
        c.Disc(7.5, 19.5, 3);
        c.Disc(18.5, 17.5, 3);
    } else if (n == "midi") {
        c.Ring(13, 13, 9, 2);
        for (int32_t i = 0; i < 5; ++i) {
            // The angles run from 22.5 to 157.5 degrees with the third at 90, so the five dots are
            // spread evenly to both sides of the upper half.
            const double a = (22.5 + i * 33.75) * kPi / 180;
            c.Disc(13 + 5 * std::cos(a), 13 - 5 * std::sin(a), 1.4);
        }
    } else if (n == "facebook") {
        // At 0.8 the bodies reach to 14.2 and from 12.8, so the two figures merge where they
        // overlap.
        Person(c, 9, 0.8);
        Person(c, 18, 0.8);
    } else if (n == "twitter") {
        Bubble(c);
        for (double x : {8.5, 13.0, 17.5}) c.Disc(x, 11, 1.5, true);
    } else if (n == "youtube") {
        c.RoundRect(3, 5, 23, 21, 4);
        c.Polygon({10.5, 9, 17.5, 13, 10.5, 17}, true);
    } else if (n == "thumbup")
        Thumb(c, true);
    else if (n == "thumbdown")
        Thumb(c, false);
    else if (n == "starfull")
        Star(c, true);
    else if (n == "starempty")
        Star(c, false);
    else if (n == "heartfull")
        Heart(c, true);
    else if (n == "heartempty")
        Heart(c, false);
    else if (n == "presets") {
        // Each bar lies 4 lower than the last and is 2 shorter at either end: 4 to 22, 6 to 20, 8
        // to 18.
        for (int32_t i = 0; i < 3; ++i) c.RoundRect(4 + i * 2, 4 + i * 4, 22 - i * 2, 7 + i * 4, 1);
        c.RoundRect(4, 17, 22, 22, 1);
    } else if (n == "randomize") {
        c.Frame(4, 4, 22, 22, 3, 2);
        for (const auto& [x, y] : {std::pair{8.5, 8.5}, std::pair{17.5, 8.5}, std::pair{13.0, 13.0},
                                   std::pair{8.5, 17.5}, std::pair{17.5, 17.5}})
            c.Disc(x, y, 1.7);
    } else if (n == "process") {
        Chevron(c, 0, 6, W);
        c.Stroke({3, 13, 14, 13}, W);
        c.Stroke({21, 4, 21, 22}, W);
    } else if (n == "settings")
        Gear(c);
    else if (n == "menu") {
        for (double y : {7.0, 13.0, 19.0}) c.Stroke({5, y, 21, y}, W);
    } else if (n == "reset") {
        c.Arc(13, 13, 8, 30, 300, W);
        // The arrowhead sits round the arc's 30-degree end, near 19.9, 9; the arc leaves the
        // quarter from 300 to 390 degrees open.
        c.Polygon({19.9, 5, 21.5, 12.5, 14, 11});
    } else if (n == "meters") {
        const double h[4] = {8, 15, 11, 18};
        Bars(c, h, 4);
    } else if (n == "metervu") {
        c.Arc(13, 19, 10, 30, 150, 2);
        // The needle turns about 13, 19, the centre of the scale's arc, and at 10.3 long it just
        // reaches that arc of radius 10.
        c.Stroke({13, 19, 18, 10}, 2);
        c.Disc(13, 19, 2.2);
    } else if (n == "analyse") {
        const double h[6] = {6, 14, 18, 12, 9, 4};
        Bars(c, h, 6);
    } else if (n == "normalize") {
        c.Stroke({3, 4, 23, 4}, 1.6);
        c.Stroke({3, 22, 23, 22}, 1.6);
        c.Stroke({13, 8, 13, 18}, W);
        c.Stroke({9, 11, 13, 7, 17, 11}, 2);
        c.Stroke({9, 15, 13, 19, 17, 15}, 2);
    } else if (n == "search")
        Magnifier(c);
    else if (n == "dragndrop") {
        c.Stroke({13, 3, 13, 23}, 2);
        c.Stroke({3, 13, 23, 13}, 2);
        c.Polygon({13, 1.5, 17, 6, 9, 6});
        c.Polygon({13, 24.5, 17, 20, 9, 20});
        c.Polygon({1.5, 13, 6, 9, 6, 17});
        c.Polygon({24.5, 13, 20, 9, 20, 17});
    } else if (n == "keyboard") {
        c.RoundRect(2, 7, 24, 20, 1.5);
        // Six slits 3.1 apart, cut from the solid keyboard, part the keys.
        for (int32_t i = 0; i < 6; ++i) c.Stroke({5.5 + i * 3.1, 7.5, 5.5 + i * 3.1, 14.5}, 1.6, false, true);
        c.Rect(4, 16.5, 22, 18, true);
    } else if (n == "tap") {
        c.Ring(13, 13, 8.5, 2);
        c.Disc(13, 13, 4);
    } else if (n == "eq") {
        for (int32_t i = 0; i < 3; ++i) {
            // The knobs stand at heights 16, 9 and 12 from left to right, so that the three
            // sliders look set differently.
            const double x = 6 + i * 7, y = i == 1 ? 9 : (i == 0 ? 16 : 12);
            c.Stroke({x, 3, x, 23}, 1.6);
            c.RoundRect(x - 2.6, y - 2, x + 2.6, y + 2, 1);
        }
    } else if (n == "graph") {
        c.Stroke({3, 3, 3, 23, 23, 23}, 1.8);
        c.Stroke({6, 18, 11, 11, 15, 14, 22, 5}, W);
    } else if (n == "clock") {
        c.Ring(13, 13, 9, 2);
        c.Stroke({13, 7, 13, 13, 17.5, 15.5}, 2);
    } else if (n == "layout") {
        c.Frame(3, 4, 23, 22, 1.5, 2);
        c.Stroke({3, 10, 23, 10}, 2);
        c.Stroke({10, 10, 10, 22}, 2);
    } else if (n == "morphing") {
        c.Disc(8, 13, 5);
        c.Polygon({15, 8, 23, 8, 23, 18, 15, 18});
        c.Stroke({11, 13, 17, 13}, 1.4, false, true);
    } else if (n == "network") {
        c.Disc(13, 5, 3);
        c.Disc(5, 20, 3);
        c.Disc(21, 20, 3);
        // The closed stroke passes through the centres of the three discs, so its corners are
        // hidden under them.
        c.Stroke({13, 5, 5, 20, 21, 20}, 1.6, true);
    } else if (n == "link")
        Chain(c);
    else if (n == "bypass") {
        c.Stroke({3, 17, 8, 17}, 2);
        c.Stroke({18, 17, 23, 17}, 2);
        c.Disc(8, 17, 2);
        c.Disc(18, 17, 2);
        // The lever starts at the left contact and ends at 17, 9, well above the right one: an
        // open switch.
        c.Stroke({8, 17, 17, 9}, 2);
    } else if (n == "user")
        Person(c, 13, 1.0);
    else if (n == "signal")
        Wave(c, 13, 7, W);
    else if (n == "pin") {
        c.Disc(13, 9, 6);
        // The hole ends at y = 11.3 and the point drawn next begins at 12, so it does not fill the
        // hole again.
        c.Disc(13, 9, 2.3, true);
        c.Polygon({8, 12, 18, 12, 13, 23});
    } else if (n == "bell") {
        c.Polygon({6, 18, 7, 10, 9, 6.5, 13, 5, 17, 6.5, 19, 10, 20, 18, 22, 20, 4, 20});
        c.Disc(13, 22, 2);
        c.Disc(13, 4, 1.5);
    } else if (n == "stepsequencer") {
        const double h[5] = {10, 16, 6, 13, 18};
        // Bars 2.5 wide at steps of 4; the heights must stay within 18 or so to keep the tops
        // inside the grid's margin.
        for (int32_t i = 0; i < 5; ++i) c.RoundRect(3.5 + i * 4, 22 - h[i], 6 + i * 4, 22, 0.6);
    } else {
        // Every name of the list is drawn above; an unknown one gets a dot.
        c.Disc(13, 13, 3);
    }
}
