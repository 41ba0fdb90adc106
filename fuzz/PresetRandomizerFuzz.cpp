// Feeds hostile bytes as a preset index file and asks the collection for
// random settings from it: folders nested deep, huge "Iterations", weights
// of any sign, shared attributes on every level. It must end without
// escaping a YException, with a count of 0 or more, whatever the draws.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/YException.h"
#include "core/YRandom.h"
#include "fuzz/FuzzFolder.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YXMLLoadBudget.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetManager.h"

namespace PresetRandomizerFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

// A folder of its own for the process, made once.
const std::string& Folder() {
    static const FuzzFolder folder("/dev/shm/PresetRandomizerFuzz-XXXXXX");
    return folder.Path();
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr);
    Check(size == 0 || std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
}

// Takes whatever tree it is given.
class Client : public YPresetClient {
public:
    bool LoadPreset(YXMLItem& preset) override { return preset.GetSubItemCount() >= 0; }
};

} // namespace PresetRandomizerFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace PresetRandomizerFuzzDetail;
    SetInflateLimit(1 << 20);
    YXMLLoadLimitsScope limits({4096, 65536});
    const std::string path = Folder() + "/fuzz.presets";
    WriteFile(path, data, size);
    // The same input draws the same numbers.
    GlobalRandom.Seed(size);

    Client client;
    YPresetManager manager;
    manager.SetPresetType(&client, YString("fuzz"), YString::FromUtf8(path));
    try {
        Check(manager.GenerateRandomSettings() >= 0);
    } catch (const YException&) {
    }
    unlink(path.c_str());
    return 0;
}
