#pragma once
#include <cstdint>
#include <memory>

#include "graphics/YBitmap.h"
#include "graphics/YImage.h"

class YStream;
class YTextLayout;

// The 8-bit coverage image: rendered glyphs and text, the styles' icon
// masks painted in a colour, the round shapes of the OpenGL drawer. One
// byte per pixel (0 transparent, 255 opaque), rows top to bottom with a
// pitch of the width. Styles store masks as "MASK" streams, optionally
// compressed with zlib.
// Threads: one thread at a time (the GUI thread, or a font face's glyph
// cache under that face's lock).
class YAlphaMask : public YImage {
public:
    YAlphaMask() noexcept = default;
    ~YAlphaMask() override;

    // Bytes not cleared. Sizes above the image limit throw "The image is too
    // large." and leave the mask empty; 0 or less gives the empty mask.
    void Create(int32_t newWidth, int32_t newHeight);
    void Free() noexcept;
    // All bytes; drops the derived block and the coloured bitmap.
    void Fill(uint8_t value) noexcept;
    // Writes (does not blend) an anti-aliased disc cut to the clip rectangle.
    void FillCircle(YPoint centre, int32_t radius, uint8_t value) noexcept;
    // Writes an anti-aliased filled rounded rectangle (inclusive, the radius
    // held to half its size) cut to the clip rectangle: the corner masks of
    // the OpenGL drawer.
    void FillRoundRectangle(const YRect& r, int32_t radius, uint8_t value) noexcept;
    // The mask in one colour (alpha scaled by the coverage), cached for the
    // last colour asked for; the mask owns it.
    YBitmap* GetColoredBitmap(const uint32_t* colour);
    // Reads the "MASK" stream form. A wrong magic, or a negative or too large
    // size, throws "Alphamask stream content is invalid." and a short header
    // the stream's short-read error; the mask is unchanged then. Bytes the
    // stream does not hold read as 0.
    void ReadFromStream(YStream& stream);
    // Tries the block as zlib data when compressed is set, then as stored.
    static void LoadFromMemory(YAlphaMask& mask, const void* data, int64_t size, bool compressed);

    // Resized copies (changed flag set); a stretched copy of a source
    // rectangle written (not added) with coverage scaled by value.
    void Resample(int32_t newWidth, int32_t newHeight, int32_t quality);
    void ResampleFrom(const YAlphaMask& source, int32_t newWidth, int32_t newHeight, int32_t quality);
    void StretchCopy(YRect d, const YAlphaMask& source, float x0, float y0, float x1, float y1, uint8_t value,
                     int32_t quality) noexcept;

    // Adds a source mask (coverage scaled by value, saturating at 255) into
    // d cut to the clip rectangle and to the source.
    void AddMask(YRect d, const YAlphaMask& source, YPoint position, uint8_t value) noexcept;
    // Adds every remaining glyph of a copy of the layout.
    void AddTextLayout(const YTextLayout& layout, uint8_t value);
    // Adds an anti-aliased line (coverage saturating at 255) cut to the clip
    // rectangle; a segment that is not finite draws nothing.
    void AddLine(YPointF from, YPointF to, uint8_t intensity) noexcept;
    // Adds an anti-aliased disc (coverage saturating at 255) cut to the clip
    // rectangle; a radius below 1 draws nothing.
    void AddCircle(YPoint centre, int32_t radius, uint8_t value) noexcept;

    uint8_t* GetBytes() noexcept { return bytes.get(); }
    const uint8_t* GetBytes() const noexcept { return bytes.get(); }
    uint8_t& At(int32_t x, int32_t y) noexcept { return bytes[size_t(int64_t(y) * width + x)]; }
    uint8_t At(int32_t x, int32_t y) const noexcept { return bytes[size_t(int64_t(y) * width + x)]; }

    // A block its users derive from the bytes; freed with every fill or free.
    void SetDerivedBlock(std::unique_ptr<uint8_t[]> block) noexcept { derived = std::move(block); }
    uint8_t* GetDerivedBlock() noexcept { return derived.get(); }

private:
    void DropCaches() noexcept;

    std::unique_ptr<uint8_t[]> derived;
    std::unique_ptr<YBitmap> coloured;
    uint32_t colouredColour = 0;
    std::unique_ptr<uint8_t[]> bytes;
};
