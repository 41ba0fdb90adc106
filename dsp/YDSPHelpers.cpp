/*
 * Divides complex numbers by scaling with the ratio of the divisor's smaller part to its larger,
 * which avoids squaring either.
 */
#include "dsp/YDSPHelpers.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"

namespace {

[[noreturn]] void ThrowDivisionByZero() {
    ThrowYException("Complex division by zero.");
}

} // namespace

YComplex& ComplexDivide(YComplex& a, const YComplex& b) {
    const double p = b.re, q = b.im;
    // NaN fails this comparison and is caught in the other branch. (1 + 2i) / (3 + 4i) goes here:
    // r = 0.75, den = 6.25, result 0.44 + 0.08i.
    if (std::fabs(p) <= std::fabs(q)) {
        if (q == 0.0 || std::isnan(q)) ThrowDivisionByZero();
        const double r = p / q;
        const double den = p * r + q;
        if (den == 0.0) ThrowDivisionByZero();
        const double inverse = 1.0 / den;
        const YComplex result{(a.re * r + a.im) * inverse, (a.im * r - a.re) * inverse};
        a = result;
    } else {
        if (std::isnan(p) || std::isnan(q)) ThrowDivisionByZero();
        const double r = q / p;
        const double den = q * r + p;
        if (den == 0.0) ThrowDivisionByZero();
        const YComplex result{(a.im * r + a.re) / den, (a.im - a.re * r) / den};
        a = result;
    }
    return a;
}
