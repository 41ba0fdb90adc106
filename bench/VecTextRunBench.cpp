#include "kernels/VecTextRun.h"

#include <array>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "testing/YKernelBuildScope.h"

// Units per second of the text run kernels in each build, at 64, 256, 1024
// and 4096 units: two texts that differ only in their last unit, so the whole
// run is read; lowered, the second text is in capitals.

namespace VecTextRunBenchDetail {

constexpr int kSizes[] = {64, 256, 1024, 4096};

template <typename T> std::vector<T> Text(int length, bool capitals) {
    std::vector<T> text(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) text[size_t(i)] = T((capitals ? 'A' : 'a') + i % 26);
    return text;
}

// Registers the builds of one kernel size by size, build after build, so that
// one run measures the builds of a size back to back.
template <typename A, typename B>
void Register(const char* kernel,
              const std::array<int32_t (*)(const A*, const B*, int32_t, bool), 3>& builds) {
    for (bool lower : {false, true}) {
        for (int size : kSizes) {
            for (int b = 0; b < 3; ++b) {
                const std::string name = std::string("VecTextRun/") + kernel +
                                         (lower ? "/Lowered/" : "/Exact/") + KernelBuildTag(kKernelBuilds[b]);
                benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                    RunInKernelBuild(state, kKernelBuilds[b], [&] {
                        const int n = int(state.range(0));
                        std::vector<A> first = Text<A>(n, false);
                        std::vector<B> second = Text<B>(n, lower);
                        second[size_t(n) - 1] = B('#');
                        for (auto _ : state) {
                            benchmark::DoNotOptimize(builds[b](first.data(), second.data(), n, lower));
                            benchmark::ClobberMemory();
                        }
                        state.SetItemsProcessed(state.iterations() * n);
                    });
                })->Arg(size);
            }
        }
    }
}

#define TEXT_RUN_BENCH(name)                                                                                 \
    Register(#name, std::array{&YKernels::Sse2::name, &YKernels::Avx2::name, &YKernels::Avx512::name})

const bool registered = [] {
    TEXT_RUN_BENCH(VecTextRunUtf16);
    TEXT_RUN_BENCH(VecTextRunLatin1Utf16);
    TEXT_RUN_BENCH(VecTextRunLatin1);
    return true;
}();

} // namespace VecTextRunBenchDetail
