#pragma once
#include "parameters/YUnitValue.h"
#include "parameters/YValueScale.h"

// The frequency of one of the equaliser's pass filters (log10 of Hz), shown
// and typed in Hz or kHz, with a word ("Off") at the end of the range where
// the filter does nothing: the bottom for the high-pass, the top for the
// low-pass. The word typed back selects that end; a text without a positive
// frequency leaves the value as it is.
// Threads: as YValue.
class EqPassFrequencyValue : public YLogFrequencyValue {
public:
    EqPassFrequencyValue(const YValueCell<double>& source, double newMin, double newMax, bool wordAtTop);

    const YString& GetWord() const noexcept { return word; }
    void SetWord(const YString& text) { word = text; }
    bool IsWordAtTop() const noexcept { return wordAtTop; }

    YString GetDisplayText() const override;
    bool ParseDisplayText(const YString& text) override;
    YString NormalizedToDisplayText(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;

private:
    YString word;
    bool wordAtTop;
};

class EqHighPassValue : public EqPassFrequencyValue {
public:
    EqHighPassValue(const YValueCell<double>& source, double newMin, double newMax)
        : EqPassFrequencyValue(source, newMin, newMax, false) {}
};

class EqLowPassValue : public EqPassFrequencyValue {
public:
    EqLowPassValue(const YValueCell<double>& source, double newMin, double newMax)
        : EqPassFrequencyValue(source, newMin, newMax, true) {}
};

// The pass filters' frequency parameters; their texts are their values'.
class EqHighPassParameter : public YRangedParameterOf<EqPassFrequencyValue> {
public:
    explicit EqHighPassParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                                 double max = 1);
};

class EqLowPassParameter : public YRangedParameterOf<EqPassFrequencyValue> {
public:
    explicit EqLowPassParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                                double max = 1);
};
