// Feeds hostile bytes as an exported preset folder file. An import either
// throws a YException and leaves the index file untouched, or adds what it
// read and leaves an index that reads back completely.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/YException.h"
#include "fuzz/FuzzFolder.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YXMLLoadBudget.h"
#include "presets/YPresetBackup.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetManager.h"

namespace PresetExportFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& Folder() {
    // Made on the first call and shared by later inputs, so files left by one input are still
    // there for the next.
    static const FuzzFolder folder("/dev/shm/PresetExportFuzz-XXXXXX");
    return folder.Path();
}

// A file that cannot be opened gives an empty string, just as an empty one does.
std::string ReadFile(const std::string& path) {
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        // Appends only the bytes read: a 5000-byte file comes in as 4096, then 904.
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
        std::fclose(file);
    }
    return bytes;
}

} // namespace PresetExportFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace PresetExportFuzzDetail;
    SetInflateLimit(1 << 20);
    // Stays in force until return, so it also covers the reader's load below.
    YXMLLoadLimitsScope limits({4096, 65536});
    const std::string input = Folder() + "/input.ypresets";
    const std::string index = Folder() + "/target.presets";
    if (FILE* file = std::fopen(input.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    // An index left by the previous input would fail the emptiness check in the catch block.
    unlink(index.c_str());
    YPresetClient client;
    YPresetManager manager;
    manager.SetPresetType(&client, YString("fuzz"), YString::FromUtf8(index));
    try {
        // The input's length sets the flag: 10 bytes pass true, 11 pass false.
        YPresetBackup::ImportFolder(manager, YString(), YString::FromUtf8(input), size % 2 == 0,
                                    YString("x "));
    } catch (const YException&) {
        Check(ReadFile(index).empty());
        return 0;
    }
    // A second manager has to take the index from disk, not from what the importing one holds in
    // memory.
    YPresetManager reader;
    reader.SetPresetType(&client, YString("fuzz"), YString::FromUtf8(index));
    reader.LoadPresetIndex();
    Check(!reader.WasIndexDamaged());
    return 0;
}
