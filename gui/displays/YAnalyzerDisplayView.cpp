/*
 * Turns a linear analyzer spectrum into what a graph draws, in place, and reads levels back at a
 * position along the axis. ApplyDisplayChain runs tilt, gain, smoothing and bars in that order;
 * the settings are read through their pointers at each call, so a changed setting acts on the next
 * spectrum. The free functions keep no state: the three samplers share SamplerBin, which keeps
 * both i and i + 1 inside a 1024-point array.
 */
#include "gui/displays/YAnalyzerDisplayView.h"

#include <algorithm>
#include <cmath>

#include "dsp/YSmoothingBank.h"

namespace {

double FiniteSetting(const double* value) noexcept {
    return value && std::isfinite(*value) ? *value : 0.0;
}

int32_t SamplerBin(double x) noexcept {
    const double p = x * 1023.0;
    // Not finite or far outside: the nearest end.
    if (!(p > 0)) return 0;
    if (p >= 1022.0) return 1022;
    return int32_t(p);
}

} // namespace

double YAnalyzerDisplayView::GetSlope() const noexcept {
    return FiniteSetting(slope);
}
double YAnalyzerDisplayView::GetGain() const noexcept {
    return FiniteSetting(gain);
}
double YAnalyzerDisplayView::GetDeharmonize() const noexcept {
    return FiniteSetting(deharmonize);
}
bool YAnalyzerDisplayView::GetNormalize() const noexcept {
    return normalize && *normalize;
}

// An explicit count wins over the view type; a null, zero or negative one falls through to it.
int32_t YAnalyzerDisplayView::GetBarCount() const noexcept {
    // 1024 (b + 1) overflows for a huge count; more bars than points are points.
    if (bandCount && *bandCount > 0) return std::min(*bandCount, kMaxBars);
    if (!viewType) return 0;
    if (*viewType == 1) return 30;
    if (*viewType == 2) return 10;
    return 0;
}

void YAnalyzerDisplayView::ApplyDisplayChain(float* s) const {
    // The pointer decides whether the step runs and the virtual getter gives the amount, so an
    // override of GetSlope has no effect while slope is null.
    if (slope) {
        const double a = GetSlope();
        const double k = std::fabs(a) >= 1e-4 ? std::exp(a * 0.0011204639902226592) : 1.0;
        if (std::fabs(k - 1.0) >= 1e-10) {
            // Point i is scaled by k to the power i, so the first point keeps its value. A slope
            // of 3 gives k of about 1.00337.
            double factor = 1.0;
            for (int32_t i = 0; i < kPoints; ++i) {
                s[i] = float(s[i] * factor);
                factor *= k;
            }
        }
    }
    if (gain) {
        // dB to a linear factor: a gain of 20 gives exp(2.3026), which is 10.
        const float g = float(std::exp(GetGain() * 0.11512925464970228));
        for (int32_t i = 0; i < kPoints; ++i) s[i] *= g;
    }
    if (smoothingBank) {
        if (maximizedSmoothing && *maximizedSmoothing)
            smoothingBank->ApplyMaximized(s, s, kPoints);
        else
            smoothingBank->Apply(s, s, kPoints);
    }
    // Bars come last, as smoothing after them would round off their flat tops.
    const int32_t bars = GetBarCount();
    if (bars > 0) ApplyBars(s, bars);
}

void ApplyBars(float* s, int32_t count) noexcept {
    if (count <= 0) return;
    // With no more bars than points, each bar holds at least one point, so s[start] belongs to its
    // bar.
    count = std::min(count, YAnalyzerDisplayView::kPoints);
    int32_t start = 0;
    for (int32_t b = 0; b < count; ++b) {
        // Integer division spreads the remainder and ends the last bar at exactly 1024: of 30 bars
        // the first covers 0 to 33, while bar 7 covers 238 to 272, one point more.
        const int32_t end = YAnalyzerDisplayView::kPoints * (b + 1) / count;
        float top = s[start];
        for (int32_t i = start + 1; i < end; ++i) top = std::max(top, s[i]);
        for (int32_t i = start; i < end; ++i) s[i] = top;
        start = end;
    }
}

void ConvertToDecibels(float* s, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // Written as a test that NaN fails, so NaN takes the lower limit too.
        const float v = s[i] > 1e-10f ? s[i] : 1e-10f;
        s[i] = std::log(v) * 8.68588924f;
    }
}

float FiniteMaximum(const float* values, int32_t count) noexcept {
    float top = 0;
    // Lets the first finite value replace the starting 0, so -3 and -1 give -1 and not 0.
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) continue;
        if (!any || values[i] > top) top = values[i];
        any = true;
    }
    return top;
}

double SampleSpectrumLinear(const float* bins, double x, int32_t) noexcept {
    const int32_t i = SamplerBin(x);
    // Beyond 0..1 the ends hold: the curve never leaves the levels given.
    const double t = std::isfinite(x) ? std::clamp(x * 1023.0 - i, 0.0, 1.0) : 0.0;
    return bins[i] + (double(bins[i + 1]) - bins[i]) * t;
}

double SampleSpectrumPair(const float* bins, double x, int32_t) noexcept {
    const int32_t i = SamplerBin(x);
    return std::max(bins[i], bins[i + 1]);
}

double SampleSpectrumSpan(const float* bins, double x, int32_t halfWidth) noexcept {
    const int32_t i = SamplerBin(x);
    const int32_t h = std::max(halfWidth, 0);
    const int32_t first = std::max(i - h, 0), last = std::min(i + h, 1023);
    float top = bins[first];
    for (int32_t j = first + 1; j <= last; ++j) top = std::max(top, bins[j]);
    return top;
}
