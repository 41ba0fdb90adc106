#include "product/YProductModule.h"

#include <mutex>

#include "editor/presets/YColorSchemePresets.h"
#include "editor/presets/YStyleConfiguration.h"
#include "gui/core/YWindows.h"
#include "gui/manual/YManualGenerator.h"
#include "gui/style/YTexturedStyle.h"
#include "io/module/YGlobalRegistry.h"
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
        YModuleRegistry::SetModuleFactory(&YProductModule::Create);
        YEmbeddedData& embedded = GetEmbeddedData();
        embedded.resourceLibrary = kProductResources;
        embedded.resourceLibrarySize = int32_t(kProductResourcesSize);
        // Every window of the product paints with the built-in pack, whose
        // colour schemes are presets.
        YWindows::SetStyleMaker([] { return std::unique_ptr<YStyleBase>(new YTexturedStyle); });
        YColorSchemeSource::Install(&YColorSchemePresets::Shared());
        YTexturedStyle::SetSettingsWindowMaker(&YTexturedStyleConfiguration::Make);
#ifdef YLIB_DEVELOPER_TOOLS
        InstallDeveloperCaptionTools();
#endif
    });
}

namespace {
// Runs at library load, as the registry is asked for modules only later.
const bool productResourcesRegistered = (RegisterProductResources(), true);
} // namespace
