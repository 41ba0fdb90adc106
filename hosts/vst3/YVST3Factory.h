#pragma once
#include <atomic>
#include <vector>

#include "hosts/vst3/YVST3Interfaces.h"

// The class factory a VST3 module hands to its host: the vendor information,
// the registered classes with their create functions, reference counted.
// The object deletes itself when the last reference is released, after
// calling its release hook (the module uses it to forget its pointer).
// Threads: any; registration before the factory is handed out.
class YVST3Factory final : public vst3::IPluginFactory3 {
public:
    // Makes a new component with one reference for the caller, or null.
    using CreateFunction = vst3::FUnknown* (*)(void* context);
    using ReleaseHook = void (*)(YVST3Factory* factory);

    // The factory starts with one reference for its creator.
    explicit YVST3Factory(const vst3::PFactoryInfo& info, ReleaseHook onRelease = nullptr);
    YVST3Factory(const YVST3Factory&) = delete;
    YVST3Factory& operator=(const YVST3Factory&) = delete;

    // Adds a class; false (nothing added) when its class id is registered already.
    bool RegisterClass(const vst3::PClassInfo2& info, CreateFunction create, void* context);
    // Adds a reference unless the count has already reached 0 (the factory
    // is being destroyed); true when it added one.
    bool TryAddRef() noexcept;

    // FUnknown: IPluginFactory, IPluginFactory2, IPluginFactory3, FUnknown.
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;

    vst3::tresult getFactoryInfo(vst3::PFactoryInfo* info) override;
    int32_t countClasses() override;
    vst3::tresult getClassInfo(int32_t index, vst3::PClassInfo* info) override;
    // kInvalidArgument for null arguments, kNoInterface for an unknown class
    // or interface, kInternalError when the create function made nothing.
    vst3::tresult createInstance(vst3::FIDString cid, vst3::FIDString iid, void** obj) override;
    vst3::tresult getClassInfo2(int32_t index, vst3::PClassInfo2* info) override;
    vst3::tresult getClassInfoUnicode(int32_t index, vst3::PClassInfoW* info) override;
    // Runs the GUI's timers on the context's run loop (Linux::IRunLoop),
    // also while no editor is open, until another context or the factory's
    // end.
    vst3::tresult setHostContext(vst3::FUnknown* context) override;

private:
    ~YVST3Factory();

    struct ClassEntry {
        vst3::PClassInfo2 info;
        CreateFunction create;
        void* context;
    };

    std::atomic<uint32_t> referenceCount{1};
    vst3::PFactoryInfo factoryInfo;
    ReleaseHook onRelease;
    std::vector<ClassEntry> classes;
    bool drivesContextRunLoop = false;
};
