// The cost of the modular engine per stereo frame at 48 kHz: a modular
// plug-in whose grid holds five catalogue stand-in gain modules, as five
// serial levels and as three serial levels before a parallel level whose
// 64-sample module the plan aligns, against the same five modules run one
// after another through the block entry on one pair of buffers. Meters on.

#include <benchmark/benchmark.h>

#include <vector>

#include "plugin/modular/YAudioPluginModular.h"
#include "plugin/modular/YModuleStandIn.h"
#include "testing/YTestHostAdapter.h"

namespace ModularBenchDetail {

enum class Layout { kSerial, kParallel };

struct Grid {
    Grid(int32_t block, Layout layout, bool meters = true) : modular(new YAudioPluginModular) {
        modular->SetFxOption(YAudioPluginWithFX::FxOptions::kMetersOn, meters);
        adapter.Start(modular, 48000.0, 2, 2, block);
        const YModuleFactoryRecord& utility =
            *modular->GetCatalogue().FindFactoryRecord(YString::ConstructAnsi("Utility"));
        const bool parallel = layout == Layout::kParallel;
        for (int32_t level = 0; level < (parallel ? 4 : 5); ++level) {
            YAudioPluginModular::Processor& p = modular->CreateProcessor(0, level, utility, false);
            modules.push_back(static_cast<YModuleStandIn*>(p.plugin.get()));
        }
        if (parallel) {
            // Bus 1 reads bus 0 beside the module at bus 0, which is 64 samples late.
            YAudioPluginModular::Processor& p = modular->CreateProcessor(1, 3, utility, false);
            p.Routing().inputIndex[0] = 0;
            modules.push_back(static_cast<YModuleStandIn*>(p.plugin.get()));
            modules[3]->SetLatency(64);
        }
        for (YModuleStandIn* m : modules) m->gain.SetNormalizedChecked(0.49);
        modular->RebuildRouting();
        modular->RebuildParameterList(true);
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < block; ++i) adapter.Input(ch)[size_t(i)] = (i % 64 < 32 ? 0.25f : -0.25f);
        for (int32_t ch = 0; ch < 2; ++ch) {
            inputs.push_back(adapter.Input(ch).data());
            outputs.push_back(adapter.Output(ch).data());
        }
    }
    YTestHostAdapter adapter;
    YAudioPluginModular* modular;
    std::vector<YModuleStandIn*> modules;
    std::vector<float*> inputs;
    std::vector<float*> outputs;
    YTransportInfo transport;
};

void Report(benchmark::State& state, int32_t block) {
    // Seconds per stereo frame, shown with an SI prefix (n for ns).
    state.counters["time_per_frame"] = benchmark::Counter(
        double(state.iterations()) * block, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Modular(benchmark::State& state, Layout layout, bool meters = true) {
    const int32_t block = int32_t(state.range(0));
    Grid grid(block, layout, meters);
    for (auto _ : state) {
        YAudioPlugin::ProcessBlock(grid.modular, grid.inputs.data(), grid.outputs.data(), block,
                                   grid.transport);
        benchmark::ClobberMemory();
    }
    Report(state, block);
}

// The five modules of the serial grid, each through its own block entry,
// in place on the host's output pair.
void Reference(benchmark::State& state) {
    const int32_t block = int32_t(state.range(0));
    Grid grid(block, Layout::kSerial);
    for (int32_t ch = 0; ch < 2; ++ch)
        std::copy(grid.inputs[size_t(ch)], grid.inputs[size_t(ch)] + block, grid.outputs[size_t(ch)]);
    for (auto _ : state) {
        for (YModuleStandIn* m : grid.modules)
            YAudioPlugin::ProcessBlock(m, grid.outputs.data(), grid.outputs.data(), block, grid.transport);
        benchmark::ClobberMemory();
    }
    Report(state, block);
}

void ModularSerial(benchmark::State& state) {
    Modular(state, Layout::kSerial);
}
void ModularParallelAligned(benchmark::State& state) {
    Modular(state, Layout::kParallel);
}
// What the processors' meters cost, for comparison.
void ModularSerialMetersOff(benchmark::State& state) {
    Modular(state, Layout::kSerial, false);
}

} // namespace ModularBenchDetail

BENCHMARK(ModularBenchDetail::Reference)->Arg(64)->Arg(512)->Arg(1024);
BENCHMARK(ModularBenchDetail::ModularSerial)->Arg(64)->Arg(512)->Arg(1024);
BENCHMARK(ModularBenchDetail::ModularParallelAligned)->Arg(64)->Arg(512)->Arg(1024);
BENCHMARK(ModularBenchDetail::ModularSerialMetersOff)->Arg(64)->Arg(512)->Arg(1024);
