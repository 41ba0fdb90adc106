// What a silent track costs against a playing one: the product at its
// defaults (its saturator's modulators running) renders one second of
// stereo noise and one second of silence at 48 kHz in host blocks, in turns
// within each round, through the host interface as a host calls it. The
// silent instance sleeps from its first block on; a third instance with
// "SleepOnSilence" off renders the same silence awake. The counters give the
// microseconds per second of audio of each and the ratios to the noise.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "io/module/YWarningBox.h"
#include "product/CustomPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace SilenceBenchDetail {

constexpr double kRate = 48000;
constexpr int32_t kSecond = 48000;

CustomPlugin* StartProduct(YTestHostAdapter& host, int32_t block) {
    const YWarningBoxHook previous = SetWarningBoxHook([](const YString&) {});
    YPluginCreationInfo info;
    info.productName = YString::ConstructAnsi("OstrelCompressor");
    info.category = YString::ConstructAnsi("Dynamics");
    CustomPlugin* plugin = CreateCustomPlugin(info);
    const bool started = host.Start(plugin, kRate, 2, 2, block);
    SetWarningBoxHook(previous);
    return started ? plugin : nullptr;
}

// One second of signal (null: silence) through host in blocks of block.
void RenderSecond(YTestHostAdapter& host, const std::vector<float>* signal, int32_t block) {
    for (int32_t done = 0; done < kSecond; done += block) {
        const int32_t n = std::min(block, kSecond - done);
        for (int32_t c = 0; c < 2; ++c) {
            float* in = host.Input(c).data();
            if (signal)
                std::copy(signal->begin() + done, signal->begin() + done + n, in);
            else
                std::fill(in, in + n, 0.0f);
        }
        host.Process(n);
    }
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_ProductSilenceAgainstNoise(benchmark::State& state) {
    const int32_t block = int32_t(state.range(0));
    YTestHostAdapter noisyHost, silentHost, awakeHost;
    CustomPlugin* noisy = StartProduct(noisyHost, block);
    CustomPlugin* silent = StartProduct(silentHost, block);
    CustomPlugin* awake = StartProduct(awakeHost, block);
    if (!noisy || !silent || !awake) {
        state.SkipWithError("the product did not start");
        return;
    }
    awake->GetBuiltIns().switches.sleepOnSilence.store(0);
    // White noise at about -12 dBFS, the same every run.
    std::vector<float> noise(static_cast<size_t>(kSecond));
    uint32_t seed = 12345;
    for (float& x : noise) {
        seed = seed * 1664525u + 1013904223u;
        x = 0.25f * (float(seed >> 8) / float(1 << 24) * 2.0f - 1.0f);
    }
    // A first second each: the noisy instance settles, the silent one falls asleep.
    RenderSecond(noisyHost, &noise, block);
    RenderSecond(silentHost, nullptr, block);
    RenderSecond(awakeHost, nullptr, block);
    if (!silent->GetSleepTracker().IsAsleep() || awake->GetSleepTracker().IsAsleep()) {
        state.SkipWithError("the silent instance is awake, or the one kept awake sleeps");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double noiseTime = 0, silenceTime = 0, awakeTime = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        RenderSecond(noisyHost, &noise, block);
        const Clock::time_point t1 = Clock::now();
        RenderSecond(silentHost, nullptr, block);
        const Clock::time_point t2 = Clock::now();
        RenderSecond(awakeHost, nullptr, block);
        const Clock::time_point t3 = Clock::now();
        noiseTime += Seconds(t1 - t0);
        silenceTime += Seconds(t2 - t1);
        awakeTime += Seconds(t3 - t2);
    }
    if (!silent->GetSleepTracker().IsAsleep()) state.SkipWithError("the silent instance woke");
    const double rounds = double(state.iterations());
    state.counters["noise_us"] = 1e6 * noiseTime / rounds;
    state.counters["silence_us"] = 1e6 * silenceTime / rounds;
    state.counters["silence_awake_us"] = 1e6 * awakeTime / rounds;
    state.counters["silence/noise"] = silenceTime / noiseTime;
    state.counters["awake/noise"] = awakeTime / noiseTime;
}
BENCHMARK(BM_ProductSilenceAgainstNoise)->ArgName("block")->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

} // namespace SilenceBenchDetail
