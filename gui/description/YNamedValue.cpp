/*
 * Holds one index into a YEnumeration and converts it to and from names, steps and the normalized
 * range 0 to 1. Texts go through the list's Lookup, so an unknown name becomes the fallback rather
 * than an error. Indexes are limited to the list either before they are stored or by a Clamp
 * afterwards.
 */
#include "gui/description/YNamedValue.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "core/YHashedString.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"

YNamedValue::YNamedValue(const YEnumeration& names) noexcept
    : names(names), cell(0), defaultIndex(names.GetFallback()) {}

bool YNamedValue::Assign(int32_t index) noexcept {
    const int32_t old = cell.Get();
    cell.Set(index);
    return old != index;
}

bool YNamedValue::Move(int64_t offset) noexcept {
    const int32_t old = cell.Get();
    // The sum is taken in 64 bits so that it cannot wrap. The result is compared after Clamp: at
    // the last item a move of +1 returns false.
    const int64_t index = std::clamp<int64_t>(int64_t(old) + offset, std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max());
    cell.Set(int32_t(index));
    Clamp();
    return cell.Get() != old;
}

void YNamedValue::SetText(const YString& text) {
    ParseDisplayText(text);
    Clamp();
}

bool YNamedValue::ResetToDefault() {
    cell.MarkSet();
    const bool changed = cell.Get() != defaultIndex;
    if (changed) cell.Write(defaultIndex);
    Clamp();
    return changed;
}

// Each GetAttribute relies on the HasAttribute just before it, so the pairs must stay together.
// For colours, default "red" with value "blue" gives default 2 and index 4; value "blue" alone
// gives 4 for both.
void YNamedValue::LoadAttributes(YXMLItem& item) {
    static const YHashedString kId("id"), kDefault("default"), kValue("value");
    if (item.HasAttribute(kId)) id = item.GetAttribute().GetString();
    const bool hasDefault = item.HasAttribute(kDefault);
    if (hasDefault) {
        defaultIndex = names.Lookup(item.GetAttribute().GetString());
        cell.Set(defaultIndex);
    }
    if (item.HasAttribute(kValue)) {
        cell.Set(names.Lookup(item.GetAttribute().GetString()));
        if (!hasDefault) defaultIndex = cell.Get();
    }
    Clamp();
}

YLabelRef YNamedValue::GetLabel() const {
    return YLabelRef(GetLabelText(), kValueLabelFormat);
}

bool YNamedValue::ParseDisplayText(const YString& text) {
    return Assign(names.Lookup(text));
}

void YNamedValue::Clamp() {
    const int32_t index = cell.Get();
    if (index < 0)
        cell.Set(0);
    else if (index > LastIndex())
        cell.Set(LastIndex());
}

bool YNamedValue::Increment(int32_t count, int32_t) {
    cell.MarkSet();
    return Move(count);
}

bool YNamedValue::StepBy(int32_t delta) {
    cell.MarkSet();
    // Without this case a zero delta would take the negative branch below and move back one item.
    if (delta == 0) return Move(0);
    const int64_t items = std::max<int64_t>(1, std::llabs(int64_t(delta)) / 4);
    return Move(delta > 0 ? items : -items);
}

double YNamedValue::GetNormalized() const {
    if (LastIndex() < 1) return 0;
    return double(std::clamp(cell.Get(), 0, LastIndex())) * (1.0 / double(LastIndex()));
}

int32_t YNamedValue::NormalizedToIndex(double x) const noexcept {
    // Each item gets an equal share of the range: with 5 items 0.75 gives 3.25 and so item 3,
    // which GetNormalized maps back to 0.75. With 2 items x = 1 gives 1.5, rounded to 2 and held
    // to 1.
    const double position = RoundHalfToEven(double(names.GetCount()) * x - 0.5);
    // Written so that a position that is not a number gives the first item.
    if (!(position > 0)) return 0;
    // Compared as a double before the cast, since converting a value beyond int32_t is undefined.
    return position >= double(LastIndex()) ? LastIndex() : int32_t(position);
}

bool YNamedValue::SetNormalized(double x) {
    const bool changed = Assign(NormalizedToIndex(x));
    Clamp();
    return changed;
}

YString YNamedValue::NormalizedToDisplayText(double x) const {
    return names.GetNameText(NormalizedToIndex(x));
}

YLabelRef YNamedValue::NormalizedToLabel(double x) const {
    return YLabelRef(NormalizedToDisplayText(x), kValueLabelFormat);
}

double YNamedValue::DisplayTextToNormalized(const YString& text) const {
    if (LastIndex() < 1) return 0;
    // An unknown colour takes the fallback 1 of last index 4, so 0.25.
    return double(names.Lookup(text)) / double(LastIndex());
}

YLabelRef YNamedValue::GetStepLabel(int32_t index) const {
    return YLabelRef(names.GetNameText(index), kValueLabelFormat);
}

bool YNamedValue::SelectStep(int32_t index) {
    const bool changed = Assign(std::clamp(index, 0, LastIndex()));
    return changed;
}
