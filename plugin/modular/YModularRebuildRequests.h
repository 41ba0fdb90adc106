#pragma once
#include <atomic>
#include <cstdint>

// Rebuilds of a modular plug-in's plan asked for while one runs (a module's
// set-up inside the rebuild may ask for another) run once more when it
// ends instead of nesting; a request with the modules' set-up wins over
// one without.
// Threads: the thread that holds the plug-in's processing and ramp locks.
class YModularRebuildRequests {
public:
    // Runs build(setupModules) and then every request made meanwhile, or,
    // when a rebuild runs already, leaves a request for it.
    template <typename Build> void Run(bool setupModules, Build&& build) {
        const int32_t asked = setupModules ? 2 : 1;
        int32_t idle = 0;
        if (!busy.compare_exchange_strong(idle, 1)) {
            int32_t seen = requested.load();
            while (seen < asked && !requested.compare_exchange_weak(seen, asked)) {
            }
            return;
        }
        bool setup = setupModules;
        for (;;) {
            requested.store(0);
            build(setup);
            // The request is checked before the busy flag clears, so none is lost.
            const int32_t again = requested.exchange(0);
            if (again == 0) break;
            setup = again == 2;
        }
        busy.store(0);
    }

private:
    std::atomic<int32_t> busy{0};
    // 0 for none, 1 for a rebuild, 2 for one with the modules' set-up.
    std::atomic<int32_t> requested{0};
};
