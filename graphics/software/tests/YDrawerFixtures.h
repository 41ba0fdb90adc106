#pragma once
#include <cstdint>
#include <numbers>
#include <string>

#include "graphics/YBitmap.h"
#include "graphics/YMixingMode.h"

// What the software drawer's tests compare pixels against.
namespace YDrawerFixtures {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr double kPi = std::numbers::pi;

int Ch(uint32_t word, int index);
uint32_t Pack(int b, int g, int r, int a);

// The blend table written out plainly, one mode per case: the pixel that
// mode gives for destination dest, source src and effective alpha a.
uint32_t Reference(int mode, uint32_t dest, uint32_t src, int a);

// PlotPixel of a mode chosen at run time (modes 1 to 26 but 12) on a copy
// of dest: the colour blended with ((colour alpha + 1) x coverage) >> 8.
uint32_t Plotted(int mode, uint32_t dest, uint32_t colour, int coverage);

// Opaque and different in every pixel (x, y below 16): blue 16x + 1,
// green 16y + 1; and a source bitmap of such pixels.
uint32_t Marked(int x, int y);
YBitmap MarkedSource(int width, int height);

// A background with every channel level, some transparent and some opaque
// rows.
void PaintGradient(YBitmap& bitmap);

// The first pixel where two bitmaps of one size differ, as text, or "".
std::string FirstDifference(const YBitmap& a, const YBitmap& b);

// The mode's name, for messages.
inline const char* Name(int mode) {
    return MixingModeName(YMixingMode(mode));
}

} // namespace YDrawerFixtures
