/*
 * Keeps a multi-parameter's attached controls in step with its state, and fills an order control
 * from the parameter's info text. A set registers itself as the parameter's view while it lives.
 * BuildOrderControl needs no set: it splits the text into items, each with a label, a colour and
 * possibly a bound parameter, and uses the rest as help.
 */
#include "editor/YMultiParameterControlSet.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "core/YColor.h"
#include "core/YLabelRef.h"
#include "gui/controls/YOrderControl.h"
#include "gui/core/YControl.h"
#include "plugin/midi/YMultiParameter.h"

YMultiParameterControlSet::YMultiParameterControlSet(YMultiParameter& multi, YControl* panel)
    : panel(panel), multi(multi) {
    for (YValueBarPainter& bar : meterBars) bar.SetValue(&multi.GetValueParameter().GetCurrentCell());
    multi.EditorControls().view = this;
}

YMultiParameterControlSet::~YMultiParameterControlSet() {
    // A newer set may have registered itself meanwhile; its entry must survive the end of this
    // one.
    if (multi.EditorControls().view == this) multi.EditorControls().view = nullptr;
}

bool YMultiParameterControlSet::Follow(bool enabled, bool visible) {
    bool visibilityChanged = false;
    for (YControl* control : attached) {
        control->SetEnabled(enabled);
        // SetVisible stands left of the || so that it runs for every control. The other way round,
        // the first change would short-circuit the calls for the rest.
        visibilityChanged = control->SetVisible(visible) || visibilityChanged;
    }
    return visibilityChanged;
}

void YMultiParameterControlSet::LayOutPanel() {
    if (!panel) return;
    panel->GrowToMinimalSize(false);
    panel->UpdateLayout();
}

void YMultiParameterControlSet::Forget() {
    // From here on Follow has no control to touch and returns false.
    attached.clear();
    attached.shrink_to_fit();
}

namespace YMultiParameterControlSetDetail {

// The cast matters: as signed char, UTF-8 bytes above 127 would be negative and get trimmed as
// well.
std::string_view TrimControlCharacters(std::string_view text) {
    while (!text.empty() && uint8_t(text.front()) <= 32) text.remove_prefix(1);
    while (!text.empty() && uint8_t(text.back()) <= 32) text.remove_suffix(1);
    return text;
}

} // namespace YMultiParameterControlSetDetail

using YMultiParameterControlSetDetail::TrimControlCharacters;

// Items look like "Osc#red*1;Filter*2": label "Osc", colour name "red", bound to the first
// multi-parameter, then "Filter" with a generated colour, bound to the second. Empty info returns
// false and leaves the control untouched.
bool BuildOrderControl(YMultiParameter& multi, YOrderControl& control) {
    YMultiParameterList* list = multi.GetList();
    const YString& info = multi.Texts().GetInfo();
    if (info.IsEmpty()) return false;
    const std::string text = info.ToUtf8();
    const size_t markup = text.find('<');
    const std::string_view itemList = std::string_view(text).substr(0, markup);
    std::vector<std::string_view> items;
    for (size_t start = 0;;) {
        const size_t end = itemList.find(';', start);
        // The piece after the last semicolon is always added, so "A;B;" gives three items, the
        // last one empty.
        items.push_back(
            itemList.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // The order holds at most 12 items: the rest are not shown.
    if (int32_t(items.size()) > YOrderPermutation::kMaxCount) items.resize(YOrderPermutation::kMaxCount);
    control.Permutation().SetCount(int32_t(items.size()));
    const int32_t multiParameterCount = list ? list->GetCount() : 0;
    bool binding = false;
    for (size_t l = 0; l < items.size(); ++l) {
        const std::string_view item = TrimControlCharacters(items[l]);
        const size_t hash = item.find('#'), star = item.find('*');
        YColor color(0xFF000000u);
        if (hash == std::string_view::npos) {
            // Spreads the hues by position: items 0, 1 and 2 get 255, 208 and 161.
            color.FromHSV(uint8_t((l * 47) ^ 255), 128, 128);
        } else {
            // A star ends the colour name only when it follows the hash, so "Osc*1#red" reads the
            // same as "Osc#red*1".
            const size_t end = star != std::string_view::npos && star > hash ? star : std::string_view::npos;
            const YString name = YString::FromUtf8(
                item.substr(hash + 1, end == std::string_view::npos ? end : end - hash - 1));
            color = YColor::FromCategoryName(name);
            if (color.GetValue() == YColor::kNoCategory) color = YColor::FromHexText(name);
        }
        // The first item decides for the whole control. If it has a star, every item adds an entry
        // to switches, null where no valid number is given, so that entries and items share their
        // index.
        if (l == 0) binding = star != std::string_view::npos;
        if (binding) {
            YParameter* bound = nullptr;
            if (star != std::string_view::npos) {
                const std::string_view number = item.substr(star + 1);
                int32_t n = 0;
                const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
                (void)end;
                // Numbers count from 1. Without a list the count is 0, so no number passes and
                // list is not dereferenced.
                if (error == std::errc() && n >= 1 && n <= multiParameterCount) {
                    YMultiValueParameter& value = list->Get(n - 1)->GetValueParameter();
                    bound = &value;
                }
            }
            control.switches.push_back(bound);
        }
        // npos is the largest size_t, so the minimum is the first marker present, or the whole
        // item when there is none.
        const size_t labelEnd = std::min(hash, star);
        control.AddItem(YLabelRef(YString::FromUtf8(item.substr(0, labelEnd)), 24), color.GetValue());
    }
    control.SetHelp(markup == std::string::npos ? YString()
                                                : YString::FromUtf8(std::string_view(text).substr(markup)));
    control.ReadPermutation();
    return true;
}
