/*
 * Checks the stereo and array kernels by running their SSE2, AVX2 and AVX-512 builds on the same
 * inputs and comparing the results with scalar formulas or worked tables. Builds go by number: a
 * macro lines up the three addresses of a kernel, and the number of the build at hand picks one,
 * so that only builds this processor can run are called. Inputs are mostly seeded random arrays,
 * and outputs often sit between guard values that show stray writes. Comparison is within a
 * tolerance, except where builds must agree bit for bit or the arithmetic is exact. The closing
 * tests send the whole family through one fixed sequence of calls, for empty counts and for the
 * public pointers.
 */
#include "kernels/VecFloatArray.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include "testing/YKernelBuildScope.h"

namespace VecStereoTestsDetail {

using YKernels::Build;

// The order is part of the contract: int(Build) is used as the index, so SSE2 must stay at 0, AVX2
// at 1 and AVX-512 at 2. The element type is deduced, which compiles only while the three builds
// share one signature. Taking the addresses runs nothing, so the array may name builds this
// processor lacks.
#define VEC_STEREO_BUILDS(name)                                                                              \
    std::array {                                                                                             \
        &YKernels::Sse2::name, &YKernels::Avx2::name, &YKernels::Avx512::name                                \
    }

// Calls fn with each build this machine can run, naming it in failures.
template <typename F, typename Fn> void ForEachBuild(const std::array<F, 3>& builds, Fn fn) {
    ForEachKernelBuild([&](Build build) { fn(builds[int(build)]); });
}

// Counts that run only the one-by-one path, partial and whole vector steps of
// every build, and several steps plus a remainder.
constexpr int kCounts[] = {1, 3, 4, 8, 17, 33, 67, 130};

// The same seed, count and range give the same values again, so a failure repeats. The standard
// leaves the algorithm of the distribution open, so the values may differ between standard
// libraries; tests therefore compute their expectations from the array and never hard-code its
// contents.
std::vector<float> RandomArray(int count, unsigned seed, float lo = -1.0f, float hi = 1.0f) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(lo, hi);
    std::vector<float> values(count);
    for (float& v : values) v = value(random);
    return values;
}

// An array with guard elements on both sides that catch writes outside it.
class GuardedArray {
public:
    // Fills the whole storage with the guard value first and then copies the elements into the
    // middle. For 37 values the storage holds 69 floats: guards at 0 to 15, elements at 16 to 52
    // and guards at 53 to 68.
    explicit GuardedArray(const std::vector<float>& values)
        : storage(values.size() + 2 * kGuard, kGuardValue), count(int(values.size())) {
        std::copy(values.begin(), values.end(), storage.begin() + kGuard);
    }
    float* data() { return storage.data() + kGuard; }
    std::vector<float> Values() const {
        return std::vector<float>(storage.begin() + kGuard, storage.begin() + kGuard + count);
    }
    // One loop checks both sides, the rear guards starting right after the last element at kGuard
    // + count. Only writes are caught, and only those that land within 16 elements of the array
    // and change the value there.
    bool GuardsIntact() const {
        for (int i = 0; i < kGuard; ++i)
            if (storage[i] != kGuardValue || storage[kGuard + count + i] != kGuardValue) return false;
        return true;
    }

private:
    // 16 floats fill one 512-bit vector, so a whole vector stored just before or just after the
    // elements still lands inside the storage and is reported as a failure instead of corrupting
    // the heap.
    static constexpr int kGuard = 16;
    static constexpr float kGuardValue = 1234.5f;
    std::vector<float> storage;
    int count;
};

// Equal within tolerance x (1 + |expected|), reporting the first mismatch.
testing::AssertionResult Near(const std::vector<float>& actual, const std::vector<double>& expected,
                              double tolerance) {
    if (actual.size() != expected.size()) return testing::AssertionFailure() << "sizes differ";
    // The test is written as "not within tolerance" so that a NaN, for which every comparison is
    // false, counts as a mismatch. The margin is absolute near zero and relative for large values:
    // with tolerance 1e-6 an expected 0 allows 1e-6, an expected 3 allows 4e-6. Equal infinities
    // fail too, as their difference is NaN.
    for (size_t i = 0; i < actual.size(); ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance * (1.0 + std::fabs(expected[i]))))
            return testing::AssertionFailure()
                   << "element " << i << " is " << actual[i] << ", expected " << expected[i];
    return testing::AssertionSuccess();
}

// Widening float to double is exact, so this overload applies the same margin as the one above.
testing::AssertionResult Near(const std::vector<float>& actual, const std::vector<float>& expected,
                              double tolerance) {
    return Near(actual, std::vector<double>(expected.begin(), expected.end()), tolerance);
}

// Stricter than ==: 0 and -0 differ, while NaNs with the same bits are equal. The first memcmp
// settles the usual case in one call; the loop runs only after a difference is known, to find the
// element to report.
testing::AssertionResult SameBits(const std::vector<float>& actual, const std::vector<float>& expected) {
    if (actual.size() != expected.size()) return testing::AssertionFailure() << "sizes differ";
    if (std::memcmp(actual.data(), expected.data(), actual.size() * sizeof(float)) != 0)
        for (size_t i = 0; i < actual.size(); ++i)
            if (std::memcmp(&actual[i], &expected[i], sizeof(float)) != 0)
                return testing::AssertionFailure()
                       << "element " << i << " is " << actual[i] << ", expected " << expected[i];
    return testing::AssertionSuccess();
}

// ---------------------------------------------------------------- panorama

enum class StereoKind { Mix, MixRamp, PanLaw, PanLawRamp, WidthPan };
// Tests loop over this list, so a new kind has to be added here as well as to the enum, NameOf,
// RunStereo and ReferenceStereo. NameOf would otherwise report it as VecStereoWidthPan through its
// default, and RunStereo would call no kernel for it.
constexpr StereoKind kStereoKinds[] = {StereoKind::Mix, StereoKind::MixRamp, StereoKind::PanLaw,
                                       StereoKind::PanLawRamp, StereoKind::WidthPan};

const char* NameOf(StereoKind kind) {
    switch (kind) {
    case StereoKind::Mix:
        return "VecStereoMix";
    case StereoKind::MixRamp:
        return "VecStereoMixRamp";
    case StereoKind::PanLaw:
        return "VecStereoPanLaw";
    case StereoKind::PanLawRamp:
        return "VecStereoPanLawRamp";
    default:
        return "VecStereoWidthPan";
    }
}

// Decides whether ReferenceStereo applies the steps. A ramp kernel left out here would be compared
// with constant level, pan and law.
bool IsRamp(StereoKind kind) {
    return kind == StereoKind::MixRamp || kind == StereoKind::PanLawRamp;
}

// Level, pan and law with their ramp steps (constant kernels ignore the steps),
// and the width of VecStereoWidthPan.
struct StereoParams {
    // Tests fill this struct by position, so the order of the fields matters: each ramped value is
    // followed directly by its step, and width comes last. Reordering them would still compile and
    // silently mix up the parameters.
    float level, levelStep, pan, panStep, law, lawStep, width;
};

// Runs build b (0 SSE2, 1 AVX2, 2 AVX-512) of a panorama kernel, or the public
// pointer when b is -1.
void RunStereo(StereoKind kind, int b, float* outL, float* outR, const float* inL, const float* inR,
               int count, const StereoParams& p, bool accumulate, const float* gains) {
    // For a negative b only the Get() branch is evaluated, so the array is never indexed with -1.
    // For b from 0 to 2 the caller must already know that the processor can run that build, since
    // nothing is checked here. The pointer is copied out of the temporary array, so it outlives
    // it. Each case passes only the parameters its kernel takes.
    switch (kind) {
    case StereoKind::Mix: {
        const auto f = b < 0 ? VecStereoMix.Get() : VEC_STEREO_BUILDS(VecStereoMix)[b];
        f(outL, outR, inL, inR, count, p.level, p.pan, accumulate, gains);
        break;
    }
    case StereoKind::MixRamp: {
        const auto f = b < 0 ? VecStereoMixRamp.Get() : VEC_STEREO_BUILDS(VecStereoMixRamp)[b];
        f(outL, outR, inL, inR, count, p.level, p.levelStep, p.pan, p.panStep, accumulate, gains);
        break;
    }
    case StereoKind::PanLaw: {
        const auto f = b < 0 ? VecStereoPanLaw.Get() : VEC_STEREO_BUILDS(VecStereoPanLaw)[b];
        f(outL, outR, inL, inR, count, p.level, p.pan, p.law, accumulate, gains);
        break;
    }
    case StereoKind::PanLawRamp: {
        const auto f = b < 0 ? VecStereoPanLawRamp.Get() : VEC_STEREO_BUILDS(VecStereoPanLawRamp)[b];
        f(outL, outR, inL, inR, count, p.level, p.levelStep, p.pan, p.panStep, p.law, p.lawStep, accumulate,
          gains);
        break;
    }
    case StereoKind::WidthPan: {
        const auto f = b < 0 ? VecStereoWidthPan.Get() : VEC_STEREO_BUILDS(VecStereoWidthPan)[b];
        f(outL, outR, inL, inR, count, p.level, p.pan, p.width, accumulate, gains);
        break;
    }
    }
}

// Straight from the definitions, in double: the panorama matrix rebuilt per
// element, the pan-law factor, and the width matrix applied before the pan.
void ReferenceStereo(StereoKind kind, const StereoParams& p, const std::vector<float>& inL,
                     const std::vector<float>& inR, const float* gains, bool accumulate,
                     std::vector<double>& outL, std::vector<double>& outR) {
    // On entry outL and outR must have the length of the inputs and, when accumulating, hold the
    // old output values.
    const bool ramp = IsRamp(kind);
    for (size_t i = 0; i < inL.size(); ++i) {
        // The step is multiplied by the index instead of being added up, so no rounding error
        // builds up and element 0 gets exactly the start value. Pan is not limited to -1 to 1:
        // starting at -0.3 with step 0.02 it reaches about 2.28 at element 129, and the kernels
        // have to follow the same formulas there.
        const double v = p.level + (ramp ? double(i) * p.levelStep : 0.0);
        const double pan = p.pan + (ramp ? double(i) * p.panStep : 0.0);
        const double law = p.law + (ramp ? double(i) * p.lawStep : 0.0);
        double a = inL[i], b = inR[i];
        // Gains scale both inputs before the width and pan matrices, so one gain applies to the
        // whole stereo pair of an element.
        if (gains) a *= gains[i], b *= gains[i];
        if (kind == StereoKind::WidthPan) {
            // The factor u makes bL² + bR² equal 1 for any width. Width 1 gives bL = 0 and bR = 1,
            // the unchanged pair; width 0 gives about 0.7071 for both, so the two outputs are the
            // same; width -1 gives bL = 1 and bR = 0, which swaps the channels.
            const double u = 0.5 / std::sqrt(0.5 + 0.5 * double(p.width) * p.width);
            const double bL = (1.0 - p.width) * u, bR = (1.0 + p.width) * u;
            // Both results need the old a and b, so they are computed before either is replaced.
            const double y1 = bR * a + bL * b, y2 = bL * a + bR * b;
            a = y1;
            b = y2;
        }
        double l, r;
        // Panning moves a share of one channel into the other and leaves the other's own signal in
        // place. At pan 0.25 an input of (1, 0) becomes (0.75, 0.25), while (0, 1) stays as it is.
        // For a negative pan the minus sign in l turns into an addition: at -0.25 the input (0, 1)
        // gives (0.25, 0.75). At pan 0 both branches would give the same result.
        if (pan >= 0) {
            l = v * (1 - pan) * a;
            r = v * pan * a + v * b;
        } else {
            l = v * a - v * pan * b;
            r = v * (1 + pan) * b;
        }
        if (kind == StereoKind::PanLaw || kind == StereoKind::PanLawRamp) {
            // The factor is 1 in the centre and reaches law at pan 1 or -1. With law 0.5 and pan
            // 0.5 it is 0.75, so an input of (1, 1) at level 1, panned to (0.5, 1.5), ends as
            // (0.375, 1.125).
            const double k = 1 + (law - 1) * std::fabs(pan);
            l *= k;
            r *= k;
        }
        outL[i] = (accumulate ? outL[i] : 0.0) + l;
        outR[i] = (accumulate ? outR[i] : 0.0) + r;
    }
}

// With step 0.02 from -0.3 the first ramp passes pan 0 around element 15, so blocks of 17 and more
// cross it. The second, from 0.5 with step -0.03, turns negative at element 17 and needs blocks of
// 33 or more. A kernel that picks the pan branch once per block or once per vector would fail
// there.
TEST(VecStereoTests, PanoramaKernelsMatchTheDefinitionInEveryBuild) {
    // The ramps cross pan 0 inside the longer blocks, in both directions.
    const StereoParams params[] = {{0.9f, 0.01f, -0.3f, 0.02f, 0.6f, 0.005f, 0.5f},
                                   {1.1f, -0.004f, 0.5f, -0.03f, 1.3f, -0.01f, -0.3f},
                                   {0.7f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f}};
    for (StereoKind kind : kStereoKinds)
        ForEachKernelBuild([&](Build build) {
            // The return leaves only this lambda, so the later builds and kinds are still visited
            // but end here at once.
            if (::testing::Test::HasFailure()) return; // one failure is enough
            const int b = int(build);
            for (const StereoParams& p : params)
                for (int count : kCounts)
                    for (int variant = 0; variant < 8; ++variant) {
                        // The three low bits of variant are independent switches, so 0 to 7 cover
                        // every combination. Variant 5, for example, accumulates in place without
                        // gains.
                        const bool accumulate = variant & 1, withGains = variant & 2, inPlace = variant & 4;
                        SCOPED_TRACE(testing::Message()
                                     << NameOf(kind) << " " << KernelBuildName(build) << " pan " << p.pan
                                     << " count " << count << " accumulate " << accumulate << " gains "
                                     << withGains << " in place " << inPlace);
                        const std::vector<float> inL = RandomArray(count, 1), inR = RandomArray(count, 2);
                        const std::vector<float> gains = RandomArray(count, 3, 0.0f, 2.0f);
                        // In place the outputs start out as the inputs, so an accumulating run
                        // adds its result to the input itself. The reference still reads the
                        // separate inL and inR, which the kernel cannot change.
                        const std::vector<float> oldL = inPlace ? inL : RandomArray(count, 4);
                        const std::vector<float> oldR = inPlace ? inR : RandomArray(count, 5);
                        GuardedArray outL(oldL), outR(oldR), sourceL(inL), sourceR(inR), gainArray(gains);
                        // With these pointers the kernel reads from the arrays it writes. Either
                        // output may depend on both inputs, so a kernel that stored the left
                        // result before loading the left input for the right one would be caught.
                        const float* l = inPlace ? outL.data() : sourceL.data();
                        const float* r = inPlace ? outR.data() : sourceR.data();
                        RunStereo(kind, b, outL.data(), outR.data(), l, r, count, p, accumulate,
                                  withGains ? gainArray.data() : nullptr);

                        std::vector<double> expectedL(oldL.begin(), oldL.end());
                        std::vector<double> expectedR(oldR.begin(), oldR.end());
                        ReferenceStereo(kind, p, inL, inR, withGains ? gains.data() : nullptr, accumulate,
                                        expectedL, expectedR);
                        EXPECT_TRUE(Near(outL.Values(), expectedL, 2e-5));
                        EXPECT_TRUE(Near(outR.Values(), expectedR, 2e-5));
                        EXPECT_TRUE(outL.GuardsIntact() && outR.GuardsIntact());
                        // In place the sources are not passed to the kernel, so there is nothing
                        // to check. Otherwise their elements must come back unchanged.
                        if (!inPlace) {
                            EXPECT_EQ(sourceL.Values(), inL);
                            EXPECT_EQ(sourceR.Values(), inR);
                        }
                        if (::testing::Test::HasFailure()) return;
                    }
        });
}

TEST(VecStereoTests, PanoramaMovesSignalIntoTheOtherChannel) {
    // The same pair in every element, so that vector steps and the remainder
    // are both checked; outputs start at 5 to catch a missing overwrite.
    struct Case {
        // lawOrWidth is the law for VecStereoPanLaw and the width for VecStereoWidthPan;
        // VecStereoMix does not use it.
        StereoKind kind;
        float level, pan, lawOrWidth, inL, inR, outL, outR;
    };
    const float rootHalf = float(std::sqrt(0.5));
    // Two rows traced: Mix with level 2 and pan 1 sends all of (0.5, 0.25) to the right, 2 × 0.5 +
    // 2 × 0.25 = 1.5. WidthPan with width 0.5 has u = 0.5 / √0.625, about 0.6325, so (1, 0)
    // becomes 1.5u = 0.9487 and 0.5u = 0.3162; at pan 1 the right channel then gets the sum of
    // both.
    const Case cases[] = {
        {StereoKind::Mix, 1, 0, 0, 0.3f, -0.7f, 0.3f, -0.7f},
        {StereoKind::Mix, 1, 0.25f, 0, 1, 0, 0.75f, 0.25f},
        {StereoKind::Mix, 1, 0.25f, 0, 0, 1, 0, 1},
        {StereoKind::Mix, 1, -0.25f, 0, 0, 1, 0.25f, 0.75f},
        {StereoKind::Mix, 2, 1, 0, 0.5f, 0.25f, 0, 1.5f},
        {StereoKind::Mix, 2, -1, 0, 0.5f, 0.25f, 1.5f, 0},
        {StereoKind::PanLaw, 1, 0, 0.3f, 0.3f, -0.7f, 0.3f, -0.7f},
        {StereoKind::PanLaw, 2, 1, 0.5f, 0.5f, 0.25f, 0, 0.75f},
        {StereoKind::PanLaw, 1, 0.5f, 0.5f, 1, 1, 0.375f, 1.125f},
        {StereoKind::PanLaw, 1, -0.5f, 0.5f, 1, 1, 1.125f, 0.375f},
        {StereoKind::WidthPan, 3, 0, 1, 0.5f, 0.25f, 1.5f, 0.75f},
        {StereoKind::WidthPan, 1, 0, 0, 1, 0.5f, 1.5f * rootHalf, 1.5f * rootHalf},
        {StereoKind::WidthPan, 1, 0, -1, 1, 0.5f, 0.5f, 1},
        {StereoKind::WidthPan, 1, 0, 0.5f, 1, 0, 0.9486833f, 0.3162278f},
        {StereoKind::WidthPan, 1, 1, 0.5f, 1, 0, 0, 0.9486833f + 0.3162278f},
    };
    // 37 is no multiple of 4, 8 or 16, so whatever the vector width some elements are left over
    // after the whole vectors.
    const int count = 37;
    for (const Case& c : cases)
        ForEachKernelBuild([&](Build build) {
            const int b = int(build);
            SCOPED_TRACE(testing::Message() << NameOf(c.kind) << " " << KernelBuildName(build) << " level "
                                            << c.level << " pan " << c.pan << " law/width " << c.lawOrWidth);
            const std::vector<float> inL(count, c.inL), inR(count, c.inR);
            std::vector<float> outL(count, 5.0f), outR(count, 5.0f);
            // The value goes into both law and width, as each kernel reads at most one of them.
            // The steps are 0 because the table has no ramp kinds.
            const StereoParams p{c.level, 0, c.pan, 0, c.lawOrWidth, 0, c.lawOrWidth};
            RunStereo(c.kind, b, outL.data(), outR.data(), inL.data(), inR.data(), count, p, false, nullptr);
            EXPECT_TRUE(Near(outL, std::vector<float>(count, c.outL), 1e-6));
            EXPECT_TRUE(Near(outR, std::vector<float>(count, c.outR), 1e-6));
            // Runs on the outputs of the first call without resetting them, so adding the same
            // result again must give exactly twice the table's values, within tolerance.
            RunStereo(c.kind, b, outL.data(), outR.data(), inL.data(), inR.data(), count, p, true, nullptr);
            EXPECT_TRUE(Near(outL, std::vector<float>(count, 2 * c.outL), 1e-6)) << "accumulating";
            EXPECT_TRUE(Near(outR, std::vector<float>(count, 2 * c.outR), 1e-6)) << "accumulating";
        });
}

// Without a pan law, whatever leaves one channel arrives in the other, so L + R stays level × (inL
// + inR) for any pan. That makes the check independent of the pan matrix in ReferenceStereo.
TEST(VecStereoTests, PanoramaKeepsTheSumAndGivesMonoTheLinearLaw) {
    const int count = 67;
    const std::vector<float> inL = RandomArray(count, 11), inR = RandomArray(count, 12);
    for (StereoKind kind : {StereoKind::Mix, StereoKind::MixRamp})
        ForEachKernelBuild([&](Build build) {
            const int b = int(build);
            for (float pan : {-1.0f, -0.6f, 0.0f, 0.35f, 1.0f}) {
                SCOPED_TRACE(testing::Message()
                             << NameOf(kind) << " " << KernelBuildName(build) << " pan " << pan);
                // Only the ramp kernel gets a pan step. Starting at 0.35 with step -0.01, pan
                // passes 0 around element 35 of 67, so the sum has to hold across the change of
                // sign too.
                const StereoParams p{0.5f, 0.0f, pan, kind == StereoKind::MixRamp ? -0.01f : 0.0f, 1, 0, 1};
                std::vector<float> outL(count), outR(count);
                RunStereo(kind, b, outL.data(), outR.data(), inL.data(), inR.data(), count, p, false,
                          nullptr);
                for (int i = 0; i < count; ++i)
                    EXPECT_NEAR(outL[i] + outR[i], 0.5f * (inL[i] + inR[i]), 1e-6f) << i;

                // Both inputs one array: out L = level (1 - pan) s, out R = level (1 + pan) s.
                RunStereo(kind, b, outL.data(), outR.data(), inL.data(), inL.data(), count, p, false,
                          nullptr);
                for (int i = 0; i < count; ++i) {
                    // For equal inputs both pan branches reduce to the same two formulas, so no
                    // case for the sign is needed. At level 0.5 and pan -0.6 the left output is
                    // 0.8 s and the right 0.2 s.
                    const float panI = pan + float(i) * p.panStep;
                    EXPECT_NEAR(outL[i], 0.5f * (1 - panI) * inL[i], 1e-6f) << i;
                    EXPECT_NEAR(outR[i], 0.5f * (1 + panI) * inL[i], 1e-6f) << i;
                }
            }
        });
}

// Two claims with different strictness. A ramp with zero steps may round differently from the
// constant kernel, so it is compared within a tolerance. Multiplying by a gain of 1 is exact, so
// passing such gains must not change a single bit compared with passing none.
TEST(VecStereoTests, RampsWithoutStepsAndGainsOfOneChangeNothing) {
    const int count = 67;
    const std::vector<float> inL = RandomArray(count, 21), inR = RandomArray(count, 22);
    const std::vector<float> ones(count, 1.0f);
    const StereoParams p{0.8f, 0.0f, -0.4f, 0.0f, 0.7f, 0.0f, 0.6f};
    const std::pair<StereoKind, StereoKind> pairs[] = {{StereoKind::MixRamp, StereoKind::Mix},
                                                       {StereoKind::PanLawRamp, StereoKind::PanLaw}};
    ForEachKernelBuild([&](Build build) {
        const int b = int(build);
        for (const auto& [ramp, constant] : pairs) {
            std::vector<float> rampL(count), rampR(count), constL(count), constR(count);
            RunStereo(ramp, b, rampL.data(), rampR.data(), inL.data(), inR.data(), count, p, false, nullptr);
            RunStereo(constant, b, constL.data(), constR.data(), inL.data(), inR.data(), count, p, false,
                      nullptr);
            EXPECT_TRUE(Near(rampL, constL, 1e-6)) << NameOf(ramp);
            EXPECT_TRUE(Near(rampR, constR, 1e-6)) << NameOf(ramp);
        }
        for (StereoKind kind : kStereoKinds) {
            // Starting from 0.5 and accumulating makes the comparison cover the addition to the
            // old output as well.
            std::vector<float> plainL(count, 0.5f), plainR(count, 0.5f), onesL(count, 0.5f),
                onesR(count, 0.5f);
            RunStereo(kind, b, plainL.data(), plainR.data(), inL.data(), inR.data(), count, p, true, nullptr);
            RunStereo(kind, b, onesL.data(), onesR.data(), inL.data(), inR.data(), count, p, true,
                      ones.data());
            EXPECT_TRUE(SameBits(onesL, plainL)) << NameOf(kind);
            EXPECT_TRUE(SameBits(onesR, plainR)) << NameOf(kind);
        }
    });
}

// ---------------------------------------------------------------- moving average

// The mean over the window around each element, summed directly in double.
std::vector<double> ReferenceMovingAverage(const std::vector<float>& s, int window, bool clamp) {
    // The window reaches h elements back and g - 1 ahead. Window 3 covers i - 1 to i + 1; window 4
    // covers i - 2 to i + 1, one more behind than ahead. The window must be at least 1 here, as it
    // is also the divisor.
    const long long n = static_cast<long long>(s.size()), h = window / 2, g = window - h;
    std::vector<double> d(s.size());
    for (long long i = 0; i < n; ++i) {
        double sum = 0;
        for (long long j = std::max(0LL, i - h); j <= std::min(n - 1, i + g - 1); ++j) sum += s[j];
        // The divisor stays the full window even where the window runs over an end, so missing
        // elements count as zero. For {3, 6, 9, 12} and window 3 the last mean is (9 + 12) / 3 =
        // 7, not 10.5. Clamping then applies to the mean, not to the single elements.
        d[i] = sum / window;
        if (clamp && d[i] < 0) d[i] = 0;
    }
    return d;
}

TEST(VecStereoTests, MovingAverageExamples) {
    struct Case {
        int window;
        std::vector<float> source, expected;
        bool clamp;
    };
    const float n9 = 4.0f / 9.0f;
    const Case cases[] = {
        {3, {3, 6, 9, 12}, {3, 6, 9, 7}, false},
        {4, {1, 1, 1, 1, 1, 1, 1, 1}, {0.5f, 0.75f, 1, 1, 1, 1, 1, 0.75f}, false},
        {5, {1, 1, 1, 1}, {0.6f, 0.8f, 0.8f, 0.6f}, false},
        {9, {1, 1, 1, 1}, {n9, n9, n9, n9}, false},
        {1, {0.25f, -3, 7.5f}, {0.25f, -3, 7.5f}, false},
        {2, {-1, -2, -3}, {-0.5f, -1.5f, -2.5f}, false},
        {2, {-1, -2, -3}, {0, 0, 0}, true},
        {3, {-1, 4, -1, -1}, {1, 2.0f / 3, 2.0f / 3, -2.0f / 3}, true},
        // A window below one element averages over the element alone.
        {0, {0.25f, -3, 7.5f}, {0.25f, -3, 7.5f}, false},
        {-4, {0.25f, -3, 7.5f}, {0.25f, -3, 7.5f}, false},
    };
    for (const Case& c : cases)
        ForEachBuild(VEC_STEREO_BUILDS(VecMovingAverage), [&](auto f) {
            SCOPED_TRACE(testing::Message() << "window " << c.window << " clamp " << c.clamp);
            // 99 lies far from every expected value in the table, so an element the kernel fails
            // to write shows up as a mismatch.
            GuardedArray source(c.source), destination(std::vector<float>(c.source.size(), 99.0f));
            f(destination.data(), source.data(), int(c.source.size()), c.window, c.clamp);
            std::vector<float> expected = c.expected;
            // The table may list the mean before clamping, as the -2/3 that ends the window 3 case
            // with {-1, 4, -1, -1}; it is raised to 0 here.
            if (c.clamp)
                for (float& v : expected) v = std::max(v, 0.0f);
            EXPECT_TRUE(Near(destination.Values(), expected, 1e-6));
            EXPECT_TRUE(destination.GuardsIntact() && source.GuardsIntact());
        });
}

TEST(VecStereoTests, MovingAverageMatchesTheWindowSumAndAgreesAcrossBuilds) {
    for (int count : kCounts)
        for (int window : {1, 2, 3, 4, 5, 8, 9, 16, 67, 68, 131, INT_MAX})
            for (bool clamp : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "count " << count << " window " << window << " clamp " << clamp);
                // The seed is computed in unsigned arithmetic, because adding 7 × count to a
                // window of INT_MAX would overflow an int.
                const std::vector<float> source = RandomArray(count, unsigned(count) * 7u + unsigned(window));
                std::vector<float> first;
                ForEachBuild(VEC_STEREO_BUILDS(VecMovingAverage), [&](auto f) {
                    GuardedArray destination(std::vector<float>(count, 99.0f)), in(source);
                    f(destination.data(), in.data(), count, window, clamp);
                    EXPECT_TRUE(
                        Near(destination.Values(), ReferenceMovingAverage(source, window, clamp), 1e-5));
                    EXPECT_TRUE(destination.GuardsIntact());
                    EXPECT_EQ(in.Values(), source);
                    // The first build to run supplies the reference, and it stays in place because
                    // no count is 0. Every later build must then match it to the bit, so a build
                    // that adds up its window in another order can fail here even when it is well
                    // within the tolerance above.
                    if (first.empty()) first = destination.Values();
                    EXPECT_TRUE(SameBits(destination.Values(), first)) << "builds differ";
                });
            }
}

// ---------------------------------------------------------------- swap and geometric ramp

TEST(VecStereoTests, SwapExchangesTheArrays) {
    // Also both sides of the length from which the AVX2 build swaps in 256-bit vectors.
    std::vector<int> counts(std::begin(kCounts), std::end(kCounts));
    counts.insert(counts.end(), {255, 263});
    for (int count : counts)
        ForEachBuild(VEC_STEREO_BUILDS(VecSwap), [&](auto f) {
            SCOPED_TRACE(testing::Message() << "count " << count);
            const std::vector<float> a = RandomArray(count, 31), b = RandomArray(count, 32);
            GuardedArray first(a), second(b);
            f(first.data(), second.data(), count);
            EXPECT_EQ(first.Values(), b);
            EXPECT_EQ(second.Values(), a);
            EXPECT_TRUE(first.GuardsIntact() && second.GuardsIntact());
            // By now first holds b. With both pointers equal the kernel has to load both sides
            // before storing either, or at least end with the same contents.
            f(first.data(), first.data(), count);
            EXPECT_EQ(first.Values(), b) << "swapped with itself";
        });
}

// Element i is multiplied by ratio to the power i, so the first element is kept for any ratio, 0
// included: {3, 4, 5} becomes {3, 0, 0}. The products in the table are exact in float, which
// allows comparing with EXPECT_EQ. These calls run in place; the longer one below reads from a
// separate source.
TEST(VecStereoTests, GeometricRampMultipliesByPowersOfTheRatio) {
    struct Case {
        double ratio;
        std::vector<float> source, expected;
    };
    const Case cases[] = {
        {1.0, {0.5f, -2, 3}, {0.5f, -2, 3}},
        {0.5, {1, 1, 1, 1}, {1, 0.5f, 0.25f, 0.125f}},
        {0.0, {3, 4, 5}, {3, 0, 0}},
        {-2.0, {1, 1, 1, 1, 1}, {1, -2, 4, -8, 16}},
    };
    for (const Case& c : cases)
        ForEachBuild(VEC_STEREO_BUILDS(VecMultiplyGeometricRamp), [&](auto f) {
            SCOPED_TRACE(testing::Message() << "ratio " << c.ratio);
            GuardedArray data(c.source);
            f(data.data(), data.data(), int(c.source.size()), c.ratio);
            EXPECT_EQ(data.Values(), c.expected);
            EXPECT_TRUE(data.GuardsIntact());
        });

    // Every build gives the double-precision product rounded once.
    const int count = 67;
    const std::vector<float> source = RandomArray(count, 41);
    std::vector<float> expected(count);
    // The factor is carried in double and the product is also taken in double, so only the final
    // conversion rounds to float. A build that kept its factors in float could differ in the last
    // bit and fail the comparison.
    double factor = 1.0;
    for (int i = 0; i < count; ++i, factor *= 0.97) expected[i] = float(source[i] * factor);
    ForEachBuild(VEC_STEREO_BUILDS(VecMultiplyGeometricRamp), [&](auto f) {
        GuardedArray destination(std::vector<float>(count, 99.0f));
        f(destination.data(), source.data(), count, 0.97);
        EXPECT_TRUE(SameBits(destination.Values(), expected));
        EXPECT_TRUE(destination.GuardsIntact());
    });
}

// ---------------------------------------------------------------- modulation blends

using ScalarBlend = void (*)(float* x, int count, float a, float b);
using ArrayBlend = void (*)(float* x, const float* y, int count, float k);

// Each kernel's formula with every product and sum rounded, as the baseline
// computes it.
struct ScalarBlendCase {
    // The kernels work in place on x. The reference is a plain function pointer, so its lambda
    // must not capture anything.
    const char* name;
    std::array<ScalarBlend, 3> builds;
    float (*reference)(float x, float a, float b);
};
struct ArrayBlendCase {
    const char* name;
    std::array<ArrayBlend, 3> builds;
    float (*reference)(float x, float y, float k);
};

// The first two entries must remain the product kernels, because ProductKernelsAgreeAcrossBuilds
// picks them by index. The soft kernels move x by the fraction k towards the limit: with x = -2, c
// = 0 and k = 0.5, VecSoftMax gives -2 + 0.5 × 2 = -1, while an x above c stays put.
const ScalarBlendCase kScalarBlends[] = {
    {"VecAddProduct", VEC_STEREO_BUILDS(VecAddProduct), [](float x, float a, float b) { return x + a * b; }},
    {"VecSubtractProduct", VEC_STEREO_BUILDS(VecSubtractProduct),
     [](float x, float a, float b) { return x - a * b; }},
    {"VecSoftMax", VEC_STEREO_BUILDS(VecSoftMax),
     [](float x, float c, float k) { return x + k * (std::max(c, x) - x); }},
    {"VecSoftMin", VEC_STEREO_BUILDS(VecSoftMin),
     [](float x, float c, float k) { return x + k * (std::min(c, x) - x); }},
};

// VecScaleAroundOne multiplies x by a factor that moves from 1 to y as k goes from 0 to 1. For x =
// 2, y = 0.25 and k = 0.5 the result is 2 - 0.5 × (2 - 0.5) = 1.25, which is 2 × 0.625.
const ArrayBlendCase kArrayBlends[] = {
    {"VecScaleAroundOne", VEC_STEREO_BUILDS(VecScaleAroundOne),
     [](float x, float y, float k) { return x - k * (x - x * y); }},
    {"VecMultiplyAddB", VEC_STEREO_BUILDS(VecMultiplyAddB),
     [](float x, float y, float k) { return x + y * k; }},
    {"VecSubtractScaled", VEC_STEREO_BUILDS(VecSubtractScaled),
     [](float x, float y, float k) { return x - y * k; }},
    {"VecBlendMax", VEC_STEREO_BUILDS(VecBlendMax),
     [](float x, float y, float k) { return x + k * (std::max(y, x) - x); }},
    {"VecBlendMin", VEC_STEREO_BUILDS(VecBlendMin),
     [](float x, float y, float k) { return x + k * (std::min(y, x) - x); }},
};

TEST(VecStereoTests, BlendKernelsMatchTheirFormulas) {
    for (int count : kCounts) {
        const std::vector<float> x = RandomArray(count, 51, -2.0f, 2.0f),
                                 y = RandomArray(count, 52, -2.0f, 2.0f);
        for (const ScalarBlendCase& c : kScalarBlends)
            for (float amount : {0.0f, 0.3f, 1.0f})
                ForEachBuild(c.builds, [&](auto f) {
                    SCOPED_TRACE(testing::Message() << c.name << " count " << count << " amount " << amount);
                    GuardedArray data(x);
                    // The fixed 0.4 is the first factor for the product kernels and the limit for
                    // the soft ones; amount is the second factor or the blend fraction.
                    f(data.data(), count, 0.4f, amount);
                    std::vector<float> expected(count);
                    for (int i = 0; i < count; ++i) expected[i] = c.reference(x[i], 0.4f, amount);
                    EXPECT_TRUE(Near(data.Values(), expected, 3e-7));
                    EXPECT_TRUE(data.GuardsIntact());
                });
        for (const ArrayBlendCase& c : kArrayBlends)
            for (float amount : {0.0f, 0.3f, 1.0f})
                for (bool sameArray : {false, true})
                    ForEachBuild(c.builds, [&](auto f) {
                        SCOPED_TRACE(testing::Message() << c.name << " count " << count << " amount "
                                                        << amount << " y is x " << sameArray);
                        GuardedArray data(x), modulation(y);
                        // Passing x as its own modulation means the kernel must read y[i] before
                        // it overwrites x[i]. The expected values take both operands from the
                        // untouched x, so VecSubtractScaled at amount 1 has to give 0 throughout.
                        f(data.data(), sameArray ? data.data() : modulation.data(), count, amount);
                        const std::vector<float>& ys = sameArray ? x : y;
                        std::vector<float> expected(count);
                        for (int i = 0; i < count; ++i) expected[i] = c.reference(x[i], ys[i], amount);
                        EXPECT_TRUE(Near(data.Values(), expected, 1e-6));
                        EXPECT_TRUE(data.GuardsIntact());
                        EXPECT_EQ(modulation.Values(), y);
                    });
    }
}

TEST(VecStereoTests, BlendAmountsGiveTheFullOperationOrNone) {
    // The values are short binary fractions, so the formulas below are exact in float and the
    // results can be compared with EXPECT_EQ. The kernel calls pass the length as the literal 11,
    // which must be changed together with these arrays.
    const std::vector<float> x = {-2, -0.5f, 0, 0.5f, 3, -1, 4, -8, 2, -0.25f, 1};
    const std::vector<float> y = {1, -1, 2, 0.25f, -3, 0.5f, 4, 2, -2, 8, 0};
    const int count = int(x.size());
    struct Case {
        const char* name;
        // std::function is needed because some of the lambdas capture x or y.
        std::function<void(int b, float* x)> run;
        std::function<float(int i)> expected;
    };
    const Case cases[] = {
        {"VecAddProduct adds a x b",
         [](int b, float* d) {
             VEC_STEREO_BUILDS(VecAddProduct)[b](d, 11, 2, 0.25f);
         },
         [&](int i) { return x[i] + 0.5f; }},
        {"VecSoftMax to 0 at full amount",
         [](int b, float* d) {
             VEC_STEREO_BUILDS(VecSoftMax)[b](d, 11, 0, 1);
         },
         [&](int i) { return std::max(x[i], 0.0f); }},
        {"VecSoftMax halfway to 0",
         [](int b, float* d) {
             VEC_STEREO_BUILDS(VecSoftMax)[b](d, 11, 0, 0.5f);
         },
         [&](int i) { return x[i] < 0 ? x[i] / 2 : x[i]; }},
        {"VecSoftMin at full amount",
         [](int b, float* d) {
             VEC_STEREO_BUILDS(VecSoftMin)[b](d, 11, 0.5f, 1);
         },
         [&](int i) { return std::min(x[i], 0.5f); }},
        {"VecBlendMin at full amount",
         [&](int b, float* d) {
             VEC_STEREO_BUILDS(VecBlendMin)[b](d, y.data(), 11, 1);
         },
         [&](int i) { return std::min(x[i], y[i]); }},
        {"VecBlendMax at full amount",
         [&](int b, float* d) {
             VEC_STEREO_BUILDS(VecBlendMax)[b](d, y.data(), 11, 1);
         },
         [&](int i) { return std::max(x[i], y[i]); }},
        {"VecScaleAroundOne at full amount",
         [&](int b, float* d) {
             VEC_STEREO_BUILDS(VecScaleAroundOne)[b](d, y.data(), 11, 1);
         },
         [&](int i) { return x[i] * y[i]; }},
        {"VecScaleAroundOne at no amount",
         [&](int b, float* d) {
             VEC_STEREO_BUILDS(VecScaleAroundOne)[b](d, y.data(), 11, 0);
         },
         [&](int i) { return x[i]; }},
        {"VecSubtractScaled",
         [&](int b, float* d) {
             VEC_STEREO_BUILDS(VecSubtractScaled)[b](d, y.data(), 11, 2);
         },
         [&](int i) { return x[i] - 2 * y[i]; }},
    };
    for (const Case& c : cases)
        ForEachKernelBuild([&](Build build) {
            const int b = int(build);
            SCOPED_TRACE(testing::Message() << c.name << " " << KernelBuildName(build));
            std::vector<float> data = x;
            c.run(b, data.data());
            for (int i = 0; i < count; ++i) EXPECT_EQ(data[i], c.expected(i)) << i;
        });
}

// Comparing bits with the reference means that these two kernels must round the product before
// adding or subtracting it. A build using a fused multiply-add rounds only once and could differ
// in the last bit.
TEST(VecStereoTests, ProductKernelsAgreeAcrossBuilds) {
    const int count = 67;
    const std::vector<float> x = RandomArray(count, 61);
    for (const ScalarBlendCase& c : {kScalarBlends[0], kScalarBlends[1]}) {
        std::vector<float> expected(count);
        for (int i = 0; i < count; ++i) expected[i] = c.reference(x[i], 0.3f, 0.7f);
        ForEachBuild(c.builds, [&](auto f) {
            std::vector<float> data = x;
            f(data.data(), count, 0.3f, 0.7f);
            EXPECT_TRUE(SameBits(data, expected)) << c.name;
        });
    }
}

// ---------------------------------------------------------------- all kernels

// Calls every kernel of this family with `count`, through build b (or the
// public pointers when b is -1), on arrays of at least 8 elements.
void RunEveryKernel(int b, int count, float* w, float* x, float* y, float* z, const float* gains) {
    // The kernels write only to w and x; y and z serve as sources throughout. The steps are not
    // zero, so the ramp kernels really ramp. To compare two runs, both must start from equal
    // arrays, as many calls work on what earlier ones left in w and x.
    const StereoParams p{0.8f, 0.01f, 0.3f, -0.02f, 0.7f, 0.01f, 0.5f};
    for (StereoKind kind : kStereoKinds) {
        RunStereo(kind, b, w, x, y, z, count, p, false, nullptr);
        RunStereo(kind, b, w, x, y, z, count, p, true, gains);
    }
    // Get() and the array elements must have the same pointer type for the conditional to compile.
    // As in RunStereo, a negative b never indexes the array.
    const auto pick = [b](const auto& pointer, auto builds) { return b < 0 ? pointer.Get() : builds[b]; };
    pick(VecSwap, VEC_STEREO_BUILDS(VecSwap))(w, x, count);
    pick(VecMovingAverage, VEC_STEREO_BUILDS(VecMovingAverage))(w, y, count, 3, true);
    pick(VecMultiplyGeometricRamp, VEC_STEREO_BUILDS(VecMultiplyGeometricRamp))(x, y, count, 0.5);
    pick(VecAddProduct, VEC_STEREO_BUILDS(VecAddProduct))(w, count, 2, 3);
    pick(VecSubtractProduct, VEC_STEREO_BUILDS(VecSubtractProduct))(x, count, 2, 0.5f);
    pick(VecSoftMax, VEC_STEREO_BUILDS(VecSoftMax))(w, count, 2, 0.5f);
    pick(VecSoftMin, VEC_STEREO_BUILDS(VecSoftMin))(x, count, 0, 0.5f);
    pick(VecScaleAroundOne, VEC_STEREO_BUILDS(VecScaleAroundOne))(w, z, count, 0.5f);
    pick(VecMultiplyAddB, VEC_STEREO_BUILDS(VecMultiplyAddB))(x, z, count, 0.5f);
    pick(VecSubtractScaled, VEC_STEREO_BUILDS(VecSubtractScaled))(w, z, count, 0.25f);
    pick(VecBlendMax, VEC_STEREO_BUILDS(VecBlendMax))(x, w, count, 0.5f);
    pick(VecBlendMin, VEC_STEREO_BUILDS(VecBlendMin))(w, x, count, 0.75f);
}

TEST(VecStereoTests, CountsOfZeroOrLessTouchNothing) {
    const std::vector<float> original = RandomArray(8, 71);
    for (int count : {0, -5})
        for (int b = -1; b < 3; ++b) {
            // The loop goes over the numbers directly, so it has to skip builds this processor
            // cannot run itself; calling one would end in an illegal instruction. The public
            // pointers, at -1, need no such check. The index also relies on kKernelBuilds having
            // the order of VEC_STEREO_BUILDS.
            if (b >= 0 && !YKernels::CanRun(kKernelBuilds[b])) continue;
            SCOPED_TRACE(testing::Message() << "count " << count << " build "
                                            << (b < 0 ? "pointer" : KernelBuildName(kKernelBuilds[b])));
            std::vector<float> w = original, x = original, y = original, z = original;
            // The original also serves as the gains. It is passed as const and is the reference
            // for the check that follows.
            RunEveryKernel(b, count, w.data(), x.data(), y.data(), z.data(), original.data());
            for (const std::vector<float>* array : {&w, &x, &y, &z}) EXPECT_TRUE(SameBits(*array, original));
        }
}

TEST(VecStereoTests, PublicPointersRunTheBuildOfThisProcessor) {
    const int chosen = int(YKernels::BuildForLevel(GetCPULevel()));
    const int count = 37;
    const std::vector<float> gains = RandomArray(count, 81, 0.0f, 2.0f);
    std::vector<std::vector<float>> viaPointer, viaBuild;
    // Four different seeds give four different arrays. The copy made next lets both runs start
    // from the same contents.
    for (int seed = 0; seed < 4; ++seed) viaPointer.push_back(RandomArray(count, 90 + seed));
    viaBuild = viaPointer;
    RunEveryKernel(-1, count, viaPointer[0].data(), viaPointer[1].data(), viaPointer[2].data(),
                   viaPointer[3].data(), gains.data());
    RunEveryKernel(chosen, count, viaBuild[0].data(), viaBuild[1].data(), viaBuild[2].data(),
                   viaBuild[3].data(), gains.data());
    // The tolerance leaves room for VecMultiplyAddB, whose public pointer may lead to a build of
    // VecMultiplyAdd while the numbered run calls the build under its own name.
    for (int a = 0; a < 4; ++a) EXPECT_TRUE(Near(viaPointer[a], viaBuild[a], 1e-6)) << "array " << a;

    // VecMultiplyAddB computes VecMultiplyAdd, and its wider builds are those
    // of VecMultiplyAdd.
    EXPECT_EQ(VecMultiplyAddB.Get(),
              YKernels::ChooseBuild(&YKernels::Sse2::VecMultiplyAddB, &YKernels::Avx2::VecMultiplyAdd,
                                    &YKernels::Avx512::VecMultiplyAdd));
}

} // namespace VecStereoTestsDetail
