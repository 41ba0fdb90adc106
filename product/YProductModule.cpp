#include "product/YProductModule.h"

#include <mutex>

#include "product/YProductDescriptions.h"

YModule* YProductModule::Create(const YString& name) {
    auto* module = new YProductModule();
    module->SetName(name);
    module->SetDataFolderName(name);
    return module;
}

void RegisterProductResources() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        // The product's style pack and images join the embedded data with
        // its editor; until then the module has no embedded library.
        YModuleRegistry::SetModuleFactory(&YProductModule::Create);
    });
}

namespace {
// Runs at library load, as the registry is asked for modules only later.
const bool productResourcesRegistered = (RegisterProductResources(), true);
} // namespace
