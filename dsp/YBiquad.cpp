/*
 * Turns a filter type, frequency, Q and gain into the five normalised coefficients of a
 * second-order section, and evaluates the section's frequency response. Design handles the
 * first-order types itself; for the others it stores the angle, cosine and alpha and passes the
 * amplitude to UpdateCoefficients, which relies on those stored values. Unusable parameters and
 * results that are not finite end in a pass-through, while an unknown type throws. The feedback
 * coefficients A1 and A2 are kept with their signs turned, so a filter adds them.
 */
#include "dsp/kernels/YBiquad.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPiSquared = 9.869604401089358;
// ln(10) / 40: A = exp(gain * kGainToA).
constexpr double kGainToA = 0.05756462732485114;
// Weights of the one-pole low-pass with a fixed zero (kZeroWeight + kZeroRest = 1).
constexpr double kZeroWeight = 0.8848307453347383;
constexpr double kZeroRest = 0.11516925466526173;
// This is kZeroRest / kZeroWeight, so the two feed-forward weights of the low-pass add up to 1 - p
// and its gain at 0 Hz is 1.
constexpr double kZeroRatio = 0.13015964383300485;

// False for NaN and infinity as well as for zero and negative numbers.
bool Positive(double v) noexcept {
    return std::isfinite(v) && v > 0.0;
}

// NaN fails the comparison and gives 0 too, so rounding below zero cannot spread through the peak
// design.
double RootOrZero(double v) noexcept {
    return v > 0.0 ? std::sqrt(v) : 0.0;
}

bool IsTwoPole(int32_t type) noexcept {
    return type >= 0 && type <= 10 && type != YBiquad::kLowPass6 && type != YBiquad::kHighPass6;
}

} // namespace

// Output equals input. Type, frequency and the other parameters stay as they were set.
void YBiquad::SetPassThrough() noexcept {
    b0 = 1.0;
    A1 = 0.0;
    b1 = 0.0;
    A2 = 0.0;
    b2 = 0.0;
    dirty = 1;
}

void YBiquad::Design(int32_t newType, double newGain, double newFrequency, double newSampleRate,
                     double newQ) {
    type = newType;
    frequency = newFrequency;
    sampleRate = newSampleRate;
    q = newQ;
    // Radians per sample: 12000 Hz at 48000 Hz gives pi / 2.
    w = kTwoPi * frequency / sampleRate;
    const bool firstOrder = type == kLowPass6 || type == kHighPass6 || (type >= kAllPass1 && type <= 15);
    // These types use neither gain nor Q, and gain, cosW and alpha keep the values of an earlier
    // two-pole design. UpdateCoefficients throws for them.
    if (firstOrder) {
        dirty = 1;
        if (!Positive(frequency) || !Positive(sampleRate)) {
            SetPassThrough();
            return;
        }
        const double p = std::exp(-w);
        double n0 = 0.0, n1 = 0.0, c1 = p;
        const double s = std::sin(w), c = std::cos(w);
        const double bilinear = s / (1.0 + s + c);
        switch (type) {
        case kLowPass6:
            n0 = 1.0 - p;
            break;
        case kHighPass6:
            // The opposite weights cancel at 0 Hz, and (1 + p) / 2 makes the gain 1 at half the
            // sample rate.
            n0 = 0.5 * p + 0.5;
            n1 = -n0;
            break;
        case kAllPass1:
            n0 = p;
            n1 = -1.0;
            break;
        case kLowPassZero:
            n0 = kZeroWeight * (1.0 - p);
            n1 = kZeroRatio * n0;
            break;
        case kHighPassZero:
            // This is 1 minus the kLowPassZero filter over the same pole, so the two outputs add
            // up to the input and nothing passes at 0 Hz.
            n0 = kZeroWeight * p + kZeroRest;
            n1 = -(kZeroRatio * kZeroWeight * (1.0 - p) + p);
            break;
        case kLowPassBilinear:
            n0 = bilinear;
            n1 = bilinear;
            c1 = (1.0 - s + c) / (1.0 + s + c);
            break;
        default: // kHighPassBilinear
            c1 = (1.0 - s + c) / (1.0 + s + c);
            // Again the complement of the low-pass: both feed-forward weights have the size (1 +
            // c) / (1 + s + c) with opposite signs.
            n0 = 1.0 - bilinear;
            n1 = -(c1 + bilinear);
            break;
        }
        b0 = n0;
        b1 = n1;
        A1 = c1;
        b2 = 0.0;
        A2 = 0.0;
        if (!std::isfinite(b0) || !std::isfinite(b1) || !std::isfinite(A1)) SetPassThrough();
        return;
    }
    cosW = std::cos(w);
    alpha = std::sin(w) / (2.0 * q);
    gain = newGain;
    // The exponent gives the square root of the linear gain: 6 dB makes a about 1.41, and the peak
    // and shelf forms reach a * a, about 2.
    UpdateCoefficients(std::exp(gain * kGainToA));
}

// Takes the amplitude a directly and leaves the stored gain alone. A type that is not two-pole
// throws before any coefficient changes. The check on a covers types without a gain as well, so a
// NaN gain makes even a low-pass a pass-through.
void YBiquad::UpdateCoefficients(double a) {
    dirty = 1;
    if (!IsTwoPole(type)) ThrowYException(YString::Static("Invalid filter type."), YException::kBadArgument);
    if (!Positive(a) || !Positive(q) || !Positive(frequency) || !Positive(sampleRate) || !std::isfinite(w)) {
        SetPassThrough();
        return;
    }
    const double cs = cosW, al = alpha, sa = std::sqrt(a);
    double n0, n1, n2, d0, d1, d2;
    int32_t form = type;
    // At a = 1 the analog-matched form would divide 0 by 0 when computing h. The plain peak has
    // equal numerator and denominator there, hence a flat response.
    if (form == kPeakAnalog && std::fabs(a - 1.0) <= 1e-5) form = kPeak;
    switch (form) {
    case kPeak:
        n0 = 1.0 + al * a;
        n1 = -2.0 * cs;
        n2 = 1.0 - al * a;
        d0 = 1.0 + al / a;
        d1 = -2.0 * cs;
        d2 = 1.0 - al / a;
        break;
    case kPeakAnalog: {
        const double g = a * a;
        const double w2 = w * w;
        const double pw = (w2 - kPiSquared) * (w2 - kPiSquared);
        const double qq = q * q;
        // Gain of the analog peak at half the sample rate. The section below keeps it: at z = -1
        // its numerator sums to 4 * g1 and its denominator to 4, while at 0 Hz both sum to 4 * ww,
        // a gain of 1.
        const double g1 = RootOrZero((pw + w2 * kPiSquared * g / qq) / (pw + w2 * kPiSquared / (qq * g)));
        const double gb2 = std::max(g1 * g, 0.0);
        const double g1s = std::max(g1 * g1, 0.0);
        const double gg = g * g;
        const double f = std::fabs(gg - gb2);
        // The small offsets here and below keep the divisors from reaching zero when two of the
        // gains coincide.
        const double g00 = std::fabs(gg - 1.0) + 1e-8;
        const double g11 = std::fabs(gg - g1s) + 1e-8;
        const double g01 = std::fabs(gg - g1);
        const double f00 = std::fabs(gb2 - 1.0) + 1e-8;
        const double f11 = std::fabs(gb2 - g1s) + 1e-8;
        const double f01 = std::fabs(gb2 - g1) + 1e-8;
        const double t = std::tan(w / 2.0);
        const double ww = RootOrZero(g11 / g00) * t * t;
        const double h = RootOrZero((gb2 - gg) / (1.0 - gb2)) * (w / 2.0) / (q * a);
        const double dw = (1.0 + RootOrZero(f00 / f11) * ww) * std::tan(h);
        const double cc = f11 * dw * dw - 2.0 * ww * (f01 - RootOrZero(f00 * f11));
        const double dd = 2.0 * ww * (g01 + 1e-8 - RootOrZero(g00 * g11));
        const double ah = RootOrZero((cc + dd) / (f + 1e-8));
        const double bh = RootOrZero((gg * cc + gb2 * dd) / (f + 1e-8));
        n0 = g1 + ww + bh;
        n1 = -2.0 * (g1 - ww);
        n2 = g1 + ww - bh;
        d0 = 1.0 + ww + ah;
        d1 = -2.0 * (1.0 - ww);
        d2 = 1.0 + ww - ah;
        break;
    }
    case kLowShelf:
        // At 0 Hz the sums are 4 * a * a * (1 - cs) over 4 * (1 - cs), so the shelf gain is a * a;
        // at half the sample rate it is 1. The high shelf mirrors this.
        n0 = a * ((a + 1.0) - (a - 1.0) * cs + 2.0 * sa * al);
        n1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * cs);
        n2 = a * ((a + 1.0) - (a - 1.0) * cs - 2.0 * sa * al);
        d0 = (a + 1.0) + (a - 1.0) * cs + 2.0 * sa * al;
        d1 = -2.0 * ((a - 1.0) + (a + 1.0) * cs);
        d2 = (a + 1.0) + (a - 1.0) * cs - 2.0 * sa * al;
        break;
    case kHighShelf:
        n0 = a * ((a + 1.0) + (a - 1.0) * cs + 2.0 * sa * al);
        n1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * cs);
        n2 = a * ((a + 1.0) + (a - 1.0) * cs - 2.0 * sa * al);
        d0 = (a + 1.0) - (a - 1.0) * cs + 2.0 * sa * al;
        d1 = 2.0 * ((a - 1.0) - (a + 1.0) * cs);
        d2 = (a + 1.0) - (a - 1.0) * cs - 2.0 * sa * al;
        break;
    default:
        // These forms share one denominator, so only the numerator sets the kind of response; a
        // does not enter it.
        d0 = 1.0 + al;
        d1 = -2.0 * cs;
        d2 = 1.0 - al;
        if (form == kLowPass) {
            n0 = (1.0 - cs) / 2.0;
            n1 = 1.0 - cs;
            n2 = n0;
        } else if (form == kHighPass) {
            n0 = (1.0 + cs) / 2.0;
            n1 = -(1.0 + cs);
            n2 = n0;
        } else if (form == kBandPass) {
            // With al in front the gain at the centre frequency is 1 whatever the Q.
            n0 = al;
            n1 = 0.0;
            n2 = -al;
        } else if (form == kNotch) {
            n0 = 1.0;
            n1 = -2.0 * cs;
            n2 = 1.0;
        } else { // kAllPass
            // The denominator's coefficients in reverse order, which gives magnitude 1 at every
            // frequency and changes only the phase.
            n0 = 1.0 - al;
            n1 = -2.0 * cs;
            n2 = 1.0 + al;
        }
        break;
    }
    // Dividing by d0 makes the leading denominator coefficient 1, so it need not be stored; the
    // minus signs match the recursion that adds A1 and A2.
    b0 = n0 / d0;
    A1 = -d1 / d0;
    b1 = n1 / d0;
    A2 = -d2 / d0;
    b2 = n2 / d0;
    if (!std::isfinite(b0) || !std::isfinite(b1) || !std::isfinite(b2) || !std::isfinite(A1) ||
        !std::isfinite(A2))
        SetPassThrough();
}

// Takes omega in radians per sample, so 1000 Hz at 48000 Hz is about 0.131.
void YBiquad::Response(double omega, double& re, double& im) const noexcept {
    const double c1 = std::cos(omega), s1 = std::sin(omega);
    const double c2 = std::cos(2.0 * omega), s2 = std::sin(2.0 * omega);
    // H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 - A1 z^-1 - A2 z^-2), z = e^(i omega)
    const double nr = b0 + b1 * c1 + b2 * c2, ni = -(b1 * s1 + b2 * s2);
    const double dr = 1.0 - A1 * c1 - A2 * c2, di = A1 * s1 + A2 * s2;
    // The complex division multiplies by the denominator's conjugate, which leaves this real
    // divisor for both parts.
    const double den = dr * dr + di * di;
    re = (nr * dr + ni * di) / den;
    im = (ni * dr - nr * di) / den;
}

double YBiquad::Magnitude(double omega) const noexcept {
    double re, im;
    Response(omega, re, im);
    return std::sqrt(re * re + im * im);
}
