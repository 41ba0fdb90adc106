// A host of the bundle that links neither Xlib nor OpenGL, as real hosts
// load them only through the plug-in: it makes an instance, asks it for its
// editor view (which makes the editor window with its GL drawer), with a
// window id embeds the view there and runs its run loop for half a second, lets
// the view go and ends in one of three ways. Exits 0 when the ending came
// back; a crash ends it with the signal.
//   vst3-exit-host BUNDLE_SO unload|quit|quit-with-instance [WINDOW_ID]
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

#include "hosts/vst3/YVST3Interfaces.h"
#include "testing/YVST3TestFrame.h"

namespace {

// Ends a hung run; the test sees the signal.
constexpr unsigned kDeadlineSeconds = 20;

vst3::IPluginFactory* factory = nullptr;
vst3::IComponent* component = nullptr;
vst3::IEditController* controller = nullptr;

void ReleaseInstance() {
    if (!component) return;
    controller->release();
    component->terminate();
    component->release();
    factory->release();
    component = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) return 2;
    alarm(kDeadlineSeconds);
    const char* ending = argv[2];
    const bool unload = std::strcmp(ending, "unload") == 0;
    const bool withInstance = std::strcmp(ending, "quit-with-instance") == 0;
    if (!unload && !withInstance && std::strcmp(ending, "quit") != 0) return 2;
    // Registered before the library loads, so it runs after the library's
    // static destructors, as hosts that quit with plug-ins loaded release them.
    std::atexit(&ReleaseInstance);
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) return 3;
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(library, "ModuleEntry"));
    auto exitModule = reinterpret_cast<bool (*)()>(dlsym(library, "ModuleExit"));
    auto getFactory = reinterpret_cast<vst3::IPluginFactory* (*)()>(dlsym(library, "GetPluginFactory"));
    if (!entry || !exitModule || !getFactory || !entry(library)) return 4;
    factory = getFactory();
    vst3::PClassInfo info{};
    void* object = nullptr;
    if (!factory || factory->getClassInfo(0, &info) != vst3::kResultOk ||
        factory->createInstance(reinterpret_cast<const char*>(info.cid), vst3::IComponent::iid.data(),
                                &object) != vst3::kResultOk)
        return 5;
    component = static_cast<vst3::IComponent*>(object);
    if (component->initialize(nullptr) != vst3::kResultOk ||
        component->queryInterface(vst3::IEditController::iid.data(), &object) != vst3::kResultOk)
        return 6;
    controller = static_cast<vst3::IEditController*>(object);
    vst3::IPlugView* view = controller->createView("editor");
    if (!view) return 7;
    vst3::ViewRect size{};
    if (view->getSize(&size) != vst3::kResultOk || size.right <= 0) return 8;
    YVST3TestFrame frame;
    if (argc == 4) {
        view->setFrame(&frame);
        const uintptr_t window = std::stoul(argv[3]);
        if (view->attached(reinterpret_cast<void*>(window), "X11EmbedWindowID") != vst3::kResultOk) return 10;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < end) {
            frame.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        view->removed();
    }
    view->release();
    if (withInstance) std::exit(0);
    ReleaseInstance();
    if (unload) {
        exitModule();
        if (dlclose(library) != 0) return 9;
    }
    return 0;
}
