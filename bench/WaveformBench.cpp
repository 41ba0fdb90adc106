/*
 * Registers the waveform benchmarks while static objects are initialised, by running the
 * kRegistered initialiser before main. Every run builds its own Fixture, whose fixed seed gives
 * all kernels the same table, phases and parameters, and hands Measure a body that fills out once.
 * Runs of a vector build do this inside RunInKernelBuild; the scalar loops run without it. One
 * index b picks both the function and the build it is run and labelled under, so the two orders
 * must agree.
 */
#include "kernels/VecWaveform.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "testing/YKernelBuildScope.h"

// Time per sample of the waveform kernels in each build at 4096 samples: the
// three oscillators and shape types 0, 2, 7, 11, 15, 22 and 24, each right
// after a plain scalar loop of its formula compiled without vectorisation.

namespace WaveformBenchDetail {

constexpr int kCount = 4096;
// The scalar loops have this size written in: 8192.0f and the mask 8191 in Linear, and the shift
// by 19 in ScalarOscillator, which leaves 13 index bits. Change them together, and keep a power of
// two or the mask no longer wraps.
constexpr int kTableSize = 8192;

// A periodic wave table with its guards, random phases in 0..1 and one shape
// parameter per sample.
struct Fixture {
    Fixture() : storage(kTableSize + 3), x(kCount), y(kCount), out(kCount) {
        for (int i = 0; i < kTableSize; ++i)
            storage[size_t(i) + 1] = float(std::sin(6.283185307179586 * i / kTableSize));
        // The guards continue the period on both sides: table[-1] equals table[8191], table[8192]
        // equals table[0] and table[8193] equals table[1]. An interpolating read at the last entry
        // thus needs no wrap of its neighbour index.
        storage[0] = storage[kTableSize];
        storage[kTableSize + 1] = storage[1];
        storage[kTableSize + 2] = storage[2];
        // Points into storage, past the front guard, so storage must not be resized afterwards,
        // and a copied Fixture would still read the table of the one it was copied from.
        table = storage.data() + 1;
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (float& v : x) v = unit(random);
        for (float& v : y) v = unit(random);
    }
    std::vector<float> storage;
    const float* table;
    std::vector<float> x, y, out;
};

void Measure(benchmark::State& state, Fixture& f, auto body) {
    for (auto _ : state) {
        body();
        // Makes the buffer visible to the outside, so that with the clobber below the compiler has
        // to carry out the stores of every pass.
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    // Inverting the rate turns samples per second into seconds per sample: 1000 iterations in
    // 4.096 ms are 4096000 samples, so 1 ns each. The iteration count is read after the loop, when
    // it is complete.
    state.counters["per_sample"] = benchmark::Counter(
        double(state.iterations()) * kCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The scalar loops: one sample at a time, the C library per sample, no
// vectorisation by the compiler.
#define YWAVE_SCALAR __attribute__((noinline, optimize("no-tree-vectorize")))

// Expects phase >= 0, as int() truncates towards zero and f would turn negative below it. Phases
// of 1 and more wrap through the mask: 1.25 gives s = 10240 and j = 2048, the same entry as 0.25.
YWAVE_SCALAR float Linear(const float* t, float phase) {
    const float s = phase * 8192.0f;
    const int k = int(s);
    const float f = s - float(k);
    const int j = k & 8191;
    return t[j] + f * (t[j + 1] - t[j]);
}

YWAVE_SCALAR void ScalarType0(const float* t, float* out, const float* x, const float*, int n) {
    for (int i = 0; i < n; ++i) out[i] = Linear(t, x[i]);
}

YWAVE_SCALAR void ScalarType2(const float* t, float* out, const float* x, const float* y, int n) {
    for (int i = 0; i < n; ++i) {
        const float p = y[i];
        // The exponent falls from 8 at p = 0 to 1 at p = 0.5 and rises to 8 again at p = 1, so
        // both branches meet at w = x. For x = 0.25, p = 0 gives 1 - 0.75^8, about 0.9, and p = 1
        // gives 0.25^8, almost 0.
        const float w = p < 0.5f ? std::fmax(1.0f - powf(1.0f - x[i], exp2f(3.0f - 6.0f * p)), 0.0f)
                                 : powf(x[i], exp2f(6.0f * p - 3.0f));
        out[i] = Linear(t, w);
    }
}

YWAVE_SCALAR void ScalarType7(const float* t, float* out, const float* x, const float* y, int n) {
    // The sine makes 1 + 15y cycles over the phase range: 1 at y = 0, 4 at y = 0.2, 16 at y = 1.
    for (int i = 0; i < n; ++i) out[i] = Linear(t, x[i]) * sinf(6.2831855f * x[i] * (1.0f + 15.0f * y[i]));
}

YWAVE_SCALAR void ScalarType11(const float* t, float* out, const float* x, const float* y, int n) {
    for (int i = 0; i < n; ++i) {
        const float e = expf(8.0f * y[i] - 4.0f);
        // Bends each half of the period by itself; 0, 0.5 and 1 stay in place. With e = 2, 0.25
        // moves to 0.125 and 0.75 to 0.875; y = 0.5 gives e = 1 and leaves the phase as it is.
        const float w = x[i] <= 0.5f ? 0.5f * powf(2.0f * x[i], e)
                                     : std::fmin(1.0f - 0.5f * powf(2.0f - 2.0f * x[i], e), 1.0f);
        out[i] = Linear(t, w);
    }
}

YWAVE_SCALAR void ScalarType15(const float* t, float* out, const float* x, const float* y, int n) {
    for (int i = 0; i < n; ++i) {
        const float p = y[i];
        // Folds the phase so that it runs from 1 down to 0 at mid-period and back up: 0.25 and
        // 0.75 both give 0.5. The fold is then bent with the exponents of ScalarType2.
        const float a = std::fabs(2.0f * x[i] - 1.0f);
        const float w = p < 0.5f ? std::fmax(1.0f - powf(1.0f - a, exp2f(3.0f - 6.0f * p)), 0.0f)
                                 : std::fmin(powf(a, exp2f(6.0f * p - 3.0f)), 1.0f);
        out[i] = Linear(t, w);
    }
}

YWAVE_SCALAR void ScalarType22(const float* t, float* out, const float* x, const float* y, int n) {
    for (int i = 0; i < n; ++i) {
        const float u = Linear(t, x[i]);
        const float e = exp2f(8.643856f * y[i] - 4.321928f);
        // The sign is taken out first because powf of a negative base with a fractional exponent
        // is NaN. The exponent runs from about 0.05 to 20 and is 1 at y = 0.5; with e = 2, -0.5
        // becomes -0.25.
        out[i] = u < 0.0f ? -powf(-u, e) : powf(u, e);
    }
}

YWAVE_SCALAR void ScalarType24(const float* t, float* out, const float* x, const float* y, int n) {
    // The sum of phase and offset can reach 2 and relies on the wrap in Linear. At y = 0 the
    // result is the square of the table value.
    for (int i = 0; i < n; ++i) out[i] = Linear(t, x[i]) * Linear(t, x[i] + y[i]);
}

YWAVE_SCALAR void ScalarOscillator(const float* t, float* out, const float*, const float*, int n) {
    uint32_t c = 0;
    // Truncates to 1048575, just under two table entries per sample: the second sample has k = 1
    // and f = 524287/524288. The 4096 samples cover one period, like the step of 1.0 / 4096 given
    // to the oscillator builds.
    const uint32_t d = uint32_t(1.0 / 4096.0 * 4294967295.0);
    for (int i = 0; i < n; ++i, c += d) {
        const uint32_t k = c >> 19;
        const float f = float(c & 0x7FFFF) * 0x1p-19f;
        out[i] = t[k] + f * (t[k + 1] - t[k]);
    }
}

using ScalarLoop = void (*)(const float*, float*, const float*, const float*, int);
using ShapeKernel = void(*) YWAVE_SHAPE_PARAMS;

void RegisterScalar(const std::string& name, ScalarLoop loop) {
    // The closure runs long after this function has returned, so it holds loop by value.
    benchmark::RegisterBenchmark(("Waveform/" + name + "/Scalar").c_str(), [=](benchmark::State& state) {
        Fixture f;
        Measure(state, f, [&] { loop(f.table, f.out.data(), f.x.data(), f.y.data(), kCount); });
    });
}

// Each build of a shape kernel with one parameter per sample, then the scalar loop.
void RegisterShape(int type, const ShapeKernel (&builds)[3], ScalarLoop loop) {
    const std::string name = "Type" + std::to_string(type);
    for (int b = 0; b < 3; ++b)
        benchmark::RegisterBenchmark(("Waveform/" + name + "/" + KernelBuildTag(kKernelBuilds[b])).c_str(),
                                     [=](benchmark::State& state) {
                                         RunInKernelBuild(state, kKernelBuilds[b], [&] {
                                             Fixture f;
                                             Measure(state, f, [&] {
                                                 builds[b](&f.table, f.out.data(), f.x.data(), f.y.data(), 0,
                                                           kCount, false);
                                             });
                                         });
                                     });
    RegisterScalar(name, loop);
}

// The order must match kKernelBuilds, or a function would run and be reported under another
// build's name.
#define YWAVE_BUILDS(name)                                                                                   \
    { &YKernels::Sse2::name, &YKernels::Avx2::name, &YKernels::Avx512::name }

const int kRegistered = [] {
    using Oscillator = double(*) YWAVE_OSCILLATOR_PARAMS;
    using Read = void(*) YWAVE_READ_PARAMS;
    // Static, because the benchmarks read these arrays after this initialiser has ended; the
    // oscillator closures below keep just a pointer to the array.
    static const Oscillator linear[3] = YWAVE_BUILDS(OscillatorTableLinear);
    static const Oscillator cubic[3] = YWAVE_BUILDS(OscillatorTableCubic);
    static const Read type0[3] = YWAVE_BUILDS(WaveShapeType0);
    using Ramp = double (*)(float*, double, double, int);
    static const Ramp ramp[3] = YWAVE_BUILDS(OscillatorPhaseRamp);
    for (int b = 0; b < 3; ++b) {
        const std::string tag = KernelBuildTag(kKernelBuilds[b]);
        benchmark::RegisterBenchmark(("Waveform/PhaseRamp/" + tag).c_str(), [=](benchmark::State& state) {
            RunInKernelBuild(state, kKernelBuilds[b], [&] {
                Fixture f;
                Measure(state, f, [&] { ramp[b](f.out.data(), 0.1, 1.0 / 4096, kCount); });
            });
        });
        for (const auto& [kind, builds] : {std::pair{"OscillatorLinear", linear}, {"OscillatorCubic", cubic}})
            benchmark::RegisterBenchmark(
                ("Waveform/" + std::string(kind) + "/" + tag).c_str(),
                [=, builds = builds](benchmark::State& state) {
                    RunInKernelBuild(state, kKernelBuilds[b], [&] {
                        Fixture f;
                        Measure(state, f,
                                [&] { builds[b](&f.table, f.out.data(), 0.0, 1.0 / 4096, kCount); });
                    });
                });
    }
    RegisterScalar("OscillatorLinear", ScalarOscillator);
    for (int b = 0; b < 3; ++b)
        benchmark::RegisterBenchmark(
            ("Waveform/Type0/" + std::string(KernelBuildTag(kKernelBuilds[b]))).c_str(),
            [=](benchmark::State& state) {
                RunInKernelBuild(state, kKernelBuilds[b], [&] {
                    Fixture f;
                    Measure(state, f, [&] { type0[b](&f.table, f.out.data(), f.x.data(), kCount); });
                });
            });
    RegisterScalar("Type0", ScalarType0);
    static const ShapeKernel type2[3] = YWAVE_BUILDS(WaveShapeType2);
    static const ShapeKernel type7[3] = YWAVE_BUILDS(WaveShapeType7);
    static const ShapeKernel type11[3] = YWAVE_BUILDS(WaveShapeType11);
    static const ShapeKernel type15[3] = YWAVE_BUILDS(WaveShapeType15);
    static const ShapeKernel type22[3] = YWAVE_BUILDS(WaveShapeType22);
    static const ShapeKernel type24[3] = YWAVE_BUILDS(WaveShapeType24);
    RegisterShape(2, type2, ScalarType2);
    RegisterShape(7, type7, ScalarType7);
    RegisterShape(11, type11, ScalarType11);
    RegisterShape(15, type15, ScalarType15);
    RegisterShape(22, type22, ScalarType22);
    RegisterShape(24, type24, ScalarType24);
    return 0;
}();

} // namespace WaveformBenchDetail
