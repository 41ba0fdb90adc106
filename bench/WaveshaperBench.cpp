/*
 * Builds a table of benchmarks during static initialisation; each one whose build can run goes
 * through Measure, which makes a kernel state, fills a seeded pool of input and times one block
 * call per iteration. The SIMD kernels come from getter tables indexed by build, the scalar
 * references from a table indexed by family and variant. Both get the same state and the same
 * samples, so their rates compare directly. A channel state lives for one Measure run and carries
 * the antialiased form's history from block to block. Families 0 to 6 index the constant tables
 * and select the cases in Curve and Integral, so these must stay in step.
 */
#include "kernels/Waveshaper.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "testing/YKernelBuildScope.h"

// Samples per second of the Plain, Threshold, Fold and antialiased waveshaper
// kernels of every shape family in each build, at blocks of 64 and 4096
// samples, each beside a scalar reference: the same formula one sample at a
// time with the C library's functions, vectorisation switched off; and the
// Plain kernels' per-sample form along a ramp at blocks of 64.

namespace WaveshaperBenchDetail {

// The order matters: the values index kVariantNames and the columns of kReferences.
enum Variant { Antialiased, Plain, Fold, Threshold };
const char* const kVariantNames[] = {"Antialiased", "Plain", "Fold", "Threshold"};

// The argument A at which f reaches the end of its curve, for an input of 1. In families 0, 1, 2,
// 3 and 5 the slope of f is zero there, so the curve meets the ceiling without a corner; 4 and 6
// are still rising slightly.
const float kInputConstant[] = {1.5707964f, 1.1941919f, 1.0f, 1.0f, 3.1415927f, 3.0f, 6.2831855f};
// B makes the slope of B * f(A * v) equal 1 at v = 0. It is 1 / A except in family 2, whose f
// starts with slope 2 and so needs 0.5.
const float kOutputConstant[] = {0.63661975f, 0.83738637f, 0.5f, 1.0f, 0.31830987f, 0.33333334f, 0.15915494f};
// The input constants again in double, because the antialiased form subtracts nearly equal
// integrals and would lose too many digits in float.
const double kUnitConstant[] = {1.5707963267948966, 1.1941918983186133, 1.0, 1.0, 3.141592653589793, 3.0,
                                6.283185307179586};
// The value of f at its unit constant, for example tanh(pi) = 0.99627 for family 4. Integral uses
// it as the constant height of the curve beyond that point.
const double kUnitEnd[] = {1.0, 0.7248232177119183, 1.0, 0.5, 0.99627207622075, 1.0, 1.4129651365067377};

// B * f(A * v), one sample, with the library functions.
float Curve(int family, float a, float b, float v) {
    const float w = a * v;
    switch (family) {
    case 0:
        return b * sinf(w);
    case 1:
        return b * (w - 0.15f * w * w - 0.15f * w * w * w);
    case 2:
        return b * (1.0f - (w - 1.0f) * (w - 1.0f));
    case 3:
        // Leaves out b and the factor a because their product is 1 here: both family constants are
        // 1, and MakeState's two scales cancel, as in 1.3333 * 0.75 for a threshold of 0.25.
        return v / (w * w + 1.0f);
    case 4:
        return b * tanhf(w);
    case 5:
        return b * w * (w * w + 27.0f) / (9.0f * w * w + 27.0f);
    default:
        return b * atanf(w);
    }
}

// The record as the waveshaper sets it up: no threshold except for the
// Threshold variant (0.25), Mix 0.8, no even harmonics.
WaveshaperKernelState MakeState(int family, Variant variant) {
    const double threshold = variant == Threshold ? 0.25 : 0.0;
    // q stretches the span above the threshold to the full curve and h shrinks the result back: at
    // 0.25, q = 1.3333 and h = 0.75.
    const double q = threshold > 0 ? 1.0 / (1.0 - threshold) : 1.0, h = 1.0 - threshold;
    WaveshaperKernelState s{};
    s.mix = 0.8f;
    s.threshold = float(threshold);
    s.inputScale = float(q) * kInputConstant[family];
    s.outputScale = float(h) * kOutputConstant[family];
    s.foldScale = float(q);
    // At v = h the argument is q * h * A = A, so this is the curve's height above the threshold at
    // an input of 1.
    s.peak = Curve(family, s.inputScale, s.outputScale, float(h));
    // Scales the end of the curve to the ceiling of 1. Family 0 at threshold 0.25 has peak 0.4775,
    // so the gain is 1 / 0.7275 = 1.3746.
    s.outputGain = 1.0f / (s.threshold + s.peak);
    // The antialiased form averages the bare f, without B, so B goes into the gain instead.
    if (variant == Antialiased) s.outputGain *= s.outputScale;
    s.ceiling = 1.0f;
    return s;
}

// Antiderivative of the odd extension of f, hence even in u. The added constants make it 0 at u =
// 0, which matches a channel that starts with argument and integral both 0. Past the unit constant
// f is held at its end value, so the integral grows linearly: family 0 at u = pi gives 1 * (pi -
// pi/2) + 1 = 2.5708. The inner call passes false, so it recurses only once.
double Integral(int family, double u, bool outside) {
    const double m = std::fabs(u);
    if (outside) {
        const double c = kUnitConstant[family];
        return kUnitEnd[family] * (m - c) + Integral(family, c, false);
    }
    switch (family) {
    case 0:
        return 1.0 - std::cos(u);
    case 1:
        return u * u * (0.5 - 0.05 * m - 0.0375 * u * u);
    case 2:
        return u * u - m * m * m / 3.0;
    case 3:
        return 0.5 * std::log(1.0 + u * u);
    case 4:
        return std::log(std::cosh(m));
    case 5:
        return u * u / 18.0 + 4.0 / 3.0 * std::log(9.0 * u * u + 27.0) - 4.394449155;
    default:
        return m * std::atan(m) - 0.5 * std::log(u * u + 1.0);
    }
}

template <int Family, Variant V>
__attribute__((optimize("no-tree-vectorize"))) void
Reference(const WaveshaperKernelState& s, WaveshaperChannelState& c, const float* in, float* out, int n) {
    for (int i = 0; i < n; ++i) {
        const float x = in[i], a = std::fabs(x);
        float m;
        if constexpr (V == Antialiased) {
            const double u = kUnitConstant[Family] * x;
            const bool outside = std::fabs(double(x)) > 1.0;
            const double f = Integral(Family, u, outside), step = u - c.previousArgument;
            // The difference quotient is the mean of f between the last two arguments, and already
            // carries the sign. For family 3 going from 0 to 1 it is 0.3466 / 1. For a repeated
            // sample it would be 0 / 0, so the last mean is kept.
            c.previousValue = std::fabs(step) > 1e-10 ? (f - c.previousIntegral) / step : c.previousValue;
            c.previousArgument = u;
            c.previousIntegral = f;
            // The antialiased form always adds the even-harmonics term.
            const float g = float(c.previousValue) * s.outputGain;
            const float d = std::min(std::fabs(g), std::fabs(g - x));
            out[i] = x + s.mix * ((g - x) + s.analog * d * d);
            continue;
        } else if constexpr (V == Plain) {
            // At a = 1 the scaled curve is also 1, so the switch to the ceiling has no jump.
            m = a < 1.0f ? s.outputGain * Curve(Family, s.inputScale, s.outputScale, a) : s.ceiling;
        } else if constexpr (V == Fold) {
            // Folds the magnitude into 0 to 1 as a triangle of period 2: 1.3 becomes 0.7 and 2.4
            // becomes 0.4.
            float r = a - 2.0f * std::floor(a * 0.5f);
            r = r <= 1.0f ? r : 2.0f - r;
            m = s.outputGain * Curve(Family, s.inputScale, s.outputScale, r);
        } else {
            // Computed for samples below the threshold too, where the argument is negative; the
            // selection below then discards it. At the threshold the curve term is 0, so both
            // branches give outputGain * threshold.
            const float curved =
                s.outputGain * (Curve(Family, s.inputScale, s.outputScale, a - s.threshold) + s.threshold);
            m = a < s.threshold ? s.outputGain * a : a < 1.0f ? curved : s.ceiling;
        }
        // The branches above work on the magnitude; the sign returns here, which makes the curve
        // odd.
        const float y = x < 0.0f ? -m : m;
        out[i] = x + s.mix * (y - x);
    }
}

// Samples from a pool of random blocks in [-1.5, 1.5], a new block each
// call, so that a branch predictor cannot learn one block.
struct Arrays {
    // Both sizes hold 16384 samples: 256 blocks of 64 or 4 of 4096. The seed is the block size, so
    // every row of one size reads the same input. blocks must be declared before pool, whose size
    // depends on it.
    explicit Arrays(int n) : blocks(std::max(4, 16384 / n)), pool(size_t(blocks) * size_t(n)), out(n) {
        std::mt19937 random{uint32_t(n)};
        std::uniform_real_distribution<float> sample(-1.5f, 1.5f);
        for (float& x : pool) x = sample(random);
    }
    // Advances before returning, so the first call gives block 1 and block 0 comes after the wrap.
    const float* in() {
        next = next + 1 == blocks ? 0 : next + 1;
        return pool.data() + size_t(next) * out.size();
    }
    int blocks, next = 0;
    std::vector<float> pool, out;
};

// Call takes references, as the scalar functions do; kernels are wrapped in a lambda that passes
// pointers. The items counted are samples, which turns the reported rate into samples per second.
template <typename Call> void Measure(benchmark::State& state, int family, Variant variant, Call call) {
    const int n = int(state.range(0));
    Arrays arrays(n);
    const WaveshaperKernelState s = MakeState(family, variant);
    WaveshaperChannelState channel{};
    for (auto _ : state) {
        call(s, channel, arrays.in(), arrays.out.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

using ReferenceFunction = void (*)(const WaveshaperKernelState&, WaveshaperChannelState&, const float*,
                                   float*, int);

// Turns a run-time variant into the matching template instance; the default case is Threshold.
template <int Family> ReferenceFunction ReferenceOf(Variant v) {
    switch (v) {
    case Antialiased:
        return &Reference<Family, Antialiased>;
    case Plain:
        return &Reference<Family, Plain>;
    case Fold:
        return &Reference<Family, Fold>;
    default:
        return &Reference<Family, Threshold>;
    }
}

// Rows are families, columns follow the enum Variant.
const ReferenceFunction kReferences[7][4] = {
    {ReferenceOf<0>(Antialiased), ReferenceOf<0>(Plain), ReferenceOf<0>(Fold), ReferenceOf<0>(Threshold)},
    {ReferenceOf<1>(Antialiased), ReferenceOf<1>(Plain), ReferenceOf<1>(Fold), ReferenceOf<1>(Threshold)},
    {ReferenceOf<2>(Antialiased), ReferenceOf<2>(Plain), ReferenceOf<2>(Fold), ReferenceOf<2>(Threshold)},
    {ReferenceOf<3>(Antialiased), ReferenceOf<3>(Plain), ReferenceOf<3>(Fold), ReferenceOf<3>(Threshold)},
    {ReferenceOf<4>(Antialiased), ReferenceOf<4>(Plain), ReferenceOf<4>(Fold), ReferenceOf<4>(Threshold)},
    {ReferenceOf<5>(Antialiased), ReferenceOf<5>(Plain), ReferenceOf<5>(Fold), ReferenceOf<5>(Threshold)},
    {ReferenceOf<6>(Antialiased), ReferenceOf<6>(Plain), ReferenceOf<6>(Fold), ReferenceOf<6>(Threshold)},
};

// Entry b must be the build of kKernelBuilds[b]: CanRun tests that build before entry b is used,
// so a different order could run instructions the processor lacks.
WaveshaperGetterSignature* const kGetters[3] = {&YKernels::Sse2::GetWaveshaperKernel,
                                                &YKernels::Avx2::GetWaveshaperKernel,
                                                &YKernels::Avx512::GetWaveshaperKernel};

WaveshaperRampGetterSignature* const kRampGetters[3] = {&YKernels::Sse2::GetWaveshaperRampKernel,
                                                        &YKernels::Avx2::GetWaveshaperRampKernel,
                                                        &YKernels::Avx512::GetWaveshaperRampKernel};

// The Plain kernels' per-sample form along a ramp, as a block whose mix a
// modulator moves takes it: the mix alone moving ("MixRamp"), or the mix,
// the even-harmonics weight and the input gain ("FullRamp"); each build of
// a family back to back. The input gain starts at the product's band drive
// (-23 dB), so the samples lie where its bands put them.
constexpr double kBandDrive = 0.07;

void RegisterRamps() {
    for (int family = 0; family < 7; ++family)
        for (const bool full : {false, true})
            for (int b = 0; b < 3; ++b) {
                const YKernels::Build build = kKernelBuilds[b];
                const std::string name = "Waveshaper/Type" + std::to_string(family) +
                                         (full ? "/PlainFullRamp/" : "/PlainMixRamp/") +
                                         KernelBuildTag(build);
                benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                    if (!YKernels::CanRun(build)) {
                        state.SkipWithError("this processor cannot run the build");
                        return;
                    }
                    const WaveshaperRampFunction kernel = kRampGetters[b](false, false, false, family);
                    Measure(state, family, Plain,
                            [kernel, full](const WaveshaperKernelState& s, WaveshaperChannelState& c,
                                           const float* in, float* out, int n) {
                                // Rebuilt for each call, so every block starts from the same
                                // values. The mix falls from 0.8 by 0.1 / 64 per sample and would
                                // reach 0.7 after the block.
                                WaveshaperRamp ramp{0.8,
                                                    -0.1 / n,
                                                    full ? 0.2 : 0.1,
                                                    full ? 0.1 / n : 0.0,
                                                    kBandDrive,
                                                    full ? 0.01 / n : 0.0,
                                                    0.0f,
                                                    0.0f};
                                kernel(&s, &c, in, out, n, &ramp);
                            });
                })->Arg(64);
            }
}

// Per family, variant and size: the three builds back to back, then the
// reference, so that their ratios do not drift with the machine's load.
int RegisterAll() {
    // Adds 7 * 2 * 3 = 42 ramp rows ahead of the 7 * 4 * 2 * 4 = 224 block rows.
    RegisterRamps();
    for (int family = 0; family < 7; ++family) {
        for (Variant variant : {Plain, Threshold, Fold, Antialiased}) {
            const std::string stem =
                "Waveshaper/Type" + std::to_string(family) + "/" + kVariantNames[variant] + "/";
            for (int size : {64, 4096}) {
                for (int b = 0; b < 3; ++b) {
                    const YKernels::Build build = kKernelBuilds[b];
                    benchmark::RegisterBenchmark((stem + KernelBuildTag(build)).c_str(), [=](benchmark::State&
                                                                                                 state) {
                        // Returning here matters as much as the error: the code below would call
                        // the kernel.
                        if (!YKernels::CanRun(build)) {
                            state.SkipWithError("this processor cannot run the build");
                            return;
                        }
                        const WaveshaperBlockFunction kernel = kGetters[b](
                            variant == Antialiased, variant == Threshold, variant == Fold, family);
                        Measure(state, family, variant,
                                [kernel](const WaveshaperKernelState& s, WaveshaperChannelState& c,
                                         const float* in, float* out, int n) { kernel(&s, &c, in, out, n); });
                    })->Arg(size);
                }
                benchmark::RegisterBenchmark((stem + "scalar").c_str(), [=](benchmark::State& state) {
                    Measure(state, family, variant, kReferences[family][variant]);
                })->Arg(size);
            }
        }
    }
    return 0;
}

// The int exists only so that its initialiser registers the rows before main runs them.
const int registered = RegisterAll();

} // namespace WaveshaperBenchDetail
