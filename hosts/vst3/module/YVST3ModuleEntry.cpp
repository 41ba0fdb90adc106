#include "hosts/vst3/YProductDefinition.h"

// The entry points a VST3 host calls on the product's shared library. The
// module needs no set-up of its own at load or unload: the product module
// object is made by the first instance.

extern "C" {

vst3::IPluginFactory* GetPluginFactory() {
    return GetProductFactory();
}

bool ModuleEntry(void*) {
    return true;
}

bool ModuleExit() {
    return true;
}

bool InitDll() {
    return true;
}

bool ExitDll() {
    return true;
}
}
