#pragma once
// What every image reader's fuzz target checks: the read of hostile bytes
// ends with an image or a YException, never a crash, a read or write outside
// the bitmap, or an allocation above the image cap, and what was read is a
// consistent bitmap. The read targets lower the pixel cap to keep each run
// short; the decode targets keep the product's, so that a declared size up
// to it is decoded (its memory following the data the input holds).
#include <cstdint>
#include <cstdlib>

#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"

constexpr int64_t kFuzzReadPixelLimit = int64_t(1) << 20;

template <typename Read>
int FuzzImageRead(const uint8_t* data, size_t size, Read read, int64_t pixelLimit = kFuzzReadPixelLimit) {
    // Hostile compressed parts stop at the limit.
    SetInflateLimit(int64_t(1) << 24);
    YImage::SetPixelLimit(pixelLimit);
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
