// Decodes hostile bytes as a YIMG image of the size they declare, up to the
// product's pixel cap (see ImageReadFuzz.h for what must hold).
#include "fuzz/ImageReadFuzz.h"
#include "graphics/YIMGImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzImageRead(
        data, size, [](YBitmap& bitmap, YStream& stream) { ReadYIMGImage(bitmap, stream); },
        YImage::kMaxPixels);
}
