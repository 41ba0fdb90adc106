#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ArtCanvas.h"

// The product's look: the four colours of its description and shades of
// them, in 0xAARRGGBB words.
namespace Palette {
constexpr uint32_t kSage = 0xFF8FA877u;  // "color0"
constexpr uint32_t kNight = 0xFF1C2118u; // "color1"
constexpr uint32_t kMist = 0xFFEFF2EDu;  // "color2"
constexpr uint32_t kPaper = 0xFFF3F7EFu; // "color3"
constexpr uint32_t kUnits = 0xFFAFBD91u; // the knobs' value text
constexpr uint32_t kDeep = 0xFF0F120Cu;
constexpr uint32_t kBlack = 0xFF000000u;
} // namespace Palette

// The two Roboto faces the images' texts use.
struct Faces {
    std::string regular, bold;
};

// One image as the editor registers it: name and picture; a film strip of
// many frames also has its frame height, and is embedded frame by frame so
// that the editor decodes only the frames it shows.
struct ProductImage {
    std::string name;
    YBitmap bitmap;
    int32_t frameHeight = 0;
};

// Every image, in the order the product registers them. Sizes are in
// background-image pixels, which are twice the design size, except for the
// design-size variants (names ending in 2 but KnABC2).
std::vector<ProductImage> DrawProductImages(const Faces& faces);
