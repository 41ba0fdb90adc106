#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "hosts/vst3/YVST3Interfaces.h"
#include "testing/YTestPaths.h"
#include "testing/YVST3TestHost.h"

// Hosts that quit with plug-ins loaded release them from their own exit
// handlers, after the library's static objects are gone.

namespace YVST3LateReleaseTestsDetail {

// What the exit handler releases; set in the child process only.
vst3::IComponent* lateComponent = nullptr;
vst3::IPluginFactory* lateFactory = nullptr;

void ReleaseLate() {
    if (!lateComponent) return;
    lateComponent->setActive(0);
    lateComponent->terminate();
    lateComponent->release();
    lateFactory->release();
    // The exit code tells the parent that the release came back.
    _exit(7);
}

// Loads the bundle, makes an instance that has run and saved a state, and
// exits with it still loaded. The handler, registered before the library is
// loaded, runs after the library's static destructors.
void RunAndExitWithTheInstanceLoaded() {
    std::atexit(&ReleaseLate);
    void* library = dlopen(YTestPluginBinaryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) _exit(2);
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(library, "ModuleEntry"));
    auto getFactory = reinterpret_cast<vst3::IPluginFactory* (*)()>(dlsym(library, "GetPluginFactory"));
    if (!entry || !getFactory || !entry(library)) _exit(3);
    lateFactory = getFactory();
    vst3::PClassInfo info{};
    if (!lateFactory || lateFactory->getClassInfo(0, &info) != vst3::kResultOk) _exit(4);
    void* object = nullptr;
    if (lateFactory->createInstance(reinterpret_cast<const char*>(info.cid), vst3::IComponent::iid.data(),
                                    &object) != vst3::kResultOk ||
        !object)
        _exit(5);
    lateComponent = static_cast<vst3::IComponent*>(object);
    if (lateComponent->initialize(nullptr) != vst3::kResultOk) _exit(6);
    lateComponent->setActive(1);
    YVST3TestHost::MemoryStream state;
    lateComponent->getState(&state);
    std::exit(0);
}

} // namespace YVST3LateReleaseTestsDetail

TEST(YVST3LateReleaseTests, AnInstanceReleasedAfterTheLibraryStaticsAreGoneIsReleasedCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(YVST3LateReleaseTestsDetail::RunAndExitWithTheInstanceLoaded(), ::testing::ExitedWithCode(7),
                "");
}
