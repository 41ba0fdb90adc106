#pragma once
#include <cstdint>

#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"

// The pictures of the generator's shapes: the four quick-shape masks of the
// generator editor's Shape panel and the icons of its signal type menu.
// Threads: the GUI thread (the shape tables must be built).
namespace YSignalTypeIcons {

constexpr int32_t kMaskWidth = 32, kMaskHeight = 22;
// The quick buttons in their order: ids "sin", "tri", "rect", "saw".
constexpr int32_t kQuickShapeCount = 4;
constexpr int32_t kQuickShapes[kQuickShapeCount] = {5, 1, 11, 13};
constexpr uint8_t kOutline = 255, kSineFill = 64, kOtherFill = 77;

// One period of quick shape `which` (0..3) as a 32 x 22 mask: a two-pixel
// outline at full coverage, the area between the curve and the axis (row
// 11) lightly covered. Drawn from the generator's shape tables; an
// unknown shape leaves the mask empty.
void MakeQuickShapeMask(int32_t which, YAlphaMask& mask);

// One period of a shape table (8192 points) in a width x height icon: the
// columns between the middle row and the curve in colour at a quarter of
// its alpha, the curve over them at full alpha, on colour at alpha 0.
// width and height are the scaled 60 and 40 with their lowest bit set.
YBitmap MakeSignalTypeIcon(const float* table, int32_t width, int32_t height, uint32_t colour);

} // namespace YSignalTypeIcons
