/*
 * Lays out, paints and scrolls a strip of tabs and keeps one of them selected. GetPreferredSize
 * measures the labels into Tab::width, and GetTabRect turns those widths, the style metrics and
 * scrollOffset into the rectangles that painting, hit testing and scrolling share. Mouse, arrow
 * keys, context menu and restored state all end in SelectTab, which clamps the index and, on a
 * change, scrolls the tab into view through Actualise. Widths are 0 until the first measuring, so
 * rectangles asked for earlier hold only the margins.
 */
#include "gui/controls/YTabSet.h"

#include <algorithm>

#include "core/YException.h"
#include "graphics/YDrawer.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/YListItem.h"
#include "gui/controls/YMenu.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YStandardIcons.h"
#include "gui/core/YStyleBase.h"
#include "gui/layouts/YObjectLayout.h"
#include "gui/style/YTexturedStyle.h"
#include "io/xml/YXMLItem.h"

namespace YTabSetDetail {

constexpr int32_t kTabSetType = 22;
constexpr int32_t kIconLeftTriangle = 9, kIconRightTriangle = 8;
constexpr uint8_t kHoverBit = 0x04;

// A negative lookup result becomes 0, so label reading never receives a negative icon number.
int32_t IconNumber(const YString& name) {
    return std::max(FindStandardIcon(name), 0);
}

// Corners are inclusive. Rectangles that do not meet give x2 < x1 or y2 < y1.
YRect Intersect(const YRect& a, const YRect& b) noexcept {
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

} // namespace YTabSetDetail

YTabSet::YTabSet(YControl* parent, const YString& controlId, bool fitAll)
    : YControl(parent, controlId), fit(fitAll) {
    controlType = YTabSetDetail::kTabSetType;
    layoutRatio.y = 0;
    Set(YControlFlag::RepaintOnPress);
    // Left button first, then right; both must exist before UpdateScrollButtons below, which
    // dereferences them without a test.
    for (bool right : {false, true}) {
        YLabelRef icon(nullptr);
        YLabelContent::WritableOf(icon).SetIcon(right ? YTabSetDetail::kIconRightTriangle
                                                      : YTabSetDetail::kIconLeftTriangle);
        YLabelContent::WritableOf(icon).SetTextFormat(0);
        auto* button = new YRepeatButton(this, YString::Static(right ? "Right" : "Left"), icon);
        button->controlType = 1;
        button->Clear(YControlFlag::TabStop);
        button->Set(YControlFlag::UseParentHelp);
        button->minimalClientSize = {14, 14};
        button->ComputeMinimalSize();
        button->clickEvent.ConnectMethod(this, right ? &YTabSet::OnScrollRight : &YTabSet::OnScrollLeft);
        (new YSideLayout(this, right ? 1 : 0))->Add(*button);
        (right ? rightButton : leftButton) = button;
    }
    UpdateScrollButtons();
}

YTabSet::~YTabSet() = default;

YTabSet::Metrics YTabSet::GetMetrics() {
    YStyleBase& style = GetStyleInstance();
    return {style.GetMetric(kLeftSizeMetric), style.GetMetric(kRightSizeMetric),
            style.GetMetric(kOverlapSizeMetric)};
}

// The width stays 0 until GetPreferredSize measures the label. Neither the selection nor the
// scroll buttons change here.
void YTabSet::AddTab(const YLabelRef& label) {
    tabs.push_back({label, 0});
    InvalidateMinimalSize();
}

// GetTabRect ignores the offset in fit mode, and a return to scroll mode starts from the first
// tab. An unchanged mode leaves early and so keeps the scroll position.
void YTabSet::SetFitMode(bool on) {
    if (fit == on) return;
    fit = on;
    scrollOffset = 0;
    UpdateScrollButtons();
    InvalidateMinimalSize();
}

// With no tabs the answer is 0, which is no valid index then, so callers check for emptiness
// before using it.
int32_t YTabSet::GetSelected() const noexcept {
    const int32_t n = int32_t(tabs.size());
    return n == 0 ? 0 : std::clamp(selected.Get(), 0, n - 1);
}

void YTabSet::SelectTab(int32_t index, bool notify) {
    SelectTab(YValueLink<int32_t>(index, true), notify);
}

// With no tabs the request is dropped, not remembered, so tabs must be added before a selection
// can take effect. An own, changed value is clamped before binding: index 7 with three tabs binds
// as 2. Any other reference is bound as it is and its value corrected afterwards.
void YTabSet::SelectTab(const YValueLink<int32_t>& reference, bool notify) {
    const int32_t n = int32_t(tabs.size());
    if (n == 0) return;
    YValueLink<int32_t> clamped = reference;
    if (clamped.IsOwn() && clamped.IsChanged())
        clamped = YValueLink<int32_t>(std::clamp(reference.Get(), 0, n - 1), true);
    const int32_t before = selected.Get();
    const bool rebound = selected.Bind(clamped);
    // Choosing the same value through the same link ends here, without repaint, scrolling or
    // event.
    if (!rebound && selected.Get() == before) return;
    const int32_t now = std::clamp(selected.Get(), 0, n - 1);
    if (now != selected.Get()) selected.Set(now);
    // Needs the final value, because Actualise scrolls to GetSelected().
    Actualise();
    InvalidateControl();
    RelayoutOrArrange();
    if (notify) PostChange();
}

void YTabSet::PostChange() {
    controlEvents[kChangeEvent].Post(YControlRecord{nullptr, this, nullptr});
}

// The result may reach outside clientRect. An empty tab set, an index out of range or an inverted
// client area gives the whole client rectangle, so callers that need a real tab check the index
// themselves.
YRect YTabSet::GetTabRect(int32_t index) {
    const YRect content = clientRect;
    const int32_t n = int32_t(tabs.size());
    if (n == 0 || content.x2 < content.x1 || content.y2 < content.y1 || index < 0 || index >= n)
        return content;
    const Metrics m = GetMetrics();
    // e is the space a tab adds around its label, f the same less the overlap, as the step to the
    // next tab. In scroll mode with margins 8 and 8 and overlap 4, labels of 30 and 40 starting at
    // x 0 give 0..45 for the first tab and a second one starting at 42, so four columns are
    // shared.
    const int32_t e = m.left + m.right, f = m.left + m.right - m.overlap;
    if (fit) {
        // The spare width, negative when the labels do not fit, is divided anew among the tabs
        // still to come, so rounding leaves nothing over: 10 over three tabs goes out as 3, 3 and
        // 4. p sums labels and shares before index; share ends as the one for index itself.
        int64_t left = int64_t(content.x2) - content.x1;
        for (const Tab& t : tabs) left -= f + t.width;
        int64_t p = 0, share = 0;
        for (int32_t k = 0; k <= index; ++k) {
            share = left / (n - k);
            left -= share;
            if (k < index) p += tabs[size_t(k)].width + share;
        }
        const int64_t x1 = content.x1 + p + int64_t(index) * f;
        return {int32_t(x1), content.y1, int32_t(x1 + e + tabs[size_t(index)].width + share), content.y2};
    }
    int64_t x1 = int64_t(content.x1) - scrollOffset;
    for (int32_t k = 0; k < index; ++k) x1 += f + tabs[size_t(k)].width;
    return {int32_t(x1), content.y1, int32_t(x1 + e + tabs[size_t(index)].width - 1), content.y2};
}

// Tests from the first tab on, so where two tabs overlap the left one wins, even if the right one
// is selected and painted on top. Edges count as inside.
int32_t YTabSet::TabAt(YPoint at) {
    const YRect content = clientRect;
    if (at.y < content.y1 || at.y > content.y2) return -1;
    for (int32_t i = 0; i < GetTabCount(); ++i) {
        const YRect r = GetTabRect(i);
        if (at.x >= r.x1 && at.x <= r.x2) return i;
    }
    return -1;
}

// Works on scrollOffset through GetTabRect, so each correction must be stored before the next
// rectangle is asked for. Fit mode is left alone, and fewer than two tabs just reset the offset.
void YTabSet::ScrollToTab(int32_t index) {
    const int32_t n = GetTabCount();
    if (n < 2) {
        scrollOffset = 0;
        return;
    }
    if (fit) return;
    index = std::clamp(index, 0, n - 1);
    const YRect content = clientRect;
    const int32_t before = scrollOffset;
    const YRect last = GetTabRect(n - 1);
    // Closes a gap after the last tab, such as one left when the control grows: with the tab
    // ending at 180 and the client area at 199 the offset drops by 19. It can fall below 0 when
    // all tabs fit; the clamp further down restores 0.
    if (last.x2 < content.x2) scrollOffset -= content.x2 - last.x2;
    const YRect r = GetTabRect(index);
    // A tab past the right edge moves just far enough to end there: 150..229 in a client area
    // 0..199 adds 30. One that is not narrower than the client area is aligned by its left edge
    // instead, so its start is what shows.
    if (r.x1 < content.x1)
        scrollOffset -= content.x1 - r.x1;
    else if (r.x2 > content.x2)
        scrollOffset += r.x2 - r.x1 < content.x2 - content.x1 ? r.x2 - content.x2 : r.x1 - content.x1;
    scrollOffset = std::max(scrollOffset, 0);
    if (scrollOffset != before) {
        InvalidateControl();
        UpdateScrollButtons();
    }
}

void YTabSet::UpdateScrollButtons() {
    const bool shown = !fit && !tabs.empty();
    leftButton->SetVisible(shown);
    rightButton->SetVisible(shown);
    if (!shown) return;
    const YRect content = clientRect;
    const Metrics m = GetMetrics();
    // Probes one margin inside the edge, so a first tab of which only the right margin is left
    // counts as scrolled away. With a margin of 8 and the client area at 0, a first tab ending at
    // 7 enables the button, one ending at 8 does not. TabAt's -1 disables either button.
    leftButton->SetEnabled(TabAt({content.x1 + m.right, content.y1}) > 0);
    const int32_t right = TabAt({content.x2 - m.left, content.y2});
    rightButton->SetEnabled(right >= 0 && right != GetTabCount() - 1);
}

// Goes to the tab before the one at the left edge: 3 there leads to 2. No tab at the edge counts
// as the first.
void YTabSet::OnScrollLeft(YClickRecord*) {
    if (scrollOffset == 0) return;
    const int32_t t = TabAt({clientRect.x1, clientRect.y1});
    ScrollToTab(t <= 0 ? 0 : t - 1);
}

// A next tab narrower than the client area ends up with its right edge on the client edge, where
// the following press finds it, so repeated presses advance tab by tab.
void YTabSet::OnScrollRight(YClickRecord*) {
    const int32_t t = TabAt({clientRect.x2, clientRect.y2});
    ScrollToTab(t < 0 ? 0 : std::min(t + 1, GetTabCount() - 1));
}

// The counter makes a nested call, for example from an Arrange set off inside, return at once. The
// return for an empty tab set leaves only the lambda, so the counter still comes down.
void YTabSet::Actualise() {
    if (actualising > 0) return;
    ++actualising;
    GuardBorder("YTabSet::Actualise", [&] {
        if (tabs.empty()) return;
        ScrollToTab(GetSelected());
        UpdateScrollButtons();
    });
    --actualising;
}

// Tabs read here are appended to those already present, and children not named "item" are skipped.
void YTabSet::ReadAttributes(YXMLItem& element) {
    YControl::ReadAttributes(element);
    if (const YVariant* v = YAttributeAccess::Find(element, "fitallbuttons")) SetFitMode(v->GetBool());
    if (const YXMLItem* items = element.FindSubItem(YString::Static("items")))
        for (const YXMLItem* child = items->GetFirstSubItem(); child; child = child->GetNext())
            if (child->GetName() == "item") {
                YLabelRef label(YString(), YControlConstants::kSingleLineText);
                label.ReadAttributes(*child, YTabSetDetail::IconNumber);
                AddTab(label);
            }
}

// Has a lasting effect besides its result: it stores each label's width, on which GetTabRect
// depends.
YPoint YTabSet::GetPreferredSize() {
    UpdateScrollButtons();
    if (tabs.empty()) return {};
    const Metrics m = GetMetrics();
    PaintContextDrawer measuring(nullptr, this, {}, 0, 0);
    int32_t sum = 0, widest = 0, height = 0;
    for (Tab& t : tabs) {
        int32_t w = 0, h = 0;
        YLabelContent::WritableOf(t.label).Measure(measuring, w, h);
        t.width = w;
        sum += w;
        widest = std::max(widest, w);
        height = std::max(height, h);
    }
    const int32_t n = GetTabCount();
    // Fit mode asks for room for all labels, scroll mode only for the widest: labels of 30 and 40
    // with margins 8 and 8 and overlap 4 give 70 + 32 - 4 = 98 against 40 + 16 = 56.
    const int32_t width =
        fit ? sum + n * (m.left + m.right) - (n - 1) * m.overlap : widest + m.left + m.right;
    return {width, height};
}

uint8_t YTabSet::GetResizable() {
    return fit ? 0 : 3;
}

void YTabSet::Arrange() {
    YControl::Arrange();
    Actualise();
    // Actualise skips the buttons when there are no tabs or when it is already running; this call
    // covers those cases.
    UpdateScrollButtons();
}

void YTabSet::PaintTab(YDrawer& drawer, int32_t index, bool isSelected, const Metrics& m) {
    const YRect r = GetTabRect(index);
    const YRect saved = drawer.GetClipRect();
    // Clips sideways to the client area, so a half-scrolled tab does not paint beyond it, while
    // the height spans the whole control. The early return comes before the clip is changed and
    // has nothing to restore.
    const YRect across{std::max(r.x1, clientRect.x1), 0, std::min(r.x2, clientRect.x2), size.y - 1};
    if (across.x2 < across.x1) return;
    drawer.SetClipRect(YTabSetDetail::Intersect(saved, across));
    // The control's own hover bit is taken out and set again for the hot tab alone; otherwise
    // hovering one tab could light them all.
    const uint8_t state = uint8_t((GetEffectiveEnabled() & ~YTabSetDetail::kHoverBit) |
                                  (index == hotTab ? YTabSetDetail::kHoverBit : 0));
    const YRect frame{r.x1, 0, r.x2, size.y - 1};
    const bool ownType = controlType == YTabSetDetail::kTabSetType;
    if (ownType) {
        if (auto* textured = dynamic_cast<YTexturedStyle*>(&GetStyleInstance())) {
            const uint8_t savedState = drawer.GetState();
            drawer.SetState(state);
            textured->PaintTabItem(*this, drawer, frame, isSelected);
            drawer.SetState(savedState);
        } else {
            // Without the style's tab images: a face and an outline in the text colour.
            const uint32_t ink = GetStyleColor(0);
            drawer.FillRectangle(frame,
                                 YControlConstants::WithAlpha(ink, isSelected                           ? 70
                                                                   : (state & YTabSetDetail::kHoverBit) ? 40
                                                                                                        : 20),
                                 YMixingMode::AlphaBlend);
            // Top, left and right edges only; the bottom stays open.
            for (const YRect& line : {YRect{frame.x1, frame.y1, frame.x2, frame.y1},
                                      YRect{frame.x1, frame.y1, frame.x1, frame.y2},
                                      YRect{frame.x2, frame.y1, frame.x2, frame.y2}})
                drawer.FillRectangle(line, YControlConstants::WithAlpha(ink, 110), YMixingMode::AlphaBlend);
        }
    } else if (isSelected) {
        drawer.FillRectangle(r, GetStyleColor(1), YMixingMode::AlphaBlend);
    }
    PaintTabLabel(drawer, index, {r.x1 + m.left, r.y1, r.x2 - m.right, r.y2}, state);
    drawer.SetClipRect(saved);
}

void YTabSet::Paint(YDrawer& drawer) {
    if (tabs.empty()) return;
    if (controlType != YTabSetDetail::kTabSetType) {
        const uint32_t c = GetStyleColor(1);
        // The tint's alpha is the colour's alpha scaled down to at most 30: 255 gives (7650 + 30)
        // / 256 = 30, and 0 stays 0.
        drawer.FillRectangle(drawer.GetClipRect(),
                             YControlConstants::WithAlpha(c, ((c >> 24) * 30 + 30) / 256),
                             YMixingMode::AlphaBlend);
    }
    const Metrics m = GetMetrics();
    const int32_t chosen = GetSelected();
    for (int32_t i = 0; i < GetTabCount(); ++i)
        if (i != chosen) PaintTab(drawer, i, false, m);
    // Painted last, so the selected tab lies over both neighbours where they overlap.
    PaintTab(drawer, chosen, true, m);
}

void YTabSet::PaintTabLabel(YDrawer& drawer, int32_t index, const YRect& r, uint8_t state) {
    const uint8_t saved = drawer.GetState();
    drawer.SetState(state);
    YLabelContent::WritableOf(tabs[size_t(index)].label).Paint(drawer, r, nullptr, 255);
    drawer.SetState(saved);
}

// An index of -1 means no tab. The early return spares a repaint on mouse moves within one tab.
void YTabSet::SetHotTab(int32_t index) {
    if (index == hotTab) return;
    hotTab = index;
    InvalidateControl();
}

int32_t YTabSet::OnEvent(YInputEvent& event) {
    const YPoint at{event.X - totalPosition.x, event.Y - totalPosition.y};
    switch (event.Type) {
    case kLeftDown:
    case kLeftDoubleClick: {
        const int32_t t = TabAt(at);
        if (t >= 0) SelectTab(t, true);
        // Hit-tested again, since the selection may have scrolled another tab under the pointer.
        SetHotTab(TabAt(at));
        return 1;
    }
    case kMouseMove:
        SetHotTab(TabAt(at));
        return 1;
    case kMouseLeave:
        SetHotTab(-1);
        break;
    case kRightDown:
        return 1;
    case kRightUp:
        // The menu opens on release and in scroll mode only; in fit mode the release goes to the
        // base class.
        if (fit) break;
        ShowContextMenu();
        return 1;
    case kKeyDown:
        if (event.KeyCode == YControlConstants::kKeyRightArrow ||
            event.KeyCode == YControlConstants::kKeyLeftArrow) {
            const int32_t next =
                GetSelected() + (event.KeyCode == YControlConstants::kKeyRightArrow ? 1 : -1);
            // There is no wrap-around: at either end the key is consumed without effect.
            if (!tabs.empty() && next >= 0 && next < GetTabCount()) SelectTab(next, true);
            return 1;
        }
        break;
    case kKeyUp:
        if (event.KeyCode == YControlConstants::kKeyRightArrow ||
            event.KeyCode == YControlConstants::kKeyLeftArrow)
            return 1;
        break;
    default:
        break;
    }
    return YControl::OnEvent(event);
}

int32_t YTabSet::GetMouseCursor(YPoint at, const YBitmap*& custom) {
    const int32_t t = TabAt(at);
    if (t >= 0 && t != GetSelected()) {
        custom = nullptr;
        return YControlConstants::kCursorLink;
    }
    return YControl::GetMouseCursor(at, custom);
}

// Each item carries its tab index, which comes back as resultId. The menu is modeless and must
// outlive this call, so contextMenu owns it until the next one replaces it.
void YTabSet::ShowContextMenu() {
    auto menu = std::make_unique<YMenu>(this, YString::Static("YTabSetContextMenu"));
    for (int32_t i = 0; i < GetTabCount(); ++i) {
        auto* item = new YListItem(YString(), YString(), -1, i);
        item->label = tabs[size_t(i)].label;
        menu->AddItem(item);
    }
    contextMenu = std::move(menu);
    contextMenu->controlEvents[kCloseEvent].ConnectHandler(this, &YTabSet::OnContextMenuChoice);
    contextMenu->ShowModeless();
}

void YTabSet::OnContextMenuChoice(YControlRecord* record) {
    // Ignores a close event from a menu that has since been replaced, and a negative result.
    if (!contextMenu || record->control != contextMenu.get() || contextMenu->resultId < 0) return;
    SelectTab(int32_t(std::min<int64_t>(contextMenu->resultId, GetTabCount() - 1)), false);
    // Posted even when the chosen tab was already selected, which SelectTab with notify would not
    // do.
    PostChange();
}

void YTabSet::GetHelpEntry(YXMLItem& item) {
    YControl::GetHelpEntry(item);
    YAttributeAccess::SetText(item, "controlname", YString::Static("Tab-set"));
    YAttributeAccess::SetText(
        item, "control",
        YString::Static(
            "Tab-set is typically used wherever there is too much to edit, but not enough space to "
            "display it all. It can be also used to switch between possible alternatives."));
    for (const char* entry :
         {"<control>Left mouse button</control> selects a tab.",
          "<control>Ctrl + Left mouse button or Right mouse button</control> displays the whole tab in a "
          "pop-up "
          "window (this is not used for all sets of tabs). This comes handy when you want to have multiple "
          "tabs "
          "visible at the same time.",
          "<control>Left and Right arrows</control> select the neighbouring tab.",
          "Click on one of the buttons on the border to scroll the control and show tabs that are currently "
          "invisible."})
        YControlConstants::AddHelpItem(item, entry);
}

bool YTabSet::WriteWindowState(YXMLItem& element) {
    YControl::WriteWindowState(element);
    YVariant v;
    v.SetInt(GetSelected());
    element.SetAttribute(YHashedString("selected"), v);
    return true;
}

void YTabSet::RestoreWindowState(YXMLItem& element) {
    YControl::RestoreWindowState(element);
    int32_t index = GetSelected();
    if (const YVariant* v = YAttributeAccess::Find(element, "selected")) {
        // Stored state may hold anything: clamp in 64 bits before narrowing.
        const int64_t stored = v->GetInt64();
        // With no tabs the upper bound is 0 rather than -1, since std::clamp needs its bounds in
        // order; SelectTab then does nothing.
        index = int32_t(std::clamp<int64_t>(stored, 0, std::max(GetTabCount() - 1, 0)));
    }
    SelectTab(index, false);
}
