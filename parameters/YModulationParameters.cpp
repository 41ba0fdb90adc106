/*
 * Implements the curves, texts and storage of the parameters that a modulation owns. Each
 * parameter is built around a value object of its own kind, which converts between plain values
 * and 0..1 positions, while the shared ranged template clamps numbers and reads or writes them as
 * attributes. The depth value also points back to its parameter, through which it reaches the
 * target and the modulation when it builds its text.
 */
#include "parameters/YModulationParameters.h"

#include <algorithm>
#include <cmath>

#include "core/YFormatter.h"
#include "core/YHashedString.h"
#include "core/YValueText.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YParameterModulation.h"

namespace YModulationParametersDetail {

// The root stretches the middle of the range: v = 0.505 gives a = 0.01, root 0.1 and position
// 0.55, so the first hundredth of the half range takes a tenth of the half travel. The root is
// taken of |a|, so the sign has to be put back afterwards.
double AmountToNormalized(double v) noexcept {
    const double a = 2 * v - 1;
    const double root = std::sqrt(std::fabs(a));
    return 0.5 + 0.5 * (a < 0 ? -root : root);
}

template <typename T> T AmountFromNormalized(T n) noexcept {
    // Multiplying a by |a| squares it but keeps its sign: n = 0.75 gives a = 0.5 and the result
    // 0.625, n = 0.25 gives 0.375.
    const T a = 2 * n - 1;
    return T(0.5) + T(0.5) * a * std::fabs(a);
}

} // namespace YModulationParametersDetail

// --- YModulationAmountValue ---

double YModulationAmountValue::ShapeToNormalized(double y) const {
    return YModulationParametersDetail::AmountToNormalized(y);
}

double YModulationAmountValue::ShapeFromNormalized(double x) const {
    return YModulationParametersDetail::AmountFromNormalized(x);
}

void YModulationAmountValue::ShapeFromNormalizedArray(double* positions, int count) const {
    for (int i = 0; i < count; ++i)
        positions[i] = YModulationParametersDetail::AmountFromNormalized(positions[i]);
}

// T is float here, so the arithmetic stays in single precision. The positions are overwritten in
// place, as in the double form.
void YModulationAmountValue::ShapeFromNormalizedArrayFloat(float* positions, int count) const {
    for (int i = 0; i < count; ++i)
        positions[i] = YModulationParametersDetail::AmountFromNormalized(positions[i]);
}

// --- YModulationDepthValue ---

YString YModulationDepthValue::GetDisplayText() const {
    return NormalizedToDisplayText(GetNormalized());
}

bool YModulationDepthValue::ParseDisplayText(const YString& text) {
    return SetNormalized(DisplayTextToNormalized(text));
}

YString YModulationDepthValue::NormalizedToDisplayText(double x) const {
    const double depth = 2 * x - 1;
    YString targetText;
    // Without a linked parameter or a target, the target's text stays empty and only the depth is
    // shown.
    const YAutomatable* target = parameter ? parameter->GetTarget() : nullptr;
    if (target) {
        double m = target->GetValueNormalized() + depth;
        const YParameterModulation* modulation = parameter->GetOwningModulation();
        // A target at 0.75 with a depth of 0.5 reaches 1.25: a circular modulation wraps that to
        // 0.25, any other ends at 1.
        if (modulation && modulation->IsCircular()) m -= std::floor(m);
        // The negated test also turns a position that is not a number into 0.
        if (!(m > 0)) m = 0;
        if (m > 1) m = 1;
        targetText = target->NormalizedToText(m);
    }
    YFormatter formatter{YString("{0.2}% , max {1}")};
    formatter.AddReal(depth * 100).AddText(targetText);
    return formatter.GetResult();
}

double YModulationDepthValue::DisplayTextToNormalized(const YString& text) const {
    // The factor is 1/200, one over the width of -100..100: 50 gives 0.75 and -100 gives 0.
    return text.ToReal() * 0.005 + 0.5;
}

// --- YModulationRangedParameter ---

template <typename V> void YModulationRangedParameter<V>::SetValueAndCurrent(double number) {
    const V& member = this->Member();
    // This has to precede the clamp: std::min returns its first argument when a comparison with
    // NaN fails, so NaN would come out as the maximum.
    if (std::isnan(number)) number = member.GetDefault();
    this->SetBoth(std::max(std::min(member.GetMax(), number), member.GetMin()));
}

template <typename V> void YModulationRangedParameter<V>::MoveToDefault() {
    this->rampStart = this->Member().GetDefault();
    this->current.Set(this->Member().GetDefault());
}

template <typename V>
void YModulationRangedParameter<V>::StoreValue(YXMLStore& store, const YString& key, double defaultValue) {
    // Without an item nothing is written, and on reading the parameter keeps its present value
    // instead of taking the default.
    if (!store.item) return;
    YHashedString hashed;
    hashed.Assign(key);
    if (store.IsWriting()) {
        const double number = this->value->GetValue();
        // A skipped attribute is restored from defaultValue on reading, so both directions must be
        // called with the same default.
        if (std::fabs(number - defaultValue) >= 1e-10) {
            YVariant stored;
            stored.SetDouble(number);
            store.item->SetAttribute(hashed, stored);
        }
        return;
    }
    double number = defaultValue;
    if (store.item->HasAttribute(hashed)) {
        // GetAttribute takes no key; it relies on the HasAttribute call just before it.
        const double stored = store.item->GetAttribute().GetDouble();
        // A stored text that is not a number loads the default.
        if (!std::isnan(stored)) number = stored;
    }
    SetValueAndCurrent(number);
}

template <typename V> void YModulationRangedParameter<V>::StoreUnderName(YXMLStore& store) {
    StoreValue(store, YString(this->shortName), this->value->GetDefault());
}

// The member bodies are visible only here, so a further value type needs its own instantiation in
// this list.
template class YModulationRangedParameter<YModulationAmountValue>;
template class YModulationRangedParameter<YModulationDepthValue>;
template class YModulationRangedParameter<YSquareLawValue>;

// --- The parameters ---

YModulationAmountParameter::YModulationAmountParameter(const YValueCell<double>& source, double min,
                                                       double max)
    : YModulationRangedParameter(std::make_unique<YModulationAmountValue>(source, min, max, YSmallString())) {
}

YModulationDepthParameter::YModulationDepthParameter(const YValueCell<double>& source, double min, double max)
    : YModulationRangedParameter(std::make_unique<YModulationDepthValue>(source, min, max, YSmallString())) {
    // The value object is made before the parameter is complete, so the link back is set in the
    // body.
    Member().parameter = this;
}

void YModulationDepthParameter::Setup(YParameterOwner* newOwner, const YString& newName,
                                      const YString& newShortName, const YString& newHelpText) {
    SetNames(newOwner, newName, newShortName, newHelpText);
    SetOption(YParameterFlags::kImmediate, false);
    StartAtDefault();
}

YSquareLawPercentParameter::YSquareLawPercentParameter(const YValueCell<double>& source, double min,
                                                       double max)
    : YModulationRangedParameter(std::make_unique<YSquareLawValue>(source, min, max, YSmallString())) {}

YString YSquareLawPercentParameter::NormalizedToText(double x) const {
    // With the range 0..1, x = 0.5 stands for the value 0.25 and is shown as 25 percent; typing 25
    // leads back to 0.5.
    return FormatPercent(Member().NormalizedToValue(x));
}

double YSquareLawPercentParameter::TextToNormalized(const YString& text) const {
    return Member().ValueToNormalized(text.ToReal() * 0.01);
}
