/*
 * Runs the double-array kernels of each processor build against plain scalar formulas. One kernel
 * list macro generates both the members of a table and the function addresses that fill it;
 * ForEachBuild hands such a table to a test body once for each build the processor can run. A body
 * makes a source, lets the kernel write into a Guarded destination, compares the elements and then
 * looks at the guards. Most bodies also repeat the call in place and with counts of zero and
 * below. The last test calls the kernels by their public names instead, and then looks at which
 * build was stored.
 */
#include "kernels/VecDoubleArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "testing/YKernelBuildScope.h"

namespace VecDoubleArrayTestsDetail {

using YKernels::Build;

// The builds of every kernel, as one table per processor build.
struct Kernels {
    const char* name;
    Build build;
// Turns a list entry into a function pointer member with the kernel's own name and signature, so a
// test can write k.VecCubeDouble(...) for whichever build the table holds.
#define VEC_DOUBLE_MEMBER(name, R, params, args, ...) R(*name) params;
    YVEC_DOUBLE_ARRAY_KERNELS(VEC_DOUBLE_MEMBER, VEC_DOUBLE_MEMBER)
#undef VEC_DOUBLE_MEMBER
};

// Each of these expands to one address and a comma. TableOf fills the struct by position, so the
// addresses must come in the order of the members; using the same list for both keeps them in step
// when a kernel is added. The comma after the last address is allowed in a braced initializer.
#define VEC_DOUBLE_SSE2(name, R, params, args, ...) &YKernels::Sse2::name,
#define VEC_DOUBLE_AVX2(name, R, params, args, ...) &YKernels::Avx2::name,
#define VEC_DOUBLE_AVX512(name, R, params, args, ...) &YKernels::Avx512::name,

// The table of one build.
Kernels TableOf(Build build) {
    switch (build) {
    case Build::Avx512:
        return {KernelBuildName(build), build,
                YVEC_DOUBLE_ARRAY_KERNELS(VEC_DOUBLE_AVX512, VEC_DOUBLE_AVX512)};
    case Build::Avx2:
        return {KernelBuildName(build), build, YVEC_DOUBLE_ARRAY_KERNELS(VEC_DOUBLE_AVX2, VEC_DOUBLE_AVX2)};
    // Baseline lands here, and its table holds the SSE2 functions. The build value is kept in the
    // table as passed in, so a test can compare k.build with Build::Baseline.
    default:
        return {KernelBuildName(build), build, YVEC_DOUBLE_ARRAY_KERNELS(VEC_DOUBLE_SSE2, VEC_DOUBLE_SSE2)};
    }
}

// Runs body with the table of each build this processor can run.
template <typename Body> void ForEachBuild(Body body) {
    // The table is a temporary that lives until body returns, so a body may take it by reference
    // but must not keep that reference.
    ForEachKernelBuild([&](Build build) { body(TableOf(build)); });
}

// Counts around every step size of the three builds (4, 16, 32 elements;
// 2, 4, 8 and 16 pairs).
const int kCounts[] = {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 67, 100};
// Both sides of the length from which the light kernels of the AVX2 build use
// 256-bit registers, and of the one from which the AVX-512 build's
// element-wise kernels go back to 256-bit registers.
const int kNarrowEdgeCounts[] = {511, 512, 519, 2047, 2048, 2063};

// Exactly representable in binary, so the guard checks can compare with != and need no tolerance.
// It lies far from the results these tests expect, so a stray result is not mistaken for a guard.
constexpr double kGuard = -123456.75;
// Eight doubles are 64 bytes, the width of one 512-bit register, so a full register written just
// before or just after the destination still lands inside the vector.
constexpr int kGuardCount = 8;

// A destination with guard values on both sides, to catch stray writes.
class Guarded {
public:
    // A negative count is treated as zero and leaves the two guard runs side by side. A count of 3
    // allocates 19 values: guards at 0 to 7, the destination at 8 to 10, guards at 11 to 18.
    explicit Guarded(int count) : values(std::max(count, 0) + 2 * kGuardCount, kGuard) {}
    // With an empty destination this points at the first back guard, so even a single element
    // written there shows up.
    double* data() { return values.data() + kGuardCount; }
    double operator[](int i) const { return values[kGuardCount + i]; }
    // Checks the two ends in pairs, moving inward. With 19 values, i = 0 looks at 0 and 18, and i
    // = 7 looks at 7 and 11. The destination itself is not looked at.
    bool GuardsIntact() const {
        for (int i = 0; i < kGuardCount; ++i)
            if (values[i] != kGuard || values[values.size() - 1 - i] != kGuard) return false;
        return true;
    }
    // Stricter than GuardsIntact, as the middle must be unwritten too. Meant for calls that have
    // nothing to do.
    bool Untouched() const {
        for (double v : values)
            if (v != kGuard) return false;
        return true;
    }

private:
    std::vector<double> values;
};

// The same arguments give the same values within a run, so each build is tested on identical data.
// The distribution's algorithm is left to the standard library, so the values may differ between
// libraries; expected results must be computed from the source, not written down as constants.
std::vector<double> RandomValues(int count, double range, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-range, range);
    std::vector<double> values(std::max(count, 0));
    for (double& v : values) v = value(random);
    return values;
}

// Comparing bits tells 0.0 from -0.0 and one NaN from another, which == on doubles cannot do.
uint64_t Bits(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// True when the two arrays hold the same bit patterns.
bool SameBits(const double* a, const double* b, int count) {
    // The count test comes first because a negative count would turn into a huge size in the
    // multiplication.
    return count <= 0 || std::memcmp(a, b, sizeof(double) * count) == 0;
}

TEST(VecDoubleArrayTests, FillRampWritesTheRampAndReturnsTheNextValue) {
    ForEachBuild([&](const Kernels& k) {
        struct Case {
            int count;
            double start, step;
            std::vector<double> expected;
            double next;
        };
        std::vector<double> fortyValues;
        // Steps of 0.5 from 1.0 are exact in binary, so these cases can demand equality. The last
        // of the forty values is 20.5 and the returned next value is 21.0.
        for (int i = 0; i < 40; ++i) fortyValues.push_back(1.0 + 0.5 * i);
        for (const Case& c : {Case{3, 1.0, 0.5, {1.0, 1.5, 2.0}, 2.5}, Case{40, 1.0, 0.5, fortyValues, 21.0},
                              Case{0, 7.0, 1.0, {}, 7.0}, Case{-5, 7.0, 1.0, {}, 7.0}}) {
            // For counts of zero and below the kernel must return start unchanged, here 7.0, and
            // write nothing; the element loop is then skipped and the guard check covers the whole
            // buffer.
            Guarded dst(c.count);
            EXPECT_EQ(k.VecFillRampDouble(dst.data(), c.count, c.start, c.step), c.next) << k.name << c.count;
            for (int i = 0; i < c.count; ++i) EXPECT_EQ(dst[i], c.expected[i]) << k.name << " " << i;
            EXPECT_TRUE(dst.GuardsIntact()) << k.name << c.count;
        }
        // Inexact steps accumulate rounding by repeated addition, a few units
        // in the last place per element.
        for (int count : kCounts) {
            // 0.1 has no exact binary form, so a ramp built by addition drifts from the product
            // used as reference. Values stay below 7 in size, where neighbouring doubles are about
            // 9e-16 apart, so 1e-13 leaves room for roughly a hundred such steps.
            const double start = -3.25, step = 0.1;
            Guarded dst(count);
            const double next = k.VecFillRampDouble(dst.data(), count, start, step);
            for (int i = 0; i < count; ++i) EXPECT_NEAR(dst[i], start + i * step, 1e-13) << k.name << count;
            EXPECT_NEAR(next, start + count * step, 1e-13) << k.name << count;
            EXPECT_TRUE(dst.GuardsIntact()) << k.name << count;
        }
    });
}

TEST(VecDoubleArrayTests, ElementWiseKernelsMatchTheirFormulas) {
    using Kernel = std::function<void(const Kernels&, double*, const double*, int)>;
    struct Case {
        const char* name;
        // A wrapper that fixes the kernel's constants, so kernels with different parameter lists
        // can share one loop. The constants in it must match those in the reference beside it.
        Kernel kernel;
        double (*reference)(double);
        double tolerance; // absolute: the fused builds may differ in the last bits
    };
    // A tolerance of 0.0 demands equal values. That works for products alone and for a sum
    // followed by a product, where a fused multiply-add has nothing to merge, provided the
    // grouping matches: (x * x) * (x * x) may round differently from ((x * x) * x) * x. Scale
    // offset is a product followed by a sum, which a fused build rounds once and the reference
    // twice, hence 1e-14.
    const Case cases[] = {
        {"clamp",
         [](const Kernels& k, double* d, const double* s, int n) { k.VecClampDouble(d, s, n, -2.5, 4.0); },
         [](double x) { return std::max(std::min(x, 4.0), -2.5); }, 0.0},
        {"add then scale",
         [](const Kernels& k, double* d, const double* s, int n) {
             k.VecAddThenScaleDouble(d, s, n, 1.5, -0.3);
         },
         [](double x) { return (x + 1.5) * -0.3; }, 0.0},
        {"scale offset",
         [](const Kernels& k, double* d, const double* s, int n) {
             k.VecScaleOffsetDouble(d, s, n, 0.3, -1.7);
         },
         [](double x) { return x * 0.3 + -1.7; }, 1e-14},
        {"cube", [](const Kernels& k, double* d, const double* s, int n) { k.VecCubeDouble(d, s, n); },
         [](double x) { return (x * x) * x; }, 0.0},
        {"pow4", [](const Kernels& k, double* d, const double* s, int n) { k.VecPow4Double(d, s, n); },
         [](double x) { return (x * x) * (x * x); }, 0.0},
    };
    std::vector<int> counts(std::begin(kCounts), std::end(kCounts));
    counts.insert(counts.end(), std::begin(kNarrowEdgeCounts), std::end(kNarrowEdgeCounts));
    ForEachBuild([&](const Kernels& k) {
        for (const Case& c : cases) {
            for (int count : counts) {
                const std::vector<double> src = RandomValues(count, 8.0, 17 + count);
                Guarded dst(count);
                c.kernel(k, dst.data(), src.data(), count);
                for (int i = 0; i < count; ++i) {
                    const double expected = c.reference(src[i]);
                    EXPECT_NEAR(dst[i], expected, c.tolerance)
                        << k.name << " " << c.name << " count " << count << " at " << i;
                }
                EXPECT_TRUE(dst.GuardsIntact()) << k.name << " " << c.name << count;

                // Source and destination are the same array here, so a kernel that overwrites
                // elements before reading them would fail. The comparison is bit for bit even for
                // scale offset, because both results come from the same build.
                std::vector<double> inPlace = src;
                c.kernel(k, inPlace.data(), inPlace.data(), count);
                EXPECT_TRUE(SameBits(inPlace.data(), dst.data(), count)) << k.name << " " << c.name << count;
            }
            for (int count : {0, -5}) {
                Guarded dst(0);
                const double src[1] = {1.0};
                c.kernel(k, dst.data(), src, count);
                EXPECT_TRUE(dst.Untouched()) << k.name << " " << c.name << count;
            }
        }
    });
}

TEST(VecDoubleArrayTests, ClampAppliesHiFirst) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ForEachBuild([&](const Kernels& k) {
        struct Case {
            double x, lo, hi, expected;
        };
        // The result is min(x, hi) and then max with lo, so lo wins when the bounds are crossed.
        // With x = 0.5, lo = 1 and hi = 0 the first step gives 0 and the second gives 1.
        for (const Case& c : {Case{-2, 0, 1, 0}, Case{0.5, 0, 1, 0.5}, Case{7, 0, 1, 1}, Case{-2, 1, 0, 1},
                              Case{0.5, 1, 0, 1}, Case{7, 1, 0, 1}}) {
            // Every element the same, so both the vector body and the
            // remainder see the case.
            for (int count : {1, 5, 33, 67}) {
                std::vector<double> values(count, c.x);
                k.VecClampDouble(values.data(), values.data(), count, c.lo, c.hi);
                for (double v : values) EXPECT_EQ(v, c.expected) << k.name << " " << c.x << " " << count;
            }
        }
        // A NaN becomes hi in the SSE2 build and stays NaN in the others.
        std::vector<double> values(67, 0.5);
        // Of 67 elements, steps of 4, 16 or 32 all cover the first 64 and leave 3. Elements 0 and
        // 40 therefore go through the vector body and 66 through the remainder, and both must
        // treat a NaN alike.
        values[0] = values[40] = values[66] = nan;
        k.VecClampDouble(values.data(), values.data(), 67, 0.0, 0.25);
        for (int i : {0, 40, 66}) {
            if (k.build == Build::Baseline)
                EXPECT_EQ(values[i], 0.25) << i;
            else
                EXPECT_TRUE(std::isnan(values[i])) << k.name << " " << i;
        }
        // A neighbour of a NaN must still be clamped as usual, from 0.5 to 0.25.
        EXPECT_EQ(values[1], 0.25) << k.name;
    });
}

TEST(VecDoubleArrayTests, NormalizePairsScalesToUnitLengthAboveTheFloor) {
    ForEachBuild([&](const Kernels& k) {
        struct Case {
            double x, y, ex, ey;
        };
        // The third case shows the floor: 1e-6 becomes 0.1, as if divided by 1e-5 and not by its
        // own length. The floor also keeps the zero pair at zero, where dividing by its length
        // would give NaN.
        for (const Case& c : {Case{3, 4, 0.6, 0.8}, Case{0, 0, 0, 0}, Case{1e-6, 0, 0.1, 0},
                              Case{-5, 12, -5.0 / 13, 12.0 / 13}}) {
            // 7 pairs are all single in every build; 9 pairs run one vector
            // step in each and leave a remainder.
            for (int pairs : {1, 7, 9, 17}) {
                std::vector<double> src;
                for (int p = 0; p < pairs; ++p) src.insert(src.end(), {c.x, c.y});
                Guarded dst(2 * pairs);
                // The return value counts doubles, not pairs.
                EXPECT_EQ(k.VecNormalizePairsDouble(dst.data(), src.data(), pairs), 2 * pairs);
                for (int p = 0; p < pairs; ++p) {
                    EXPECT_DOUBLE_EQ(dst[2 * p], c.ex) << k.name << " " << c.x << "," << c.y << " pair " << p;
                    EXPECT_DOUBLE_EQ(dst[2 * p + 1], c.ey)
                        << k.name << " " << c.x << "," << c.y << " pair " << p;
                }
                EXPECT_TRUE(dst.GuardsIntact()) << k.name << pairs;
            }
        }
        for (int pairs : kCounts) {
            const std::vector<double> src = RandomValues(2 * pairs, 50.0, 5 + pairs);
            Guarded dst(2 * pairs);
            k.VecNormalizePairsDouble(dst.data(), src.data(), pairs);
            for (int p = 0; p < pairs; ++p) {
                // This reference has no floor, so it holds only for pairs longer than the floor.
                // Normalized elements are at most 1 in size, which is why the tolerance can be as
                // tight as 1e-15.
                const double x = src[2 * p], y = src[2 * p + 1], r = 1.0 / std::sqrt(x * x + y * y);
                EXPECT_NEAR(dst[2 * p], x * r, 1e-15) << k.name << pairs;
                EXPECT_NEAR(dst[2 * p + 1], y * r, 1e-15) << k.name << pairs;
            }
            EXPECT_TRUE(dst.GuardsIntact()) << k.name << pairs;
            std::vector<double> inPlace = src;
            EXPECT_EQ(k.VecNormalizePairsDouble(inPlace.data(), inPlace.data(), pairs), 2 * pairs);
            EXPECT_TRUE(SameBits(inPlace.data(), dst.data(), 2 * pairs)) << k.name << pairs;
        }
        for (int pairs : {0, -5}) {
            Guarded dst(0);
            // The null source requires the kernel to return before reading anything. The result is
            // still twice the count, so -5 pairs give -10.
            EXPECT_EQ(k.VecNormalizePairsDouble(dst.data(), nullptr, pairs), 2 * pairs);
            EXPECT_TRUE(dst.Untouched()) << k.name;
        }
    });
}

TEST(VecDoubleArrayTests, ToggleSignOffsetTurnsPairsByAQuarterOnTheBits) {
    const double infinity = std::numeric_limits<double>::infinity();
    double payloadNaN;
    const uint64_t payloadBits = 0x7FF8000000000123ull;
    // Copying the bytes sets the exact pattern, so the test can follow the payload through the
    // kernel.
    std::memcpy(&payloadNaN, &payloadBits, sizeof payloadNaN);
    ForEachBuild([&](const Kernels& k) {
        struct Case {
            double x, y, ex, ey;
        };
        // A pair (x, y) becomes (-y, x), with the negation done by flipping the sign bit: 0.0
        // turns into -0.0 and -0.0 into 0.0. In the NaN case ex is a placeholder that is not
        // compared.
        for (const Case& c : {Case{1, 2, -2, 1}, Case{0.0, 0.0, -0.0, 0.0}, Case{3, -0.0, 0.0, 3},
                              Case{-infinity, infinity, -infinity, -infinity}, Case{5, payloadNaN, 0, 5}}) {
            for (int pairs : {1, 3, 16, 17, 35}) {
                std::vector<double> src;
                for (int p = 0; p < pairs; ++p) src.insert(src.end(), {c.x, c.y});
                Guarded dst(2 * pairs);
                EXPECT_EQ(k.VecToggleSignOffset64(dst.data(), src.data(), pairs), 2 * pairs);
                // For the NaN the payload must survive and only the top bit change, so the
                // expected pattern is built from the integer and not by negating a double.
                const uint64_t expectedFront = std::isnan(c.y) ? payloadBits ^ (1ull << 63) : Bits(c.ex);
                for (int p = 0; p < pairs; ++p) {
                    EXPECT_EQ(Bits(dst[2 * p]), expectedFront)
                        << k.name << " " << c.x << "," << c.y << " " << p;
                    EXPECT_EQ(Bits(dst[2 * p + 1]), Bits(c.ey))
                        << k.name << " " << c.x << "," << c.y << " " << p;
                }
                EXPECT_TRUE(dst.GuardsIntact()) << k.name << pairs;
            }
        }
        for (int pairs : kCounts) {
            const std::vector<double> src = RandomValues(2 * pairs, 10.0, 9 + pairs);
            Guarded dst(2 * pairs);
            k.VecToggleSignOffset64(dst.data(), src.data(), pairs);
            for (int p = 0; p < pairs; ++p) {
                EXPECT_EQ(dst[2 * p], -src[2 * p + 1]) << k.name << pairs;
                EXPECT_EQ(dst[2 * p + 1], src[2 * p]) << k.name << pairs;
            }
            EXPECT_TRUE(dst.GuardsIntact()) << k.name << pairs;
            // In place gives the same; a second turn negates both elements.
            std::vector<double> twice = src;
            k.VecToggleSignOffset64(twice.data(), twice.data(), pairs);
            EXPECT_TRUE(SameBits(twice.data(), dst.data(), 2 * pairs)) << k.name << pairs;
            // The first turn gives (-y, x) and the second (-x, -y), so every element ends up as
            // its source negated.
            k.VecToggleSignOffset64(twice.data(), twice.data(), pairs);
            for (int i = 0; i < 2 * pairs; ++i) EXPECT_EQ(twice[i], -src[i]) << k.name << pairs;
        }
        for (int pairs : {0, -5}) {
            Guarded dst(0);
            EXPECT_EQ(k.VecToggleSignOffset64(dst.data(), nullptr, pairs), 2 * pairs);
            EXPECT_TRUE(dst.Untouched()) << k.name;
        }
    });
}

TEST(VecDoubleArrayTests, PublicPointersRunABuild) {
    const double src[4] = {-2, 3, 0.5, 1};
    double dst[4];
    // This call has to come before VecCubeDouble.Get() at the end, which expects a build to be
    // stored already. The inputs are small values with exact results, so equality holds whichever
    // build is chosen: (3 + 1) * 2 is 8, and 3 * 2 + 1 is 7.
    VecCubeDouble(dst, src, 4);
    EXPECT_EQ(dst[0], -8);
    VecPow4Double(dst, src, 4);
    EXPECT_EQ(dst[0], 16);
    EXPECT_EQ(VecFillRampDouble(dst, 4, 1.0, 0.5), 3.0);
    VecClampDouble(dst, src, 4, 0.0, 1.0);
    EXPECT_EQ(dst[0], 0.0);
    VecAddThenScaleDouble(dst, src, 4, 1.0, 2.0);
    EXPECT_EQ(dst[1], 8.0);
    VecScaleOffsetDouble(dst, src, 4, 2.0, 1.0);
    EXPECT_EQ(dst[1], 7.0);
    const double pair[2] = {3, 4};
    EXPECT_EQ(VecNormalizePairsDouble(dst, pair, 1), 2);
    EXPECT_DOUBLE_EQ(dst[0], 0.6);
    EXPECT_EQ(VecToggleSignOffset64(dst, pair, 1), 2);
    EXPECT_EQ(dst[0], -4);
    // The first call stored a build in place of the dispatcher.
    const auto chosen = VecCubeDouble.Get();
    // Which build is stored depends on the processor, so any of the three is accepted; a pointer
    // still aimed at the dispatcher would match none of them.
    EXPECT_TRUE(chosen == &YKernels::Sse2::VecCubeDouble || chosen == &YKernels::Avx2::VecCubeDouble ||
                chosen == &YKernels::Avx512::VecCubeDouble);
}

} // namespace VecDoubleArrayTestsDetail
