// Cost of the plug-in oversampler: up plus down of stereo 64-sample blocks at
// 48 kHz per factor, with the HQ filters against a direct polyphase FIR with
// the same taps, and with the Butterworth filters against bare cascade runs
// over the same samples. Each run copies the oversampled input to the
// oversampled output, as a plug-in that does nothing would. The counter is
// the time per stereo frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "dsp/YOversampler.h"
#include "kernels/VecIIR.h"

namespace OversamplerBenchDetail {

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 64;
constexpr int32_t kChannels = 2;
// Blocks of noise the runs cycle through.
constexpr int32_t kBlocks = 64;

std::vector<float> Noise() {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> value(-0.5f, 0.5f);
    std::vector<float> values(size_t(kBlock) * kBlocks);
    for (float& v : values) v = value(random);
    return values;
}

void Count(benchmark::State& state) {
    state.counters["time/frame"] = benchmark::Counter(
        double(state.iterations()) * kBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arguments: factor, HQ (0 or 1).
void BenchOversampler(benchmark::State& state) {
    const int32_t factor = int32_t(state.range(0));
    YOversampler oversampler;
    oversampler.Configure(kRate, factor, state.range(1) != 0);
    std::unique_ptr<YOversampler::Channel> channels[kChannels];
    for (auto& channel : channels) {
        channel = std::make_unique<YOversampler::Channel>();
        oversampler.PrepareChannel(*channel, kBlock);
    }
    const std::vector<float> noise = Noise();
    std::vector<float> out(kBlock);
    int32_t block = 0;
    for (auto _ : state) {
        const float* in = noise.data() + size_t(block) * kBlock;
        for (auto& channel : channels) {
            oversampler.Upsample(*channel, in, kBlock);
            std::memcpy(channel->down.Data(), channel->up.Data(), sizeof(float) * size_t(kBlock * factor));
            oversampler.Downsample(*channel, out.data(), kBlock);
        }
        benchmark::DoNotOptimize(out.data());
        block = (block + 1) % kBlocks;
    }
    Count(state);
}

// The same filtering done the direct way: the up filter split into factor
// branches of L / factor taps that run on the host-rate input, the down
// filter evaluated only at the kept samples.
class DirectPolyphase {
public:
    DirectPolyphase(const YFFTBuffers& fir, int32_t factor) : f(factor) {
        const int32_t L = fir.Length();
        branchTaps = (L + f - 1) / f;
        branches.assign(size_t(f) * size_t(branchTaps), 0.0f);
        for (int32_t p = 0; p < f; ++p)
            for (int32_t q = 0; q < branchTaps; ++q)
                if (p + q * f < L) branches[size_t(p) * branchTaps + q] = fir.taps[p + q * f] * float(f);
        taps.assign(fir.taps.Data(), fir.taps.Data() + L);
        upHistory.assign(size_t(branchTaps - 1 + kBlock), 0.0f);
        downHistory.assign(size_t(L - 1 + kBlock * f), 0.0f);
    }

    // in: kBlock host samples; up: kBlock x factor samples.
    void Up(const float* in, float* up) {
        float* newest = upHistory.data() + branchTaps - 1;
        std::memcpy(newest, in, sizeof(float) * kBlock);
        for (int32_t j = 0; j < kBlock; ++j)
            for (int32_t p = 0; p < f; ++p) {
                const float* h = branches.data() + size_t(p) * branchTaps;
                float sum = 0.0f;
                for (int32_t q = 0; q < branchTaps; ++q) sum += h[q] * newest[j - q];
                up[j * f + p] = sum;
            }
        std::memmove(upHistory.data(), upHistory.data() + kBlock, sizeof(float) * size_t(branchTaps - 1));
    }

    // down: kBlock x factor samples; out: kBlock host samples.
    void Down(const float* down, float* out) {
        const int32_t L = int32_t(taps.size());
        float* newest = downHistory.data() + L - 1;
        std::memcpy(newest, down, sizeof(float) * size_t(kBlock * f));
        for (int32_t i = 0; i < kBlock; ++i) {
            float sum = 0.0f;
            for (int32_t k = 0; k < L; ++k) sum += taps[size_t(k)] * newest[i * f - k];
            out[i] = sum;
        }
        std::memmove(downHistory.data(), downHistory.data() + kBlock * f, sizeof(float) * size_t(L - 1));
    }

private:
    int32_t f;
    int32_t branchTaps = 1;
    std::vector<float> branches;
    std::vector<float> taps;
    std::vector<float> upHistory;
    std::vector<float> downHistory;
};

// Argument: factor.
void BenchDirectFIR(benchmark::State& state) {
    const int32_t factor = int32_t(state.range(0));
    YOversampler oversampler;
    oversampler.Configure(kRate, factor, true);
    std::vector<DirectPolyphase> filters(kChannels, DirectPolyphase(oversampler.GetFIR(), factor));
    const std::vector<float> noise = Noise();
    std::vector<float> up(size_t(kBlock * factor)), down(up.size()), out(kBlock);
    int32_t block = 0;
    for (auto _ : state) {
        const float* in = noise.data() + size_t(block) * kBlock;
        for (DirectPolyphase& filter : filters) {
            filter.Up(in, up.data());
            std::memcpy(down.data(), up.data(), sizeof(float) * up.size());
            filter.Down(down.data(), out.data());
        }
        benchmark::DoNotOptimize(out.data());
        block = (block + 1) % kBlocks;
    }
    Count(state);
}

// Argument: factor. The oversampler's ten sections over the zero-stuffed
// input and over the output, nothing else.
void BenchBareCascade(benchmark::State& state) {
    const int32_t factor = int32_t(state.range(0));
    YOversampler oversampler;
    oversampler.Configure(kRate, factor, false);
    std::vector<YBiquad> sections(oversampler.GetSections(),
                                  oversampler.GetSections() + YOversampler::kSectionCount);
    YBiquadState states[kChannels][2][YOversampler::kSectionCount] = {};
    const std::vector<float> noise = Noise();
    std::vector<float> up(size_t(kBlock * factor)), down(up.size());
    int32_t block = 0;
    for (auto _ : state) {
        const float* in = noise.data() + size_t(block) * kBlock;
        for (int32_t c = 0; c < kChannels; ++c) {
            for (int32_t i = 0; i < kBlock; ++i) up[size_t(i * factor)] = in[i] * float(factor);
            VecIIRCascade(sections.data(), states[c][0], YOversampler::kSectionCount, up.data(), up.data(),
                          kBlock * factor, true);
            std::memcpy(down.data(), up.data(), sizeof(float) * up.size());
            VecIIRCascade(sections.data(), states[c][1], YOversampler::kSectionCount, down.data(),
                          down.data(), kBlock * factor, true);
            // Only the zero-stuffed positions are written again next block.
            for (int32_t i = 0; i < kBlock * factor; ++i) up[size_t(i)] = 0.0f;
        }
        benchmark::DoNotOptimize(down.data());
        block = (block + 1) % kBlocks;
    }
    Count(state);
}

} // namespace OversamplerBenchDetail

BENCHMARK(OversamplerBenchDetail::BenchOversampler)
    ->ArgNames({"factor", "hq"})
    ->ArgsProduct({{2, 4, 8}, {1, 0}});
BENCHMARK(OversamplerBenchDetail::BenchDirectFIR)->ArgName("factor")->Arg(2)->Arg(4)->Arg(8);
BENCHMARK(OversamplerBenchDetail::BenchBareCascade)->ArgName("factor")->Arg(2)->Arg(4)->Arg(8);
