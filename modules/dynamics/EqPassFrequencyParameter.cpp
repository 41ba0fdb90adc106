/*
 * Each conversion tests for the end word first and handles any other text or number as a
 * frequency, both for the real value and for the normalised position, whose ends are 0 and 1. The
 * two parameter classes wrap a value with the word at the bottom or at the top.
 */
#include "modules/dynamics/EqPassFrequencyParameter.h"

#include <algorithm>
#include <cmath>

#include "core/YValueText.h"

EqPassFrequencyValue::EqPassFrequencyValue(const YValueCell<double>& source, double newMin, double newMax,
                                           bool top)
    : YLogFrequencyValue(source, newMin, newMax, YSmallString()), wordAtTop(top) {}

YString EqPassFrequencyValue::GetDisplayText() const {
    const double v = GetValue();
    // The tolerance, in log10 units, lets an end value that carries a rounding error still read as
    // the word.
    const bool atWord = wordAtTop ? GetMax() <= v + 1e-10 : v <= GetMin() + 1e-10;
    return atWord ? word : FormatFrequency(std::pow(10.0, v));
}

bool EqPassFrequencyValue::ParseDisplayText(const YString& text) {
    if (IsOffText(text, word)) return TakeNumber(wordAtTop ? GetMax() : GetMin());
    return YLogFrequencyValue::ParseDisplayText(text);
}

YString EqPassFrequencyValue::NormalizedToDisplayText(double x) const {
    const bool atWord = wordAtTop ? x + 1e-10 >= 1 : x <= 1e-10;
    return atWord ? word : FormatFrequency(std::pow(10.0, NormalizedToValue(x)));
}

double EqPassFrequencyValue::DisplayTextToNormalized(const YString& text) const {
    if (IsOffText(text, word)) return wordAtTop ? 1 : 0;
    const double hertz = ParseFrequency(text);
    // The negated test also catches not-a-number; the current position is returned, so unusable
    // text moves nothing.
    if (!(hertz > 0) || !std::isfinite(hertz)) return GetNormalized();
    return std::clamp(YLogFrequencyValue::DisplayTextToNormalized(text), 0.0, 1.0);
}

EqHighPassParameter::EqHighPassParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<EqHighPassValue>(source, min, max)) {}

EqLowPassParameter::EqLowPassParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<EqLowPassValue>(source, min, max)) {}
