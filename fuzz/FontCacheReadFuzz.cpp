// Reads hostile bytes as the font cache "SystemFonts11all.cache" over a
// folder of no fonts: every entry is read and dropped, the document is
// never rewritten, and the scan never crashes or lets an exception out.
// The cache file lives in /dev/shm: the scan reads it by path.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "graphics/YFont.h"
#include "io/streams/YZlibStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetInflateLimit(int64_t(1) << 22);
    static const std::string path = "/dev/shm/FontCacheReadFuzz-" + std::to_string(getpid()) + ".cache";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    YFont::ClearSystemFonts();
    YFont::ScanFontFolders({{}}, YString::FromUtf8(path));
    std::remove(path.c_str());
    if (!YFont::GetSystemFonts().empty()) std::abort();
    return 0;
}
