/*
 * Turns a link's stored bank values into the one value its target gets, along one of two paths.
 * GetValueAt converts a position into bank indices for GetValue, which blends two neighbours or
 * picks the nearest, while ApplyXYPad weights the banks together and sets the targets itself. Both
 * paths finish with the value power, then the link's shape.
 */
#include "plugin/midi/YMultiParameterBanks.h"

#include <algorithm>
#include <cmath>

#include "parameters/YMorphWeights.h"
#include "plugin/midi/YParameterLink.h"
#include "plugin/midi/YParameterLinkOwner.h"

void YMultiParameterBanks::Reset() {
    names.clear();
    nameChecks.clear();
    count = 4;
    names.resize(size_t(count));
    nameChecks.resize(size_t(count));
    cyclic = false;
}

void YMultiParameterBanks::ResetCurve() noexcept {
    xyPad = false;
    xyRatioPower = 3.0;
    valuePower = 1.0;
}

// Shrinking discards the names past the new count, and growing again does not bring them back.
void YMultiParameterBanks::SetCount(int32_t banks) {
    count = std::max(1, std::min(kMaxCount, banks));
    names.resize(size_t(count));
    nameChecks.resize(size_t(count));
}

YString YMultiParameterBanks::GetName(int32_t bank) const {
    if (count <= 0 || names.empty()) return YString();
    const int32_t named = std::min(count, int32_t(names.size()));
    return names[size_t(((bank % named) + named) % named)];
}

double YMultiParameterBanks::GetValue(YParameterLink& link, int32_t lower, double fraction, int32_t nearest,
                                      int32_t steps) const noexcept {
    const int32_t n = std::max(1, count);
    auto at = [&](int32_t bank) {
        // Cyclic indices wrap, so with 4 banks index 4 reads bank 0. Otherwise x = 1 also reads
        // the slot after the last bank, at fraction 0.
        if (cyclic) bank = ((bank % n) + n) % n;
        bank = std::max(0, std::min(YParameterLinkBase::kBankCount - 1, bank));
        return link.GetBankValue(bank);
    };
    const bool interpolate = link.GetInterpolate() && !(steppedContinuous && steps < 2);
    double v = interpolate ? at(lower) + (at(lower + 1) - at(lower)) * fraction : at(nearest);
    if (valuePower != 1) v = std::pow(v, valuePower);
    return link.ApplyShape(v);
}

// With 4 banks, not cyclic, the span is 3, so x = 0.5 gives position 1.5: lower 1, fraction 0.5. A
// non-finite x counts as 0.
double YMultiParameterBanks::GetValueAt(YParameterLink& link, double x, int32_t steps) const noexcept {
    const double o = (std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.0) * GetSpan();
    const int32_t lower = int32_t(o);
    return GetValue(link, lower, o - lower, int32_t(std::rint(o)), steps);
}

void YMultiParameterBanks::ApplyXYPad(YParameterLinkOwner& links, double x, double y) const {
    // The weights of at most every bank, on the stack.
    double weights[kMaxCount];
    const int32_t banks = std::min(count, kMaxCount);
    ComputeMorphWeights(banks, x, y, weights, nullptr, xyRatioPower);
    const double power = valuePower;
    for (int32_t i = 0; i < links.GetLinkCount(); ++i) {
        YParameterLink& link = *links.GetParameterLink(i);
        if (!link.IsEnabled()) continue;
        double w = 0;
        for (int32_t k = 0; k < banks; ++k) w += link.GetBankValue(k) * weights[k];
        if (power != 1) w = std::pow(w, power);
        link.SetTarget(link.ApplyShape(w));
    }
}
