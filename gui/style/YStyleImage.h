#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/YBitmap.h"
#include "gui/style/YStyleShape.h"

class YStyle;
class YXMLItem;

// A copy of an image tinted with one control colorize colour.
struct YStyleImageTint {
    uint32_t color = 0;
    YBitmap bitmap;
};

// The tinted copies of one image, most recently used first. Copies are deep.
class YStyleImageTintList {
public:
    // At most this many copies survive the making of a new one.
    static constexpr int32_t kKept = 32;

    YStyleImageTintList() = default;
    YStyleImageTintList(const YStyleImageTintList& other);
    YStyleImageTintList& operator=(const YStyleImageTintList& other);

    // The copy for the colour, moved to the front; null when there is none.
    const YBitmap* Find(uint32_t color);
    // Drops every copy beyond the first kKept, then puts a new one in front.
    YBitmap& Insert(uint32_t color);
    void Clear() noexcept { tints.clear(); }
    int32_t GetCount() const noexcept { return int32_t(tints.size()); }
    uint32_t GetColorAt(int32_t index) const noexcept { return tints[size_t(index)]->color; }

private:
    std::vector<std::unique_ptr<YStyleImageTint>> tints;
};

// One "image" of a state: a bitmap from the style's resources, prepared once
// while the definition is read (knob strip decoding, inversion, contrast,
// saturation, main colours), and the tinted copies the painter makes of it.
struct YStyleImage : YStyleImageLayout {
    YBitmap bitmap;
    YStyleImageTintList tints;

    // Throws when "id" is missing, and when the alpha resource of
    // "knobcompression" 2 is missing or short; the bitmap is emptied then.
    static void Read(YStyleImage& image, const YXMLItem& item, YStyle& style, const YStyleImageLayout& state);

    // The frames of a strip are squares as high as the strip is wide; only
    // whole frames count.
    static int32_t CountFrames(const YBitmap& strip) noexcept;
    // Each frame after the first stored as the difference from the one above
    // it, biased by 128, in all four channels.
    static void DecodeKnobFrames(YBitmap& strip);
    // The alpha bytes, each frame after the first stored as the difference
    // from the first frame's alpha, biased by 128.
    static void DecodeKnobAlpha(YBitmap& strip, const uint8_t* alpha);
};

// The owned images of a state, in definition order.
class YStyleImageList {
public:
    YStyleImageList() = default;
    YStyleImageList(const YStyleImageList& other) { Assign(other); }
    YStyleImageList& operator=(const YStyleImageList& other) { return Assign(other); }

    // Deep copies of the other's images, their tinted copies included.
    YStyleImageList& Assign(const YStyleImageList& other);
    // Destroys every image with its tinted copies.
    void Clear() noexcept { images.clear(); }
    YStyleImage& Add();
    int32_t GetCount() const noexcept { return int32_t(images.size()); }
    YStyleImage& operator[](int32_t index) noexcept { return *images[size_t(index)]; }
    const YStyleImage& operator[](int32_t index) const noexcept { return *images[size_t(index)]; }

private:
    std::vector<std::unique_ptr<YStyleImage>> images;
};
