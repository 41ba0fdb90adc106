// Feeds hostile bytes as a preset backup library. A restore either throws a
// YException or restores; either way nothing may be written outside the
// base folder.
#include <dirent.h>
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
#include "runtime/YFile.h"

namespace PresetBackupFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& Folder() {
    static const FuzzFolder folder("/dev/shm/PresetBackupFuzz-XXXXXX");
    return folder.Path();
}

// The names in folder besides "." and "..".
int CountEntries(const std::string& folder) {
    int count = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") count++;
        closedir(dir);
    }
    return count;
}

} // namespace PresetBackupFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace PresetBackupFuzzDetail;
    SetInflateLimit(1 << 20);
    YXMLLoadLimitsScope limits({4096, 65536});
    const std::string input = Folder() + "/input.presetbackup";
    const YString base = YString::FromUtf8(Folder() + "/base");
    if (FILE* file = std::fopen(input.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    if (YFile::Exists(base)) YFile::DeleteTree(base);
    YFile::CreatePath(base);
    try {
        YPresetBackup::Restore(base, YString::FromUtf8(input));
    } catch (const YException&) {
    }
    // Only the input and the base folder: nothing landed beside them.
    Check(CountEntries(Folder()) == 2);
    return 0;
}
