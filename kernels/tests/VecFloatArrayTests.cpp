/*
 * Checks float array kernels in their SSE2, AVX2 and AVX-512 builds against scalar formulas and
 * hand-worked values. ForEachBuild hands each test a build index, which picks the function pointer
 * out of FLOAT_ARRAY_BUILDS, and a fused flag, which tells Fma whether the expected value rounds
 * once or twice. Kernels that map element i to element i go through CheckElementWise, which works
 * out the expected values from a copy of the inputs before the call and then compares bit
 * patterns. Kernels with other shapes (searches, ramps, decimation, complex pairs, channel sums)
 * have tests of their own. GuardedArrays supplies random inputs between guard elements, so a write
 * outside the array shows up after the call. The last test calls through the public names instead
 * of a chosen build.
 */
#include "kernels/VecFloatArray.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

#include "testing/YKernelBuildScope.h"

namespace VecFloatArrayTestsDetail {

using YKernels::Build;

// Counts that hit every stage of every build: none, single elements only,
// one narrow vector, whole vectors plus remainders, and both sides of the
// length from which the light kernels of the AVX2 build use 256-bit vectors.
constexpr int counts[] = {0, -5, 1, 3, 4, 5, 8, 12, 17, 31, 64, 67, 100, 511, 512, 519};

// The three builds of one kernel, in the order of kKernelBuilds.
#define FLOAT_ARRAY_BUILDS(name)                                                                             \
    (std::array{&YKernels::Sse2::name, &YKernels::Avx2::name, &YKernels::Avx512::name})

// Runs check(build index, fused) for every build this machine can run.
template <typename Check> void ForEachBuild(Check check) {
    // The enum value doubles as the index into FLOAT_ARRAY_BUILDS, so the order of that array and
    // of the enum must agree. The baseline build is the one treated as not fusing; the other two
    // are expected to round a multiply-add once.
    ForEachKernelBuild([&](Build build) { check(int(build), build != Build::Baseline); });
}

// a x b + c as the build under test rounds it.
float Fma(bool fused, float a, float b, float c) {
    // std::fmaf rounds once, after the addition, while a * b + c rounds the product and then the
    // sum. The two can differ in the last bit, which a bitwise comparison would report as a
    // failure.
    return fused ? std::fmaf(a, b, c) : a * b + c;
}

// Comparing bits is stricter than comparing floats: 0.0f and -0.0f differ here although they
// compare equal, and a NaN matches itself although it compares unequal. The copy through memcpy
// avoids reading a float object through an integer pointer.
uint32_t Bits(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

float FromBits(uint32_t bits) {
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// Arrays with guard elements on both sides, which must survive every call;
// the arrays start one float past a 64-byte boundary, so no access is aligned.
class GuardedArrays {
public:
    // One more than the 16 floats of a 512-bit vector, so a whole vector written just before or
    // just after the array still lands inside the guards.
    static constexpr int guard = 17;
    // A quiet NaN with a recognisable payload. If a kernel lets a guard element into its
    // arithmetic, the result becomes NaN and misses the expected value; an overwritten guard is
    // found by its bits.
    static constexpr uint32_t guardBits = 0x7FC0DEAD;

    // A negative n gives length 0, so each array is then just its two guard blocks side by side,
    // 34 elements. length is declared before storage and pointers, and the body relies on it being
    // set.
    GuardedArrays(int arrays, int n, std::mt19937& random) : length(n > 0 ? n : 0) {
        std::uniform_real_distribution<float> values(-4.0f, 4.0f);
        storage.resize(arrays);
        for (auto& a : storage) {
            // The vector gets its final size here, before its address is taken below. Resizing it
            // later would leave the entry in pointers dangling.
            a.assign(length + 2 * guard, FromBits(guardBits));
            for (int i = 0; i < length; ++i) a[guard + i] = values(random);
            pointers.push_back(a.data() + guard);
        }
    }

    // Index 0 of the returned pointer is the first element after the leading guard, so kernels and
    // references can both count from 0.
    float* operator[](int array) { return pointers[array]; }
    // The pointers lie in one contiguous list, which is also the shape the channel kernels take,
    // so All() + 1 is a channel list that skips array 0.
    float* const* All() { return pointers.data(); }

    void ExpectGuardsIntact() const {
        for (size_t a = 0; a < storage.size(); ++a)
            for (int i = 0; i < guard; ++i) {
                EXPECT_EQ(Bits(storage[a][i]), guardBits) << "array " << a << " before index 0";
                // The trailing guard starts at guard + length. With length 0 that is index 17, the
                // very element that operator[] points to, so a write to index 0 of an empty array
                // is caught.
                EXPECT_EQ(Bits(storage[a][guard + length + i]), guardBits)
                    << "array " << a << " after the end";
            }
    }

private:
    int length;
    std::vector<std::vector<float>> storage;
    std::vector<float*> pointers;
};

// Checks a kernel that maps element i of some arrays to element i of others.
// call(build, arrays, n) runs the build on the arrays; reference(fused, v)
// turns v (element i of every array before the call) into the values after.
// Every build must match the reference bit for bit, at every count.
template <typename F, size_t arrayCount, typename Call, typename Reference>
void CheckElementWise(const char* name, const std::array<F, 3>& kernel, Call call, Reference reference) {
    SCOPED_TRACE(name);
    ForEachBuild([&](int b, bool fused) {
        // Seeding inside the lambda gives each build the same inputs, so a failure in one build
        // can be compared with the results of another.
        std::mt19937 random(12345);
        for (int n : counts) {
            SCOPED_TRACE(n);
            GuardedArrays arrays(arrayCount, n, random);
            // Filled before the kernel runs, because a kernel working in place overwrites its own
            // inputs. For a count of 0 or below it is empty and the loops over n do nothing.
            std::vector<std::array<float, arrayCount>> expected(n > 0 ? n : 0);
            for (int i = 0; i < n; ++i) {
                // All the arrays are recorded, sources too. An element that the reference leaves
                // alone must therefore come back unchanged, so a kernel that scribbles on its
                // source fails.
                for (size_t a = 0; a < arrayCount; ++a) expected[i][a] = arrays[a][i];
                reference(fused, expected[i].data());
            }
            call(kernel[b], arrays.All(), n);
            // ASSERT_EQ returns from the enclosing lambda, so the first mismatch ends the checks
            // of this build while ForEachBuild can go on to the next one.
            for (int i = 0; i < n; ++i)
                for (size_t a = 0; a < arrayCount; ++a)
                    ASSERT_EQ(Bits(arrays[a][i]), Bits(expected[i][a]))
                        << "array " << a << " index " << i << ": " << arrays[a][i]
                        << " != " << expected[i][a];
            arrays.ExpectGuardsIntact();
        }
    });
}

// The call and reference lambdas go in the variable arguments, since their
// bodies may hold commas.
#define CHECK_FLOAT_ARRAY_ELEMENTS(name, arrayCount, ...)                                                    \
    CheckElementWise<decltype(&YKernels::Sse2::name), arrayCount>(#name, FLOAT_ARRAY_BUILDS(name),           \
                                                                  __VA_ARGS__)

// None of these kernels adds a product to anything, so no step can be fused and the references
// ignore the flag: one formula has to hold for all the builds.
TEST(VecFloatArrayTests, ElementMapsMatchTheScalarFormula) {
    constexpr float c = 0.375f, lo = -1.5f, hi = 2.5f;
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecNegate, 1, [](auto f, float* const* x, int n) { f(x[0], n); },
        [](bool, float* v) { v[0] = -v[0]; });
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecFrac, 2, [](auto f, float* const* x, int n) { f(x[0], x[1], n); },
        [](bool, float* v) { v[0] = v[1] - std::floor(v[1]); });
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecSubtractFromScalar, 2, [=](auto f, float* const* x, int n) { f(x[0], x[1], n, c); },
        [=](bool, float* v) { v[0] = c - v[1]; });
    // The upper bound is applied first and the lower one last, so lo wins if the bounds cross. The
    // edge value test further down depends on that same order.
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecClamp, 2, [=](auto f, float* const* x, int n) { f(x[0], x[1], n, lo, hi); },
        [=](bool, float* v) { v[0] = std::max(std::min(v[1], hi), lo); });
    // Squaring twice rounds twice. Multiplying by x three times in a row would round three times
    // and could end on a different last bit, so the grouping is part of what is checked.
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecPow4, 2, [](auto f, float* const* x, int n) { f(x[0], x[1], n); },
        [](bool, float* v) {
            const float q = v[1] * v[1];
            v[0] = q * q;
        });
    // Square roots of the magnitudes: every build rounds them correctly.
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecSquareRoot, 2,
        [](auto f, float* const* x, int n) {
            // The inputs lie between -4 and 4, so the call makes the source non-negative before
            // the kernel sees it. The reference has to make the same change to v[1], because the
            // source array is compared as well.
            for (int i = 0; i < n; ++i) x[1][i] = std::fabs(x[1][i]);
            f(x[0], x[1], n);
        },
        [](bool, float* v) {
            v[1] = std::fabs(v[1]);
            v[0] = std::sqrt(v[1]);
        });
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecAdd, 2, [](auto f, float* const* x, int n) { f(x[0], x[1], n); },
        [](bool, float* v) { v[0] += v[1]; });
    // In place: the destination is the source.
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecFrac, 1, [](auto f, float* const* x, int n) { f(x[0], x[0], n); },
        [](bool, float* v) { v[0] = v[0] - std::floor(v[0]); });
    // With one array as both destination and source the sum doubles each element, and the kernel
    // must read an element before storing over it.
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecAdd, 1, [](auto f, float* const* x, int n) { f(x[0], x[0], n); },
        [](bool, float* v) { v[0] += v[0]; });
}

// The flag matters where a product is added to something, as in VecMultiplyAdd and VecScaleOffset.
// In (x + c) * k the addition comes first, so nothing can be fused and the reference ignores the
// flag. The gain 1/3 has no exact float value, which makes most products inexact and lets a
// wrongly fused step show.
TEST(VecFloatArrayTests, GainsAndOffsetsFuseOnlyWhereTheWiderBuildsDo) {
    constexpr float c = -0.625f, k = 1.0f / 3.0f, lo = -0.75f, hi = 0.875f;
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecMultiplyAdd, 2, [=](auto f, float* const* x, int n) { f(x[0], x[1], n, k); },
        [=](bool fused, float* v) { v[0] = Fma(fused, v[1], k, v[0]); });
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecAddThenScale, 2, [=](auto f, float* const* x, int n) { f(x[0], x[1], n, c, k); },
        [=](bool, float* v) { v[0] = (v[1] + c) * k; });
    // The order is add, scale, then clamp. For x = 2 the scaled value is (2 - 0.625) / 3, about
    // 0.458, inside the bounds; for x = 4 it is 1.125, which the clamp cuts to 0.875.
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecAddScaleClamp, 2, [=](auto f, float* const* x, int n) { f(x[0], x[1], n, c, k, lo, hi); },
        [=](bool, float* v) { v[0] = std::max(std::min((v[1] + c) * k, hi), lo); });
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecScaleOffset, 2, [=](auto f, float* const* x, int n) { f(x[0], x[1], n, k, c); },
        [=](bool fused, float* v) { v[0] = Fma(fused, v[1], k, c); });
    // Destination and source are one array, so each result is x * k + x with both uses of x taken
    // from before the store.
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecMultiplyAdd, 1, [=](auto f, float* const* x, int n) { f(x[0], x[0], n, k); },
        [=](bool fused, float* v) { v[0] = Fma(fused, v[0], k, v[0]); });
}

// The product is rounded to a float before it is added to either output, in the wider builds too.
// A kernel that fused it into each sum could differ in the last bit, hence references that ignore
// the flag and go through p.
TEST(VecFloatArrayTests, TwoOutputKernelsRoundTheProductOnce) {
    constexpr float k = 0.3f;
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecScaleToTwo, 3, [=](auto f, float* const* x, int n) { f(x[0], x[1], x[2], n, k); },
        [=](bool, float* v) { v[0] = v[1] = v[2] * k; });
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecMultiplyAddToTwo, 3, [=](auto f, float* const* x, int n) { f(x[0], x[1], x[2], n, k); },
        [=](bool, float* v) {
            // Computed once and used for both sums, so both outputs receive the same rounded
            // product.
            const float p = v[2] * k;
            v[0] += p;
            v[1] += p;
        });
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecMultiplyToTwo, 4, [](auto f, float* const* x, int n) { f(x[0], x[1], x[2], x[3], n); },
        [](bool, float* v) { v[0] = v[1] = v[2] * v[3]; });
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecProductAddToTwo, 4, [](auto f, float* const* x, int n) { f(x[0], x[1], x[2], x[3], n); },
        [](bool, float* v) {
            const float p = v[2] * v[3];
            v[0] += p;
            v[1] += p;
        });
    // An output that is also the source: both outputs get the product of
    // the old source value.
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecMultiplyAddToTwo, 2, [=](auto f, float* const* x, int n) { f(x[0], x[1], x[0], n, k); },
        [=](bool, float* v) {
            // p has to be taken before v[0] changes. With v[0] = 1 and k = 0.3, both outputs grow
            // by 0.3; taking the product again after the first sum would add 0.39 to v[1].
            const float p = v[0] * k;
            v[0] += p;
            v[1] += p;
        });
    // Here the second output is also the first factor, so p must come from the value v[1] held
    // before the call.
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecProductAddToTwo, 3, [](auto f, float* const* x, int n) { f(x[0], x[1], x[1], x[2], n); },
        [](bool, float* v) {
            const float p = v[1] * v[2];
            v[0] += p;
            v[1] += p;
        });
}

TEST(VecFloatArrayTests, ProductsAndMixesFuseWithTheRoundedTerm) {
    constexpr float k = 0.7f, ka = -0.45f, kb = 1.3f;
    // The gain goes onto the first factor, and that rounded result is multiplied by the second.
    // Grouping it as v[1] * (k * v[2]) could round differently.
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecMultiply3, 3, [=](auto f, float* const* x, int n) { f(x[0], x[1], x[2], n, k); },
        [=](bool, float* v) { v[0] = (v[1] * k) * v[2]; });
    // The inner product v[1] * k is rounded on its own; the fused step is the multiplication by
    // v[2] together with the addition to v[0].
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecMultiplyAdd3, 3, [=](auto f, float* const* x, int n) { f(x[0], x[1], x[2], n, k); },
        [=](bool fused, float* v) { v[0] = Fma(fused, v[2], v[1] * k, v[0]); });
    // Which of the two products is fused matters for the last bit: the ka term is rounded first
    // and the kb term goes into the fused step. The in-place and per-element variants below keep
    // the same order.
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecMix2, 3, [=](auto f, float* const* x, int n) { f(x[0], x[1], x[2], n, ka, kb); },
        [=](bool fused, float* v) { v[0] = Fma(fused, v[2], kb, v[1] * ka); });
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecMix2InPlace, 2, [=](auto f, float* const* x, int n) { f(x[0], x[1], n, ka, kb); },
        [=](bool fused, float* v) { v[0] = Fma(fused, v[1], kb, v[0] * ka); });
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecMix2ByArrays, 4, [](auto f, float* const* x, int n) { f(x[0], x[1], n, x[2], x[3]); },
        [](bool fused, float* v) { v[0] = Fma(fused, v[1], v[3], v[0] * v[2]); });
    // Formula (b - a) * w + a, with the difference rounded before the multiply-add. For a = 1, b =
    // 3 and w = 0.25 it gives 2 * 0.25 + 1 = 1.5.
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecLerp, 4, [](auto f, float* const* x, int n) { f(x[0], x[1], x[2], n, x[3]); },
        [](bool fused, float* v) { v[0] = Fma(fused, v[2] - v[1], v[3], v[1]); });
    // The dry/wet call: b and d are the same wet array.
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecLerp, 3, [](auto f, float* const* x, int n) { f(x[0], x[1], x[0], n, x[2]); },
        [](bool fused, float* v) { v[0] = Fma(fused, v[0] - v[1], v[2], v[1]); });
}

TEST(VecFloatArrayTests, MidSideConversionsRoundTrip) {
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecToMidSideHalf, 4, [](auto f, float* const* x, int n) { f(x[0], x[1], x[2], x[3], n); },
        [](bool, float* v) {
            v[0] = (v[2] + v[3]) * 0.5f;
            v[1] = (v[2] - v[3]) * 0.5f;
        });
    // Both outputs are also the inputs, so the kernel must read both values before storing either
    // one.
    CHECK_FLOAT_ARRAY_ELEMENTS(
        VecFromMidSide, 2, [](auto f, float* const* x, int n) { f(x[0], x[1], x[0], x[1], n); },
        [](bool, float* v) {
            // Both results are formed before anything is stored. With mid 2 and side -1 they are 1
            // and 3; storing v[0] = 1 first would turn the second into 1 - (-1) = 2.
            const float l = v[0] + v[1], r = v[0] - v[1];
            v[0] = l;
            v[1] = r;
        });
    // A full round trip in place: 1 and 3 become (1 + 3) / 2 = 2 and (1 - 3) / 2 = -1, and then 2
    // - 1 = 1 and 2 + 1 = 3. These numbers are exact in binary, so equality is the right test.
    ForEachBuild([](int b, bool) {
        float left[] = {1.0f}, right[] = {3.0f};
        FLOAT_ARRAY_BUILDS(VecToMidSideHalf)[b](left, right, left, right, 1);
        EXPECT_EQ(left[0], 2.0f);
        EXPECT_EQ(right[0], -1.0f);
        FLOAT_ARRAY_BUILDS(VecFromMidSide)[b](left, right, left, right, 1);
        EXPECT_EQ(left[0], 1.0f);
        EXPECT_EQ(right[0], 3.0f);
    });
}

TEST(VecFloatArrayTests, AnyAbsAtLeastStopsAtTheFirstElementThatPasses) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // n is kept apart from the size of values so that a case can pass a count of 0 or -5 with a
    // loud element present; the answer must still be false.
    struct Case {
        std::vector<float> values;
        int n;
        float t;
        bool result;
    };
    // The bound is inclusive, and a comparison with NaN is false. So {NaN, NaN, 0} passes with
    // bound 0 thanks to its last element, three NaNs do not pass, and a NaN bound is not reached
    // by any value.
    const Case cases[] = {
        {{0.5f, -2.0f}, 2, 2.0f, true},
        {{0.5f, -1.999f}, 2, 2.0f, false},
        {{nan, nan, 0.0f}, 3, 0.0f, true},
        {{nan, nan, nan}, 3, 0.0f, false},
        {{1.0f, 5.0f}, 2, nan, false},
        {{9.0f}, 0, 1.0f, false},
        {{9.0f}, -5, 1.0f, false},
        {std::vector<float>(67, 0.25f), 67, 0.25f, true},
        {std::vector<float>(67, 0.1f), 67, 0.25f, false},
    };
    ForEachBuild([&](int b, bool) {
        for (const Case& c : cases)
            EXPECT_EQ(FLOAT_ARRAY_BUILDS(VecAnyAbsAtLeast)[b](c.values.data(), c.n, c.t), c.result)
                << c.n << " " << c.t;
        // One element at or just below the bound, at every place of the vector
        // groups and their tails; the elements past n are loud, so a read past
        // the end would pass.
        const auto kernel = FLOAT_ARRAY_BUILDS(VecAnyAbsAtLeast)[b];
        for (int n : counts) {
            if (n <= 0) continue;
            std::vector<float> values(size_t(n) + 16, 9.0f);
            std::fill_n(values.begin(), n, 0.5f);
            for (int p = 0; p < n; ++p) {
                // Two values exactly at the bound, one the closest float below it in magnitude,
                // and NaN. The expected result comes from the scalar comparison, which is true for
                // the first two and false for the others.
                for (const float v : {-3.0f, 3.0f, std::nextafter(-3.0f, 0.0f), nan}) {
                    values[size_t(p)] = v;
                    EXPECT_EQ(kernel(values.data(), n, 3.0f), std::fabs(v) >= 3.0f)
                        << n << " " << p << " " << v;
                }
                // Put back to a quiet value so that the next position is again the only element
                // that can decide the answer.
                values[size_t(p)] = 0.5f;
            }
        }
    });
}

TEST(VecFloatArrayTests, AllAbsWithinFailsOnAnyElementBeyondTheBoundOrNaN) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float t = 4.0f;
    // Values that must fail with bound 4: NaN of either sign, both infinities, the next float
    // above 4, and a large negative number that only the magnitude rules out.
    const float outside[] = {nan, -nan, inf, -inf, std::nextafter(t, inf), -1e30f};
    // The generator is shared, so the builds see different values. That does no harm, since the
    // expected answers hold for any values within 4.
    std::mt19937 random(11);
    ForEachBuild([&](int b, bool) {
        const auto kernel = FLOAT_ARRAY_BUILDS(VecAllAbsWithin)[b];
        for (int n : counts) {
            // Values within 4 between guards that are NaN: a read past either
            // end fails the check.
            GuardedArrays arrays(1, n, random);
            float* s = arrays[0];
            // With a count of 0 or below there is nothing to violate the bound, so the answer is
            // true.
            EXPECT_TRUE(kernel(s, n, t)) << n;
            // Every position meets every stage of the build.
            for (int p = 0; p < n; ++p) {
                const float kept = s[p];
                for (float x : outside) {
                    s[p] = x;
                    EXPECT_FALSE(kernel(s, n, t)) << n << " at " << p << ": " << x;
                }
                // The bound itself is allowed. Alternating the sign by position checks 4 and -4
                // without a second loop.
                s[p] = p % 2 ? -t : t;
                EXPECT_TRUE(kernel(s, n, t)) << n << " at " << p;
                // Restores the in-range value; otherwise a later check could fail because of this
                // position instead of its own.
                s[p] = kept;
            }
        }
        // Zero is not within a NaN bound or a negative one, so one element is enough to fail. With
        // count 0 the bound is not compared with anything and even NaN gives true.
        const float zero = 0.0f;
        EXPECT_FALSE(kernel(&zero, 1, nan));
        EXPECT_FALSE(kernel(&zero, 1, -1.0f));
        EXPECT_TRUE(kernel(&zero, 0, nan));
    });
}

TEST(VecFloatArrayTests, NegateFlipsOnlyTheSignBit) {
    // Both zeros, both infinities, quiet NaNs with a payload, the smallest subnormal and 1.0.
    // Computing 0 - x would turn 0 into 0 instead of -0, so the results are compared as bits.
    const uint32_t patterns[] = {0x00000000, 0x80000000, 0x7F800000, 0xFF800000,
                                 0x7FC01234, 0xFFC01234, 0x00000001, 0x3F800000};
    ForEachBuild([&](int b, bool) {
        std::vector<float> values;
        // Five rounds of the 8 patterns make 40 elements, so the patterns recur at several places
        // in the array. The i % 8 below relies on there being exactly 8.
        for (int r = 0; r < 5; ++r)
            for (uint32_t p : patterns) values.push_back(FromBits(p));
        const int n = int(values.size());
        FLOAT_ARRAY_BUILDS(VecNegate)[b](values.data(), n);
        for (int i = 0; i < n; ++i) EXPECT_EQ(Bits(values[i]), patterns[i % 8] ^ 0x80000000u) << i;
        // Flipping the sign bit twice must restore the original bits, NaN payloads included.
        FLOAT_ARRAY_BUILDS(VecNegate)[b](values.data(), n);
        for (int i = 0; i < n; ++i) EXPECT_EQ(Bits(values[i]), patterns[i % 8]) << i;
    });
}

TEST(VecFloatArrayTests, FracAndClampEdgeValues) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x, frac;
    };
    // The result is x - floor(x), so negative inputs give -0.25 - (-1) = 0.75. It can reach 1:
    // -1e-9 + 1 rounds to 1.0f. The two large values are whole numbers once stored as floats, so
    // their fraction is 0.
    const Case cases[] = {{-0.25f, 0.75f}, {3.0f, 0.0f},        {-1e-9f, 1.0f},      {2.5f, 0.5f},
                          {-3.0f, 0.0f},   {16777216.5f, 0.0f}, {-8388609.0f, 0.0f}, {0.999999f, 0.999999f}};
    ForEachBuild([&](int b, bool) {
        for (const Case& c : cases) {
            // Each value once in a long array and once alone, so every stage
            // of the build sees it.
            std::vector<float> in(37, c.x), out(37);
            FLOAT_ARRAY_BUILDS(VecFrac)[b](out.data(), in.data(), 37);
            for (float y : out) EXPECT_EQ(y, c.frac) << c.x;
        }
        const float special[] = {inf, -inf, std::numeric_limits<float>::quiet_NaN()};
        // The floor of an infinity is that infinity, and subtracting it from itself gives NaN; a
        // NaN input stays NaN.
        for (float x : special) {
            std::vector<float> in(19, x), out(19);
            FLOAT_ARRAY_BUILDS(VecFrac)[b](out.data(), in.data(), 19);
            for (float y : out) EXPECT_TRUE(std::isnan(y)) << x;
        }
        // The bounds are crossed on purpose, lo = 1 and hi = -1. For 5 the upper bound gives -1
        // and the lower bound then lifts it to 1; each input ends at 1 in this way.
        std::vector<float> in = {-5.0f, 0.0f, 5.0f, 1.0f, -1.0f}, out(5);
        FLOAT_ARRAY_BUILDS(VecClamp)[b](out.data(), in.data(), 5, 1.0f, -1.0f);
        for (float y : out) EXPECT_EQ(y, 1.0f);
        // Negative elements have no square root.
        std::vector<float> negative(19, -4.0f), roots(19);
        FLOAT_ARRAY_BUILDS(VecSquareRoot)[b](roots.data(), negative.data(), 19);
        for (float y : roots) EXPECT_TRUE(std::isnan(y));
    });
}

// The gain at index i is start + i * step, and the returned value is the gain at index n, one past
// the last element, ready to be the start of a following block.
TEST(VecFloatArrayTests, RampsFollowStartPlusIndexTimesStep) {
    ForEachBuild([](int b, bool fused) {
        float three[3];
        // Elements 1, 1.5 and 2 are written and 1 + 3 * 0.5 = 2.5 is returned, not the last value
        // written.
        EXPECT_EQ(FLOAT_ARRAY_BUILDS(VecFillRamp)[b](three, 3, 1.0, 0.5), 2.5);
        EXPECT_EQ(three[0], 1.0f);
        EXPECT_EQ(three[1], 1.5f);
        EXPECT_EQ(three[2], 2.0f);

        std::mt19937 random(7);
        for (int n : counts) {
            SCOPED_TRACE(n);
            const double start = 0.123456789, step = -0.0123456789;
            GuardedArrays arrays(4, n, random);
            // VecMultiplyAddRamp adds into arrays[3], so its old contents are needed for the
            // expected values. Arrays 0 and 1 take the output of the other two ramps and arrays[2]
            // is the shared source.
            std::vector<float> oldE(arrays[3], arrays[3] + std::max(n, 0));
            const double end = start + std::max(n, 0) * step;
            // The end value is held to 1e-12 instead of equality, which leaves a build room to
            // reach it by different double arithmetic. For n = -5 the expected end is the start.
            EXPECT_NEAR(FLOAT_ARRAY_BUILDS(VecFillRamp)[b](arrays[0], n, start, step), end, 1e-12);
            EXPECT_NEAR(FLOAT_ARRAY_BUILDS(VecMultiplyRamp)[b](arrays[1], arrays[2], n, start, step), end,
                        1e-12);
            FLOAT_ARRAY_BUILDS(VecMultiplyAddRamp)[b](arrays[3], arrays[2], n, start, step);
            for (int i = 0; i < n; ++i) {
                // The gain is worked out in double and rounded to float once. Adding a float step
                // again and again would drift over 519 elements.
                const float g = float(start + i * step), s = arrays[2][i];
                // Floats of magnitude 1 or more are at least 1.19e-7 apart, so for those gains a
                // tolerance of 1e-7 asks for the very same float.
                EXPECT_NEAR(arrays[0][i], g, 1e-7) << i;
                EXPECT_NEAR(arrays[1][i], g * s, 1e-6) << i;
                EXPECT_NEAR(arrays[3][i], Fma(fused, s, g, oldE[i]), 1e-6) << i;
            }
            if (n > 0) {
                EXPECT_EQ(arrays[0][0], float(start)) << "element 0 is the start value";
                EXPECT_EQ(arrays[1][0], float(start) * arrays[2][0]);
            }
            arrays.ExpectGuardsIntact();
        }
    });
}

// With nothing to process, the returned gain is the start itself, not start + n * step: for n = -5
// that would be 0.25 - 5. The element 42 must survive all four kernels.
TEST(VecFloatArrayTests, RampsOfZeroCountReturnTheStart) {
    ForEachBuild([](int b, bool) {
        float d[1] = {42.0f};
        const float s[1] = {1.0f};
        for (int n : {0, -5}) {
            EXPECT_EQ(FLOAT_ARRAY_BUILDS(VecFillRamp)[b](d, n, 0.25, 1.0), 0.25);
            EXPECT_EQ(FLOAT_ARRAY_BUILDS(VecMultiplyRamp)[b](d, s, n, 0.5, 1.0), 0.5);
            FLOAT_ARRAY_BUILDS(VecMultiplyAddRamp)[b](d, s, n, 0.5, 1.0);
            FLOAT_ARRAY_BUILDS(VecMix2Ramp)[b](d, s, s, n, 0.5, 1.0, 0.5, 1.0);
        }
        EXPECT_EQ(d[0], 42.0f);
    });
}

TEST(VecFloatArrayTests, MultiplyRampContinuesAcrossBlocksAndEndsAtTheTarget) {
    ForEachBuild([](int b, bool) {
        // A 100-element fade from 0.2 to 0.8 in blocks of 37, 37 and 26.
        std::vector<float> ones(100, 1.0f), gains(100);
        // The step is 0.006, so the block starts are 0.2, then 0.2 + 37 * 0.006 = 0.422, then
        // 0.644, and the last 26 elements lead to 0.8.
        const double g0 = 0.2, g1 = 0.8, step = (g1 - g0) / 100;
        double next = g0;
        for (int at = 0; at < 100; at += 37) {
            const int n = std::min(37, 100 - at);
            // The returned gain is passed on as the next start, which joins the blocks without a
            // jump. The source is all ones, so the output holds the gains themselves.
            next = FLOAT_ARRAY_BUILDS(VecMultiplyRamp)[b](gains.data() + at, ones.data() + at, n, next, step);
        }
        EXPECT_NEAR(next, g1, 1e-12);
        // Each gain is compared with one unbroken ramp over the 100 elements, so an error at a
        // block boundary would show.
        for (int i = 0; i < 100; ++i) EXPECT_NEAR(gains[i], g0 + i * step, 1e-6) << i;
        // Step 0 is a constant gain.
        std::vector<float> constant(67);
        FLOAT_ARRAY_BUILDS(VecMultiplyRamp)[b](constant.data(), ones.data(), 67, 0.3, 0.0);
        for (float g : constant) EXPECT_EQ(g, 0.3f);
    });
}

TEST(VecFloatArrayTests, Mix2RampMovesBothGains) {
    ForEachBuild([](int b, bool fused) {
        std::mt19937 random(3);
        for (int n : counts) {
            SCOPED_TRACE(n);
            GuardedArrays arrays(3, n, random);
            // The first gain falls as fast as the second rises. The ramps are not limited to 0..1:
            // at index 518 the expected gains are 1 - 5.18 = -4.18 and 5.18.
            const double gaStart = 1.0, gaStep = -0.01, gbStart = 0.0, gbStep = 0.01;
            FLOAT_ARRAY_BUILDS(VecMix2Ramp)
            [b](arrays[0], arrays[1], arrays[2], n, gaStart, gaStep, gbStart, gbStep);
            for (int i = 0; i < n; ++i) {
                const float ga = float(gaStart + i * gaStep), gb = float(gbStart + i * gbStep);
                EXPECT_NEAR(arrays[0][i], Fma(fused, arrays[2][i], gb, arrays[1][i] * ga), 1e-5) << i;
            }
            if (n > 0) {
                EXPECT_EQ(arrays[0][0], arrays[1][0]) << "ga 1 and gb 0 at element 0";
            }
            arrays.ExpectGuardsIntact();
        }
    });
}

TEST(VecFloatArrayTests, MixEdgeWeightsKeepOneSideExactly) {
    ForEachBuild([](int b, bool) {
        std::mt19937 random(11);
        GuardedArrays arrays(4, 67, random);
        std::vector<float> before(arrays[0], arrays[0] + 67);
        // Weight 1 for the destination and 0 for the other array: x * 1 + y * 0 is x exactly for
        // finite y.
        FLOAT_ARRAY_BUILDS(VecMix2InPlace)[b](arrays[0], arrays[1], 67, 1.0f, 0.0f);
        for (int i = 0; i < 67; ++i) EXPECT_EQ(arrays[0][i], before[i]) << i;
        std::vector<float> zeros(67, 0.0f), ones(67, 1.0f);
        FLOAT_ARRAY_BUILDS(VecLerp)[b](arrays[3], arrays[1], arrays[2], 67, zeros.data());
        for (int i = 0; i < 67; ++i) EXPECT_EQ(arrays[3][i], arrays[1][i]) << "w = 0 gives a, index " << i;
        // The weight 1 end is not exact, because (b - a) + a rounds twice. For values within 4 the
        // difference is off by at most about 2.4e-7 and the sum by about 1.2e-7, which stays under
        // the 4e-7 allowed.
        FLOAT_ARRAY_BUILDS(VecLerp)[b](arrays[3], arrays[1], arrays[2], 67, ones.data());
        for (int i = 0; i < 67; ++i)
            EXPECT_NEAR(arrays[3][i], arrays[2][i], 4e-7f) << "w = 1 gives b, index " << i;
    });
}

TEST(VecFloatArrayTests, SplitPairsIgnoresALastUnpairedValue) {
    ForEachBuild([](int b, bool) {
        const float s[] = {1, 2, 3, 4, 5};
        float d1[3] = {-1, -1, -1}, d2[3] = {-1, -1, -1};
        // The count is in source values, not pairs: 5 values make 2 pairs, so the third element of
        // each output keeps its -1 and the value 5 is dropped.
        FLOAT_ARRAY_BUILDS(VecSplitPairs)[b](d1, d2, s, 5);
        EXPECT_EQ(std::vector<float>(d1, d1 + 3), (std::vector<float>{1, 3, -1}));
        EXPECT_EQ(std::vector<float>(d2, d2 + 3), (std::vector<float>{2, 4, -1}));
        // One value makes no pair, so the outputs still hold the results of the call before.
        FLOAT_ARRAY_BUILDS(VecSplitPairs)[b](d1, d2, s, 1);
        EXPECT_EQ(d1[0], 1.0f);
        EXPECT_EQ(d2[0], 2.0f);

        // Random frames, bit patterns moved unchanged, guards intact.
        std::mt19937 random(5);
        for (int frames : {1, 3, 8, 17, 33, 67}) {
            for (int odd : {0, 1}) {
                const int n = 2 * frames + odd;
                GuardedArrays arrays(3, n, random);
                // Arithmetic on a signalling NaN would set its quiet bit. Comparing bits therefore
                // shows whether the kernel moves the data without computing on it.
                arrays[2][0] = FromBits(0x7FA00001); // a signalling NaN
                FLOAT_ARRAY_BUILDS(VecSplitPairs)[b](arrays[0], arrays[1], arrays[2], n);
                for (int p = 0; p < frames; ++p) {
                    ASSERT_EQ(Bits(arrays[0][p]), Bits(arrays[2][2 * p])) << n << " " << p;
                    ASSERT_EQ(Bits(arrays[1][p]), Bits(arrays[2][2 * p + 1])) << n << " " << p;
                }
                arrays.ExpectGuardsIntact();
            }
        }
    });
}

TEST(VecFloatArrayTests, DecimationTakesEveryStrideThElement) {
    ForEachBuild([](int b, bool) {
        const float ramp[] = {0, 1, 2, 3, 4, 5};
        float d[3] = {};
        FLOAT_ARRAY_BUILDS(VecDecimate)[b](d, ramp, 3, 2);
        EXPECT_EQ(std::vector<float>(d, d + 3), (std::vector<float>{0, 2, 4}));
        // Only two elements are written this time, 0 and 3; the 4 in the third place is left from
        // the previous call.
        FLOAT_ARRAY_BUILDS(VecDecimate)[b](d, ramp, 2, 3);
        EXPECT_EQ(std::vector<float>(d, d + 3), (std::vector<float>{0, 3, 4}));

        std::mt19937 random(9);
        std::uniform_real_distribution<float> values(-1.0f, 1.0f);
        for (int stride : {1, 2, 3, 4, 5, 8, 16, 32, 64, 100, 128, 256}) {
            for (int n : {-5, 0, 1, 7, 33}) {
                SCOPED_TRACE(testing::Message() << "stride " << stride << " n " << n);
                // The source holds exactly (n - 1) x stride + 1 elements.
                const int sourceLength = n > 0 ? (n - 1) * stride + 1 : 0;
                std::vector<float> source(sourceLength);
                for (float& x : source) x = values(random);
                for (bool add : {false, true}) {
                    // For a positive n the source is at least as long as the output, so the arrays
                    // get its length and the guard follows directly after the last source element
                    // a kernel may read. A kernel that picks a value from beyond it gets NaN and
                    // fails the comparison.
                    GuardedArrays arrays(2, std::max(n, sourceLength), random);
                    std::copy(source.begin(), source.end(), arrays[1]);
                    // Holds the old destination, which the adding variant builds on; the plain
                    // variant replaces it.
                    std::vector<float> expected(arrays[0], arrays[0] + std::max(n, 0));
                    for (int i = 0; i < n; ++i)
                        expected[i] = add ? expected[i] + source[i * stride] : source[i * stride];
                    (add ? FLOAT_ARRAY_BUILDS(VecDecimateAdd)[b]
                         : FLOAT_ARRAY_BUILDS(VecDecimate)[b])(arrays[0], arrays[1], n, stride);
                    for (int i = 0; i < n; ++i) ASSERT_EQ(arrays[0][i], expected[i]) << add << " " << i;
                    // In place: the destination is the source.
                    FLOAT_ARRAY_BUILDS(VecDecimate)[b](arrays[1], arrays[1], n, stride);
                    // Compared with the separate source vector, since the call has overwritten
                    // arrays[1]. Working in place is possible in ascending order because element i
                    // comes from index i * stride, which is never below i.
                    for (int i = 0; i < n; ++i)
                        ASSERT_EQ(arrays[1][i], source[i * stride]) << "in place " << i;
                    arrays.ExpectGuardsIntact();
                }
            }
        }
    });
}

// Computes a times the conjugate of b on interleaved real and imaginary parts. For (1 + 2i)(3 -
// 4i) the real part is 3 + 8 = 11 and the imaginary part 6 - 4 = 2.
TEST(VecFloatArrayTests, MultiplyConjugateOfComplexPairs) {
    ForEachBuild([](int b, bool fused) {
        struct Case {
            float ar, ai, br, bi, re, im;
        };
        for (const Case& c : {Case{1, 2, 3, 4, 11, 2}, Case{0, 1, 0, 1, 1, 0}}) {
            const float a[] = {c.ar, c.ai}, bb[] = {c.br, c.bi};
            float d[2];
            FLOAT_ARRAY_BUILDS(VecMultiplyConjugate)[b](d, a, bb, 1);
            EXPECT_EQ(d[0], c.re);
            EXPECT_EQ(d[1], c.im);
        }

        std::mt19937 random(13);
        for (int n : counts) {
            SCOPED_TRACE(n);
            // n counts complex pairs, so each array needs 2 * n floats.
            GuardedArrays arrays(4, 2 * std::max(n, 0), random);
            // power starts as a copy just to get its size; both elements of each pair are assigned
            // in the loop.
            std::vector<float> expected(arrays[0], arrays[0] + 2 * std::max(n, 0)), power = expected;
            for (int k = 0; k < n; ++k) {
                const float ar = arrays[1][2 * k], ai = arrays[1][2 * k + 1];
                const float br = arrays[2][2 * k], bi = arrays[2][2 * k + 1];
                // The product of the real parts is rounded first and the product of the imaginary
                // parts is fused onto it. In the next line the ai * br term is the fused one and
                // the rounded bi * ar is subtracted.
                expected[2 * k] = Fma(fused, bi, ai, br * ar);
                expected[2 * k + 1] = Fma(fused, br, ai, -(bi * ar));
                const float zr = arrays[3][2 * k], zi = arrays[3][2 * k + 1];
                power[2 * k] = Fma(fused, zi, zi, zr * zr);
                power[2 * k + 1] = Fma(fused, zr, zi, -(zi * zr));
            }
            FLOAT_ARRAY_BUILDS(VecMultiplyConjugate)[b](arrays[0], arrays[1], arrays[2], n);
            // The power spectrum call: one array as d, a and b.
            FLOAT_ARRAY_BUILDS(VecMultiplyConjugate)[b](arrays[3], arrays[3], arrays[3], n);
            for (int i = 0; i < 2 * n; ++i) {
                ASSERT_EQ(Bits(arrays[0][i]), Bits(expected[i])) << i;
                ASSERT_EQ(Bits(arrays[3][i]), Bits(power[i])) << i;
                // For z times its own conjugate the imaginary part is zr * zi - zi * zr. Without
                // fusing, both products round alike and cancel to 0. A fused build subtracts a
                // rounded product from an exact one, so the rounding error can remain.
                if (!fused && i % 2 == 1) {
                    ASSERT_EQ(arrays[3][i], 0.0f);
                }
            }
            arrays.ExpectGuardsIntact();
        }
    });
}

TEST(VecFloatArrayTests, SumSquaresOverChannels) {
    ForEachBuild([](int b, bool fused) {
        const float c0[] = {3}, c1[] = {4}, c2[] = {2}, minus3[] = {-3}, one[] = {1};
        struct Case {
            std::vector<const float*> channels;
            float scale, sum;
        };
        // Each expected sum is the squares added across channels at one index, times the scale.
        // The last case is (1 + 4 + 4 + 9) * 0.25 = 4.5.
        const Case cases[] = {{{minus3}, 1.0f, 9.0f},
                              {{c0, c1}, 1.0f, 25.0f},
                              {{one, c2, c2}, 1.0f, 9.0f},
                              {{c0, c1}, 0.5f, 12.5f},
                              {{one, c2, c2, c0}, 0.25f, 4.5f}};
        for (const Case& c : cases) {
            float d[1] = {};
            FLOAT_ARRAY_BUILDS(VecSumSquaresChannelsScaled)
            [b](d, c.channels.data(), int(c.channels.size()), 1, c.scale);
            EXPECT_EQ(d[0], c.sum) << c.channels.size();
            // A scale of 1 changes nothing, so these cases can also check the unscaled kernel
            // against the same sum. d is cleared first, or the earlier result could pass for a new
            // one.
            if (c.scale == 1.0f) {
                d[0] = 0;
                FLOAT_ARRAY_BUILDS(VecSumSquaresChannels)[b](d, c.channels.data(), int(c.channels.size()), 1);
                EXPECT_EQ(d[0], c.sum) << c.channels.size();
            }
        }

        std::mt19937 random(17);
        for (int channelCount : {1, 2, 3, 5}) {
            for (int n : counts) {
                SCOPED_TRACE(testing::Message() << channelCount << " channels, n " << n);
                GuardedArrays arrays(channelCount + 1, n, random);
                std::vector<float> expected(arrays[0], arrays[0] + std::max(n, 0)), scaled = expected;
                for (int i = 0; i < n; ++i) {
                    const float x0 = arrays[1][i];
                    float sum = x0 * x0;
                    // The rounding depends on the channel count. With exactly two channels the
                    // second square is fused onto the first; with three or more each square is
                    // rounded before it is added; with one channel neither branch runs.
                    if (channelCount == 2) sum = Fma(fused, arrays[2][i], arrays[2][i], sum);
                    for (int c = 1; channelCount > 2 && c < channelCount; ++c) {
                        const float square = arrays[c + 1][i] * arrays[c + 1][i];
                        sum += square;
                    }
                    expected[i] = sum;
                    // The scale is applied to the finished sum, as a rounding step of its own.
                    scaled[i] = sum * 0.3f;
                }
                // Skips array 0, which is the destination, so channel c is arrays[c + 1].
                const float* const* channels = arrays.All() + 1;
                // The unscaled kernel has to run first: the scaled one below writes over the first
                // channel, which both take as input.
                FLOAT_ARRAY_BUILDS(VecSumSquaresChannels)[b](arrays[0], channels, channelCount, n);
                for (int i = 0; i < n; ++i) ASSERT_EQ(arrays[0][i], expected[i]) << i;
                // In place over the first channel, scaled.
                FLOAT_ARRAY_BUILDS(VecSumSquaresChannelsScaled)
                [b](arrays[1], channels, channelCount, n, 0.3f);
                for (int i = 0; i < n; ++i) ASSERT_EQ(arrays[1][i], scaled[i]) << i;
                arrays.ExpectGuardsIntact();
            }
        }
    });
}

// A sum over no channels is 0, and it must be written, replacing the 5s. The channel list may be
// null in that case.
TEST(VecFloatArrayTests, SumSquaresWithoutChannelsWritesZeros) {
    ForEachBuild([](int b, bool) {
        std::vector<float> d(9, 5.0f);
        FLOAT_ARRAY_BUILDS(VecSumSquaresChannels)[b](d.data(), nullptr, 0, 9);
        for (float x : d) EXPECT_EQ(x, 0.0f);
    });
}

TEST(VecFloatArrayTests, CountZeroOrNegativeTouchesNothing) {
    // The element-wise checks above run counts 0 and -5 through every kernel
    // with guards; these are the kernels with other shapes.
    ForEachBuild([](int b, bool) {
        std::mt19937 random(1);
        for (int n : {0, -5}) {
            // With length 0 the pointers aim at the trailing guard, so a single stray write at
            // index 0 is enough to fail the check.
            GuardedArrays arrays(3, 0, random);
            // Three entries, because the channel counts below go up to 3; two arrays are enough to
            // fill them.
            const float* channels[] = {arrays[1], arrays[2], arrays[1]};
            FLOAT_ARRAY_BUILDS(VecSplitPairs)[b](arrays[0], arrays[1], arrays[2], n);
            FLOAT_ARRAY_BUILDS(VecDecimate)[b](arrays[0], arrays[1], n, 4);
            FLOAT_ARRAY_BUILDS(VecDecimateAdd)[b](arrays[0], arrays[1], n, 1);
            FLOAT_ARRAY_BUILDS(VecMultiplyConjugate)[b](arrays[0], arrays[1], arrays[2], n);
            for (int channelCount : {1, 2, 3}) {
                FLOAT_ARRAY_BUILDS(VecSumSquaresChannels)[b](arrays[0], channels, channelCount, n);
                FLOAT_ARRAY_BUILDS(VecSumSquaresChannelsScaled)
                [b](arrays[0], channels, channelCount, n, 2.0f);
            }
            arrays.ExpectGuardsIntact();
        }
    });
}

TEST(VecFloatArrayTests, PublicPointerRunsTheBuildOfThisProcessor) {
    const float s[] = {1, 2, 3, 4, 5};
    float d[] = {10, 20, 30, 40, 50};
    VecAdd(d, s, 5);
    EXPECT_EQ(std::vector<float>(d, d + 5), (std::vector<float>{11, 22, 33, 44, 55}));
    // The pointer held by the public VecAdd must be the one ChooseBuild picks when it is given the
    // same three builds.
    EXPECT_EQ(VecAdd.Get(), YKernels::ChooseBuild(&YKernels::Sse2::VecAdd, &YKernels::Avx2::VecAdd,
                                                  &YKernels::Avx512::VecAdd));
    // The public ramp passes its result through: it writes 1 and 3 and returns 1 + 2 * 2 = 5.
    double next = VecFillRamp(d, 2, 1.0, 2.0);
    EXPECT_EQ(next, 5.0);
    EXPECT_EQ(d[1], 3.0f);
}

#undef CHECK_FLOAT_ARRAY_ELEMENTS
#undef FLOAT_ARRAY_BUILDS

} // namespace VecFloatArrayTestsDetail
