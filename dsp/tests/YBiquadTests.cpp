/*
 * Designs filter sections and holds them to results that can be worked out by hand: magnitudes,
 * complex sums of paired types and relations between coefficients. Design writes coefficients and
 * design values into a YBiquad, and Magnitude and Response then read that section at an angular
 * frequency. UpdateCoefficients changes the gain of a section that already holds a two-pole
 * design, so Design must come first. Unusable numbers must give a pass-through, while an unknown
 * type must throw.
 */
#include "dsp/YBiquadDesign.h"
#include "kernels/YBiquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/YExpectThrows.h"

namespace YBiquadTestsDetail {

constexpr double kFs = 48000.0;
constexpr double kPi = 3.141592653589793;

// Turns Hz into radians per sample, the unit Magnitude and Response take: 24000 Hz, half of kFs,
// becomes pi.
double Omega(double f) {
    return 2.0 * kPi * f / kFs;
}
double Db(double x) {
    return 20.0 * std::log10(x);
}

} // namespace YBiquadTestsDetail

// Each design checked against the analytic magnitude at its characteristic
// frequencies (DC, corner or centre, Nyquist).
TEST(YBiquadTests, DesignsMeetTheirAnalyticMagnitudes) {
    using namespace YBiquadTestsDetail;
    struct Case {
        int32_t type;
        double gain, f, q, at, expected;
    };
    const double sqrtHalf = std::sqrt(0.5);
    // A peak reaches its full gain at f, so 6 dB gives 10^(6/20), about 1.995. A second-order
    // low-pass or high-pass has the magnitude q at its corner, hence 2 for q = 2. The rows from
    // kLowPass6 on pass q = 0, which must not lead to a pass-through: kHighPass6 expects 0 at 0
    // Hz, where a pass-through would give 1.
    const Case cases[] = {
        {YBiquad::kPeak, 6, 1000, 1, 1000, std::pow(10, 6 / 20.0)},
        {YBiquad::kPeak, -12, 1000, 4, 1000, std::pow(10, -12 / 20.0)},
        {YBiquad::kPeak, 6, 1000, 1, 0, 1},
        {YBiquad::kPeakAnalog, 9, 2000, 2, 2000, std::pow(10, 9 / 20.0)},
        {YBiquad::kPeakAnalog, 9, 2000, 2, 0, 1},
        {YBiquad::kLowShelf, 10, 300, sqrtHalf, 0, std::pow(10, 10 / 20.0)},
        {YBiquad::kLowShelf, 10, 300, sqrtHalf, kFs / 2, 1},
        {YBiquad::kHighShelf, -8, 5000, sqrtHalf, kFs / 2, std::pow(10, -8 / 20.0)},
        {YBiquad::kHighShelf, -8, 5000, sqrtHalf, 0, 1},
        {YBiquad::kLowPass, 0, 1000, 2, 1000, 2},
        {YBiquad::kLowPass, 0, 1000, 2, 0, 1},
        {YBiquad::kLowPass, 0, 1000, 2, kFs / 2, 0},
        {YBiquad::kHighPass, 0, 1000, sqrtHalf, 1000, sqrtHalf},
        {YBiquad::kHighPass, 0, 1000, sqrtHalf, 0, 0},
        {YBiquad::kBandPass, 0, 3000, 5, 3000, 1},
        {YBiquad::kBandPass, 0, 3000, 5, 0, 0},
        {YBiquad::kNotch, 0, 3000, 5, 3000, 0},
        {YBiquad::kNotch, 0, 3000, 5, 0, 1},
        {YBiquad::kAllPass, 0, 3000, 2, 1234, 1},
        {YBiquad::kLowPass6, 0, 500, 0, 0, 1},
        {YBiquad::kHighPass6, 0, 500, 0, kFs / 2, 1},
        {YBiquad::kHighPass6, 0, 500, 0, 0, 0},
        {YBiquad::kAllPass1, 0, 500, 0, 4321, 1},
        {YBiquad::kLowPassZero, 0, 500, 0, 0, 1},
        {YBiquad::kHighPassZero, 0, 500, 0, 0, 0},
        {YBiquad::kLowPassBilinear, 0, 2000, 0, 2000, sqrtHalf},
        {YBiquad::kLowPassBilinear, 0, 2000, 0, 0, 1},
        {YBiquad::kHighPassBilinear, 0, 2000, 0, 2000, sqrtHalf},
        {YBiquad::kHighPassBilinear, 0, 2000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        YBiquad section;
        YBiquadDesign::Design(section, c.type, c.gain, c.f, kFs, c.q);
        EXPECT_NEAR(YBiquadDesign::Magnitude(section, Omega(c.at)), c.expected, 1e-6)
            << "type " << c.type << " at " << c.at << " Hz";
        EXPECT_EQ(section.dirty, 1);
    }
}

// A complement type is one minus its low-pass: the two responses add to 1.
TEST(YBiquadTests, ComplementTypesAddUpToOne) {
    using namespace YBiquadTestsDetail;
    for (const auto& pair : {std::pair{YBiquad::kLowPassZero, YBiquad::kHighPassZero},
                             std::pair{YBiquad::kLowPassBilinear, YBiquad::kHighPassBilinear}}) {
        YBiquad low, high;
        YBiquadDesign::Design(low, pair.first, 0, 700, kFs, 0.7);
        YBiquadDesign::Design(high, pair.second, 0, 700, kFs, 0.7);
        for (double f : {0.0, 100.0, 700.0, 5000.0, 20000.0}) {
            double lr, li, hr, hi;
            YBiquadDesign::Response(low, Omega(f), lr, li);
            YBiquadDesign::Response(high, Omega(f), hr, hi);
            // Real and imaginary parts are compared because magnitudes do not add up: at the 700
            // Hz corner each bilinear filter has the magnitude 0.707, yet the real parts give 0.5
            // + 0.5 = 1 and the imaginary parts of size 0.5 cancel.
            EXPECT_NEAR(lr + hr, 1.0, 1e-9) << pair.second << " at " << f;
            EXPECT_NEAR(li + hi, 0.0, 1e-9) << pair.second << " at " << f;
        }
    }
}

TEST(YBiquadTests, ZeroGainBoostsAreTheIdentity) {
    using namespace YBiquadTestsDetail;
    for (int32_t type : {YBiquad::kPeak, YBiquad::kPeakAnalog, YBiquad::kLowShelf, YBiquad::kHighShelf}) {
        YBiquad section;
        YBiquadDesign::Design(section, type, 0, 1500, kFs, 3);
        // The feedback coefficients are stored with their sign turned, so b1 = -A1 and b2 = -A2
        // make numerator and denominator equal, and the zeros cancel the poles.
        EXPECT_NEAR(section.b0, 1.0, 1e-12) << type;
        EXPECT_NEAR(section.b1, -section.A1, 1e-12) << type;
        EXPECT_NEAR(section.b2, -section.A2, 1e-12) << type;
    }
    // Within 1e-5 of A = 1 the analog-matched peak is the plain peak.
    YBiquad peak, analog;
    YBiquadDesign::Design(peak, YBiquad::kPeak, 1e-5, 1500, kFs, 3);
    YBiquadDesign::Design(analog, YBiquad::kPeakAnalog, 1e-5, 1500, kFs, 3);
    // No tolerance is used, since both types are to give the same bits here; 1e-5 dB is an
    // amplitude factor of about 1.00000115, inside that range.
    EXPECT_EQ(peak.b0, analog.b0);
    EXPECT_EQ(peak.A1, analog.A1);
    EXPECT_EQ(peak.b2, analog.b2);
}

// Bad design values never give infinite or undefined coefficients: the
// section passes its input unchanged.
TEST(YBiquadTests, UnusableValuesDesignAPassThrough) {
    using namespace YBiquadTestsDetail;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int32_t type;
        double gain, f, fs, q;
    };
    // Each row spoils one value and keeps the others usable, so a failure points at the handling
    // of that value.
    for (const Case& c :
         {Case{YBiquad::kPeak, 6, 1000, 0, 1}, Case{YBiquad::kPeak, 6, 1000, kFs, 0},
          Case{YBiquad::kLowPass, 0, 1000, kFs, -1}, Case{YBiquad::kLowPass, 0, nan, kFs, 1},
          Case{YBiquad::kHighPass, 0, -50, kFs, 1}, Case{YBiquad::kLowShelf, nan, 100, kFs, 1},
          Case{YBiquad::kHighShelf, inf, 100, kFs, 1}, Case{YBiquad::kNotch, 0, 1000, inf, 1},
          Case{YBiquad::kPeakAnalog, 6, 1000, kFs, nan}, Case{YBiquad::kLowPass6, 0, 0, kFs, 1},
          Case{YBiquad::kHighPass6, 0, 100, -kFs, 1}, Case{YBiquad::kLowPassBilinear, 0, inf, kFs, 1}}) {
        YBiquad section;
        // A value other than 1 shows that Design writes the pass-through itself and does not
        // merely leave what a new section held.
        section.b0 = 0.5;
        YBiquadDesign::Design(section, c.type, c.gain, c.f, c.fs, c.q);
        EXPECT_EQ(section.b0, 1.0) << c.type << " " << c.f << " " << c.fs << " " << c.q;
        EXPECT_EQ(section.b1, 0.0);
        EXPECT_EQ(section.b2, 0.0);
        EXPECT_EQ(section.A1, 0.0);
        EXPECT_EQ(section.A2, 0.0);
    }
}

TEST(YBiquadTests, FirstOrderDesignsKeepTheLastTwoPoleValues) {
    using namespace YBiquadTestsDetail;
    YBiquad section;
    YBiquadDesign::Design(section, YBiquad::kPeak, 5, 1000, kFs, 2);
    const double cosW = section.cosW, alpha = section.alpha;
    YBiquadDesign::Design(section, YBiquad::kLowPass6, 0, 300, kFs, 1);
    // The 0 passed as gain to the second design is not stored; the 5 from the peak stays, while
    // the frequency does move to 300.
    EXPECT_EQ(section.gain, 5);
    EXPECT_EQ(section.cosW, cosW);
    EXPECT_EQ(section.alpha, alpha);
    EXPECT_EQ(section.frequency, 300);
    EXPECT_EQ(section.A2, 0.0);
    // Gain updates are for two-pole types only; the coefficients stay.
    const double b0 = section.b0;
    ExpectThrows([&] { YBiquadDesign::UpdateCoefficients(section, 2.0); }, "Invalid filter type.", 2);
    EXPECT_EQ(section.b0, b0);
    ExpectThrows(
        [&] {
            // An unknown type throws, unlike an unusable number, which is turned into a
            // pass-through; 16 and -1 lie on either side of the valid range.
            YBiquad fresh;
            YBiquadDesign::Design(fresh, 16, 0, 100, kFs, 1);
        },
        "Invalid filter type.", 2);
    ExpectThrows(
        [&] {
            YBiquad fresh;
            YBiquadDesign::Design(fresh, -1, 0, 100, kFs, 1);
        },
        "Invalid filter type.", 2);
}

// UpdateCoefficients moves the gain of a designed section: the same result as
// designing it at that gain.
TEST(YBiquadTests, GainUpdateMatchesAFreshDesign) {
    using namespace YBiquadTestsDetail;
    for (int32_t type : {YBiquad::kPeak, YBiquad::kPeakAnalog, YBiquad::kLowShelf, YBiquad::kHighShelf}) {
        YBiquad moved, fresh;
        YBiquadDesign::Design(moved, type, 0, 800, kFs, 1.5);
        // The argument is the square root of the linear gain, not dB: the constant is ln(10) / 40,
        // so -7.5 dB gives 10^(-7.5/40), about 0.649, whose square 0.422 is -7.5 dB as an
        // amplitude factor.
        YBiquadDesign::UpdateCoefficients(moved, std::exp(-7.5 * 0.05756462732485114));
        YBiquadDesign::Design(fresh, type, -7.5, 800, kFs, 1.5);
        EXPECT_NEAR(Db(YBiquadDesign::Magnitude(moved, Omega(800))),
                    Db(YBiquadDesign::Magnitude(fresh, Omega(800))), 1e-9)
            << type;
        EXPECT_NEAR(moved.b1, fresh.b1, 1e-12) << type;
    }
}
