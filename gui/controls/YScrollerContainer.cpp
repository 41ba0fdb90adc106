/*
 * Shows a larger inner control through a viewport and moves it with two scroll bars. The layout
 * pass does all the placing: Arrange measures the inner control, lets the corner layout put the
 * bars at the edges, then has FitBar turn the bar positions into the inner control's offset. A
 * bar's change event only asks for another such pass, so the bars hold the scroll position and the
 * inner control's position follows from it. With the scrolling mode off, the inner control is
 * handed to the layout as its client control and sits at the origin.
 */
#include "gui/controls/YScrollerContainer.h"

#include <algorithm>

#include "gui/controls/YScrollBar.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindowSystem.h"
#include "gui/layouts/YCornerLayout.h"
#include "io/xml/YXMLItem.h"

YScrollerContainer::YScrollerContainer(YControl* parent, const YString& controlId, uint8_t scrollDirections,
                                       int32_t type)
    : YControl(parent, controlId), directions(scrollDirections) {
    controlType = type;
    Clear(YControlFlag::TabStop);
    // The inner control is placed freely; its extent is what scrolls, so it
    // must not become the viewport's least size (GetPreferredSize gives the
    // directions that do not scroll).
    Clear(YControlFlag::ChildrenExtent);
    auto* layout = new YCornerLayout(this);
    layout->space = GetStyleInstance().GetMetric(6);
    constexpr int32_t kRight = 6, kBottom = 7;
    // The range 0 to 100 and the page of 10 hold only until FitBar sets the bar in Arrange.
    horizontalBar = new YScrollBar(this, YString::Static("hscrollbar"), 1, 0, 100, 0, 10);
    horizontalBar->controlEvents[kChangeEvent].ConnectHandler(this, &YScrollerContainer::OnScrollBarChanged);
    layout->Place(*horizontalBar, kBottom, nullptr);
    verticalBar = new YScrollBar(this, YString::Static("vscrollbar"), 2, 0, 100, 0, 10);
    verticalBar->controlEvents[kChangeEvent].ConnectHandler(this, &YScrollerContainer::OnScrollBarChanged);
    layout->Place(*verticalBar, kRight, nullptr);
    // A plain control: the caller's content goes in it.
    inner = new YControl(this, YString::Static("ScrollerContainer"));
    inner->Clear(YControlFlag::TabStop);
}

void YScrollerContainer::ReadAttributes(YXMLItem& element) {
    YControl::ReadAttributes(element);
    if (const YVariant* v = YAttributeAccess::Find(element, "hscrollbar"))
        horizontalBar->SetVisible(v->GetBool());
    if (const YVariant* v = YAttributeAccess::Find(element, "vscrollbar"))
        verticalBar->SetVisible(v->GetBool());
}

YPoint YScrollerContainer::GetPreferredSize() {
    const bool active = mode & kScrolling;
    YPoint preferred;
    // With only vertical scrolling and an inner minimal size of 300 by 900, the width asked for is
    // 300 and the height keeps its default, because the bar makes up for it.
    if (!(active && (directions & kHorizontal))) preferred.x = inner->minimalSize.x;
    if (!(active && (directions & kVertical))) preferred.y = inner->minimalSize.y;
    return preferred;
}

void YScrollerContainer::Refresh() {
    inner->ComputeMinimalSize();
    UpdateLayout();
}

void YScrollerContainer::FitBar(YScrollBar& bar, bool shown, int32_t client, int32_t content, int32_t& offset,
                                int32_t& length) {
    if (!shown) {
        offset = 0;
        length = client;
        return;
    }
    // Content of 500 in a client length of 200 gives the range 0 to 499, so the position ends at
    // 300; at position 50 the offset is -50 and the length 500. Content of 150 resets the bar and
    // is stretched to 200. Neither call notifies: the change event would ask for a new layout from
    // inside the running one.
    if (content > client)
        // The last page ends at the content's last pixel.
        bar.SetValues(0, content - 1, bar.GetPosition(), client, false);
    else
        bar.Reset(false);
    offset = -bar.GetPosition();
    length = std::max(client, content);
}

void YScrollerContainer::Arrange() {
    const bool active = mode & kScrolling;
    horizontalBar->Set(YControlFlag::Visible, active && (directions & kHorizontal));
    verticalBar->Set(YControlFlag::Visible, active && (directions & kVertical));
    SetClientLayoutControl(active ? nullptr : inner);
    // Nothing re-lays itself out while the content measures itself.
    if (YControl* window = GetRoot()) {
        const bool laidOut = window->Has(YControlFlag::LaidOut);
        window->Clear(YControlFlag::LaidOut);
        inner->ComputeMinimalSize();
        window->Set(YControlFlag::LaidOut, laidOut);
    }
    YControl::Arrange();
    if (!active) {
        inner->position = {};
        return;
    }
    // The rectangle's ends are inclusive, hence the + 1; a viewport with no room left counts as 0.
    const int32_t clientWidth = std::max(0, int32_t(childRects[0].x2 - childRects[0].x1 + 1));
    const int32_t clientHeight = std::max(0, int32_t(childRects[0].y2 - childRects[0].y1 + 1));
    FitBar(*horizontalBar, horizontalBar->Has(YControlFlag::Visible), clientWidth, inner->minimalSize.x,
           inner->position.x, inner->size.x);
    // Width is settled before height: arranging the inner control at its new width can change the
    // height it needs, and the vertical bar must be fitted to that newer height.
    if (mode & kRearrangeInner) {
        inner->ArrangeTree();
        inner->ComputeMinimalSize();
    }
    FitBar(*verticalBar, verticalBar->Has(YControlFlag::Visible), clientHeight, inner->minimalSize.y,
           inner->position.y, inner->size.y);
}

void YScrollerContainer::OnScrollBarChanged(YControlRecord*) {
    UpdateLayout();
    InvalidateControl();
    if (YControl* window = GetRoot();
        window && window->Has(YControlFlag::LaidOut) && window->IsWindowVisible())
        window->RepaintNow();
}

int32_t YScrollerContainer::OnEvent(YInputEvent& event) {
    constexpr uint8_t kModifiers = kModifierCtrl | kModifierAlt | kModifierShift;
    if (event.Type == kMouseWheel && ((mode & kWheelWithoutModifier) || (event.Modifiers & kModifiers))) {
        const bool active = mode & kScrolling;
        // The horizontal bar gets the wheel only when the vertical one is out of use or returned
        // 0.
        if (active && (directions & kVertical) && verticalBar->OnEvent(event)) return 1;
        if (active && (directions & kHorizontal) && horizontalBar->OnEvent(event)) return 1;
    }
    return YControl::OnEvent(event);
}
