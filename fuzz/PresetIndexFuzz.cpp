// Feeds hostile bytes as a preset index file. Reading must never throw, must
// leave the tree as it was when the file is damaged, and whatever tree it
// takes must list, resolve, expand and merge without escaping a YException.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/YException.h"
#include "fuzz/FuzzFolder.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YXMLLoadBudget.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetManager.h"

namespace PresetIndexFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

// A folder of its own for the process, made once.
const std::string& Folder() {
    static const FuzzFolder folder("/dev/shm/PresetIndexFuzz-XXXXXX");
    return folder.Path();
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr);
    Check(size == 0 || std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
}

} // namespace PresetIndexFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace PresetIndexFuzzDetail;
    SetInflateLimit(1 << 20);
    YXMLLoadLimitsScope limits({4096, 65536});
    const std::string path = Folder() + "/fuzz.presets";
    WriteFile(path, data, size);

    YPresetClient client;
    YPresetManager manager;
    manager.SetPresetType(&client, YString("fuzz"), YString::FromUtf8(path));
    manager.LoadPresetIndex();
    YXMLItem& root = manager.GetIndexRoot();
    if (manager.WasIndexDamaged()) Check(root.GetSubItemCount() == 0 && root.GetAttributeCount() == 0);

    std::vector<YXMLItem*> list;
    YPresetManager::ListPresets(root, list, true);
    for (YXMLItem* item : list) {
        const YString presetPath = YPresetManager::GetPresetPath(*item, list);
        Check(YPresetManager::FindPresetIndex(root, list, presetPath) >= 0 || presetPath.IsEmpty() ||
              presetPath[0] != u'~');
        try {
            YXMLItem expanded;
            YPresetManager::ExpandPresetItem(*item, expanded);
        } catch (const YException&) {
        }
    }
    try {
        YXMLItem merged;
        YPresetManager::MergePresetTrees(merged, root, 0, 1, true);
    } catch (const YException&) {
    }
    unlink(path.c_str());
    return 0;
}
