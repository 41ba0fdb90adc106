/*
 * Checks that ComplexDivide divides in place, returns a reference to its first argument, and
 * leaves that argument untouched when the divisor makes it throw.
 */
#include "dsp/YDSPHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/YExpectThrows.h"

TEST(YDSPHelpersTests, ComplexDivideTakesEitherBranch) {
    struct Case {
        YComplex a, b, expected;
    };
    // (1 + 2i) / (3 + 4i) is (11 + 2i) / 25. The 1e300 row needs scaling inside the division,
    // because the squared size of that divisor would overflow to infinity.
    for (const Case& c :
         {Case{{1, 2}, {3, 4}, {0.44, 0.08}}, Case{{1, 2}, {0, 2}, {1, -0.5}},
          Case{{-3, 5}, {2, 0}, {-1.5, 2.5}}, Case{{1, 0}, {1e300, 1e300}, {5e-301, -5e-301}}}) {
        YComplex a = c.a;
        YComplex& result = ComplexDivide(a, c.b);
        EXPECT_EQ(&result, &a);
        EXPECT_NEAR(a.re, c.expected.re, 1e-12 * std::fabs(c.expected.re) + 1e-320)
            << c.b.re << " " << c.b.im;
        EXPECT_NEAR(a.im, c.expected.im, 1e-12 * std::fabs(c.expected.im) + 1e-320)
            << c.b.re << " " << c.b.im;
    }
}

TEST(YDSPHelpersTests, ComplexDivideByZeroOrNaNThrowsAndKeepsTheDividend) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const YComplex& divisor : {YComplex{0, 0}, YComplex{nan, 0}, YComplex{0, nan}, YComplex{nan, nan}}) {
        YComplex a{1, 2};
        ExpectThrows([&] { ComplexDivide(a, divisor); }, "Complex division by zero.", 0);
        EXPECT_EQ(a.re, 1.0);
        EXPECT_EQ(a.im, 2.0);
    }
}
