#include "hosts/vst2/YAudioPluginVSTAdapter.h"
#include "product/YProductIdentity.h"

// The entry points a VST2 host looks up in the product's shared library:
// VSTPluginMain, and the older names MAIN and main for the same function.
// C++ reserves the name main for the program's own, so that export is an
// alias symbol made by the assembler.

extern "C" {

__attribute__((visibility("default"))) vst2::AEffect* VSTPluginMain(vst2::HostCallback host) {
    // No host, or a host that does not answer its version, cannot run an effect.
    if (!host || host(nullptr, vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    YVST2Effect* made = YVST2DispatchCreateInstance(
        YProductIdentity::kProductName, YProductIdentity::kCategory, YProductIdentity::kUniqueId, host);
    return made ? made->GetEffect() : nullptr;
}

__attribute__((visibility("default"), alias("VSTPluginMain"))) vst2::AEffect* MAIN(vst2::HostCallback host);

__attribute__((visibility("default"), alias("VSTPluginMain"))) vst2::AEffect*
VSTPluginMainAsMain(vst2::HostCallback host) __asm__("main");
}
