#include "graphics/YDecodedPixels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "graphics/YBitmap.h"

namespace {

// The first step of the fill: small images are made at once.
constexpr int64_t kFirstPixels = 65536;

} // namespace

YDecodedPixels::YDecodedPixels(int32_t w, int32_t h, bool isIndexed)
    : width(std::max(w, 0)), height(std::max(h, 0)), indexed(isIndexed), total(int64_t(width) * height),
      prefix(isIndexed ? size_t(YBitmap::kPaletteBytes) : 0) {
    YImage::CheckSize(width, height);
    // Pages the system hands out only as they are first written.
    block = static_cast<uint8_t*>(
        YBitmap::Allocate(std::max<size_t>(prefix + size_t(total) * (indexed ? 1 : 4), 1)));
    std::memset(block, 0xFF, prefix);
}

YDecodedPixels::~YDecodedPixels() {
    std::free(block);
}

uint8_t* YDecodedPixels::Reach(int64_t count) {
    if (count > reached) {
        const int64_t next = std::min(total, std::max({count, reached * 2, kFirstPixels}));
        const size_t unit = indexed ? 1 : 4;
        std::memset(block + prefix + size_t(reached) * unit, indexed ? 0 : 0xFF,
                    size_t(next - reached) * unit);
        reached = next;
    }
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
