// Reads hostile bytes as a TGA image (see ImageReadFuzz.h for what must hold).
#include "fuzz/ImageReadFuzz.h"
#include "graphics/YTGAImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzImageRead(data, size, [](YBitmap& bitmap, YStream& stream) { ReadTGAImage(bitmap, stream); });
}
