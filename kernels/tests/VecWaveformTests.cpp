/*
 * Checks the wave shaping and oscillator kernels against double precision formulas, against
 * hand-computed values and against each other. WaveTable supplies the periodic input and Read, the
 * reference interpolation, on which Reference builds the formula of each shape type. Most tests
 * run their body through ForEachKernelBuild, so the same data meets the builds in turn, and write
 * into a Guarded array whose margins reveal stray writes. The oscillator tests rebuild the 32-bit
 * phase accumulator with Accumulator and derive the expected samples and returned phases from it.
 * The last test compares GenerateWaveform with the kernels it should be equivalent to.
 */
#include "kernels/VecWaveform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "testing/YKernelBuildScope.h"

namespace VecWaveformTestsDetail {

// Must stay a power of two: Read wraps positions with the mask kTableSize - 1. The oscillator test
// also relies on 8192 being 2^13 when it takes the entry from the top 13 bits of a 32-bit phase.
constexpr int kTableSize = 8192;
constexpr double kPi = 3.141592653589793;
// Exactly representable as a float and far outside the range of the waves, so == detects a changed
// guard. NaN would not do, as it compares unequal to itself.
constexpr float kGuard = -12345.75f;
constexpr int kGuardCount = 8;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A periodic wave table with its guard entries, and the reference reads in
// double precision from the formulas.
class WaveTable {
public:
    // Entry i lives at storage[i + 1], leaving one guard entry before the period and two after it,
    // which is what a cubic read needs around its interval.
    explicit WaveTable(const std::function<double(int)>& value) : storage(kTableSize + 3) {
        for (int i = 0; i < kTableSize; ++i) storage[size_t(i) + 1] = float(value(i));
        // Entry -1 repeats entry 8191, and entries 8192 and 8193 repeat entries 0 and 1. The loop
        // has to fill the period first.
        storage[0] = storage[kTableSize];
        storage[kTableSize + 1] = storage[1];
        storage[kTableSize + 2] = storage[2];
        // Points into this object's own storage, so the vector must not be resized afterwards. A
        // memberwise copy would still point at the source's buffer; the factories below avoid that
        // by returning the temporary directly, which constructs it in place.
        pointer = storage.data() + 1;
    }
    // The kernels take the address of the table pointer, not the table itself. It is valid as long
    // as this object lives.
    const float* const* Holder() const { return &pointer; }
    // Accepts -1 to kTableSize + 1, the guard entries included.
    double At(int i) const { return storage[size_t(i) + 1]; }
    // Guard entries held at the edge values instead of the periodic ones, as
    // an owner that does not interpolate across the period writes them.
    void HoldEdges() {
        // Entry -1 becomes entry 0, and both entries after the period become entry 8191. A read
        // that relied on the guards to wrap would now flatten out at the end of the period.
        storage[0] = storage[1];
        storage[kTableSize + 1] = storage[kTableSize + 2] = storage[kTableSize];
    }

    // Reference read at a phase counted in periods. The position is truncated toward zero, so for
    // a negative phase the fraction is zero or negative. Phase -0.25 gives position -2048, which
    // the mask turns into entry 6144, the entry at 0.75.
    double Read(double phase, bool cubic) const {
        const double s = phase * kTableSize;
        // Has to come before the range test, whose negated comparison is also true for NaN and
        // would return entry 0.
        if (std::isnan(s)) return s;
        // Positions of 2^31 and beyond, infinities included, read entry 0. This also keeps the
        // integer conversion below in range.
        if (!(std::fabs(s) < 2147483648.0)) return At(0);
        const double k = std::trunc(s);
        const double f = s - k;
        // Masking a negative two's complement integer gives its remainder in 0..8191, where %
        // would give a negative index.
        const int j = int(int64_t(k) & (kTableSize - 1));
        // With j in 0..8191 the neighbours reach from -1 to 8193, exactly the span of the guard
        // entries.
        const double pm1 = At(j - 1), p0 = At(j), p1 = At(j + 1), p2 = At(j + 2);
        if (!cubic) return p0 + f * (p1 - p0);
        // Catmull-Rom coefficients: c1 is the slope at p0, and c1 + c2 + c3 equals p1 - p0, so the
        // curve passes through p0 at f = 0 and p1 at f = 1.
        const double c1 = 0.5 * (p1 - pm1);
        const double c2 = pm1 - 2.5 * p0 + 2 * p1 - 0.5 * p2;
        const double c3 = 0.5 * (3 * (p0 - p1) + p2 - pm1);
        return p0 + f * (c1 + f * (c2 + f * c3));
    }

private:
    std::vector<float> storage;
    const float* pointer;
};

// A smooth wave with a second harmonic of its own phase, values within -1..1.
WaveTable SmoothWave() {
    return WaveTable([](int i) {
        const double a = 2 * kPi * i / kTableSize;
        return 0.75 * std::sin(a) + 0.2 * std::sin(3 * a + 0.4);
    });
}

// T(v) = frac(v): the linear read returns the phase it reads at.
WaveTable PhaseWave() {
    // Entry 8191 holds 8191/8192 and is followed by the wrapped 0, so inside the last interval the
    // linear read falls back toward 0 instead of rising to 1.
    return WaveTable([](int i) { return double(i) / kTableSize; });
}

// Interpolating between equal entries gives c at any finite phase, which isolates the part of a
// formula that works on the value read.
WaveTable ConstantWave(double c) {
    return WaveTable([c](int) { return c; });
}

// An output array with guard values on both sides, to catch stray writes.
class Guarded {
public:
    // The output area is filled with the guard value too, so Untouched can tell that nothing at
    // all was written. A negative count leaves just the two margins.
    explicit Guarded(int count) : values(size_t(std::max(count, 0) + 2 * kGuardCount), kGuard) {}
    float* data() { return values.data() + kGuardCount; }
    float operator[](int i) const { return values[size_t(kGuardCount + i)]; }
    bool GuardsIntact() const {
        // One index walks inward from both ends, checking the eight floats on each side of the
        // output.
        for (int i = 0; i < kGuardCount; ++i)
            if (values[size_t(i)] != kGuard || values[values.size() - 1 - size_t(i)] != kGuard) return false;
        return true;
    }
    bool Untouched() const {
        return std::all_of(values.begin(), values.end(), [](float v) { return v == kGuard; });
    }

private:
    std::vector<float> values;
};

// NaN passes through, since both comparisons with it are false. Callers that want a number for NaN
// must test for it first.
double Clamp(double v, double lo, double hi) {
    return std::max(std::min(v, hi), lo);
}

// A base slightly below 0, as 1 - x becomes when x is nudged above 1, counts as 0. std::pow would
// return NaN for a negative base with a fractional exponent.
double PowerOf(double b, double e) {
    return std::pow(std::max(b, 0.0), e);
}

// Rises from 0 to 1 over the first quarter, stays at 1 and falls back over the last quarter. At x
// = 0.125 the cosine is 0 and the factor is 0.5.
double QuarterTaper(double x) {
    return (x < 0.25 || x > 0.75) ? 0.5 - 0.5 * std::cos(4 * kPi * x) : 1.0;
}

// One raised cosine over the whole period: 0 at both ends, 0.5 at x = 0.25 and 1 in the middle.
double Hann(double x) {
    return 0.5 - 0.5 * std::cos(2 * kPi * x);
}

// Shape type `type` at phase x and parameter p, from the formulas.
double Reference(const WaveTable& table, int type, double x, double p, bool cubic) {
    const auto T = [&](double v) { return table.Read(v, cubic); };
    const double A = T(x);
    // Runs from 0.01 to 0.99 for p in 0..1, so neither g98 nor 1 - g98 is a zero divisor at the
    // ends.
    const double g98 = 0.98 * p + 0.01;
    // Exponent 1 at p = 0.5 and 8 at both p = 0 and p = 1. The types that use it choose the
    // direction of the bend by testing p >= 0.5.
    const double k8 = std::pow(8.0, std::fabs(2 * p - 1));
    const double level = 2 * p - 1;
    // Turns a wave value in -1..1 into a phase in 0..1 and limits values outside that range.
    const auto feedback = [](double v) { return Clamp(0.5 * v + 0.5, 0, 1); };
    switch (type) {
    case 0:
        return A;
    case 1:
        // Moves the middle of the wave to x = g98 by stretching one half and squeezing the other.
        // With x and p at 0.25, g98 is 0.255 and the phase 0.5 * 0.25 / 0.255 = 0.490196.
        return T(x <= g98 ? 0.5 * x / g98 : 0.5 + 0.5 * (x - g98) / (1 - g98));
    case 2:
        return T(p >= 0.5 ? PowerOf(x, k8) : std::max(1 - PowerOf(1 - x, k8), 0.0));
    case 3: {
        // The whole wave is squeezed into 0..g, and from there on the read rests at phase 0. At p
        // = 1, g is 1 and the wave is unchanged.
        const double g = 0.99 * p + 0.01;
        return T(x <= g ? x / g : 0);
    }
    case 4:
        // 1 to 16 periods as p goes from 0 to 1. For x = 0.3 and p = 1 the phase is 4.8, which the
        // table read wraps to 0.8.
        return T(x * (1 + 15 * p));
    case 5:
        return T(x * (1 + 15 * p)) * QuarterTaper(x);
    case 6:
        return T(x * (1 + 15 * p)) * Hann(x);
    case 7:
        return A * std::sin(2 * kPi * x * (1 + 15 * p));
    case 8:
        // A sweep: the phase advances at the rate 1 + 30 * p * x, so it speeds up along the
        // period. For x = 0.5 and p = 1 the phase is 4.25, read at 0.25.
        return T(x + 15 * p * x * x);
    case 9:
        return T(x + 15 * p * x * x) * QuarterTaper(x);
    case 10:
        return T(x + 15 * p * x * x) * Hann(x);
    case 11: {
        // The exponent runs from exp(-4) to exp(4) and is 1 at p = 0.5. The two halves of the
        // curve mirror each other about the point (0.5, 0.5).
        const double e = std::exp(8 * p - 4);
        return T(x <= 0.5 ? 0.5 * PowerOf(2 * x, e) : std::min(1 - 0.5 * PowerOf(2 - 2 * x, e), 1.0));
    }
    case 12:
        return T(x + p);
    case 13:
        // Two full periods, the first over 0..g98 and the second over the rest. For x = 0.75 and p
        // = 0.5 the second gives -0.25 / 0.5 + 1 = 0.5.
        return T(x < g98 ? x / g98 : (x - 1) / (1 - g98) + 1);
    case 14: {
        // a is 1 at both ends of the period and 0 in the middle, so the bent phase runs backward
        // and then forward. For x = 0.25 and p = 0, a is 0.5 and the phase 0.5 * 0.49 / 0.99 + 0.5
        // = 0.747475.
        const double a = std::fabs(2 * x - 1);
        return T(a <= g98 ? 0.5 * a / g98 : 0.5 * (a - g98) / (1 - g98) + 0.5);
    }
    case 15: {
        const double a = std::fabs(2 * x - 1);
        return T(p >= 0.5 ? std::min(PowerOf(a, k8), 1.0) : std::max(1 - PowerOf(1 - a, k8), 0.0));
    }
    case 16:
        // At x equal to p the mirrored branch applies: 0.25 and 0.25 read at 0.75.
        return T(x < p ? x : std::max(1 - x, 0.0));
    case 17:
        return A + (T(std::max(1 - x, 0.0)) - A) * p;
    case 18:
        // Equality keeps the sign here, unlike type 16, where it selects the second branch.
        return p >= x ? A : -A;
    case 19:
        // Values from level upward are turned over within level..1: level itself becomes 1, and 1
        // becomes level. With p = 0.5 a value of 0.25 becomes 0.75.
        return A >= level ? 2 * p - A : A;
    case 20:
        return std::max(level, A);
    case 21:
        // The comparison is strict, so a value whose magnitude equals p passes unchanged.
        return std::fabs(A) < p ? 0 : A;
    case 22:
        // The exponent runs from 1/20 to 20. The power is taken of the magnitude and the sign put
        // back, as a negative base would give NaN.
        return std::copysign(std::pow(std::fabs(A), std::pow(20.0, level)), A);
    case 23: {
        // Holds the phase in a = 2 to 102 steps per period. For x = 0.7 and p = 0, floor(1.4) / 2
        // gives 0.5.
        const double a = 100 * p * p + 2;
        return T(std::floor(x * a) / a);
    }
    case 24:
        return A * T(x + p);
    case 25:
        return A * (1 - p * (1 - T(std::max(1 - x, 0.0))));
    case 26:
        return A + (T(feedback(A)) - A) * p;
    case 27:
        return A + (T(feedback(T(feedback(A)))) - A) * p;
    case 28: {
        // The value drives the phase over 0..2g, which is 1 period at p = 0 and 17 at p = 1. A
        // value of 0.5 at p = 1 gives 1.5 * 8.5 = 12.75, read at 0.75.
        const double g = 8 * p * p + 0.5;
        return T((Clamp(A, -1, 1) + 1) * g);
    }
    case 29: {
        // The same drive applied twice, with g at most 2.5. On the phase wave, 0.5 at p = 1 gives
        // 3.75, read as 0.75, then 1.75 * 2.5 = 4.375, read as 0.375.
        const double g = 2 * p * p + 0.5;
        const double u = T((Clamp(A, -1, 1) + 1) * g);
        return T((Clamp(u, -1, 1) + 1) * g);
    }
    default:
        // No comparison with NaN succeeds, so a shape type added without a formula here fails its
        // test instead of passing unnoticed.
        return std::numeric_limits<double>::quiet_NaN();
    }
}

// Absolute tolerance of a type against the reference: the power types and
// the wave-driven phases pass rounding on to the values read.
double Tolerance(int type) {
    switch (type) {
    case 2:
    case 11:
    case 15:
    case 22:
    case 28:
    case 29:
        return 1e-3;
    default:
        return 1e-4;
    }
}

// Close to the reference at (x, p), or, where a step or branch of the formula
// lies within rounding of the inputs, to the reference at inputs moved by
// that rounding.
::testing::AssertionResult MatchesReference(const WaveTable& table, int type, float got, float x, float p,
                                            bool cubic) {
    const double tolerance = Tolerance(type);
    const double expected = Reference(table, type, x, p, cubic);
    if (std::fabs(got - expected) <= tolerance) return ::testing::AssertionSuccess();
    // Relative shift, about 17 times the spacing of floats at 1. It lets a sample beside a jump
    // match the value on the other side, while errors elsewhere still fail.
    constexpr double e = 2e-6;
    // Moves one input at a time, up and then down. A NaN result fails all of these comparisons and
    // is reported.
    for (const auto& [dx, dp] : {std::pair{1 + e, 1.0}, {1 - e, 1.0}, {1.0, 1 + e}, {1.0, 1 - e}})
        if (std::fabs(got - Reference(table, type, x * dx, p * dp, cubic)) <= tolerance)
            return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << got << " where " << expected << " was expected at x " << x << ", p " << p;
}

// The same seed repeats the same values, so tests can recreate an input from its seed. Rounding to
// float may yield the upper bound itself.
std::vector<float> Uniform(int count, double low, double high, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(low, high);
    std::vector<float> values(size_t(std::max(count, 0)));
    for (float& v : values) v = float(value(random));
    return values;
}

// Sample i uses parameter y[i >> shift], so this is the last index plus one. Five samples with
// shift 1 use indices 0, 0, 1, 1, 2, hence three values. A count of zero or below still gets one
// element, to keep y nonempty.
int ShapeValues(int count, int shift) {
    return count <= 0 ? 1 : ((count - 1) >> shift) + 1;
}

// Types whose output pass reads x again after out is written.
bool RereadsPhases(int type) {
    // In place, such a pass would take its own output for phases, so the in-place comparison
    // leaves these types out.
    return type == 5 || type == 6 || type == 7 || type == 9 || type == 10 || type == 18;
}

// Up to 40 covers each remainder of blocks of 4, 8 and 16 floats, after whole blocks as well as
// without them. 257 adds a long run with one sample left over.
std::vector<int> Counts() {
    std::vector<int> counts;
    for (int n = 0; n <= 40; ++n) counts.push_back(n);
    counts.push_back(257);
    return counts;
}

// Shift 0 gives each sample its own parameter, 1 shares one between two samples, and 30 uses a
// single parameter for all counts here.
TEST(VecWaveformTests, EveryShapeTypeMatchesTheFormulasInEveryBuildAndBlock) {
    const WaveTable table = SmoothWave();
    ForEachKernelBuild(
        [&](YKernels::Build) {
            // Restarts for each build, so all builds are given the same inputs.
            uint32_t seed = 1;
            for (int type = 0; type < kWaveShapeTypes; ++type)
                for (bool cubic : {false, true})
                    for (int shift : {0, 1, 30})
                        for (int count : Counts()) {
                            const std::vector<float> x = Uniform(count, 0.0, 1.0, ++seed);
                            const std::vector<float> y = Uniform(ShapeValues(count, shift), 0.0, 1.0, ++seed);
                            Guarded out(count);
                            SelectWaveShapeKernel(table.Holder(), type, out.data(), x.data(), y.data(), shift,
                                                  count, cubic);
                            ASSERT_TRUE(out.GuardsIntact()) << "type " << type << " count " << count;
                            for (int i = 0; i < count; ++i)
                                ASSERT_TRUE(MatchesReference(table, type, out[i], x[size_t(i)],
                                                             y[size_t(i >> shift)], cubic))
                                    << "type " << type << (cubic ? " cubic" : " linear") << " shift " << shift
                                    << " count " << count << " element " << i;
                            // With out and x the same array, the results must have the same bits
                            // as the separate run. A count of 0 has nothing to compare.
                            if (RereadsPhases(type) || count == 0) continue;
                            std::vector<float> inPlace = x;
                            SelectWaveShapeKernel(table.Holder(), type, inPlace.data(), inPlace.data(),
                                                  y.data(), shift, count, cubic);
                            for (int i = 0; i < count; ++i)
                                ASSERT_EQ(std::memcmp(&inPlace[size_t(i)], &out.data()[i], sizeof(float)), 0)
                                    << "type " << type << " in place, count " << count << " element " << i;
                        }
        },
        YKernelFamily::Waveform);
}

TEST(VecWaveformTests, CountsOfZeroAndBelowAndUnknownTypesWriteNothing) {
    const WaveTable table = SmoothWave();
    const std::vector<float> x(8, 0.25f), y(8, 0.5f);
    ForEachKernelBuild(
        [&](YKernels::Build) {
            for (int type : {-1, 0, 1, 7, 17, 24, 29, 30, 31})
                for (int count : {0, -1, -300, 8}) {
                    // A positive count with a known type does write, so 8 is tried just with types
                    // outside 0..kWaveShapeTypes - 1.
                    if (count > 0 && type >= 0 && type < kWaveShapeTypes) continue;
                    Guarded out(8);
                    SelectWaveShapeKernel(table.Holder(), type, out.data(), x.data(), y.data(), 0, count,
                                          true);
                    EXPECT_TRUE(out.Untouched()) << "type " << type << " count " << count;
                }
        },
        YKernelFamily::Waveform);
}

// The values the formulas give at chosen points, read from a table that
// returns the phase it reads at (c NaN) or a constant c.
struct Spot {
    // A tolerance of 0 demands the exact value.
    int type;
    float x, p, c;
    double expected, tolerance;
};

// The points sit on, or to either side of, the branches of the formulas and at the ends of p.
// Where a formula divides by 0.01, as type 13 does at p = 1, float rounding grows a hundredfold,
// which is why that row has a wider tolerance.
const Spot kSpots[] = {
    {0, 0.5f, 0, kNaN, 0.5, 0},
    {0, 1.25f, 0, kNaN, 0.25, 0},
    {0, -0.25f, 0, kNaN, 0.75, 0},
    {1, 0.005f, 0, kNaN, 0.25, 1e-6},
    {1, 0.01f, 0, kNaN, 0.5, 1e-6},
    {1, 0.505f, 0, kNaN, 0.75, 1e-6},
    {1, 0.495f, 1, kNaN, 0.25, 1e-6},
    {1, 0.995f, 1, kNaN, 0.75, 1e-6},
    {1, 0.25f, 0.25f, kNaN, 0.49019608, 1e-6},
    {1, 0.3f, 0.5f, kNaN, 0.3, 1e-6},
    {2, 0.5f, 1, kNaN, 0.00390625, 1e-6},
    {2, 0.5f, 0, kNaN, 0.99609375, 1e-6},
    {2, 0.5f, 0.75f, kNaN, 0.14078572, 1e-5},
    {2, 0.5f, 0.25f, kNaN, 0.8592143, 1e-5},
    {2, 0.25f, 1, kNaN, 1.5258789e-05, 1e-7},
    {3, 0.005f, 0, kNaN, 0.5, 1e-6},
    {3, 0.02f, 0, kNaN, 0, 0},
    {3, 0.3f, 1, kNaN, 0.3, 1e-6},
    {4, 0.3f, 1, kNaN, 0.8, 1e-5},
    {4, 0.5f, 1, kNaN, 0, 0},
    {5, 0.125f, 0, kNaN, 0.0625, 1e-6},
    {5, 0.5f, 0, kNaN, 0.5, 1e-6},
    {6, 0.25f, 0, kNaN, 0.125, 1e-6},
    {6, 0.5f, 0, kNaN, 0.5, 1e-6},
    {7, 0.25f, 0, 1, 1, 1e-6},
    {7, 1.0f / 64, 1, 1, 1, 1e-6},
    {7, 0.125f, 0, 1, 0.70710678, 1e-6},
    {8, 0.5f, 1, kNaN, 0.25, 1e-5},
    {9, 0.5f, 1, kNaN, 0.25, 1e-5},
    {9, 0.125f, 0, kNaN, 0.0625, 1e-6},
    {10, 0.5f, 0, kNaN, 0.5, 1e-6},
    {10, 0.25f, 0, kNaN, 0.125, 1e-6},
    {11, 0.25f, 0, kNaN, 0.49369, 1e-4},
    {11, 0.25f, 0.75f, kNaN, 0.0029814, 1e-5},
    {11, 0.75f, 0.75f, kNaN, 0.9970186, 1e-5},
    {11, 0.3f, 0.5f, kNaN, 0.3, 1e-5},
    {12, 0.75f, 0.5f, kNaN, 0.25, 1e-6},
    {13, 0.005f, 0, kNaN, 0.5, 1e-6},
    {13, 0.25f, 0.5f, kNaN, 0.5, 1e-6},
    {13, 0.75f, 0.5f, kNaN, 0.5, 1e-6},
    {13, 0.995f, 1, kNaN, 0.5, 1e-4},
    {14, 0.25f, 0, kNaN, 0.74747475, 1e-6},
    {14, 0.25f, 1, kNaN, 0.25252525, 1e-6},
    {14, 0.25f, 0.5f, kNaN, 0.5, 1e-6},
    {15, 0.25f, 1, kNaN, 0.00390625, 1e-6},
    {15, 0.25f, 0, kNaN, 0.99609375, 1e-6},
    {15, 0.25f, 0.75f, kNaN, 0.14078572, 1e-5},
    {15, 0.8f, 0.5f, kNaN, 0.6, 1e-5},
    {16, 0.2f, 0.25f, kNaN, 0.2, 1e-6},
    {16, 0.25f, 0.25f, kNaN, 0.75, 1e-6},
    {16, 0.5f, 0.25f, kNaN, 0.5, 1e-6},
    {16, 0.9f, 0.25f, kNaN, 0.1, 1e-6},
    {17, 0.25f, 0.5f, kNaN, 0.5, 1e-6},
    {17, 0.25f, 0, kNaN, 0.25, 0},
    {17, 0.25f, 1, kNaN, 0.75, 1e-6},
    {18, 0.6f, 0.5f, kNaN, -0.6, 1e-6},
    {18, 0.5f, 0.5f, kNaN, 0.5, 0},
    {18, 0.3f, 0, kNaN, -0.3, 1e-6},
    {19, 0.3f, 0.5f, 0.25f, 0.75, 0},
    {19, 0.3f, 0.5f, 0, 1, 0},
    {19, 0.3f, 0.5f, -0.5f, -0.5, 0},
    {19, 0.3f, 1, 1, 1, 0},
    {20, 0.3f, 0.5f, -0.3f, 0, 0},
    {20, 0.3f, 1, 0.7f, 1, 0},
    {20, 0.3f, 0, -0.7f, -0.7, 1e-7},
    {21, 0.3f, 0.3f, 0.2f, 0, 0},
    {21, 0.3f, 0.3f, -0.3f, -0.3, 1e-7},
    {21, 0.3f, 0, 0, 0, 0},
    {22, 0.3f, 1, -0.5f, -9.5368e-7, 1e-9},
    {22, 0.3f, 0, 0.5f, 0.96594, 1e-5},
    {22, 0.3f, 0.5f, -0.25f, -0.25, 1e-6},
    {22, 0.3f, 0.3f, 1, 1, 1e-6},
    {22, 0.3f, 0.7f, -1, -1, 1e-6},
    {23, 0.3f, 0, kNaN, 0, 0},
    {23, 0.7f, 0, kNaN, 0.5, 1e-6},
    {23, 0.5f, 1, kNaN, 0.5, 1e-6},
    {24, 0.75f, 0.5f, kNaN, 0.1875, 1e-6},
    {24, 0.5f, 0, kNaN, 0.25, 1e-6},
    {25, 0.25f, 1, kNaN, 0.1875, 1e-6},
    {25, 0.25f, 0, kNaN, 0.25, 0},
    {26, 0.5f, 1, kNaN, 0.75, 1e-6},
    {26, 0.5f, 0, kNaN, 0.5, 0},
    {27, 0.5f, 1, kNaN, 0.875, 1e-6},
    {28, 0.5f, 1, kNaN, 0.75, 1e-5},
    {28, 0.5f, 0, kNaN, 0.75, 1e-6},
    {29, 0.5f, 1, kNaN, 0.375, 1e-5},
};

TEST(VecWaveformTests, ShapeTypesGiveTheirValuesAtChosenPoints) {
    const WaveTable phaseTable = PhaseWave();
    ForEachKernelBuild(
        [&](YKernels::Build) {
            for (const Spot& s : kSpots) {
                // Built for each spot even when unused, so that the reference below can bind to
                // either table without copying one.
                const WaveTable constant = ConstantWave(std::isnan(s.c) ? 0 : s.c);
                const WaveTable& table = std::isnan(s.c) ? phaseTable : constant;
                // 1 takes the single-sample path; 31 every block width too.
                for (int count : {1, 31}) {
                    const std::vector<float> x(size_t(count), s.x);
                    const float p = s.p;
                    Guarded out(count);
                    // With shift 30 all samples read the one parameter p. The read is linear
                    // because that is the one that returns the phase of the phase wave.
                    SelectWaveShapeKernel(table.Holder(), s.type, out.data(), x.data(), &p, 30, count, false);
                    for (int i = 0; i < count; ++i)
                        EXPECT_NEAR(out[i], s.expected, s.tolerance)
                            << "type " << s.type << " x " << s.x << " p " << s.p << " c " << s.c << " count "
                            << count << " element " << i;
                }
            }
        },
        YKernelFamily::Waveform);
}

TEST(VecWaveformTests, ReadsWrapPhasesAndStayInsideTheTable) {
    const WaveTable table = SmoothWave();
    // Phases outside 0..1 and beyond the integer range of positions: the reads
    // wrap them, a position beyond 2^31 reads entry 0 and NaN gives NaN.
    const std::vector<float> x = {-0.3f,  -0.25f, 1.0f,  16.25f, -5.75f,   262144.5f, 3e9f, -3e9f, 1e30f,
                                  -1e30f, kInf,   -kInf, kNaN,   0.99995f, 0.00001f,  0.5f, -1e-7f};
    const int count = int(x.size());
    ForEachKernelBuild(
        [&](YKernels::Build) {
            for (bool cubic : {false, true}) {
                Guarded out(count);
                // The formula of type 0 uses no parameter, so y may be null.
                SelectWaveShapeKernel(table.Holder(), 0, out.data(), x.data(), nullptr, 0, count, cubic);
                ASSERT_TRUE(out.GuardsIntact());
                for (int i = 0; i < count; ++i) {
                    const double expected = table.Read(x[size_t(i)], cubic);
                    // NaN needs its own check, since EXPECT_NEAR fails even when both values are
                    // NaN.
                    if (std::isnan(expected))
                        EXPECT_TRUE(std::isnan(out[i])) << i;
                    else
                        EXPECT_NEAR(out[i], expected, 1e-5)
                            << "phase " << x[size_t(i)] << (cubic ? " cubic" : "");
                }
            }
        },
        YKernelFamily::Waveform);
}

TEST(VecWaveformTests, VectorReadsOfTheLastEntryWrapToTheFirstWhateverTheGuards) {
    WaveTable table = SmoothWave();
    table.HoldEdges();
    // 32 phases in the last interval: every build reads them in whole vectors.
    std::vector<float> x(32);
    // Spaced 1/32 of an entry apart, which is still many float steps near 1, so the phases remain
    // distinct and inside the interval.
    for (int i = 0; i < 32; ++i) x[size_t(i)] = float((kTableSize - 1 + (i + 0.5) / 32) / kTableSize);
    ForEachKernelBuild(
        [&](YKernels::Build) {
            Guarded out(32);
            SelectWaveShapeKernel(table.Holder(), 0, out.data(), x.data(), nullptr, 0, 32, false);
            for (int i = 0; i < 32; ++i) {
                // Taken from the stored float and not from i, so the rounding of the phase does
                // not count as an error of the kernel.
                const double f = double(x[size_t(i)]) * kTableSize - (kTableSize - 1);
                // Blends toward entry 0, not toward the held guard. Neighbouring entries differ by
                // about 0.001 here, so using the guard would miss the 1e-5 tolerance by far.
                const double expected =
                    table.At(kTableSize - 1) + f * (table.At(0) - table.At(kTableSize - 1));
                EXPECT_NEAR(out[i], expected, 1e-5) << i;
            }
        },
        YKernelFamily::Waveform);
}

// Wild phases run with ordinary parameters first, then ordinary phases with wild parameters. For
// most results just the guards are checked, as the formulas themselves may overflow or give NaN.
TEST(VecWaveformTests, NonFiniteAndHugeInputsStayInsideTheirArrays) {
    const WaveTable table = SmoothWave();
    const float wild[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, 3e9f, -0.5f, 1.5f};
    const int count = 37;
    ForEachKernelBuild(
        [&](YKernels::Build) {
            for (int type = 0; type < kWaveShapeTypes; ++type)
                for (float bad : wild) {
                    std::vector<float> x = Uniform(count, 0.0, 1.0, uint32_t(type));
                    std::vector<float> y = Uniform(count, 0.0, 1.0, uint32_t(type + 100));
                    // Wild phases for every other sample, wild parameters for every third.
                    for (int i = 0; i < count; i += 2) x[size_t(i)] = bad;
                    std::vector<float> badY = y;
                    for (int i = 0; i < count; i += 3) badY[size_t(i)] = bad;
                    Guarded wildOut(count);
                    SelectWaveShapeKernel(table.Holder(), type, wildOut.data(), x.data(), y.data(), 0, count,
                                          true);
                    ASSERT_TRUE(wildOut.GuardsIntact()) << "type " << type << " phase " << bad;
                    const std::vector<float> calm = Uniform(count, 0.0, 1.0, uint32_t(type + 7));
                    Guarded out(count);
                    SelectWaveShapeKernel(table.Holder(), type, out.data(), calm.data(), badY.data(), 0,
                                          count, false);
                    ASSERT_TRUE(out.GuardsIntact()) << "type " << type << " parameter " << bad;
                    // The turn, the value shapes, the shifted product and the
                    // crossfades stay finite for any finite parameter.
                    const bool finite =
                        std::isfinite(bad) && ((type >= 16 && type <= 21) || (type >= 24 && type <= 27));
                    // Even 1e30 times a difference of wave values stays far below the float
                    // maximum of about 3.4e38. Types 22 and 23 are left out because their power or
                    // square of p can overflow.
                    if (finite) {
                        for (int i = 0; i < count; ++i)
                            EXPECT_TRUE(std::isfinite(out[i])) << "type " << type << " parameter " << bad;
                    }
                }
        },
        YKernelFamily::Waveform);
}

// The oscillators' accumulator of a phase, from the formula.
uint32_t Accumulator(double a) {
    // The fraction keeps the sign of a, and the conversion through int64_t wraps it modulo 2^32:
    // -0.25 becomes 2^32 - 1073741823, about 0.75 of the range. The scale is 2^32 - 1, so 0.25
    // gives 1073741823, one unit short of a quarter.
    double f = a - std::trunc(a);
    // An infinity minus itself is NaN, so infinite phases end up here too. Converting NaN to an
    // integer would be undefined.
    if (std::isnan(f)) f = 0;
    return uint32_t(int64_t(f * 4294967295.0));
}

TEST(VecWaveformTests, OscillatorsFollowTheirAccumulator) {
    const WaveTable table = SmoothWave();
    struct Case {
        double start, increment;
    };
    const Case cases[] = {{0, 0.25},    {0.1, 1.0 / 3000}, {0.75, 0.37},  {-0.25, 0.01},
                          {0.3, -0.01}, {1.75, 1.25},      {0.999, 1e-9}, {5e9, 0.5}};
    ForEachKernelBuild(
        [&](YKernels::Build) {
            for (const Case& c : cases)
                for (int count : Counts()) {
                    const uint32_t c0 = Accumulator(c.start), d = Accumulator(c.increment);
                    Guarded ramp(count), linear(count), cubic(count);
                    const double rampNext = OscillatorPhaseRamp(ramp.data(), c.start, c.increment, count);
                    const double linearNext =
                        OscillatorTableLinear(table.Holder(), linear.data(), c.start, c.increment, count);
                    const double cubicNext =
                        OscillatorTableCubic(table.Holder(), cubic.data(), c.start, c.increment, count);
                    ASSERT_TRUE(ramp.GuardsIntact() && linear.GuardsIntact() && cubic.GuardsIntact());
                    // Unsigned arithmetic drops whole periods by itself, as it does in the phase
                    // of each sample below.
                    const uint32_t end = c0 + uint32_t(count) * d;
                    // The two return values are scaled differently. The ramp rounds the
                    // accumulator to float and multiplies by 2^-32, while the table oscillators
                    // multiply the double by 1 / (2^32 - 1). The comparisons are exact, so the
                    // scales cannot be exchanged.
                    EXPECT_EQ(rampNext, double(float(double(end)) * 0x1p-32f));
                    EXPECT_EQ(linearNext, double(end) * 2.3283064370807974e-10);
                    EXPECT_EQ(cubicNext, linearNext);
                    for (int i = 0; i < count; ++i) {
                        const uint32_t phase = c0 + uint32_t(i) * d;
                        EXPECT_EQ(ramp[i], float(double(phase) * 2.3283064370807974e-10)) << i;
                        // The top 13 bits select one of the 8192 entries, and the low 19 bits,
                        // divided by 2^19, are the fraction between entries.
                        const int k = int(phase >> 19);
                        const double f = double(phase & 0x7FFFF) / 524288.0;
                        const double at = (k + f) / kTableSize;
                        EXPECT_NEAR(linear[i], table.Read(at, false), 1e-6)
                            << "count " << count << " at " << i;
                        EXPECT_NEAR(cubic[i], table.Read(at, true), 1e-6) << "count " << count << " at " << i;
                    }
                }
        },
        YKernelFamily::Waveform);
}

TEST(VecWaveformTests, OscillatorsGiveTheirValuesAtChosenPoints) {
    const WaveTable table = PhaseWave();
    ForEachKernelBuild(
        [&](YKernels::Build) {
            float out[4];
            // The accumulator ends at 4 * 1073741823 = 4294967292, which rounds to 2^32 as a
            // float, hence exactly 1.
            EXPECT_EQ(OscillatorPhaseRamp(out, 0, 0.25, 4), 1.0);
            EXPECT_EQ(out[0], 0.0f);
            EXPECT_NEAR(out[1], 0.25, 1e-7);
            EXPECT_NEAR(out[3], 0.75, 1e-7);
            OscillatorPhaseRamp(out, 0, 1.0 / 3, 4);
            // A third is 1431655765 units, and three of them make 2^32 - 1, which the ramp scales
            // to 1. Its samples can therefore reach 1 itself.
            EXPECT_EQ(out[3], 1.0f);
            OscillatorPhaseRamp(out, 1.75, 1.25, 2);
            EXPECT_NEAR(out[0], 0.75, 1e-7);
            EXPECT_EQ(out[1], 1.0f); // one unit short of a whole period
            // The same end, 4294967292, without rounding to float, divided by 4294967295.
            EXPECT_EQ(OscillatorTableLinear(table.Holder(), out, 0, 0.25, 4), 0.9999999993015081);
            EXPECT_EQ(out[0], 0.0f);
            // The phase is 2^30 - 1, so it reads entry 2047 with the largest possible fraction,
            // not entry 2048.
            EXPECT_NEAR(out[1], (2047 + 524287.0 / 524288) / kTableSize, 1e-7);
            // A count of 0 returns the start as the accumulator holds it.
            EXPECT_EQ(OscillatorTableLinear(table.Holder(), out, 0.5, 0.1, 0), 0.4999999998835847);
            EXPECT_EQ(OscillatorTableCubic(table.Holder(), out, 0.5, 0.1, -3), 0.4999999998835847);
            EXPECT_EQ(OscillatorPhaseRamp(out, 0.5, 0.1, 0), 0.5);
            // A negative fraction wraps to its complement.
            EXPECT_NEAR(OscillatorPhaseRamp(out, -0.25, 0, 0), 0.75, 1e-7);
            // NaN and infinities count as phase 0; so do phases too big for a fraction.
            for (double bad : {double(kNaN), double(kInf), -double(kInf), 1e300}) {
                EXPECT_EQ(OscillatorTableLinear(table.Holder(), out, bad, bad, 4), 0.0) << bad;
                EXPECT_EQ(out[3], 0.0f) << bad;
            }
        },
        YKernelFamily::Waveform);
}

TEST(VecWaveformTests, SineAndCosineOfTheWideBuildsAreSymmetricAndAccurate) {
    // A table of ones turns type 7 into sin(2 pi x (1 + 15 p)) and type 6 into
    // the Hann window, so their blocks show the vector sine and cosine.
    const WaveTable ones = ConstantWave(1);
    const int count = 4096;
    std::vector<float> x(count);
    for (int i = 0; i < count; ++i) x[size_t(i)] = float((i - count / 2) / 1024.0); // -2 .. 2 periods
    std::vector<float> negated(x.size());
    // Negated value by value instead of reading x backward, because the range is not symmetric: it
    // holds -2 but stops at 2047/1024.
    std::transform(x.begin(), x.end(), negated.begin(), [](float v) { return -v; });
    const float p = 1; // arguments up to 2 pi * 32
    ForEachKernelBuild(
        [&](YKernels::Build) {
            std::vector<float> sine(x.size()), sineNegated(x.size()), hann(x.size()), hannNegated(x.size());
            SelectWaveShapeKernel(ones.Holder(), 7, sine.data(), x.data(), &p, 30, count, false);
            SelectWaveShapeKernel(ones.Holder(), 7, sineNegated.data(), negated.data(), &p, 30, count, false);
            SelectWaveShapeKernel(ones.Holder(), 6, hann.data(), x.data(), &p, 30, count, false);
            SelectWaveShapeKernel(ones.Holder(), 6, hannNegated.data(), negated.data(), &p, 30, count, false);
            for (int i = 0; i < count; ++i) {
                // The argument is rebuilt in float, so its rounding is not charged to the sine.
                // Near 2 pi * 32 floats lie about 1.5e-5 apart, far more than the 2e-7 allowed.
                const float a = x[size_t(i)] * 6.2831855f;
                const double argument = double(std::fma(a, 15.0f, a));
                ASSERT_NEAR(sine[size_t(i)], std::sin(argument), 2e-7) << x[size_t(i)];
                // Exact equality: negating the phase must flip just the sign of the sine, and
                // below it must leave the window unchanged.
                ASSERT_EQ(sineNegated[size_t(i)], -sine[size_t(i)]) << x[size_t(i)];
                ASSERT_NEAR(hann[size_t(i)], 0.5 - 0.5 * std::cos(double(a)), 2e-7) << x[size_t(i)];
                ASSERT_EQ(hannNegated[size_t(i)], hann[size_t(i)]) << x[size_t(i)];
            }
        },
        YKernelFamily::Waveform);
}

TEST(VecWaveformTests, GenerateWaveformRunsTheOscillatorOrTheShapeOfTheType) {
    const WaveTable table = SmoothWave();
    const int count = 50;
    const double start = 0.1, increment = 1.0 / 48;
    std::vector<float> phases(count);
    // The phases are those of the ramp oscillator, so the expected shapes come from feeding this
    // ramp to the selected kernel.
    const double rampNext = OscillatorPhaseRamp(phases.data(), start, increment, count);
    struct Case {
        int type;
        double y0, dy;
        int count;
        bool cubic;
    };
    const Case cases[] = {
        {0, 0.5, 0, count, false},
        {0, 0.5, 0, count, true},             // the oscillators
        {4, 1.5, 0, count, false},            // a constant parameter, not limited
        {4, 1.5, 1e-11, count, true},         // still constant
        {4, -0.5, 0.05, count, false},        // a ramp, limited to 0..1
        {17, 0.2, 0.01, count, true},         // a ramp within 0..1
        {8, 1.5, 0.1, 1, false},              // one sample: y0 as it is
        {4, double(kNaN), 0.1, count, false}, // NaN in a ramp counts as 0
    };
    for (const Case& c : cases) {
        std::vector<float> out(size_t(c.count)), expected(size_t(c.count));
        const double next = GenerateWaveform(table.Holder(), c.type, out.data(), start, increment, c.y0, c.dy,
                                             c.count, c.cubic);
        if (c.type == 0) {
            const double oscillatorNext =
                c.cubic ? OscillatorTableCubic(table.Holder(), expected.data(), start, increment, c.count)
                        : OscillatorTableLinear(table.Holder(), expected.data(), start, increment, c.count);
            EXPECT_EQ(next, oscillatorNext);
        } else {
            std::vector<float> y;
            // A step below 1e-10, or a single sample, makes the parameter constant and passes y0
            // on without limiting it. Otherwise each value is limited: from -0.5 in steps of 0.05
            // it stays 0 up to sample 10 and 1 from sample 30.
            if (std::fabs(c.dy) >= 1e-10 && c.count > 1) {
                for (int i = 0; i < c.count; ++i) {
                    const double v = c.y0 + i * c.dy;
                    y.push_back(std::isnan(v) ? 0.0f : float(Clamp(v, 0, 1)));
                }
            } else {
                y.assign(size_t(c.count), float(c.y0));
            }
            SelectWaveShapeKernel(table.Holder(), c.type, expected.data(), phases.data(), y.data(), 0,
                                  c.count, c.cubic);
            // rampNext was computed for 50 samples, so it does not apply to the single-sample
            // case.
            if (c.count == count) {
                EXPECT_EQ(next, rampNext);
            }
        }
        for (int i = 0; i < c.count; ++i)
            EXPECT_NEAR(out[size_t(i)], expected[size_t(i)], 1e-6)
                << "type " << c.type << " y0 " << c.y0 << " at " << i;
    }
    std::vector<float> untouched(4, kGuard);
    // An unknown type leaves the output alone but still returns the phase advanced by the four
    // samples. The phases array serves as scratch space here, which is fine once the loop above is
    // done with it.
    EXPECT_EQ(GenerateWaveform(table.Holder(), 30, untouched.data(), start, increment, 0.5, 0, 4, false),
              OscillatorPhaseRamp(phases.data(), start, increment, 4));
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](float v) { return v == kGuard; }));
}

} // namespace VecWaveformTestsDetail
