// The framework's VST2 creation entry: the product's module object, the
// product plug-in and the adapter around it.
#include <memory>

#include "core/YException.h"
#include "hosts/vst2/YAudioPluginVSTAdapter.h"
#include "plugin/core/YAudioPlugin.h"
#include "product/YProductIdentity.h"

YVST2Effect* YVST2DispatchCreateInstance(const char* productName, const char* category, int32_t uniqueId,
                                         vst2::HostCallback host) {
    // A YException was already shown to the user by the create function.
    return GuardBorder("VST Plugin main", static_cast<YVST2Effect*>(nullptr), [&]() -> YVST2Effect* {
        std::unique_ptr<YAudioPlugin> plugin = CreateProductPlugin(productName, category);
        if (!plugin) return nullptr;
        auto* adapter = new YAudioPluginVSTAdapter(host, plugin.release(), uniqueId);
        return adapter;
    });
}
