// The framework's VST3 creation entry: the product's module object, the
// product plug-in and the component around it.
#include <memory>

#include "core/YException.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YProductDefinition.h"
#include "plugin/core/YAudioPlugin.h"

vst3::FUnknown* YVST3DispatchCreateInstance(void*, const char* productName, const char* category) {
    // A YException was already shown to the user by the create function.
    return GuardBorder("VST3 Plugin main", static_cast<vst3::FUnknown*>(nullptr), [&]() -> vst3::FUnknown* {
        std::unique_ptr<YAudioPlugin> plugin = CreateProductPlugin(productName, category);
        if (!plugin) return nullptr;
        auto* adapter = new YAudioPluginVST3Adapter(plugin.get());
        plugin.release();
        return static_cast<vst3::IAudioProcessor*>(adapter);
    });
}
