#pragma once
// The editor-like frame that the renderer benchmarks draw over 800 x 600:
// the background blit, 40 knobs blitted from a 128-frame strip, 200 labels
// of DejaVu Sans at 12 pixels, and 4 graph panels, each a filled curve to a
// baseline with its polyline on top. One instance holds its images and font
// (FreeType must be initialised while it lives); Draw paints the frame
// through any drawer.
#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "io/streams/YFileStream.h"

namespace EditorSceneDetail {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kKnob = 48, kFrames = 128;

inline void Background(YBitmap& bitmap) {
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            bitmap.At(x, y) = 0xFF000000u | uint32_t(30 + y / 8) << 16 | uint32_t(34 + x / 16) << 8 | 40;
}

// A strip of knob frames, one below the other: a shaded disc with a pointer.
inline YBitmap KnobStrip() {
    YBitmap strip(kKnob, kKnob * kFrames);
    const uint32_t clear = 0;
    strip.Fill(&clear);
    YDrawerToYBitmap drawer(&strip);
    for (int f = 0; f < kFrames; ++f) {
        const int cy = f * kKnob + kKnob / 2;
        drawer.FillCircle({kKnob / 2, cy}, kKnob / 2 - 3, 0xFF505860u, YMixingMode::Copy);
        const double angle = 2.4 * (f / (kFrames - 1.0) - 0.5) * 2;
        const YPoint tip{kKnob / 2 + int(std::lround(16 * std::sin(angle))),
                         cy - int(std::lround(16 * std::cos(angle)))};
        drawer.FillTriangle({kKnob / 2 - 2, cy}, {kKnob / 2 + 2, cy}, tip, 0xFFF0F0F0u,
                            YMixingMode::AlphaBlend);
    }
    // Drawn directly into the pixels: the strip is new to a texture cache.
    strip.SetChanged();
    return strip;
}

inline YAlignedArray<YPointF, 32> Curve(int x, int y, int width, int height, double phase) {
    YAlignedArray<YPointF, 32> curve;
    for (int i = 0; i < width; i += 2)
        curve.Add(YPointF{double(x + i), y + height * (0.5 + 0.4 * std::sin(i * 0.04 + phase))});
    return curve;
}

} // namespace EditorSceneDetail

class EditorScene {
public:
    EditorScene() : background(EditorSceneDetail::kWidth, EditorSceneDetail::kHeight) {
        using namespace EditorSceneDetail;
        YFileStream file(YString::Static("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                         YFileStream::kRead);
        font.LoadFromStream(file, false, false, -12, 0);
        Background(background);
        background.SetChanged();
        strip = KnobStrip();
        for (int g = 0; g < 4; ++g)
            curves.push_back(Curve(20 + (g % 2) * 390, 330 + (g / 2) * 135, 370, 120, g));
        pen.colour = 0xFFE0E0E0u;
    }

    void Draw(YDrawer& drawer) {
        using namespace EditorSceneDetail;
        drawer.BitBlt({0, 0, kWidth - 1, kHeight - 1}, &background, YPoint{}, 255, YMixingMode::Copy);
        for (int k = 0; k < 40; ++k) {
            const int x = 20 + (k % 10) * 76, y = 20 + (k / 10) * 70;
            drawer.BitBlt({x, y, x + kKnob - 1, y + kKnob - 1}, &strip, YPoint{0, (k * 37 % kFrames) * kKnob},
                          255, YMixingMode::AlphaBlend);
        }
        for (int l = 0; l < 200; ++l) {
            YRect r{10 + (l % 8) * 98, 300 + (l / 8) * 11, 10 + (l % 8) * 98 + 96, 300 + (l / 8) * 11 + 14};
            drawer.YDrawer::AlignedTextOut(font, r, labels[l % 4], YTextAlign::kSingleLine, 0xFFF0F0F0u,
                                           YMixingMode::AlphaBlend);
        }
        for (const auto& curve : curves) {
            drawer.PaintHorizontalGraph(curve, int32_t(curve[0].y) + 60, &colours, YMixingMode::AlphaBlend,
                                        YPoint{});
            drawer.PaintHorizontalPolyLine(curve, pen, YPoint{});
        }
    }

private:
    YFont font;
    YBitmap background;
    YBitmap strip;
    std::vector<YAlignedArray<YPointF, 32>> curves;
    const YString labels[4] = {YString::Static("Threshold -18.0 dB"), YString::Static("Ratio 4:1"),
                               YString::Static("Attack 10 ms"), YString::Static("Release 120 ms")};
    YTwoColorGradient colours{0x803C8CDCu};
    YLinePen pen;
};
