#include "product/YProductIdentity.h"

#include "core/YException.h"
#include "io/module/YModule.h"

std::unique_ptr<YAudioPlugin> CreateProductPlugin(const char* productName, const char* category) {
    if (!productName) return nullptr;
    YPluginCreationInfo info;
    info.productName = YString::ConstructAnsi(productName);
    info.category = YString::ConstructAnsi(category ? category : "");
    // Found or made with its reference in one step, so that another
    // instance's last release cannot delete it meanwhile; the plug-in keeps
    // the reference for its host interface.
    info.module = YModuleRegistry::Acquire(info.productName);
    std::unique_ptr<YAudioPlugin> plugin;
    try {
        plugin.reset(CreateCustomPlugin(info));
    } catch (...) {
        YModuleDecRef(info.module);
        throw;
    }
    if (!plugin) {
        YModuleDecRef(info.module);
        return nullptr;
    }
    plugin->HoldModule(info.module);
    return plugin;
}
