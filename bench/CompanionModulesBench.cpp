// The block operations of the companion modules, stereo at 48 kHz, in
// nanoseconds per stereo frame ("ns/frame"), each beside its yardstick in
// the same run: the utility at defaults and with DC blocker, pan law and
// delay against a plain copy of the block; the ratio at a constant and at a
// moving ratio against a scale plus VecMultiplyAdd per channel; the saturator
// as a multiband band runs it (Soft 3, even harmonics, clip) and with its
// compander against the bare YWaveshaper::Process of the same shape, and
// without its meter signals; the modulated entries of the ratio (ratio,
// gain and volume moving per sample) and of the saturator (input gain,
// output gain and dry/wet moving per sample) against their plain blocks.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dsp/YWaveshaper.h"
#include "kernels/VecFloatArray.h"
#include "modules/companions/YRatio.h"
#include "modules/companions/YSaturator.h"
#include "modules/companions/YUtility.h"
#include "testing/YCompanionModulation.h"
#include "testing/YTestHostAdapter.h"

namespace CompanionModulesBenchDetail {

constexpr int32_t kMaxBlock = 1024;

// Stereo main and side-chain inputs and outputs of one block.
struct Buffers {
    Buffers() {
        for (auto* channel : {&mainL, &mainR, &sideL, &sideR, &outL, &outR}) channel->assign(kMaxBlock, 0.0f);
        for (int32_t i = 0; i < kMaxBlock; ++i) {
            mainL[size_t(i)] = (i % 64 < 32 ? 0.25f : -0.25f);
            mainR[size_t(i)] = (i % 48 < 24 ? 0.5f : -0.5f);
            sideL[size_t(i)] = sideR[size_t(i)] = (i % 20) * 0.01f;
        }
        float* inputs[4] = {mainL.data(), mainR.data(), sideL.data(), sideR.data()};
        std::copy(inputs, inputs + 4, in);
        out[0] = outL.data();
        out[1] = outR.data();
    }
    std::vector<float> mainL, mainR, sideL, sideR, outL, outR;
    float* in[4] = {};
    float* out[2] = {};
};

void Report(benchmark::State& state, int32_t n) {
    state.counters["ns/frame"] = benchmark::Counter(
        double(state.iterations()) * n * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <typename Module> struct Started {
    Started() : module(new Module()) { host.Start(module, 48000.0, 2, 2, kMaxBlock); }
    YTestHostAdapter host;
    Module* module;
};

void UtilityBlock(benchmark::State& state, bool stages) {
    const int32_t n = int32_t(state.range(0));
    Started<YUtility> s;
    YUtility& u = *s.module;
    if (stages) {
        u.Filters().DCBlocker().SetOn(true);
        u.Channels().PanLaw().Member().SetValue(0.0);
        u.Channels().PanLaw().SyncCurrentValue();
        u.Channels().Panorama().Member().SetValue(0.3);
        u.Channels().Panorama().SyncCurrentValue();
        u.Delay().Enabled().SetOn(true);
        u.Delay().Samples().Member().SetValue(100);
        // The first block asks for the delay's room, which the UI thread then gives.
        Buffers first;
        u.ProcessBasicPlugin(first.in, first.out, 1);
        u.ProcessUpdate();
    }
    Buffers b;
    for (auto _ : state) {
        u.ProcessBasicPlugin(b.in, b.out, n);
        benchmark::DoNotOptimize(b.outL.data());
    }
    Report(state, n);
}

void CopyReference(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    Buffers b;
    for (auto _ : state) {
        std::memcpy(b.out[0], b.in[0], sizeof(float) * size_t(n));
        std::memcpy(b.out[1], b.in[1], sizeof(float) * size_t(n));
        benchmark::DoNotOptimize(b.outL.data());
    }
    Report(state, n);
}

void RatioBlock(benchmark::State& state, bool moving) {
    const int32_t n = int32_t(state.range(0));
    Started<YRatio> s;
    YRatio& r = *s.module;
    Buffers b;
    double x = 0.3;
    for (auto _ : state) {
        if (moving) {
            x = x > 0.6 ? 0.3 : x + 0.01;
            r.ratio.SetCurrentValue(x);
        }
        r.ProcessBasicPlugin(b.in, b.out, n);
        benchmark::DoNotOptimize(b.outL.data());
    }
    Report(state, n);
}

void MixReference(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    Buffers b;
    for (auto _ : state) {
        for (int32_t c = 0; c < 2; ++c) {
            VecScaleOffset(b.out[c], b.in[c], n, 0.70710677f, 0.0f);
            VecMultiplyAdd(b.out[c], b.in[2 + c], n, 0.70710677f);
        }
        benchmark::DoNotOptimize(b.outL.data());
    }
    Report(state, n);
}

// Soft 3 at threshold 0.5 with the default even harmonics (0.5), fully wet.
constexpr int32_t kShape = 2;
constexpr double kThreshold = 0.5;

// The shape, threshold and clipping a multiband band runs.
void SetUpAsBand(YSaturator& m) {
    m.Parameters().Mode().SetNormalizedChecked((kShape + 0.5) / 10);
    m.Parameters().Threshold().Member().SetValue(std::sqrt(kThreshold));
    m.Parameters().Threshold().SyncCurrentValue();
    m.Parameters().Clip().SetOn(true);
}

// The saturator as a band runs it (shape, threshold, clip), with or without
// its compander and its gain-reduction meter signals.
void RunSaturator(benchmark::State& state, bool compander, bool meters) {
    const int32_t n = int32_t(state.range(0));
    Started<YSaturator> s;
    YSaturator& m = *s.module;
    SetUpAsBand(m);
    m.Parameters().Compander().SetOn(compander);
    if (!meters) m.GetMeterSignals().SetMeterBit(false);
    m.PrepareProcessing();
    Buffers b;
    for (auto _ : state) {
        m.ProcessBasicPlugin(b.in, b.out, n);
        benchmark::DoNotOptimize(b.outL.data());
    }
    Report(state, n);
}

void SaturatorBlock(benchmark::State& state, bool compander) {
    RunSaturator(state, compander, true);
}

void SaturatorWithoutMeters(benchmark::State& state) {
    RunSaturator(state, false, false);
}

// Blocks through a module's modulated entry, the modulations moving per block.
template <typename Module>
void RunModulatedBlocks(benchmark::State& state, Module& module,
                        YCompanionModulation::Modulation& modulation) {
    const int32_t n = int32_t(state.range(0));
    YModularBlockContext context{&modulation.context};
    Buffers b;
    for (auto _ : state) {
        modulation.Begin();
        module.PrepareModulatedBlock();
        module.ProcessWithBuffers(&context, nullptr, b.in, b.out, n);
        benchmark::DoNotOptimize(b.outL.data());
    }
    Report(state, n);
}

void RatioModulated(benchmark::State& state) {
    Started<YRatio> s;
    YRatio& r = *s.module;
    YCompanionModulation::Modulation modulation(kMaxBlock);
    modulation.Modulate(r.ratio, {0.1f, 0.4f, 0.7f, 0.9f});
    modulation.Modulate(r.gain, {-3.0f, 0.0f, 3.0f});
    modulation.Modulate(r.volume, {0.7f, 1.0f});
    RunModulatedBlocks(state, r, modulation);
}

void SaturatorModulated(benchmark::State& state) {
    Started<YSaturator> s;
    YSaturator& m = *s.module;
    SetUpAsBand(m);
    m.PrepareProcessing();
    YCompanionModulation::Modulation modulation(kMaxBlock);
    modulation.Modulate(m.Parameters().InputGain(), {0.0f, 3.0f, -3.0f});
    modulation.Modulate(m.Parameters().OutputGain(), {-1.0f, 0.0f});
    modulation.Modulate(m.Parameters().DryWet(), {0.5f, 1.0f, 0.8f});
    RunModulatedBlocks(state, m, modulation);
}

void WaveshaperReference(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    YWaveshaper shaper;
    shaper.SetShape(kShape, kThreshold, true, false);
    WaveshaperChannelState states[2] = {};
    Buffers b;
    for (auto _ : state) {
        shaper.Process(states, b.in, b.out, n, 2, false, 1.0, 0.0, 1.0, 0.0, 0.5, 0.0);
        benchmark::DoNotOptimize(b.outL.data());
    }
    Report(state, n);
}

} // namespace CompanionModulesBenchDetail

using namespace CompanionModulesBenchDetail;
BENCHMARK(CopyReference)->Arg(64)->Arg(1024);
BENCHMARK_CAPTURE(UtilityBlock, defaults, false)->Arg(64)->Arg(1024);
BENCHMARK_CAPTURE(UtilityBlock, dc_panlaw_delay, true)->Arg(64)->Arg(1024);
BENCHMARK(MixReference)->Arg(64)->Arg(1024);
BENCHMARK_CAPTURE(RatioBlock, constant, false)->Arg(64)->Arg(1024);
BENCHMARK_CAPTURE(RatioBlock, moving, true)->Arg(64)->Arg(1024);
BENCHMARK(WaveshaperReference)->Arg(64)->Arg(1024);
BENCHMARK_CAPTURE(SaturatorBlock, band, false)->Arg(64)->Arg(1024);
BENCHMARK_CAPTURE(SaturatorBlock, compander, true)->Arg(64)->Arg(1024);
BENCHMARK(SaturatorWithoutMeters)->Arg(64)->Arg(1024);
BENCHMARK(RatioModulated)->Arg(64)->Arg(1024);
BENCHMARK(SaturatorModulated)->Arg(64)->Arg(1024);
