#include "graphics/YDecodedPixels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "graphics/YBitmap.h"

namespace {

// The first step of growth: small images are made at once, large ones in
// steps of an eighth or more, which the system's page tables move when the
// block grows (no copy) and which it hands out only as they are written.
constexpr int64_t kFirstPixels = 65536;
constexpr int64_t kFirstPart = 8;

} // namespace

YDecodedPixels::YDecodedPixels(int32_t w, int32_t h, bool isIndexed)
    : width(std::max(w, 0)), height(std::max(h, 0)), indexed(isIndexed), total(int64_t(width) * height),
      prefix(isIndexed ? size_t(YBitmap::kPaletteBytes) : 0) {
    YImage::CheckSize(width, height);
    block = static_cast<uint8_t*>(YBitmap::Allocate(std::max<size_t>(prefix, 1)));
    std::memset(block, 0xFF, prefix);
}

YDecodedPixels::~YDecodedPixels() {
    std::free(block);
}

uint8_t* YDecodedPixels::Reach(int64_t count) {
    if (count <= written) return block + prefix;
    const size_t unit = indexed ? 1 : 4;
    if (count > capacity) {
        const int64_t next =
            std::min(total, std::max({count, capacity * 2, kFirstPixels, total / kFirstPart}));
        void* grown = std::realloc(block, prefix + size_t(next) * unit);
        if (!grown) throw std::bad_alloc();
        block = static_cast<uint8_t*>(grown);
        capacity = next;
    }
    std::memset(block + prefix + size_t(written) * unit, indexed ? 0 : 0xFF, size_t(count - written) * unit);
    written = count;
    return block + prefix;
}

void YDecodedPixels::MoveTo(YBitmap& bitmap) {
    if (total == 0) {
        bitmap.Free();
        return;
    }
    Reach(total);
    uint8_t* taken = block;
    block = nullptr;
    if (indexed)
        bitmap.AdoptIndexed(width, height, taken);
    else
        bitmap.AdoptPixels(width, height, reinterpret_cast<uint32_t*>(taken));
}
