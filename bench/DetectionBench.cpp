// The dynamics engine's detection and gain stage per stereo frame at 48 kHz:
// YFollowerStage::Process, linked, RMS 10 ms, "Fast" shapes, 64 samples of
// look-ahead and a -20 dB 4:1 curve with a knee, with the side chain off and
// with its psychoacoustic and high-pass stages, against a naive scalar
// compressor (per-sample peak, one-pole attack and release in double, dB
// gain computer through log10 and pow) in the same run. "per_frame" is the
// time per stereo frame, the figure to compare. Beside them the true hold
// alone (the sliding maximum of the product's modulator, 0.2 s) on a smooth
// level, per sample.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/YFollowerStage.h"
#include "dsp/YGainCurveBuilder.h"
#include "dsp/YPeakHoldBuffer.h"

namespace DetectionBenchDetail {

constexpr double kRate = 48000;
// Enough audio that every block reads fresh samples, as a host's stream does.
constexpr int32_t kSignal = 1 << 15;

std::vector<float> Tone(double frequency, double phase) {
    std::vector<float> s(kSignal);
    for (int32_t i = 0; i < kSignal; ++i)
        s[size_t(i)] = float((0.2 + 0.7 * std::fabs(std::sin(i * 0.0004))) *
                             std::sin(i * frequency * 6.283185307179586 / kRate + phase));
    return s;
}

// Seconds per stereo frame (printed with an SI prefix: "12.3n" is 12.3 ns).
void Report(benchmark::State& state, int32_t block) {
    state.counters["per_frame"] = benchmark::Counter(
        double(state.iterations()) * block, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void DetectionFollowerStage(benchmark::State& state, bool sideChain) {
    const int32_t block = int32_t(state.range(0));
    YFollowerStage stage;
    stage.Initialize(nullptr);
    stage.ChannelLink = 1;
    stage.LookAheadSamples = 64;
    stage.MaximumBlockLength = block;
    if (sideChain) {
        stage.SideChain.enabledSideChain = true;
        stage.SideChain.psychoAcousticPrefiltering = true;
        stage.SideChain.sideChainMinF = 120;
    }
    stage.PrepareSideChain(kRate);
    YTransferFollowerSettings settings;
    settings.SampleRate = kRate;
    settings.RMSLength = 0.01;
    settings.AttackMode = settings.ReleaseMode = YFollowerSettings::kFast;
    YGainCurveProcessor processor{0.1, 4, 0.5, 96, true};
    BuildGainCurveFromDb(&processor, 1, settings.Curve, 0, true);
    stage.Setup(settings);
    YFollowerStageChannel channels[2];
    for (auto& c : channels) {
        stage.ResetChannel(c);
        stage.ConfigureChannel(c);
    }
    YFollowerStageChannel* records[] = {&channels[0], &channels[1]};
    const std::vector<float> left = Tone(440, 0), right = Tone(660, 1);
    std::vector<float> outL(static_cast<size_t>(block)), outR(static_cast<size_t>(block));
    int32_t at = 0;
    for (auto _ : state) {
        const float* in[] = {left.data() + at, right.data() + at};
        float* out[] = {outL.data(), outR.data()};
        stage.Process(in, out, nullptr, block, 2, records, false);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
        at = at + 2 * block > kSignal ? 0 : at + block;
    }
    Report(state, block);
}

// The textbook compressor loop, one sample at a time.
struct NaiveCompressor {
    double envelope = 0;
    double attack = std::exp(-1 / (0.001 * kRate));
    double release = std::exp(-1 / (0.01 * kRate));
    double thresholdDb = -20, ratio = 4, kneeDb = 6;

    void Process(const float* inL, const float* inR, float* outL, float* outR, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const double peak = std::max(std::fabs(double(inL[i])), std::fabs(double(inR[i])));
            const double c = peak > envelope ? attack : release;
            envelope = c * envelope + (1 - c) * peak;
            const double levelDb = 20 * std::log10(envelope + 1e-30);
            const double over = levelDb - thresholdDb;
            double reductionDb = 0;
            if (2 * over > kneeDb)
                reductionDb = over * (1 / ratio - 1);
            else if (2 * over > -kneeDb)
                reductionDb = (1 / ratio - 1) * (over + kneeDb / 2) * (over + kneeDb / 2) / (2 * kneeDb);
            const double gain = std::pow(10.0, reductionDb / 20);
            outL[i] = float(inL[i] * gain);
            outR[i] = float(inR[i] * gain);
        }
    }
};

void DetectionNaive(benchmark::State& state) {
    const int32_t block = int32_t(state.range(0));
    NaiveCompressor compressor;
    const std::vector<float> left = Tone(440, 0), right = Tone(660, 1);
    std::vector<float> outL(static_cast<size_t>(block)), outR(static_cast<size_t>(block));
    int32_t at = 0;
    for (auto _ : state) {
        compressor.Process(left.data() + at, right.data() + at, outL.data(), outR.data(), block);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
        at = at + 2 * block > kSignal ? 0 : at + block;
    }
    Report(state, block);
}

} // namespace DetectionBenchDetail

using namespace DetectionBenchDetail;

// A level that rises and falls as a detector's output does, so that the
// deque both fills and empties.
void DetectionPeakHold(benchmark::State& state) {
    const int32_t block = int32_t(state.range(0));
    const std::vector<float> tone = Tone(997, 0);
    std::vector<float> level(tone.size());
    double power = 0;
    for (size_t i = 0; i < tone.size(); ++i) {
        power = 0.998 * power + 0.002 * double(tone[i]) * tone[i];
        level[i] = float(std::sqrt(power));
    }
    YPeakHoldBuffer hold;
    hold.SetLength(int32_t(0.2 * kRate), true);
    std::vector<float> buffer(static_cast<size_t>(block));
    int32_t at = 0;
    for (auto _ : state) {
        if (at + block > kSignal) at = 0;
        std::copy_n(level.data() + at, block, buffer.data());
        hold.Hold(buffer.data(), block);
        benchmark::DoNotOptimize(buffer.data());
        at += block;
    }
    Report(state, block);
}

BENCHMARK(DetectionNaive)->Arg(64)->Arg(1024);
BENCHMARK_CAPTURE(DetectionFollowerStage, SideChainOff, false)->Arg(64)->Arg(1024);
BENCHMARK_CAPTURE(DetectionFollowerStage, PsychoacousticAndHighPass, true)->Arg(64)->Arg(1024);
BENCHMARK(DetectionPeakHold)->Arg(64);
