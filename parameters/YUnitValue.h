#pragma once
#include "parameters/YParameterKinds.h"
#include "parameters/YValue.h"
#include "parameters/YValueScale.h"

// Value members with further units: degrees of phase, a linear gain in
// decibels, log10 of a frequency, beats per minute, a one-based index, a
// signed number that shows zero as "0", a pan position and the square-law
// curve. Each replaces only its text conversions and, for a few, one value
// operation. The plain members of the modulators, the harmonics, the utility
// module and the dynamics engine are YValue with the formats "{0.4}" or
// "{0.2}", and YIntValue with "{+0}". After them, the parameters that show
// these units, and the tab parameter of the editor panels.
// Threads: as YValue and YRangedParameter.

// A fraction of a cycle (0..1) shown and typed in degrees.
class YPhaseValue : public YValue {
public:
    using YValue::YValue;

    YString GetDisplayText() const override;
    bool ParseDisplayText(const YString& text) override;
    YString NormalizedToDisplayText(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;
};

// A linear gain shown and typed in decibels.
class YGainValue : public YValue {
public:
    using YValue::YValue;

    YString GetDisplayText() const override;
    // Decibels; "silence" is the gain 0.
    bool ParseDisplayText(const YString& text) override;
    YString NormalizedToDisplayText(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;
};

// log10 of a frequency in Hz, shown and typed as the frequency.
class YLogFrequencyValue : public YValue {
public:
    using YValue::YValue;

    YString GetDisplayText() const override;
    // A text without a positive frequency is refused.
    bool ParseDisplayText(const YString& text) override;
    // The frequency of the period; false for periods of 1e-10 s or less.
    bool SetFromPeriod(double seconds) override;
    YString NormalizedToDisplayText(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;
};

// A tempo in beats per minute, format "{0} bpm".
class YTempoValue : public YValue {
public:
    YTempoValue(const YValueCell<double>& source, double newMin, double newMax);

    // A tapped beat period: the tempo 60 / period, clamped into the range;
    // false for periods of 1e-10 s or less.
    bool SetFromPeriod(double seconds) override;
};

// A tempo whose lowest value shows a word ("Off").
class YTempoOffValue : public YTempoValue {
public:
    using YTempoValue::YTempoValue;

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

// A zero-based index shown and typed one-based.
class YIndexValue : public YIntValue {
public:
    using YIntValue::YIntValue;

    YString GetDisplayText() const override;
    bool ParseDisplayText(const YString& text) override;
    // The one-based number of the index that SetNormalized selects for x.
    YString NormalizedToDisplayText(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;
    // The one-based number of step i.
    YLabelRef GetStepLabel(int32_t index) const override;
    // Index min + i, clamped.
    bool SelectStep(int32_t index) override;
};

// A signed offset, format "{0;+.02}", centred bar; zero shows as "0".
class YSignedValue : public YValue {
public:
    YSignedValue(const YValueCell<double>& source, double newMin, double newMax);

    YString GetDisplayText() const override;
    YString NormalizedToDisplayText(double x) const override;
};

// A pan position from -1 (left) to 1 (right), shown as "50% left", "center",
// "100% right" and typed the same way (a plain number is a percentage,
// negative to the left).
class YPanningValue : public YValue {
public:
    using YValue::YValue;

    YString GetDisplayText() const override;
    bool ParseDisplayText(const YString& text) override;
    YString NormalizedToDisplayText(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;
};

// A value whose normalized position grows with the square root of its
// linear position.
class YSquareLawValue : public YValue {
public:
    using YValue::YValue;

    double ShapeToNormalized(double y) const override;
    double ShapeFromNormalized(double x) const override;
    void ShapeFromNormalizedArray(double* positions, int count) const override;
    void ShapeFromNormalizedArrayFloat(float* positions, int count) const override;
};

// The pan position of a text as FormatPanning writes it.
double ParsePanning(const YString& text);

// --- Unit parameters ---

// A ranged frequency over a plain YValue, shown and typed in Hz or kHz.
class YFrequencyParameter : public YRangedParameter {
public:
    explicit YFrequencyParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                                 double max = 1);

    // The frequency text, as NormalizedToText shows it.
    YString GetText() const override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
};

class YPhaseParameter : public YRangedParameterOf<YPhaseValue> {
public:
    explicit YPhaseParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                             double max = 1);
};

// A linear gain shown in decibels, with gain factors and gain ramps.
class YGainParameter : public YRangedParameterOf<YGainValue> {
public:
    explicit YGainParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                            double max = 1);

protected:
    // Multiplies the value by the factor, clamped; value and current value.
    bool ApplyPositiveGainFactor(double factor) override;
    bool ComputeGainRamp(int32_t count, double& start, double& step, double scale) override;
};

// The decibel texts of a linear gain without the gain operations.
class YGainPlainParameter : public YRangedParameterOf<YGainValue> {
public:
    explicit YGainPlainParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                                 double max = 1);
};

// A tempo whose lowest value is a word (the arpeggiator's "Tempo", "Off").
class YTempoOffParameter : public YRangedParameterOf<YTempoOffValue> {
public:
    explicit YTempoOffParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                                double max = 1);
};

// A signed offset that shows zero as "0" (the pitch offsets).
class YSignedParameter : public YRangedParameterOf<YSignedValue> {
public:
    explicit YSignedParameter(const YValueCell<double>& source = YValueCell<double>(), double min = -1,
                              double max = 1);
};

class YPanningParameter : public YRangedParameterOf<YPanningValue> {
public:
    explicit YPanningParameter(const YValueCell<double>& source = YValueCell<double>(), double min = -1,
                               double max = 1);
};

// An integer parameter over a YIndexValue: a zero-based index shown one-based
// (the banks of the modular engine).
class YIndexParameter : public YIntValueParameter {
public:
    explicit YIndexParameter(const YValueCell<int32_t>& source = YValueCell<int32_t>(), int32_t min = 0,
                             int32_t max = 1, const YSmallString& format = YSmallString());

    YIndexValue& Index() noexcept { return static_cast<YIndexValue&>(Member()); }
};

// An integer exponent k shown as 2^k ("FFT size" 8 to 14 shows 256 to 16384).
class YPowerOfTwoParameter : public YIntValueParameter {
public:
    explicit YPowerOfTwoParameter(const YValueCell<int32_t>& source = YValueCell<int32_t>(), int32_t min = 0,
                                  int32_t max = 1, const YSmallString& format = YSmallString());

    // The power, as NormalizedToText shows it.
    YString GetText() const override;
    // 2^k for the exponent k that the position selects.
    YString NormalizedToText(double x) const override;
    // The exponent of the largest power of two not above the typed number (0
    // below 2).
    double TextToNormalized(const YString& text) const override;
};

// Remembers which tab of an editor panel was selected (kind 8); no value.
// Threads: the UI thread.
class YTabParameter : public YParameter {
public:
    YTabParameter() = default;

    int32_t GetTabIndex() const noexcept { return tabIndex; }
    void SetTabIndex(int32_t index) noexcept { tabIndex = index; }
    YBoundControl* GetSecondControl() const noexcept { return secondControl; }
    void BindSecondControl(YBoundControl* newControl) noexcept { secondControl = newControl; }

    int32_t GetKind() const override { return YParameterFlags::kKindTab; }
    void DetachControl() override;
    // The attribute of the store key followed by "Tab": written when the tab
    // is not the first (or forced); absent reads as the first tab.
    void StoreSettings(YXMLStore& store, bool force) override;

private:
    YBoundControl* secondControl = nullptr;
    int32_t tabIndex = 0;
};
