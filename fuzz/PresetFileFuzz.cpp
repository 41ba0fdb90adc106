// Feeds hostile bytes as a product ".preset" file. A load that fails leaves
// every value and the current preset as they were; one that succeeds leaves
// the public multiparameters at values inside 0 to 1.
#include <stdlib.h>
#include <unistd.h>

#include <sanitizer/lsan_interface.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/YException.h"
#include "fuzz/FuzzFolder.h"
#include "io/module/YModule.h"
#include "io/module/YWarningBox.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YXMLLoadBudget.h"
#include "product/CustomPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace PresetFileFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

void Quiet(const YString&) {}

const std::string& Folder() {
    static const FuzzFolder folder("/dev/shm/PresetFileFuzz-XXXXXX");
    return folder.Path();
}

// One reference on the product's module while the product lives, as a host
// entry holds it: the last release frees the library globals (the embedded
// descriptions among them) before the leak check at exit.
struct ModuleReference {
    YModule* module = YModuleRegistry::Acquire(YString("OstrelCompressor"));
    ~ModuleReference() { YModuleDecRef(module); }
};

struct Product {
    Product() {
        YPluginCreationInfo info;
        info.productName = YString("OstrelCompressor");
        info.category = YString("Dynamics");
        plugin = CreateCustomPlugin(info);
        Check(host.Start(plugin, 48000, 2, 2, 64));
    }
    std::vector<double> Values() {
        std::vector<double> values;
        for (int32_t i = 0; i < plugin->GetPublicMulti(); i++)
            values.push_back(plugin->GetMultiParameters().Get(i)->GetValueParameter().GetNormalized());
        return values;
    }
    ModuleReference reference;
    YTestHostAdapter host;
    CustomPlugin* plugin = nullptr;
};

// Made once, before the inputs run: building the product for every input
// would leave little time for the inputs. Its description trees live in the
// XML node pool, which the leak checker does not scan, so what they alone
// refer to is left out of its reports.
Product& TheProduct() {
    __lsan_disable();
    static Product product;
    __lsan_enable();
    return product;
}

} // namespace PresetFileFuzzDetail

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetWarningBoxHook(&PresetFileFuzzDetail::Quiet);
    PresetFileFuzzDetail::TheProduct();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace PresetFileFuzzDetail;
    SetInflateLimit(1 << 20);
    SetWarningBoxHook(&Quiet);
    YXMLLoadLimitsScope limits({4096, 65536});
    Product& product = TheProduct();
    const std::string path = Folder() + "/fuzz.preset";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const std::vector<double> before = product.Values();
    const YString name = product.plugin->GetCurrentPresetName(YString());
    try {
        product.plugin->LoadPresetFile(YString::FromUtf8(path), YString());
    } catch (const YException&) {
        Check(product.Values() == before);
        Check(product.plugin->GetCurrentPresetName(YString()) == name);
        product.plugin->GetAutomation().GetUndo().ResetHistory();
        return 0;
    }
    for (double v : product.Values()) Check(std::isfinite(v) && v >= 0 && v <= 1);
    // The load's undo step holds a whole state, which the leak checker
    // cannot follow into the node pool; each input starts without one.
    product.plugin->GetAutomation().GetUndo().ResetHistory();
    return 0;
}
