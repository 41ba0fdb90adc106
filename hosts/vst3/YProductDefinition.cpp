/*
 * Hands hosts the module's one shared VST3 factory, describing the product from YProductIdentity's
 * constants. GetProductFactory reuses the live factory or makes one and registers
 * CreateVST3Instance with it, and ForgetFactory is the callback that clears the shared pointer.
 * Both work under factoryLock, which guards that pointer.
 */
#include "hosts/vst3/YProductDefinition.h"

#include <cstring>
#include <mutex>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "hosts/vst3/YVST3Factory.h"
#include "hosts/vst3/YVST3Strings.h"
#include "io/module/YWarningBox.h"
#include "modules/companions/YCompanionModules.h"
#include "modules/dynamics/YZestraComp.h"

// Weak until the component is linked in: without it the factory makes nothing.
extern "C" __attribute__((weak)) vst3::FUnknown*
YVST3DispatchCreateInstance(void* context, const char* productName, const char* category);

namespace YProductDefinitionDetail {

// The factory every GetPluginFactory call hands out while hosts hold it.
std::mutex factoryLock;
// Holds no reference of its own, so the object behind it may already have dropped to a count of 0;
// hence TryAddRef before reuse.
YVST3Factory* factory = nullptr;

// Compares first, because GetProductFactory may already have put a newer factory in place of the
// released one; clearing blindly would lose that one. It takes factoryLock, which is not
// recursive, so it must not be called with the lock held.
void ForgetFactory(YVST3Factory* released) {
    std::lock_guard<std::mutex> hold(factoryLock);
    if (factory == released) factory = nullptr;
}

const vst3::PFactoryInfo& FactoryInfo() {
    static const vst3::PFactoryInfo info = [] {
        vst3::PFactoryInfo made{};
        CopyVST3Text(made.vendor, sizeof made.vendor, YProductIdentity::kVendor);
        CopyVST3Text(made.url, sizeof made.url, YProductIdentity::kVendorUrl);
        CopyVST3Text(made.email, sizeof made.email, YProductIdentity::kVendorEmail);
        made.flags = YProductIdentity::kFactoryFlags;
        return made;
    }();
    return info;
}

const vst3::PClassInfo2& ClassInfo() {
    static const vst3::PClassInfo2 info = [] {
        vst3::PClassInfo2 made{};
        // Copies as many bytes as cid holds, so kClassId must be at least that long.
        std::memcpy(made.cid, YProductIdentity::kClassId, sizeof made.cid);
        made.cardinality = vst3::kManyInstances;
        CopyVST3Text(made.category, sizeof made.category, YProductIdentity::kClassCategory);
        CopyVST3Text(made.name, sizeof made.name, YProductIdentity::kProductName);
        made.classFlags = YProductIdentity::kClassFlags;
        CopyVST3Text(made.subCategories, sizeof made.subCategories, YProductIdentity::kSubCategories);
        CopyVST3Text(made.version, sizeof made.version, YProductIdentity::kClassVersion);
        CopyVST3Text(made.sdkVersion, sizeof made.sdkVersion, YProductIdentity::kSdkVersion);
        return made;
    }();
    return info;
}

} // namespace YProductDefinitionDetail

vst3::FUnknown* CreateVST3Instance(void* context) {
    if (!YVST3DispatchCreateInstance) return nullptr;
    return YVST3DispatchCreateInstance(context, YProductIdentity::kProductName, YProductIdentity::kCategory);
}

vst3::IPluginFactory* GetProductFactory() {
    using namespace YProductDefinitionDetail;
    try {
        // Held until the new factory is stored, so that two simultaneous first calls cannot each
        // make one.
        std::lock_guard<std::mutex> hold(factoryLock);
        // A factory whose count already reached 0 is being destroyed: make a new one.
        if (factory && factory->TryAddRef()) return factory;
        YVST3Factory* made = new YVST3Factory(FactoryInfo(), &ForgetFactory);
        made->RegisterClass(ClassInfo(), &CreateVST3Instance, nullptr);
        // Stored only after the class is registered: a later caller never receives a factory
        // without it.
        factory = made;
        return made;
    } catch (...) {
        return nullptr;
    }
}
