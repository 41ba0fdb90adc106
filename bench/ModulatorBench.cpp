// The cost of the product's modulator per 64-sample stereo block at 48 kHz:
// one "Envelope" follower on the stereo input with one link, against a naive
// scalar follower written here (sum of squares, one-pole attack and release,
// dB window, one target set per block). Time per stereo frame is the time
// per iteration divided by 64.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "plugin/modulators/YModulatorPlugin.h"
#include "product/CustomPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace ModulatorBenchDetail {

constexpr int32_t kBlock = 64;
constexpr double kRate = 48000;

class BenchPlugin : public YModulatorPlugin {
public:
    BenchPlugin() {
        options.defaultChannelCount = 2;
        options.modulatorCount = 1;
        YParameter::SetupReal(target, this, YString("Target"), YString("Target"), YString());
        target.SetOption(YParameterFlags::kImmediate, true);
    }
    YRangedParameter target{YValueCell<double>(0.5), 0.0, 1.0};
};

// A second of a stereo signal whose level moves, read in blocks.
struct Signal {
    Signal() : left(size_t(kRate)), right(size_t(kRate)) {
        for (size_t i = 0; i < left.size(); ++i) {
            const double envelope = 0.5 + 0.45 * std::sin(double(i) * 2e-4);
            left[i] = float(envelope * std::sin(double(i) * 0.031));
            right[i] = float(envelope * std::sin(double(i) * 0.017));
        }
    }
    // The next block's channel pointers.
    float* const* Next() {
        if (offset + kBlock > left.size()) offset = 0;
        channels[0] = left.data() + offset;
        channels[1] = right.data() + offset;
        offset += kBlock;
        return channels;
    }
    std::vector<float> left, right;
    float* channels[2] = {};
    size_t offset = 0;
};

void BM_ProductModulator(benchmark::State& state) {
    YTestHostAdapter host;
    BenchPlugin& plugin = *new BenchPlugin;
    host.Start(&plugin, kRate, 2, 2, 1024);
    YLFO& lfo = *plugin.GetModulator(0);
    YParameterLink& link = lfo.AddLink();
    link.SetParameterName(YString("Target"));
    plugin.GetChildren().ResolveLinkTargets(lfo);
    lfo.GetSettings().mode = YLFO::kEnvelope;
    lfo.Setup();
    Signal signal;
    for (auto _ : state) lfo.ProcessBlock(signal.Next(), kBlock, 2);
    benchmark::DoNotOptimize(plugin.target.GetCurrentValue());
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_ProductModulator);

// The modulator step of the product itself, as its description sets it up:
// a new modulation block, the follower on the stereo input and its link to
// the "GR" multiparameter.
void BM_ProductModulatorStep(benchmark::State& state) {
    YTestHostAdapter host;
    YPluginCreationInfo info;
    info.productName = YString::ConstructAnsi("OstrelCompressor");
    CustomPlugin& product = *CreateCustomPlugin(info);
    if (!host.Start(&product, kRate, 2, 2, 1024) || product.GetModulatorCount() != 1) {
        state.SkipWithError("the product or its modulator is missing");
        return;
    }
    Signal signal;
    for (auto _ : state) product.ProcessModulatorBlock(signal.Next(), kBlock);
    benchmark::DoNotOptimize(product.GetModulator(0)->GetLastValue());
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_ProductModulatorStep);

// The same job as plain scalar code: power of the two channels, attack 10 ms
// and release 100 ms on the power, a -50..0 dB window, the link's range.
void BM_NaiveScalarFollower(benchmark::State& state) {
    YTestHostAdapter host;
    BenchPlugin& plugin = *new BenchPlugin;
    host.Start(&plugin, kRate, 2, 2, 1024);
    const double attack = std::exp(-1.0 / (0.01 * kRate));
    const double release = std::exp(-1.0 / (0.1 * kRate));
    double envelope = 0;
    Signal signal;
    for (auto _ : state) {
        float* const* in = signal.Next();
        for (int32_t i = 0; i < kBlock; ++i) {
            const double p = 0.5 * (double(in[0][i]) * in[0][i] + double(in[1][i]) * in[1][i]);
            const double k = p > envelope ? attack : release;
            envelope = k * envelope + (1 - k) * p;
        }
        const double decibels = 10 * std::log10(std::max(envelope, 1e-12));
        const double mapped = std::max(0.0, std::min(1.0, (decibels + 50) / 50));
        const double out = 0.5 + 0.5 * (2 * mapped - 1);
        if (plugin.target.SetNormalizedChecked(out)) plugin.target.SetNormalized(out);
    }
    benchmark::DoNotOptimize(plugin.target.GetCurrentValue());
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_NaiveScalarFollower);

} // namespace ModulatorBenchDetail
