/*
 * Computes the gain of a band filter at one frequency: the evaluation point is made once, each
 * section's response is taken there, and their product is turned into dB.
 */
#include "modules/dynamics/EqFilterResponse.h"

#include <cmath>
#include <numbers>

#include "modules/dynamics/EqBandFilter.h"

void EqFilterEvaluationPoint(double frequency, double sampleRate, YComplex& z1, YComplex& z2) {
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    const double c = std::cos(w), s = std::sin(w);
    z1 = {1.0, 0.0};
    // The quotient is left in the first argument. At a quarter of the sample rate z1 becomes -j
    // and z2 becomes -1.
    ComplexDivide(z1, {c, s});
    z2 = {1.0, 0.0};
    ComplexDivide(z2, {c * c - s * s, 2.0 * s * c});
}

YComplex EqSectionResponse(const YBiquad& section, const YComplex& z1, const YComplex& z2) {
    YComplex num{section.b0 + section.b1 * z1.re + section.b2 * z2.re,
                 section.b1 * z1.im + section.b2 * z2.im};
    // A1 and A2 are held with their signs turned, hence the minus.
    const YComplex den{1.0 - section.A1 * z1.re - section.A2 * z2.re,
                       -section.A1 * z1.im - section.A2 * z2.im};
    return ComplexDivide(num, den);
}

double EqFilterMagnitude(const EqBandFilter& filter, const YComplex& z1, const YComplex& z2) {
    double re = 1.0, im = 0.0;
    // A filter without sections gives 1, which is 0 dB.
    for (int32_t s = 0; s < filter.sectionCount; ++s) {
        const YComplex h = EqSectionResponse(filter.sections[size_t(s)], z1, z2);
        const double r = re * h.re - im * h.im;
        im = re * h.im + im * h.re;
        re = r;
    }
    return std::hypot(re, im);
}

double EqFilterResponseDb(const EqBandFilter& filter, double frequency, double sampleRate) {
    YComplex z1, z2;
    EqFilterEvaluationPoint(frequency, sampleRate, z1, z2);
    // The factor is 20 / ln 10: a magnitude of 2 gives 6.02 dB, zero gives minus infinity.
    return std::log(EqFilterMagnitude(filter, z1, z2)) * 8.685889638065037;
}
