#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "plugin/generator/YSignalGenerator.h"
#include "runtime/YEvent.h"

// The signal generator's table renders, each right after its yardstick: a
// plain morph against a naive mix of two 8192-float tables, and harmonics
// mode with 256 harmonics against a raw FFTW 8192-point inverse transform
// plus the fill of its bins. Then the morph smoothed by smoothness / 1000
// (kernel half-lengths 13, 31 and 256: the direct path, the shortest and the
// longest through the FFT), as the audio thread renders it when a
// generator-bound parameter moves.

namespace GeneratorBenchDetail {

constexpr int kTableSize = YSignalGenerator::kTableSize;
constexpr int kHarmonics = YHarmonicSpectrum::kCount;

void NaiveMix(benchmark::State& state) {
    std::vector<float> a(kTableSize), b(kTableSize), out(kTableSize);
    for (int i = 0; i < kTableSize; ++i) {
        a[size_t(i)] = float(std::sin(6.283185307179586 * i / kTableSize));
        b[size_t(i)] = i < kTableSize / 2 ? 1.0f : -1.0f;
    }
    float fraction = 0.25f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fraction);
        const float keep = 1 - fraction;
        for (int i = 0; i < kTableSize; ++i) out[size_t(i)] = a[size_t(i)] * keep + b[size_t(i)] * fraction;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void UpdateTableMorph(benchmark::State& state) {
    YSignalGenerator generator;
    generator.edited.shapePosition = 7.25;
    generator.CommitPending();
    for (auto _ : state) {
        generator.UpdateTable();
        benchmark::DoNotOptimize(generator.GetTable());
    }
}

void FFTWInverseWithBins(benchmark::State& state) {
    float* bins = fftwf_alloc_real(kTableSize + 2);
    float* out = fftwf_alloc_real(kTableSize);
    auto* complex = reinterpret_cast<fftwf_complex*>(bins);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(kTableSize, complex, out, FFTW_MEASURE);
    std::vector<float> magnitudes(kHarmonics), phases(kHarmonics);
    for (int k = 0; k < kHarmonics; ++k) {
        magnitudes[size_t(k)] = 1.0f / float(k + 1);
        phases[size_t(k)] = float(k % 7) / 7;
    }
    for (auto _ : state) {
        std::fill(bins, bins + kTableSize + 2, 0.0f);
        for (int k = 0; k < kHarmonics; ++k) {
            const float angle = 6.2831853f * phases[size_t(k)];
            const float amplitude = magnitudes[size_t(k)] * magnitudes[size_t(k)];
            bins[2 * (k + 1)] = amplitude * std::sin(angle);
            bins[2 * (k + 1) + 1] = -amplitude * std::cos(angle);
        }
        fftwf_execute_dft_c2r(inverse, complex, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(inverse);
    fftwf_free(bins);
    fftwf_free(out);
}

void UpdateTableHarmonics(benchmark::State& state) {
    YSignalGenerator generator;
    generator.mode = YSignalGenerator::kHarmonicsMode;
    generator.harmonicCount = kHarmonics;
    generator.RenderHarmonicSpectrum(generator.editedSpectrum);
    generator.CommitPending();
    for (auto _ : state) {
        generator.UpdateTable();
        benchmark::DoNotOptimize(generator.GetTable());
    }
}

void UpdateTableSmoothed(benchmark::State& state) {
    YSignalGenerator generator;
    generator.edited.shapePosition = 7.25;
    generator.edited.smoothness = double(state.range(0)) / 1000;
    generator.CommitPending();
    for (auto _ : state) {
        generator.UpdateTable();
        benchmark::DoNotOptimize(generator.GetTable());
    }
}

// The same on the audio thread before any render off it planned the FFT:
// the direct convolution, the longest a render there takes.
void UpdateTableSmoothedUnplanned(benchmark::State& state) {
    YSignalGenerator generator;
    generator.edited.shapePosition = 7.25;
    generator.CommitPending();
    YRealtimeEventScope realtime;
    generator.active.smoothness = double(state.range(0)) / 1000;
    for (auto _ : state) {
        generator.UpdateTable();
        benchmark::DoNotOptimize(generator.GetTable());
    }
}

} // namespace GeneratorBenchDetail

BENCHMARK(GeneratorBenchDetail::NaiveMix);
BENCHMARK(GeneratorBenchDetail::UpdateTableMorph);
BENCHMARK(GeneratorBenchDetail::FFTWInverseWithBins);
BENCHMARK(GeneratorBenchDetail::UpdateTableHarmonics);
BENCHMARK(GeneratorBenchDetail::UpdateTableSmoothed)
    ->Arg(50)
    ->Arg(120)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(GeneratorBenchDetail::UpdateTableSmoothedUnplanned)
    ->Arg(120)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
