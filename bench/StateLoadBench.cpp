// The time a host's state load takes, from the chunk to the rebuilt host
// parameter table: a plug-in with two modulators loading its own saved
// state, and the product loading its own chunk.

#include <benchmark/benchmark.h>

#include <vector>

#include "plugin/modulators/YModulatorPlugin.h"
#include "product/CustomPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace StateLoadBenchDetail {

class TwoModulators : public YModulatorPlugin {
public:
    TwoModulators() {
        options.defaultChannelCount = 2;
        options.modulatorCount = 2;
        YParameter::SetupReal(target, this, YString("Target"), YString("Target"), YString());
    }
    YRangedParameter target{YValueCell<double>(0.5), 0.0, 1.0};
};

void LoadOwnState(benchmark::State& state, YAudioPlugin* plugin) {
    YTestHostAdapter host;
    host.Start(plugin, 48000, 2, 2, 64);
    std::vector<uint8_t> chunk;
    if (!host.SaveChunk(chunk)) {
        state.SkipWithError("the save failed");
        return;
    }
    for (auto _ : state)
        if (!host.LoadSettingsChunk(chunk.data(), int64_t(chunk.size()))) {
            state.SkipWithError("the load failed");
            break;
        }
}

void BM_StateLoadTwoModulators(benchmark::State& state) {
    LoadOwnState(state, new TwoModulators);
}
BENCHMARK(BM_StateLoadTwoModulators)->Unit(benchmark::kMicrosecond);

void BM_StateLoadProduct(benchmark::State& state) {
    YPluginCreationInfo info;
    info.productName = YString::ConstructAnsi("OstrelCompressor");
    LoadOwnState(state, CreateCustomPlugin(info));
}
BENCHMARK(BM_StateLoadProduct)->Unit(benchmark::kMicrosecond);

} // namespace StateLoadBenchDetail
