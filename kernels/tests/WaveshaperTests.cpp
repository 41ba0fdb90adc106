#include "kernels/Waveshaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "testing/YKernelBuildScope.h"

namespace WaveshaperTestsDetail {

using YKernels::Build;

enum Variant { Antialiased, Plain, Fold, Threshold, ThresholdFold };
const char* const kVariantNames[] = {"Antialiased", "Plain", "Fold", "Threshold", "ThresholdFold"};

// The 35 kernels of each build in the header's order (family * 5 + variant).
#define WAVESHAPER_ENTRY_SSE2(name, family, variant) &YKernels::Sse2::name,
#define WAVESHAPER_ENTRY_AVX2(name, family, variant) &YKernels::Avx2::name,
#define WAVESHAPER_ENTRY_AVX512(name, family, variant) &YKernels::Avx512::name,
const WaveshaperBlockFunction kKernels[3][35] = {{YWAVESHAPER_KERNELS(WAVESHAPER_ENTRY_SSE2)},
                                                 {YWAVESHAPER_KERNELS(WAVESHAPER_ENTRY_AVX2)},
                                                 {YWAVESHAPER_KERNELS(WAVESHAPER_ENTRY_AVX512)}};
WaveshaperGetterSignature* const kGetters[3] = {&YKernels::Sse2::GetWaveshaperKernel,
                                                &YKernels::Avx2::GetWaveshaperKernel,
                                                &YKernels::Avx512::GetWaveshaperKernel};

WaveshaperBlockFunction KernelOf(Build build, int family, Variant variant) {
    return kKernels[int(build)][family * 5 + variant];
}

// --- The waveshaper's set-up of the record, as its owner computes it. ---

const float kInputConstant[] = {1.5707964f, 1.1941919f, 1.0f, 1.0f, 3.1415927f, 3.0f, 6.2831855f};
const float kOutputConstant[] = {0.63661975f, 0.83738637f, 0.5f, 1.0f, 0.31830987f, 0.33333334f, 0.15915494f};

// The single-precision curve C(v) = B * f(A * v) with the library functions.
float PeakCurve(int family, float a, float b, float v) {
    const float w = a * v;
    switch (family) {
    case 0:
        return b * sinf(w);
    case 1:
        return b * (w - 0.15f * w * w - 0.15f * w * w * w);
    case 2:
        return b * (1.0f - (w - 1.0f) * (w - 1.0f));
    case 3:
        return v / (w * w + 1.0f);
    case 4:
        return b * tanhf(w);
    case 5:
        return (w * w + 27.0f) * (w * b) / (9.0f * w * w + 27.0f);
    default:
        return b * atanf(w);
    }
}

WaveshaperKernelState MakeState(int family, double threshold, bool antialiased, float mix = 1.0f,
                                float analog = 0.0f) {
    double q = 1.0, h = 1.0;
    if (threshold > 1e-8) {
        q = threshold >= 0.9999999999 ? 1.0 : 1.0 / (1.0 - threshold);
        h = 1.0 - threshold;
    }
    WaveshaperKernelState s{};
    s.mix = mix;
    s.threshold = float(threshold);
    s.analog = analog;
    s.shapeType = family;
    s.antialiased = antialiased;
    s.normalized = 1;
    s.inputScale = float(q) * kInputConstant[family];
    s.outputScale = float(h) * kOutputConstant[family];
    s.foldScale = threshold > 1e-8 ? float(std::min(q, 100000.0)) : 1.0f;
    s.peak = PeakCurve(family, s.inputScale, s.outputScale, float(1.0 - threshold));
    s.outputGain = 1.0f / (s.threshold + s.peak);
    if (antialiased) s.outputGain *= s.outputScale;
    s.ceiling = 1.0f;
    return s;
}

// --- Scalar reference from the formulas. ---

double Folded(double w) {
    // Every float from 2^24 on is an even integer; a product that overflowed counts the same.
    if (w >= 16777216.0) return 0.0;
    const double r = w - 2.0 * std::floor(w / 2.0);
    return r <= 1.0 ? r : 2.0 - r;
}

// An expected output, the magnitude of the largest term summed for it
// (whose last place bounds the rounding of the sum) and the factor by which
// the blend magnifies an error of the shaped value (mix * (1 + 2 k d)).
struct Expected {
    double value, scale, gain;
};

Expected Blend(double x, double s, double mix, double analog) {
    const double d = std::min(std::fabs(s), std::fabs(s - x));
    const double dry = x * (1.0 - mix), wet = mix * (s + analog * d * d);
    return {dry + wet, std::max({std::fabs(dry), std::fabs(wet), std::fabs(s)}),
            std::max(1.0, mix * (1.0 + 2.0 * analog * d))};
}

// C(v) = B * f(A * v) in double.
double Curve(int family, const WaveshaperKernelState& s, double v) {
    const double a = s.inputScale, b = s.outputScale, w = a * v;
    switch (family) {
    case 0:
        return b * std::sin(w);
    case 1:
        return b * (w - 0.15 * w * w - 0.15 * w * w * w);
    case 2:
        return b * (1.0 - (w - 1.0) * (w - 1.0));
    case 3:
        return v / (1.0 + w * w);
    case 4:
        return b * std::tanh(w);
    case 5:
        return b * w * (w * w + 27.0) / (9.0 * w * w + 27.0);
    default:
        return b * std::atan(w);
    }
}

// The shaped sample in double, except for the float steps that pick the
// branch and the argument of the fold, which the kernels take alike.
Expected ReferenceBlock(int family, Variant variant, const WaveshaperKernelState& s, float x) {
    const float a = std::fabs(x);
    const double g = s.outputGain, t = s.threshold;
    double m;
    switch (variant) {
    case Plain:
        m = a < 1.0f ? g * Curve(family, s, a) : s.ceiling;
        break;
    case Fold:
        m = g * Curve(family, s, Folded(a));
        break;
    case Threshold:
        m = a < s.threshold ? g * a : a < 1.0f ? g * (Curve(family, s, a - t) + t) : s.ceiling;
        break;
    default: {
        const float w = (a - s.threshold) * s.foldScale;
        m = a < s.threshold ? g * a : g * (Curve(family, s, double(1.0f - s.threshold) * Folded(w)) + t);
    }
    }
    return Blend(x, x < 0.0f ? -m : m, s.mix, double(s.analog) > 1e-8 ? s.analog : 0.0);
}

struct Unit {
    double c, end;
};
const Unit kUnits[] = {{1.5707963267948966, 1.0},
                       {1.1941918983186133, 0.7248232177119183},
                       {1.0, 1.0},
                       {1.0, 0.5},
                       {3.141592653589793, 0.99627207622075},
                       {3.0, 1.0},
                       {6.283185307179586, 1.4129651365067377}};

// The unit shape f(u) clamped at |x| = 1, and its antiderivative.
double UnitShape(int family, double u, bool outside) {
    if (outside) return std::copysign(kUnits[family].end, u);
    switch (family) {
    case 0:
        return std::sin(u);
    case 1:
        return u - 0.15 * u * std::fabs(u) - 0.15 * u * u * u;
    case 2:
        return 2.0 * u - u * std::fabs(u);
    case 3:
        return u / (1.0 + u * u);
    case 4:
        return std::tanh(u);
    case 5:
        return u * (u * u + 27.0) / (9.0 * u * u + 27.0);
    default:
        return std::atan(u);
    }
}

double Integral(int family, double u, bool outside) {
    const double m = std::fabs(u), c = kUnits[family].c, end = kUnits[family].end;
    // Beyond |x| = 1: the tangent at |u| = c of the exact antiderivative.
    if (outside) return end * (m - c) + Integral(family, std::copysign(c, u), false);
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

// Runs the antialiased reference over a sequence, updating the state.
std::vector<Expected> ReferenceAntialiased(int family, const WaveshaperKernelState& s,
                                           WaveshaperChannelState& state, const std::vector<float>& in) {
    std::vector<Expected> out;
    for (float x : in) {
        const double u = kUnits[family].c * double(x);
        const bool outside = std::fabs(double(x)) > 1.0;
        const double f = Integral(family, u, outside);
        const double step = u - state.previousArgument;
        double value = std::fabs(step) > 1e-10 ? (f - state.previousIntegral) / step : NAN;
        if (!std::isfinite(value)) value = UnitShape(family, u, outside);
        state = {u, f, value};
        out.push_back(Blend(x, double(float(value)) * s.outputGain, s.mix, s.analog));
    }
    return out;
}

// --- Comparison, buffers, builds. ---

// Within 4 units in the last place of the expected float (or of the largest
// term of its sum), or 2e-7, as far as the blend magnifies them.
::testing::AssertionResult Close(float got, Expected expect) {
    const double expected = expect.value;
    if (std::isnan(expected) ? std::isnan(got) : got == expected) return ::testing::AssertionSuccess();
    const float e = float(std::max(std::fabs(expected), expect.scale));
    const double ulp = std::nextafter(e, INFINITY) - e;
    const double error = std::fabs(double(got) - expected);
    if (error <= std::max(4.0 * ulp, 2e-7) * expect.gain) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << got << " differs from " << expected << " by " << error / ulp << " ulp";
}

constexpr float kGuard = -12345.75f;
constexpr int kGuardCount = 8;

// An output with guard values on both sides, to catch stray writes.
struct Guarded {
    explicit Guarded(int count) : values(std::max(count, 0) + 2 * kGuardCount, kGuard) {}
    float* data() { return values.data() + kGuardCount; }
    bool GuardsIntact() const {
        for (int i = 0; i < kGuardCount; ++i)
            if (values[i] != kGuard || values[values.size() - 1 - i] != kGuard) return false;
        return true;
    }
    std::vector<float> values;
};

std::vector<Build> RunnableBuilds() {
    std::vector<Build> builds;
    for (Build build : kKernelBuilds) {
        if (YKernels::CanRun(build))
            builds.push_back(build);
        else
            NoteSkippedKernelBuild(build);
    }
    return builds;
}

// Inputs: random magnitudes up to 3 mixed with the values where the curves
// change branch, signed zeros, subnormals and the largest floats.
std::vector<float> Inputs(int count, float threshold, uint32_t seed) {
    const float edges[] = {0.0f,    -0.0f,    1.0f,       -1.0f, threshold, -threshold, 1e-40f,
                           -1e-45f, FLT_MIN,  0.999999f,  2.0f,  3.0f,      1e30f,      -1e30f,
                           FLT_MAX, -FLT_MAX, 1.0000001f, 2.5f,  -7.25f,    1e7f,       -3e9f};
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    std::uniform_int_distribution<int> pick(0, 5);
    std::vector<float> in(count);
    size_t next = 0;
    for (float& x : in) x = pick(random) == 0 ? edges[next++ % std::size(edges)] : value(random);
    return in;
}

const int kCounts[] = {1, 3, 15, 19, 35, 4096};

struct Settings {
    double threshold;
    float mix, analog;
};

// --- Tests. ---

TEST(WaveshaperTests, GetterServesTheTableOfItsBuild) {
    for (Build build : RunnableBuilds()) {
        SCOPED_TRACE(KernelBuildName(build));
        for (int type : {INT_MIN, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1000, INT_MAX}) {
            const int family = type == 7 ? 1 : type == 8 ? 6 : type;
            for (int flags = 0; flags < 8; ++flags) {
                const bool antialiased = flags & 4, withThreshold = flags & 2, withFold = flags & 1;
                WaveshaperBlockFunction expected = nullptr;
                if (type >= 0 && type <= 8) {
                    const Variant variant =
                        antialiased ? Antialiased
                                    : Variant(Plain + (withThreshold ? 2 : 0) + (withFold ? 1 : 0));
                    // The AVX-512 getter hands out the AVX2 antialiased kernels of types 0 and 3.
                    const bool borrowed =
                        build == Build::Avx512 && antialiased && (family == 0 || family == 3);
                    expected = KernelOf(borrowed ? Build::Avx2 : build, family, variant);
                }
                EXPECT_EQ(kGetters[int(build)](antialiased, withThreshold, withFold, type), expected)
                    << "type " << type << " flags " << flags;
            }
        }
    }
}

TEST(WaveshaperTests, PointerAnswersWithTheBuildOfThisProcessor) {
    const Build chosen = YKernels::BuildForLevel(GetCPULevel());
    for (int type : {-1, 0, 3, 7, 8, 9})
        for (int flags = 0; flags < 8; ++flags)
            EXPECT_EQ(GetWaveshaperKernel(flags & 4, flags & 2, flags & 1, type),
                      kGetters[int(chosen)](flags & 4, flags & 2, flags & 1, type));
    {
        const YKernelBuildScope scope(Build::Baseline, YKernelFamily::Waveshaper);
        EXPECT_EQ(GetWaveshaperKernel(false, false, false, 4), &YKernels::Sse2::WaveshapeType4Plain);
    }
}

// Values that follow from the shapes' definitions, each in every build, in
// the vector groups and in the single samples of a block of 19.
TEST(WaveshaperTests, BlockKernelsGiveTheCurvesValues) {
    struct Case {
        int family;
        Variant variant;
        double threshold;
        float mix, analog, x;
        double expected;
    };
    const double g6 = 1.0 / (0.25 + 0.75 * std::atan(2.0 * M_PI) / (2.0 * M_PI));
    const Case cases[] = {
        {0, Plain, 0, 1, 0, 0.25f, 0.38268343},
        {0, Plain, 0, 1, 0, 0.5f, 0.70710677},
        {0, Plain, 0, 1, 0, 0.9f, 0.98768836},
        {0, Plain, 0, 1, 0, 1.0f, 1.0},
        {0, Plain, 0, 1, 0, -3.0f, -1.0},
        {0, Plain, 0, 0.5f, 0, 0.5f, 0.60355339},
        {0, Plain, 0, 1, 1, 0.5f, 0.75},
        {0, Plain, 0, 1, 1, -0.5f, -0.66421356},
        {0, Threshold, 0.25, 1, 0, 0.1f, 0.1374637},
        {0, Threshold, 0.25, 1, 0, 0.25f, 0.34365925},
        {0, Threshold, 0.25, 1, 0, 0.75f, 0.91206705},
        {0, Threshold, 0.25, 1, 0, 0.99f, 0.99985617},
        {0, Fold, 0, 1, 0, 1.5f, 0.70710677},
        {0, Fold, 0, 1, 0, 2.0f, 0.0},
        {0, Fold, 0, 1, 0, 3.0f, 1.0},
        {0, ThresholdFold, 0.25, 1, 0, 1.5f, 0.671830},
        {0, ThresholdFold, 0.25, 1, 0, 2.5f, 1.0},
        {0, ThresholdFold, 0.25, 1, 0, 3.25f, 0.343659},
        {1, Plain, 0, 1, 0, 0.25f, 0.38793853},
        {1, Plain, 0, 1, 0, 0.9f, 0.98682803},
        {1, Fold, 0, 1, 0, 2.5f, 0.70594543},
        {1, Fold, 0, 1, 0, -1.5f, -0.70594543},
        {2, Plain, 0, 1, 0, -0.5f, -0.75},
        {2, Threshold, 0.25, 1, 0, 0.5f, 0.7333333},
        {2, Fold, 0, 1, 0, 2.3f, 0.51},
        {2, ThresholdFold, 0.25, 1, 0, 1.25f, 0.9333333},
        {2, ThresholdFold, 0.25, 1, 0, 1.75f, 0.4},
        {3, Plain, 0, 1, 0, 0.999f, 0.9999995},
        {3, Plain, 0, 1, 1, -0.5f, -0.71},
        {3, Threshold, 0.5, 1, 0, 0.99f, 0.999932},
        {3, Fold, 0, 1, 0, 2.25f, 0.470588},
        {3, ThresholdFold, 0.5, 1, 0, 1.75f, 0.933333},
        {3, ThresholdFold, 0.5, 1, 0, 2.5f, 0.666667},
        {4, Plain, 0, 1, 0, 0.5f, 0.920584},
        {4, Plain, 0, 1, 0, 0.999f, 0.999976},
        {4, Plain, 0, 1, 1, 0.5f, 1.097475},
        {4, Threshold, 0.25, 1, 0, 0.5f, 0.894514},
        {4, Threshold, 1.0, 1, 0, 0.5f, 0.5},
        {4, Threshold, 1.0, 1, 0, -2.0f, -1.0},
        {4, ThresholdFold, 0.25, 1, 0, 2.0f, 0.894514},
        {5, Plain, 0, 1, 0, 0.25f, 0.6447368},
        {5, Plain, 0, 1, 1, -0.5f, -0.7448980},
        {5, Threshold, 0.25, 1, 0, 0.75f, 0.9920635},
        {5, Fold, 0, 1, 0, 1.25f, 0.9941860},
        {5, ThresholdFold, 0.25, 1, 0, 3.25f, 0.5},
        {6, Plain, 0, 1, 0, 0.1f, 0.39702},
        {6, Plain, 0, 1, 0, 0.5f, 0.89360},
        {6, Fold, 0, 1, 0, 2.0f, 0.0},
        {6, Threshold, 0.25, 1, 0, 0.2f, 0.2 * g6},
        {6, ThresholdFold, 0.25, 1, 0, 1.75f, 0.25 * g6},
    };
    for (Build build : RunnableBuilds()) {
        for (const Case& c : cases) {
            const WaveshaperKernelState state = MakeState(c.family, c.threshold, false, c.mix, c.analog);
            std::vector<float> block(19, c.x);
            KernelOf(build, c.family, c.variant)(&state, nullptr, block.data(), block.data(), 19);
            for (int i = 0; i < 19; ++i)
                EXPECT_NEAR(block[i], c.expected, 6e-6)
                    << KernelBuildName(build) << " family " << c.family << " " << kVariantNames[c.variant]
                    << " x " << c.x << " sample " << i;
        }
    }
}

// Every build of every block kernel against the reference: all lane widths
// and tails, in place and out of place, guards, with and without the
// even-harmonics term (1e-8 itself runs without it).
TEST(WaveshaperTests, BlockKernelsFollowTheReference) {
    const Settings unthresholded[] = {{0, 1, 0}, {0, 0.37f, 1e-8f}, {0, 0.8f, 0.7f}, {0, 0, 0.5f}};
    const Settings thresholded[] = {{0.25, 1, 0}, {0.6, 0.55f, 1.1e-8f}, {1.0, 0.9f, 0.3f}, {0.99999, 1, 0}};
    for (Build build : RunnableBuilds()) {
        for (int family = 0; family < 7; ++family) {
            for (Variant variant : {Plain, Fold, Threshold, ThresholdFold}) {
                const bool withThreshold = variant == Threshold || variant == ThresholdFold;
                for (const Settings& set : withThreshold ? thresholded : unthresholded) {
                    const WaveshaperKernelState state =
                        MakeState(family, set.threshold, false, set.mix, set.analog);
                    const WaveshaperBlockFunction kernel = KernelOf(build, family, variant);
                    for (int count : kCounts) {
                        const std::vector<float> in =
                            Inputs(count, state.threshold, uint32_t(count + family));
                        Guarded out(count);
                        kernel(&state, nullptr, in.data(), out.data(), count);
                        std::vector<float> inPlace = in;
                        kernel(&state, nullptr, inPlace.data(), inPlace.data(), count);
                        ASSERT_TRUE(out.GuardsIntact());
                        int failures = 0;
                        for (int i = 0; i < count && failures < 5; ++i) {
                            const float got = out.data()[i];
                            const bool ok = Close(got, ReferenceBlock(family, variant, state, in[i])) &&
                                            std::isfinite(got) && std::memcmp(&got, &inPlace[i], 4) == 0;
                            if (!ok) ++failures;
                            EXPECT_TRUE(ok)
                                << KernelBuildName(build) << " family " << family << " "
                                << kVariantNames[variant] << " T " << set.threshold << " mix " << set.mix
                                << " count " << count << " sample " << i << " x " << in[i] << ": "
                                << Close(got, ReferenceBlock(family, variant, state, in[i])).message()
                                << " in place " << inPlace[i];
                        }
                    }
                }
            }
        }
    }
}

// The block kernels leave the even-harmonics term out up to 1e-8 itself:
// its result is the one without any term, bit for bit.
TEST(WaveshaperTests, BlockKernelsIgnoreEvenHarmonicsUpToOneHundredMillionth) {
    const std::vector<float> in = Inputs(35, 0.3f, 11);
    for (Build build : RunnableBuilds()) {
        for (int family = 0; family < 7; ++family) {
            for (int v = Plain; v <= ThresholdFold; ++v) {
                const double threshold = v >= Threshold ? 0.3 : 0.0;
                const WaveshaperKernelState without = MakeState(family, threshold, false, 0.6f, 0.0f);
                const WaveshaperKernelState tiny = MakeState(family, threshold, false, 0.6f, 1e-8f);
                std::vector<float> a(in.size()), b(in.size());
                KernelOf(build, family, Variant(v))(&without, nullptr, in.data(), a.data(), int(in.size()));
                KernelOf(build, family, Variant(v))(&tiny, nullptr, in.data(), b.data(), int(in.size()));
                EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0)
                    << KernelBuildName(build) << " family " << family << " " << kVariantNames[v];
            }
        }
    }
}

TEST(WaveshaperTests, AntialiasedKernelsFollowTheReferenceAcrossBlocks) {
    for (Build build : RunnableBuilds()) {
        for (int family = 0; family < 7; ++family) {
            for (float analog : {0.0f, 0.6f}) {
                const WaveshaperKernelState state = MakeState(family, 0, true, 0.85f, analog);
                WaveshaperChannelState channel{}, expectedChannel{};
                for (int count : kCounts) {
                    // Each block continues from the state the last one left.
                    const std::vector<float> in = Inputs(count, 0.5f, uint32_t(7 * count + family));
                    const std::vector<Expected> expected =
                        ReferenceAntialiased(family, state, expectedChannel, in);
                    Guarded out(count);
                    std::vector<float> inPlace = in;
                    WaveshaperChannelState twin = channel;
                    KernelOf(build, family, Antialiased)(&state, &channel, in.data(), out.data(), count);
                    KernelOf(build, family, Antialiased)(&state, &twin, inPlace.data(), inPlace.data(),
                                                         count);
                    ASSERT_TRUE(out.GuardsIntact());
                    for (int i = 0; i < count; ++i) {
                        const float got = out.data()[i];
                        ASSERT_TRUE(Close(got, expected[i]) && std::isfinite(got) && got == inPlace[i])
                            << KernelBuildName(build) << " family " << family << " count " << count
                            << " sample " << i << " x " << in[i] << ": " << Close(got, expected[i]).message();
                    }
                    EXPECT_EQ(std::memcmp(&channel, &twin, sizeof channel), 0);
                    EXPECT_NEAR(channel.previousArgument, expectedChannel.previousArgument, 1e-12);
                }
            }
        }
    }
}

// Sequences from a zeroed state, Mix 1 and no even harmonics: the mean of
// the unit shape over each step, times the gain. A constant run keeps its
// first value for its first sample only and then settles on the curve
// itself, so a signal that stops does not leave an offset.
TEST(WaveshaperTests, AntialiasedKernelsAverageOverEachStep) {
    struct Case {
        int family;
        std::vector<float> in;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {0, {0.5f, 0.5f, 0.5f}, {0.37292323, 0.70710678, 0.70710678}},
        {0, {0.2f, 0.6f}, {std::nan(""), 0.57816417}},
        {0, {1.5f, 2.0f, 2.0f}, {std::nan(""), 1.0, 1.0}},
        {1, {0.5f}, {0.27273884 * 1.3796468}},
        {1, {-1.5f, -2.0f}, {std::nan(""), -1.0}},
        {2, {0.5f, 0.5f}, {0.4166666666666667, 0.75}},
        {2, {2.0f, -2.0f}, {std::nan(""), 0.0}},
        {3, {0.5f, 0.5f}, {0.446287, 0.8}},
        {3, {2.0f, 2.5f}, {std::nan(""), 1.0}},
        {4, {2.0f, 2.0f, 2.5f}, {0.89144, 1.0, 1.0}},
        {4, {0.5f, 0.5f}, {0.587853, 0.920584}},
        {4, {-2.0f, 2.0f}, {std::nan(""), 0.0}},
        {5, {0.5f, 0.5f}, {0.5807696, 0.9285714}},
        {5, {-2.0f, -2.5f}, {std::nan(""), -1.0}},
        {6, {2.0f, 2.0f}, {0.89579, 1.0}},
        {6, {0.5f, -0.5f}, {std::nan(""), 0.0}},
    };
    for (Build build : RunnableBuilds()) {
        for (const Case& c : cases) {
            const WaveshaperKernelState state = MakeState(c.family, 0, true);
            WaveshaperChannelState channel{};
            std::vector<float> out(c.in.size());
            KernelOf(build, c.family, Antialiased)(&state, &channel, c.in.data(), out.data(),
                                                   int(c.in.size()));
            for (size_t i = 0; i < out.size(); ++i)
                if (!std::isnan(c.expected[i])) {
                    EXPECT_NEAR(out[i], c.expected[i], 2e-5)
                        << KernelBuildName(build) << " family " << c.family << " sample " << i;
                }
        }
    }
}

// Counts of 0 and below write nothing and leave the channel state alone; a
// NaN or infinite sample spoils only its own output.
TEST(WaveshaperTests, EmptyBlocksAndNonFiniteSamplesStayContained) {
    const std::vector<float> in = {0.5f, NAN,  0.25f, 0.75f, INFINITY, -0.5f, -INFINITY, 0.9f, 0.1f, 0.2f,
                                   0.3f, 0.4f, 0.5f,  0.6f,  0.7f,     0.8f,  NAN,       1.5f, -2.0f};
    for (Build build : RunnableBuilds()) {
        for (int family = 0; family < 7; ++family) {
            for (int v = Antialiased; v <= ThresholdFold; ++v) {
                const Variant variant = Variant(v);
                const WaveshaperKernelState state =
                    MakeState(family, variant >= Threshold ? 0.3 : 0.0, variant == Antialiased, 0.7f, 0.4f);
                const WaveshaperBlockFunction kernel = KernelOf(build, family, variant);
                const WaveshaperChannelState start{0.25, 0.125, 0.5};
                for (int count : {0, -1, INT_MIN}) {
                    WaveshaperChannelState channel = start;
                    Guarded out(0);
                    kernel(&state, &channel, in.data(), out.data(), count);
                    EXPECT_TRUE(out.GuardsIntact());
                    EXPECT_EQ(std::memcmp(&channel, &start, sizeof start), 0);
                }
                WaveshaperChannelState channel{};
                std::vector<float> out(in.size());
                kernel(&state, &channel, in.data(), out.data(), int(in.size()));
                for (size_t i = 0; i < in.size(); ++i)
                    if (std::isfinite(in[i])) {
                        EXPECT_TRUE(std::isfinite(out[i]))
                            << KernelBuildName(build) << " family " << family << " " << kVariantNames[variant]
                            << " sample " << i;
                    }
            }
        }
    }
}

TEST(WaveshaperTests, RampFunctionsFollowOneSampleCalls) {
    // The ramped form of every kernel the getter hands out, within 1e-6 (of
    // the output's magnitude where it exceeds 1) of the block function called one sample at a time with each
    // sample's mix, weight and gained, finite-made input, as a ramped block takes them: the weight crosses
    // the 1e-8 below which the term is left out, the gain takes some samples past the shape's knee, NaN and
    // infinities come in, and the antialiased states carry across samples; a block longer than the kernels'
    // runs of samples crosses their seams. The ramp ends where the samples left it.
    struct Ramp {
        double mix, mixStep, even, evenStep, gain, gainStep;
    };
    // The last three hold the weight and the gain still, as a ramped mix
    // alone does: a weight above and at the term's bound, a gain past the
    // knee, and a negative zero that the first sum turns positive.
    const Ramp ramps[] = {{0.0, 1.0 / 36, 0.0, 0.4 / 36, 0.5, 0.05},
                          {1.0, -0.01, 1e-8, 1e-10, 2.0, -0.02},
                          {0.3, 0.013, 0.6, 0.0, 1.0, 0.0},
                          {0.99, -0.002, 1e-8, 0.0, 3.0, 0.0},
                          {0.5, 0.01, -0.0, 0.0, -0.0, 0.0}};
    for (Build build : RunnableBuilds())
        for (int type = 0; type <= 8; ++type)
            for (int flags = 0; flags < 8; ++flags)
                for (const Ramp& r : ramps)
                    for (const int count : {37, 150}) {
                        const bool antialiased = flags & 4, withThreshold = flags & 2, withFold = flags & 1;
                        const int family = type == 7 ? 1 : type == 8 ? 6 : type;
                        const WaveshaperKernelState state =
                            MakeState(family, withThreshold ? 0.3 : 0.0, antialiased);
                        const YKernelBuildScope scope(build, YKernelFamily::Waveshaper);
                        const WaveshaperBlockFunction block =
                            GetWaveshaperKernel(antialiased, withThreshold, withFold, type);
                        const WaveshaperRampFunction rampFunction =
                            GetWaveshaperRampKernel(antialiased, withThreshold, withFold, type);
                        ASSERT_TRUE(block && rampFunction);
                        std::vector<float> in = Inputs(count, state.threshold, uint32_t(type * 8 + flags));
                        in[5] = std::numeric_limits<float>::quiet_NaN();
                        in[9] = -std::numeric_limits<float>::infinity();
                        WaveshaperChannelState one{0.2, 0.1, 0.05}, together = one;
                        std::vector<float> expected(count), got(count);
                        WaveshaperKernelState record = state;
                        for (int i = 0; i < count; ++i) {
                            record.mix = float(r.mix + i * r.mixStep);
                            record.analog = float(r.even + i * r.evenStep);
                            float x = in[i] * float(r.gain + i * r.gainStep);
                            if (!std::isfinite(x)) x = std::isnan(x) ? 0.0f : std::copysign(1.0f, x);
                            block(&record, &one, &x, &expected[i], 1);
                        }
                        WaveshaperRamp ramp{r.mix,  r.mixStep,  r.even, r.evenStep,
                                            r.gain, r.gainStep, 0.0f,   0.0f};
                        rampFunction(&state, &together, in.data(), got.data(), count, &ramp);
                        const auto trace = [&] {
                            return testing::Message() << KernelBuildName(build) << " type " << type
                                                      << " flags " << flags << " count " << count;
                        };
                        // Relative to the parts the blend adds where they exceed 1
                        // (the ramps take the mix past 1, the gain past the knee).
                        float largest = 0.0f;
                        for (int i = 0; i < count; ++i) {
                            const double mix = std::fabs(r.mix + i * r.mixStep);
                            const double x = std::fabs(in[i] * (r.gain + i * r.gainStep));
                            const double parts = std::isfinite(x) ? x * (1.0 + 2.0 * mix) + mix : 1.0;
                            largest = std::max(largest,
                                               std::fabs(got[i] - expected[i]) / float(std::max(1.0, parts)));
                        }
                        EXPECT_LE(largest, 1e-6f) << trace();
                        EXPECT_NEAR(together.previousArgument, one.previousArgument, 1e-6) << trace();
                        EXPECT_NEAR(ramp.mix, r.mix + count * r.mixStep, 1e-12) << trace();
                        EXPECT_NEAR(ramp.even, r.even + count * r.evenStep, 1e-12) << trace();
                        EXPECT_NEAR(ramp.gain, r.gain + count * r.gainStep, 1e-12) << trace();
                        EXPECT_NEAR(ramp.lastMix, record.mix, 1e-7f) << trace();
                        EXPECT_NEAR(ramp.lastEven, record.analog, 1e-7f) << trace();
                    }
}

} // namespace WaveshaperTestsDetail
