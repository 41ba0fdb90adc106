/*
 * Computes window tables with their sums, and the gain pairs for crossfades. Update calls Fill
 * only when type or length has changed; Fill evaluates the formula per sample, applies the special
 * cases for one sample and for complementary halves, and then sums the finished table. The Kaiser
 * window draws on KaiserBeta and BesselI0, while ComputeCrossfadeGains stands alone and keeps no
 * state.
 */
#include "dsp/YSignalWindow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/YException.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The Kaiser shape parameter for a stop-band attenuation in dB.
double KaiserBeta(double attenuation) {
    // 60 dB gives about 5.65. Below 20 dB beta is 0, which makes the Kaiser window all ones.
    return attenuation < 20.0 ? 0.0 : 0.1102 * attenuation - 0.95874;
}

} // namespace

void YSignalWindow::Fill(int32_t n, int32_t type, bool complementary) {
    windowSum = 0.0f;
    windowType = type;
    length = n;
    values.SetCountZeroed(std::max(n, int32_t(0)), true);
    if (n < 1) return;
    // The unsigned cast makes negative types large, so this one test rejects them as well.
    if (uint32_t(type) > 8) ThrowYException("Unknown signal window type.");

    float* w = values.Data();
    // Both end points belong to the window: n = 5 gives steps of 0.25 and a Hann window of 0, 0.5,
    // 1, 0.5, 0.
    const double d = n > 1 ? 1.0 / double(n - 1) : 0.0;
    const double centre = double(n - 1) / 2.0;
    // Hann, Blackman and Bartlett need three points; shorter ones stay all ones.
    const bool tooShort = n < 3;
    for (int32_t i = 0; i < n; ++i) {
        const double x = double(i) * d;
        double v = 1.0;
        switch (type) {
        case kRectangular:
            break;
        case kHamming:
            v = 0.53836 - 0.46164 * std::cos(2.0 * kPi * x);
            break;
        case kHann:
            if (!tooShort) v = 0.5 - 0.5 * std::cos(2.0 * kPi * x);
            break;
        case kBlackman:
            if (!tooShort) v = 0.42 - 0.5 * std::cos(2.0 * kPi * x) + 0.08 * std::cos(4.0 * kPi * x);
            break;
        case kCosine:
            v = std::sin(kPi * x);
            break;
        case kLanczos: {
            const double t = 2.0 * x - 1.0;
            // Avoids 0 / 0 at the middle sample of an odd length.
            v = std::fabs(t) < 1e-10 ? 1.0 : std::sin(t) / t;
            break;
        }
        case kBartlett:
            if (!tooShort) v = double(i) <= centre ? 2.0 * x : 2.0 - 2.0 * x;
            break;
        case kGauss: {
            // g runs from -2.5 to 2.5, so the ends fall to about 0.044.
            const double g = 5.0 * (double(i) - centre) * d;
            v = std::exp(-0.5 * g * g);
            break;
        }
        case kKaiser: {
            const double beta = KaiserBeta(attenuation);
            const double half = double(n) / 2.0;
            const double r = (double(i) - half) / half;
            // The max keeps a rounding error at the edge from reaching the square root as a
            // negative number.
            v = BesselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / BesselI0(beta);
            break;
        }
        }
        w[i] = float(v);
    }
    // One sample passes unchanged whatever the type: the formulas divide by n - 1.
    if (n == 1) w[0] = 1.0f;
    if (complementary && n >= 2)
        for (int32_t i = 0; i < n / 2; ++i) w[i] = 1.0f - w[i + n / 2];

    // Summed after all changes and from the stored floats, so the totals match the table in use.
    double sum = 0.0, power = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        sum += double(w[i]);
        power += double(w[i]) * double(w[i]);
    }
    windowSum = float(sum);
    windowPower = float(power);
}

void YSignalWindow::Update(int32_t n, int32_t type, bool complementary) {
    if (type != windowType || n != length) Fill(n, type, complementary);
}

// Adds the squares of (x/2)^k / k!, each term made from the one before. For x = 2 that is 1 + 1 +
// 0.25 + 0.028 + ..., about 2.28. It ends when a square drops below 1e-8 of the sum, or after k =
// 25.
double BesselI0(double x) {
    const double h = x / 2.0;
    double term = h;
    double sum = 1.0 + term * term;
    for (int32_t k = 2; k <= 25; ++k) {
        if (1e-8 * sum - term * term > 0.0) break;
        term = term * h / double(k);
        sum += term * term;
    }
    return sum;
}

// As x goes from 0 to 1, a rises from 0 to 1 and b falls from 1 to 0. An unknown law leaves both
// untouched, so the caller has to set them beforehand.
void ComputeCrossfadeGains(int32_t law, double x, float& a, float& b) {
    const double halfPi = kPi / 2.0;
    // The cap holds a gain at 1 once the sine has peaked. In law 4, a reaches 1 at x = 0.5 and
    // stays there while b falls; in laws 6 and 7 the rise is over at 0.25 and the fall starts at
    // 0.75.
    auto limitedSine = [&](double argument) { return std::sin(std::min(argument, halfPi)); };
    switch (law) {
    case 0:
        a = float(x * x);
        b = float((1.0 - x) * (1.0 - x));
        break;
    case 1:
        a = float(x);
        b = float(1.0 - x);
        break;
    case 2:
        // The squares of the two gains add up to 1, so both are about 0.707 halfway.
        a = float(std::sin(x * halfPi));
        b = float(std::cos(x * halfPi));
        break;
    case 3:
        a = float(std::min(2.0 * x, 1.0));
        b = float(std::min(2.0 - 2.0 * x, 1.0));
        break;
    case 4:
        a = float(limitedSine(kPi * x));
        b = float(limitedSine(kPi - kPi * x));
        break;
    case 5:
        a = float(0.5 + 0.5 * limitedSine(2.0 * kPi * x - halfPi));
        b = float(0.5 + 0.5 * limitedSine(1.5 * kPi - 2.0 * kPi * x));
        break;
    case 6:
        a = float(limitedSine(2.0 * kPi * x));
        b = float(limitedSine(2.0 * kPi - 2.0 * kPi * x));
        break;
    case 7:
        a = float(0.5 + 0.5 * limitedSine(4.0 * kPi * x - halfPi));
        b = float(0.5 + 0.5 * limitedSine(3.5 * kPi - 4.0 * kPi * x));
        break;
    default:
        break;
    }
}
