// What an instance of the product costs a session: the CPU time of a host's
// whole cycle for one instance (create through the factory, set up, process
// one block, release), for a further instance and for the first one of a
// process, and the resident memory each further instance adds. Pin the run
// to one core (taskset -c N); the times are CPU times.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/InstanceCycle.h"
#include "bench/ProbeProcess.h"
#include "hosts/vst3/YProductDefinition.h"

extern char** environ;

namespace InstanceBenchDetail {

using InstanceCycle::Instance;

// The product's factory, linked into this program.
struct Factory {
    Factory() {
        // A strong reference, so that the component's creation entry is linked in.
        static vst3::FUnknown* (*const dispatch)(void*, const char*, const char*) =
            &YVST3DispatchCreateInstance;
        benchmark::DoNotOptimize(dispatch);
        factory = GetProductFactory();
        if (factory) factory->getClassInfo(0, &info);
    }
    ~Factory() {
        if (factory) factory->release();
    }
    vst3::IPluginFactory* factory = nullptr;
    vst3::PClassInfo info{};
};

// One instance's whole cycle; apart, so that a profiler can collect it alone.
[[gnu::noinline]] bool OneCycle(Factory& f, InstanceCycle::HostBlock& block) {
    return Instance(*f.factory, f.info.cid, block).Ok();
}

// One further instance's cycle, while another instance lives (as in a session).
void FurtherInstance(benchmark::State& state) {
    Factory f;
    InstanceCycle::HostBlock block;
    Instance first(*f.factory, f.info.cid, block);
    if (!first.Ok()) {
        state.SkipWithError("the product could not be set up");
        return;
    }
    for (auto _ : state)
        if (!OneCycle(f, block)) state.SkipWithError("an instance failed");
}

// Resident memory per further instance: each round makes range(0) instances
// next to a first one, each set up with one block processed, and counts
// what resident memory grew by, the allocator trimmed before and after.
void ResidentPerInstance(benchmark::State& state) {
    const int32_t count = int32_t(state.range(0));
    Factory f;
    InstanceCycle::HostBlock block;
    Instance first(*f.factory, f.info.cid, block);
    std::vector<double> perInstance;
    for (auto _ : state) {
        const int64_t before = InstanceCycle::ResidentBytes();
        std::vector<std::unique_ptr<Instance>> instances;
        for (int32_t i = 0; i < count; ++i)
            instances.push_back(std::make_unique<Instance>(*f.factory, f.info.cid, block));
        const int64_t after = InstanceCycle::ResidentBytes();
        for (const auto& instance : instances)
            if (!instance->Ok()) state.SkipWithError("an instance failed");
        state.PauseTiming();
        instances.clear();
        InstanceCycle::ResidentBytes();
        state.ResumeTiming();
        perInstance.push_back(double(after - before) / count);
    }
    std::sort(perInstance.begin(), perInstance.end());
    state.counters["bytes_per_instance"] = perInstance.empty() ? 0 : perInstance[perInstance.size() / 2];
}

// The first instance of a process and the module's load before it: each
// iteration starts the probe program, which loads the built bundle as a host
// does. The iteration's time is the probe's first instance; the load and the
// second instance are counters (seconds, medians).
void FirstInstance(benchmark::State& state) {
    std::vector<double> loads, seconds;
    for (auto _ : state) {
        const std::string line = ProbeProcess::Run(YLIB_INSTANCE_PROBE, YLIB_VST3_BINARY, environ);
        if (line.empty()) {
            state.SkipWithError("the probe failed");
            return;
        }
        double load = 0, first = 0, second = 0;
        if (std::sscanf(line.c_str(), "load %lf first %lf second %lf", &load, &first, &second) != 3) {
            state.SkipWithError("the probe's line is unreadable");
            return;
        }
        state.SetIterationTime(first);
        loads.push_back(load);
        seconds.push_back(second);
    }
    state.counters["load_s"] = ProbeProcess::Median(loads);
    state.counters["second_s"] = ProbeProcess::Median(seconds);
}

} // namespace InstanceBenchDetail

BENCHMARK(InstanceBenchDetail::FurtherInstance)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(InstanceBenchDetail::ResidentPerInstance)->Arg(16)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(InstanceBenchDetail::FirstInstance)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
