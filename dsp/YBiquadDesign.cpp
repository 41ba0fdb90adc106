/*
 * Turns filter settings into biquad coefficients, scaled so the denominator starts at 1, and
 * evaluates the resulting transfer function. Design stores the settings and w, finishes the
 * first-order types itself and hands the two-pole ones to UpdateCoefficients, which reads the
 * stored cosW and alpha. The gain factor can therefore change without a full redesign, but Design
 * must have run on the section first. On both paths, unusable settings or non-finite coefficients
 * end in SetPassThrough.
 */
#include "dsp/YBiquadDesign.h"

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
// kZeroRest / kZeroWeight, so the low-pass numerator sums to 1 - p and the gain at 0 Hz is 1.
constexpr double kZeroRatio = 0.13015964383300485;

bool Positive(double v) noexcept {
    return std::isfinite(v) && v > 0.0;
}

// Gives 0 for NaN as well as for negative values, since NaN > 0 is false.
double RootOrZero(double v) noexcept {
    return v > 0.0 ? std::sqrt(v) : 0.0;
}

bool IsTwoPole(int32_t type) noexcept {
    return type >= 0 && type <= 10 && type != YBiquad::kLowPass6 && type != YBiquad::kHighPass6;
}

// The unnormalised coefficients of a two-pole design: numerator n, denominator d.
struct TwoPoleTerms {
    double n0, n1, n2, d0, d1, d2;
};

// The digital peak: gain factor a, cos w cs and alpha al.
TwoPoleTerms PeakTerms(double a, double cs, double al) noexcept {
    // At the centre frequency the quotient is (al * a) / (al / a) = a * a. With a = 1 both
    // polynomials agree and the response is flat.
    return {1.0 + al * a, -2.0 * cs, 1.0 - al * a, 1.0 + al / a, -2.0 * cs, 1.0 - al / a};
}

// The peak matched to the analog prototype's gain at the Nyquist frequency
// and its bandwidth.
TwoPoleTerms PeakAnalogTerms(const YBiquad& section, double a) noexcept {
    const double g = a * a;
    const double w2 = section.w * section.w;
    const double pw = (w2 - kPiSquared) * (w2 - kPiSquared);
    const double qq = section.q * section.q;
    // g and g1 are plain magnitudes, the centre gain and the analog peak's gain at pi. gb2 is
    // already a squared gain, so the band-edge gain is the geometric mean of the two.
    const double g1 = RootOrZero((pw + w2 * kPiSquared * g / qq) / (pw + w2 * kPiSquared / (qq * g)));
    const double gb2 = std::max(g1 * g, 0.0);
    const double g1s = std::max(g1 * g1, 0.0);
    const double gg = g * g;
    const double f = std::fabs(gg - gb2);
    // The 1e-8 terms keep later divisors above 0 when two gains meet, as gg and gb2 do when g1
    // approaches g.
    const double g00 = std::fabs(gg - 1.0) + 1e-8;
    const double g11 = std::fabs(gg - g1s) + 1e-8;
    const double g01 = std::fabs(gg - g1);
    const double f00 = std::fabs(gb2 - 1.0) + 1e-8;
    const double f11 = std::fabs(gb2 - g1s) + 1e-8;
    const double f01 = std::fabs(gb2 - g1) + 1e-8;
    const double t = std::tan(section.w / 2.0);
    const double ww = RootOrZero(g11 / g00) * t * t;
    const double h = RootOrZero((gb2 - gg) / (1.0 - gb2)) * (section.w / 2.0) / (section.q * a);
    const double dw = (1.0 + RootOrZero(f00 / f11) * ww) * std::tan(h);
    const double cc = f11 * dw * dw - 2.0 * ww * (f01 - RootOrZero(f00 * f11));
    const double dd = 2.0 * ww * (g01 + 1e-8 - RootOrZero(g00 * g11));
    const double ah = RootOrZero((cc + dd) / (f + 1e-8));
    const double bh = RootOrZero((gg * cc + gb2 * dd) / (f + 1e-8));
    // At z = 1 the sums are 4 * ww over 4 * ww, at z = -1 they are 4 * g1 over 4. ah and bh cancel
    // in both, so they set the bandwidth without moving the gain at 0 Hz or Nyquist.
    return {g1 + ww + bh, -2.0 * (g1 - ww), g1 + ww - bh, 1.0 + ww + ah, -2.0 * (1.0 - ww), 1.0 + ww - ah};
}

// sa: the square root of a.
TwoPoleTerms LowShelfTerms(double a, double cs, double al, double sa) noexcept {
    // At 0 Hz the sums are 4 * a * a * (1 - cs) over 4 * (1 - cs), a gain of a * a. At Nyquist
    // both are 4 * a * (1 + cs), a gain of 1.
    return {a * ((a + 1.0) - (a - 1.0) * cs + 2.0 * sa * al),
            2.0 * a * ((a - 1.0) - (a + 1.0) * cs),
            a * ((a + 1.0) - (a - 1.0) * cs - 2.0 * sa * al),
            (a + 1.0) + (a - 1.0) * cs + 2.0 * sa * al,
            -2.0 * ((a - 1.0) + (a + 1.0) * cs),
            (a + 1.0) + (a - 1.0) * cs - 2.0 * sa * al};
}

TwoPoleTerms HighShelfTerms(double a, double cs, double al, double sa) noexcept {
    // The low shelf mirrored in frequency: cs and both z^-1 terms change sign, which moves the a *
    // a gain to Nyquist.
    return {a * ((a + 1.0) + (a - 1.0) * cs + 2.0 * sa * al),
            -2.0 * a * ((a - 1.0) + (a + 1.0) * cs),
            a * ((a + 1.0) + (a - 1.0) * cs - 2.0 * sa * al),
            (a + 1.0) - (a - 1.0) * cs + 2.0 * sa * al,
            2.0 * ((a - 1.0) - (a + 1.0) * cs),
            (a + 1.0) - (a - 1.0) * cs - 2.0 * sa * al};
}

// The designs without gain (low-pass, high-pass, band-pass, notch, all-pass)
// share their denominator.
TwoPoleTerms PlainTerms(int32_t form, double cs, double al) noexcept {
    TwoPoleTerms t;
    t.d0 = 1.0 + al;
    t.d1 = -2.0 * cs;
    t.d2 = 1.0 - al;
    if (form == YBiquad::kLowPass) {
        t.n0 = (1.0 - cs) / 2.0;
        t.n1 = 1.0 - cs;
        t.n2 = t.n0;
    } else if (form == YBiquad::kHighPass) {
        t.n0 = (1.0 + cs) / 2.0;
        t.n1 = -(1.0 + cs);
        t.n2 = t.n0;
    } else if (form == YBiquad::kBandPass) {
        t.n0 = al;
        t.n1 = 0.0;
        t.n2 = -al;
    } else if (form == YBiquad::kNotch) {
        t.n0 = 1.0;
        t.n1 = -2.0 * cs;
        t.n2 = 1.0;
    } else { // YBiquad::kAllPass
        // The denominator's terms in reverse order, which keeps the magnitude at 1 and changes
        // just the phase.
        t.n0 = 1.0 - al;
        t.n1 = -2.0 * cs;
        t.n2 = 1.0 + al;
    }
    return t;
}

} // namespace

void YBiquadDesign::Design(YBiquad& section, int32_t newType, double newGain, double newFrequency,
                           double newSampleRate, double newQ) {
    section.type = newType;
    section.frequency = newFrequency;
    section.sampleRate = newSampleRate;
    section.q = newQ;
    section.w = kTwoPi * section.frequency / section.sampleRate;
    const bool firstOrder = section.type == YBiquad::kLowPass6 || section.type == YBiquad::kHighPass6 ||
                            (section.type >= YBiquad::kAllPass1 && section.type <= 15);
    if (firstOrder) {
        section.dirty = 1;
        if (!Positive(section.frequency) || !Positive(section.sampleRate)) {
            section.SetPassThrough();
            return;
        }
        // The pole of the one-pole designs. At a tenth of the sample rate w is 0.628 and p about
        // 0.533.
        const double p = std::exp(-section.w);
        double n0 = 0.0, n1 = 0.0, c1 = p;
        const double s = std::sin(section.w), c = std::cos(section.w);
        // Equals t / (1 + t) with t = tan(w / 2). At a quarter of the sample rate s is 1 and c is
        // 0, giving 0.5.
        const double bilinear = s / (1.0 + s + c);
        switch (section.type) {
        case YBiquad::kLowPass6:
            n0 = 1.0 - p;
            break;
        case YBiquad::kHighPass6:
            n0 = 0.5 * p + 0.5;
            n1 = -n0;
            break;
        case YBiquad::kAllPass1:
            n0 = p;
            n1 = -1.0;
            break;
        case YBiquad::kLowPassZero:
            n0 = kZeroWeight * (1.0 - p);
            n1 = kZeroRatio * n0;
            break;
        case YBiquad::kHighPassZero:
            n0 = kZeroWeight * p + kZeroRest;
            // Apart from rounding this is -n0, so 0 Hz is blocked. The response is 1 minus that of
            // kLowPassZero.
            n1 = -(kZeroRatio * kZeroWeight * (1.0 - p) + p);
            break;
        case YBiquad::kLowPassBilinear:
            n0 = bilinear;
            n1 = bilinear;
            c1 = (1.0 - s + c) / (1.0 + s + c);
            break;
        default: // YBiquad::kHighPassBilinear
            c1 = (1.0 - s + c) / (1.0 + s + c);
            n0 = 1.0 - bilinear;
            n1 = -(c1 + bilinear);
            break;
        }
        section.b0 = n0;
        section.b1 = n1;
        section.A1 = c1;
        // Cleared because an earlier two-pole design may have left values here.
        section.b2 = 0.0;
        section.A2 = 0.0;
        if (!std::isfinite(section.b0) || !std::isfinite(section.b1) || !std::isfinite(section.A1))
            section.SetPassThrough();
        return;
    }
    section.cosW = std::cos(section.w);
    // A q of 0 makes this infinite or NaN; UpdateCoefficients tests q before it uses alpha.
    section.alpha = std::sin(section.w) / (2.0 * section.q);
    section.gain = newGain;
    // A gain of 6 dB gives a = 1.4125, whose square, 1.995, is the amplitude gain at the centre of
    // a peak.
    UpdateCoefficients(section, std::exp(section.gain * kGainToA));
}

void YBiquadDesign::UpdateCoefficients(YBiquad& section, double a) {
    section.dirty = 1;
    if (!IsTwoPole(section.type))
        ThrowYException(YString::Static("Invalid filter type."), YException::kBadArgument);
    if (!Positive(a) || !Positive(section.q) || !Positive(section.frequency) ||
        !Positive(section.sampleRate) || !std::isfinite(section.w)) {
        section.SetPassThrough();
        return;
    }
    const double cs = section.cosW, al = section.alpha, sa = std::sqrt(a);
    int32_t form = section.type;
    // Near 0 dB the matched peak's (gb2 - gg) / (1 - gb2) tends to 0 / 0, so gains within about
    // 0.00017 dB of zero use the plain peak.
    if (form == YBiquad::kPeakAnalog && std::fabs(a - 1.0) <= 1e-5) form = YBiquad::kPeak;
    TwoPoleTerms t;
    switch (form) {
    case YBiquad::kPeak:
        t = PeakTerms(a, cs, al);
        break;
    case YBiquad::kPeakAnalog:
        t = PeakAnalogTerms(section, a);
        break;
    case YBiquad::kLowShelf:
        t = LowShelfTerms(a, cs, al, sa);
        break;
    case YBiquad::kHighShelf:
        t = HighShelfTerms(a, cs, al, sa);
        break;
    default:
        t = PlainTerms(form, cs, al);
        break;
    }
    section.b0 = t.n0 / t.d0;
    // Feedback terms are stored negated, to fit the 1 - A1 z^-1 - A2 z^-2 that Response evaluates.
    // c1 in Design already has that sign.
    section.A1 = -t.d1 / t.d0;
    section.b1 = t.n1 / t.d0;
    section.A2 = -t.d2 / t.d0;
    section.b2 = t.n2 / t.d0;
    if (!std::isfinite(section.b0) || !std::isfinite(section.b1) || !std::isfinite(section.b2) ||
        !std::isfinite(section.A1) || !std::isfinite(section.A2))
        section.SetPassThrough();
}

void YBiquadDesign::Response(const YBiquad& section, double omega, double& re, double& im) noexcept {
    const double c1 = std::cos(omega), s1 = std::sin(omega);
    const double c2 = std::cos(2.0 * omega), s2 = std::sin(2.0 * omega);
    // H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 - A1 z^-1 - A2 z^-2), z = e^(i omega)
    const double nr = section.b0 + section.b1 * c1 + section.b2 * c2,
                 ni = -(section.b1 * s1 + section.b2 * s2);
    const double dr = 1.0 - section.A1 * c1 - section.A2 * c2, di = section.A1 * s1 + section.A2 * s2;
    // The squared magnitude of the denominator: the division multiplies the numerator by the
    // conjugate, dr - i di.
    const double den = dr * dr + di * di;
    re = (nr * dr + ni * di) / den;
    im = (ni * dr - nr * di) / den;
}

double YBiquadDesign::Magnitude(const YBiquad& section, double omega) noexcept {
    double re, im;
    Response(section, omega, re, im);
    return std::sqrt(re * re + im * im);
}
