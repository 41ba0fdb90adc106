// The editor's background at twice the design size (1800 x 380): the top
// bar with the preset display and level meters, and the panels under the
// knobs and switches, whose places are those of the product's description.
#include <cmath>
#include <string>

#include "ProductArt.h"
#include "graphics/YDrawer.h"
#include "product/YProductMeterScales.h"

using namespace Palette;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint8_t kMiddle = YTextAlign::kCentre | YTextAlign::kVerticalCentre;
constexpr double kStartAngle = 225, kSweep = 270;

double Cos(double degrees) {
    return std::cos(degrees * kPi / 180);
}
double Sin(double degrees) {
    return std::sin(degrees * kPi / 180);
}

// A recessed plate under a group of controls.
void Plate(ArtCanvas& c, double x1, double y1, double x2, double y2) {
    c.RoundRect(x1, y1, x2, y2, 12);
    c.Paint(WithAlpha(kSage, 0.16));
    c.RoundRect(x1 + 2, y1 + 2, x2 - 2, y2 - 2, 10);
    c.PaintGradient(Mix(kNight, kBlack, 0.35), Mix(kNight, kBlack, 0.15), y1, y2);
}

void Caption(ArtCanvas& c, const Faces& faces, double x1, double y1, double x2, double y2,
             const std::string& text) {
    c.Text(Face{faces.bold, 20, 2}, x1, y1, x2, y2, text, kMiddle);
    c.Paint(WithAlpha(kMist, 0.82));
}

// The scale around a knob of the given frame (top-left and side).
void KnobScale(ArtCanvas& c, const Faces& faces, double x, double y, double side, int32_t marks,
               const std::string& low, const std::string& high) {
    const double m = side / 2, cx = x + m, cy = y + m;
    for (int32_t i = 0; i < marks; ++i) {
        const double a = kStartAngle - kSweep * i / (marks - 1);
        const double r1 = 0.468 * side,
                     r2 = (i == 0 || i == marks - 1 || i == marks / 2) ? 0.505 * side : 0.49 * side;
        c.Stroke({cx + r1 * Cos(a), cy - r1 * Sin(a), cx + r2 * Cos(a), cy - r2 * Sin(a)}, 2.2);
    }
    c.Paint(WithAlpha(kMist, 0.45));
    const double rl = 0.5 * side;
    for (const auto& [text, a] :
         {std::pair{low, kStartAngle + 12}, std::pair{high, kStartAngle - kSweep - 12}}) {
        if (text.empty()) continue;
        const double tx = cx + rl * Cos(a), ty = cy - rl * Sin(a) + 8;
        c.Text(Face{faces.bold, 16}, tx - 30, ty - 11, tx + 30, ty + 11, text, kMiddle);
    }
    c.Paint(WithAlpha(kMist, 0.6));
}

void Screw(ArtCanvas& c, double x, double y) {
    c.Disc(x, y + 1, 8);
    c.Paint(WithAlpha(kBlack, 0.6));
    c.Disc(x, y, 7);
    c.PaintGradient(Mix(kNight, kMist, 0.3), Mix(kNight, kBlack, 0.2), y - 7, y + 7);
    c.Stroke({x - 4, y + 3, x + 4, y - 3}, 1.8);
    c.Paint(WithAlpha(kBlack, 0.55));
}

} // namespace

// At scale 1 the image the editor shows at 200 %, at 0.5 the one it shows
// at 100 %.
YBitmap DrawBackground(const Faces& faces, double scale) {
    ArtCanvas c(1800, 380, scale < 1 ? 4 : 3, scale);
    // At the design size texts keep a legible size, and the few that would
    // then run into each other are laid out otherwise.
    const bool design = scale < 1;
    c.Rect(0, 0, 1800, 380);
    c.PaintGradient(Mix(kNight, kSage, 0.1), Mix(kNight, kBlack, 0.25), 0, 380);

    // Top bar.
    c.Rect(0, 0, 1800, 50);
    c.PaintGradient(Mix(kNight, kBlack, 0.45), Mix(kNight, kBlack, 0.3), 0, 50);
    c.Rect(0, 50, 1800, 52);
    c.Paint(WithAlpha(kSage, 0.4));
    c.Text(Face{faces.bold, 27, 3}, 216, 2, 466, 32, "OSTREL", YTextAlign::kVerticalCentre);
    c.Paint(kSage);
    c.Text(Face{faces.regular, 14, 4.2}, 217, 29, 466, 47, "COMPRESSOR", YTextAlign::kVerticalCentre);
    c.Paint(WithAlpha(kMist, 0.7));
    // The preset name's display.
    c.RoundRect(738, 2, 1072, 47, 9);
    c.Paint(WithAlpha(kSage, 0.4));
    c.RoundRect(740, 4, 1070, 45, 7);
    c.PaintGradient(kDeep, Mix(kDeep, kNight, 0.6), 4, 45);
    // The level meters' trough, its unlit segments, their dB scale (marks
    // between the bars, numbers under them, at the pixels the bars light
    // for those levels) and captions. The upper bar meters the end of the
    // chain, the lower one the level after the trim at its start.
    c.RoundRect(1326, 4, 1566, 50, 5);
    c.Paint(kDeep);
    for (const double y : {10.0, 26.0})
        for (int32_t x = 0; x + 6 <= 220; x += 8) c.RoundRect(1335 + x + 1, y + 1, 1335 + x + 7, y + 11, 1.5);
    c.Paint(WithAlpha(kSage, 0.13));
    for (const int db : YProductMeterScales::kLevelMarks) {
        const double x = 1335 + std::nearbyint(YProductMeterScales::LevelShare(db) * 219) + 0.5;
        c.Rect(x - 0.6, 22.5, x + 0.6, 25.5);
        // Numbered every 20 dB at the design size, where -40 to 0 side by
        // side would touch, and raised to clear the bar's edge.
        if (!design)
            c.Text(Face{faces.bold, 12}, x - 14, 38, x + 14, 50, std::to_string(db), kMiddle);
        else if (db % 20 == 0)
            c.Text(Face{faces.bold, 12}, x - 14, 34, x + 14, 46, std::to_string(db), kMiddle);
    }
    c.Paint(WithAlpha(kMist, 0.6));
    c.Text(Face{faces.bold, 14, 1}, 1266, 8, 1320, 24, "OUT",
           YTextAlign::kRight | YTextAlign::kVerticalCentre);
    c.Text(Face{faces.bold, 14, 1}, 1266, 24, 1320, 40, "IN",
           YTextAlign::kRight | YTextAlign::kVerticalCentre);
    // Under the captions, or at the design size after the numbers' row.
    if (design)
        c.Text(Face{faces.regular, 12, 0.5}, 1570, 34, 1598, 46, "dB", YTextAlign::kVerticalCentre);
    else
        c.Text(Face{faces.regular, 12, 0.5}, 1266, 38, 1320, 50, "dB",
               YTextAlign::kRight | YTextAlign::kVerticalCentre);
    c.Paint(WithAlpha(kMist, 0.75));

    // Plates of the groups: input, character, meter, output, mix.
    Plate(c, 184, 62, 542, 372);
    Plate(c, 548, 62, 762, 372);
    Plate(c, 766, 62, 1076, 372);
    Plate(c, 1082, 62, 1530, 372);
    Plate(c, 1536, 62, 1698, 372);

    // Brand column.
    c.Ring(92, 176, 46, 6);
    c.Paint(kSage);
    c.Arc(92, 176, 30, 200, 430, 6);
    c.Paint(WithAlpha(kSage, 0.6));
    c.Disc(92, 176, 9);
    c.Paint(kPaper);
    c.Text(Face{faces.bold, 22, 2.5}, 10, 238, 174, 264, "OSTREL", kMiddle);
    c.Paint(kMist);
    if (design) {
        c.Text(Face{faces.regular, 12, 2}, 10, 262, 174, 280, "QUORVANE", kMiddle);
        c.Text(Face{faces.regular, 12, 2}, 10, 280, 174, 298, "DIGITAL", kMiddle);
    } else {
        c.Text(Face{faces.regular, 12, 2}, 10, 262, 174, 280, "QUORVANE DIGITAL", kMiddle);
    }
    c.Paint(WithAlpha(kMist, 0.5));
    for (const auto& [x, y] : {std::pair{20.0, 74.0},
                               {164.0, 74.0},
                               {20.0, 356.0},
                               {164.0, 356.0},
                               {1718.0, 74.0},
                               {1780.0, 74.0},
                               {1718.0, 356.0},
                               {1780.0, 356.0}})
        Screw(c, x, y);
    // Inside the side panel, clear of the window's edge.
    if (design)
        c.Text(Face{faces.regular, 12}, 1700, 192, 1800, 212, "DYNAMICS", kMiddle);
    else
        c.Text(Face{faces.bold, 12, 2}, 1712, 192, 1788, 212, "DYNAMICS", kMiddle);
    c.Paint(WithAlpha(kSage, 0.55));

    // Input group: trim, power and the input gain.
    Caption(c, faces, 190, 82, 290, 106, "TRIM");
    KnobScale(c, faces, 202, 110, 76, 7, "", "");
    Caption(c, faces, 190, 248, 290, 272, "POWER");
    KnobScale(c, faces, 290, 106, 240, 11, "0", "10");
    Caption(c, faces, 290, 344, 530, 370, "GAIN IN");

    // Character: model and recovery, whose twelve steps alternate hold and speed.
    Caption(c, faces, 560, 180, 750, 204, "TYPE");
    {
        const double cx = 624, cy = 286, side = 128;
        for (int32_t i = 0; i < 12; ++i) {
            const double a = kStartAngle - kSweep * i / 11;
            const double r = 0.55 * side;
            if (i % 2 == 1) {
                c.Text(Face{faces.bold, 15}, cx + r * Cos(a) - 12, cy - r * Sin(a) - 10, cx + r * Cos(a) + 12,
                       cy - r * Sin(a) + 10, std::to_string(i / 2 + 1), kMiddle);
            } else {
                c.Disc(cx + r * Cos(a), cy - r * Sin(a), 3.2);
            }
        }
        c.Paint(WithAlpha(kMist, 0.7));
        c.Text(Face{faces.bold, 13, 1}, 694, 330, 758, 348, "\u2022 HOLD", kMiddle);
        c.Paint(WithAlpha(kMist, 0.5));
    }
    Caption(c, faces, 560, 348, 750, 372, "RECOVERY");

    // Meter: the face is the light's picture; below it the maker.
    c.Text(Face{faces.bold, 18, 2}, 770, 290, 1072, 316, "OSTREL COMPRESSOR", kMiddle);
    c.Paint(WithAlpha(kMist, 0.55));

    // Output group: auto gain, saturation and the output gain.
    Caption(c, faces, 1090, 184, 1240, 208, "SATURATION");
    KnobScale(c, faces, 1090, 210, 150, 11, "", "");
    KnobScale(c, faces, 1294, 106, 240, 11, "-10", "0");
    Caption(c, faces, 1294, 344, 1534, 370, "GAIN OUT");

    // Mix.
    Caption(c, faces, 1536, 72, 1698, 96, "DRY / WET");
    KnobScale(c, faces, 1534, 98, 150, 11, "0", "100");
    return c.Picture();
}
