// Reads hostile bytes as a TGA image: the read must end with an image or a
// YException, never a crash, a read or write outside the bitmap, or an
// allocation above the image cap. What was read must be a consistent bitmap.
#include <cstdint>
#include <cstdlib>

#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "graphics/YTGAImage.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Keeps each run short; hostile compressed parts stop at the limit.
    SetInflateLimit(int64_t(1) << 24);
    YImage::SetPixelLimit(int64_t(1) << 20);
    YMemoryStream stream(const_cast<uint8_t*>(data), int64_t(size));
    YBitmap bitmap;
    try {
        ReadTGAImage(bitmap, stream);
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
