#pragma once
#include <cstdint>

#include "parameters/YLinkParameter.h"
#include "parameters/YParameterKinds.h"

// The automatable parameters of a multiparameter: Value (what hosts
// automate and the links follow), Enabled, Visible, Speed (the glide),
// Switch time and Step count; and how finely the Value parameter steps.
// Threads: set up on the UI thread; values read on any thread.
class YMultiParameterControls {
public:
    // valueHook gives the Value parameter its texts and names.
    explicit YMultiParameterControls(YMultiParameterHook* valueHook);

    YMultiValueParameter& GetValueParameter() noexcept { return value; }
    YBoolParameter& GetEnabledParameter() noexcept { return enabled; }
    YBoolParameter& GetVisibleParameter() noexcept { return visible; }
    YRangedParameter& GetSpeedParameter() noexcept { return speed; }
    YRangedParameter& GetSwitchTimeParameter() noexcept { return switchTime; }
    YIntOffParameter& GetStepCountParameter() noexcept { return stepCount; }

    // Names the Value parameter "Param " and index + 1.
    void NameValueParameter(int32_t index);
    // The Value parameter's current value, on its steps.
    double GetValueNormalizedStepped() const {
        return Stepped(const_cast<YMultiValueParameter&>(value).GetNormalized());
    }
    // Position x moved to the nearest of the Value parameter's steps when
    // the step count is 3 or more, as presets store it.
    double Stepped(double x) const;
    // Sets value and current value of the Value parameter to v, clamped.
    void AssignValue(double v);
    // The Value parameter's increments: finer with fine control.
    void RecomputeSteps();
    // The editor's fine control: ten times smaller increments.
    bool IsFineControl() const noexcept { return fineControl; }
    void SetFineControl(bool on) noexcept { fineControl = on; }
    // The editor has switched the Enabled parameter's function off: the
    // links apply whatever Enabled says.
    bool IsFunctionDisabled() const noexcept { return functionDisabled; }
    void SetFunctionDisabled(bool on) noexcept { functionDisabled = on; }
    // Whether the value reaches the links: Enabled is on or has no function.
    bool AppliesLinks() const noexcept { return functionDisabled || enabled.IsOn(); }

private:
    YBoolParameter enabled;
    YBoolParameter visible;
    YMultiValueParameter value;
    YRangedParameter speed;
    YRangedParameter switchTime;
    YIntOffParameter stepCount;
    bool fineControl = false;
    bool functionDisabled = false;
};
