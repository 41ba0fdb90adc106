/*
 * Maps parameter values to control positions and to display texts and back, and turns level
 * changes into gain ramps per audio block. The value classes supply a curve (fourth power, square
 * or logarithm) and a pair of text conversions, one for the value itself and one for a mere
 * position. Both directions of a curve or text must stay inverses of each other, and the array
 * forms must match the scalar ones. The parameter classes own such a value, hand texts to it and
 * apply gain factors to it, while the ramps compare the current value with where the last block
 * ended.
 */
#include "parameters/YValueScale.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTextCompare.h"
#include "core/YTextScanner.h"
#include "core/YValueText.h"
#include "kernels/VecDoubleArray.h"
#include "kernels/VecFloatArray.h"
#include "parameters/YEntryPanelMaker.h"
#include "platform/Ipp.h"

namespace YValueScaleDetail {

// 20 / ln(10): the natural logarithm of a gain to decibels.
constexpr double kDecibelsPerNeper = 8.685889638065037;

// ln(10) / 20: decibels to the natural exponent of the gain.
constexpr double kNepersPerDecibel = 0.11512925464970228;

// Two square roots; a position below 0 (never given by the mapping) counts as 0.
double QuarticRoot(double y) {
    // The comparison is also false for NaN, so that gives 0 too. For example, 0.0625 gives 0.25
    // and then 0.5.
    return std::sqrt(std::sqrt(y > 0 ? y : 0));
}

// Inverse of QuarticRoot for x of 0 or more: 0.5 gives 0.25 and then 0.0625. The sign of a
// negative x is lost.
double Fourth(double x) {
    const double square = x * x;
    return square * square;
}

// Works in place: the same array is source and destination, so the positions are gone afterwards.
void FourthArray(double* positions, int count) {
    VecPow4Double(positions, positions, count);
}

void FourthArrayFloat(float* positions, int count) {
    VecPow4(positions, positions, count);
}

// A decimal number at the start of the text (after blanks and a sign), as
// YString::ToReal reads it.
bool StartsWithNumber(const YString& text) {
    // Only the start is examined: "4 : 1" and " -,5" pass, while "Off", a lone "-" and "- 5" fail
    // because a digit must follow the sign and mark directly.
    int32_t at = 0;
    const int32_t length = text.Length();
    while (at < length && (text[at] == u' ' || (text[at] >= u'\t' && text[at] <= u'\r'))) ++at;
    if (at < length && (text[at] == u'+' || text[at] == u'-')) ++at;
    // One decimal mark, point or comma, may come before the first digit.
    if (at < length && (text[at] == u'.' || text[at] == u',')) ++at;
    return at < length && text[at] >= u'0' && text[at] <= u'9';
}

} // namespace YValueScaleDetail

double DecibelTextToGain(const YString& text) {
    // The word has to be tested first, because the exponential below never yields exactly 0 for an
    // ordinary decibel number.
    if (IsOffText(text, YString("silence"))) return 0;
    // 0 gives the gain 1, and -6 gives exp(-0.691), about 0.501.
    return std::exp(text.ToReal() * YValueScaleDetail::kNepersPerDecibel);
}

bool IsOffText(const YString& text, const YString& offText) {
    return !offText.IsEmpty() && CompareTextNoCase(text, offText) == 0;
}

// --- YPercentValue ---

YString YPercentValue::GetDisplayText() const {
    return FormatPercent(GetValue());
}

bool YPercentValue::ParseDisplayText(const YString& text) {
    // "25" becomes 0.25; DisplayTextToNormalized must use the same factor.
    return TakeNumber(text.ToReal() * 0.01);
}

YString YPercentValue::NormalizedToDisplayText(double x) const {
    return FormatPercent(NormalizedToValue(x));
}

double YPercentValue::DisplayTextToNormalized(const YString& text) const {
    return ValueToNormalized(text.ToReal() * 0.01);
}

// --- YTimeValue ---

double YTimeValue::ShapeToNormalized(double y) const {
    return YValueScaleDetail::QuarticRoot(y);
}

// Undoes ShapeToNormalized. Half the travel gives 0.0625 of the range, so with a range of 0 to 1 s
// the middle of the control is 62.5 ms.
double YTimeValue::ShapeFromNormalized(double x) const {
    return YValueScaleDetail::Fourth(x);
}

void YTimeValue::ShapeFromNormalizedArray(double* positions, int count) const {
    YValueScaleDetail::FourthArray(positions, count);
}

void YTimeValue::ShapeFromNormalizedArrayFloat(float* positions, int count) const {
    YValueScaleDetail::FourthArrayFloat(positions, count);
}

YString YTimeValue::GetDisplayText() const {
    return FormatTimeValue(GetValue());
}

bool YTimeValue::ParseDisplayText(const YString& text) {
    // Milliseconds to the seconds in which the value is kept: "250" becomes 0.25.
    return TakeNumber(text.ToReal() * 0.001);
}

void YTimeValue::CreateEditPanel(YControl* parent) {
    YEntryPanelMaker::AddTimePanelFor(parent);
}

// The period is already in seconds and needs no conversion. The answer is true whatever TakeNumber
// returns.
bool YTimeValue::SetFromPeriod(double seconds) {
    TakeNumber(seconds);
    return true;
}

YString YTimeValue::NormalizedToDisplayText(double x) const {
    return FormatTimeValue(NormalizedToValue(x));
}

double YTimeValue::DisplayTextToNormalized(const YString& text) const {
    return ValueToNormalized(text.ToReal() * 0.001);
}

// --- YTimeSquareValue ---

double YTimeSquareValue::ShapeToNormalized(double y) const {
    // Only the curve differs from YTimeValue; texts, steps and the edit panel are inherited. The
    // guard keeps a negative y, or NaN, out of the square root.
    return std::sqrt(y > 0 ? y : 0);
}

double YTimeSquareValue::ShapeFromNormalized(double x) const {
    return x * x;
}

// Squares in place and has to agree with the scalar form above: 0.5 becomes 0.25, where the
// quartic curve would give 0.0625.
void YTimeSquareValue::ShapeFromNormalizedArray(double* positions, int count) const {
    ippsSqr_64f_I(positions, count);
}

void YTimeSquareValue::ShapeFromNormalizedArrayFloat(float* positions, int count) const {
    ippsSqr_32f_I(positions, count);
}

// --- YTimeOffValue ---

YString YTimeOffValue::GetDisplayText() const {
    // The tolerance lets a value that misses min by rounding still show the word.
    if (GetValue() <= min + 1e-10) return offText;
    return FormatTimeValue(GetValue());
}

bool YTimeOffValue::ParseDisplayText(const YString& text) {
    // The word is tested before the number is read, since it holds no time to convert. Other texts
    // go through the milliseconds of YTimeValue.
    if (IsOffText(text, offText)) return TakeNumber(min);
    return YTimeValue::ParseDisplayText(text);
}

YString YTimeOffValue::NormalizedToDisplayText(double x) const {
    // Tests the position itself, so no mapping is needed for the lowest end. A NaN position fails
    // the comparison and shows the word.
    if (x > 1e-10) return FormatTimeValue(NormalizedToValue(x));
    return offText;
}

double YTimeOffValue::DisplayTextToNormalized(const YString& text) const {
    // Position 0 is the one that NormalizedToDisplayText shows as the word, so the word reads back
    // to itself.
    if (IsOffText(text, offText)) return 0;
    return YTimeValue::DisplayTextToNormalized(text);
}

// --- YQuarticHighOffValue ---

double YQuarticHighOffValue::ShapeToNormalized(double y) const {
    return YValueScaleDetail::QuarticRoot(y);
}

double YQuarticHighOffValue::ShapeFromNormalized(double x) const {
    return YValueScaleDetail::Fourth(x);
}

void YQuarticHighOffValue::ShapeFromNormalizedArray(double* positions, int count) const {
    YValueScaleDetail::FourthArray(positions, count);
}

void YQuarticHighOffValue::ShapeFromNormalizedArrayFloat(float* positions, int count) const {
    YValueScaleDetail::FourthArrayFloat(positions, count);
}

YString YQuarticHighOffValue::GetDisplayText() const {
    // Mirror image of YTimeOffValue: the word sits at max, with the same tolerance of 1e-10 for
    // rounding.
    if (max <= GetValue() + 1e-10) return offText;
    return YValue::GetDisplayText();
}

bool YQuarticHighOffValue::ParseDisplayText(const YString& text) {
    if (IsOffText(text, offText)) return TakeNumber(max);
    return YValue::ParseDisplayText(text);
}

YString YQuarticHighOffValue::NormalizedToDisplayText(double x) const {
    if (x + 1e-10 >= 1) return offText;
    return YValue::NormalizedToDisplayText(x);
}

double YQuarticHighOffValue::DisplayTextToNormalized(const YString& text) const {
    // Position 1 belongs to max, which NormalizedToDisplayText shows as the word.
    if (IsOffText(text, offText)) return 1;
    return YValue::DisplayTextToNormalized(text);
}

// --- YSquaredGainValue ---

YString YSquaredGainValue::GetDisplayText() const {
    const double v = GetValue();
    // The value is a root, so it is squared before it is shown: 0.5 is the gain 0.25, about -12.04
    // dB. The sign of the value does not reach the text.
    return FormatDecibels(v * v);
}

bool YSquaredGainValue::ParseDisplayText(const YString& text) {
    // The root undoes the square taken for display: -12.04 dB is a gain of about 0.25 and is kept
    // as 0.5. "silence" gives 0.
    return TakeNumber(std::sqrt(DecibelTextToGain(text)));
}

YString YSquaredGainValue::NormalizedToDisplayText(double x) const {
    const double w = NormalizedToValue(x);
    return FormatDecibels(w * w);
}

double YSquaredGainValue::DisplayTextToNormalized(const YString& text) const {
    return ValueToNormalized(std::sqrt(DecibelTextToGain(text)));
}

// --- YRatioValue ---

double YRatioValue::ShapeToNormalized(double y) const {
    return YValueScaleDetail::QuarticRoot(y);
}

double YRatioValue::ShapeFromNormalized(double x) const {
    return YValueScaleDetail::Fourth(x);
}

void YRatioValue::ShapeFromNormalizedArray(double* positions, int count) const {
    YValueScaleDetail::FourthArray(positions, count);
}

void YRatioValue::ShapeFromNormalizedArrayFloat(float* positions, int count) const {
    YValueScaleDetail::FourthArrayFloat(positions, count);
}

// Goes through the position, so the value and a control at the same position are worded by the
// same code.
YString YRatioValue::GetDisplayText() const {
    return NormalizedToDisplayText(GetNormalized());
}

// Goes through the position as well. A text without a number comes back as the present position,
// which leaves the value where it is.
bool YRatioValue::ParseDisplayText(const YString& text) {
    return SetNormalized(DisplayTextToNormalized(text));
}

YString YRatioValue::NormalizedToDisplayText(double x) const {
    const double ratio = NormalizedToValue(x);
    // Must come before the test against 1, which an unbounded ratio would also pass.
    // GetInfiniteRatio is virtual, so a derived class moves this point without changing the texts.
    if (std::fabs(ratio - GetInfiniteRatio()) < 1e-10) return YString("Infinity");
    if (ratio + 1e-10 >= 1) return YFormatter(YString("{0.2} : 1")).AddReal(ratio).GetResult();
    // Below 1 the distance from 1 is mirrored: 0.5 reads as 1 : 1.50, and -2 as 1 : 4.00.
    return YFormatter(YString("1 : {0.2}")).AddReal(2 - ratio).GetResult();
}

double YRatioValue::DisplayTextToNormalized(const YString& text) const {
    const double infinite = GetInfiniteRatio();
    YString word = text;
    // Blanks are trimmed from a copy for the comparison with the word; the number tests below use
    // the text as typed, and StartsWithNumber skips leading blanks itself.
    word.TrimLeft();
    word.TrimRight();
    if (IsOffText(word, YString("Infinity"))) return ValueToNormalized(infinite);
    if (!YValueScaleDetail::StartsWithNumber(text)) return GetNormalized();
    // For "4 : 1" the leading number is already the ratio. For "1 : 4" it is only the 1, so the
    // expansion pattern is tried next and replaces it with 2 - 4 = -2.
    double ratio = text.ToReal();
    YTextScanner expansion(YString("1 : {0}"), text);
    if (expansion.GetFieldCount() >= 1) {
        double number = 0;
        expansion.ReadDouble(number);
        ratio = 2 - number;
    }
    // "100.00 : 1" is what a ratio just below the unbounded one shows; it
    // must not come back as "Infinity".
    if (std::fabs(ratio - infinite) < 1e-10) ratio = infinite - 1e-9;
    return ValueToNormalized(ratio);
}

// --- YHertzValue ---

YHertzValue::YHertzValue(const YValueCell<double>& source, double newMin, double newMax)
    : YNormalizedStepValue(source, newMin, newMax, YSmallString()) {
    // Virtual calls made while the base class is being constructed do not reach this class, so the
    // range is checked and the logarithms are computed here once more.
    YHertzValue::CheckRange(newMin, newMax);
    YHertzValue::RangeChanged();
}

void YHertzValue::CheckRange(double newMin, double newMax) const {
    // Written as negated comparisons so that NaN is refused along with 0 and negative bounds. The
    // order of the two bounds is not checked here.
    if (!(newMin > 0) || !(newMax > 0) || !std::isfinite(newMin) || !std::isfinite(newMax))
        ThrowYException("The range of a logarithmic value must be positive and finite.",
                        YException::kBadArgument);
}

// The only place that writes logMin and logMax. A change of min or max that does not pass through
// here would leave the mapping on the old range. The check comes first because the logarithms need
// positive bounds.
void YHertzValue::RangeChanged() {
    CheckRange(min, max);
    YValue::RangeChanged();
    logMin = std::log(min);
    logMax = std::log(max);
}

// Equal frequency ratios take equal travel: in 20 to 20000 Hz, 200 Hz lies at ln(10) / ln(1000),
// about 0.333. Values below min, and NaN, count as min and give 0.
double YHertzValue::ValueToNormalized(double value) const {
    const double span = logMax - logMin;
    // Equal bounds would divide by 0.
    if (span == 0) return 1;
    return (std::log(value > min ? value : min) - logMin) / span;
}

double YHertzValue::NormalizedToValue(double x) const {
    return std::exp(logMin + x * (logMax - logMin));
}

// The same formula in two passes over one array: first the logarithm of each frequency, then its
// exponential.
void YHertzValue::NormalizedToValueArray(double* positions, int count) const {
    VecScaleOffsetDouble(positions, positions, count, logMax - logMin, logMin);
    ippsExp_64f_I(positions, count);
}

void YHertzValue::NormalizedToValueArrayFloat(float* positions, int count) const {
    // The span is taken in double and narrowed afterwards, so rounding to float happens once for
    // each factor.
    VecScaleOffset(positions, positions, count, float(logMax - logMin), float(logMin));
    ippsExp_32f_I(positions, count);
}

YString YHertzValue::GetDisplayText() const {
    return FormatFrequency(GetValue());
}

bool YHertzValue::ParseDisplayText(const YString& text) {
    return TakeNumber(ParseFrequency(text));
}

void YHertzValue::CreateEditPanel(YControl* parent) {
    YEntryPanelMaker::AddFrequencyPanelFor(parent, GetMin(), GetMax());
}

bool YHertzValue::SetFromPeriod(double seconds) {
    // The negated form also refuses NaN, and the limit keeps the reciprocal finite. A period of
    // 0.002 s gives 500 Hz.
    if (!(seconds > 1e-10)) return false;
    TakeNumber(1 / seconds);
    return true;
}

YString YHertzValue::NormalizedToDisplayText(double x) const {
    return FormatFrequency(NormalizedToValue(x));
}

double YHertzValue::DisplayTextToNormalized(const YString& text) const {
    return ValueToNormalized(ParseFrequency(text));
}

// --- YHertzLowOffValue ---

YString YHertzLowOffValue::GetDisplayText() const {
    // The word replaces the frequency only at min; above it the texts are those of YHertzValue.
    if (GetValue() <= min + 1e-10) return offText;
    return YHertzValue::GetDisplayText();
}

bool YHertzLowOffValue::ParseDisplayText(const YString& text) {
    if (IsOffText(text, offText)) return TakeNumber(min);
    return YHertzValue::ParseDisplayText(text);
}

YString YHertzLowOffValue::NormalizedToDisplayText(double x) const {
    if (x > 1e-10) return YHertzValue::NormalizedToDisplayText(x);
    return offText;
}

double YHertzLowOffValue::DisplayTextToNormalized(const YString& text) const {
    // The word must not reach ParseFrequency; it stands for min, at position 0.
    if (IsOffText(text, offText)) return 0;
    return YHertzValue::DisplayTextToNormalized(text);
}

// --- YHertzHighOffValue ---

YString YHertzHighOffValue::GetDisplayText() const {
    // The same scheme at the other end: the word stands for max, at position 1.
    if (max <= GetValue() + 1e-10) return offText;
    return YHertzValue::GetDisplayText();
}

bool YHertzHighOffValue::ParseDisplayText(const YString& text) {
    if (IsOffText(text, offText)) return TakeNumber(max);
    return YHertzValue::ParseDisplayText(text);
}

YString YHertzHighOffValue::NormalizedToDisplayText(double x) const {
    if (x + 1e-10 >= 1) return offText;
    return YHertzValue::NormalizedToDisplayText(x);
}

double YHertzHighOffValue::DisplayTextToNormalized(const YString& text) const {
    if (IsOffText(text, offText)) return 1;
    return YHertzValue::DisplayTextToNormalized(text);
}

// --- Gain ramps ---

bool DecibelGainRamp(double current, double& rampStart, int32_t count, double& start, double& step,
                     double scale) {
    using YValueScaleDetail::kNepersPerDecibel;
    // Smaller differences count as settled and leave rampStart alone, so a slow drift adds up
    // until it reaches the tolerance and is then ramped.
    if (std::fabs(current - rampStart) >= 1e-10) {
        // Both ends are converted to gains and joined by a straight line in gain, not in decibels.
        // From -6 to 0 dB over 100 samples with scale 1, start is about 0.501 and step about
        // 0.00499.
        start = std::exp(rampStart * kNepersPerDecibel) * scale;
        const double end = std::exp(current * kNepersPerDecibel) * scale;
        // Divided by count, not count - 1: the last sample stays one step short of the end, which
        // the first sample of the next block then takes. A count of 0 is not allowed.
        step = (end - start) / count;
        // May be moved only after start has been computed from the old value; the next block
        // continues from here.
        rampStart = current;
        return true;
    }
    start = std::exp(current * kNepersPerDecibel) * scale;
    step = 0;
    return false;
}

bool DecibelGainRamp(double current, double& rampStart, int32_t count, double& start, double& step,
                     double scale, YSettledDecibelGain& settled) {
    // A moving level is left to the plain overload, which does not touch the cache.
    if (std::fabs(current - rampStart) >= 1e-10)
        return DecibelGainRamp(current, rampStart, count, start, step, scale);
    // An exact comparison, so the cached gain belongs to precisely this level. The initial NaN
    // differs from every number, which forces the computation on first use.
    if (current != settled.decibels) {
        settled.decibels = current;
        settled.gain = std::exp(current * YValueScaleDetail::kNepersPerDecibel);
    }
    // The scale is applied outside the cache, so it may change from block to block while the level
    // rests.
    start = settled.gain * scale;
    step = 0;
    return false;
}

bool SquaredGainRamp(double current, double& rampStart, int32_t count, double& start, double& step,
                     double scale) {
    // The same steps as DecibelGainRamp, with squares in place of exponentials. From 0.5 to 1 over
    // 75 samples with scale 1, start is 0.25 and step 0.01.
    if (std::fabs(current - rampStart) >= 1e-10) {
        start = rampStart * rampStart * scale;
        const double end = current * current * scale;
        step = (end - start) / count;
        rampStart = current;
        return true;
    }
    start = current * current * scale;
    step = 0;
    return false;
}

bool LinearGainRamp(double current, double& rampStart, int32_t count, double& start, double& step,
                    double scale) {
    if (std::fabs(current - rampStart) >= 1e-10) {
        start = rampStart * scale;
        // The value is the gain itself, so the difference can be scaled directly: 0 to 0.5 over
        // 100 samples with scale 1 gives 0.005 per sample.
        step = (current - rampStart) * scale / count;
        rampStart = current;
        return true;
    }
    start = current * scale;
    step = 0;
    return false;
}

// --- Ranged variants ---

YDecibelParameter::YDecibelParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<YValue>(source, min, max)) {}

bool YDecibelParameter::ApplyPositiveGainFactor(double factor) {
    // Starts from the value member, not from the current value. A factor of 2 adds ln(2) * 8.686,
    // about 6.02 dB. A factor of 0 would give minus infinity, which the clamp turns into the
    // minimum.
    const double decibels = value->GetValue() + std::log(factor) * YValueScaleDetail::kDecibelsPerNeper;
    SetBoth(std::max(std::min(decibels, value->GetMax()), value->GetMin()));
    return true;
}

bool YDecibelParameter::ComputeGainRamp(int32_t count, double& start, double& step, double scale) {
    // rampStart and settled carry the state from one block to the next, so each call moves the
    // ramp on.
    return DecibelGainRamp(current.Get(), rampStart, count, start, step, scale, settled);
}

YPercentParameter::YPercentParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<YPercentValue>(source, min, max)) {}

YTimeParameter::YTimeParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<YTimeValue>(source, min, max)) {}

YTimeOffParameter::YTimeOffParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<YTimeOffValue>(source, min, max)) {}

YSquaredGainParameter::YSquaredGainParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<YSquaredGainValue>(source, min, max)) {}

bool YSquaredGainParameter::ApplyPositiveGainFactor(double factor) {
    // The gain is the square of the value, so the factor enters as its root: factor 4 turns 0.3 or
    // -0.3 into 0.6. A value of 0 stays 0 before clamping.
    const double root = std::sqrt(factor) * std::fabs(value->GetValue());
    SetBoth(std::max(std::min(root, value->GetMax()), value->GetMin()));
    return true;
}

bool YSquaredGainParameter::ComputeGainRamp(int32_t count, double& start, double& step, double scale) {
    // Needs no cached gain, since a settled level costs only multiplications.
    return SquaredGainRamp(current.Get(), rampStart, count, start, step, scale);
}

YSquaredGainPlainParameter::YSquaredGainPlainParameter(const YValueCell<double>& source, double min,
                                                       double max)
    : YRangedParameterOf(std::make_unique<YSquaredGainValue>(source, min, max)) {}

YDecibelHighOffParameter::YDecibelHighOffParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<YQuarticHighOffValue>(source, min, max)) {}

bool YDecibelHighOffParameter::ApplyPositiveGainFactor(double factor) {
    const double decibels = value->GetValue() + std::log(factor) * YValueScaleDetail::kDecibelsPerNeper;
    // A factor that pushes the level to the maximum lands on the value that shows the off word.
    SetBoth(std::max(std::min(decibels, value->GetMax()), value->GetMin()));
    return true;
}

bool YDecibelHighOffParameter::ComputeGainRamp(int32_t count, double& start, double& step, double scale) {
    // The off word exists only in the texts; at the maximum the ramp uses that number of decibels
    // like any other.
    return DecibelGainRamp(current.Get(), rampStart, count, start, step, scale, settled);
}

YProcessorRatioParameter::YProcessorRatioParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<YProcessorRatioValue>(source, min, max)) {}

YQuarticHighOffParameter::YQuarticHighOffParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<YQuarticHighOffValue>(source, min, max)) {}

// --- YHertzParameter ---

template <typename V, bool Plain>
YHertzParameter<V, Plain>::YHertzParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf<V>(std::make_unique<V>(source, min, max)) {}

template <typename V, bool Plain> double YHertzParameter<V, Plain>::LogPosition(double hertz) const {
    const V& member = this->Member();
    const double span = member.GetLogMax() - member.GetLogMin();
    // Differs from YHertzValue::ValueToNormalized, which answers 1 for equal bounds.
    if (span == 0) return 0;
    const double low = member.GetMin();
    // Raising the frequency to the minimum keeps the logarithm defined and the result at 0 or
    // more; above the maximum it may exceed 1.
    return (std::log(hertz > low ? hertz : low) - member.GetLogMin()) / span;
}

template <typename V, bool Plain> void YHertzParameter<V, Plain>::SetNormalized(double x) {
    const V& member = this->Member();
    // Processing reads the current value: a position that is not a number
    // or lies beyond 0 to 1 must not reach it.
    x = std::isnan(x) ? 0 : std::clamp(x, 0.0, 1.0);
    // Only the current value is written here, straight from the logarithms cached in the member,
    // and listeners are told after it is in place.
    this->current.Set(std::exp(member.GetLogMin() + x * (member.GetLogMax() - member.GetLogMin())));
    this->NotifyChanged();
}

template <typename V, bool Plain> double YHertzParameter<V, Plain>::GetNormalized() const {
    return LogPosition(this->current.Get());
}

template <typename V, bool Plain> double YHertzParameter<V, Plain>::GetDefaultNormalized() const {
    return LogPosition(this->Member().GetDefault());
}

template <typename V, bool Plain> double YHertzParameter<V, Plain>::ToStoredValue(double number) const {
    // With Plain the frequency passes through unchanged in both directions; otherwise 1000 Hz is
    // stored as 3.
    if constexpr (Plain) return number;
    // The value can lie below min only when its owner wrote it directly; the
    // logarithm of a frequency must not see 0 or less.
    const double low = this->Member().GetMin();
    return std::log10(number > low ? number : low);
}

template <typename V, bool Plain> double YHertzParameter<V, Plain>::FromStoredValue(double stored) const {
    if constexpr (Plain) return stored;
    const double hertz = std::pow(10.0, stored);
    const double low = this->Member().GetMin(), high = this->Member().GetMax();
    // The trip through log10 and pow can miss a bound by a rounding error, and the off word needs
    // the bound within 1e-10, so near misses are snapped. This also clamps: a stored 5 is 100000
    // Hz and returns a maximum of 20000.
    if (hertz < low + 1e-4) return low;
    if (hertz > high - 1e-4) return high;
    return hertz;
}

// The member functions are defined in this file, so other files can link only the combinations
// instantiated here. A new one needs a line here and a matching extern declaration in the header.
template class YHertzParameter<YHertzLowOffValue, false>;
template class YHertzParameter<YHertzLowOffValue, true>;
template class YHertzParameter<YHertzHighOffValue, false>;
template class YHertzParameter<YHertzHighOffValue, true>;
