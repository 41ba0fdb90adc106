#include "kernels/VecDoubleArray.h"
#include "kernels/VecResample.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "testing/YKernelBuildScope.h"

// Elements per second of the double array kernels, the resampling read and
// the spectral tilt in each build, at block sizes 64, 256, 1024 and 4096, plus a
// plain scalar loop of VecScaleOffsetDouble for comparison.

namespace VecDoubleBenchDetail {

// Two double arrays of values from -1 to 1 (twice the length, for the pair
// kernels), a float source for the resampling read with its padding, and two
// float arrays of bins. The double arrays start on 64-byte boundaries: at the
// heap's 16 the wide builds' stores straddle cache lines, which the
// product's 32-byte aligned arrays never make them do, and a row's time then
// hung on what the earlier benchmarks left of the heap. They are 64 bytes
// apart from a 4 KiB multiple, so that loads and stores never alias by their
// low address bits.
struct Arrays {
    explicit Arrays(int n) : stride(2 * size_t(n) + 8), doubles(2 * stride + 8), samples(3 * size_t(n) + 8) {
        std::mt19937 random(1);
        std::uniform_real_distribution<double> values(-1.0, 1.0);
        for (double& v : doubles) v = values(random);
        for (float& s : samples) s = float(values(random));
        bins.assign(samples.begin(), samples.begin() + n);
        binsOut.resize(n);
    }

    double* operator[](int i) {
        const uintptr_t first = (reinterpret_cast<uintptr_t>(doubles.data()) + 63) & ~uintptr_t(63);
        return reinterpret_cast<double*>(first) + i * stride;
    }
    const float* source() const { return samples.data() + kResamplePaddingBefore; }
    int sourceLength() const { return int(samples.size()) - kResamplePaddingBefore - kResamplePaddingAfter; }

    size_t stride;
    std::vector<double> doubles;
    std::vector<float> samples, bins, binsOut;
};

constexpr int kSizes[] = {64, 256, 1024, 4096};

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
                std::string("VecDouble/") + kernel + "/" + KernelBuildTag(kKernelBuilds[b]);
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                RunInKernelBuild(state, kKernelBuilds[b], [&] {
                    const int n = int(state.range(0));
                    Arrays arrays(n);
                    for (auto _ : state) {
                        call(kernels[b], arrays, n);
                        benchmark::ClobberMemory();
                    }
                    state.SetItemsProcessed(state.iterations() * n);
                });
            })->Arg(size);
        }
        if (reference)
            benchmark::RegisterBenchmark((std::string("VecDouble/") + kernel + "/scalar").c_str(), reference)
                ->Arg(size);
    }
}

#define DOUBLE_BENCH(name, ...)                                                                              \
    Register(#name, std::array{&YKernels::Sse2::name, &YKernels::Avx2::name, &YKernels::Avx512::name},       \
             __VA_ARGS__)

// The scalar loop the vector builds are measured against.
__attribute__((optimize("no-tree-vectorize"))) void ScalarScaleOffset(double* d, const double* s, int n,
                                                                      double k, double c) {
    for (int i = 0; i < n; ++i) d[i] = s[i] * k + c;
}

void ScalarReference(benchmark::State& state) {
    const int n = int(state.range(0));
    Arrays arrays(n);
    for (auto _ : state) {
        ScalarScaleOffset(arrays[0], arrays[1], n, 0.75, 0.5);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The position ramp has one build, which every processor runs.
void IndexRamp(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<int64_t> positions(n);
    int valid = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            YKernels::Sse2::VecIndexRamp(positions.data(), n, 0, int64_t(1) << 31, int64_t(1) << 62, &valid));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

int RegisterAll() {
    using A = Arrays;
    DOUBLE_BENCH(VecFillRampDouble,
                 [](auto f, A& x, int n) { benchmark::DoNotOptimize(f(x[0], n, 0.5, 1e-4)); });
    DOUBLE_BENCH(VecClampDouble, [](auto f, A& x, int n) { f(x[0], x[1], n, -0.5, 0.5); });
    DOUBLE_BENCH(VecAddThenScaleDouble, [](auto f, A& x, int n) { f(x[0], x[1], n, 0.5, 0.75); });
    DOUBLE_BENCH(
        VecScaleOffsetDouble, [](auto f, A& x, int n) { f(x[0], x[1], n, 0.75, 0.5); }, ScalarReference);
    // The pair kernels count pairs: n pairs are 2n doubles.
    DOUBLE_BENCH(VecNormalizePairsDouble,
                 [](auto f, A& x, int n) { benchmark::DoNotOptimize(f(x[0], x[1], n)); });
    DOUBLE_BENCH(VecToggleSignOffset64,
                 [](auto f, A& x, int n) { benchmark::DoNotOptimize(f(x[0], x[1], n)); });
    DOUBLE_BENCH(VecCubeDouble, [](auto f, A& x, int n) { f(x[0], x[1], n); });
    DOUBLE_BENCH(VecPow4Double, [](auto f, A& x, int n) { f(x[0], x[1], n); });
    benchmark::RegisterBenchmark("VecDouble/VecIndexRamp/SSE2", IndexRamp)->Arg(64)->Arg(256)->Arg(4096);
    // Unchanged pitch takes the run shortcut; a step of 0.7 gathers.
    DOUBLE_BENCH(VecResampleRead, [](auto f, A& x, int n) {
        f(x.binsOut.data(), n, x.source(), x.sourceLength(), 0.25, 1.0);
    });
    Register("VecResampleRead(step 0.7)",
             std::array{&YKernels::Sse2::VecResampleRead, &YKernels::Avx2::VecResampleRead,
                        &YKernels::Avx512::VecResampleRead},
             [](auto f, A& x, int n) { f(x.binsOut.data(), n, x.source(), x.sourceLength(), 0.25, 0.7); });
    DOUBLE_BENCH(VecDecibelToGain,
                 [](auto f, A& x, int n) { f(x.binsOut.data(), x.bins.data(), n, 4.5, 48000.0); });
    return 0;
}

#undef DOUBLE_BENCH

const int registered = RegisterAll();

} // namespace VecDoubleBenchDetail
