/*
 * Holds an index into a label list that it points to but does not own, and translates between
 * index, text and position. The item count is read once at construction, so the list must not
 * shrink afterwards. All text lookups go through one linear search in which the first match wins.
 */
#include "plugin/midi/YLabelListValue.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"

namespace {

// Plain labels: single line, vertically centred, left.
constexpr uint8_t kPlainFormat = 24;

} // namespace

YLabelListValue::YLabelListValue(const std::vector<YLabelRef>* labelList, int32_t currentIndex,
                                 int32_t defaultItem)
    : count(labelList ? int32_t(labelList->size()) : 0), defaultIndex(defaultItem), labels(labelList) {
    // Taking the minimum first makes an empty list end at 0 instead of -1.
    index = std::max(0, std::min(count - 1, currentIndex));
}

YString YLabelListValue::GetText() const {
    return count > 0 ? (*labels)[size_t(index)].GetText() : YString();
}

YLabelRef YLabelListValue::GetLabel() const {
    return count > 0 ? (*labels)[size_t(index)] : YLabelRef(YString(), kPlainFormat);
}

int32_t YLabelListValue::Find(const YString& text) const {
    for (int32_t i = 0; i < count; ++i) {
        const YString item = (*labels)[size_t(i)].GetText();
        // Equal lengths are required, so that "Saw" does not match "Saw 2".
        if (item.Length() == text.Length() && item.CompareNoCase(0, text, 0, text.Length()) == 0) return i;
    }
    return -1;
}

bool YLabelListValue::SetText(const YString& text) {
    const int32_t found = Find(text);
    if (found < 0) return false;
    set = true;
    if (found == index) return false;
    index = found;
    return true;
}

YLabelRef YLabelListValue::GetLabelAt(double x) const {
    if (count <= 0) return YLabelRef(YString(), kPlainFormat);
    // With four items, x = 0.3 gives 0.7 and so item 1; x = 1 gives 3.5, rounds to 4 and is held
    // to 3.
    const double position = std::isfinite(x) ? std::rint(x * count - 0.5) : 0;
    return (*labels)[size_t(std::max(0.0, std::min(double(count - 1), position)))];
}

double YLabelListValue::TextToNormalized(const YString& text) const {
    const int32_t found = Find(text);
    return found > 0 && count > 1 ? double(found) / double(count - 1) : 0.0;
}

YLabelRef YLabelListValue::GetLabelAtIndex(int32_t i) const {
    if (i < 0 || i >= count) ThrowYException(YString("Index out of range."), 0);
    return (*labels)[size_t(i)];
}
