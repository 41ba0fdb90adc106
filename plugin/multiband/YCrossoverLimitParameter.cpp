/*
 * Converts a band edge between its normalized position and its text, through the replacement
 * display value when one is set and otherwise through the parameter's own log-frequency value,
 * with the pointer read and used under one hold of the lock.
 */
#include "plugin/multiband/YCrossoverLimitParameter.h"

#include <cmath>
#include <memory>

YCrossoverLimitParameter::YCrossoverLimitParameter()
    : YRangedParameterOf(std::make_unique<YLogFrequencyValue>(YValueCell<double>(std::log10(440.0)),
                                                              std::log10(20.0), std::log10(20000.0))) {}

void YCrossoverLimitParameter::SetDisplayValue(const YValue* display) {
    YScopedLock hold(lock);
    displayValue = display;
}

bool YCrossoverLimitParameter::TrySetDisplayValue(const YValue* display) noexcept {
    if (!lock.Acquire(false, 1)) return false;
    displayValue = display;
    lock.Release(1);
    return true;
}

YString YCrossoverLimitParameter::NormalizedToText(double x) const {
    YScopedLock hold(lock);
    return displayValue ? displayValue->NormalizedToDisplayText(x) : Member().NormalizedToDisplayText(x);
}

double YCrossoverLimitParameter::TextToNormalized(const YString& text) const {
    YScopedLock hold(lock);
    // The display value's answer goes back unchanged; the finite check below covers the frequency
    // path alone.
    if (displayValue) return displayValue->DisplayTextToNormalized(text);
    const double x = Member().DisplayTextToNormalized(text);
    return std::isfinite(x) ? x : 0.0;
}
