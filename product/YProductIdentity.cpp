#include "product/YProductIdentity.h"

#include "io/module/YModule.h"

std::unique_ptr<YAudioPlugin> CreateProductPlugin(const char* productName, const char* category) {
    if (!productName) return nullptr;
    YPluginCreationInfo info;
    info.productName = YString::ConstructAnsi(productName);
    info.category = YString::ConstructAnsi(category ? category : "");
    YModuleRegistry::EnsureModule(info.productName);
    info.module = YModuleRegistry::Find(info.productName);
    return std::unique_ptr<YAudioPlugin>(CreateCustomPlugin(info));
}
