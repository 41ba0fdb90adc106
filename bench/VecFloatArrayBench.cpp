#include "kernels/VecFloatArray.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "testing/YKernelBuildScope.h"

// Elements per second of every float array kernel up to VecFromMidSide in
// each build, at block sizes 64, 256, 1024 and 4096, plus a plain scalar loop of
// VecMultiplyAdd for comparison.

namespace VecFloatArrayBenchDetail {

// Five arrays of values from -1 to 1 (twice the length, for the pair and
// decimation kernels) and a channel set over three of them. The arrays are
// 64-byte aligned, as the system's audio buffers are, and share one
// allocation, each 64 bytes further from a 4 KiB boundary than the one before
// so that loads and stores never alias by their low address bits.
struct Arrays {
    explicit Arrays(int n) : stride(8 * size_t(n) + 16) {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> values(-1.0f, 1.0f);
        storage.reset(static_cast<float*>(std::aligned_alloc(64, 5 * stride * sizeof(float))));
        for (size_t i = 0; i < 5 * stride; ++i) storage[i] = values(random);
        for (int c = 0; c < 3; ++c) channels[c] = (*this)[c + 1];
    }

    float* operator[](int i) { return storage.get() + i * stride; }

    struct Free {
        void operator()(float* p) const { std::free(p); }
    };
    size_t stride;
    std::unique_ptr<float[], Free> storage;
    const float* channels[3];
};

constexpr int kSizes[] = {64, 256, 1024, 4096};

// Runs call(kernel, arrays, n) in a loop inside the kernel's build b.
template <typename F, typename Call> void Run(benchmark::State& state, int b, F kernel, Call call) {
    RunInKernelBuild(state, kKernelBuilds[b], [&] {
        const int n = int(state.range(0));
        Arrays arrays(n);
        for (auto _ : state) {
            call(kernel, arrays, n);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * n);
    });
}

// Registers the builds of one kernel size by size, build after build, so that
// one run measures the builds of a size back to back and their ratios do not
// drift with the load of a shared machine; a scalar reference, when given,
// runs right after them.
template <typename F, typename Call>
void Register(const char* kernel, const std::array<F, 3>& kernels, Call call,
              void (*reference)(benchmark::State&) = nullptr) {
    for (int size : kSizes) {
        for (int b = 0; b < 3; ++b) {
            const std::string name =
                std::string("VecFloatArray/") + kernel + "/" + KernelBuildTag(kKernelBuilds[b]);
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                Run(state, b, kernels[b], call);
            })->Arg(size);
        }
        if (reference)
            benchmark::RegisterBenchmark((std::string("VecFloatArray/") + kernel + "/scalar").c_str(),
                                         reference)
                ->Arg(size);
    }
}

#define FLOAT_ARRAY_BENCH(name, ...)                                                                         \
    Register(#name, std::array{&YKernels::Sse2::name, &YKernels::Avx2::name, &YKernels::Avx512::name},       \
             __VA_ARGS__)

// The scalar loop the vector builds are measured against.
__attribute__((optimize("no-tree-vectorize"))) void ScalarMultiplyAdd(float* d, const float* s, int n,
                                                                      float k) {
    for (int i = 0; i < n; ++i) d[i] = s[i] * k + d[i];
}

void ScalarReference(benchmark::State& state) {
    const int n = int(state.range(0));
    Arrays arrays(n);
    for (auto _ : state) {
        ScalarMultiplyAdd(arrays[0], arrays[1], n, 0.25f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

int RegisterAll() {
    using A = Arrays;
    FLOAT_ARRAY_BENCH(VecAnyAbsAtLeast,
                      [](auto f, A& x, int n) { benchmark::DoNotOptimize(f(x[1], n, 2.0f)); });
    FLOAT_ARRAY_BENCH(VecAllAbsWithin,
                      [](auto f, A& x, int n) { benchmark::DoNotOptimize(f(x[1], n, 2.0f)); });
    FLOAT_ARRAY_BENCH(VecNegate, [](auto f, A& x, int n) { f(x[0], n); });
    FLOAT_ARRAY_BENCH(VecFillRamp,
                      [](auto f, A& x, int n) { benchmark::DoNotOptimize(f(x[0], n, 0.5, 1e-4)); });
    FLOAT_ARRAY_BENCH(VecFrac, [](auto f, A& x, int n) { f(x[0], x[1], n); });
    FLOAT_ARRAY_BENCH(VecSubtractFromScalar, [](auto f, A& x, int n) { f(x[0], x[1], n, 1.0f); });
    FLOAT_ARRAY_BENCH(VecClamp, [](auto f, A& x, int n) { f(x[0], x[1], n, -0.5f, 0.5f); });
    FLOAT_ARRAY_BENCH(VecSplitPairs, [](auto f, A& x, int n) { f(x[0], x[2], x[1], 2 * n); });
    FLOAT_ARRAY_BENCH(VecDecimate, [](auto f, A& x, int n) { f(x[0], x[1], n, 4); });
    FLOAT_ARRAY_BENCH(VecDecimateAdd, [](auto f, A& x, int n) { f(x[0], x[1], n, 2); });
    FLOAT_ARRAY_BENCH(VecMultiplyRamp,
                      [](auto f, A& x, int n) { benchmark::DoNotOptimize(f(x[0], x[1], n, 0.5, 1e-4)); });
    FLOAT_ARRAY_BENCH(
        VecMultiplyAdd, [](auto f, A& x, int n) { f(x[0], x[1], n, 0.25f); }, ScalarReference);
    FLOAT_ARRAY_BENCH(VecMultiplyAddRamp, [](auto f, A& x, int n) { f(x[0], x[1], n, 0.5, 1e-4); });
    FLOAT_ARRAY_BENCH(VecAddThenScale, [](auto f, A& x, int n) { f(x[0], x[1], n, 0.5f, 0.75f); });
    FLOAT_ARRAY_BENCH(VecAddScaleClamp,
                      [](auto f, A& x, int n) { f(x[0], x[1], n, 0.5f, 0.75f, -0.5f, 0.5f); });
    FLOAT_ARRAY_BENCH(VecScaleOffset, [](auto f, A& x, int n) { f(x[0], x[1], n, 0.75f, 0.5f); });
    FLOAT_ARRAY_BENCH(VecScaleToTwo, [](auto f, A& x, int n) { f(x[0], x[2], x[1], n, 0.75f); });
    FLOAT_ARRAY_BENCH(VecMultiplyAddToTwo, [](auto f, A& x, int n) { f(x[0], x[2], x[1], n, 1e-3f); });
    FLOAT_ARRAY_BENCH(VecMultiplyToTwo, [](auto f, A& x, int n) { f(x[0], x[3], x[1], x[2], n); });
    FLOAT_ARRAY_BENCH(VecProductAddToTwo, [](auto f, A& x, int n) { f(x[0], x[3], x[1], x[2], n); });
    FLOAT_ARRAY_BENCH(VecMultiply3, [](auto f, A& x, int n) { f(x[0], x[1], x[2], n, 0.5f); });
    FLOAT_ARRAY_BENCH(VecMultiplyAdd3, [](auto f, A& x, int n) { f(x[0], x[1], x[2], n, 1e-3f); });
    FLOAT_ARRAY_BENCH(VecMix2, [](auto f, A& x, int n) { f(x[0], x[1], x[2], n, 0.5f, 0.5f); });
    FLOAT_ARRAY_BENCH(VecMix2InPlace, [](auto f, A& x, int n) { f(x[0], x[1], n, 0.5f, 0.5f); });
    FLOAT_ARRAY_BENCH(VecMix2ByArrays, [](auto f, A& x, int n) { f(x[0], x[1], n, x[2], x[3]); });
    FLOAT_ARRAY_BENCH(VecMix2Ramp,
                      [](auto f, A& x, int n) { f(x[0], x[1], x[2], n, 1.0, -1e-4, 0.0, 1e-4); });
    FLOAT_ARRAY_BENCH(VecLerp, [](auto f, A& x, int n) { f(x[0], x[1], x[2], n, x[3]); });
    FLOAT_ARRAY_BENCH(VecMultiplyConjugate, [](auto f, A& x, int n) { f(x[0], x[1], x[2], n / 2); });
    FLOAT_ARRAY_BENCH(VecPow4, [](auto f, A& x, int n) { f(x[0], x[1], n); });
    FLOAT_ARRAY_BENCH(VecSumSquaresChannels, [](auto f, A& x, int n) { f(x[0], x.channels, 2, n); });
    FLOAT_ARRAY_BENCH(VecSumSquaresChannelsScaled,
                      [](auto f, A& x, int n) { f(x[0], x.channels, 3, n, 0.33f); });
    FLOAT_ARRAY_BENCH(VecAdd, [](auto f, A& x, int n) { f(x[0], x[1], n); });
    FLOAT_ARRAY_BENCH(VecToMidSideHalf, [](auto f, A& x, int n) { f(x[0], x[2], x[1], x[3], n); });
    FLOAT_ARRAY_BENCH(VecFromMidSide, [](auto f, A& x, int n) { f(x[0], x[2], x[1], x[3], n); });
    return 0;
}

#undef FLOAT_ARRAY_BENCH

const int registered = RegisterAll();

} // namespace VecFloatArrayBenchDetail
