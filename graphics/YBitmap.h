#pragma once
#include <cstdint>
#include <iosfwd>

#include "graphics/YImage.h"

struct YImageAdjustments;
struct YSampleChannels;
struct YGraphLineStyle;
enum class YWaveformScale : int32_t;

// A 32-bit image (one word per pixel: blue in the lowest byte, then green,
// red and straight, not premultiplied, alpha) or an indexed one (a palette
// of 256 such words and one index byte per pixel). Rows run top to bottom
// with a pitch of exactly the width. The back buffer of software windows,
// every loaded image and the source and target of every blit.
// A bitmap may carry a size without pixels: a named image announces its
// size that way before it is loaded; it is never drawn.
// Threads: one thread at a time, like every image.
class YBitmap : public YImage {
public:
    YBitmap() noexcept = default;
    // Throws when the size is refused; nothing is kept then.
    YBitmap(int32_t width, int32_t height);
    YBitmap(const YBitmap& other);
    YBitmap& operator=(const YBitmap& other) { return Assign(other); }
    ~YBitmap() override;

    // 32-bit pixels; keeps the pixels (sets only the changed flag) when the
    // size is the current 32-bit size, else frees and allocates opaque white.
    // A width or height of 0 or less leaves the bitmap empty. Sizes above
    // kMaxPixels throw "The image is too large." and leave it empty.
    void Create(int32_t newWidth, int32_t newHeight);
    // Indexed pixels: palette and index data not initialised.
    void CreateIndexed(int32_t newWidth, int32_t newHeight);
    // Takes over pixels that a decoder grew as the rows arrived: width x
    // height words, or kPaletteBytes of palette and width x height index
    // bytes, from Allocate or std::realloc of its memory. Frees the bitmap
    // first.
    static constexpr int64_t kPaletteBytes = 1024;
    static void* Allocate(size_t bytes);
    void AdoptPixels(int32_t newWidth, int32_t newHeight, uint32_t* words) noexcept;
    void AdoptIndexed(int32_t newWidth, int32_t newHeight, uint8_t* paletteAndIndices) noexcept;
    // Back to the empty state; service data and flags stay.
    void Free() noexcept;
    // Frees a 32-bit bitmap's pixels and keeps the rest: size, clip, flags,
    // service data and texture (which then holds the only copy).
    void ReleasePixels() noexcept;
    // Takes a copy of the source's size, kind and pixels into a freed bitmap.
    virtual void CopyFrom(const YBitmap& source);
    YBitmap& Assign(const YBitmap& source);
    // An indexed bitmap becomes a 32-bit one with the palette's words.
    void ExpandIndexed();
    // Reads a YIMG container from a memory block (not copied), as
    // ReadYIMGImage; throws its errors.
    void LoadYIMGFromMemory(const void* data, int64_t size);
    // Only the size fields: an image announced before it is loaded.
    void SetPendingSize(int32_t newWidth, int32_t newHeight) noexcept;

    bool IsIndexed() const noexcept { return indexed; }
    bool HasPixels() const noexcept { return pixels != nullptr || block != nullptr; }
    uint32_t* GetPixels() noexcept { return pixels; }
    const uint32_t* GetPixels() const noexcept { return pixels; }
    // Pixel (x, y) of a 32-bit bitmap; no bounds test.
    uint32_t& At(int32_t x, int32_t y) noexcept { return pixels[int64_t(y) * width + x]; }
    const uint32_t& At(int32_t x, int32_t y) const noexcept { return pixels[int64_t(y) * width + x]; }
    uint32_t* GetPalette() noexcept { return reinterpret_cast<uint32_t*>(block); }
    const uint32_t* GetPalette() const noexcept { return reinterpret_cast<const uint32_t*>(block); }
    uint8_t* GetIndexData() noexcept { return indexData; }
    const uint8_t* GetIndexData() const noexcept { return indexData; }

    // Clip rectangle cut to the bitmap.
    void SetClipRect(const YRect& r) noexcept;
    // Cuts r to the clip rectangle; true when nothing remains.
    bool ClipRect(YRect& r) const noexcept;
    // Cuts a blit's destination and moves the source position with it, so
    // that every pixel left has a source pixel (of a bitmap or a mask: only
    // its size is read); true when nothing remains. 64-bit arithmetic: far
    // end points cannot wrap.
    bool ClipBlit(YRect& r, const YImage& source, YPoint& position) const noexcept;
    // Copies source pixels unblended, alpha included (the Copy mode of the blit).
    void CopyRect(YRect& r, const YBitmap& source, YPoint position) noexcept;
    // Sets the pixels of r to the colour word (the Copy mode of the fill).
    void FillRect(YRect& r, const uint32_t* colour) noexcept;
    // Every pixel, or every palette entry of an indexed bitmap.
    void Fill(const uint32_t* colour) noexcept;
    void SetAlpha(uint8_t value) noexcept;
    // Reverses the row order (the index rows of an indexed bitmap).
    void FlipVertical() noexcept;

    // Samplers at real positions in pixel units ((0, 0) is the top-left
    // pixel's centre); callers keep positions inside the image. Every channel
    // is interpolated alike; the weight ends are exact.
    uint32_t& GetPixelBilinear(uint32_t& out, float x, float y) const noexcept;
    uint32_t& GetPixelBicubic(uint32_t& out, float x, float y) const noexcept;
    // GetPixelBilinear along a row of positions: out[k] at x = (first + k) x
    // step + start (a single-precision product, then the sum), all at y,
    // each position held inside the bitmap first. For the stretched blits,
    // which sample a row at a time.
    void GetRowBilinear(uint32_t* out, int32_t first, int32_t count, float step, float start,
                        float y) const noexcept;
    // One axis of the stretch mapping: destination pixels d1 to d2 onto source
    // positions s1 to s2 of a source size pixels long, step = (s2 - s1) /
    // (d2 - d1) per pixel (0 for one pixel). Cuts d1 and d2 to clip1..clip2
    // and to the source (a negative start moves d1 on to the pixel that
    // samples 0; an end at or past size pulls d2 back, never forward), with
    // s1 and s2 following the cuts. False when nothing remains; the
    // arguments may be changed then.
    static bool FitStretchAxis(int32_t& d1, int32_t& d2, float& s1, float& s2, float& step, int32_t clip1,
                               int32_t clip2, int32_t size) noexcept;
    // The Copy mode of the stretched blit: a source rectangle of reals onto r
    // (cut in place), quality 0 nearest, 1 bilinear, 2 bicubic, others draw
    // nothing; alpha scaled by the colour's alpha, nothing blended.
    void StretchCopy(YRect& r, const YBitmap& source, float sx1, float sy1, float sx2, float sy2,
                     const uint32_t* colour, int32_t quality) noexcept;
    // The Copy mode of the turned blit: the source rectangle turned by angle
    // (radians) about its centre, sampled bilinearly.
    void RotatedCopy(YRect& r, const YBitmap& source, float sx1, float sy1, float sx2, float sy2, float angle,
                     const uint32_t* colour) noexcept;
    // Resized copies; exact halves take HalveFrom, enlarging never samples
    // the nearest pixel. Indexed sources are expanded first.
    void Resample(int32_t newWidth, int32_t newHeight, int32_t quality);
    void ResampleFrom(const YBitmap& source, int32_t newWidth, int32_t newHeight, int32_t quality);
    // Half size; transparent pixels do not colour the result.
    void HalveFrom(const YBitmap& source);
    void RotateClockwise();

    // Recolouring of the pixels (or of the palette); alpha stays, the
    // changed flag is set. ApplyAdjustments does nothing for an inactive record.
    void ApplyAdjustments(const YImageAdjustments& adjustments);
    void AdjustBrightnessContrast(double contrast, double brightness);
    void AdjustHSV(double hue, double saturation, double value);
    void AdjustSaturation(int32_t offset, float factor);
    void InvertValue();
    void Invert();

    // Draws the channels' samples first to last: one bar per pixel line
    // from its slice's minimum and maximum when the samples outnumber the
    // pixels, connected anti-aliased lines otherwise; channels alternate
    // between the two colours and average with what is drawn. Throws
    // "Bitmap is not initialized." for an empty bitmap.
    void PaintWaveform(const YSampleChannels& samples, bool vertical, int32_t first, int32_t last, double lo,
                       double hi, const uint32_t* firstColour, const uint32_t* secondColour,
                       YWaveformScale scale);
    // An anti-aliased line between two points, cut to the clip rectangle.
    void DrawGraphLine(YPoint from, YPoint to, const YGraphLineStyle* style) noexcept;

    // End of the last connected line or waveform segment.
    YPoint penPosition;
    YPointF realPenPosition;

private:
    // Takes the other's contents over and leaves it empty.
    void TakeOver(YBitmap& other) noexcept;

    bool indexed = false;
    uint32_t* pixels = nullptr;
    // Indexed: 1024 bytes of palette, then the index data.
    uint8_t* block = nullptr;
    uint8_t* indexData = nullptr;
};

// Readable failure output in tests.
void PrintTo(const YRect& r, std::ostream* os);
void PrintTo(const YPoint& p, std::ostream* os);
