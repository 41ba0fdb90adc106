// Loads the plug-in bundle as a host does and measures, in CPU seconds of
// this fresh process, the module's load (dlopen, ModuleEntry, the factory),
// the first instance's cycle (create, set up, one block, release) and the
// second's. Prints "load S first S second S" on one line; with a count N
// after the bundle it then keeps N further instances alive and adds
// "resident B", the resident bytes each one added. The instance benchmark
// starts it once per round: only a new process shows what the first
// instance of a session costs. Any bundle of the VST3 layout will do, so
// that builds can be compared in one run.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/InstanceCycle.h"

int main(int argc, char** argv) {
    using namespace InstanceCycle;
    const int count = argc == 3 ? std::atoi(argv[2]) : 0;
    if (argc < 2 || argc > 3 || count < 0) {
        std::fprintf(stderr, "usage: %s BUNDLE.so [INSTANCES]\n", argv[0]);
        return 2;
    }
    const double start = ProcessSeconds();
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(library, "ModuleEntry"));
    auto getFactory = reinterpret_cast<vst3::IPluginFactory* (*)()>(dlsym(library, "GetPluginFactory"));
    auto moduleExit = reinterpret_cast<bool (*)()>(dlsym(library, "ModuleExit"));
    vst3::IPluginFactory* factory =
        entry && getFactory && moduleExit && entry(library) ? getFactory() : nullptr;
    vst3::PClassInfo info{};
    if (!factory || factory->getClassInfo(0, &info) != vst3::kResultOk) {
        std::fprintf(stderr, "%s is not a VST3 module with a class\n", argv[1]);
        return 1;
    }
    const double loaded = ProcessSeconds();
    HostBlock block;
    bool ok = Instance(*factory, info.cid, block).Ok();
    const double first = ProcessSeconds();
    ok = Instance(*factory, info.cid, block).Ok() && ok;
    const double second = ProcessSeconds();
    int64_t resident = 0;
    if (count > 0) {
        const int64_t before = ResidentBytes();
        std::vector<std::unique_ptr<Instance>> kept;
        for (int i = 0; i < count; ++i) {
            kept.push_back(std::make_unique<Instance>(*factory, info.cid, block));
            ok = kept.back()->Ok() && ok;
        }
        resident = (ResidentBytes() - before) / count;
    }
    factory->release();
    moduleExit();
    if (!ok) {
        std::fprintf(stderr, "an instance failed to set up or process\n");
        return 1;
    }
    std::printf("load %.6f first %.6f second %.6f", loaded - start, first - loaded, second - first);
    if (count > 0) std::printf(" resident %lld", static_cast<long long>(resident));
    std::printf("\n");
    return 0;
}
