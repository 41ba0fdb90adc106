// Speed of the IIR cascade per processor build, for 1 to 8 sections, plain
// and with pairs merged into fourth-order sections, against a plain
// direct-form loop; and of the one-section kernels the filters call directly.
#include "kernels/VecIIR.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "testing/YKernelBuildScope.h"

namespace VecIIRBenchDetail {

// Low-passes and bells at different frequencies.
std::vector<YBiquad> Chain(int count) {
    std::vector<YBiquad> sections(count);
    for (int k = 0; k < count; ++k) {
        const double w = 2.0 * 3.14159265358979323846 * (0.05 + 0.03 * k), c = std::cos(w);
        const double alpha = std::sin(w) / 1.6, a = k % 2 == 0 ? 1.0 : 1.25;
        const double a0 = 1.0 + alpha / a;
        YBiquad& s = sections[k];
        if (k % 2 == 0) {
            s.b0 = s.b2 = (1.0 - c) / 2.0 / a0;
            s.b1 = (1.0 - c) / a0;
        } else {
            s.b0 = (1.0 + alpha * a) / a0;
            s.b1 = -2.0 * c / a0;
            s.b2 = (1.0 - alpha * a) / a0;
        }
        s.A1 = 2.0 * c / a0;
        s.A2 = -(1.0 - alpha / a) / a0;
        s.mergeAllowed = 1;
    }
    return sections;
}

std::vector<float> Noise(int count) {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> value(-0.5f, 0.5f);
    std::vector<float> values(count);
    for (float& v : values) v = value(random);
    return values;
}

using CascadeBuild = void (*)(YBiquad*, YBiquadState*, int, const float*, float*, int, bool);

constexpr std::array<CascadeBuild, 3> kCascadeBuilds = {
    &YKernels::Sse2::VecIIRCascade, &YKernels::Avx2::VecIIRCascade, &YKernels::Avx512::VecIIRCascade};

// Arguments: section count, sample count, merge (0 or 1).
void BenchCascade(benchmark::State& state, int b) {
    // The cascades reach their section kernels through the pointers.
    RunInKernelBuild(state, kKernelBuilds[b], [&] {
        const int sectionCount = int(state.range(0)), count = int(state.range(1));
        const bool merge = state.range(2) != 0;
        std::vector<YBiquad> sections = Chain(sectionCount);
        std::vector<YBiquadState> states(sectionCount);
        const std::vector<float> input = Noise(count);
        std::vector<float> output(count);
        for (auto _ : state) {
            kCascadeBuilds[b](sections.data(), states.data(), sectionCount, input.data(), output.data(),
                              count, merge);
            benchmark::DoNotOptimize(output.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * int64_t(count));
    });
}

// The plain direct form, one sample and one section at a time, for the ratio.
void BenchScalarCascade(benchmark::State& state) {
    const int sectionCount = int(state.range(0)), count = int(state.range(1));
    const std::vector<YBiquad> sections = Chain(sectionCount);
    std::vector<YBiquadState> states(sectionCount);
    const std::vector<float> input = Noise(count);
    std::vector<float> output(count);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            double x = input[i];
            for (int k = 0; k < sectionCount; ++k) {
                const YBiquad& s = sections[k];
                YBiquadState& st = states[k];
                double y = s.b0 * x + s.b1 * st.x1 + s.b2 * st.x2 + s.A1 * st.y1 + s.A2 * st.y2;
                y = y > 100000.0 ? 100000.0 : (y < -100000.0 ? -100000.0 : y);
                st = YBiquadState{y, x, st.y1, st.x1};
                x = y;
            }
            output[i] = float(x);
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}

// One section over count floats (in place), one call of f per iteration.
template <typename F> void BenchSection(benchmark::State& state, int b, F f) {
    RunInKernelBuild(state, kKernelBuilds[b], [&] {
        const int count = int(state.range(0));
        std::vector<YBiquad> sections = Chain(1);
        YBiquadState sectionState;
        const std::vector<float> input = Noise(count);
        std::vector<float> output(count);
        for (auto _ : state) {
            f(&sections[0], &sectionState, input.data(), output.data(), count);
            benchmark::DoNotOptimize(output.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * int64_t(count));
    });
}

void BenchBiquadStage(benchmark::State& state, int b) {
    constexpr std::array builds = {&YKernels::Sse2::VecBiquadStage, &YKernels::Avx2::VecBiquadStage,
                                   &YKernels::Avx512::VecBiquadStage};
    BenchSection(state, b, builds[b]);
}

void BenchBiquadFloat(benchmark::State& state, int b) {
    // The AVX-512 level runs the AVX2 build.
    constexpr std::array builds = {&YKernels::Sse2::VecBiquadFloat, &YKernels::Avx2::VecBiquadFloat,
                                   &YKernels::Avx2::VecBiquadFloat};
    BenchSection(state, b, [&](YBiquad* s, YBiquadState* st, const float* in, float* out, int count) {
        benchmark::DoNotOptimize(builds[b](s, st, in, out, count, 0.5));
    });
}

void BenchOnePoleStage(benchmark::State& state, int b) {
    constexpr std::array builds = {&YKernels::Sse2::VecOnePoleStage, &YKernels::Avx2::VecOnePoleStage,
                                   &YKernels::Avx512::VecOnePoleStage};
    double last = 0.0;
    BenchSection(state, b, [&](YBiquad*, YBiquadState*, const float* in, float* out, int count) {
        last = builds[b](out, in, count, 0.1, 0.9, last);
    });
}

// Case by case, the builds one after another (and the scalar loop after the
// plain cascades), so that one run measures them back to back and their
// ratios do not drift with the load of a shared machine.
const bool registered = [] {
    for (int merge : {0, 1}) {
        for (int sections = 1; sections <= 8; ++sections) {
            for (int count : {64, 256, 4096}) {
                for (int b = 0; b < 3; ++b)
                    benchmark::RegisterBenchmark(
                        (std::string("VecIIR/VecIIRCascade/") + KernelBuildTag(kKernelBuilds[b])).c_str(),
                        BenchCascade, b)
                        ->Args({sections, count, merge});
                if (merge == 0)
                    benchmark::RegisterBenchmark("VecIIR/ScalarCascade", BenchScalarCascade)
                        ->Args({sections, count});
            }
        }
    }
    const std::pair<const char*, void (*)(benchmark::State&, int)> sectionKernels[] = {
        {"VecBiquadStage", BenchBiquadStage},
        {"VecBiquadFloat", BenchBiquadFloat},
        {"VecOnePoleStage", BenchOnePoleStage}};
    for (const auto& [kernel, bench] : sectionKernels)
        for (int count : {64, 256, 4096})
            for (int b = 0; b < 3; ++b)
                benchmark::RegisterBenchmark(
                    (std::string("VecIIR/") + kernel + "/" + KernelBuildTag(kKernelBuilds[b])).c_str(), bench,
                    b)
                    ->Arg(count);
    return true;
}();

} // namespace VecIIRBenchDetail
