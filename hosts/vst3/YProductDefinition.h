#pragma once
#include <memory>

#include "core/YString.h"
#include "hosts/vst3/YVST3Interfaces.h"
#include "product/YProductIdentity.h"

// The product's VST3 side: the factory and its create function; the
// product's identity and plug-in come from product/.
namespace YProductIdentity {
constexpr int32_t kFactoryFlags = vst3::PFactoryInfo::kUnicode;
} // namespace YProductIdentity

// The VST3 factory's create function: the dispatcher's component, or null.
vst3::FUnknown* CreateVST3Instance(void* context);

// The VST3 factory the module hands out, with one reference for the caller:
// made on the first call (and again after the last reference was released),
// safe to call from any thread. Null when it cannot be made.
vst3::IPluginFactory* GetProductFactory();
