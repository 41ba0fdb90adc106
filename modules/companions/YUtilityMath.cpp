/*
 * Applies up to three operations to each sample in place and in a fixed order: an offset, a mix
 * with base^x and a mix with log_base(x), each working on the result of the one before. Start
 * loads the current amounts, and Apply remembers them between blocks so that a changed amount
 * glides across one block instead of jumping. An operation whose amount rests at zero is skipped.
 */
#include "modules/companions/YUtilityMath.h"

#include <algorithm>
#include <cmath>

#include "modules/companions/YUtilitySetup.h"

namespace YUtilityMathDetail {

// Apply selects the base by position in this list, so the order has to match its tests.
const char* const kBaseItems[] = {"2", "e", "10"};
const char* const* const kBaseList = kBaseItems;

// Serves both as the smallest change that starts a ramp and as the level below which an amount
// counts as zero.
constexpr double kUnchanged = 1e-10;

} // namespace YUtilityMathDetail

YUtilityMath::YUtilityMath()
    : add(YValueCell<double>(0.0), -1.0, 1.0, "{0.2}"), exponent(YValueCell<double>(0.0), 0.0, 1.0),
      logarithm(YValueCell<double>(0.0), 0.0, 1.0),
      base(YValueCell<int32_t>(0), &YUtilityMathDetail::kBaseList, 3) {}

void YUtilityMath::Create(YUtilitySetup& setup) {
    setup.Section(mathEnabled, "Math", "MathEnabled",
                  "<name>Math panel</name> contains mathematical operations which may come handy for some "
                  "audio processing.");
    setup.Real(add, 0.0, "Add", "Add",
               "<name>Add</name> increases every sample by the specified value. Note that this basically "
               "adds a DC component.");
    setup.Real(exponent, 0.0, "Exp", "Exp",
               "<name>Exp</name> makes every sample y = x ^ base and mixes it with the original value. This "
               "operation inverts logarithm, however please note that these operations can be completely "
               "inverted only for positive input values.");
    setup.Real(logarithm, 0.0, "Log", "Log",
               "<name>Log</name> makes every sample y = log_base(x) and mixes it with the original value. "
               "This operation inverts exponential, however note that these operations can be completely "
               "inverted only for positive input values. Logarithm returns correct values when used for "
               "samples above zero only. For samples lower than or equal to 1E-20, it returns the same "
               "value as for 1E-20.");
    setup.Choice(base, "Base", "Base",
                 "<name>Base</name> defines the base for the logarithm and exponential functions.");
}

// Call it before the first Apply of a run; otherwise that block would ramp from whatever amounts
// were stored earlier.
void YUtilityMath::Start() noexcept {
    lastAdd = add.GetCurrentValue();
    lastExp = exponent.GetCurrentValue();
    lastLog = logarithm.GetCurrentValue();
}

void YUtilityMath::Apply(float* const* channels, int32_t count, int32_t n) noexcept {
    using namespace YUtilityMathDetail;
    // Each amount moves from its last value across the block when it changed.
    auto ramp = [n](double& last, double now, double& start, double& step) {
        start = now;
        step = 0;
        // Going from 0 to 0.5 over 100 samples gives start 0 and step 0.005. The last sample gets
        // 0.495, and the next block continues flat at 0.5.
        if (std::fabs(now - last) >= kUnchanged) {
            start = last;
            step = (now - last) / double(n);
        }
        last = now;
        // Both are tested because a fade-in starts at 0 and a steady amount has no step.
        return std::fabs(step) >= kUnchanged || std::fabs(start) >= kUnchanged;
    };
    const int32_t baseIndex = base.GetIndex();
    const double b = baseIndex == 0 ? 2.0 : baseIndex == 1 ? std::exp(1.0) : 10.0;
    // k is 1 / ln(b), which turns a natural logarithm into one of base b: ln(8) * k is 3 for base
    // 2.
    const double k = baseIndex == 0 ? 1.0 / std::log(2.0) : baseIndex == 1 ? 1.0 : 1.0 / std::log(10.0);
    double start = 0, step = 0;
    // ramp overwrites last, so it runs once per block, outside the channel loop; that way all
    // channels get the same ramp.
    if (ramp(lastAdd, add.GetCurrentValue(), start, step))
        for (int32_t c = 0; c < count; ++c)
            for (int32_t i = 0; i < n; ++i) channels[c][i] = float(channels[c][i] + (start + i * step));
    if (ramp(lastExp, exponent.GetCurrentValue(), start, step))
        for (int32_t c = 0; c < count; ++c)
            for (int32_t i = 0; i < n; ++i) {
                const double x = channels[c][i];
                // The amount blends from x to b^x: x = 1 with base 2 and amount 0.5 gives 1 + 0.5
                // * (2 - 1) = 1.5.
                channels[c][i] = float(x + (start + i * step) * (std::pow(b, x) - x));
            }
    if (ramp(lastLog, logarithm.GetCurrentValue(), start, step))
        for (int32_t c = 0; c < count; ++c)
            for (int32_t i = 0; i < n; ++i) {
                const double x = channels[c][i];
                // The floor keeps the logarithm finite for zero and negative samples: x = 0 with
                // base 10 and amount 0.5 gives 0.5 * -20 = -10, far outside -1 .. +1.
                channels[c][i] = float(x + (start + i * step) * (std::log(std::max(x, 1e-20)) * k - x));
            }
}
