/*
 * Turns frequency and slope parameters into biquad cascades for a high pass and a low pass.
 * CreateParameters ties the parameters to this object's fields; Design reads them, decides whether
 * each cut is active and has DesignCascade fill the sections and return how many are in use. A
 * reader must check the active flag before the count, because an inactive cut keeps the count of
 * an earlier design.
 */
#include "dsp/YEqCutFilters.h"

#include <algorithm>
#include <cmath>

#include "core/YKeywordTable.h"
#include "dsp/YBiquadDesign.h"
#include "parameters/YParameterKinds.h"

namespace YEqCutFiltersDetail {

constexpr double kPi = 3.141592653589793;
constexpr double kSqrtHalf = 0.7071067811865476;

const char* const kHighPassNames[YEqCutFilters::kTypeCount] = {"Off",   "HP 6",  "HP 12",  "HP 24",
                                                               "HP 36", "HP 48", "HP 60",  "HP 72",
                                                               "HP 84", "HP 96", "HP 108", "HP 120"};
const char* const kLowPassNames[YEqCutFilters::kTypeCount] = {"Off",   "LP 6",  "LP 12",  "LP 24",
                                                              "LP 36", "LP 48", "LP 60",  "LP 72",
                                                              "LP 84", "LP 96", "LP 108", "LP 120"};
// CreateParameters passes the address of this pointer, so the list needs a named pointer besides
// the array.
const char* const* const kHighPassList = kHighPassNames;
const char* const* const kLowPassList = kLowPassNames;

} // namespace YEqCutFiltersDetail

using namespace YEqCutFiltersDetail;

YEqCutFilters::YEqCutFilters() = default;

// Defined here because destroying the unique_ptr members needs the full parameter types, which the
// header only declares.
YEqCutFilters::~YEqCutFilters() = default;

int32_t YEqCutFilters::DesignCascade(std::array<YBiquad, kCascadeSize>& cascade, int32_t type, double f,
                                     double fs, int32_t firstOrderType, int32_t secondOrderType) {
    // The clamp also bounds the writes: the highest type, 11, gives k = 10 sections, exactly
    // kCascadeSize.
    const int32_t n = std::clamp(type, 0, kTypeCount - 1);
    if (n == 0) return 0;
    if (n == 1) {
        YBiquadDesign::Design(cascade[0], firstOrderType, 0.0, f, fs, kSqrtHalf);
        return 1;
    }
    // A second-order section adds two poles, so type 3 (HP 24) gives 2 sections, with Q 1.307 and
    // 0.541.
    const int32_t k = n - 1;
    for (int32_t j = 0; j < k; j++)
        YBiquadDesign::Design(cascade[size_t(j)], secondOrderType, 0.0, f, fs, ButterworthQ(j, k));
    return k;
}

double YEqCutFilters::ButterworthQ(int32_t j, int32_t n) noexcept {
    // Needs 0 <= j < n; a single section gives 1 / (2 sin(pi / 4)), which is 0.7071.
    return 1.0 / (2.0 * std::sin((2.0 * j + 1.0) * kPi / (4.0 * n)));
}

const char* YEqCutFilters::HighPassTypeName(int32_t index) noexcept {
    return kHighPassNames[std::clamp(index, 0, kTypeCount - 1)];
}

const char* YEqCutFilters::LowPassTypeName(int32_t index) noexcept {
    return kLowPassNames[std::clamp(index, 0, kTypeCount - 1)];
}

int32_t YEqCutFilters::FindHighPassType(const YString& text) {
    static YKeywordTable<kTypeCount> table(kHighPassNames);
    return table.Find(text);
}

int32_t YEqCutFilters::FindLowPassType(const YString& text) {
    static YKeywordTable<kTypeCount> table(kLowPassNames);
    return table.Find(text);
}

void YEqCutFilters::CreateParameters() {
    highPassFrequency = std::make_unique<YRangedParameter>(
        YValueCell<double>::Refer(highPassLog), kEqMinFrequencyLog, kEqMaxFrequencyLog, YSmallString());
    lowPassFrequency = std::make_unique<YRangedParameter>(
        YValueCell<double>::Refer(lowPassLog), kEqMinFrequencyLog, kEqMaxFrequencyLog, YSmallString());
    highPassType = std::make_unique<YChoiceParameter>(YValueCell<int32_t>::Refer(highPassIndex),
                                                      &kHighPassList, kTypeCount);
    lowPassType = std::make_unique<YChoiceParameter>(YValueCell<int32_t>::Refer(lowPassIndex), &kLowPassList,
                                                     kTypeCount);
}

void YEqCutFilters::Design(double sampleRate, bool off) {
    highPassActive = false;
    lowPassActive = false;
    if (off) return;
    if (highPassFrequency) {
        const double f = std::pow(10.0, highPassFrequency->Member().GetValue());
        if (f >= 21.0) {
            // At a rate of 32000 Hz the limit is 15968 Hz, so a 16000 Hz cut stays inactive.
            highPassActive = f <= 0.499 * sampleRate;
            // With slope Off the cut stays active with a count of 0, so loops over the sections
            // must go by the count.
            if (highPassActive)
                highPassCount = DesignCascade(highPass, highPassType ? highPassType->GetIndex() : 2, f,
                                              sampleRate, YBiquad::kHighPass6, YBiquad::kHighPass);
        }
    }
    if (lowPassFrequency) {
        const double f = std::pow(10.0, lowPassFrequency->Member().GetValue());
        if (f <= 19999.0) {
            // This test decides only at rates below about 40078 Hz; above that, 19999 Hz is the
            // tighter limit.
            lowPassActive = f <= 0.499 * sampleRate;
            if (lowPassActive)
                lowPassCount = DesignCascade(lowPass, lowPassType ? lowPassType->GetIndex() : 2, f,
                                             sampleRate, YBiquad::kLowPass6, YBiquad::kLowPass);
        }
    }
}
