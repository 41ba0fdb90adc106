// The product's images: the editor background and the film strips of its
// knobs, switches, buttons, lights and meters, drawn in the colours of the
// product's description. Frames are stacked from top to bottom; a strip's
// first frame shows the value 0.
#include <cmath>
#include <functional>
#include <string>

#include "ProductArt.h"
#include "graphics/YDrawer.h"
#include "product/YProductMeterScales.h"

using namespace Palette;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint8_t kMiddle = YTextAlign::kCentre | YTextAlign::kVerticalCentre;

// Knob travel: from the lower left (225 degrees) clockwise to the lower right.
constexpr double kStartAngle = 225, kSweep = 270;

double Cos(double degrees) {
    return std::cos(degrees * kPi / 180);
}
double Sin(double degrees) {
    return std::sin(degrees * kPi / 180);
}

// Frames of w x h units, drawn at scale (0.5: the design size).
YBitmap Strip(int32_t w, int32_t h, int32_t count, double scale,
              const std::function<void(ArtCanvas&, int32_t)>& draw) {
    const int32_t pw = int32_t(std::lround(w * scale)), ph = int32_t(std::lround(h * scale));
    YBitmap strip(pw, ph * count);
    for (int32_t i = 0; i < count; ++i) {
        ArtCanvas canvas(w, h, 4, scale);
        draw(canvas, i);
        for (int32_t y = 0; y < ph; ++y)
            for (int32_t x = 0; x < pw; ++x) strip.At(x, i * ph + y) = canvas.Picture().At(x, y);
    }
    return strip;
}

YBitmap Strip(int32_t w, int32_t h, int32_t count, const std::function<void(ArtCanvas&, int32_t)>& draw) {
    return Strip(w, h, count, 1, draw);
}

// A raised body with a faint rim, the face of every button and switch.
void ButtonBody(ArtCanvas& c, double x1, double y1, double x2, double y2, double r, bool lit) {
    c.RoundRect(x1, y1, x2, y2, r);
    c.Paint(lit ? Mix(kSage, kPaper, 0.25) : Mix(kNight, kMist, 0.16));
    c.RoundRect(x1 + 1.5, y1 + 1.5, x2 - 1.5, y2 - 1.5, r - 1.5);
    if (lit)
        c.PaintGradient(Mix(kSage, kPaper, 0.12), Mix(kSage, kNight, 0.12), y1, y2);
    else
        c.PaintGradient(Mix(kNight, kMist, 0.09), Mix(kNight, kBlack, 0.15), y1, y2);
}

// A small round light.
void Led(ArtCanvas& c, double x, double y, double r, bool lit) {
    if (lit) {
        c.Disc(x, y, r * 2.2);
        c.Paint(WithAlpha(kSage, 0.22));
    }
    c.Disc(x, y, r + 1.5);
    c.Paint(kDeep);
    c.Disc(x, y, r);
    c.Paint(lit ? Mix(kSage, kPaper, 0.35) : Mix(kNight, kSage, 0.18));
    if (lit) {
        c.Disc(x - r * 0.25, y - r * 0.25, r * 0.45);
        c.Paint(WithAlpha(kPaper, 0.7));
    }
}

// A 36 x 36 command button, released and pressed (or off and on).
YBitmap Button(const std::function<void(ArtCanvas&, uint32_t)>& glyph) {
    return Strip(36, 36, 2, [&](ArtCanvas& c, int32_t frame) {
        ButtonBody(c, 1, 1, 35, 35, 6, frame == 1);
        glyph(c, frame == 1 ? kNight : WithAlpha(kMist, 0.88));
    });
}

YBitmap LetterButton(const Faces& faces, const std::string& text, double height) {
    return Button([&](ArtCanvas& c, uint32_t colour) {
        c.Text(Face{faces.bold, height}, 0, 0, 36, 36, text, kMiddle);
        c.Paint(colour);
    });
}

// The curved arrow of undo; mirrored it is redo.
YBitmap TurnButton(bool mirrored) {
    return Button([&](ArtCanvas& c, uint32_t colour) {
        const auto X = [&](double x) { return mirrored ? 36 - x : x; };
        c.Arc(X(20), 19, 6.5, mirrored ? 90 : -90, mirrored ? 270 : 90, 3);
        c.Stroke({X(20), 12.5, X(14), 12.5}, 3);
        c.Stroke({X(20), 25.5, X(13), 25.5}, 3);
        c.Polygon({X(8), 12.5, X(15), 7, X(15), 18});
        c.Paint(colour);
    });
}

YBitmap ArrowButton(bool right) {
    return Button([&](ArtCanvas& c, uint32_t colour) {
        if (right)
            c.Polygon({14, 10, 25, 18, 14, 26});
        else
            c.Polygon({22, 10, 11, 18, 22, 26});
        c.Paint(colour);
    });
}

// A film strip of a round knob: shadow, body, face, the travel track with
// the value arc, and a pointer near the rim so that the value text inside
// stays clear.
struct KnobLook {
    bool valueArc = true;
    double bodyRadius = 0.35;
};

void DrawKnob(ArtCanvas& c, double v, const KnobLook& look) {
    const double s = c.Width(), m = s / 2, r = look.bodyRadius * s;
    const double angle = kStartAngle - kSweep * v;
    if (look.valueArc) {
        c.Arc(m, m, 0.43 * s, kStartAngle - kSweep, kStartAngle, 0.034 * s);
        c.Paint(kDeep);
        if (v > 0.001) {
            c.Arc(m, m, 0.43 * s, angle, kStartAngle, 0.034 * s);
            c.Paint(kSage);
        }
    }
    c.Disc(m, m + 0.025 * s, r + 0.02 * s);
    c.Paint(WithAlpha(kBlack, 0.5));
    c.Disc(m, m, r);
    c.PaintGradient(Mix(kNight, kMist, 0.2), Mix(kNight, kBlack, 0.3), m - r, m + r);
    c.Disc(m, m, r * 0.86);
    c.PaintGradient(Mix(kNight, kBlack, 0.1), Mix(kNight, kMist, 0.06), m - r, m + r);
    c.Ring(m, m, r * 0.86, std::max(1.0, 0.006 * s));
    c.Paint(WithAlpha(kMist, 0.1));
    const double inner = r * 0.6, outer = r * 0.93;
    c.Stroke({m + inner * Cos(angle), m - inner * Sin(angle), m + outer * Cos(angle), m - outer * Sin(angle)},
             std::max(2.5, 0.03 * s));
    c.Paint(kPaper);
}

YBitmap KnobStrip(int32_t side, int32_t frames, const KnobLook& look) {
    return Strip(side, side, frames,
                 [&](ArtCanvas& c, int32_t i) { DrawKnob(c, double(i) / (frames - 1), look); });
}

// The gain-reduction needle's pivot lies below its frame (placed at 790,
// 108), inside the face (placed at 770, 74).
constexpr double kNeedleX = YProductMeterScales::kNeedlePivotX - 790,
                 kNeedleY = YProductMeterScales::kNeedlePivotY - 108;
constexpr double kNeedleLeft = YProductMeterScales::kNeedleLeftDegrees,
                 kNeedleRight = YProductMeterScales::kNeedleRightDegrees;

// The needle's angle for a share of its travel (the knob's value).
double NeedleAngle(double share) {
    return YProductMeterScales::NeedleDegrees(share);
}

YBitmap Needle() {
    const int32_t frames = 61;
    return Strip(260, 136, frames, [&](ArtCanvas& c, int32_t i) {
        // Value 1 is no reduction: the needle rests on the right.
        const double a = NeedleAngle(double(i) / (frames - 1));
        const double r1 = 66, r2 = 150;
        c.Stroke({kNeedleX + 3 + r1 * Cos(a), kNeedleY + 4 - r1 * Sin(a), kNeedleX + 3 + r2 * Cos(a),
                  kNeedleY + 4 - r2 * Sin(a)},
                 3);
        c.Paint(WithAlpha(kBlack, 0.18));
        c.Stroke(
            {kNeedleX + r1 * Cos(a), kNeedleY - r1 * Sin(a), kNeedleX + r2 * Cos(a), kNeedleY - r2 * Sin(a)},
            2.6);
        c.Paint(kNight);
    });
}

// The meter's face; lit while the compressor works, dark when bypassed. Its
// dial is printed from the needle's scale: a mark for every dB of
// reduction and the numbers in dB, at the angles the needle's frames take
// for them.
YBitmap MeterFace(const Faces& faces, double scale = 1) {
    using namespace YProductMeterScales;
    return Strip(300, 200, 2, scale, [&](ArtCanvas& c, int32_t frame) {
        const bool lit = frame == 0;
        c.RoundRect(0, 0, 300, 200, 14);
        c.Paint(kDeep);
        c.RoundRect(8, 8, 292, 192, 9);
        if (lit)
            c.PaintGradient(kPaper, Mix(kPaper, kSage, 0.3), 8, 192);
        else
            c.PaintGradient(Mix(kNight, kSage, 0.2), kNight, 8, 192);
        const double px = kNeedlePivotX - 770, py = kNeedlePivotY - 74;
        const uint32_t ink = lit ? WithAlpha(kNight, 0.8) : WithAlpha(kSage, 0.35);
        c.Arc(px, py, 140, kNeedleRight, kNeedleLeft, 2);
        // The first dB below rest, lit: where light compression reads.
        c.Arc(px, py, 146, kNeedleRight, NeedleAngle(NeedleShare(-3)), 5);
        c.Paint(lit ? kSage : WithAlpha(kSage, 0.3));
        for (double db = 0; db >= -kNeedleSpanDb - 1e-9; db -= kNeedleMinorStepDb) {
            const double a = NeedleAngle(NeedleShare(db));
            c.Stroke({px + 134 * Cos(a), py - 134 * Sin(a), px + 140 * Cos(a), py - 140 * Sin(a)}, 1.6);
        }
        for (const int db : kNeedleMarks) {
            const double a = NeedleAngle(NeedleShare(db));
            c.Stroke({px + 126 * Cos(a), py - 126 * Sin(a), px + 140 * Cos(a), py - 140 * Sin(a)}, 3);
            const double lx = px + 158 * Cos(a), ly = py - 158 * Sin(a);
            c.Text(Face{faces.bold, 17}, lx - 20, ly - 11, lx + 20, ly + 11, std::to_string(db), kMiddle);
        }
        c.Text(Face{faces.bold, 15, 1}, 120, 96, 180, 116, "dB", kMiddle);
        c.Text(Face{faces.bold, 17, 2}, 40, 118, 260, 142, "GAIN REDUCTION", kMiddle);
        c.Paint(ink);
        // The pivot's cover.
        c.Disc(px, 192, 24);
        c.Rect(0, 192, 300, 200, true);
        c.Paint(lit ? WithAlpha(kSage, 0.8) : WithAlpha(kSage, 0.25));
        c.Disc(px, 192, 21);
        c.Rect(0, 192, 300, 200, true);
        c.PaintGradient(Mix(kNight, kMist, 0.15), kNight, 171, 192);
    });
}

YBitmap Lamp(const Faces& faces, double scale = 1) {
    return Strip(120, 100, 2, scale, [&](ArtCanvas& c, int32_t frame) {
        const bool lit = frame == 0;
        c.Disc(60, 40, 30);
        c.Paint(kDeep);
        if (lit) {
            for (int32_t k = 0; k < 6; ++k) {
                c.Disc(60, 40, 24 - k * 3.5);
                c.Paint(Mix(kSage, kPaper, 0.1 + 0.15 * k));
            }
        } else {
            c.Disc(60, 40, 24);
            c.PaintGradient(Mix(kNight, kSage, 0.25), Mix(kNight, kBlack, 0.1), 16, 64);
        }
        c.Disc(53, 33, 7);
        c.Paint(WithAlpha(kPaper, lit ? 0.6 : 0.08));
        c.Text(Face{faces.bold, 17, 2}, 0, 74, 120, 96, "ACTIVE", kMiddle);
        c.Paint(lit ? kSage : WithAlpha(kMist, 0.3));
    });
}

YBitmap PowerSwitch() {
    return Strip(88, 88, 2, [&](ArtCanvas& c, int32_t frame) {
        const bool on = frame == 0;
        if (on) {
            c.Disc(44, 44, 43);
            c.Paint(WithAlpha(kSage, 0.2));
        }
        c.Disc(44, 46, 38);
        c.Paint(WithAlpha(kBlack, 0.5));
        c.Disc(44, 44, 36);
        c.PaintGradient(Mix(kNight, kMist, 0.2), Mix(kNight, kBlack, 0.3), 8, 80);
        c.Disc(44, 44, 31);
        c.PaintGradient(Mix(kNight, kBlack, 0.1), Mix(kNight, kMist, 0.07), 8, 80);
        c.Arc(44, 46, 15, 125, 415, 5);
        c.Stroke({44, 25, 44, 43}, 5);
        c.Paint(on ? Mix(kSage, kPaper, 0.2) : WithAlpha(kMist, 0.3));
    });
}

// A switch body with a light and a caption; off, then on.
YBitmap LabelledToggle(const Faces& faces, int32_t w, int32_t h, const std::string& caption, double height,
                       double scale = 1) {
    return Strip(w, h, 2, scale, [&](ArtCanvas& c, int32_t frame) {
        const bool on = frame == 1;
        ButtonBody(c, 1, 1, w - 1, h - 1, 7, false);
        Led(c, 17, h / 2.0, 5.5, on);
        // At the design size a caption of two words takes two lines: on one
        // its smallest legible size runs past the body.
        const size_t space = caption.find(' ');
        if (c.Scale() < 1 && space != std::string::npos) {
            // In a low body two lines of six rows each.
            const bool low = h < 40;
            const Face small{faces.bold, height, 0.5, low ? 8.0 : 0.0};
            // The lines' boxes sit a little high: a vertically centred line
            // of capitals shows below its box's middle.
            const double lift = low ? 3 : 0;
            c.Text(small, 28, 2 - lift, w - 2, h / 2.0 - lift, caption.substr(0, space), kMiddle);
            c.Text(small, 28, h / 2.0 - lift, w - 2, h - 2 - lift, caption.substr(space + 1), kMiddle);
        } else {
            c.Text(Face{faces.bold, height, 0.5}, 28, 0, w - 4, h, caption, kMiddle);
        }
        c.Paint(on ? kPaper : WithAlpha(kMist, 0.6));
    });
}

YBitmap Segments(const Faces& faces, int32_t w, int32_t h, const std::vector<std::string>& names,
                 double scale = 1) {
    const int32_t n = int32_t(names.size());
    return Strip(w, h, n, scale, [&](ArtCanvas& c, int32_t frame) {
        ButtonBody(c, 1, 1, w - 1, h - 1, 7, false);
        const double step = (w - 6.0) / n;
        for (int32_t i = 0; i < n; ++i) {
            const double x1 = 3 + i * step, x2 = x1 + step;
            if (i == frame) {
                c.RoundRect(x1 + 1, 4, x2 - 1, h - 4, 5);
                c.Paint(kSage);
            }
            c.Text(Face{faces.bold, 16}, x1, 0, x2, h, names[size_t(i)], kMiddle);
            c.Paint(i == frame ? kNight : WithAlpha(kMist, 0.7));
        }
    });
}

// Three round selectors of the compressor's models.
YBitmap ModelSwitch(const Faces& faces) {
    return Strip(190, 110, 3, [&](ArtCanvas& c, int32_t frame) {
        const char* letters[3] = {"A", "B", "C"};
        for (int32_t i = 0; i < 3; ++i) {
            const double x = 35 + 60 * i, y = 46;
            const bool on = i == frame;
            if (on) {
                c.Disc(x, y, 33);
                c.Paint(WithAlpha(kSage, 0.22));
            }
            c.Disc(x, y + 2, 28);
            c.Paint(WithAlpha(kBlack, 0.5));
            c.Disc(x, y, 26);
            if (on)
                c.PaintGradient(Mix(kSage, kPaper, 0.2), Mix(kSage, kNight, 0.15), y - 26, y + 26);
            else
                c.PaintGradient(Mix(kNight, kMist, 0.18), Mix(kNight, kBlack, 0.3), y - 26, y + 26);
            c.Text(Face{faces.bold, 26}, x - 26, y - 26, x + 26, y + 26, letters[i], kMiddle);
            c.Paint(on ? kNight : WithAlpha(kMist, 0.75));
            Led(c, x, 94, 4.5, on);
        }
    });
}

// The level meters' lit bar: segments from the palette's green to its white.
YBitmap MeterBar() {
    ArtCanvas c(220, 12);
    for (int32_t x = 0; x + 6 <= 220; x += 8) {
        c.RoundRect(x + 1, 1, x + 7, 11, 1.5);
        const double t = std::clamp((x - 150.0) / 60, 0.0, 1.0);
        c.Paint(Mix(kSage, kPaper, t));
    }
    return c.Picture();
}

YBitmap MenuButton() {
    return Button([](ArtCanvas& c, uint32_t colour) {
        for (const double y : {12.0, 18.0, 24.0}) c.Stroke({11, y, 25, y}, 2.6);
        c.Paint(colour);
    });
}

YBitmap PasteButton(const Faces&) {
    return Button([](ArtCanvas& c, uint32_t colour) {
        c.RoundRect(10, 9, 26, 29, 2.5);
        c.RoundRect(12.5, 11.5, 23.5, 26.5, 1, true);
        c.RoundRect(14, 6, 22, 12, 2);
        c.Paint(colour);
        c.Polygon({14, 17, 22, 17, 18, 23});
        c.Paint(colour);
    });
}

} // namespace

YBitmap DrawBackground(const Faces& faces, double scale);

// Images with small captions also come at the design size (scale 0.5, the
// editor at 100 %) under their name with a 2, drawn there with hinted
// text rather than shrunk from the large ones.
std::vector<ProductImage> DrawProductImages(const Faces& faces) {
    constexpr double kDesign = 0.5;
    std::vector<ProductImage> images;
    const auto add = [&](const char* name, YBitmap bitmap, int32_t frameHeight = 0) {
        images.push_back({name, std::move(bitmap), frameHeight});
    };
    add("A", LetterButton(faces, "A", 21));
    add("AG", LabelledToggle(faces, 110, 56, "AUTO GAIN", 13), 56);
    add("AG2", LabelledToggle(faces, 110, 56, "AUTO GAIN", 13, kDesign), 28);
    add("B", LetterButton(faces, "B", 21));
    add("copy", Button([&](ArtCanvas& c, uint32_t colour) {
            c.Text(Face{faces.bold, 15}, 3, 3, 19, 23, "A", kMiddle);
            c.Text(Face{faces.bold, 15}, 17, 3, 33, 23, "B", kMiddle);
            c.Stroke({10, 28, 23, 28}, 2.2);
            c.Polygon({27, 28, 22, 24.5, 22, 31.5});
            c.Paint(colour);
        }));
    add("DRYWET", KnobStrip(150, 100, KnobLook{}), 150);
    add("HELP", LetterButton(faces, "?", 22));
    add("KNA", KnobStrip(240, 101, KnobLook{}), 240);
    add("KnABC", ModelSwitch(faces), 110);
    // The same selector under its second name, which the panel looks up.
    add("KnABC2", ModelSwitch(faces), 110);
    add("KNB", KnobStrip(150, 101, KnobLook{}), 150);
    add("KnMode", KnobStrip(128, 12, KnobLook{false, 0.36}), 128);
    add("L", ArrowButton(false));
    add("LINEAR", LabelledToggle(faces, 140, 36, "LINEAR PHASE", 14), 36);
    add("LINEAR2", LabelledToggle(faces, 140, 36, "LINEAR PHASE", 14, kDesign), 18);
    add("MENU", MenuButton());
    add("meter", MeterBar());
    add("oversampling", Segments(faces, 190, 36, {"1x", "2x", "4x", "8x", "16x"}), 36);
    add("oversampling2", Segments(faces, 190, 36, {"1x", "2x", "4x", "8x", "16x"}, kDesign), 18);
    add("paste", PasteButton(faces));
    add("plugin", DrawBackground(faces, 1));
    // The design-size variant, for an editor shown at half the image size.
    add("plugin2", DrawBackground(faces, kDesign));
    add("PwLIGHT", Lamp(faces));
    add("PwLIGHT2", Lamp(faces, kDesign));
    add("R", ArrowButton(true));
    add("redo", TurnButton(true));
    add("SwPWR", PowerSwitch(), 88);
    add("TRIM", KnobStrip(76, 81, KnobLook{}), 76);
    add("undo", TurnButton(false));
    add("VuLIGHT", MeterFace(faces));
    add("VuLIGHT2", MeterFace(faces, kDesign));
    add("VUm", Needle(), 136);
    return images;
}
