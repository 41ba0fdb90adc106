/*
 * Keeps values read from GUI descriptions usable: steps stay invertible, numbers snap to them and
 * stay in range, and frequency ranges get no end without a logarithm.
 */
#include "gui/description/YDescriptionValues.h"

#include <algorithm>
#include <cmath>

#include "core/YHashedString.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YWaveformMorphValue.h"

// --- YStepValue ---

YStepValue::YStepValue(const YValueCell<double>& source, double newMin, double newMax)
    : YValue(source, newMin, newMax, YSmallString()) {}

// Both checks come before either member is written, so step and inverse always belong together.
// Zero and 1e-320 are refused because their inverse is infinite.
bool YStepValue::SetStep(double newStep) noexcept {
    const double newInverse = 1 / newStep;
    if (!(newStep > 0) || !std::isfinite(newStep) || !std::isfinite(newInverse)) return false;
    step = newStep;
    inverse = newInverse;
    return true;
}

// Halves round up: with step 0.01, 0.126 becomes floor(12.6 + 0.5) = 13 steps, or 0.13. Limiting
// comes last, so an end that is no multiple can be the result: with step 0.4 and max 1, the value
// 1 rounds to 1.2 and ends at 1.
void YStepValue::Clamp() {
    double number = std::floor(GetValue() * inverse + 0.5) * step;
    if (number > max) number = max;
    // Written so that a value that is not a number also ends at min.
    if (!(number >= min)) number = min;
    cell.Set(number);
}

void YStepValue::LoadAttributes(YXMLItem& item) {
    static const YHashedString kStep("step");
    YValue::LoadAttributes(item);
    // GetAttribute answers the attribute that HasAttribute just found, so the two calls must stay
    // together.
    if (item.HasAttribute(kStep)) SetStep(item.GetAttribute().GetDouble());
}

// --- YSignalShapeValue ---

YString YSignalShapeValue::GetDisplayText() const {
    return YWaveformMorphValue::TextOf(GetValue());
}

YString YSignalShapeValue::NormalizedToDisplayText(double x) const {
    return YWaveformMorphValue::TextOf(15 * x);
}

// --- YFrequencyValue ---

void YFrequencyValue::LoadAttributes(YXMLItem& item) {
    static const YHashedString kMin("min"), kMax("max");
    auto usable = [&item](const YHashedString& key) {
        // A missing end is no obstacle; only one that is present and unusable forces the copy
        // below.
        if (!item.HasAttribute(key)) return true;
        const double hertz = item.GetAttribute().GetDouble();
        return hertz > 0 && std::isfinite(hertz);
    };
    const bool minUsable = usable(kMin), maxUsable = usable(kMax);
    if (minUsable && maxUsable) {
        YHertzValue::LoadAttributes(item);
        return;
    }
    // The element without the ends that cannot be logarithms.
    YXMLItem usableItem(item.GetName());
    // The description's element is left unchanged. With min="0" max="20000" the copy carries max
    // and the other attributes, but not min.
    for (const YXMLAttribute* attribute = item.GetAttributes().GetFirst(); attribute;
         attribute = attribute->next) {
        const YHashedString& name = attribute->GetName();
        if ((!minUsable && name.Compare(kMin) == 0) || (!maxUsable && name.Compare(kMax) == 0)) continue;
        usableItem.SetAttribute(name, attribute->GetValue());
    }
    YHertzValue::LoadAttributes(usableItem);
}
