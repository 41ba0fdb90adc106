/*
 * Shows and reads a band's normalized width either as a filter Q or as a percentage, depending on
 * the type of the bound band item. The type is looked up at each conversion, so a change of type
 * changes the text while the stored width stays. Display and parsing share WidthText and
 * TextToWidth, which keeps both directions in the same unit.
 */
#include "modules/dynamics/EqBandQParameter.h"

#include <algorithm>
#include <cmath>

#include "core/YValueText.h"
#include "dsp/YHarmonics.h"
#include "modules/dynamics/EqBandItem.h"
#include "modules/dynamics/EqBandParameter.h"

namespace EqBandQParameterDetail {

// 1 / 19.95 and 20 / 19.95, each the nearest double.
constexpr double kQScale = 0.050125313283208024;
constexpr double kQOffset = 1.0025062656641606;

} // namespace EqBandQParameterDetail

EqBandQValue::EqBandQValue(const YValueCell<double>& source, double newMin, double newMax)
    : YValue(source, newMin, newMax, YSmallString()) {}

bool EqBandQValue::ShowsQ() const noexcept {
    // Before Bind there is no item, and the width reads as a Q.
    if (!item) return true;
    // The high-order shelves use the width as a shape value; every other
    // type's filter kind takes a Q, and so does a type outside the table.
    switch (item->type) {
    case EqBandItem::kBandShelfHO:
    case EqBandItem::kBandShelfOrderHO:
    case EqBandItem::kLowShelfHO:
    case EqBandItem::kHighShelfHO:
        return false;
    default:
        return true;
    }
}

YString EqBandQValue::WidthText(double w) const {
    if (ShowsQ()) return YString::FromReal(EqWidthToQ(w), 2);
    return FormatPercent(w);
}

bool EqBandQValue::TextToWidth(const YString& text, double& w) const {
    using namespace EqBandQParameterDetail;
    double r = 0;
    if (!ReadLeadingNumber(text, r)) return false;
    if (ShowsQ()) {
        // Q is held to its range before the fourth power, which drops the sign: unheld, 30 would
        // give the same width as 10, about 0.063.
        const double d = std::clamp(r, 0.05, 20.0) * kQScale - kQOffset;
        w = d * d * d * d;
    } else {
        w = r * 0.01;
    }
    // Matters for percentages: 150 gives 1.5 and is held to 1.
    w = std::clamp(w, 0.0, 1.0);
    return true;
}

YString EqBandQValue::GetDisplayText() const {
    return WidthText(GetValue());
}

bool EqBandQValue::ParseDisplayText(const YString& text) {
    double w = 0;
    if (!TextToWidth(text, w)) return false;
    const double old = GetValue();
    // Written as a negation so that a NaN difference also counts as no change.
    if (!(std::fabs(w - old) >= 1e-10)) return false;
    SetValue(w);
    Clamp();
    return true;
}

YString EqBandQValue::NormalizedToDisplayText(double x) const {
    return WidthText(NormalizedToValue(x));
}

double EqBandQValue::DisplayTextToNormalized(const YString& text) const {
    double w = 0;
    // Unreadable text returns the present position, so the control stays put.
    if (!TextToWidth(text, w)) return GetNormalized();
    return std::clamp(ValueToNormalized(w), 0.0, 1.0);
}

EqBandQParameter::EqBandQParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<EqBandQValue>(source, min, max)) {}
