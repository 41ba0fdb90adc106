/*
 * Checks the window values, sums and powers that Fill stores, along with BesselI0 and
 * ComputeCrossfadeGains, against independently computed numbers. Formula restates the window types
 * in double precision, and the first test holds Fill to it for lengths from 3 up. Lengths 1 and 2,
 * where those formulas divide by zero or vanish, are covered by literal values instead. The other
 * tests pin down state: what Fill leaves behind after an unknown type or a zero length, and when
 * Update keeps the old values.
 */
#include "dsp/YSignalWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/YException.h"
#include "testing/YExpectThrows.h"

namespace YSignalWindowTestsDetail {

constexpr double kPi = std::numbers::pi;

// Each window type's formula at n of length, d = 1 / (length - 1).
double Formula(int32_t type, int32_t n, int32_t length, double attenuation) {
    // Length must be at least 2, or d divides by zero. For an even length the centre falls between
    // two samples: 3.5 for 8.
    const double d = 1.0 / double(length - 1), centre = double(length - 1) / 2.0;
    switch (type) {
    case 0:
        return 1.0;
    case 1:
        return 0.53836 - 0.46164 * std::cos(2 * kPi * n * d);
    case 2:
        return 0.5 - 0.5 * std::cos(2 * kPi * n * d);
    case 3:
        return 0.42 - 0.5 * std::cos(2 * kPi * n * d) + 0.08 * std::cos(4 * kPi * n * d);
    case 4:
        return std::sin(kPi * n * d);
    case 5: {
        const double x = 2 * n * d - 1;
        // An odd length puts a sample on x = 0 (length 3, n = 1: 2 * 1 * 0.5 - 1), where sin(x) /
        // x would be 0 / 0, so the limit 1 is returned.
        return std::fabs(x) < 1e-10 ? 1.0 : std::sin(x) / x;
    }
    case 6:
        return n <= centre ? 2 * n * d : 2 - 2 * n * d;
    case 7:
        return std::exp(-0.5 * std::pow(5 * (n - centre) * d, 2));
    default: {
        // An attenuation of 170 gives beta = 18.734 - 0.95874 = 17.77526, the argument used in the
        // Bessel checks below. This window peaks at length / 2, not at centre: for length 8, r is
        // -1 at n = 0, 0 at n = 4 and 0.75 at n = 7.
        const double beta = 0.1102 * attenuation - 0.95874;
        const double r = (n - length / 2.0) / (length / 2.0);
        return std::cyl_bessel_i(0.0, beta * std::sqrt(std::max(0.0, 1 - r * r))) /
               std::cyl_bessel_i(0.0, beta);
    }
    }
}

} // namespace YSignalWindowTestsDetail

TEST(YSignalWindowTests, EveryTypeFollowsItsFormulaWithSumAndPower) {
    using namespace YSignalWindowTestsDetail;
    for (int32_t type = 0; type <= 8; ++type)
        for (int32_t length : {3, 8, 101, 1024}) {
            YSignalWindow window;
            window.Fill(length, type, false);
            ASSERT_EQ(window.values.Count(), length);
            double sum = 0, power = 0;
            for (int32_t n = 0; n < length; ++n) {
                const double expected = Formula(type, n, length, 170.0);
                // The absolute part of the tolerance covers points where the formula gives zero,
                // such as the ends of a Hann window, since the relative part shrinks to nothing
                // there.
                ASSERT_NEAR(window.values[n], expected, 2e-7 + 1e-6 * std::fabs(expected))
                    << "type " << type << " length " << length << " n " << n;
                // Summed from the stored floats rather than from the formula, so the totals are
                // compared with the very values they describe.
                sum += window.values[n];
                power += double(window.values[n]) * window.values[n];
            }
            EXPECT_NEAR(window.windowSum, sum, 1e-4 * sum + 1e-6) << type << " " << length;
            EXPECT_NEAR(window.windowPower, power, 1e-4 * power + 1e-6) << type << " " << length;
        }
}

TEST(YSignalWindowTests, SmallWindowsAndTheNamedExamples) {
    using namespace YSignalWindowTestsDetail;
    struct Case {
        int32_t type, length;
        std::vector<float> values;
    };
    // Hann of length 4 at n = 1 is 0.5 - 0.5 cos(120 degrees) = 0.75, and the Hamming ends are
    // 0.53836 - 0.46164 = 0.07672. At length 2, types 2, 3 and 6 are zero at both samples by
    // formula, yet ones are expected.
    for (const Case& c : {Case{2, 4, {0.0f, 0.75f, 0.75f, 0.0f}}, Case{1, 3, {0.07672f, 1.0f, 0.07672f}},
                          Case{2, 3, {0.0f, 1.0f, 0.0f}}, Case{3, 3, {0.0f, 1.0f, 0.0f}},
                          Case{6, 3, {0.0f, 1.0f, 0.0f}}, Case{2, 2, {1.0f, 1.0f}}, Case{3, 2, {1.0f, 1.0f}},
                          Case{6, 2, {1.0f, 1.0f}}, Case{4, 1, {1.0f}}, Case{1, 1, {1.0f}}}) {
        YSignalWindow window;
        window.Fill(c.length, c.type, false);
        for (int32_t n = 0; n < c.length; ++n)
            EXPECT_NEAR(window.values[n], c.values[std::size_t(n)], 1e-6)
                << c.type << " " << c.length << " " << n;
    }
    YSignalWindow rectangular;
    rectangular.Fill(16, YSignalWindow::kRectangular, false);
    EXPECT_EQ(rectangular.windowSum, 16.0f);
    EXPECT_EQ(rectangular.windowPower, 16.0f);

    YSignalWindow kaiser;
    kaiser.Fill(64, YSignalWindow::kKaiser, false);
    // At n = 0 the root is zero and I0(0) = 1, which leaves 1 / I0(beta), about 2e-7. A tolerance
    // of 1e-6 would accept a plain zero here.
    EXPECT_NEAR(kaiser.values[0], 1.0 / BesselI0(17.77526), 1e-12);
    EXPECT_EQ(kaiser.values[32], 1.0f);
    for (int32_t n = 1; n < 32; ++n) EXPECT_EQ(kaiser.values[32 - n], kaiser.values[32 + n]) << n;
}

TEST(YSignalWindowTests, ComplementaryHalvesAddUpToOne) {
    using namespace YSignalWindowTestsDetail;
    YSignalWindow window;
    window.Fill(8, YSignalWindow::kHann, true);
    // A plain Hann window of 8 would fail this: its values 0 and 4 are 0 and about 0.95.
    for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(window.values[i], 1.0f - window.values[i + 4]) << i;
    EXPECT_FLOAT_EQ(window.values[0], 1.0f - window.values[4]);
}

TEST(YSignalWindowTests, UnknownTypesThrowButEmptyWindowsDoNot) {
    using namespace YSignalWindowTestsDetail;
    YSignalWindow window;
    // A valid fill first makes the sum non-zero, so the zero found after the throw shows that the
    // failed Fill cleared it.
    window.Fill(16, YSignalWindow::kHann, false);
    ExpectThrows([&] { window.Fill(8, 9, false); }, "Unknown signal window type.");
    EXPECT_EQ(window.windowType, 9);
    EXPECT_EQ(window.length, 8);
    EXPECT_EQ(window.windowSum, 0.0f);
    ExpectThrows([&] { window.Fill(8, -1, false); }, "Unknown signal window type.");

    YSignalWindow empty;
    empty.Fill(0, 12, false);
    EXPECT_EQ(empty.windowType, 12);
    EXPECT_EQ(empty.length, 0);
    EXPECT_EQ(empty.windowSum, 0.0f);
}

TEST(YSignalWindowTests, UpdateRefillsOnlyOnAChangeOfTypeOrLength) {
    using namespace YSignalWindowTestsDetail;
    YSignalWindow window;
    window.Fill(8, YSignalWindow::kHann, false);
    // No window value comes near 42, so the mark survives exactly as long as nothing refills the
    // array.
    window.values[3] = 42.0f;
    window.Update(8, YSignalWindow::kHann, true);
    EXPECT_EQ(window.values[3], 42.0f) << "the flag is not compared";
    window.Update(8, YSignalWindow::kBlackman, false);
    EXPECT_NE(window.values[3], 42.0f);
    window.Update(16, YSignalWindow::kBlackman, false);
    EXPECT_EQ(window.values.Count(), 16);
}

TEST(YSignalWindowTests, BesselI0MatchesTheLibraryFunction) {
    using namespace YSignalWindowTestsDetail;
    EXPECT_EQ(BesselI0(0.0), 1.0);
    // The tolerance scales with the result because I0 climbs to about 5e6 at 17.77526.
    for (double x : {0.5, 1.0, 3.0, 10.0, 17.77526})
        EXPECT_NEAR(BesselI0(x), std::cyl_bessel_i(0.0, x), 2e-8 * std::cyl_bessel_i(0.0, x)) << x;
}

TEST(YSignalWindowTests, CrossfadeLawsGiveTheirGains) {
    using namespace YSignalWindowTestsDetail;
    struct Case {
        int32_t law;
        double x;
        float a, b;
    };
    const float s45 = float(std::sin(kPi / 4));
    // The first gain rises with x and the second falls. Law 0 squares both sides: 0.25 gives 0.25
    // * 0.25 = 0.0625 and 0.75 * 0.75 = 0.5625.
    for (const Case& c : {Case{0, 0.25, 0.0625f, 0.5625f}, Case{1, 0.25, 0.25f, 0.75f},
                          Case{2, 0.5, s45, s45}, Case{2, 0.0, 0.0f, 1.0f}, Case{3, 0.5, 1.0f, 1.0f},
                          Case{3, 0.25, 0.5f, 1.0f}, Case{4, 0.5, 1.0f, 1.0f}, Case{4, 1.0, 1.0f, 0.0f},
                          Case{5, 0.25, 0.5f, 1.0f}, Case{6, 0.3, 1.0f, 1.0f}, Case{6, 0.0, 0.0f, 1.0f},
                          Case{7, 0.125, 0.5f, 1.0f}, Case{7, 1.0, 1.0f, 0.0f}}) {
        // Starting at -1, which no case expects, exposes a gain that was never written.
        float a = -1.0f, b = -1.0f;
        ComputeCrossfadeGains(c.law, c.x, a, b);
        EXPECT_NEAR(a, c.a, 1e-6) << c.law << " at " << c.x;
        EXPECT_NEAR(b, c.b, 1e-6) << c.law << " at " << c.x;
    }
    for (int32_t law : {-1, 8}) {
        float a = 7.0f, b = 9.0f;
        ComputeCrossfadeGains(law, 0.5, a, b);
        EXPECT_EQ(a, 7.0f);
        EXPECT_EQ(b, 9.0f);
    }
}
