#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"

// The drawing parts of the built-in style's artwork: a coverage canvas on
// the software drawer, drawn in a 26-unit design grid and box-filtered down
// from a finer grid, so that every icon, mark and cursor is vector-drawn at
// each size it ships in.
class StyleCanvas {
public:
    // A canvas of size x size pixels, drawn at supersample times that, with
    // units design units across.
    StyleCanvas(int32_t size, int32_t supersample, double units = 26.0);

    // Shapes in design units (0..units across the canvas); erase removes
    // coverage instead of adding it.
    void Polygon(const std::vector<double>& xy, bool erase = false);
    void Disc(double x, double y, double radius, bool erase = false);
    void Ring(double x, double y, double radius, double width);
    // A stroked line through the points, with round joins and ends.
    void Stroke(const std::vector<double>& xy, double width, bool closed = false, bool erase = false);
    // An arc from angle a0 to a1 (degrees, 0 to the right, counter-clockwise).
    void Arc(double x, double y, double radius, double a0, double a1, double width, bool erase = false);
    void Rect(double x1, double y1, double x2, double y2, bool erase = false);
    void RoundRect(double x1, double y1, double x2, double y2, double radius, bool erase = false);
    // The outline of a rounded rectangle.
    void Frame(double x1, double y1, double x2, double y2, double radius, double width);

    // The coverage box-filtered to the canvas size.
    void ToMask(YAlphaMask& mask) const;
    // The coverage in one colour (alpha scaled by coverage).
    void ToBitmap(YBitmap& bitmap, uint32_t colour) const;

private:
    double Unit(double v) const { return v * scale; }
    void FillUnits(const std::vector<double>& xy, bool erase);

    int32_t size;
    int32_t supersample;
    double scale;
    YBitmap fine;
};

// "MASK", width, height, two reserved words, then the bytes.
std::vector<uint8_t> MaskFileBytes(const YAlphaMask& mask);
// An uncompressed 32-bit top-down TGA of the bitmap.
std::vector<uint8_t> TGAFileBytes(const YBitmap& bitmap);

// Draws standard icon number index into the canvas (26-unit grid).
void DrawStandardIcon(StyleCanvas& canvas, int32_t index);
// Draws the picture of cursor kind 0..15 into a 64 x 64 bitmap with its
// outline, and gives its hot spot.
void DrawCursor(YBitmap& bitmap, int32_t kind);
