#include "platform/Module.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <unistd.h>

namespace ModuleDetail {

std::string ProgramPath() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    return length > 0 && size_t(length) < sizeof buffer ? std::string(buffer, size_t(length)) : std::string();
}

} // namespace ModuleDetail

const void* OwnModuleAddress() noexcept {
    return reinterpret_cast<const void*>(&OwnModuleAddress);
}

std::string ModuleFilePath(const void* address) {
    if (!address) return ModuleDetail::ProgramPath();
    Dl_info info{};
    link_map* map = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map)
        return ModuleDetail::ProgramPath();
    // The program's own entry has no name; the loader would offer argv[0],
    // which may be relative to a folder the host has left since.
    if (!map->l_name || map->l_name[0] == '\0') return ModuleDetail::ProgramPath();
    char* resolved = realpath(map->l_name, nullptr);
    if (!resolved) return std::string(map->l_name);
    std::string path(resolved);
    free(resolved);
    return path;
}

bool StartSockets() noexcept {
    return true;
}

void StopSockets() noexcept {}
