#pragma once
// What every image reader's fuzz target checks: the read of hostile bytes
// ends with an image or a YException, never a crash, a read or write outside
// the bitmap, or an allocation above the image cap, and what was read is a
// consistent bitmap.
#include <cstdint>
#include <cstdlib>

#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"

template <typename Read> int FuzzImageRead(const uint8_t* data, size_t size, Read read) {
    // Keeps each run short; hostile compressed parts stop at the limit.
    SetInflateLimit(int64_t(1) << 24);
    YImage::SetPixelLimit(int64_t(1) << 20);
    YMemoryStream stream(const_cast<uint8_t*>(data), int64_t(size));
    YBitmap bitmap;
    try {
        read(bitmap, stream);
    } catch (const YException&) {
    }
    if (bitmap.GetPixelCount() > YImage::GetPixelLimit()) std::abort();
    if (bitmap.HasPixels()) {
        // Touch the last pixel (or index) so a short block shows.
        volatile uint32_t last = bitmap.IsIndexed() ? bitmap.GetIndexData()[bitmap.GetPixelCount() - 1]
                                                    : bitmap.GetPixels()[bitmap.GetPixelCount() - 1];
        (void)last;
    }
    return 0;
}
