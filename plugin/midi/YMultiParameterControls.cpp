/*
 * Sets up a multiparameter's own parameters with their defaults and ranges, and takes the clamping
 * and the editing increments from the value parameter's current range.
 */
#include "plugin/midi/YMultiParameterControls.h"

#include <algorithm>
#include <cmath>

YMultiParameterControls::YMultiParameterControls(YMultiParameterHook* valueHook)
    : enabled(YValueCell<bool>(true)), visible(YValueCell<bool>(true)),
      value(YValueCell<double>(0.5), valueHook), speed(YValueCell<double>(0), 0, 10),
      switchTime(YValueCell<double>(0), 0, 60), stepCount(YValueCell<int32_t>(1), 1, 1000) {}

void YMultiParameterControls::NameValueParameter(int32_t index) {
    YString text("Param ");
    text.Append(YString::FromInteger(index + 1, 10, 0, u' '));
    value.SetNames(nullptr, text, text, YString());
}

double YMultiParameterControls::Stepped(double x) const {
    const int32_t steps = const_cast<YIntOffParameter&>(stepCount).GetValue();
    // Snaps to evenly spaced values including both ends: with 5 steps, 0.6 becomes 2.4, then 2,
    // then 0.5. Counts below 3 leave x unchanged.
    if (steps >= 3) x = std::rint(x * (steps - 1)) / (steps - 1);
    return x;
}

void YMultiParameterControls::AssignValue(double v) {
    YValue& member = value.Member();
    v = std::max(member.GetMin(), std::min(member.GetMax(), v));
    member.SetValue(v);
    if (value.GetCurrentValue() != v) value.SetCurrentValue(v);
}

void YMultiParameterControls::RecomputeSteps() {
    const double width = value.Member().GetMax() - value.Member().GetMin();
    double inc = width * (fineControl ? 0.000025 : 0.00025);
    // Written as a negated test so that a NaN width, like an empty range, also falls back to 1.
    if (!(inc > 0)) inc = 1;
    value.Member().SetIncrements(inc, inc * 10);
}
