/*
 * Converts parameter values to and from display texts with units such as degrees, decibels, hertz,
 * bpm and percent. The value types work in two forms, one on their own value and one on a
 * normalized position, and both use the same conversion so that a preview matches the text shown
 * after setting. Most of the ranged parameters only build the matching value type and hand it to
 * their base class. The tab parameter at the end stores just the index of its tab.
 */
#include "parameters/YUnitValue.h"

#include <bit>
#include <cmath>

#include "core/YFormatter.h"
#include "core/YHashedString.h"
#include "core/YValueText.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValueScale.h"
#include "platform/Ipp.h"

double ParsePanning(const YString& text) {
    // The number is a percentage, and a side word overrides its sign: "30 left" and "-30 left"
    // both give -0.3, while a bare "-30" keeps its sign. A text with both words counts as left,
    // which is tested first.
    const double position = text.ToReal() * 0.01;
    if (text.FindNoCase(YString("left"), 0) >= 0) return -std::fabs(position);
    if (text.FindNoCase(YString("right"), 0) >= 0) return std::fabs(position);
    return position;
}

// --- YPhaseValue ---

YString YPhaseValue::GetDisplayText() const {
    return FormatPhase(GetValue());
}

bool YPhaseValue::ParseDisplayText(const YString& text) {
    // The value counts whole turns while the text is in degrees: "180" becomes 0.5.
    return TakeNumber(text.ToReal() / 360);
}

YString YPhaseValue::NormalizedToDisplayText(double x) const {
    return FormatPhase(NormalizedToValue(x));
}

double YPhaseValue::DisplayTextToNormalized(const YString& text) const {
    return ValueToNormalized(text.ToReal() / 360);
}

// --- YGainValue ---

YString YGainValue::GetDisplayText() const {
    return FormatDecibels(GetValue());
}

bool YGainValue::ParseDisplayText(const YString& text) {
    return TakeNumber(DecibelTextToGain(text));
}

YString YGainValue::NormalizedToDisplayText(double x) const {
    return FormatDecibels(NormalizedToValue(x));
}

double YGainValue::DisplayTextToNormalized(const YString& text) const {
    return ValueToNormalized(DecibelTextToGain(text));
}

// --- YLogFrequencyValue ---

YString YLogFrequencyValue::GetDisplayText() const {
    // The value is the base-10 exponent of the frequency, so 3 is shown as 1000 Hz; parsing takes
    // the logarithm to get back.
    return FormatFrequency(std::pow(10.0, GetValue()));
}

bool YLogFrequencyValue::ParseDisplayText(const YString& text) {
    const double hertz = ParseFrequency(text);
    // The negated comparison refuses NaN as well as zero and negative numbers, none of which has a
    // usable logarithm; the value stays as it was.
    if (!(hertz > 0)) return false;
    return TakeNumber(std::log10(hertz));
}

bool YLogFrequencyValue::SetFromPeriod(double seconds) {
    // Very short, zero, negative and NaN periods are refused before the division. A period of 0.01
    // s is 100 Hz and is taken as 2; the result says that the period was usable, whatever
    // TakeNumber returns.
    if (!(seconds > 1e-10)) return false;
    TakeNumber(std::log10(1 / seconds));
    return true;
}

YString YLogFrequencyValue::NormalizedToDisplayText(double x) const {
    return FormatFrequency(std::pow(10.0, NormalizedToValue(x)));
}

double YLogFrequencyValue::DisplayTextToNormalized(const YString& text) const {
    const double hertz = ParseFrequency(text);
    // There is no way to report failure here, so an unusable text gives the lowest position.
    if (!(hertz > 0)) return 0;
    return ValueToNormalized(std::log10(hertz));
}

// --- YTempoValue ---

YTempoValue::YTempoValue(const YValueCell<double>& source, double newMin, double newMax)
    : YValue(source, newMin, newMax, "{0} bpm") {}

bool YTempoValue::SetFromPeriod(double seconds) {
    if (!(seconds > 1e-10)) return false;
    // Seconds per beat to beats per minute: 0.5 s gives 120.
    TakeNumber(60 / seconds);
    return true;
}

// --- YTempoOffValue ---

YString YTempoOffValue::GetDisplayText() const {
    // The minimum itself stands for off. The small margin lets a value that rounding left just
    // above the minimum still show the off text.
    if (GetValue() <= min + 1e-10) return offText;
    return YTempoValue::GetDisplayText();
}

bool YTempoOffValue::ParseDisplayText(const YString& text) {
    // Tested before the number is parsed, because the off text need not contain one.
    if (IsOffText(text, offText)) return TakeNumber(min);
    return YTempoValue::ParseDisplayText(text);
}

YString YTempoOffValue::NormalizedToDisplayText(double x) const {
    // The same off test on the normalized scale, where the minimum lies at 0.
    if (x > 1e-10) return YTempoValue::NormalizedToDisplayText(x);
    return offText;
}

double YTempoOffValue::DisplayTextToNormalized(const YString& text) const {
    if (IsOffText(text, offText)) return 0;
    return YTempoValue::DisplayTextToNormalized(text);
}

// --- YIndexValue ---

YString YIndexValue::GetDisplayText() const {
    // Stored from 0 but shown from 1: a stored 4 reads "5". Widening to 64 bits before the
    // addition keeps the largest 32-bit value from overflowing, and parsing does the same before
    // it subtracts.
    return FormatNumber(int64_t(GetValue()) + 1);
}

bool YIndexValue::ParseDisplayText(const YString& text) {
    int32_t number = 0;
    if (!ReadNumber(text, number)) return false;
    return TakeNumber(int64_t(number) - 1);
}

YString YIndexValue::NormalizedToDisplayText(double x) const {
    return FormatNumber(int64_t(NormalizedToValue(x)) + 1);
}

double YIndexValue::DisplayTextToNormalized(const YString& text) const {
    int32_t number = 0;
    if (!ReadNumber(text, number)) return 0;
    return ValueToNormalized(double(number) - 1);
}

YLabelRef YIndexValue::GetStepLabel(int32_t index) const {
    // Steps are counted from min, as in SelectStep: with min 2, step 0 selects the value 2 and is
    // labelled 3.
    return YLabelRef(YString::FromInteger(int64_t(index) + min + 1), kValueLabelFormat);
}

bool YIndexValue::SelectStep(int32_t index) {
    return TakeNumber(int64_t(min) + index);
}

// --- YSignedValue ---

YSignedValue::YSignedValue(const YValueCell<double>& source, double newMin, double newMax)
    : YValue(source, newMin, newMax, "{0;+.02}") {
    origin = 0.5;
}

YString YSignedValue::GetDisplayText() const {
    // Zero and tiny rounding leftovers bypass the number format and show a plain 0.
    if (std::fabs(GetValue()) >= 1e-10) return FormatNumber(GetValue());
    return YString("0");
}

YString YSignedValue::NormalizedToDisplayText(double x) const {
    const double value = NormalizedToValue(x);
    if (std::fabs(value) >= 1e-10) return FormatNumber(value);
    return YString("0");
}

// --- YPanningValue ---

YString YPanningValue::GetDisplayText() const {
    return FormatPanning(float(GetValue()));
}

bool YPanningValue::ParseDisplayText(const YString& text) {
    return TakeNumber(ParsePanning(text));
}

YString YPanningValue::NormalizedToDisplayText(double x) const {
    return FormatPanning(float(NormalizedToValue(x)));
}

double YPanningValue::DisplayTextToNormalized(const YString& text) const {
    return ValueToNormalized(ParsePanning(text));
}

// --- YSquareLawValue ---

double YSquareLawValue::ShapeToNormalized(double y) const {
    // The inverse of squaring: 0.25 maps to position 0.5. Negative and NaN input become 0, since
    // the comparison fails for both, and so the root is never NaN.
    return std::sqrt(y > 0 ? y : 0);
}

double YSquareLawValue::ShapeFromNormalized(double x) const {
    return x * x;
}

void YSquareLawValue::ShapeFromNormalizedArray(double* positions, int count) const {
    // Squares in place; the array forms must stay in step with the scalar ShapeFromNormalized, or
    // blocks and single values would differ.
    ippsSqr_64f_I(positions, count);
}

void YSquareLawValue::ShapeFromNormalizedArrayFloat(float* positions, int count) const {
    ippsSqr_32f_I(positions, count);
}

// --- YFrequencyParameter ---

YFrequencyParameter::YFrequencyParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameter(source, min, max) {}

YString YFrequencyParameter::GetText() const {
    // This parameter's value is in hertz itself, not an exponent as in YLogFrequencyValue, so no
    // power is taken.
    return FormatFrequency(value->GetValue());
}

YString YFrequencyParameter::NormalizedToText(double x) const {
    return FormatFrequency(value->NormalizedToValue(x));
}

double YFrequencyParameter::TextToNormalized(const YString& text) const {
    return value->ValueToNormalized(ParseFrequency(text));
}

// --- Ranged unit parameters ---

YPhaseParameter::YPhaseParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<YPhaseValue>(source, min, max)) {}

YGainParameter::YGainParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<YGainValue>(source, min, max)) {}

bool YGainParameter::ApplyPositiveGainFactor(double factor) {
    // The product is held to the range: gain 0.5 with factor 4 and max 1 ends at 1.
    SetBoth(std::max(std::min(factor * value->GetValue(), value->GetMax()), value->GetMin()));
    return true;
}

bool YGainParameter::ComputeGainRamp(int32_t count, double& start, double& step, double scale) {
    return LinearGainRamp(current.Get(), rampStart, count, start, step, scale);
}

YGainPlainParameter::YGainPlainParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<YGainValue>(source, min, max)) {}

YTempoOffParameter::YTempoOffParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<YTempoOffValue>(source, min, max)) {}

YSignedParameter::YSignedParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<YSignedValue>(source, min, max)) {}

YPanningParameter::YPanningParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<YPanningValue>(source, min, max)) {}

// --- Integer unit parameters ---

YIndexParameter::YIndexParameter(const YValueCell<int32_t>& source, int32_t min, int32_t max,
                                 const YSmallString& format)
    : YIntValueParameter(std::make_unique<YIndexValue>(source, min, max, format)) {}

YPowerOfTwoParameter::YPowerOfTwoParameter(const YValueCell<int32_t>& source, int32_t min, int32_t max,
                                           const YSmallString& format)
    : YIntValueParameter(source, min, max, format) {}

YString YPowerOfTwoParameter::GetText() const {
    return NormalizedToText(GetValueNormalized());
}

YString YPowerOfTwoParameter::NormalizedToText(double x) const {
    const int32_t exponent = Member().NormalizedToValue(x);
    const YSmallString& format = Member().GetFormat();
    // Shifting by a negative count is undefined and 2 to the 63rd does not fit a signed 64-bit
    // integer, so these exponents go through ldexp instead; -1 gives 0.5.
    if (exponent < 0 || exponent > 62) {
        // Powers without a 64-bit integer form: the real power.
        const double power = std::ldexp(1.0, exponent);
        if (format.IsEmpty()) return YString::FromReal(power, exponent < 0 ? 10 : 0);
        return YFormatter(YString(format)).AddReal(power).GetResult();
    }
    const int64_t power = int64_t(1) << exponent;
    if (format.IsEmpty()) return YString::FromInteger(power);
    return YFormatter(YString(format)).AddInt(power).GetResult();
}

double YPowerOfTwoParameter::TextToNormalized(const YString& text) const {
    int32_t number = 0;
    if (!Member().ReadNumber(text, number)) return 0;
    // The bit width less one is the base-2 logarithm rounded down: 1000 has 10 bits, giving
    // exponent 9, or 512. Numbers below 2 give exponent 0, which also keeps negative ones away
    // from the unsigned cast.
    const int32_t exponent = number >= 2 ? int32_t(std::bit_width(uint32_t(number))) - 1 : 0;
    return Member().ValueToNormalized(exponent);
}

// --- YTabParameter ---

void YTabParameter::DetachControl() {
    // The second control is a separate pointer that BindControl is not given, so it is cleared by
    // hand.
    BindControl(nullptr);
    secondControl = nullptr;
}

void YTabParameter::StoreSettings(YXMLStore& store, bool force) {
    if (!JoinsStore(store) || shortName.IsEmpty() || shortName == "~") return;
    YString keyText = GetStoreKeyFor(store, force);
    // The suffix keeps the tab index apart from an entry under the plain key.
    keyText.Append(YString("Tab"));
    YHashedString key;
    key.Assign(keyText);
    if (store.IsWriting()) {
        // Tab 0 is left out unless forced, which loses nothing because loading without the
        // attribute gives 0.
        if (tabIndex < 1 && !force) return;
        YVariant index;
        index.SetInt(tabIndex);
        store.item->SetAttribute(key, index);
        return;
    }
    tabIndex = store.item->HasAttribute(key) ? store.item->GetAttribute().GetInt() : 0;
}
