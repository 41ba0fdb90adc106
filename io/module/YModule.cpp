#include "io/module/YModule.h"

#include <memory>

#include "core/YException.h"
#include "core/YLibraryGlobal.h"
#include "core/YSmallBlockAllocator.h"
#include "core/YStringHashMap.h"
#include "io/module/YGlobalRegistry.h"
#include "io/resources/YFontLibrary.h"
#include "io/resources/YResourceLibrary.h"
#include "platform/Ipp.h"
#include "platform/Module.h"
#include "platform/Threads.h"
#include "runtime/YFile.h"

namespace YModuleDetail {

// The registry map. Made after the library globals, so that at unload it is
// destroyed first: the modules still registered are deleted while the
// globals exist, then the globals release everything.
struct ModuleMap {
    ModuleMap() { YGlobalRegistry::Get(); }
    YStringHashMap<YModule> modules;
};

// Set as the library's static destructors begin (the process exits or the
// library is unloaded).
constinit std::atomic<bool> finishing{false};
struct FinishingMark {
    ~FinishingMark() { finishing.store(true); }
};

ModuleMap& GetModuleMap() {
    static YLibraryGlobal<ModuleMap> map;
    // Made after the map, so destroyed before it: the modules the map's
    // destructor deletes, and those a host's exit handlers release later,
    // see the library finishing.
    static FinishingMark mark;
    return map.Get();
}

[[maybe_unused]] const bool builtAtLoad = (GetModuleMap(), true);

// Until a handle is stored, the framework's own binary.
constinit std::atomic<bool> handleStored{false};
constinit std::atomic<const void*> libraryHandle{nullptr};
constinit std::atomic<YModuleRegistry::Factory> factory{nullptr};

YModule* CreatePlainModule(const YString& name) {
    auto module = std::make_unique<YModule>();
    module->SetName(name);
    return module.release();
}

// The name under which the registry holds module; the module's own name may
// have changed since it was registered.
const YString* RegisteredName(const YStringHashMap<YModule>& modules, const YModule* module) {
    for (int32_t b = 0; b < modules.BucketCount(); ++b) {
        const YStringHashMapCore::Bucket& bucket = modules.GetBucket(b);
        for (int32_t i = 0; i < bucket.Count(); ++i)
            if (bucket[i].object == module) return &bucket[i].name;
    }
    return nullptr;
}

} // namespace YModuleDetail

YModule::YModule() {
    ippInit();
    if (!StartSockets()) ThrowYException(YString("WinSock could not be initialized."), YException::kNetwork);
    try {
        documentWord = YString("Doc");
        YGlobalRegistry::Get().LoadEmbeddedResources();
    } catch (...) {
        StopSockets();
        throw;
    }
    mainThreadId = CurrentThreadId();
    ippSetDenormAreZeros(1);
    ippSetFlushToZero(1, nullptr);
    // There is no component system to initialise on this platform.
    GuardBorder("InitYLibrarySubSystems", [] { YFontLibrary::Initialize(); });
}

YModule::~YModule() {
    // The encoding tables are freed with the globals once no module is left,
    // since the modules of other products may still be using them.
    GuardBorder("YModule::YModule", [] {
        StopSockets();
        YFontLibrary::Shutdown();
        ReleaseSmallBlockPools();
    });
}

void YModule::Initialize() {
    GuardBorder("YModule::Initialize", [&] {
        libraryPath = YFile::GetAbsolutePath(YString::FromUtf8(ModuleFilePath(GetLibraryModuleHandle())));
        if (dataFolderName.IsEmpty()) dataFolderName = YFile::GetFileNameWithoutExtension(libraryPath);
        // Without a library path the file name would be taken relative to
        // the host's current folder.
        if (libraryPath.IsEmpty()) return;
        YResourceLibrary& library = YGlobalRegistry::Get().GetResourceLibrary();
        if (library.GetSubItemCount() > 0) return;
        const YString path = YFile::ChangeExtension(libraryPath, YString("yrf"));
        if (YFile::Exists(path)) ReadLibraryFile(library, path);
    });
}

void YModule::ReadLibraryFile(YResourceLibrary& library, const YString& path) {
    YFileStream file(path, YFileStream::kRead);
    library.Load(file);
    file.Close();
}

void YModule::SetLibraryModuleHandle(const void* address) noexcept {
    YModuleDetail::libraryHandle.store(address);
    YModuleDetail::handleStored.store(true);
}

const void* YModule::GetLibraryModuleHandle() noexcept {
    return YModuleDetail::handleStored.load() ? YModuleDetail::libraryHandle.load() : OwnModuleAddress();
}

void YModuleRegistry::EnsureModule(const YString& name) {
    GetOrCreateModule(name);
}

YModule* YModuleRegistry::GetOrCreateModule(const YString& name) {
    YStringHashMap<YModule>& modules = YModuleDetail::GetModuleMap().modules;
    YScopedLock hold(YGlobalRegistry::Get().GetRegistryLock());
    if (YModule* found = modules.Find(name)) return found;
    if (modules.Count() == 0) ippInit();
    const Factory make = YModuleDetail::factory.load();
    std::unique_ptr<YModule> created((make ? make : &YModuleDetail::CreatePlainModule)(name));
    if (!created) return nullptr;
    // The registry finds and removes the module by this name.
    if (!(created->GetName() == name)) created->SetName(name);
    YModule* module = created.get();
    modules.Set(name, created.release());
    module->Initialize();
    return module;
}

YModule* YModuleRegistry::Acquire(const YString& name) {
    YScopedLock hold(YGlobalRegistry::Get().GetRegistryLock());
    YModule* module = GetOrCreateModule(name);
    if (module) YModuleAddRef(module);
    return module;
}

YModule* YModuleRegistry::Find(const YString& name) {
    YScopedLock hold(YGlobalRegistry::Get().GetRegistryLock());
    return YModuleDetail::GetModuleMap().modules.Find(name);
}

int32_t YModuleRegistry::Count() {
    YScopedLock hold(YGlobalRegistry::Get().GetRegistryLock());
    return YModuleDetail::GetModuleMap().modules.Count();
}

bool YModuleRegistry::IsLibraryFinishing() noexcept {
    return YModuleDetail::finishing.load();
}

YModuleRegistry::Factory YModuleRegistry::SetModuleFactory(Factory newFactory) noexcept {
    return YModuleDetail::factory.exchange(newFactory);
}

void YModuleAddRef(YModule* module) noexcept {
    if (module) module->referenceCount.fetch_add(1);
}

void YModuleDecRef(YModule* module) noexcept {
    if (!module) return;
    GuardBorder("YModuleDecRef", [&] {
        YGlobalRegistry& globals = YGlobalRegistry::Get();
        YStringHashMap<YModule>& modules = YModuleDetail::GetModuleMap().modules;
        // Released under the registry lock, so that a look-up on another
        // thread sees either a module with references or no module at all.
        YScopedLock hold(globals.GetRegistryLock());
        int32_t count = module->referenceCount.load();
        do {
            if (count <= 0) return;
        } while (!module->referenceCount.compare_exchange_weak(count, count - 1));
        if (count > 1) return;
        // A module that the registry does not hold belongs to whoever made it.
        const YString* registered = YModuleDetail::RegisteredName(modules, module);
        if (!registered) return;
        const YString key = *registered;
        modules.Remove(key);
        if (modules.Count() == 0) globals.ReleaseAll();
    });
}
