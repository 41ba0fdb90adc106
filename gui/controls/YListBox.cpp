/*
 * Keeps a vertical scroll bar in step with a column of equally high rows, working in pixels of
 * content rather than in rows. The bar is created as a child and placed by a side layout. Once the
 * row height is known, the range can be set and a row scrolled into view. A request made earlier
 * waits in the pending fields until OnRowsMeasured replays it.
 */
#include "gui/controls/YListBox.h"

#include <algorithm>

#include "gui/controls/YScrollBar.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/layouts/YObjectLayout.h"
#include "io/xml/YXMLItem.h"

YListBox::YListBox(YControl* parent, const YString& controlId) : YControl(parent, controlId) {
    scrollBar = new YScrollBar(this, YString::Static("VScrollBar"), 2, 0, 100, 0, 10);
    constexpr int32_t kRightSide = 1;
    (new YSideLayout(this, kRightSide))->Add(*scrollBar);
}

// The events drop their pending arguments and handlers before the children
// (the bar among them) go.
YListBox::~YListBox() = default;

void YListBox::ReadAttributes(YXMLItem& element) {
    YControl::ReadAttributes(element);
    if (const YVariant* v = YAttributeAccess::Find(element, "itemchecks"))
        listFlags = v->GetBool() ? uint8_t(listFlags | kItemChecks) : uint8_t(listFlags & ~kItemChecks);
    if (const YVariant* v = YAttributeAccess::Find(element, "itemheight")) itemHeight = v->GetInt();
    if (const YVariant* v = YAttributeAccess::Find(element, "minvisiblerows")) minVisibleRows = v->GetInt();
}

int32_t YListBox::GetRowsHeight() const noexcept {
    return std::max(0, int32_t(childRects[0].y2 - childRects[0].y1 + 1));
}

void YListBox::UpdateScrollRange(int32_t rowLines) {
    const int64_t content = int64_t(std::max(0, rowLines)) * std::max(0, rowHeight);
    // Multiplied in 64 bits and capped, so a huge list cannot overflow. Ten rows of 20 in a height
    // of 65 give the range 0..199, page 65 and last position 135.
    const int32_t contentHeight = int32_t(std::min<int64_t>(content, INT32_MAX));
    const int32_t page = std::max(1, std::min(contentHeight, GetRowsHeight()));
    const int32_t last = std::max(0, contentHeight - page);
    scrollBar->SetValues(0, contentHeight - 1, std::clamp(scrollBar->GetPosition(), 0, last), page, false);
}

void YListBox::BringRowIntoView(int32_t row, bool notify) {
    if (row < 0) return;
    if (rowHeight <= 0) {
        pendingViewRow = row;
        pendingNotify = notify;
        return;
    }
    const int64_t top = int64_t(row) * rowHeight;
    const int64_t bottom = top + rowHeight - 1;
    if (bottom > INT32_MAX) return;
    scrollBar->ScrollIntoView(int32_t(top), int32_t(bottom), notify);
}

void YListBox::OnRowsMeasured() {
    if (pendingViewRow < 0 || rowHeight <= 0) return;
    const int32_t row = pendingViewRow;
    // Cleared first, so the request is replayed once.
    pendingViewRow = -1;
    BringRowIntoView(row, pendingNotify);
}
