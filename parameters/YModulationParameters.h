#pragma once
#include <cstdint>
#include <memory>

#include "parameters/YParameterKinds.h"
#include "parameters/YUnitValue.h"
#include "parameters/YValue.h"
#include "parameters/YValueScale.h"

class YModulationDepthParameter;
class YParameterModulation;

// The parameter kinds that a parameter modulation owns: the sixteen source
// amounts, the Depth and the Analog drift share. None of them is automatable
// or stored on its own; the modulation stores them inside its block.
// Threads: as YRangedParameter; processing reads the current values on the
// audio thread without a lock.

// A percentage whose normalized position follows a bipolar square-root
// curve around the middle of its range, so that fine settings are easy
// around 0 % of a bipolar amount and around 50 % of a unipolar one. Keyboard
// and wheel steps move the normalized position by 1/4000 of the travel.
class YModulationAmountValue : public YPercentValue {
public:
    using YPercentValue::YPercentValue;

    // n = 0.5 + 0.5 sign(a) sqrt|a| with a = 2v - 1.
    double ShapeToNormalized(double y) const override;
    // v = 0.5 + 0.5 a |a| with a = 2n - 1; the inverse of ShapeToNormalized.
    double ShapeFromNormalized(double x) const override;
    void ShapeFromNormalizedArray(double* positions, int count) const override;
    void ShapeFromNormalizedArrayFloat(float* positions, int count) const override;
    bool StepBy(int32_t count) override { return StepNormalized(count); }
};

// A real value that shows the Depth of a modulation in percent together with
// the text of its target parameter at full positive modulation.
class YModulationDepthValue : public YValue {
public:
    using YValue::YValue;

    YString GetDisplayText() const override;
    // A percentage; the value clamps.
    bool ParseDisplayText(const YString& text) override;
    // "<depth>% , max <target's text>" for the Depth 2x - 1; the target's
    // position plus the Depth wraps into 0..1 when the modulation is
    // circular and is held to 0..1 otherwise.
    YString NormalizedToDisplayText(double x) const override;
    // The number at the start of the text (a decimal comma is accepted) as a
    // percentage of -100..100 % mapped onto 0..1; not clamped.
    double DisplayTextToNormalized(const YString& text) const override;

private:
    friend class YModulationDepthParameter;

    // The parameter that contains this member; reaches target and modulation.
    const YModulationDepthParameter* parameter = nullptr;
};

// The ranged kind with the two operations that the modulation's stored block
// needs from its own parameters.
template <typename V> class YModulationRangedParameter : public YRangedParameterOf<V> {
public:
    // The number clamped into the range (one that is not a number gives the
    // default) becomes the value and the current value, both marked set.
    void SetValueAndCurrent(double number);
    // Ramp start and current value at the default; the current value marked set.
    void MoveToDefault();
    // Writing: a real attribute under key unless the value is within 1e-10 of
    // defaultValue. Reading: the attribute, or defaultValue when it is
    // absent, through SetValueAndCurrent.
    void StoreValue(YXMLStore& store, const YString& key, double defaultValue);
    // StoreValue under the short name with the parameter's default.
    void StoreUnderName(YXMLStore& store);

protected:
    explicit YModulationRangedParameter(std::unique_ptr<V> member)
        : YRangedParameterOf<V>(std::move(member)) {}
};

extern template class YModulationRangedParameter<YModulationAmountValue>;
extern template class YModulationRangedParameter<YModulationDepthValue>;
extern template class YModulationRangedParameter<YSquareLawValue>;

// The amount of one source slot of a modulation: texts are percentages of
// the plain value, positions follow the amount curve.
class YModulationAmountParameter : public YModulationRangedParameter<YModulationAmountValue> {
public:
    explicit YModulationAmountParameter(const YValueCell<double>& source = YValueCell<double>(),
                                        double min = 0, double max = 1);
};

// The Depth of a modulation: the overall scale of its summed sources. It
// knows the modulation and its target so that its texts can show the
// target's value at full modulation.
class YModulationDepthParameter : public YModulationRangedParameter<YModulationDepthValue> {
public:
    explicit YModulationDepthParameter(const YValueCell<double>& source = YValueCell<double>(),
                                       double min = -1, double max = 1);

    // Names and registers the parameter (an empty short name takes the name),
    // lets it ramp and starts its current value and ramp start at the default.
    void Setup(YParameterOwner* newOwner, const YString& newName, const YString& newShortName,
               const YString& newHelpText);
    // Not owned; set by the modulation that owns the parameter.
    void SetModulationTarget(YAutomatable* newTarget, const YParameterModulation* newModulation) noexcept {
        target = newTarget;
        modulationObject = newModulation;
    }
    YAutomatable* GetTarget() const noexcept { return target; }
    const YParameterModulation* GetOwningModulation() const noexcept { return modulationObject; }

private:
    YAutomatable* target = nullptr;
    const YParameterModulation* modulationObject = nullptr;
};

// A percentage on the square-law curve: the linear position v shows as the
// normalized position sqrt(v). The Analog drift share of a modulation.
class YSquareLawPercentParameter : public YModulationRangedParameter<YSquareLawValue> {
public:
    explicit YSquareLawPercentParameter(const YValueCell<double>& source = YValueCell<double>(),
                                        double min = 0, double max = 1);

    // The percentage of the plain value at x.
    YString NormalizedToText(double x) const override;
    // A typed percentage.
    double TextToNormalized(const YString& text) const override;
};
