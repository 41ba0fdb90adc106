// The dynamics engine's equaliser block (EqualizerProcessor::ProcessBlock),
// stereo at 48 kHz with flush-to-zero on, in nanoseconds per stereo frame
// ("ns/frame"): one and five static bands, one, three and five linked
// dynamic bands, and beside them the very sections of the static bands run
// straight through VecIIRCascade in the same run. Also the cost of one band
// rebuild (EqualizerProcessor::Update, off the audio thread) of five bands,
// three of them dynamic.

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <cmath>
#include <vector>

#include "kernels/VecIIR.h"
#include "modules/dynamics/EqualizerProcessor.h"

namespace DynamicEqualiserBenchDetail {

constexpr int32_t kFrames = 1024;

struct Equaliser {
    // static: bands 0 .. statics - 1 (peaks, shelves); then dynamics linked peaks.
    Equaliser(int32_t statics, int32_t dynamics) {
        eq.bandCount = EqualizerProcessor::kEngineBandCount;
        eq.UpdateBandList(false);
        for (int32_t b = 0; b < eq.BandItemCount(); ++b) eq.Band(b).enabled = false;
        eq.Prepare(2, 48000.0);
        const int32_t types[5] = {EqBandItem::kPeak, EqBandItem::kLowShelf, EqBandItem::kPeak,
                                  EqBandItem::kHighShelf, EqBandItem::kPeak};
        for (int32_t b = 0; b < statics + dynamics; ++b) {
            EqBandItem& item = eq.Band(b);
            item.Reset();
            item.enabled = true;
            item.type = b < statics ? types[b] : EqBandItem::kPeak;
            item.x = std::log10(100.0 * std::pow(2.3, b));
            item.y = b % 2 ? 3.0 : -4.0;
            item.dynamics.Enabled = b >= statics;
            item.dynamics.Depth = -9.0;
            item.dynamics.Attack = 0.002;
            item.dynamics.Release = 0.05;
            item.dynamics.Shape = EqBandDynamics::kSquared;
            item.dynamics.Threshold = 0.1;
            item.RefreshCopies();
        }
        eq.Update();
        for (int32_t k = 0; k < 2; ++k) {
            buffers[k].resize(kFrames);
            for (int32_t i = 0; i < kFrames; ++i)
                buffers[k][size_t(i)] = float(0.5 * std::sin(0.05 * i + k) + 0.3 * std::sin(0.31 * i));
            pointers[k] = buffers[k].data();
        }
        float* none[2] = {nullptr, nullptr};
        eq.ProcessBlock(pointers, none, pointers, 64, 2);
    }
    EqualizerProcessor eq;
    std::vector<float> buffers[2];
    float* pointers[2];
};

void Report(benchmark::State& state, int64_t frames) {
    state.counters["ns/frame"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ProcessBands(benchmark::State& state, int32_t statics, int32_t dynamics) {
    _mm_setcsr(_mm_getcsr() | 0x8040);
    Equaliser e(statics, dynamics);
    const int32_t n = int32_t(state.range(0));
    float* none[2] = {nullptr, nullptr};
    int64_t frames = 0;
    for (auto _ : state) {
        e.eq.ProcessBlock(e.pointers, none, e.pointers, n, 2);
        benchmark::DoNotOptimize(e.buffers[0][0]);
        frames += n;
    }
    Report(state, frames);
}

void BM_EqStatic1(benchmark::State& state) {
    ProcessBands(state, 1, 0);
}
void BM_EqStatic5(benchmark::State& state) {
    ProcessBands(state, 5, 0);
}
void BM_EqDynamic1(benchmark::State& state) {
    ProcessBands(state, 0, 1);
}
void BM_EqDynamic3(benchmark::State& state) {
    ProcessBands(state, 0, 3);
}
void BM_EqDynamic5(benchmark::State& state) {
    ProcessBands(state, 0, 5);
}

// The static bands' sections straight through the cascade kernel.
void BareCascade(benchmark::State& state, int32_t statics) {
    _mm_setcsr(_mm_getcsr() | 0x8040);
    Equaliser e(statics, 0);
    std::vector<YBiquad> sections;
    for (int32_t b = 0; b < e.eq.bandStates.count; ++b) {
        const EqBandFilter& f = e.eq.bandStates.states[size_t(b)]->filters[0];
        for (int32_t s = 0; s < f.sectionCount; ++s) sections.push_back(f.sections[size_t(s)]);
    }
    std::vector<YBiquadState> states[2] = {std::vector<YBiquadState>(sections.size()),
                                           std::vector<YBiquadState>(sections.size())};
    const int32_t n = int32_t(state.range(0));
    int64_t frames = 0;
    for (auto _ : state) {
        for (int32_t k = 0; k < 2; ++k)
            VecIIRCascade(sections.data(), states[k].data(), int32_t(sections.size()), e.pointers[k],
                          e.pointers[k], n, false);
        benchmark::DoNotOptimize(e.buffers[0][0]);
        frames += n;
    }
    Report(state, frames);
}

void BM_CascadeStatic1(benchmark::State& state) {
    BareCascade(state, 1);
}
void BM_CascadeStatic5(benchmark::State& state) {
    BareCascade(state, 5);
}

// One rebuild of five bands (two static, three dynamic) into the pending set.
void BM_EqRebuild(benchmark::State& state) {
    Equaliser e(2, 3);
    for (auto _ : state) {
        e.eq.Update();
        benchmark::DoNotOptimize(e.eq.pendingStates.count);
    }
}

} // namespace DynamicEqualiserBenchDetail

using namespace DynamicEqualiserBenchDetail;
BENCHMARK(BM_CascadeStatic1)->Arg(64)->Arg(1024);
BENCHMARK(BM_EqStatic1)->Arg(64)->Arg(1024);
BENCHMARK(BM_CascadeStatic5)->Arg(64)->Arg(1024);
BENCHMARK(BM_EqStatic5)->Arg(64)->Arg(1024);
BENCHMARK(BM_EqDynamic1)->Arg(64)->Arg(1024);
BENCHMARK(BM_EqDynamic3)->Arg(64)->Arg(1024);
BENCHMARK(BM_EqDynamic5)->Arg(64)->Arg(1024);
BENCHMARK(BM_EqRebuild);
