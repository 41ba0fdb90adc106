#pragma once
#include <limits>
#include <memory>

#include "parameters/YParameterKinds.h"
#include "parameters/YValue.h"

// Value members with a scale or a unit: times on a fourth-power or square-law
// curve typed in milliseconds, frequencies on a logarithmic axis typed in Hz
// or kHz, fader gains on a square law shown in decibels, compression ratios,
// percentages, and ranges that end in a word such as "Off". Each replaces
// only the listed operations of YValue. After them, the ranged parameters
// that pair with them, with the gain factors and block gain ramps of the
// level parameters.
// Threads: as YValue and YRangedParameter.

// A ratio shown and typed as a percentage (1 = 100 %).
class YPercentValue : public YValue {
public:
    using YValue::YValue;

    YString GetDisplayText() const override;
    // The typed number is a percentage.
    bool ParseDisplayText(const YString& text) override;
    YString NormalizedToDisplayText(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;
};

// A time in seconds on the quartic curve, shown and typed in milliseconds.
class YTimeValue : public YValue {
public:
    using YValue::YValue;

    // y^(1/4) and x^4: the short times get most of the control's travel.
    double ShapeToNormalized(double y) const override;
    double ShapeFromNormalized(double x) const override;
    void ShapeFromNormalizedArray(double* positions, int count) const override;
    void ShapeFromNormalizedArrayFloat(float* positions, int count) const override;
    bool StepBy(int32_t count) override { return StepNormalized(count); }
    YString GetDisplayText() const override;
    // The typed number is in milliseconds.
    bool ParseDisplayText(const YString& text) override;
    // The period becomes the time.
    bool SetFromPeriod(double seconds) override;
    YString NormalizedToDisplayText(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;
    // The note length at the tempo, or tapped.
    void CreateEditPanel(YControl* parent) override;
};

// A time on the square-law curve instead of the quartic one.
class YTimeSquareValue : public YTimeValue {
public:
    using YTimeValue::YTimeValue;

    double ShapeToNormalized(double y) const override;
    double ShapeFromNormalized(double x) const override;
    void ShapeFromNormalizedArray(double* positions, int count) const override;
    void ShapeFromNormalizedArrayFloat(float* positions, int count) const override;
};

// A time whose lowest value shows a word ("Off").
class YTimeOffValue : public YTimeValue {
public:
    using YTimeValue::YTimeValue;

    const YString& GetOffText() const noexcept { return offText; }
    void SetOffText(const YString& text) { offText = text; }

    YString GetDisplayText() const override;
    // The word itself selects the lowest value.
    bool ParseDisplayText(const YString& text) override;
    YString NormalizedToDisplayText(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;

private:
    YString offText;
};

// A value on the quartic curve whose highest value shows a word (a decibel
// level that ends in "Off").
class YQuarticHighOffValue : public YValue {
public:
    using YValue::YValue;

    const YString& GetOffText() const noexcept { return offText; }
    void SetOffText(const YString& text) { offText = text; }

    double ShapeToNormalized(double y) const override;
    double ShapeFromNormalized(double x) const override;
    void ShapeFromNormalizedArray(double* positions, int count) const override;
    void ShapeFromNormalizedArrayFloat(float* positions, int count) const override;
    bool StepBy(int32_t count) override { return StepNormalized(count); }
    YString GetDisplayText() const override;
    // The word itself selects the highest value.
    bool ParseDisplayText(const YString& text) override;
    YString NormalizedToDisplayText(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;

private:
    YString offText;
};

// The square root of a linear gain (gain = v^2), shown and typed in decibels.
class YSquaredGainValue : public YValue {
public:
    using YValue::YValue;

    YString GetDisplayText() const override;
    // Decibels; "silence" is the gain 0.
    bool ParseDisplayText(const YString& text) override;
    YString NormalizedToDisplayText(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;
};

// A compression ratio on the quartic curve: values from 1 read "r : 1",
// values below 1 mirror the expansion ratios "1 : (2 - r)", and the
// unbounded ratio (20) reads "Infinity". Every text shown reads back as a
// value that shows the same text; a text without a number keeps the value.
class YRatioValue : public YValue {
public:
    using YValue::YValue;

    // The value that stands for an unbounded ratio.
    virtual double GetInfiniteRatio() const noexcept { return 20; }

    double ShapeToNormalized(double y) const override;
    double ShapeFromNormalized(double x) const override;
    void ShapeFromNormalizedArray(double* positions, int count) const override;
    void ShapeFromNormalizedArrayFloat(float* positions, int count) const override;
    bool StepBy(int32_t count) override { return StepNormalized(count); }
    YString GetDisplayText() const override;
    bool ParseDisplayText(const YString& text) override;
    YString NormalizedToDisplayText(double x) const override;
    // "1 : n" gives 2 - n, "Infinity" the unbounded ratio, any other text
    // its leading number (just below the unbounded ratio when it names
    // that number, which shows as a plain ratio); without a number, the
    // value's own position.
    double DisplayTextToNormalized(const YString& text) const override;
};

// The ratio of a dynamics processor: 100 is the unbounded ratio.
class YProcessorRatioValue : public YRatioValue {
public:
    using YRatioValue::YRatioValue;

    double GetInfiniteRatio() const noexcept override { return 100; }
};

// The level of a squared amplitude shown in decibels, and a decibel range
// whose highest value is a word, under the names the dynamics engine uses.
using YSquaredDecibelValue = YSquaredGainValue;
using YDecibelOffValue = YQuarticHighOffValue;

// A linear value that steps by 1/4000 of the control's travel.
class YNormalizedStepValue : public YValue {
public:
    using YValue::YValue;

    bool StepBy(int32_t count) override { return StepNormalized(count); }
};

// A frequency in Hz on a logarithmic axis. The range must be positive and
// finite: any other is refused with YException when it is set up.
class YHertzValue : public YNormalizedStepValue {
public:
    // No format: the texts are frequencies.
    YHertzValue(const YValueCell<double>& source, double newMin, double newMax);

    double GetLogMin() const noexcept { return logMin; }
    double GetLogMax() const noexcept { return logMax; }

    // Not clamped above; a range whose ends are equal gives 1.
    double ValueToNormalized(double value) const override;
    double NormalizedToValue(double x) const override;
    void NormalizedToValueArray(double* positions, int count) const override;
    void NormalizedToValueArrayFloat(float* positions, int count) const override;
    void RangeChanged() override;
    YString GetDisplayText() const override;
    // Hz, or kHz with the unit.
    bool ParseDisplayText(const YString& text) override;
    // The frequency of the period; false for periods of 1e-10 s or less.
    bool SetFromPeriod(double seconds) override;
    YString NormalizedToDisplayText(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;
    // A piano keyboard when the range reaches into 20 .. 20000 Hz.
    void CreateEditPanel(YControl* parent) override;

protected:
    void CheckRange(double newMin, double newMax) const override;

private:
    double logMin = 0;
    double logMax = 0;
};

// A frequency whose lowest value shows a word.
class YHertzLowOffValue : public YHertzValue {
public:
    using YHertzValue::YHertzValue;

    const YString& GetOffText() const noexcept { return offText; }
    void SetOffText(const YString& text) { offText = text; }

    YString GetDisplayText() const override;
    bool ParseDisplayText(const YString& text) override;
    YString NormalizedToDisplayText(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;

private:
    YString offText;
};

// A frequency whose highest value shows a word.
class YHertzHighOffValue : public YHertzValue {
public:
    using YHertzValue::YHertzValue;

    const YString& GetOffText() const noexcept { return offText; }
    void SetOffText(const YString& text) { offText = text; }

    YString GetDisplayText() const override;
    bool ParseDisplayText(const YString& text) override;
    YString NormalizedToDisplayText(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;

private:
    YString offText;
};

// The linear gain of a typed decibel text; "silence", which FormatDecibels
// shows for gains below 1e-10, is the gain 0.
double DecibelTextToGain(const YString& text);

// True when a typed text is the off word (compared without regard to case
// and accents); an empty off word matches nothing.
bool IsOffText(const YString& text, const YString& offText);

// --- Ranged parameters with a scale or unit ---

// A ranged parameter whose value member is of the scale or unit class V; its
// texts are the member's own.
// Threads: as YRangedParameter.
template <typename V> class YRangedParameterOf : public YRangedParameter {
public:
    V& Member() noexcept { return static_cast<V&>(*value); }
    const V& Member() const noexcept { return static_cast<const V&>(*value); }

    YString NormalizedToText(double x) const override { return Member().NormalizedToDisplayText(x); }
    double TextToNormalized(const YString& text) const override {
        return Member().DisplayTextToNormalized(text);
    }

protected:
    explicit YRangedParameterOf(std::unique_ptr<V> member) : YRangedParameter(std::move(member)) {}
};

// The block gain ramps of the gain parameters: the gain at the first of count
// samples (count >= 1) and its step per sample, from the ramp start to the
// current value; the ramp start follows the current value. False, with step
// 0 and the current gain, while the current value stays where the last ramp
// ended. Audio thread; never allocate.
// Values in decibels.
bool DecibelGainRamp(double current, double& rampStart, int32_t count, double& start, double& step,
                     double scale);
// The gain of a settled level in decibels, kept while the level stays: a
// settled ramp then costs no exponential per block.
struct YSettledDecibelGain {
    double decibels = std::numeric_limits<double>::quiet_NaN();
    double gain = 0;
};
bool DecibelGainRamp(double current, double& rampStart, int32_t count, double& start, double& step,
                     double scale, YSettledDecibelGain& settled);
// Square roots of linear gains.
bool SquaredGainRamp(double current, double& rampStart, int32_t count, double& start, double& step,
                     double scale);
// Linear gains.
bool LinearGainRamp(double current, double& rampStart, int32_t count, double& start, double& step,
                    double scale);

// A level in decibels (a plain YValue) with gain factors and gain ramps.
class YDecibelParameter : public YRangedParameterOf<YValue> {
public:
    explicit YDecibelParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                               double max = 1);

protected:
    // Adds 20 log10(factor), clamped; value and current value.
    bool ApplyPositiveGainFactor(double factor) override;
    bool ComputeGainRamp(int32_t count, double& start, double& step, double scale) override;

private:
    YSettledDecibelGain settled;
};

class YPercentParameter : public YRangedParameterOf<YPercentValue> {
public:
    explicit YPercentParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                               double max = 1);
};

class YTimeParameter : public YRangedParameterOf<YTimeValue> {
public:
    explicit YTimeParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                            double max = 1);
};

class YTimeOffParameter : public YRangedParameterOf<YTimeOffValue> {
public:
    explicit YTimeOffParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                               double max = 1);
};

// A fader gain on the square law (the value is the square root of the
// linear gain), with gain factors and gain ramps.
class YSquaredGainParameter : public YRangedParameterOf<YSquaredGainValue> {
public:
    explicit YSquaredGainParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                                   double max = 1);

protected:
    // Multiplies the magnitude of the value by sqrt(factor), clamped.
    bool ApplyPositiveGainFactor(double factor) override;
    bool ComputeGainRamp(int32_t count, double& start, double& step, double scale) override;
};

// The square-law texts without the gain operations.
class YSquaredGainPlainParameter : public YRangedParameterOf<YSquaredGainValue> {
public:
    explicit YSquaredGainPlainParameter(const YValueCell<double>& source = YValueCell<double>(),
                                        double min = 0, double max = 1);
};

// A decibel level on the quartic curve whose highest value is a word, with
// gain factors and gain ramps.
class YDecibelHighOffParameter : public YRangedParameterOf<YQuarticHighOffValue> {
public:
    explicit YDecibelHighOffParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                                      double max = 1);

protected:
    bool ApplyPositiveGainFactor(double factor) override;
    bool ComputeGainRamp(int32_t count, double& start, double& step, double scale) override;

private:
    YSettledDecibelGain settled;
};

class YQuarticHighOffParameter : public YRangedParameterOf<YQuarticHighOffValue> {
public:
    explicit YQuarticHighOffParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                                      double max = 1);
};

// A processor ratio; hosts and the editor read and type its ratio texts.
class YProcessorRatioParameter : public YRangedParameterOf<YProcessorRatioValue> {
public:
    explicit YProcessorRatioParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 1,
                                      double max = 100);
};

// A frequency parameter whose current value also lives on the logarithmic
// axis. Stored as log10 of the frequency unless Plain.
template <typename V, bool Plain> class YHertzParameter : public YRangedParameterOf<V> {
public:
    // The range must be positive and finite (YException otherwise).
    explicit YHertzParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 20,
                             double max = 20000);

    // current = exp(logMin + x (logMax - logMin)); fires changed.
    void SetNormalized(double x) override;
    // The positions of the current value and of the default; 0 when the
    // bounds are equal.
    double GetNormalized() const override;
    double GetDefaultNormalized() const override;
    double ToStoredValue(double number) const override;
    // 10^stored, snapped to min or max within 1e-4.
    double FromStoredValue(double stored) const override;

private:
    double LogPosition(double hertz) const;
};

extern template class YHertzParameter<YHertzLowOffValue, false>;
extern template class YHertzParameter<YHertzLowOffValue, true>;
extern template class YHertzParameter<YHertzHighOffValue, false>;
extern template class YHertzParameter<YHertzHighOffValue, true>;

// A frequency whose lowest value is a word.
class YHertzLowOffParameter : public YHertzParameter<YHertzLowOffValue, false> {
public:
    using YHertzParameter::YHertzParameter;
};

// The same, stored as the plain frequency.
class YHertzLowOffPlainParameter : public YHertzParameter<YHertzLowOffValue, true> {
public:
    using YHertzParameter::YHertzParameter;
};

// A frequency whose highest value is a word.
class YHertzHighOffParameter : public YHertzParameter<YHertzHighOffValue, false> {
public:
    using YHertzParameter::YHertzParameter;
};

// The same, stored as the plain frequency.
class YHertzHighOffPlainParameter : public YHertzParameter<YHertzHighOffValue, true> {
public:
    using YHertzParameter::YHertzParameter;
};
