/*
 * Manages the bytes of an 8-bit mask and paints, loads and colours them. Create frees the old
 * state before it allocates, and ReadFromStream goes through it, so loading also drops the caches
 * and the texture. FillCircle and AddMask work inside the inclusive clip rectangle and scale by
 * value + 1 with a shift of 8, which makes 255 an exact factor of one.
 */
#include "graphics/YAlphaMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"

YAlphaMask::~YAlphaMask() {
    Free();
}

void YAlphaMask::Create(int32_t newWidth, int32_t newHeight) {
    Free();
    if (newWidth <= 0 || newHeight <= 0) return;
    // Free has already run, so a refused size or a failed allocation leaves an empty mask, not the
    // old one.
    CheckSize(newWidth, newHeight);
    bytes.reset(new uint8_t[size_t(int64_t(newWidth) * newHeight)]);
    SetSizeAndWholeClip(newWidth, newHeight);
}

void YAlphaMask::Free() noexcept {
    bytes.reset();
    DropCaches();
    DeleteTexture();
    width = height = 0;
    clip = YRect{};
}

void YAlphaMask::DropCaches() noexcept {
    derived.reset();
    coloured.reset();
}

void YAlphaMask::Fill(uint8_t value) noexcept {
    if (bytes) std::memset(bytes.get(), value, size_t(GetPixelCount()));
    DropCaches();
}

void YAlphaMask::FillCircle(YPoint centre, int32_t r, uint8_t value) noexcept {
    const int64_t cx = centre.x, cy = centre.y;
    if (!bytes || r <= 0 || clip.x2 < cx - r || cx + r < clip.x1 || clip.y2 < cy - r || cy + r < clip.y1)
        return;
    const int32_t k = value + 1;
    // This equals value itself: 128 gives 129 * 255 >> 8 = 128. Coverage 1 in the lambda gives the
    // same number, so an end pixel that the clip moved inside the disc matches its neighbours.
    const uint8_t full = uint8_t((k * 255) >> 8);
    const int64_t firstRow = std::max<int64_t>(clip.y1 - cy, -r),
                  lastRow = std::min<int64_t>(r, clip.y2 - cy);
    const auto coverage = [&](int64_t dx, int64_t dy) {
        const float distance = std::sqrt(float(dx * dx + dy * dy));
        // Coverage is 1 up to distance r and falls to 0 at r + 1. With r = 3 the pixel (2, 3) lies
        // at 3.606, so c is 0.394 and a value of 255 writes 101.
        const float c = std::min(1.0f, (float(r) - distance) + 1.0f);
        return uint8_t((k * (int32_t(std::nearbyint(std::max(c, 0.0f) * 255.0f)) & 0xFF)) >> 8);
    };
    for (int64_t dy = firstRow; dy <= lastRow; ++dy) {
        const double inner = double(r) * r - (double(std::llabs(dy)) - 0.5) * (double(std::llabs(dy)) - 0.5);
        if (inner < 0) continue;
        // Half the row's width, measured half a pixel nearer the centre: with r = 3, row 3 gives
        // sqrt(9 - 6.25) + 0.5 = 2.16, so columns -2 to 2.
        const int64_t h = int64_t(std::sqrt(float(inner)) + 0.5f);
        const int64_t x1 = std::max<int64_t>(clip.x1 - cx, -h), x2 = std::min<int64_t>(h, clip.x2 - cx);
        if (x2 < x1) continue;
        uint8_t* row = &At(0, int32_t(cy + dy));
        const bool edgeRow = (dy == firstRow && dy < 0) || dy == lastRow;
        for (int64_t dx = x1; dx <= x2; ++dx)
            row[cx + dx] = edgeRow || dx == x1 || dx == x2 ? coverage(dx, dy) : full;
    }
}

YBitmap* YAlphaMask::GetColoredBitmap(const uint32_t* colour) {
    // The returned pointer lasts only until another colour is asked for or Fill or Free drops the
    // bitmap.
    if (coloured && colouredColour == *colour) return coloured.get();
    auto made = std::make_unique<YBitmap>(width, height);
    const uint32_t rgb = *colour & 0x00FFFFFFu, alpha = (*colour >> 24) + 1;
    for (int64_t i = 0, n = made->GetPixelCount(); i < n; ++i)
        made->GetPixels()[i] = rgb | ((alpha * bytes[size_t(i)]) >> 8) << 24;
    coloured = std::move(made);
    colouredColour = *colour;
    return coloured.get();
}

void YAlphaMask::ReadFromStream(YStream& stream) {
    uint8_t magic[4];
    stream.ReadRequired(magic, 4);
    if (std::memcmp(magic, "MASK", 4) != 0)
        ThrowYException(YString::Static("Alphamask stream content is invalid."), 0);
    int32_t header[4];
    stream.ReadRequired(header, sizeof header);
    const int32_t w = header[0], h = header[1];
    // Tested before Create, which would free the present mask. The product is taken in 64 bits so
    // that two large sides cannot wrap below the limit.
    if (w < 0 || h < 0 || int64_t(w) * h > GetPixelLimit())
        ThrowYException(YString::Static("Alphamask stream content is invalid."), 0);
    Create(w, h);
    if (!bytes) return;
    const int64_t count = GetPixelCount();
    // A negative result counts as nothing read, so the memset below then clears the whole mask.
    const int64_t got = std::max<int64_t>(stream.Read(bytes.get(), count), 0);
    std::memset(bytes.get() + got, 0, size_t(count - got));
}

void YAlphaMask::LoadFromMemory(YAlphaMask& mask, const void* data, int64_t size, bool compressed) {
    if (compressed) {
        try {
            YMemoryStream block(const_cast<void*>(data), size);
            YZlibStream inflater;
            inflater.Init(&block, false, 100);
            mask.ReadFromStream(inflater);
            return;
        } catch (const YException&) {
        }
    }
    // A second stream starts again at the first byte, as the failed attempt has consumed part of
    // the block. Errors of this attempt reach the caller.
    YMemoryStream block(const_cast<void*>(data), size);
    mask.ReadFromStream(block);
}

void YAlphaMask::AddMask(YRect d, const YAlphaMask& source, YPoint p, uint8_t value) noexcept {
    if (d.IsEmpty() || !bytes || !source.bytes) return;
    int64_t x1 = d.x1, y1 = d.y1, x2 = d.x2, y2 = d.y2, sx = p.x, sy = p.y;
    if (x1 < clip.x1) {
        sx += clip.x1 - x1;
        x1 = clip.x1;
    }
    if (y1 < clip.y1) {
        sy += clip.y1 - y1;
        y1 = clip.y1;
    }
    if (sx < 0) {
        x1 -= sx;
        sx = 0;
    }
    if (sy < 0) {
        y1 -= sy;
        sy = 0;
    }
    // The far ends come last because they depend on the final x1 and sx. A source 10 wide with
    // d.x1 = -7 and clip.x1 = 0 gives sx = 7 and x1 = 0, so x2 is at most 2 and columns 7 to 9 are
    // read.
    x2 = std::min<int64_t>({x2, clip.x2, x1 + source.width - sx - 1});
    y2 = std::min<int64_t>({y2, clip.y2, y1 + source.height - sy - 1});
    const uint32_t k = uint32_t(value) + 1;
    for (int64_t y = y1; y <= y2; ++y) {
        uint8_t* out = &At(0, int32_t(y));
        const uint8_t* in = &source.bytes[size_t((sy + y - y1) * source.width + sx)];
        for (int64_t x = x1; x <= x2; ++x)
            out[x] = uint8_t(std::min<uint32_t>(255, out[x] + ((k * in[x - x1]) >> 8)));
    }
}
