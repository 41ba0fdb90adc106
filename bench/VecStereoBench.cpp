#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <xmmintrin.h>

#include "kernels/VecFloatArray.h"
#include "testing/YKernelBuildScope.h"

// The stereo panorama, swap, moving average, geometric ramp and modulation
// blend kernels, each build called directly, at 64, 256 and 4096 elements;
// plain scalar loops of VecStereoMix and VecBlendMax give the ratio to
// unvectorised code.

namespace VecStereoBenchDetail {

constexpr int kMaxCount = 4096;

// Cache-line aligned, as the framework's work buffers are, so that the
// figures do not depend on where the allocator put the arrays.
struct alignas(64) Array {
    float values[kMaxCount];
    float* data() { return values; }
};

struct Arrays {
    Array a, b, c, d, gains;

    Arrays() {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f), nearOne(0.99f, 1.01f);
        for (Array* v : {&a, &b, &c, &d})
            for (float& value : v->values) value = sample(random);
        for (float& value : gains.values) value = nearOne(random);
    }
};

#define BENCH_BUILDS(name)                                                                                   \
    std::array {                                                                                             \
        &YKernels::Sse2::name, &YKernels::Avx2::name, &YKernels::Avx512::name                                \
    }

struct Kernel {
    const char* name;
    // Runs build b once over n elements of the arrays.
    std::function<void(int b, Arrays& x, int n)> run;
};

const Kernel kKernels[] = {
    {"VecStereoMix",
     [](int b, Arrays& x, int n) {
         BENCH_BUILDS(VecStereoMix)
         [b](x.c.data(), x.d.data(), x.a.data(), x.b.data(), n, 0.8f, 0.3f, false, nullptr);
     }},
    {"VecStereoMixRamp",
     [](int b, Arrays& x, int n) {
         BENCH_BUILDS(VecStereoMixRamp)
         [b](x.c.data(), x.d.data(), x.a.data(), x.b.data(), n, 0.8f, 1e-5f, -0.01f, 1e-5f, true,
             x.gains.data());
     }},
    {"VecStereoPanLaw",
     [](int b, Arrays& x, int n) {
         BENCH_BUILDS(VecStereoPanLaw)
         [b](x.c.data(), x.d.data(), x.a.data(), x.b.data(), n, 0.8f, -0.3f, 0.7f, false, nullptr);
     }},
    {"VecStereoPanLawRamp",
     [](int b, Arrays& x, int n) {
         BENCH_BUILDS(VecStereoPanLawRamp)
         [b](x.c.data(), x.d.data(), x.a.data(), x.b.data(), n, 0.8f, 1e-5f, -0.01f, 1e-5f, 0.7f, 1e-5f,
             false, nullptr);
     }},
    {"VecStereoWidthPan",
     [](int b, Arrays& x, int n) {
         BENCH_BUILDS(VecStereoWidthPan)
         [b](x.c.data(), x.d.data(), x.a.data(), x.b.data(), n, 0.8f, 0.3f, 0.5f, true, x.gains.data());
     }},
    {"VecSwap",
     [](int b, Arrays& x, int n) {
         BENCH_BUILDS(VecSwap)[b](x.c.data(), x.d.data(), n);
     }},
    {"VecMovingAverage",
     [](int b, Arrays& x, int n) {
         BENCH_BUILDS(VecMovingAverage)[b](x.c.data(), x.a.data(), n, 9, true);
     }},
    {"VecMultiplyGeometricRamp",
     [](int b, Arrays& x, int n) {
         // The build each level runs: the SSE2 one on every processor.
         std::array{&YKernels::Sse2::VecMultiplyGeometricRamp, &YKernels::Sse2::VecMultiplyGeometricRamp,
                    &YKernels::Sse2::VecMultiplyGeometricRamp}[b](x.c.data(), x.a.data(), n, 0.999);
     }},
    {"VecAddProduct",
     [](int b, Arrays& x, int n) {
         BENCH_BUILDS(VecAddProduct)[b](x.c.data(), n, 0.5f, 1e-6f);
     }},
    {"VecSubtractProduct",
     [](int b, Arrays& x, int n) {
         BENCH_BUILDS(VecSubtractProduct)[b](x.c.data(), n, 0.5f, 1e-6f);
     }},
    {"VecSoftMax",
     [](int b, Arrays& x, int n) {
         BENCH_BUILDS(VecSoftMax)[b](x.c.data(), n, 0.1f, 0.5f);
     }},
    {"VecSoftMin",
     [](int b, Arrays& x, int n) {
         BENCH_BUILDS(VecSoftMin)[b](x.c.data(), n, -0.1f, 0.5f);
     }},
    {"VecScaleAroundOne",
     [](int b, Arrays& x, int n) {
         BENCH_BUILDS(VecScaleAroundOne)[b](x.c.data(), x.gains.data(), n, 0.5f);
     }},
    {"VecMultiplyAddB",
     [](int b, Arrays& x, int n) {
         BENCH_BUILDS(VecMultiplyAddB)[b](x.c.data(), x.a.data(), n, 1e-6f);
     }},
    {"VecSubtractScaled",
     [](int b, Arrays& x, int n) {
         BENCH_BUILDS(VecSubtractScaled)[b](x.c.data(), x.a.data(), n, 1e-6f);
     }},
    {"VecBlendMax",
     [](int b, Arrays& x, int n) {
         BENCH_BUILDS(VecBlendMax)[b](x.c.data(), x.a.data(), n, 0.5f);
     }},
    {"VecBlendMin",
     [](int b, Arrays& x, int n) {
         BENCH_BUILDS(VecBlendMin)[b](x.c.data(), x.a.data(), n, 0.5f);
     }},
};

// Denormals are flushed in audio processing, so they are here too.
void FlushDenormals() {
    _mm_setcsr(_mm_getcsr() | 0x8040);
}

void RunKernel(benchmark::State& state, const Kernel& kernel, int b) {
    RunInKernelBuild(state, kKernelBuilds[b], [&] {
        FlushDenormals();
        const auto arrays = std::make_unique<Arrays>();
        const int n = int(state.range(0));
        for (auto _ : state) {
            kernel.run(b, *arrays, n);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * n);
    });
}

// Plain element loops without vectorisation, for the ratio to the builds.
__attribute__((optimize("no-tree-vectorize"))) void ScalarStereoMix(float* outL, float* outR,
                                                                    const float* inL, const float* inR,
                                                                    int count, float level, float pan) {
    const float a11 = pan < 0 ? level : level * (1 - pan), a12 = pan < 0 ? -level * pan : 0;
    const float a21 = pan < 0 ? 0 : level * pan, a22 = pan < 0 ? level * (1 + pan) : level;
    for (int i = 0; i < count; ++i) {
        const float l = inL[i], r = inR[i];
        outL[i] = a11 * l + a12 * r;
        outR[i] = a21 * l + a22 * r;
    }
}

__attribute__((optimize("no-tree-vectorize"))) void ScalarBlendMax(float* x, const float* y, int count,
                                                                   float k) {
    for (int i = 0; i < count; ++i) x[i] = x[i] + k * ((y[i] > x[i] ? y[i] : x[i]) - x[i]);
}

void ScalarReference(benchmark::State& state, int which) {
    FlushDenormals();
    const auto arrays = std::make_unique<Arrays>();
    Arrays& x = *arrays;
    const int n = int(state.range(0));
    for (auto _ : state) {
        if (which == 0)
            ScalarStereoMix(x.c.data(), x.d.data(), x.a.data(), x.b.data(), n, 0.8f, 0.3f);
        else
            ScalarBlendMax(x.c.data(), x.a.data(), n, 0.5f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Size by size, the builds of a kernel one after another (and its scalar
// loop, if it has one), so that one run measures them back to back and their
// ratios do not drift with the load of a shared machine.
const bool registered = [] {
    for (const Kernel& kernel : kKernels) {
        const std::string name = kernel.name;
        for (int n : {64, 256, kMaxCount}) {
            for (int b = 0; b < 3; ++b)
                benchmark::RegisterBenchmark((name + "/" + KernelBuildTag(kKernelBuilds[b])).c_str(),
                                             RunKernel, kernel, b)
                    ->Arg(n);
            const int reference = name == "VecStereoMix" ? 0 : name == "VecBlendMax" ? 1 : -1;
            if (reference >= 0)
                benchmark::RegisterBenchmark((name + "/Scalar").c_str(), ScalarReference, reference)->Arg(n);
        }
    }
    return true;
}();

} // namespace VecStereoBenchDetail
