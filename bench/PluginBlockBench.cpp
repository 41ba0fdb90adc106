// The cost of the plug-in block road per host block, measured through the
// host interface as a host calls it: a plug-in that does nothing (the
// driver's own cost) against one that applies a gain, for block sizes,
// channel counts, ramping parameters and MIDI events per block, and the cost
// of a block while the plug-in sleeps.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "testing/YTestHostAdapter.h"

namespace PluginBlockBenchDetail {

constexpr int32_t kParameters = 16;

// A gain plug-in with sixteen further parameters for the ramps; with
// applyGain off its processing does nothing.
class BenchPlugin : public YTestGainPlugin {
public:
    BenchPlugin(int32_t channels, bool gain) : YTestGainPlugin(channels) {
        applyGain = gain;
        for (int32_t i = 0; i < kParameters; ++i) {
            extra.push_back(std::make_unique<YRangedParameter>(YValueCell<double>(0.5), 0.0, 1.0));
            YString name = YString::ConstructAnsi("P");
            name.Append(YString::FromInteger(i));
            YParameter::SetupReal(*extra.back(), this, name, name, YString());
        }
    }
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override {
        if (applyGain) YTestGainPlugin::ProcessBasicPlugin(inputs, outputs, n);
    }

    std::vector<std::unique_ptr<YRangedParameter>> extra;
};

struct Road {
    Road(int32_t block, int32_t channels, bool gain) : plugin(new BenchPlugin(channels, gain)) {
        adapter.Start(plugin, 48000.0, channels, channels, block);
        for (int32_t ch = 0; ch < channels; ++ch)
            for (int32_t i = 0; i < block; ++i) adapter.Input(ch)[size_t(i)] = (i % 64 < 32 ? 0.25f : -0.25f);
        for (const auto& parameter : plugin->extra)
            rows.push_back(plugin->GetHostTable().GetParameterIndex(parameter.get()));
    }
    YTestHostAdapter adapter;
    BenchPlugin* plugin;
    std::vector<int32_t> rows;
};

// Arguments: block size, channels, ramping parameters, MIDI events per block.
void RunBlocks(benchmark::State& state, bool gain) {
    const int32_t block = int32_t(state.range(0));
    const int32_t channels = int32_t(state.range(1));
    const int32_t ramps = int32_t(state.range(2));
    const int32_t events = int32_t(state.range(3));
    Road road(block, channels, gain);
    const uint8_t noteOn[4] = {0x90, 60, 100, 0};
    int64_t round = 0;
    for (auto _ : state) {
        for (int32_t r = 0; r < ramps; ++r)
            road.plugin->SetParameterFromHost(block / 2, road.rows[size_t(r)],
                                              double((round + r) % 10) / 10.0);
        for (int32_t e = 0; e < events; ++e)
            road.plugin->ScheduleMIDIEvent(int32_t(int64_t(e) * block / events), noteOn);
        road.adapter.Process(block);
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * block);
}

void NullPlugin(benchmark::State& state) {
    RunBlocks(state, false);
}

void GainPlugin(benchmark::State& state) {
    RunBlocks(state, true);
}

// Silent input: after set-up the plug-in may sleep at once, so every block
// is the sleeping block (outputs zeroed, nothing processed).
void SleepingBlock(benchmark::State& state) {
    const int32_t block = int32_t(state.range(0));
    const int32_t channels = int32_t(state.range(1));
    Road road(block, channels, true);
    for (int32_t ch = 0; ch < channels; ++ch)
        std::fill(road.adapter.Input(ch).begin(), road.adapter.Input(ch).end(), 0.0f);
    for (auto _ : state) road.adapter.Process(block);
    if (!road.plugin->GetSleepTracker().IsAsleep()) state.SkipWithError("the plug-in did not fall asleep");
    state.SetItemsProcessed(state.iterations() * block);
}

void Arguments(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"block", "channels", "ramps", "midi"});
    bench->ArgsProduct({{32, 64, 256, 1024, 4096}, {2, 8}, {0, 16}, {0, 256}});
    bench->MinTime(0.05);
}

} // namespace PluginBlockBenchDetail

BENCHMARK(PluginBlockBenchDetail::NullPlugin)->Apply(PluginBlockBenchDetail::Arguments);
BENCHMARK(PluginBlockBenchDetail::GainPlugin)->Apply(PluginBlockBenchDetail::Arguments);
BENCHMARK(PluginBlockBenchDetail::SleepingBlock)
    ->ArgNames({"block", "channels"})
    ->ArgsProduct({{32, 64, 256, 1024, 4096}, {2, 8}})
    ->MinTime(0.05);
