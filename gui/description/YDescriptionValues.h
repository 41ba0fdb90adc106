#pragma once
#include "parameters/YUnitValue.h"
#include "parameters/YValue.h"
#include "parameters/YValueScale.h"

// The real-valued kinds that GUI descriptions name and that the parameter
// family does not have of its own: a value snapped to a step, a signal
// generator's waveform position, and frequencies on the logarithmic and on
// the linear axis as free-standing values. The other kinds of descriptions
// are the parameter family's own classes under the names descriptions use.
// Threads: the GUI thread.

// A real value held to multiples of a step (0.01 unless the attribute "step"
// gives another): every clamp first rounds to the nearest multiple.
class YStepValue : public YValue {
public:
    YStepValue(const YValueCell<double>& source, double newMin, double newMax);

    double GetStep() const noexcept { return step; }
    // A step that is not a positive finite number with a finite inverse is
    // refused and the old one stays; answers whether it was taken.
    bool SetStep(double newStep) noexcept;

    // Rounds to the step, then limits to max and min; marks the value set.
    void Clamp() override;
    // The attributes of YValue, then "step" (read after the range's steps,
    // it rules the clamps that follow).
    void LoadAttributes(YXMLItem& item) override;

private:
    double step = 0.01;
    double inverse = 100;
};

// The position 0 to 15 among the signal generator's waveforms, shown as the
// mix of the two waveforms it lies between.
class YSignalShapeValue : public YStepValue {
public:
    using YStepValue::YStepValue;

    YString GetDisplayText() const override;
    // The text of the position 15 x, whatever the range.
    YString NormalizedToDisplayText(double x) const override;
};

// A frequency in Hz on the logarithmic axis. A description's "min" or "max"
// that is not a positive finite number is ignored, so that the axis always
// has two positive ends.
class YFrequencyValue : public YHertzValue {
public:
    using YHertzValue::YHertzValue;

    void LoadAttributes(YXMLItem& item) override;
};

// A frequency in Hz on the linear axis, with the texts and the tapped-period
// rule of the logarithmic one; any range.
class YLinearFrequencyValue : public YHertzValue {
public:
    using YHertzValue::YHertzValue;

    double ValueToNormalized(double value) const override { return YValue::ValueToNormalized(value); }
    double NormalizedToValue(double x) const override { return YValue::NormalizedToValue(x); }
    void NormalizedToValueArray(double* positions, int count) const override {
        YValue::NormalizedToValueArray(positions, count);
    }
    void NormalizedToValueArrayFloat(float* positions, int count) const override {
        YValue::NormalizedToValueArrayFloat(positions, count);
    }
    void RangeChanged() override { YValue::RangeChanged(); }

protected:
    void CheckRange(double, double) const override {}
};

// A gain factor shown and typed in decibels.
using YVolumeValue = YGainValue;
// A pan position from -1 to 1.
using YPanoramaValue = YPanningValue;
// A signed offset in semitones, "{0;+.02}", zero shown as "0".
using YPitchValue = YSignedValue;
