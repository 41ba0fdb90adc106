// Loads the plug-in bundle as a host does and measures, in wall seconds of
// this fresh process, the first opening of its editor in a host window of
// its own (the view made and attached, until the editor's face is on the
// screen: style, images, description and first paint) and a reopening
// (removed, attached again, painted). Prints "cold S reopen S resident B
// driver D kept K": B the resident bytes the open editor added, D the part
// of them in the GL driver's own libraries (their code and data pages), K
// what stays resident once the view is closed and released. Needs an X
// server; the GUI's
// settings (software or GL drawing) are those of the user folder in HOME,
// which the editor benchmark points to a folder of its own.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "bench/InstanceCycle.h"
#include "testing/YVST3TestFrame.h"

namespace {

constexpr int kWidth = 1900, kHeight = 420;
constexpr unsigned long kBackground = 0x102030;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs the host's run loop until the screen shows something other than the
// host window's own colour at the middle of the editor's top bar, or 10 s.
bool PumpUntilPainted(Display* display, Window host, YVST3TestFrame& frame, int x, int y) {
    const double deadline = Now() + 10;
    while (Now() < deadline) {
        frame.Pump();
        XSync(display, False);
        XImage* image = XGetImage(display, host, x, y, 1, 1, AllPlanes, ZPixmap);
        const unsigned long pixel = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : kBackground;
        if (image) XDestroyImage(image);
        if (pixel != kBackground) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Resident bytes in the file mappings of the GL stack (Mesa's drivers, LLVM
// and the GL dispatch libraries): code the editor pulls in, not memory it
// holds.
int64_t DriverResidentBytes() {
    static const char* const kLibraries[] = {"libLLVM",   "libgallium", "_dri.so", "libGLX", "libGL.",
                                             "libglapi",  "libdrm",     "libEGL",  "libgbm", "libGLdispatch",
                                             "libOpenGL", "libGLEW",    "libGLU",  "libelf", "libz3"};
    FILE* f = std::fopen("/proc/self/smaps", "r");
    if (!f) return 0;
    int64_t total = 0;
    bool driver = false;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        long kilobytes = 0;
        if (std::sscanf(line, "Rss: %ld kB", &kilobytes) == 1) {
            if (driver) total += int64_t(kilobytes) * 1024;
        } else if (std::strchr(line, '-') && line[0] != ' ' && std::strchr(line, ':') &&
                   !std::strstr(line, "kB")) {
            driver = false;
            for (const char* name : kLibraries)
                if (std::strstr(line, name)) driver = true;
        }
    }
    std::fclose(f);
    return total;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s BUNDLE.so\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X server\n");
        return 1;
    }
    const Window host =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, kBackground);
    XMapWindow(display, host);
    XSync(display, False);
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    auto entry = library ? reinterpret_cast<bool (*)(void*)>(dlsym(library, "ModuleEntry")) : nullptr;
    auto getFactory =
        library ? reinterpret_cast<vst3::IPluginFactory* (*)()>(dlsym(library, "GetPluginFactory")) : nullptr;
    auto moduleExit = library ? reinterpret_cast<bool (*)()>(dlsym(library, "ModuleExit")) : nullptr;
    vst3::IPluginFactory* factory =
        entry && getFactory && moduleExit && entry(library) ? getFactory() : nullptr;
    vst3::PClassInfo info{};
    if (!factory || factory->getClassInfo(0, &info) != vst3::kResultOk) {
        std::fprintf(stderr, "%s is not a VST3 module with a class\n", argv[1]);
        return 1;
    }
    void* made = nullptr;
    void* found = nullptr;
    if (factory->createInstance(info.cid, vst3::IComponent::iid.data(), &made) == vst3::kResultOk && made) {
        auto* component = static_cast<vst3::IComponent*>(made);
        component->queryInterface(vst3::IEditController::iid.data(), &found);
        component->release();
    }
    auto* controller = static_cast<vst3::IEditController*>(found);
    if (!controller || controller->initialize(nullptr) != vst3::kResultOk) {
        std::fprintf(stderr, "no edit controller\n");
        return 1;
    }
    YVST3TestFrame frame;
    const int64_t before = InstanceCycle::ResidentBytes();
    const int64_t driverBefore = DriverResidentBytes();
    const double start = Now();
    vst3::IPlugView* view = controller->createView("editor");
    bool ok = view != nullptr;
    if (ok) {
        view->setFrame(&frame);
        ok = view->attached(reinterpret_cast<void*>(uintptr_t(host)), "X11EmbedWindowID") == vst3::kResultOk;
    }
    vst3::ViewRect size{};
    if (ok) view->getSize(&size);
    // The middle of the top bar: drawn over in every zoom.
    const int x = size.right / 2, y = size.bottom / 20;
    ok = ok && PumpUntilPainted(display, host, frame, x, y);
    const double cold = Now() - start;
    const int64_t resident = InstanceCycle::ResidentBytes() - before;
    const int64_t driver = DriverResidentBytes() - driverBefore;
    double reopen = 0;
    if (ok) {
        view->removed();
        XClearWindow(display, host);
        XSync(display, False);
        const double again = Now();
        ok =
            view->attached(reinterpret_cast<void*>(uintptr_t(host)), "X11EmbedWindowID") == vst3::kResultOk &&
            PumpUntilPainted(display, host, frame, x, y);
        reopen = Now() - again;
        view->removed();
    }
    if (view) view->release();
    // The editor's own timers and deferred deletions run on the host's loop.
    frame.Pump();
    const int64_t kept = InstanceCycle::ResidentBytes() - before;
    controller->terminate();
    controller->release();
    factory->release();
    moduleExit();
    XCloseDisplay(display);
    if (!ok) {
        std::fprintf(stderr, "the editor did not open and paint within 10 s\n");
        return 1;
    }
    std::printf("cold %.6f reopen %.6f resident %lld driver %lld kept %lld\n", cold, reopen,
                static_cast<long long>(resident), static_cast<long long>(driver),
                static_cast<long long>(kept));
    return 0;
}
