/*
 * Implements a list row on top of a single label, whose text serves for display, identity and a
 * case-insensitive order.
 */
#include "gui/controls/YTextListItem.h"

#include <algorithm>

#include "graphics/YLabelContent.h"
#include "gui/core/YWindowPainter.h"

namespace YTextListItemDetail {

// One line, vertically centred, left.
constexpr uint8_t kSingleLineText = 24;

// The count is the longer length, 5 for "Tab" against "Table", so the longer text's tail takes
// part in the comparison.
int32_t CompareTexts(const YString& a, const YString& b) {
    const int32_t n = std::max(a.Length(), b.Length());
    return a.CompareNoCase(0, b, 0, n);
}

} // namespace YTextListItemDetail

YTextListItem::YTextListItem(const YString& text) : label(text, YTextListItemDetail::kSingleLineText) {}

// The check state fills the low two bits, and the flags are ORed on top.
void YTextListItem::GetState(uint8_t& state) {
    state = uint8_t((checkState & 0x03) | (enabled ? kEnabled : 0) | (selected ? kSelected : 0) |
                    (hasCheckBox ? kHasCheckBox : 0));
}

// The result does not depend on the width passed. A drawer obtained from the painter must be
// handed back to it, so the early returns all come before one exists.
int32_t YTextListItem::GetHeight(YControl& list, int32_t, bool) {
    YControl* window = list.GetRoot();
    YWindowPainter* painter = window ? window->GetWindowPainter() : nullptr;
    if (!painter) return 0;
    YDrawer* drawer = painter->CreatePaintContextDrawer(list);
    if (!drawer) return 0;
    // Measuring changes nothing, so a shared content stays shared.
    const int32_t height = const_cast<YLabelContent&>(YLabelContent::Of(label)).GetMinimalHeight(*drawer);
    painter->DestroyPaintContextDrawer(list, drawer);
    return height;
}

void YTextListItem::GetLabel(YLabelRef& out, YControl&, uint8_t) {
    out = label;
}

void YTextListItem::GetIdText(YString& out) {
    out = label.GetText();
}

// Asks the other row only for its id text, so it can be of another class.
int32_t YTextListItem::Compare(YListItemInterface& other) {
    YString theirs;
    other.GetIdText(theirs);
    return YTextListItemDetail::CompareTexts(label.GetText(), theirs);
}

int32_t YTextListItem::CompareText(const YString& text) {
    return YTextListItemDetail::CompareTexts(label.GetText(), text);
}
