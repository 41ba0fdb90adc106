#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/YBitmap.h"

// A Roboto face file at a height in picture pixels, with extra spacing
// between letters.
struct Face {
    std::string path;
    double height;
    double spacing = 0;
    // The least em in a picture drawn at a scale below 1; 0: the canvas's
    // kSmallestTextPixels.
    double smallest = 0;
};

// A colour picture drawn shape by shape: each shape's coverage is drawn on a
// finer grid by the software drawer, box-filtered down and laid over the
// picture in one colour (straight alpha, source over), so edges are smooth
// at every size the product's images ship in. Units are picture pixels
// times scale: a picture at the design size (scale 0.5) is drawn from the
// same units as the one at twice that size, its texts rendered at their
// own pixel size, hinted by FreeType, and never smaller than
// kSmallestTextPixels.
class ArtCanvas {
public:
    // The smallest em of a hinted text, in picture pixels: below it
    // Roboto's capitals shrink to fewer than seven rows.
    static constexpr double kSmallestTextPixels = 9;

    // Width and height in units; the picture has them times scale.
    ArtCanvas(int32_t width, int32_t height, int32_t supersample = 4, double scale = 1);

    // Coverage of the next paint; erase removes coverage again.
    void Polygon(const std::vector<double>& xy, bool erase = false);
    void Disc(double x, double y, double radius, bool erase = false);
    void Ring(double x, double y, double radius, double width);
    // An arc from angle a0 to a1 (degrees, 0 to the right, counter-clockwise),
    // with round ends.
    void Arc(double x, double y, double radius, double a0, double a1, double width);
    void Rect(double x1, double y1, double x2, double y2, bool erase = false);
    void RoundRect(double x1, double y1, double x2, double y2, double radius, bool erase = false);
    // A stroked line through the points, round joins and ends.
    void Stroke(const std::vector<double>& xy, double width);
    // One line of text in the box; align as YTextAlign.
    void Text(const Face& face, double x1, double y1, double x2, double y2, const std::string& text,
              uint8_t align);

    // Lays the coverage over the picture in colour and clears it.
    void Paint(uint32_t colour);
    // The same with a vertical gradient from top to bottom over y1..y2.
    void PaintGradient(uint32_t top, uint32_t bottom, double y1, double y2);

    YBitmap& Picture() noexcept { return picture; }
    // In units.
    int32_t Width() const noexcept { return unitWidth; }
    int32_t Height() const noexcept { return unitHeight; }
    double Scale() const noexcept { return scale; }

private:
    void Fill(const std::vector<double>& xy, bool erase);
    void HintedText(const Face& face, double x1, double y1, double x2, double y2, const std::string& text,
                    uint8_t align);
    void Touch(double x1, double y1, double x2, double y2);
    template <class ColourAt> void Compose(ColourAt colourAt);

    int32_t unitWidth, unitHeight;
    double scale;
    int32_t width, height, supersample;
    YBitmap fine, picture;
    // The fine area the coverage may cover, in picture pixels.
    int32_t dirtyX1, dirtyY1, dirtyX2, dirtyY2;
};

// Colours of the product's four main colours and the shades between them.
uint32_t Mix(uint32_t a, uint32_t b, double t);
uint32_t WithAlpha(uint32_t colour, double alpha);
