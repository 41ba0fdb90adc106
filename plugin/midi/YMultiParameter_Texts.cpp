// The multiparameter's face in hosts and the editor: the value parameter's
// step count, names and help text, and the items of discrete controls.
#include <algorithm>
#include <cmath>

#include "io/module/YGlobalRegistry.h"
#include "plugin/midi/YMultiParameter.h"

namespace {

// Plain labels: single line, vertically centred, left.
constexpr uint8_t kPlainLabel = 24;
// The editor modes that show banks as a list: check-boxes, switchers, selectors.
constexpr int32_t kFirstListMode = 9;
// Both ends are positions in the editor mode names and have to follow if that list changes.
constexpr int32_t kLastListMode = 15;
// "Order" and "Order big": the help text follows the order items.
constexpr int32_t kOrderMode = 31;
constexpr int32_t kOrderBigMode = 32;
// "By bank number".
constexpr int32_t kBankNumberValueMode = 7;

// Gives the first position of the character, or -1.
int32_t FindChar(const YString& text, char16_t c) {
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text[i] == c) return i;
    return -1;
}

} // namespace

// Returns 0 for a value without steps, which includes step counts below 3. A cyclic list has one
// step more than banks: four banks give 5, and the last step leads back to the first bank.
int32_t YMultiParameter::GetValueStepCount() const {
    if (mode == kSwitch || mode == kTrigger) return 2;
    const int32_t editorMode = presentation.editorMode;
    if (mode == kBanks && editorMode >= kFirstListMode && editorMode <= kLastListMode)
        return cyclicMode ? bankCount + 1 : bankCount;
    const int32_t steps = const_cast<YIntOffParameter&>(stepCount).GetValue();
    return steps >= 3 ? steps : 0;
}

// The full form reads "Group -> Name", the short one "Name (Group)". A name starting with '*' is
// hidden in the short form but kept, with its star, in the full one.
YString YMultiParameter::GetGroupedName(bool full) const {
    if (name.IsEmpty()) return YString();
    if (full) {
        if (group.IsEmpty()) return name;
        YString text = group;
        return text.Append(YString(" -> ")).Append(name);
    }
    if (name[0] == u'*') return YString();
    YString text = name;
    if (!group.IsEmpty()) text.Append(YString(" (")).Append(group).Append(YString(")"));
    return text;
}

YString YMultiParameter::GetHelpText() const {
    YString text = info;
    if (presentation.editorMode == kOrderMode || presentation.editorMode == kOrderBigMode) {
        // For order modes the help starts at the first '<'; what stands before it is left out, and
        // without one there is no help.
        const int32_t at = FindChar(text, u'<');
        if (at < 0) return YString();
        text = text.Mid(at, text.Length() - at);
    }
    if (text.Length() > 0 && text[0] == u'#')
        text = YGlobalRegistry::Get().GetExpandedText(text.Mid(1, text.Length() - 1));
    // A text with both brackets counts as markup already and keeps its line breaks. Otherwise each
    // line break becomes a paragraph mark.
    if (FindChar(text, u'<') >= 0 && FindChar(text, u'>') >= 0) return text;
    text.ReplaceCharWithText(u'\n', YString("<p>"));
    return text;
}

// With no switch time the phase jumps straight to the new value. With a longer time it is left
// alone here.
void YMultiParameter::OnValueChecked(double x) {
    if (const_cast<YRangedParameter&>(switchTime).GetValue() <= 1e-10) switchPhase = std::clamp(x, 0.0, 1.0);
}

// Looks at the kind and editor mode alone, so a normal value with 5 steps still counts as
// continuous.
bool YMultiParameter::IsContinuous() const {
    if (mode == kSwitch || mode == kTrigger) return false;
    const int32_t editorMode = presentation.editorMode;
    return !(mode == kBanks && editorMode >= kFirstListMode && editorMode <= kLastListMode);
}

YLabelListValue* YMultiParameter::BuildItemList(std::vector<YLabelRef>& labels,
                                                std::unique_ptr<YLabelListValue>& listValue) const {
    // The filled labels serve as a cache: the list is not rebuilt until the caller empties them.
    // The list value is given their address, so they must outlive it.
    if (!labels.empty()) return listValue.get();
    YMultiValueParameter& parameter = const_cast<YMultiValueParameter&>(value);
    double current = parameter.GetValueNormalized();
    const int32_t valueSteps = GetValueStepCount();
    // Snaps to the nearest step: with 5 steps, 0.6 gives 2.4, rounded to 2, and so 0.5.
    if (valueSteps >= 3) current = std::rint(current * (valueSteps - 1)) / (valueSteps - 1);
    const double defaultValue = parameter.Member().GetDefault();
    int32_t currentIndex = 0, defaultIndex = 0;
    if (mode != kBanks) {
        // At least two items, so the division by n - 1 is valid. Three items show the texts for 0,
        // 0.5 and 1.
        int32_t n = const_cast<YIntOffParameter&>(stepCount).GetValue();
        if (n < 3) n = 2;
        for (int32_t i = 0; i < n; ++i) labels.emplace_back(GetValueText(double(i) / (n - 1)), kPlainLabel);
        currentIndex = int32_t(std::rint(current * (n - 1)));
        defaultIndex = int32_t(std::rint((n - 1) * defaultValue));
    } else {
        for (int32_t i = 0; i < bankCount; ++i) {
            YString text;
            if (valueMode == kBankNumberValueMode) {
                text = YString::FromInteger(i + 1, 10, 0, u' ');
            } else {
                // The checked name is preferred, and the plain bank name fills in when it is
                // empty.
                text = size_t(i) < bankNameChecks.size() ? bankNameChecks[size_t(i)] : YString();
                if (text.IsEmpty() && size_t(i) < bankNames.size()) text = bankNames[size_t(i)];
                // Markup is shown as its text until the editor draws rich text.
                if (text.Length() > 0 && text[0] == u'~') text = text.Mid(1, text.Length() - 1);
            }
            labels.emplace_back(text, kPlainLabel);
        }
        // In a cyclic list of four, 1.0 gives 4, which the remainder turns into item 0. Without
        // cycling the span is 3 and 1.0 is the last item.
        const int32_t span = cyclicMode ? bankCount : bankCount - 1;
        currentIndex = bankCount > 0 ? int32_t(std::lrint(span * current)) % bankCount : 0;
        defaultIndex = int32_t(std::rint((bankCount - 1) * defaultValue));
    }
    listValue = std::make_unique<YLabelListValue>(&labels, currentIndex, defaultIndex);
    return listValue.get();
}
