#pragma once
#include <cstdint>
#include <vector>

#include "core/YString.h"
#include "parameters/YLinkParameter.h"

class YParameterLink;
class YParameterLinkOwner;

// The banks of a Banks multiparameter (a Meter one stores them too): how
// many, their names, whether the last one leads back to the first, and how
// a link's bank values become the value it sets.
// Threads: set up, named and loaded on the UI thread; GetValue, GetValueAt
// and ApplyXYPad also on the audio thread, where they never allocate.
class YMultiParameterBanks {
public:
    // A link keeps one bank value more than the most banks, for x = 1
    // without cyclic mode.
    static constexpr int32_t kMaxCount = YParameterLinkBase::kBankCount - 1;

    YMultiParameterBanks() { Reset(); }

    // Four unnamed banks, not cyclic.
    void Reset();
    // No XY pad and both powers at their defaults: what every kind but
    // Banks keeps.
    void ResetCurve() noexcept;
    int32_t GetCount() const noexcept { return count; }
    // Held to 1 .. kMaxCount; the name lists follow.
    void SetCount(int32_t banks);
    // Banks between x = 0 and x = 1: the count when cyclic, else one less.
    int32_t GetSpan() const noexcept { return cyclic ? count : count - 1; }
    bool IsCyclic() const noexcept { return cyclic; }
    void SetCyclic(bool on) noexcept { cyclic = on; }
    // The name of bank i (taken modulo the count); empty without names.
    YString GetName(int32_t bank) const;
    std::vector<YString>& GetNames() noexcept { return names; }
    const std::vector<YString>& GetNames() const noexcept { return names; }
    // What lists show for each bank instead of its name, when not empty.
    std::vector<YString>& GetNameChecks() noexcept { return nameChecks; }
    const std::vector<YString>& GetNameChecks() const noexcept { return nameChecks; }

    // Bank values are raised to this power before the link's shape.
    double GetValuePower() const noexcept { return valuePower; }
    void SetValuePower(double power) noexcept { valuePower = power; }
    // With three banks or more the banks form an XY pad with the next
    // multiparameter as its second axis, mixed by the pad's weights raised
    // to the ratio power.
    bool IsXYPad() const noexcept { return xyPad; }
    void SetXYPad(bool on) noexcept { xyPad = on; }
    double GetXYRatioPower() const noexcept { return xyRatioPower; }
    void SetXYRatioPower(double power) noexcept { xyRatioPower = power; }
    // With fewer than two steps, links jump to the nearest bank instead of
    // interpolating and texts name the nearest bank.
    bool AllowsSteppedContinuous() const noexcept { return steppedContinuous; }
    void SetAllowSteppedContinuous(bool on) noexcept { steppedContinuous = on; }

    // The value link contributes between banks lower and lower + 1 (at
    // fraction), or at bank nearest when it does not interpolate; steps is
    // the multiparameter's step count.
    double GetValue(YParameterLink& link, int32_t lower, double fraction, int32_t nearest,
                    int32_t steps) const noexcept;
    // The same at bank position x (0..1 over the span).
    double GetValueAt(YParameterLink& link, double x, int32_t steps) const noexcept;
    // As an XY pad at (x, y): each enabled link of links takes its bank
    // values mixed by the pad's weights. Never allocates.
    void ApplyXYPad(YParameterLinkOwner& links, double x, double y) const;

private:
    int32_t count = 4;
    std::vector<YString> names;
    std::vector<YString> nameChecks;
    bool cyclic = false;
    double valuePower = 1.0;
    bool xyPad = false;
    double xyRatioPower = 3.0;
    bool steppedContinuous = false;
};
