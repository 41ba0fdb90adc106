// Linked into the test binaries that draw through Mesa's GL. Mesa's software
// driver keeps a few one-time allocations in its own globals and is
// unloaded when the X connection closes, after which LeakSanitizer finds
// them unreachable and reports them as leaks of the test. Loaded here once
// more, never to be unloaded, the driver keeps its globals, and every leak
// that is reported is one of ours.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

void* KeepDriverLoaded() {
    const char* configured = std::getenv("LIBGL_DRIVERS_PATH");
    const char* folders[] = {configured, "/usr/lib/x86_64-linux-gnu/dri", "/usr/lib64/dri", "/usr/lib/dri"};
    for (const char* folder : folders) {
        if (!folder || !*folder) continue;
        const std::string path = std::string(folder) + "/swrast_dri.so";
        if (void* driver = dlopen(path.c_str(), RTLD_LAZY | RTLD_NODELETE)) return driver;
    }
    return nullptr;
}

[[maybe_unused]] void* const driver = KeepDriverLoaded();

} // namespace
