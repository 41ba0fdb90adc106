/*
 * Holds a parameter's number or list choice in a cell, keeps it inside its range, and converts it
 * between stored text, display text and a position from 0 to 1. A position passes through the
 * shape function and is then scaled onto the range; ValueToNormalized goes the other way. Most
 * changes write the cell, call Clamp and report whether something changed. RangeChanged has to
 * follow every change of the bounds, because it clamps the value and recomputes the keyboard and
 * wheel steps. Steps given by a description are therefore applied after it.
 */
#include "parameters/YValue.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YHashedString.h"
#include "core/YTextCompare.h"
#include "core/YTextScanner.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "kernels/VecDoubleArray.h"
#include "kernels/VecFloatArray.h"

namespace YValueDetail {

// The attribute names of the description form.
const YHashedString& Key(int which) {
    // KeyIndex indexes this table, so both lists must keep the same order: kInc is 5 and keys[5]
    // is "inc". The table is built once, on the first call.
    static const YHashedString keys[] = {
        YHashedString("id"),    YHashedString("min"), YHashedString("max"),    YHashedString("default"),
        YHashedString("value"), YHashedString("inc"), YHashedString("maxinc"), YHashedString("format")};
    return keys[which];
}
enum KeyIndex { kId, kMin, kMax, kDefault, kValue, kInc, kMaxInc, kFormat };

// Sums and products of the integer kinds, wide enough for any of them.
using Wide = __int128;

// A wide integer held to the range of T.
template <typename T> T SaturateTo(Wide number) noexcept {
    // Naming Wide as the clamp type widens both limits before the comparison. 300 becomes 255 for
    // uint8_t and 127 for int8_t.
    return T(std::clamp<Wide>(number, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

int32_t Saturate32(int64_t number) noexcept {
    return SaturateTo<int32_t>(number);
}

// A real held to the range of T (NaN gives 0) and converted.
template <typename T> T RealTo(double number) noexcept {
    if (std::isnan(number)) return 0;
    // 2^digits is the first real above the range; it has an exact double.
    const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
    // The test must be against 2^digits and not against max: the int64_t maximum 2^63 - 1 has no
    // exact double, and converting a real outside the range to an integer is undefined. For
    // int32_t the limit is 2147483648.0, which gives 2147483647.
    if (number >= limit) return std::numeric_limits<T>::max();
    // For a signed type -limit is exactly its lowest value, -32768 for int16_t, so nothing below
    // it reaches the conversion.
    if (number <= -limit) return std::numeric_limits<T>::min();
    return T(number);
}

// The attributes that LoadAttributes reads, in the kind's number type.
template <typename T> struct DescriptionAttributes {
    bool hasMin = false, hasMax = false, hasDefault = false, hasValue = false, hasInc = false,
         hasMaxInc = false;
    T min{}, max{}, defaultValue{}, value{}, inc{}, maxinc{};
};

// Reads the attribute that the last HasAttribute call found. GetAttribute takes no name, so no
// other lookup on the item may come between the two calls.
template <typename T> T ReadNumberAttribute(YXMLItem& item) {
    const YVariant& value = item.GetAttribute();
    if constexpr (std::is_same_v<T, double>) return value.GetDouble();
    if constexpr (std::is_same_v<T, float>) return value.GetFloat();
    if constexpr (std::is_same_v<T, int64_t>) return value.GetInt64();
    if constexpr (std::is_same_v<T, int32_t>) return value.GetInt();
    // The unsigned 16-bit reading keeps its bits: "-3" gives -3.
    if constexpr (std::is_same_v<T, int16_t>) return int16_t(value.GetWord());
    // The conversion keeps the low eight bits and does not saturate: 300 reads as 44.
    if constexpr (std::is_same_v<T, uint8_t>) return uint8_t(value.GetInt());
    if constexpr (std::is_same_v<T, int8_t>) return int8_t(value.GetInt());
}

// Collects the numbers before the caller changes its bounds, default or value. An absent attribute
// leaves its flag false and its number 0, so the flag must be tested before the number is used.
template <typename T> DescriptionAttributes<T> ReadDescription(YXMLItem& item) {
    DescriptionAttributes<T> a;
    auto read = [&item](KeyIndex key, bool& has, T& number) {
        has = item.HasAttribute(Key(key));
        if (has) number = ReadNumberAttribute<T>(item);
    };
    read(kMin, a.hasMin, a.min);
    read(kMax, a.hasMax, a.max);
    read(kDefault, a.hasDefault, a.defaultValue);
    read(kValue, a.hasValue, a.value);
    read(kInc, a.hasInc, a.inc);
    read(kMaxInc, a.hasMaxInc, a.maxinc);
    return a;
}

// Needs a field both before and after the read, so a text that fits the format but yields no
// number is refused. The one-byte kinds have no branch here; YOneByteValue::ReadNumber reads them
// through an int32_t.
template <typename T> bool ScanNumber(const YSmallString& format, const YString& text, T& number) {
    YTextScanner scanner{YString(format), text};
    if (scanner.GetFieldCount() < 1) return false;
    if constexpr (std::is_same_v<T, double>) scanner.ReadDouble(number);
    if constexpr (std::is_same_v<T, float>) scanner.ReadFloat(number);
    if constexpr (std::is_same_v<T, int64_t>) {
        // The 64-bit read takes a field without digits as 0; the 32-bit read
        // of the same field tells whether it holds a number at all.
        int32_t check = 0;
        // The probe gets a scanner of its own, so the real read below starts from an untouched
        // one.
        YTextScanner checker{YString(format), text};
        if (checker.ReadInt(check).GetFieldCount() < 1) return false;
        scanner.ReadInt64(number);
    }
    if constexpr (std::is_same_v<T, int32_t>) scanner.ReadInt(number);
    if constexpr (std::is_same_v<T, int16_t>) scanner.ReadShort(number);
    return scanner.GetFieldCount() >= 1;
}

// The text without the plus signs that stand right before a digit.
YString WithoutPlusSigns(const YString& text) {
    // "+12 st" becomes "12 st", while a plus before anything but a digit stays. For a plus at the
    // end of the text, At is asked for the index just past the last character.
    YString result;
    for (int32_t i = 0; i < text.Length(); ++i)
        if (!(text[i] == u'+' && text.At(i + 1) >= u'0' && text.At(i + 1) <= u'9')) result.Append(text[i]);
    return result;
}

template <typename T> bool ParseWithFormat(const YSmallString& format, const YString& text, T& number) {
    try {
        if (ScanNumber(format, text, number)) return true;
        // The scanner's integers take no plus sign, but formats such as
        // "{+0}" write one; the text shown must read back.
        if constexpr (std::is_integral_v<T>) {
            // The failed first attempt may have written to number, so the second one starts again
            // from 0.
            number = 0;
            return ScanNumber(format, WithoutPlusSigns(text), number);
        }
        return false;
    } catch (const YException&) {
        return false; // a malformed format fits no text
    }
}

// The text of an integer through a format (the plain number without one,
// or when the format does not work).
YString FormatInteger(const YSmallString& format, int64_t number) {
    if (format.IsEmpty()) return YString::FromInteger(number);
    try {
        YFormatter formatter{YString(format)};
        return formatter.AddInt(number).GetResult();
    } catch (const YException&) {
        return YString::FromInteger(number);
    }
}

// The keyboard step of the integer kinds: the fine step doubled shift times
// (halved for a negative shift), never more than the largest step.
int64_t IntegerIncrement(int64_t inc, int64_t maxinc, int32_t shift) noexcept {
    // The cap of 62 keeps the shifted step within 128 bits. With inc 1 and maxinc 10, shift 3
    // gives 8, shift 4 gives 16 and is held to 10, and shift -1 gives 0, so the value stays where
    // it is.
    const Wide fine = shift >= 0 ? Wide(inc) << std::min(shift, 62) : Wide(inc) >> std::min(-shift, 63);
    return SaturateTo<int64_t>(std::min<Wide>(fine, maxinc));
}

// The wheel step of the integer kinds: count / 4 fine steps (at least one)
// in the count's direction.
Wide IntegerStepBy(int64_t inc, int32_t count) noexcept {
    // A count of 120 gives 30 steps, -8 gives -2, and 3 still gives 1. A count of 0 would come out
    // as one step backwards, which is why the StepBy methods return before calling this with 0.
    const Wide magnitude = std::max<Wide>(std::llabs(int64_t(count)) / 4, 1);
    return (count > 0 ? magnitude : -magnitude) * inc;
}

} // namespace YValueDetail

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. NaN fails both
// comparisons and comes out as NaN, so callers that convert the result to an integer test for it
// afterwards.
double RoundHalfToEven(double value) noexcept {
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction > 0.5) return lower + 1;
    if (fraction < 0.5) return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

// --- YValueBase ---

YValueBase::~YValueBase() {
    // Passing null releases an owned attachment and leaves one held in any other mode alone.
    SetAttachment(nullptr, 0);
}

void YValueBase::SetAttachment(YValueAttachment* object, int32_t mode) noexcept {
    // Setting the same object again, perhaps with another mode, must not delete it, hence the
    // comparison with object.
    if (attachment && attachmentMode == kAttachmentOwned && attachment != object) delete attachment;
    attachment = object;
    attachmentMode = object ? mode : 0;
}

// Only values that differ from the default are written, and an absent attribute is read back as
// the default. The two sides agree only if the default is the same when writing and when reading.
void YValueBase::Store(YXMLStore& store) {
    YHashedString key;
    key.Assign(id);
    if (store.IsWriting()) {
        if (!IsDefault()) {
            YVariant text;
            text.SetText(GetText());
            store.item->SetAttribute(key, text);
        }
    } else if (store.item->HasAttribute(key)) {
        SetText(store.item->GetAttribute().GetString());
    } else {
        ResetToDefault();
    }
    // Runs after writing as well as after reading, so the value is within its range in either
    // case.
    Clamp();
}

// --- YNumberValue ---

template <typename T>
YNumberValue<T>::YNumberValue(const YValueCell<T>& source, T newMin, T newMax, const YSmallString& newFormat)
    : cell(source), min(newMin), max(newMax), defaultValue(source.Get()), format(newFormat) {}

// Accepts every range. SetRange and LoadDescription call it before they touch the bounds, so a
// check that throws leaves the old range in place.
template <typename T> void YNumberValue<T>::CheckRange(T, T) const {}

// RangeChanged recomputes inc and maxinc, so steps set earlier, for example by a description, are
// replaced here.
template <typename T> void YNumberValue<T>::SetRange(T newMin, T newMax) {
    CheckRange(newMin, newMax);
    min = newMin;
    max = newMax;
    RangeChanged();
}

// Stores the number without clamping it. The negated equality makes NaN count as a change.
template <typename T> bool YNumberValue<T>::Assign(T number) noexcept {
    const T old = cell.Get();
    cell.Set(number);
    return !(old == number);
}

template <typename T> bool YNumberValue<T>::ResetToDefault() {
    // The cell is marked even if it already holds the default, but written only on a difference.
    // The result tells whether the default was written and is settled before Clamp.
    cell.MarkSet();
    bool changed = false;
    if (!(cell.Get() == defaultValue)) {
        cell.Write(defaultValue);
        changed = true;
    }
    Clamp();
    return changed;
}

template <typename T> void YNumberValue<T>::Clamp() {
    T number = cell.Get();
    // A value inside the range leaves the cell untouched. If max lies below min, the value is
    // first lowered to max, then fails the second test and ends at min.
    if (number > max) {
        number = max;
        cell.Set(number);
    }
    // Written so that a value that is not a number also ends at min.
    if (!(number >= min)) cell.Set(min);
}

template <typename T> YLabelRef YNumberValue<T>::GetLabel() const {
    return YLabelRef(GetLabelText(), kValueLabelFormat);
}

// Works in double so that the span of a wide integer range cannot overflow. In the range 0 to 200
// the number 50 gives 0.25, which the shape function then bends.
template <typename T> double YNumberValue<T>::ValueToNormalized(double number) const {
    const double low = double(min), high = double(max);
    double y;
    if (high == low) {
        // A range of a single value has no span to divide by, so the answer is one of the two
        // ends.
        y = number >= low ? 1 : 0;
    } else {
        // The negated test sends NaN to 0 along with everything below the range; numbers above it
        // give 1.
        y = (number - low) / (high - low);
        if (!(y > 0))
            y = 0;
        else if (y > 1)
            y = 1;
    }
    return ShapeToNormalized(y);
}

template <typename T> double YNumberValue<T>::GetNormalized() const {
    // A one-value range reports position 0. ValueToNormalized would give 1 to the shape function
    // here, since the clamped value equals min.
    if (max == min) return 0;
    return ValueToNormalized(double(cell.Get()));
}

template <typename T> bool YNumberValue<T>::SetNormalized(double x) {
    const T number = NormalizedToValue(x);
    cell.MarkSet();
    bool changed = false;
    if (!(cell.Get() == number)) {
        cell.Write(number);
        changed = true;
    }
    // The position itself is not limited beforehand; a number that falls outside the range is
    // brought back here.
    Clamp();
    return changed;
}

template <typename T> YLabelRef YNumberValue<T>::NormalizedToLabel(double x) const {
    return YLabelRef(NormalizedToDisplayText(x), kValueLabelFormat);
}

// Spreads the steps evenly with both ends included: step 2 of 5 is at 0.5. Fewer than two steps
// give 0, which also avoids dividing by zero for a kind that reports no steps.
template <typename T> double YNumberValue<T>::StepPosition(int32_t index, int32_t count) noexcept {
    return count < 2 ? 0.0 : double(index) / double(count - 1);
}

template <typename T> YLabelRef YNumberValue<T>::GetStepLabel(int32_t index) const {
    return NormalizedToLabel(StepPosition(index, GetStepCount()));
}

template <typename T> bool YNumberValue<T>::SelectStep(int32_t index) {
    return SetNormalized(StepPosition(index, GetStepCount()));
}

template <typename T> void YNumberValue<T>::LoadDescription(YXMLItem& item) {
    using namespace YValueDetail;
    if (item.HasAttribute(Key(kId))) id = item.GetAttribute().GetString();
    const DescriptionAttributes<T> a = ReadDescription<T>(item);
    // A bound that the description leaves out keeps its present value, and the check sees the pair
    // that will apply.
    const T newMin = a.hasMin ? a.min : min, newMax = a.hasMax ? a.max : max;
    CheckRange(newMin, newMax);
    min = newMin;
    max = newMax;
    // A default also sets the value, and a value given as well then replaces it: default 3 with
    // value 5 leaves 5 in the cell and 3 as the default. A value alone serves as both.
    if (a.hasDefault) {
        defaultValue = a.defaultValue;
        cell.Set(a.defaultValue);
    }
    if (a.hasValue) {
        cell.Set(a.value);
        if (!a.hasDefault) defaultValue = a.value;
    }
    if (item.HasAttribute(Key(kFormat))) format = item.GetAttribute().GetString();
    // Comes after the value has been set, so that the value is clamped to the new bounds. The
    // default is not clamped.
    RangeChanged();
    // Steps the description gives win over the range's own.
    if (a.hasInc) inc = a.inc;
    // Increment never steps further than maxinc, so a given inc above it has to raise it. In the
    // range 0 to 1 maxinc is 0.0025; a described inc of 0.1 alone lifts it to 0.1.
    if (a.hasMaxInc)
        maxinc = a.maxinc;
    else if (a.hasInc)
        maxinc = std::max(maxinc, inc);
}

// The member templates are defined in this source file, so a number type is usable elsewhere only
// if it is instantiated here. A new kind needs its own line.
template class YNumberValue<double>;
template class YNumberValue<float>;
template class YNumberValue<int16_t>;
template class YNumberValue<int32_t>;
template class YNumberValue<int64_t>;
template class YNumberValue<uint8_t>;
template class YNumberValue<int8_t>;

// --- YValue ---

YValue::YValue(const YValueCell<double>& source, double newMin, double newMax, const YSmallString& newFormat)
    : YNumberValue<double>(source, newMin, newMax, newFormat) {
    // The base constructor only stores the members; clamping and steps are added here, once the
    // YValue part exists. Virtual calls in a constructor do not reach derived classes, and the
    // qualified name makes that plain. The default was taken from the source before this clamp, so
    // it may lie outside the range.
    YValue::RangeChanged();
}

YString YValue::GetText() const {
    return YString::FromReal(GetValue(), 10);
}

// Stored text is a plain number that ignores the display format, so changing the format does not
// affect stored settings.
void YValue::SetText(const YString& text) {
    cell.Write(text.ToReal());
    Clamp();
}

bool YValue::IsDefault() const {
    // The negated comparison counts a NaN difference as default, and Store then writes nothing.
    return !(std::fabs(GetValue() - defaultValue) >= 1e-10);
}

void YValue::LoadAttributes(YXMLItem& item) {
    LoadDescription(item);
}

YString YValue::FormatNumber(double number) const {
    if (format.IsEmpty()) return YString::FromReal(number, 4);
    try {
        YFormatter formatter{YString(format)};
        return formatter.AddReal(number).GetResult();
    } catch (const YException&) {
        return YString::FromReal(number, 4); // a malformed format shows the plain number
    }
}

bool YValue::ReadNumber(const YString& text, double& number) const {
    // Without a format no text is refused; whatever ToReal returns is taken. Only a format can
    // make this fail.
    if (format.IsEmpty()) {
        number = text.ToReal();
        return true;
    }
    return YValueDetail::ParseWithFormat(format, text, number);
}

// Compares after clamping, so a number beyond the range reports no change if the value already
// sits at that end. With the range 0 to 1 and the value 1, typing 5 returns false.
bool YValue::TakeNumber(double number) {
    const double old = GetValue();
    cell.Set(number);
    Clamp();
    return !(GetValue() == old);
}

// Steps along the position and not the value, so a shaped value moves evenly along its control.
// 4000 steps cover the whole way.
bool YValue::StepNormalized(int32_t count) {
    const double x = std::clamp(GetNormalized() + count * 0.00025, 0.0, 1.0);
    return TakeNumber(NormalizedToValue(x));
}

YString YValue::GetDisplayText() const {
    return FormatNumber(GetValue());
}

bool YValue::ParseDisplayText(const YString& text) {
    double number = 0;
    // False means either that the text could not be read or, from TakeNumber, that the value
    // stayed the same. Callers cannot tell the two apart.
    if (!ReadNumber(text, number)) return false;
    return TakeNumber(number);
}

bool YValue::Increment(int32_t count, int32_t shift) {
    // ldexp multiplies by 2^shift. In the range 0 to 1 the fine step is 0.00025: shift 3 gives
    // 0.002, shift 4 would give 0.004 and is held to 0.0025. Negative shifts halve it with no
    // lower limit.
    const double step = std::min(std::ldexp(inc, shift), maxinc);
    return TakeNumber(GetValue() + count * step);
}

bool YValue::StepBy(int32_t count) {
    // Each count is a full fine step, unlike the integer kinds, which take a quarter of the count.
    return TakeNumber(GetValue() + count * inc);
}

double YValue::GetSteppedNormalized() const {
    const double x = GetNormalized();
    if (steps < 2) return x;
    // Snaps to the nearest of the evenly spaced steps: with 5 steps, 0.3 becomes 1.2, rounds to 1
    // and gives 0.25. Fewer than two steps leave the position as it is, as the division needs at
    // least one interval.
    return RoundHalfToEven(x * (steps - 1)) / (steps - 1);
}

YString YValue::NormalizedToDisplayText(double x) const {
    return FormatNumber(NormalizedToValue(x));
}

double YValue::DisplayTextToNormalized(const YString& text) const {
    double number = 0;
    // An unreadable text gives the position 0, the same answer as a number at or below min has
    // before shaping.
    if (!ReadNumber(text, number)) return 0;
    return ValueToNormalized(number);
}

void YValue::RangeChanged() {
    Clamp();
    inc = 0.00025 * (max - min);
    // An empty or reversed range has no positive step, and the fallback of 1 keeps inc and maxinc
    // above zero.
    if (!(inc > 0)) inc = 1;
    maxinc = 10 * inc;
}

double YValue::NormalizedToValue(double x) const {
    // The shape is applied before scaling. If it leaves 0.75 unchanged, the range -1 to 1 gives
    // 0.5. The array versions below must keep the same order.
    return ShapeFromNormalized(x) * (max - min) + min;
}

void YValue::NormalizedToValueArray(double* positions, int count) const {
    // Works in place: the array holds positions on entry and values on return. The shape expects
    // positions, so it has to run before the scaling.
    ShapeFromNormalizedArray(positions, count);
    VecScaleOffsetDouble(positions, positions, count, max - min, min);
}

void YValue::NormalizedToValueArrayFloat(float* positions, int count) const {
    ShapeFromNormalizedArrayFloat(positions, count);
    // The span is taken in double and narrowed afterwards, which loses less than subtracting two
    // narrowed bounds.
    VecScaleOffset(positions, positions, count, float(max - min), float(min));
}

// --- YFloatValue ---

YFloatValue::YFloatValue(const YValueCell<float>& source, float newMin, float newMax,
                         const YSmallString& newFormat)
    : YNumberValue<float>(source, newMin, newMax, newFormat) {
    YFloatValue::RangeChanged();
}

YString YFloatValue::GetText() const {
    return YString::FromReal(GetValue(), 8);
}

void YFloatValue::SetText(const YString& text) {
    cell.Write(float(text.ToReal()));
    Clamp();
}

bool YFloatValue::IsDefault() const {
    return std::fabs(GetValue() - defaultValue) < 1e-10f;
}

void YFloatValue::LoadAttributes(YXMLItem& item) {
    LoadDescription(item);
}

YString YFloatValue::FormatNumber(float number) const {
    if (format.IsEmpty()) return YString::FromReal(number, 4);
    try {
        YFormatter formatter{YString(format)};
        return formatter.AddReal(number).GetResult();
    } catch (const YException&) {
        return YString::FromReal(number, 4);
    }
}

bool YFloatValue::ReadNumber(const YString& text, float& number) const {
    if (format.IsEmpty()) {
        number = float(text.ToReal());
        return true;
    }
    return YValueDetail::ParseWithFormat(format, text, number);
}

YString YFloatValue::GetDisplayText() const {
    return FormatNumber(GetValue());
}

bool YFloatValue::ParseDisplayText(const YString& text) {
    float number = 0;
    if (!ReadNumber(text, number)) return false;
    const float old = GetValue();
    cell.Set(number);
    Clamp();
    return !(GetValue() == old);
}

bool YFloatValue::Increment(int32_t count, int32_t shift) {
    // The float overload of ldexp keeps both arguments of std::min the same type; a double here
    // would not compile.
    const float step = std::min(std::ldexp(inc, shift), maxinc);
    const float old = GetValue();
    cell.Set(old + float(count) * step);
    Clamp();
    return !(GetValue() == old);
}

bool YFloatValue::StepBy(int32_t count) {
    const float old = GetValue();
    cell.Set(old + float(count) * inc);
    Clamp();
    return !(GetValue() == old);
}

double YFloatValue::GetSteppedNormalized() const {
    const double x = GetNormalized();
    if (steps < 2) return x;
    return RoundHalfToEven(x * (steps - 1)) / (steps - 1);
}

YString YFloatValue::NormalizedToDisplayText(double x) const {
    return FormatNumber(NormalizedToValue(x));
}

double YFloatValue::DisplayTextToNormalized(const YString& text) const {
    float number = 0;
    if (!ReadNumber(text, number)) return 0;
    return ValueToNormalized(number);
}

void YFloatValue::RangeChanged() {
    Clamp();
    inc = 0.00025f * (max - min);
    if (!(inc > 0)) inc = 1;
    maxinc = 10 * inc;
}

float YFloatValue::NormalizedToValue(double x) const {
    // The product is formed in double and narrowed once, then added to min in float.
    return min + float(double(max - min) * ShapeFromNormalized(x));
}

void YFloatValue::NormalizedToValueArray(double* positions, int count) const {
    ShapeFromNormalizedArray(positions, count);
    VecScaleOffsetDouble(positions, positions, count, double(max - min), double(min));
}

void YFloatValue::NormalizedToValueArrayFloat(float* positions, int count) const {
    ShapeFromNormalizedArrayFloat(positions, count);
    VecScaleOffset(positions, positions, count, max - min, min);
}

// --- YIntegerValue ---

template <typename T>
YIntegerValue<T>::YIntegerValue(const YValueCell<T>& source, T newMin, T newMax,
                                const YSmallString& newFormat)
    : YNumberValue<T>(source, newMin, newMax, newFormat) {
    YIntegerValue::RangeChanged();
}

// Reads an optional minus and the digits after it, and stops at the first other character:
// "-12abc" gives -12. An empty text, a leading space or a leading plus gives 0. For int16_t
// "70000" gives 32767.
template <typename T> T YIntegerValue<T>::ReadDecimalPrefix(const YString& text) noexcept {
    int32_t i = 0;
    const bool negative = text.Length() > 0 && text[0] == u'-';
    if (negative) ++i;
    YValueDetail::Wide magnitude = 0;
    // Past 2^64 every width is saturated; the cap keeps the sum in range.
    const YValueDetail::Wide cap = YValueDetail::Wide(1) << 64;
    for (; i < text.Length() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        magnitude = std::min<YValueDetail::Wide>(magnitude * 10 + (text[i] - u'0'), cap);
    return YValueDetail::SaturateTo<T>(negative ? -magnitude : magnitude);
}

template <typename T> YString YIntegerValue<T>::GetText() const {
    return YString::FromInteger(this->GetValue());
}

template <typename T> void YIntegerValue<T>::SetText(const YString& text) {
    // As with the real kinds, stored text ignores the format. A text without leading digits is
    // taken as 0 and then clamped.
    this->cell.Write(ReadDecimalPrefix(text));
    this->Clamp();
}

template <typename T> bool YIntegerValue<T>::IsDefault() const {
    return this->GetValue() == this->defaultValue;
}

template <typename T> void YIntegerValue<T>::LoadAttributes(YXMLItem& item) {
    this->LoadDescription(item);
}

template <typename T> YString YIntegerValue<T>::FormatNumber(int64_t number) const {
    return YValueDetail::FormatInteger(this->format, number);
}

template <typename T> bool YIntegerValue<T>::ReadNumber(const YString& text, T& number) const {
    if (this->format.IsEmpty()) {
        number = ReadDecimalPrefix(text);
        return true;
    }
    return YValueDetail::ParseWithFormat(this->format, text, number);
}

template <typename T> bool YIntegerValue<T>::TakeNumber(int64_t number) {
    const T old = this->GetValue();
    // Has to saturate before narrowing. An int16_t at 32767 stepped up by 1 would otherwise wrap
    // to -32768, and Clamp would put it at the wrong end.
    this->cell.Set(YValueDetail::SaturateTo<T>(number));
    this->Clamp();
    return this->GetValue() != old;
}

template <typename T> YString YIntegerValue<T>::GetDisplayText() const {
    return FormatNumber(this->GetValue());
}

template <typename T> bool YIntegerValue<T>::ParseDisplayText(const YString& text) {
    T number = 0;
    if (!ReadNumber(text, number)) return false;
    return TakeNumber(number);
}

template <typename T> bool YIntegerValue<T>::Increment(int32_t count, int32_t shift) {
    using YValueDetail::Wide;
    const Wide step = YValueDetail::IntegerIncrement(this->inc, this->maxinc, shift);
    // A large count times a large step can exceed 64 bits, so the sum is formed in Wide and
    // saturated on the way to TakeNumber.
    return TakeNumber(YValueDetail::SaturateTo<int64_t>(Wide(this->GetValue()) + Wide(count) * step));
}

template <typename T> bool YIntegerValue<T>::StepBy(int32_t count) {
    using YValueDetail::Wide;
    // IntegerStepBy treats 0 as a step backwards, so a count of 0 must stop here.
    if (count == 0) return false;
    return TakeNumber(YValueDetail::SaturateTo<int64_t>(Wide(this->GetValue()) +
                                                        YValueDetail::IntegerStepBy(this->inc, count)));
}

template <typename T> YString YIntegerValue<T>::NormalizedToDisplayText(double x) const {
    return FormatNumber(NormalizedToValue(x));
}

template <typename T> double YIntegerValue<T>::DisplayTextToNormalized(const YString& text) const {
    T number = 0;
    if (!ReadNumber(text, number)) return 0;
    return this->ValueToNormalized(double(number));
}

template <typename T> int32_t YIntegerValue<T>::GetStepCount() const {
    using YValueDetail::Wide;
    // Counts both ends: 0 to 10 has 11 steps. The full int32_t range would have 2^32, which is
    // held to the int32_t maximum.
    return YValueDetail::SaturateTo<int32_t>(Wide(this->max) - Wide(this->min) + 1);
}

template <typename T> void YIntegerValue<T>::RangeChanged() {
    this->Clamp();
    // The range 0 to 10000 gives 2.5, cut to a step of 2 with a largest step of 20. The range 0 to
    // 127 is cut to 0, and the next line raises it to 1.
    this->inc = YValueDetail::RealTo<T>(std::trunc(0.00025 * (double(this->max) - double(this->min))));
    if (this->inc < 2) this->inc = 1;
    this->maxinc = YValueDetail::SaturateTo<T>(YValueDetail::Wide(10) * this->inc);
}

template <typename T> T YIntegerValue<T>::NormalizedToValue(double x) const {
    const double low = double(this->min), high = double(this->max);
    // The span is taken in double because max - min can overflow T. With an unshaped position,
    // 0.25 in the range 0 to 10 gives 2.5 and rounds to 2, while 0.75 gives 7.5 and rounds to 8.
    const double number = RoundHalfToEven(low + (high - low) * this->ShapeFromNormalized(x));
    // RealTo would turn NaN into 0, which may lie outside the range, so NaN is sent to min here.
    return std::isnan(number) ? this->min : YValueDetail::RealTo<T>(number);
}

template <typename T> void YIntegerValue<T>::NormalizedToValueArray(double* positions, int count) const {
    this->ShapeFromNormalizedArray(positions, count);
    // The results are not rounded: an unshaped 0.25 in the range 0 to 10 stays 2.5, where
    // NormalizedToValue gives 2.
    VecScaleOffsetDouble(positions, positions, count, double(this->max) - double(this->min),
                         double(this->min));
}

template <typename T> void YIntegerValue<T>::NormalizedToValueArrayFloat(float* positions, int count) const {
    this->ShapeFromNormalizedArrayFloat(positions, count);
    VecScaleOffset(positions, positions, count, float(double(this->max) - double(this->min)),
                   float(this->min));
}

template class YIntegerValue<int16_t>;
template class YIntegerValue<int32_t>;
template class YIntegerValue<int64_t>;

// --- YOneByteValue ---

template <typename T>
YOneByteValue<T>::YOneByteValue(const YValueCell<T>& source, T newMin, T newMax,
                                const YSmallString& newFormat)
    : YNumberValue<T>(source, newMin, newMax, newFormat) {
    YOneByteValue::RangeChanged();
}

namespace {

// A number limited to what the byte type holds.
template <typename T, typename N> T ToByte(N number) {
    // N must be able to hold both limits of T, since the comparison is made in N. NaN passes
    // through a clamp unchanged, so callers with a real have to filter it out first.
    return T(std::clamp<N>(number, N(std::numeric_limits<T>::min()), N(std::numeric_limits<T>::max())));
}

} // namespace

template <typename T> YString YOneByteValue<T>::GetText() const {
    return YString::FromInteger(this->GetValue());
}

template <typename T> bool YOneByteValue<T>::ReadNumber(const YString& text, int32_t& number) const {
    if (this->format.IsEmpty()) {
        // Without a format the text works as a switch: empty or starting with '0' gives 0,
        // anything else gives 1.
        number = text.Length() > 0 && text[0] != u'0' ? 1 : 0;
        return true;
    }
    try {
        YTextScanner scanner{YString(this->format), text};
        // Demands exactly one field, where ScanNumber accepts one or more.
        if (scanner.GetFieldCount() != 1) return false;
        scanner.ReadInt(number);
        return true;
    } catch (const YException&) {
        return false; // a malformed format fits no text
    }
}

template <typename T> void YOneByteValue<T>::SetText(const YString& text) {
    int32_t number = 0;
    // An unreadable text leaves the value as it is; the wider number kinds write something for any
    // text.
    if (!ReadNumber(text, number)) return;
    this->cell.Write(ToByte<T>(number));
    this->Clamp();
}

template <typename T> bool YOneByteValue<T>::IsDefault() const {
    return this->GetValue() == this->defaultValue;
}

template <typename T> void YOneByteValue<T>::LoadAttributes(YXMLItem& item) {
    this->LoadDescription(item);
}

template <typename T> YString YOneByteValue<T>::FormatNumber(int32_t number) const {
    return YValueDetail::FormatInteger(this->format, number);
}

template <typename T> bool YOneByteValue<T>::TakeNumber(int64_t number) {
    const T old = this->GetValue();
    this->cell.Set(ToByte<T>(number));
    this->Clamp();
    return this->GetValue() != old;
}

template <typename T> YString YOneByteValue<T>::GetDisplayText() const {
    return FormatNumber(this->GetValue());
}

template <typename T> bool YOneByteValue<T>::ParseDisplayText(const YString& text) {
    int32_t number = 0;
    if (!ReadNumber(text, number)) return false;
    return TakeNumber(number);
}

template <typename T> bool YOneByteValue<T>::Increment(int32_t count, int32_t shift) {
    // The sum is formed in 64 bits, where the count times a step of byte size fits.
    return TakeNumber(int64_t(this->GetValue()) +
                      int64_t(count) * YValueDetail::IntegerIncrement(this->inc, this->maxinc, shift));
}

template <typename T> bool YOneByteValue<T>::StepBy(int32_t count) {
    if (count == 0) return false;
    return TakeNumber(
        YValueDetail::SaturateTo<int64_t>(this->GetValue() + YValueDetail::IntegerStepBy(this->inc, count)));
}

template <typename T> YString YOneByteValue<T>::NormalizedToDisplayText(double x) const {
    return FormatNumber(NormalizedToValue(x));
}

template <typename T> double YOneByteValue<T>::DisplayTextToNormalized(const YString& text) const {
    int32_t number = 0;
    if (!ReadNumber(text, number)) return 0;
    return this->ValueToNormalized(number);
}

template <typename T> int32_t YOneByteValue<T>::GetStepCount() const {
    const int32_t span = int32_t(this->max) - int32_t(this->min);
    // Spans above 32 report no steps: 0 to 32 has 33, while 0 to 127 has 0. StepPosition then
    // places every index at 0.
    return span <= 32 ? span + 1 : 0;
}

template <typename T> void YOneByteValue<T>::RangeChanged() {
    this->Clamp();
    // A byte range spans at most 255, and 255 * 0.00025 is cut to 0, so inc is 1 and maxinc 10
    // until a description sets others.
    this->inc = T(std::max(1.0, std::trunc((double(this->max) - double(this->min)) * 0.00025)));
    this->maxinc = ToByte<T>(10 * int32_t(this->inc));
}

template <typename T> T YOneByteValue<T>::NormalizedToValue(double x) const {
    const double number = RoundHalfToEven(double(this->min) + (double(this->max) - double(this->min)) *
                                                                  this->ShapeFromNormalized(x));
    // ToByte cannot handle NaN, so it is turned into min first.
    return std::isnan(number) ? this->min : ToByte<T>(number);
}

template <typename T> void YOneByteValue<T>::NormalizedToValueArray(double* positions, int count) const {
    this->ShapeFromNormalizedArray(positions, count);
    VecScaleOffsetDouble(positions, positions, count, double(this->max) - double(this->min),
                         double(this->min));
}

template <typename T> void YOneByteValue<T>::NormalizedToValueArrayFloat(float* positions, int count) const {
    this->ShapeFromNormalizedArrayFloat(positions, count);
    VecScaleOffset(positions, positions, count, float(double(this->max) - double(this->min)),
                   float(this->min));
}

template class YOneByteValue<uint8_t>;
template class YOneByteValue<int8_t>;

// The caller owns the returned object, which keeps referring to the byte; the byte must outlive
// it.
std::unique_ptr<YByteValue> MakeByteValue(int8_t& byte, int8_t minimum, int8_t maximum) {
    // The constructor's RangeChanged clamps the owner's byte; every value
    // is named "value" from its construction.
    return std::make_unique<YByteValue>(YValueCell<int8_t>::Refer(byte), minimum, maximum);
}

// --- YChoiceValue ---

YChoiceValue::YChoiceValue(const YValueCell<int32_t>& source, const char* const* const* newItems,
                           int32_t newCount)
    : count(std::max(newCount, 0)), defaultIndex(source.Get()), cell(source), items(newItems) {}

// The table is kept by pointer and must stay valid as long as it is in use. A negative count is
// taken as an empty list, and the default index is left as it was.
void YChoiceValue::SetItems(const char* const* const* newItems, int32_t newCount) {
    items = newItems;
    count = std::max(newCount, 0);
    Clamp();
}

YString YChoiceValue::GetItemName(int32_t index) const {
    // Each level may be null: the table pointer, the table and the single name. All of these, and
    // an index outside the list, give an empty text.
    if (index < 0 || index >= count || !items || !*items || !(*items)[index]) return YString();
    return YString::ConstructAnsi((*items)[index]);
}

int32_t YChoiceValue::FindItem(const YString& text) const {
    if (!items || !*items) return -1;
    const char* const* names = *items;
    for (int32_t i = 0; i < count; ++i) {
        // Null names are skipped but still use up an index. With duplicate names the lowest index
        // wins.
        if (!names[i]) continue;
        const int32_t difference = text.StaticText()
                                       ? CompareTextNoCase(names[i], text.StaticText(), kCompareWholeText)
                                       : CompareTextNoCase(names[i], text.Units(), kCompareWholeText);
        if (difference == 0) return i;
    }
    return -1;
}

// Does not clamp; callers pass an index already known to be in the list or clamp afterwards.
bool YChoiceValue::AssignIndex(int32_t index) noexcept {
    const int32_t old = cell.Get();
    cell.Set(index);
    return old != index;
}

YString YChoiceValue::GetText() const {
    // Store writes the name and not the index, so stored settings survive a reordered list but not
    // a renamed item.
    return GetItemName(cell.Get());
}

void YChoiceValue::SetText(const YString& text) {
    // A name that is not in the list leaves the current index in place, and the result is not
    // looked at.
    ParseDisplayText(text);
    Clamp();
}

bool YChoiceValue::ResetToDefault() {
    cell.MarkSet();
    bool changed = false;
    if (cell.Get() != defaultIndex) {
        cell.Write(defaultIndex);
        changed = true;
    }
    Clamp();
    return changed;
}

bool YChoiceValue::IsDefault() const {
    return cell.Get() == defaultIndex;
}

void YChoiceValue::LoadAttributes(YXMLItem& item) {
    // Only the id is taken from the description; the range of a choice follows from its list.
    if (item.HasAttribute(YValueDetail::Key(YValueDetail::kId))) id = item.GetAttribute().GetString();
}

YLabelRef YChoiceValue::GetLabel() const {
    return YLabelRef(GetLabelText(), kValueLabelFormat);
}

bool YChoiceValue::ParseDisplayText(const YString& text) {
    const int32_t index = FindItem(text);
    if (index < 0) return false;
    return AssignIndex(index);
}

void YChoiceValue::Clamp() {
    const int32_t index = cell.Get();
    // An empty list keeps the index at 0, which GetItemName still answers with an empty text
    // because it checks against count.
    if (count == 0 || index < 0)
        cell.Set(0);
    else if (index >= count)
        cell.Set(count - 1);
}

// One count is one item, and the shift has no effect. The sum is formed in 64 bits and saturated,
// so an extreme count ends at the first or last item and does not wrap.
bool YChoiceValue::Increment(int32_t steps, int32_t) {
    const int32_t old = cell.Get();
    cell.Set(YValueDetail::Saturate32(int64_t(old) + steps));
    Clamp();
    return cell.Get() != old;
}

bool YChoiceValue::StepBy(int32_t steps) {
    const int32_t old = cell.Get();
    cell.MarkSet();
    if (steps != 0) {
        // A quarter of the count, but at least one item: 12 moves three items, and 1 or 4 moves
        // one.
        const int64_t magnitude = std::max<int64_t>(std::llabs(int64_t(steps)) / 4, 1);
        cell.Write(YValueDetail::Saturate32(int64_t(old) + (steps > 0 ? magnitude : -magnitude)));
    }
    Clamp();
    return cell.Get() != old;
}

double YChoiceValue::GetNormalized() const {
    if (count < 2) return 0;
    // The index is limited on both sides for the calculation only; the cell is not changed. Among
    // 5 items, index 1 is at 0.25.
    const int32_t index = std::min(cell.Get(), count - 1);
    return index <= 0 ? 0.0 : double(index) / double(count - 1);
}

// Divides 0 to 1 into count equal parts, one per item. With 4 items, 0.25 gives 0.5 and rounds to
// 0, 0.26 gives 0.54 and rounds to 1, and 1 gives 3.5, which rounds to 4 and is held to 3. The
// positions of GetNormalized lead back to their item: index 1 is at 1/3, which gives 0.83 and
// rounds to 1.
int32_t YChoiceValue::NormalizedToIndex(double x) const noexcept {
    const double position = RoundHalfToEven(double(count) * x - 0.5);
    // Negated so that NaN also selects the first item. The limits are tested in double, before the
    // conversion to an integer.
    if (!(position >= 1)) return 0;
    return position > double(count - 1) ? std::max(count - 1, 0) : int32_t(position);
}

bool YChoiceValue::SetNormalized(double x) {
    const bool changed = AssignIndex(NormalizedToIndex(x));
    Clamp();
    return changed;
}

YString YChoiceValue::NormalizedToDisplayText(double x) const {
    return GetItemName(NormalizedToIndex(x));
}

YLabelRef YChoiceValue::NormalizedToLabel(double x) const {
    return YLabelRef(NormalizedToDisplayText(x), kValueLabelFormat);
}

double YChoiceValue::DisplayTextToNormalized(const YString& text) const {
    const int32_t index = FindItem(text);
    // A name that is not found and the first item both give 0, and a list of fewer than two items
    // has no interval to divide by.
    if (index <= 0 || count < 2) return 0;
    return double(index) / double(count - 1);
}

YLabelRef YChoiceValue::GetStepLabel(int32_t index) const {
    return YLabelRef(GetItemName(index), kValueLabelFormat);
}

// Takes the index directly, where the number kinds go through a position.
bool YChoiceValue::SelectStep(int32_t index) {
    const int32_t old = cell.Get();
    cell.Set(index);
    // Clamped, so that an index outside the list never reaches the name lookups.
    Clamp();
    return cell.Get() != old;
}
