// The multiband modules, stereo at 48 kHz, in nanoseconds per stereo frame
// ("ns/frame"), through the plug-in's block entry as a host drives it: the
// product's configuration (the multiband saturator with four "Analog" bands
// at "24dB/oct", split by its crossover, and default band settings), the
// same module with every band bypassed (the engine's own cost, crossover
// included), and the product's configuration kept awake on silence after a
// loud burst (no denormal slow-down).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "modules/companions/YSaturatorMB.h"
#include "runtime/YEvent.h"
#include "testing/YTestHostAdapter.h"

namespace MultibandBenchDetail {

constexpr int32_t kMaxBlock = 512;

void Report(benchmark::State& state, int32_t n) {
    state.counters["ns/frame"] = benchmark::Counter(
        double(state.iterations()) * n * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The product's module on the test host, fed a loud two-tone signal.
struct Product {
    explicit Product(bool passThrough) : module(new YSaturatorMB()) {
        host.Start(module, 48000.0, 2, 2, kMaxBlock);
        module->SetBandCount(4);
        if (passThrough)
            for (int32_t b = 0; b < module->Parameters().BandCount(); ++b)
                module->Parameters().BandBypass(b).SetOn(true);
        Fill(1.0f);
        // The first block asks for the four-band crossover; the UI tick builds it.
        host.Process(kMaxBlock);
        YPendingEventQueue::Global().ExecuteAll();
    }
    void Fill(float level) {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kMaxBlock; ++i)
                host.Input(c)[size_t(i)] =
                    level * float(0.6 * std::sin(0.031 * i + c) + 0.3 * std::sin(0.47 * i));
    }
    YTestHostAdapter host;
    YSaturatorMB* module;
};

void ProductBlock(benchmark::State& state, bool passThrough, bool silenceAfterBurst) {
    const int32_t n = int32_t(state.range(0));
    Product p(passThrough);
    for (int32_t i = 0; i < 200; ++i) p.host.Process(n);
    if (silenceAfterBurst) {
        // Awake, so that the row times the filters on decaying signals
        // rather than the sleep on silence.
        p.module->GetBuiltIns().switches.sleepOnSilence.store(0);
        p.Fill(0.0f);
    }
    for (auto _ : state) {
        p.host.Process(n);
        benchmark::DoNotOptimize(p.host.Output(0).data());
    }
    Report(state, n);
}

} // namespace MultibandBenchDetail

using MultibandBenchDetail::ProductBlock;

BENCHMARK_CAPTURE(ProductBlock, product, false, false)->Arg(32)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(ProductBlock, pass_through_bands, true, false)->Arg(32)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(ProductBlock, product_silence_after_burst, false, true)->Arg(64)->Arg(512);
