#pragma once
#include <cstddef>
#include <cstdint>

class YBitmap;

// The pixels of an image that a reader decodes from outside bytes. A file
// declares its size before its pixels; memory is taken and written only
// for the pixels the data has reached, growing as they arrive, so that a
// small file that declares a large image and then ends costs what it holds,
// not what it declares. MoveTo hands the image to a bitmap without a copy.
// Threads: the decoding thread.
class YDecodedPixels {
public:
    // A 32-bit image (pixels start opaque white, as a created bitmap's) or an
    // indexed one (a palette of opaque white words; indices start at 0).
    // Throws "The image is too large." beyond the pixel limit.
    YDecodedPixels(int32_t width, int32_t height, bool indexed);
    ~YDecodedPixels();
    YDecodedPixels(const YDecodedPixels&) = delete;
    YDecodedPixels& operator=(const YDecodedPixels&) = delete;

    int64_t GetPixelCount() const noexcept { return total; }
    // The first count pixels (count <= the pixel count) made ready; the
    // pointers stay valid until the next call that reaches further.
    uint32_t* Pixels(int64_t count) { return reinterpret_cast<uint32_t*>(Reach(count)); }
    uint8_t* Indices(int64_t count) { return Reach(count); }
    uint32_t* PixelRow(int32_t y) { return Pixels(int64_t(y + 1) * width) + int64_t(y) * width; }
    uint8_t* IndexRow(int32_t y) { return Indices(int64_t(y + 1) * width) + int64_t(y) * width; }
    // Indexed: the 256 palette words.
    uint32_t* GetPalette() noexcept { return reinterpret_cast<uint32_t*>(block); }
    // Makes every pixel ready and gives the image to the bitmap (freed first).
    void MoveTo(YBitmap& bitmap);

private:
    uint8_t* Reach(int64_t count);

    int32_t width, height;
    bool indexed;
    int64_t total;
    // Pixels the block has room for, and pixels made ready (filled).
    int64_t capacity = 0;
    int64_t written = 0;
    size_t prefix;
    uint8_t* block = nullptr;
};
