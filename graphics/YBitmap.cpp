/*
 * Stores a bitmap either as 32-bit words in pixels or as one block holding the palette followed by
 * the index bytes, with indexed telling which. Creating, adopting and expanding free the old
 * storage before the new size and whole clip are set, and copying builds on the two create
 * methods. Drawing first cuts its rectangle to the inclusive clip and then works on 32-bit rows,
 * while Fill, SetAlpha and FlipVertical handle both kinds. Changes to the contents raise the
 * changed flag.
 */
#include "graphics/YBitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <vector>

namespace {

int32_t Saturate(int64_t v) noexcept {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

YBitmap::YBitmap(int32_t newWidth, int32_t newHeight) {
    Create(newWidth, newHeight);
}

YBitmap::YBitmap(const YBitmap& other) : YImage() {
    // CopyFrom is virtual, but inside this constructor the version of this class runs.
    CopyFrom(other);
    SetChanged();
}

YBitmap::~YBitmap() {
    Free();
}

void YBitmap::Create(int32_t newWidth, int32_t newHeight) {
    // The test of pixels matters: SetPendingSize and ReleasePixels leave a size without memory,
    // which must still be allocated. On this early return the clip rectangle stays as it was, too.
    if (newWidth == width && newHeight == height && !indexed && pixels) {
        SetChanged();
        return;
    }
    Free();
    if (newWidth <= 0 || newHeight <= 0) return;
    CheckSize(newWidth, newHeight);
    const int64_t count = int64_t(newWidth) * newHeight;
    // The size is set only after the allocation, so a bad_alloc leaves the bitmap empty with a
    // size of 0.
    pixels = static_cast<uint32_t*>(Allocate(size_t(count) * 4));
    std::memset(pixels, 0xFF, size_t(count) * 4);
    SetSizeAndWholeClip(newWidth, newHeight);
    SetChanged();
}

void YBitmap::CreateIndexed(int32_t newWidth, int32_t newHeight) {
    if (newWidth == width && newHeight == height && indexed && block) {
        SetChanged();
        return;
    }
    Free();
    if (newWidth < 1 || newHeight < 1) return;
    CheckSize(newWidth, newHeight);
    // One allocation holds both parts: 100 x 50 pixels take 1024 + 5000 bytes, and index data
    // starts at byte 1024.
    block = static_cast<uint8_t*>(Allocate(size_t(kPaletteBytes + int64_t(newWidth) * newHeight)));
    indexData = block + kPaletteBytes;
    indexed = true;
    SetSizeAndWholeClip(newWidth, newHeight);
    SetChanged();
}

void* YBitmap::Allocate(size_t bytes) {
    // Must stay malloc, because Free releases with std::free and decoders may grow the memory with
    // std::realloc.
    void* memory = std::malloc(bytes);
    if (!memory) throw std::bad_alloc();
    return memory;
}

void YBitmap::AdoptPixels(int32_t newWidth, int32_t newHeight, uint32_t* words) noexcept {
    // Frees the current storage first, so words must not be this bitmap's own pixels. The size is
    // not checked here; the caller vouches that the memory holds it.
    Free();
    pixels = words;
    SetSizeAndWholeClip(newWidth, newHeight);
    SetChanged();
}

void YBitmap::AdoptIndexed(int32_t newWidth, int32_t newHeight, uint8_t* paletteAndIndices) noexcept {
    Free();
    block = paletteAndIndices;
    indexData = block + kPaletteBytes;
    indexed = true;
    SetSizeAndWholeClip(newWidth, newHeight);
    SetChanged();
}

void YBitmap::Free() noexcept {
    DeleteTexture();
    std::free(pixels);
    std::free(block);
    pixels = nullptr;
    block = nullptr;
    // Points into block, so it is cleared but never freed by itself.
    indexData = nullptr;
    indexed = false;
    width = height = 0;
    clip = YRect{};
}

void YBitmap::ReleasePixels() noexcept {
    // An indexed bitmap keeps its memory; only the 32-bit kind can live on in its texture.
    if (indexed) return;
    std::free(pixels);
    std::free(block);
    pixels = nullptr;
    block = nullptr;
}

void YBitmap::SetPendingSize(int32_t newWidth, int32_t newHeight) noexcept {
    // Meant for a bitmap without pixels: At computes rows from width, so a new width over existing
    // pixels would address the wrong ones.
    width = newWidth;
    height = newHeight;
}

void YBitmap::CopyFrom(const YBitmap& source) {
    if (&source == this) return;
    if (!source.HasPixels()) {
        // A bitmap announced by size only stays so in its copy.
        width = source.width;
        height = source.height;
        return;
    }
    if (source.indexed) {
        CreateIndexed(source.width, source.height);
        std::memcpy(block, source.block, size_t(kPaletteBytes));
        std::memcpy(indexData, source.indexData, size_t(source.GetPixelCount()));
    } else {
        Create(source.width, source.height);
        std::memcpy(pixels, source.pixels, size_t(source.GetPixelCount()) * 4);
    }
    SetChanged();
}

YBitmap& YBitmap::Assign(const YBitmap& source) {
    if (&source == this) return *this;
    // The self test above must come first, or this would destroy the source. Freeing here also
    // keeps old pixels from remaining under a size copied from a source that has none.
    Free();
    CopyFrom(source);
    return *this;
}

void YBitmap::ExpandIndexed() {
    if (!indexed || GetPixelCount() <= 0) return;
    const int64_t count = GetPixelCount();
    // Allocated while the indexed data is still in place, so a failure leaves the bitmap
    // unchanged.
    auto* expanded = static_cast<uint32_t*>(Allocate(size_t(count) * 4));
    const uint32_t* palette = GetPalette();
    for (int64_t i = 0; i < count; ++i) expanded[i] = palette[indexData[i]];
    // Free sets the size to 0 and releases the palette, so the size is saved and the loop above is
    // finished before it.
    const int32_t w = width, h = height;
    Free();
    pixels = expanded;
    SetSizeAndWholeClip(w, h);
    SetChanged();
}

void YBitmap::SetClipRect(const YRect& r) noexcept {
    // A rectangle wholly outside ends with its far side before its near side, which ClipRect then
    // reports as nothing left.
    clip = YRect{std::max(r.x1, 0), std::max(r.y1, 0), std::min(r.x2, width - 1), std::min(r.y2, height - 1)};
}

bool YBitmap::ClipRect(YRect& r) const noexcept {
    r.x1 = std::max(r.x1, clip.x1);
    r.y1 = std::max(r.y1, clip.y1);
    r.x2 = std::min(r.x2, clip.x2);
    r.y2 = std::min(r.y2, clip.y2);
    return r.y2 < r.y1 || r.x2 < r.x1;
}

bool YBitmap::ClipBlit(YRect& r, const YImage& source, YPoint& position) const noexcept {
    if (r.x2 < r.x1 || r.y2 < r.y1) return true;
    int64_t x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2, px = position.x, py = position.y;
    if (x1 < clip.x1) {
        px += clip.x1 - x1;
        x1 = clip.x1;
    }
    if (y1 < clip.y1) {
        py += clip.y1 - y1;
        y1 = clip.y1;
    }
    if (px < 0) {
        x1 -= px;
        px = 0;
    }
    if (py < 0) {
        y1 -= py;
        py = 0;
    }
    x2 = std::min<int64_t>(x2, clip.x2);
    y2 = std::min<int64_t>(y2, clip.y2);
    // Runs after the near sides are settled. For r.x1 = -10, r.x2 = 19, clip.x1 = 0 and a source
    // 20 wide read from 0, px is 10 and x1 is 0; 19 + 10 reaches past the source, so x2 becomes 9
    // and columns 10 to 19 are copied.
    if (x2 + px - x1 >= source.GetWidth()) x2 = x1 + source.GetWidth() - px - 1;
    if (y2 + py - y1 >= source.GetHeight()) y2 = y1 + source.GetHeight() - py - 1;
    // Moving x1 by a far negative position can leave the 32-bit range, so values are held to it
    // before narrowing. The test for emptiness below uses the 64-bit values.
    r = YRect{Saturate(x1), Saturate(y1), Saturate(x2), Saturate(y2)};
    position = YPoint{Saturate(px), Saturate(py)};
    return x2 < x1 || y2 < y1;
}

void YBitmap::CopyRect(YRect& r, const YBitmap& source, YPoint position) noexcept {
    // ClipBlit runs first, so the caller's r is cut even when either bitmap has no 32-bit pixels
    // and nothing is copied.
    if (ClipBlit(r, source, position) || !pixels || !source.pixels) return;
    const size_t rowBytes = size_t(r.Width()) * 4;
    for (int32_t y = r.y1; y <= r.y2; ++y)
        std::memmove(&At(r.x1, y), &source.At(position.x, position.y + (y - r.y1)), rowBytes);
    SetChanged();
}

void YBitmap::FillRect(YRect& r, const uint32_t* colour) noexcept {
    // An indexed bitmap has null pixels and is left as it is, though r is still cut.
    if (ClipRect(r) || !pixels) return;
    const uint32_t word = *colour;
    for (int32_t y = r.y1; y <= r.y2; ++y) std::fill_n(&At(r.x1, y), r.Width(), word);
    SetChanged();
}

void YBitmap::Fill(const uint32_t* colour) noexcept {
    if (indexed)
        std::fill_n(GetPalette(), 256, *colour);
    else if (pixels)
        std::fill_n(pixels, GetPixelCount(), *colour);
    SetChanged();
}

void YBitmap::SetAlpha(uint8_t value) noexcept {
    const auto set = [value](uint32_t* words, int64_t count) {
        // Replaces the top byte only: 0xFF102030 with value 0x80 becomes 0x80102030.
        for (int64_t i = 0; i < count; ++i) words[i] = (words[i] & 0x00FFFFFFu) | uint32_t(value) << 24;
    };
    if (indexed)
        set(GetPalette(), 256);
    else if (pixels)
        set(pixels, GetPixelCount());
    SetChanged();
}

void YBitmap::FlipVertical() noexcept {
    SetChanged();
    if (!HasPixels() || height < 2) return;
    const size_t rowBytes = indexed ? size_t(width) : size_t(width) * 4;
    uint8_t* base = indexed ? indexData : reinterpret_cast<uint8_t*>(pixels);
    std::vector<uint8_t> row(rowBytes);
    // The two rows move towards each other and stop when they meet: with a height of 5, rows 0 and
    // 4 and then 1 and 3 are swapped, and row 2 stays.
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = base + size_t(top) * rowBytes;
        uint8_t* b = base + size_t(bottom) * rowBytes;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
}

// The corners are inclusive, so (0, 0, 9, 9) means ten by ten pixels.
void PrintTo(const YRect& r, std::ostream* os) {
    *os << "(" << r.x1 << ", " << r.y1 << ", " << r.x2 << ", " << r.y2 << ")";
}

void PrintTo(const YPoint& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
