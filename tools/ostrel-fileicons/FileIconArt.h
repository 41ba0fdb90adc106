#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/YBitmap.h"

// One built-in file icon: its name in the generated source and its picture.
struct FileIconPicture {
    std::string name;
    YBitmap bitmap;
};

// The nine icons in the order of YFileIcon, each kDrawnSize x 2 pixels
// square (shown at resolution factor 2), drawn in the 26-unit grid of the
// built-in style's icons.
constexpr int32_t kDrawnSize = 16;
std::vector<FileIconPicture> DrawFileIcons();
