// The dynamics engine's block operation, stereo at 48 kHz with flush-to-zero
// on, in nanoseconds per stereo frame ("ns/frame"): a plain compressor
// (follower 1 and processor 1), the product's "ZestraComp 1" values (without
// the equaliser), all four followers and both saturators on, those values
// with Threshold moved every block, and silence after a loud burst; beside
// them a naive scalar feed-forward compressor (peak, log and exp per sample,
// one-pole in dB) as the yardstick of the same run.

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <cmath>
#include <vector>

#include "DynamicsSettings.h"
#include "modules/dynamics/YZestraComp.h"
#include "testing/YTestHostAdapter.h"

namespace DynamicsEngineBenchDetail {

constexpr int32_t kMaxBlock = 1024;

enum Setting { kPlain, kProduct, kEverything, kProductAutomated, kSilenceAfterBurst };

using namespace DynamicsSettings;

void Configure(YZestraComp& m, Setting setting) {
    PlainCompressor(m, 0.5, 4, 0.001, 0.1);
    if (setting == kPlain) return;
    if (setting == kEverything) {
        Set(m.Parameters().lookAhead, 0.005);
        for (int32_t k = 0; k < 4; ++k) {
            FollowerParameters& f = m.Parameters().followerParameters[size_t(k)];
            Follower(f, true, 0.002 * (k + 1), 0.01, 0.2, k, 1.0);
            Set(f.rmsLength, k == 1 ? 0.01 : 0.0);
            Set(f.peakHold, k == 2 ? 0.005 : 0.0);
            Set(f.delay, 0.001 * k);
            Set(f.linkChannels, 0.5);
            Choose(f.operation, k + 1);
            Set(f.depth, 0.7);
            Processor(m.Parameters().processorParameters[size_t(k)], true, 0.3 + 0.15 * k, 2 + 3 * k, 0.5,
                      60);
        }
        m.Parameters().saturatorParameters[0].section.SetOn(true);
        m.Parameters().saturatorParameters[1].section.SetOn(true);
        return;
    }
    // The product's "ZestraComp 1".
    Set(m.Parameters().gainIn, -4.80000000224);
    Set(m.Parameters().drive, -5.47325093269);
    Set(m.Parameters().postGain, 12.0068844986);
    Set(m.Parameters().outputGain2, 24.4389994717);
    Choose(m.Parameters().shapeMode, 0);
    m.Parameters().superFastAttack.SetOn(true);
    Follower(m.Parameters().followerParameters[0], true, 0.07, 0.038, 1.0, 3, 6.70313497653);
    YFollowerSettings& s = m.Slot(0).settings;
    s.AttackMode = YFollowerSettings::kSlow;
    s.ReleaseMode = YFollowerSettings::kExtreme;
    s.LimitLevel = true;
    Processor(m.Parameters().processorParameters[0], true, 0.0601530284557, 4.18100416365, 1.0,
              63.2990630307);
    Processor(m.Parameters().processorParameters[1], true, 0.707521147896, 87.9973818013, 0.744597381452,
              42.3175306212);
    m.Parameters().saturatorParameters[0].section.SetOn(true);
    m.Parameters().saturatorParameters[1].section.SetOn(true);
}

struct Engine {
    explicit Engine(Setting setting) : module(static_cast<YZestraComp*>(CreateYZestraComp(nullptr))) {
        // Set-up first: it creates the parameters with their defaults.
        host.Start(module, 48000.0, 2, 2, kMaxBlock);
        Configure(*module, setting);
        for (auto* channel : {&inL, &inR, &outL, &outR}) channel->assign(kMaxBlock, 0.0f);
        // Music-like: two partials with a slow swell, around -12 dBFS.
        for (int32_t i = 0; i < kMaxBlock; ++i) {
            const double swell = 0.5 + 0.4 * std::sin(i * 0.006);
            inL[size_t(i)] = float(swell * (0.3 * std::sin(i * 0.057) + 0.1 * std::sin(i * 0.31)));
            inR[size_t(i)] = float(swell * (0.3 * std::sin(i * 0.061) + 0.1 * std::sin(i * 0.29)));
        }
        in[0] = in[2] = inL.data();
        in[1] = in[3] = inR.data();
        out[0] = outL.data();
        out[1] = outR.data();
        // The first block asks for the follower delays' room, which the UI thread then gives.
        module->ProcessBasicPlugin(in, out, 1);
        module->ProcessUpdate();
    }
    YTestHostAdapter host;
    YZestraComp* module;
    std::vector<float> inL, inR, outL, outR;
    float* in[4] = {};
    float* out[2] = {};
};

void Report(benchmark::State& state, int32_t n) {
    state.counters["ns/frame"] = benchmark::Counter(
        double(state.iterations()) * n * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct FlushToZero {
    FlushToZero() : saved(_mm_getcsr()) { _mm_setcsr(saved | 0x8040); }
    ~FlushToZero() { _mm_setcsr(saved); }
    unsigned saved;
};

void EngineBlock(benchmark::State& state, Setting setting) {
    FlushToZero ftz;
    const int32_t n = int32_t(state.range(0));
    Engine e(setting);
    YZestraComp& m = *e.module;
    if (setting == kSilenceAfterBurst) {
        std::vector<float> loud(kMaxBlock, 0.9f);
        float* burst[4] = {loud.data(), loud.data(), loud.data(), loud.data()};
        m.ProcessBasicPlugin(burst, e.out, kMaxBlock);
        std::fill(e.inL.begin(), e.inL.end(), 0.0f);
        std::fill(e.inR.begin(), e.inR.end(), 0.0f);
    }
    int32_t step = 0;
    for (auto _ : state) {
        if (setting == kProductAutomated)
            Set(m.Parameters().processorParameters[0].threshold, 0.05 + 0.0005 * (++step % 64));
        m.ProcessBasicPlugin(e.in, e.out, n);
        benchmark::DoNotOptimize(e.outL.data());
    }
    Report(state, n);
}

// Peak detection, dB conversion, a one-pole attack/release in dB and a hard-knee
// 4:1 curve per sample, linked stereo: the textbook feed-forward compressor.
void NaiveCompressor(benchmark::State& state) {
    FlushToZero ftz;
    const int32_t n = int32_t(state.range(0));
    Engine e(kPlain);
    const float attack = std::exp(-1.0f / (0.001f * 48000)), release = std::exp(-1.0f / (0.1f * 48000));
    const float threshold = -12.0f, slope = 1.0f - 1.0f / 4.0f;
    float envelope = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i) {
            const float l = e.inL[size_t(i)], r = e.inR[size_t(i)];
            const float peak = std::max(std::fabs(l), std::fabs(r));
            const float db = 20.0f * std::log10(peak + 1e-20f);
            const float over = std::max(db - threshold, 0.0f) * slope;
            const float c = over > envelope ? attack : release;
            envelope = c * envelope + (1 - c) * over;
            const float g = std::exp(-envelope * 0.11512925f);
            e.outL[size_t(i)] = l * g;
            e.outR[size_t(i)] = r * g;
        }
        benchmark::DoNotOptimize(e.outL.data());
    }
    Report(state, n);
}

} // namespace DynamicsEngineBenchDetail

using namespace DynamicsEngineBenchDetail;

#define BLOCKS ->Arg(32)->Arg(64)->Arg(256)->Arg(1024)
BENCHMARK_CAPTURE(EngineBlock, Plain, kPlain) BLOCKS;
BENCHMARK_CAPTURE(EngineBlock, Product, kProduct) BLOCKS;
BENCHMARK_CAPTURE(EngineBlock, Everything, kEverything) BLOCKS;
BENCHMARK_CAPTURE(EngineBlock, ProductAutomated, kProductAutomated) BLOCKS;
BENCHMARK_CAPTURE(EngineBlock, SilenceAfterBurst, kSilenceAfterBurst) BLOCKS;
BENCHMARK(NaiveCompressor) BLOCKS;
