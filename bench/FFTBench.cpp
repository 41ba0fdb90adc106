// Speed of YFFT's forward plus inverse transform, packing into and out of
// its layout included, against bare FFTW plans of the same size running on
// the same input and output arrays; N = 64 to 8192.
#include "dsp/YFFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace FFTBenchDetail {

// FFTW-aligned arrays: a fixed input, the spectrum between the two
// transforms and the output. The input never changes, so the values stay
// bounded however many rounds run.
struct Arrays {
    explicit Arrays(int n)
        : input(fftwf_alloc_real(std::size_t(n))), spectrum(fftwf_alloc_real(std::size_t(n) + 2)),
          output(fftwf_alloc_real(std::size_t(n))) {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> value(-0.5f, 0.5f);
        for (int i = 0; i < n; ++i) input[i] = value(random);
    }
    ~Arrays() {
        fftwf_free(input);
        fftwf_free(spectrum);
        fftwf_free(output);
    }
    Arrays(const Arrays&) = delete;
    Arrays& operator=(const Arrays&) = delete;

    float* input;
    float* spectrum;
    float* output;
};

void BenchYFFT(benchmark::State& state, bool normalize) {
    const int n = int(state.range(0));
    Arrays a(n);
    YFFT fft;
    fft.normalizeInverse = normalize;
    fft.SetSize(n);
    for (auto _ : state) {
        fft.Forward(a.input, a.spectrum);
        fft.Inverse(a.spectrum, a.output);
        benchmark::DoNotOptimize(a.output);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Unscaled, like FFTW itself.
void BM_YFFT(benchmark::State& state) {
    BenchYFFT(state, false);
}
// The inverse divided by N, folded into the unpacking.
void BM_YFFTNormalised(benchmark::State& state) {
    BenchYFFT(state, true);
}

// The same plans YFFT makes, executed on the same arrays with FFTW's own
// half-spectrum layout.
void BM_RawFFTW(benchmark::State& state) {
    const int n = int(state.range(0));
    Arrays a(n);
    auto* complex = reinterpret_cast<fftwf_complex*>(a.spectrum);
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, a.output, complex, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, complex, a.output, FFTW_MEASURE);
    for (auto _ : state) {
        fftwf_execute_dft_r2c(forward, a.input, complex);
        fftwf_execute_dft_c2r(inverse, complex, a.output);
        benchmark::DoNotOptimize(a.output);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    state.SetItemsProcessed(state.iterations() * n);
}

// Both alternately in short bursts on the same arrays, so that a shared
// machine's changing load falls on both alike; the counter "ratio" is
// YFFT's time over FFTW's.
void BM_YFFTOverRawFFTW(benchmark::State& state) {
    const int n = int(state.range(0));
    Arrays a(n);
    YFFT fft;
    fft.normalizeInverse = false;
    fft.SetSize(n);
    auto* complex = reinterpret_cast<fftwf_complex*>(a.spectrum);
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, a.output, complex, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, complex, a.output, FFTW_MEASURE);
    const int burst = std::max(1, 16384 / n);
    using Clock = std::chrono::steady_clock;
    double raw = 0.0, wrapped = 0.0;
    auto runRaw = [&] {
        for (int i = 0; i < burst; ++i) {
            fftwf_execute_dft_r2c(forward, a.input, complex);
            fftwf_execute_dft_c2r(inverse, complex, a.output);
            benchmark::ClobberMemory();
        }
    };
    auto runWrapped = [&] {
        for (int i = 0; i < burst; ++i) {
            fft.Forward(a.input, a.spectrum);
            fft.Inverse(a.spectrum, a.output);
            benchmark::ClobberMemory();
        }
    };
    // Each goes first every other round, so neither always finds the caches
    // as the other left them.
    bool rawFirst = true;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        rawFirst ? runRaw() : runWrapped();
        const Clock::time_point t1 = Clock::now();
        rawFirst ? runWrapped() : runRaw();
        const Clock::time_point t2 = Clock::now();
        const double first = std::chrono::duration<double>(t1 - t0).count();
        const double second = std::chrono::duration<double>(t2 - t1).count();
        raw += rawFirst ? first : second;
        wrapped += rawFirst ? second : first;
        rawFirst = !rawFirst;
    }
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    state.counters["ratio"] = wrapped / raw;
}

} // namespace FFTBenchDetail

using namespace FFTBenchDetail;

BENCHMARK(BM_RawFFTW)->RangeMultiplier(2)->Range(64, 8192);
BENCHMARK(BM_YFFT)->RangeMultiplier(2)->Range(64, 8192);
BENCHMARK(BM_YFFTNormalised)->RangeMultiplier(2)->Range(64, 8192);
BENCHMARK(BM_YFFTOverRawFFTW)->RangeMultiplier(2)->Range(64, 8192);
