#include "kernels/VecCurve.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "testing/YKernelBuildScope.h"

// Elements per second of the 48 curve-segment kernels in each build, at block
// sizes 64, 256, 1024 and 4096, plus plain scalar loops of the float quadratic and
// sine arrays for comparison.

namespace VecCurveBenchDetail {

// Records with values inside their segments; positions from 0 to 1.
struct Records {
    CurveLinearParams linear{1, 0.25, 1.5};
    CurveQuadraticParams quadratic{0.7, -1.3, 0.2};
    CurveSqrtQuadraticParams sqrtQuadratic{0.5, -1, 2, 0, 0, 0, 0.25, -0.25, 1.5, 0.75};
    CurveCubicParams cubic{0.3, -0.9, 1.7, -0.1};
    CurveQuarticParams quartic{-0.5, 0.2, -0.4, 1.1, -0.7, 0.3};
    CurveTwoHalvesParams twoHalves{{-0.5, 0.2, -0.4, 1.1, -0.7, 0.3}, {0.25, -1, 0.5, 0.25, 2, -1}, 0.5};
    CurvePowerParams power{0, 1, 0.25, 0.5, 1.7, 1.3};
    CurveTwoPartParams twoPart{{0, 2, 0, 0.5, 1.7, 1.3}, {-0.5, 2, 0.5, 0.5, 0.4, 2.5}, 0.5};
    CurveStairsParams stairs{1, 0, 0, 0, 16, 0.0625};
    CurvePulsesParams pulses{1, 0, 0.25, 0.75, 0, 32};
    CurveSawParams saw{1, 0, -1, 2, 24};
    CurveTriangleParams triangle{1, 0, -1, 2, 0, 24};
    CurveSineParams sine{1, 0, 0, 1, 0, 150};
};

// The positions come from a pool of random blocks, a new block each call, so
// that branch predictors cannot learn one block's pattern over the repeated
// calls and make a build that branches per element look fast; the pool holds
// at least 16384 positions and four blocks, drawn anew for each size.
template <typename T> struct Arrays {
    explicit Arrays(int n)
        : blocks(std::max(4, 16384 / std::max(n, 1))), pool(size_t(blocks) * size_t(n)), out(n) {
        std::mt19937 random{uint32_t(n)};
        std::uniform_real_distribution<double> position(0.0, 1.0);
        for (T& x : pool) x = T(position(random));
    }
    // The next block of positions.
    const T* in() {
        next = next + 1 == blocks ? 0 : next + 1;
        return pool.data() + size_t(next) * out.size();
    }
    int blocks, next = 0;
    std::vector<T> pool, out;
};

constexpr int kSizes[] = {64, 256, 1024, 4096};

// Registers the builds of one kernel size by size, build after build, so that
// one run measures the builds of a size back to back and their ratios do not
// drift with the load of a shared machine; a scalar reference, when given,
// runs right after them.
template <typename T, typename F, typename Call>
void Register(const char* kernel, const std::array<F, 3>& kernels, Call call,
              void (*reference)(benchmark::State&) = nullptr) {
    for (int size : kSizes) {
        for (int b = 0; b < 3; ++b) {
            if (!kernels[b]) continue;
            const std::string name =
                std::string("VecCurve/") + kernel + "/" + KernelBuildTag(kKernelBuilds[b]);
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                RunInKernelBuild(state, kKernelBuilds[b], [&] {
                    const int n = int(state.range(0));
                    Arrays<T> arrays(n);
                    const Records records;
                    for (auto _ : state) {
                        call(kernels[b], records, arrays, n);
                        benchmark::ClobberMemory();
                    }
                    state.SetItemsProcessed(state.iterations() * n);
                });
            })->Arg(size);
        }
        if (reference)
            benchmark::RegisterBenchmark((std::string("VecCurve/") + kernel + "/scalar").c_str(), reference)
                ->Arg(size);
    }
}

// The ramps run over [0, 1); the arrays read positions in [0, 1).
#define CURVE_BENCH_RAMP(name, record)                                                                       \
    Register<float>(#name,                                                                                   \
                    std::array{&YKernels::Sse2::name, &YKernels::Avx2::name, &YKernels::Avx512::name},       \
                    [](auto f, const Records& r, Arrays<float>& a, int n) {                                  \
                        f(&r.record, a.out.data(), 0.0, 1.0 / n, n);                                         \
                    });                                                                                      \
    Register<double>(#name "Double",                                                                         \
                     std::array{&YKernels::Sse2::name##Double, &YKernels::Avx2::name##Double,                \
                                &YKernels::Avx512::name##Double},                                            \
                     [](auto f, const Records& r, Arrays<double>& a, int n) {                                \
                         f(&r.record, a.out.data(), 0.0, 1.0 / n, n);                                        \
                     });
#define CURVE_BENCH_ARRAY_BUILDS(name, record, avx512, avx512Double, ...)                                    \
    Register<float>(                                                                                         \
        #name,                                                                                               \
        std::array{&YKernels::Sse2::name, &YKernels::Avx2::name, decltype(&YKernels::Sse2::name)(avx512)},   \
        [](auto f, const Records& r, Arrays<float>& a, int n) {                                              \
            f(&r.record, a.out.data(), a.in(), n);                                                           \
        } __VA_OPT__(, ) __VA_ARGS__);                                                                       \
    Register<double>(                                                                                        \
        #name "Double",                                                                                      \
        std::array{&YKernels::Sse2::name##Double, &YKernels::Avx2::name##Double,                             \
                   decltype(&YKernels::Sse2::name##Double)(avx512Double)},                                   \
        [](auto f, const Records& r, Arrays<double>& a, int n) { f(&r.record, a.out.data(), a.in(), n); });
// A float array kernel may name a scalar reference to run after its builds.
#define CURVE_BENCH_ARRAY(name, record, ...)                                                                 \
    CURVE_BENCH_ARRAY_BUILDS(name, record, &YKernels::Avx512::name, &YKernels::Avx512::name##Double,         \
                             __VA_ARGS__)

// The scalar loops the vector builds are measured against.
__attribute__((optimize("no-tree-vectorize"))) void ScalarQuadratic(const CurveQuadraticParams& p, float* d,
                                                                    const float* s, int n) {
    const float a2 = float(p.a2), a1 = float(p.a1), a0 = float(p.a0);
    for (int i = 0; i < n; ++i) d[i] = (a2 * s[i] + a1) * s[i] + a0;
}

void ScalarSine(const CurveSineParams& p, float* d, const float* s, int n) {
    const float x0 = float(p.startX), rate = float(p.radiansPerX), middle = float(p.middle);
    const float amplitude = float(p.amplitude);
    for (int i = 0; i < n; ++i) d[i] = std::sin((s[i] - x0) * rate - 1.5707964f) * amplitude + middle;
}

template <void (*Loop)(const Records&, Arrays<float>&, int)> void ScalarReference(benchmark::State& state) {
    const int n = int(state.range(0));
    Arrays<float> arrays(n);
    const Records records;
    for (auto _ : state) {
        Loop(records, arrays, n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void QuadraticLoop(const Records& r, Arrays<float>& a, int n) {
    ScalarQuadratic(r.quadratic, a.out.data(), a.in(), n);
}
void SineLoop(const Records& r, Arrays<float>& a, int n) {
    ScalarSine(r.sine, a.out.data(), a.in(), n);
}

int RegisterAll() {
    CURVE_BENCH_RAMP(VecCurveLinearRamp, linear)
    // No AVX-512 build: its AVX2 build serves AVX-512 processors.
    CURVE_BENCH_ARRAY_BUILDS(VecCurveLinearArray, linear, nullptr, nullptr)
    CURVE_BENCH_RAMP(VecCurveQuadraticRamp, quadratic)
    CURVE_BENCH_ARRAY(VecCurveQuadraticArray, quadratic, ScalarReference<QuadraticLoop>)
    CURVE_BENCH_RAMP(VecCurveSqrtQuadraticRamp, sqrtQuadratic)
    CURVE_BENCH_ARRAY(VecCurveSqrtQuadraticArray, sqrtQuadratic)
    CURVE_BENCH_RAMP(VecCurveCubicRamp, cubic)
    CURVE_BENCH_ARRAY(VecCurveCubicArray, cubic)
    CURVE_BENCH_RAMP(VecCurveQuarticRamp, quartic)
    CURVE_BENCH_ARRAY(VecCurveQuarticArray, quartic)
    CURVE_BENCH_ARRAY(VecCurveTwoSidedQuarticArray, twoHalves)
    CURVE_BENCH_RAMP(VecCurvePowerRamp, power)
    CURVE_BENCH_ARRAY(VecCurvePowerArray, power)
    CURVE_BENCH_ARRAY(VecCurveTwoSidedPowerArray, twoPart)
    CURVE_BENCH_RAMP(VecCurveStaircaseRamp, stairs)
    CURVE_BENCH_ARRAY(VecCurveStaircaseArray, stairs)
    CURVE_BENCH_RAMP(VecCurveSquareRamp, pulses)
    CURVE_BENCH_ARRAY(VecCurveSquareArray, pulses)
    CURVE_BENCH_RAMP(VecCurveSawtoothRamp, saw)
    CURVE_BENCH_ARRAY(VecCurveSawtoothArray, saw)
    CURVE_BENCH_RAMP(VecCurveTriangleRamp, triangle)
    CURVE_BENCH_ARRAY(VecCurveTriangleArray, triangle)
    CURVE_BENCH_RAMP(VecCurveSineRamp, sine)
    CURVE_BENCH_ARRAY(VecCurveSineArray, sine, ScalarReference<SineLoop>)
    return 0;
}

#undef CURVE_BENCH_RAMP
#undef CURVE_BENCH_ARRAY_BUILDS
#undef CURVE_BENCH_ARRAY

const int registered = RegisterAll();

} // namespace VecCurveBenchDetail
