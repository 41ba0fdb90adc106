// Reads hostile bytes as a stored or zlib-compressed alpha mask (the first
// byte chooses): the read ends with a mask or a YException, never a crash,
// a read outside the input or an allocation above the image limit.
#include <cstdint>
#include <cstdlib>

#include "core/YException.h"
#include "graphics/YAlphaMask.h"
#include "io/streams/YZlibStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    SetInflateLimit(int64_t(1) << 24);
    YImage::SetPixelLimit(int64_t(1) << 20);
    YAlphaMask mask;
    try {
        YAlphaMask::LoadFromMemory(mask, data + 1, int64_t(size - 1), (data[0] & 1) != 0);
    } catch (const YException&) {
    }
    if (mask.GetPixelCount() > YImage::GetPixelLimit()) std::abort();
    if (mask.GetPixelCount() > 0) {
        volatile uint8_t last = mask.GetBytes()[mask.GetPixelCount() - 1];
        (void)last;
        const uint32_t colour = 0x80FF0000;
        mask.GetColoredBitmap(&colour);
        mask.FillCircle(YPoint{mask.GetWidth() / 2, mask.GetHeight() / 2}, mask.GetWidth(), 200);
    }
    return 0;
}
