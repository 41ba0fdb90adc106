/*
 * Sizes, paints and runs popup menus whose open submenus form a chain, linked down by openSubmenu
 * and up by parentMenu. Input enters at OnEvent: pointer events pass through RouteGrabbedPointer
 * to the menu or bar they lie over, while keys move the current row, and a new current row opens
 * its submenu. A choice or a cancel is stored in the root's resultId, then the root's CloseChain
 * ends the chain. GetPreferredSize stores the row and column sizes that hit testing and painting
 * read, so it must run before them. The provider at the end makes a new menu for each showing and
 * deletes closed ones later.
 */
#include "gui/controls/YMenu.h"

#include <algorithm>
#include <memory>

#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YListControl.h"
#include "gui/controls/YScrollBar.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YControlLayout.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStandardIcons.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindowsModule.h"
#include "gui/layouts/YObjectLayout.h"
#include "gui/style/YTexturedStyle.h"
#include "io/xml/YXMLItem.h"

namespace YMenuDetail {

constexpr int32_t kVkReturn = 13, kVkEscape = 27, kVkSpace = 32, kVkLeft = 37, kVkUp = 38, kVkRight = 39,
                  kVkDown = 40;
// The submenu mark is a triangle of this width; the label keeps this inset
// from the row's edges; the bottom row sits this far above the window's edge.
constexpr int32_t kMarkWidth = 6, kLabelInset = 2, kBottomMargin = 8;
constexpr int32_t kCursorLink = 4, kCursorNo = 5;
// Plain faces where no textured style paints menus: one that the style's
// text colour reads on, dark under light text and light under dark text.
constexpr uint32_t kDarkFace = 0xFF1E232Cu, kLightFace = 0xFFF2F2F2u, kFrameColour = 0xFF808080u,
                   kCurrent = 0xFF3070C0u;

// The brightest channel decides and alpha is ignored: 0xFFFF0000 counts as light because red is
// 255, 0xFF7F7F7F as dark because 127 is below 128.
bool IsLight(uint32_t colour) {
    return std::max({(colour >> 16) & 0xFFu, (colour >> 8) & 0xFFu, colour & 0xFFu}) >= 128;
}

YControl* ContextOf(YControl* owner) {
    YWindowsModule* module = owner ? owner->GetModule() : nullptr;
    return module ? module->GetContextControl() : nullptr;
}

bool IsPointerEvent(int32_t type) {
    switch (type) {
    case kMouseMove:
    case kLeftDown:
    case kRightDown:
    case kMiddleDown:
    case kLeftUp:
    case kRightUp:
    case kMiddleUp:
        return true;
    default:
        return false;
    }
}

// Releases are left out on purpose for RouteGrabbedPointer: letting a button go outside the chain
// does not cancel it, only pressing one does.
bool IsPress(int32_t type) {
    return type == kLeftDown || type == kRightDown || type == kMiddleDown;
}

// The right and bottom edges are excluded: origin 5 with size 10 covers 5 to 14, and a zero size
// contains nothing.
bool Contains(YPoint origin, YPoint size, YPoint p) {
    return p.x >= origin.x && p.y >= origin.y && p.x < origin.x + size.x && p.y < origin.y + size.y;
}

// The screen point of a window's top-left: the pointer seen from the screen
// and from the window (an embedded window's position is its host's).
YPoint WindowOrigin(YControl& window) {
    // The two readings of one pointer differ by the window's origin: 500 on the screen and 20 in
    // the window put its left edge at 480.
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    if (!system) return window.position;
    const YPoint screen = system->GetCursorScreenPos(), client = system->GetCursorClientPos(window);
    return {screen.x - client.x, screen.y - client.y};
}

YRect WorkAreaOf(YControl& menu) {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    if (!system) return {0, 0, 1919, 1079};
    // A menu without a window has no monitor to be asked about, so the work area is then looked up
    // without one.
    return menu.Has(YControlFlag::HasNativeWindow) ? system->GetMonitorWorkArea(menu)
                                                   : system->GetWorkAreaAtPoint(nullptr);
}

} // namespace YMenuDetail

// Members are initialised in the order the class declares them, so items must stay declared ahead
// of source, which is built from it.
YMenu::YMenu(YControl* owner, const YString& menuId)
    : YListBox(YMenuDetail::ContextOf(owner), menuId), items(new YArray<YListItem*>), source(items, true) {
    // Has to be set before OpenMenuWindow runs, which passes it on as the new window's owner. It
    // stays null for a missing owner or one flagged ContextRecord.
    openerWindow = owner && !owner->Has(YControlFlag::ContextRecord) ? owner->GetRoot() : nullptr;
    // A popup, before its window is made.
    controlType = 23;
    // Without a window system (a description read with no GUI running)
    // the window waits for the first showing.
    if (YGUIBasics::InstalledWindowSystem()) OpenMenuWindow();
    // OpenMenuWindow applies these too, but without a window system it has not run yet and the
    // flags must still be set.
    ApplyWindowSettings();
    GetScrollBar()->SetVisible(false);
    minVisibleRows = 0;
    minimalClientSize.x = 100;
    // The bottom row: the standard Close, which ends the chain without a
    // choice (through the root, so that a menu bar hears of it too). The
    // keys stay the menu's.
    closeButton = YButton::ConstructStandard(this, YString::Static("Close"), YButton::kClose);
    closeButton->resultValue = 0;
    closeButton->SetBackgroundMode(false);
    closeButton->Clear(YControlFlag::TabStop);
    closeButton->SetAction(std::make_shared<std::function<void()>>([this] {
        resultId = -1;
        // Looked up at the click, because parentMenu is still null during construction and this
        // menu may be a submenu by then.
        YMenu* root = GetRootMenu();
        root->resultId = -1;
        root->CloseChain(2);
    }));
    (new YSideLayout(this, 3))->Add(*closeButton);
    new YOccupyBorderLayout(this, 0, 0, 0, YMenuDetail::kBottomMargin);
}

// Also run after OpenWindow, so that these flags hold whatever opening the window did to them.
// OnEvent tests CloseOnDeactivate before it treats a lost focus as a cancel.
void YMenu::ApplyWindowSettings() {
    Clear(YControlFlag::MoveToScreenCenter);
    Clear(YControlFlag::AutoSaveState);
    Set(YControlFlag::CloseOnDeactivate);
    Set(YControlFlag::ActivateOnMouse);
    Clear(YControlFlag::DragOnlyOnCaption);
    captionType = 0;
}

// Does nothing when the window exists, so the constructor, OpenSubmenu and PrepareAtCursor can
// each call it. The window starts at a token size; the latter two compute the real one before
// showing it.
void YMenu::OpenMenuWindow() {
    if (Has(YControlFlag::HasNativeWindow)) return;
    OpenWindow(openerWindow, YString(), true, {}, {1, 1}, false);
    ApplyWindowSettings();
}

YMenu::~YMenu() {
    // A chain that still points here must not reach a deleted menu.
    if (parentMenu && parentMenu->openSubmenu == this) parentMenu->openSubmenu = nullptr;
    // Clears the upward link in the whole chain below, so that GetRootMenu called on one of those
    // menus cannot walk up into this one.
    for (YMenu* below = openSubmenu; below; below = below->openSubmenu)
        if (below->parentMenu) below->parentMenu = nullptr;
}

void YMenu::AddItem(YListItem* item) {
    items->Add(item);
}

void YMenu::AddSeparator() {
    YListItem* line = YListItem::FromTextAndIcon(YString(), -1, -1, false);
    // Being disabled is what makes MoveCurrent, HandlePointer and ChooseCurrentItem pass over the
    // line; none of them asks IsSeparator. The separators list only tells measuring and painting
    // which rows to treat as lines.
    line->enabled = false;
    separators.Add(line);
    items->Add(line);
}

// Compares row pointers, not texts, so an ordinary disabled row with an empty label is still
// measured and painted as a row. The index is not checked; callers pass 0 to Count() - 1.
bool YMenu::IsSeparator(int32_t index) const {
    for (YListItem* line : separators)
        if (line == (*items)[index]) return true;
    return false;
}

YMenu* YMenu::GetRootMenu() noexcept {
    YMenu* menu = this;
    while (menu->parentMenu) menu = menu->parentMenu;
    return menu;
}

// --- Description ---

void YMenu::ReadAttributes(YXMLItem& element) {
    // Read before the rows, since each submenu made below starts from a copy of this menu's list
    // settings.
    YListBox::ReadAttributes(element);
    for (YXMLItem* child = element.GetFirstSubItem(); child; child = child->GetNext()) {
        if (child->GetName() != "item") continue;
        const YVariant* text = YAttributeAccess::Find(*child, "text");
        // No icon column content for an absent or unknown icon (our icon
        // numbers start at 0, so there is no "0 = none").
        int32_t icon = -1;
        if (const YVariant* name = YAttributeAccess::Find(*child, "icon"))
            icon = std::max(-1, FindStandardIcon(name->GetString()));
        const YVariant* id = YAttributeAccess::Find(*child, "id");
        // A row without an id gets the value 0, which still counts as a choice. The value -1 is
        // taken: ShowModal and the provider read it as nothing chosen.
        YListItem* item = YListItem::FromTextAndIcon(text ? text->GetString() : YString(), icon,
                                                     id ? id->GetInt() : 0, false);
        AddItem(item);
        bool nested = false;
        // Only a direct child named "item" makes a submenu; other child elements do not, and the
        // search stops at the first match.
        for (YXMLItem* sub = child->GetFirstSubItem(); sub && !nested; sub = sub->GetNext())
            nested = sub->GetName() == "item";
        if (!nested) continue;
        // Held here until the item takes it: a bad attribute further down
        // throws out of the reading.
        auto submenu = std::make_unique<YMenu>(this, YString());
        // Copied before the submenu reads its own element, so that what the element says can
        // replace the inherited settings.
        submenu->listFlags = listFlags;
        submenu->itemHeight = itemHeight;
        submenu->columnCount = columnCount;
        submenu->submenuMarkGap = submenuMarkGap;
        submenu->ReadAttributes(*child);
        item->submenu = submenu.release();
        item->ownsSubmenu = true;
    }
}

// --- Geometry ---

int32_t YMenu::MarkColumnWidth() const {
    // Depends on hasSubmenus, which GetPreferredSize refreshes. With the default gap of 12 the
    // column takes 12 + 6 = 18 pixels.
    return hasSubmenus ? submenuMarkGap + YMenuDetail::kMarkWidth : 0;
}

int32_t YMenu::CheckColumnWidth() const {
    // Needs checkBoxSize from GetPreferredSize. A box of 13 with a margin of 2 takes 13 + 2 * 2 =
    // 17 pixels.
    return (listFlags & kItemChecks) ? checkBoxSize + 2 * checkBoxMargin : 0;
}

// Settles the side columns first, then the row height, the common label width and last the number
// of columns. It is more than a query: rowHeight, columnWidth, columnCount and itemHeight are
// stored for GetItemRect, HitTest, Paint and the next call.
YPoint YMenu::GetPreferredSize() {
    const YPoint base = YListBox::GetPreferredSize();
    const YRect area = YMenuDetail::WorkAreaOf(*this);
    // At least 1, so that an empty work area still gives usable limits. The sums stay in 64 bits
    // until the clamps at the end, so that wide labels times many columns cannot overflow.
    const int64_t areaWidth = std::max<int64_t>(1, area.Width());
    const int64_t areaHeight = std::max<int64_t>(1, area.Height());
    const int32_t n = Count();
    YStyleBase& style = GetStyleInstance();
    hasSubmenus = false;
    // One row with a submenu reserves the mark column on every row, which keeps the labels' right
    // edges in line.
    for (int32_t i = 0; i < n; ++i) hasSubmenus = hasSubmenus || (*items)[i]->submenu;
    checkBoxSize = style.ScaleX(style.GetMetric(YListControl::kListBoxItemCheckBoxSize));
    // The mark and check columns beside every label.
    const int32_t extra = MarkColumnWidth() + CheckColumnWidth();
    PaintContextDrawer measuring(nullptr, this, {}, 0, 0);
    auto label = [&](int32_t i) -> YLabelContent& { return YLabelContent::WritableOf((*items)[i]->label); };
    // The list's own row height: the fixed one, or the tallest label.
    const YFont* font = style.GetControlFont(fontIndex, *this, GetEffectiveEnabled());
    const int32_t lineHeight = font && font->GetFace() ? font->GetFace()->GetLineHeight() : 0;
    int32_t listRow = 0;
    // A fixed height is raised to the font's line height when it is smaller: 10 with a line of 16
    // gives 16.
    if (itemHeight > 0) {
        listRow =
            std::max((listFlags & kHeightsInPixels) ? itemHeight : style.ScaleY(itemHeight), lineHeight);
    } else {
        for (int32_t i = 0; i < n; ++i)
            if (!IsSeparator(i)) {
                int32_t w = 0, h = 0;
                label(i).Measure(measuring, w, h);
                listRow = std::max(listRow, h);
            }
    }
    const int32_t defaultRow = style.ScaleY(style.GetMetric(YListControl::kDefaultListBoxItemHeight));
    listRow = std::max(listRow, defaultRow);
    // Each label's width at the row's height, unless one is wider than the
    // work area; then all are laid out to its width.
    int64_t maxW = extra + 1;
    // Label heights are kept without the pixel that Paint leaves free above and below the label;
    // rowHeight adds the 2 back. A list row of 20 gives 18 here and 20 again there.
    int32_t maxH = listRow - 2;
    for (int32_t i = 0; i < n; ++i) {
        if (IsSeparator(i)) continue;
        const int64_t w = int64_t(label(i).GetWidthForHeight(measuring, std::max(1, listRow - 2))) + extra;
        // One label that is too wide voids the widths found so far. Both maxima restart at 1 and
        // the wrapping pass below finds them anew.
        if (w > areaWidth) {
            maxW = 1;
            maxH = 1;
            break;
        }
        maxW = std::max(maxW, w);
    }
    // The wrapping pass runs in either case. After a restart it supplies the figures; otherwise it
    // can only raise them. A work area 1920 wide with 18 pixels of side columns wraps labels at
    // 1902.
    const int32_t wrapAt = int32_t(std::max<int64_t>(1, areaWidth - extra));
    for (int32_t i = 0; i < n; ++i) {
        if (IsSeparator(i)) continue;
        int32_t used = 0;
        const int32_t h = label(i).GetHeightForWidth(measuring, wrapAt, &used);
        maxW = std::max<int64_t>(maxW, int64_t(used) + extra);
        maxH = std::max(maxH, h);
    }
    // One height for every row, fixed from now on.
    rowHeight = std::max({maxH + 2, defaultRow, listRow, 1});
    itemHeight = rowHeight;
    // The stored height is already in pixels. Without the flag the next call would put it through
    // ScaleY again, and the rows would change with each measuring on a scaled display.
    listFlags |= kHeightsInPixels;
    // As many columns as the rows need, and as fit across; a menu keeps the
    // columns it had unless they no longer fit.
    const int64_t perColumn = std::max<int64_t>(1, areaHeight / rowHeight);
    // Division rounded up: 100 rows at 54 per column give (99 + 54) / 54 = 2 columns. An empty
    // menu needs 0 and ends with at least one column below.
    const int64_t needed = (n - 1 + perColumn) / perColumn;
    // Room for kLabelInset on both sides, 2 + 2, which Paint takes off the row again when it
    // places the label.
    maxW += 4;
    int64_t columns = std::max<int64_t>(columnCount, needed);
    // The width limit is applied last and so wins over the columns the rows ask for. A column
    // wider than the work area makes the quotient 0, which the next line turns into one column.
    columns = std::min<int64_t>(columns, areaWidth / maxW);
    columnCount = columns < 2 ? 1 : int32_t(columns);
    columnWidth = int32_t(std::min<int64_t>(maxW, INT32_MAX / 4));
    // Rounded up again, so that a partly filled last row counts: 101 rows in 2 columns give (2 +
    // 100) / 2 = 51.
    const int64_t rows = (int64_t(columnCount) + n - 1) / columnCount;
    return {std::max(base.x, int32_t(std::min<int64_t>(int64_t(columnWidth) * columnCount, INT32_MAX / 2))),
            std::max(base.y, int32_t(std::min<int64_t>(rows * rowHeight, INT32_MAX / 2)))};
}

YRect YMenu::GetItemRect(int32_t index) const noexcept {
    if (index < 0 || index >= Count() || columnCount < 1) return {};
    const int32_t x = clientRect.x1 + (index % columnCount) * columnWidth;
    const int32_t y = clientRect.y1 + (index / columnCount) * rowHeight;
    return {x, y, x + columnWidth - 1, y + rowHeight - 1};
}

int32_t YMenu::HitTest(YPoint at) const noexcept {
    if (rowHeight < 1 || columnWidth < 1 || columnCount < 1) return -1;
    const int32_t x = at.x - clientRect.x1, y = at.y - clientRect.y1;
    if (x < 0 || y < 0 || at.x > clientRect.x2 || at.y > clientRect.y2) return -1;
    const int32_t column = x / columnWidth;
    // Without this test the space to the right of the last column would count as the first row of
    // the next line.
    if (column >= columnCount) return -1;
    const int64_t index = int64_t(y / rowHeight) * columnCount + column;
    return index < Count() ? int32_t(index) : -1;
}

// --- Current row and submenus ---

void YMenu::SetCurrent(int32_t index) {
    // Moving the pointer within one row changes nothing. A submenu closed with Left therefore
    // stays closed until its row is chosen, Right is pressed, or another row becomes current
    // first.
    if (index == current) return;
    current = index;
    InvalidateControl();
    selectionChanged.Post(YControlRecord{nullptr, this, nullptr});
    OpenItemSubmenu(index);
}

// The step is 1 or -1. With no current row, Down starts at the first row and Up at the last;
// otherwise it wraps, so with 5 rows going up from 0 gives (0 - 1 + 5) % 5 = 4. At most Count()
// rows are tried, which ends the search when all are disabled.
void YMenu::MoveCurrent(int32_t step) {
    const int32_t n = Count();
    int32_t at = current;
    for (int32_t tries = 0; tries < n; ++tries) {
        at = at < 0 ? (step > 0 ? 0 : n - 1) : (at + step + n) % n;
        if ((*items)[at]->enabled) {
            SetCurrent(at);
            return;
        }
    }
}

void YMenu::OpenItemSubmenu(int32_t index) {
    if (index < 0 || index >= Count()) return;
    YListItem* item = (*items)[index];
    // A disabled row, or one without a submenu, passes null, and that closes whatever was open
    // below this menu.
    OpenSubmenu(item->enabled ? dynamic_cast<YMenu*>(item->submenu) : nullptr, index);
}

void YMenu::HideChainBelow() {
    YMenu* root = GetRootMenu();
    const bool wasClosing = root->closingChain;
    root->closingChain = true;
    YMenu* below = openSubmenu;
    openSubmenu = nullptr;
    while (below) {
        // Read before the links are cut, or the walk would end at the first submenu and leave the
        // deeper ones shown.
        YMenu* next = below->openSubmenu;
        below->openSubmenu = nullptr;
        below->parentMenu = nullptr;
        below->HideWindow();
        below = next;
    }
    // The earlier value is put back instead of false: the Left key calls this with the flag
    // already set and still has its own window to hide.
    root->closingChain = wasClosing;
}

void YMenu::HideChain() {
    // Comes first, while parentMenu still leads to the root whose closingChain flag guards the
    // hiding.
    HideChainBelow();
    if (parentMenu && parentMenu->openSubmenu == this) parentMenu->openSubmenu = nullptr;
    parentMenu = nullptr;
    HideWindow();
}

void YMenu::OpenSubmenu(YMenu* submenu, int32_t index) {
    // Asking for the submenu that is already open keeps it as it is, including its current row.
    // The second test keeps a menu from becoming its own child, which would make the chain
    // endless.
    if (submenu == openSubmenu || submenu == this) return;
    HideChainBelow();
    if (!submenu) return;
    openSubmenu = submenu;
    submenu->OpenMenuWindow();
    // Owned by this menu's window, so that the root's modal loop leaves it
    // open to input and it hides with the chain.
    submenu->SetOwnerWindow(this);
    // Style before size before position: the labels are measured in the style, and fitting into
    // the work area needs the final size.
    submenu->CopyStyleFrom(this);
    submenu->ComputeMinimalSize();
    const YRect row = GetItemRect(index);
    // Starts at this window's right edge, level with the row: a window at (100, 50) that is 200
    // wide, with the row at 40, gives (300, 90).
    submenu->SetPositionInWorkArea({position.x + size.x, position.y + row.y1});
    submenu->chosenEntry = nullptr;
    submenu->openSubmenu = nullptr;
    // A submenu object is reused between showings, so it must not open with the row that was
    // current last time.
    submenu->current = -1;
    // Both links have to stand before ShowWindow. If showing moves the focus, CloseOnFocusLoss
    // then finds the submenu in the chain and does not cancel everything.
    submenu->parentMenu = this;
    submenu->ShowWindow();
    // The keyboard stays here until Right moves into the submenu.
    ActivateWindow();
}

// --- Choosing and closing ---

void YMenu::ChooseCurrentItem() {
    if (current < 0 || current >= Count()) return;
    YListItem* item = (*items)[current];
    // A row with a submenu is never a result itself: choosing it only opens the submenu, and its
    // value is not reported.
    if (item->submenu) {
        OpenSubmenu(item->enabled ? dynamic_cast<YMenu*>(item->submenu) : nullptr, current);
        return;
    }
    if (!item->enabled) return;
    YMenu* root = GetRootMenu();
    root->chosenEntry = item;
    item->rowEvent.Post(YControlRecord{nullptr, this, item});
    // Stored before CloseChain, because the owner bar, the close event and ShowModal read the
    // result from the root once it closes.
    root->resultId = item->value;
    root->CloseChain(1);
}

// With an owner bar, the bar is told and this menu does not end itself; any other root closes its
// own window with the result.
void YMenu::CloseChain(int32_t result) {
    HideChainBelow();
    if (ownerBar)
        ownerBar->OnMenuClosed(*this, result);
    else
        CloseWithResult(result);
}

// A control inside a menu, such as the Close button, counts through its root window. Null, meaning
// no known control takes the focus, counts as outside.
bool YMenu::IsInChain(const YControl* control) {
    if (!control) return false;
    const YControl* window = control->GetRoot();
    for (YMenu* menu = GetRootMenu(); menu; menu = menu->openSubmenu)
        if (menu == control || menu == window) return true;
    return false;
}

void YMenu::CloseOnFocusLoss(YControl* gaining) {
    YMenu* root = GetRootMenu();
    // Under an owner bar this never ends the chain, and focus moves within the chain or caused by
    // hiding it are no cancel.
    if (root->ownerBar || root->closingChain || IsInChain(gaining)) return;
    resultId = -1;
    root->resultId = -1;
    root->CloseChain(2);
}

// --- Input ---

bool YMenu::RouteGrabbedPointer(YInputEvent& event) {
    if (YMenuDetail::Contains({}, size, {event.X, event.Y})) return false;
    // The event is relative to this window, so it can be negative: a window at (300, 90) and an
    // event at (-50, 10) mean the screen point (250, 100).
    const YPoint screen{position.x + event.X, position.y + event.Y};
    YMenu* target = nullptr;
    // The loop does not stop at the first hit, so where menus overlap the deepest one, opened
    // last, gets the event.
    for (YMenu* menu = GetRootMenu(); menu; menu = menu->openSubmenu)
        if (menu != this && menu->IsShown() && YMenuDetail::Contains(menu->position, menu->size, screen))
            target = menu;
    if (target) {
        // A copy is changed, so that the caller's event keeps its own coordinates.
        YInputEvent moved = event;
        moved.X = screen.x - target->position.x;
        moved.Y = screen.y - target->position.y;
        target->HandlePointer(moved);
        return true;
    }
    YMenu* root = GetRootMenu();
    if (root->ownerBar)
        if (YControl* bar = root->ownerBar->GetOwnerControl(); bar && bar->GetRoot()) {
            const YPoint origin = YMenuDetail::WindowOrigin(*bar->GetRoot());
            const YPoint local{screen.x - origin.x, screen.y - origin.y};
            if (YMenuDetail::Contains(bar->totalPosition, bar->size, local)) {
                YInputEvent moved = event;
                moved.X = local.x;
                moved.Y = local.y;
                moved.Control = bar;
                bar->OnEvent(moved);
                return true;
            }
        }
    // Outside the chain and the bar only a press cancels; moves and releases there are swallowed
    // without effect.
    if (YMenuDetail::IsPress(event.Type)) {
        resultId = -1;
        root->resultId = -1;
        root->CloseChain(2);
    }
    return true;
}

int32_t YMenu::HandlePointer(YInputEvent& event) {
    const int32_t at = HitTest({event.X, event.Y});
    switch (event.Type) {
    case kMouseMove:
        // Over a disabled row or empty space the current row stays, and with it an open submenu.
        if (at >= 0 && (*items)[at]->enabled) SetCurrent(at);
        return 1;
    case kLeftUp:
        if (at >= 0 && (*items)[at]->enabled) {
            // Choosing works on the current row, which may still be another one if no move came
            // before the release.
            SetCurrent(at);
            ChooseCurrentItem();
        }
        return 1;
    default:
        // A press only aims; the release chooses.
        return 1;
    }
}

int32_t YMenu::OnEvent(YInputEvent& event) {
    if (YMenuDetail::IsPointerEvent(event.Type)) return RouteGrabbedPointer(event) ? 1 : HandlePointer(event);
    switch (event.Type) {
    case kKeyDown:
        switch (event.KeyCode) {
        case YMenuDetail::kVkUp:
            MoveCurrent(-1);
            return 1;
        case YMenuDetail::kVkDown:
            MoveCurrent(1);
            return 1;
        case YMenuDetail::kVkReturn:
        case YMenuDetail::kVkSpace:
            ChooseCurrentItem();
            return 1;
        case YMenuDetail::kVkEscape: {
            resultId = -1;
            YMenu* root = GetRootMenu();
            root->resultId = -1;
            root->CloseChain(2);
            return 1;
        }
        case YMenuDetail::kVkLeft:
            if (YMenu* parent = parentMenu) {
                YMenu* root = GetRootMenu();
                const bool wasClosing = root->closingChain;
                // Marks the focus change from this menu to its parent as part of hiding, so that
                // it does not cancel the chain.
                root->closingChain = true;
                parent->ActivateWindow();
                parent->openSubmenu = nullptr;
                // Needs parentMenu to find the root, so the link to the parent is cleared only
                // afterwards.
                HideChainBelow();
                parentMenu = nullptr;
                HideWindow();
                root->closingChain = wasClosing;
            } else if (ownerBar) {
                ownerBar->OnMenuKey(event);
            }
            return 1;
        case YMenuDetail::kVkRight:
            if (current >= 0 && current < Count() && (*items)[current]->submenu) {
                OpenItemSubmenu(current);
                // Rows reached with Up and Down open their submenu but keep the keyboard here;
                // this is the step that moves it. The pointer stays null when the row is disabled.
                if (openSubmenu) openSubmenu->ActivateWindow();
            } else if (!parentMenu && ownerBar) {
                ownerBar->OnMenuKey(event);
            }
            return 1;
        default:
            break;
        }
        break;
    // The releases of keys handled on the press are taken here too, so that the base list does not
    // act on them.
    case kKeyUp:
        switch (event.KeyCode) {
        case YMenuDetail::kVkReturn:
        case YMenuDetail::kVkEscape:
        case YMenuDetail::kVkSpace:
        case YMenuDetail::kVkLeft:
        case YMenuDetail::kVkRight:
            return 1;
        default:
            break;
        }
        break;
    case kWindowActivated:
        // The grab brings the pointer here wherever it is, so that a click
        // anywhere else closes the chain even where no focus moves.
        if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) system->SetCapture(*this, true);
        break;
    case kFocusChange:
        if (!event.FocusGained) {
            // A menu that already has its result is not closed a second time when hiding it takes
            // the focus away.
            if (modalResult == 0 && Has(YControlFlag::CloseOnDeactivate) && IsShown())
                CloseOnFocusLoss(event.FocusPeer);
            return 1;
        }
        break;
    default:
        break;
    }
    return YListBox::OnEvent(event);
}

int32_t YMenu::GetMouseCursor(YPoint at, const YBitmap*& custom) {
    custom = nullptr;
    return HitTest(at) >= 0 ? YMenuDetail::kCursorLink : YMenuDetail::kCursorNo;
}

void YMenu::PrepareAtCursor() {
    OpenMenuWindow();
    const YPoint p = Has(YControlFlag::HasNativeWindow) ? GetCursorScreenPosition() : YPoint{};
    // Placed twice: first to reach the pointer's monitor, whose work area limits the size, then
    // again with the final size so that the whole menu fits.
    SetPositionInWorkArea(p);
    ComputeMinimalSize();
    SetPositionInWorkArea(p);
    chosenEntry = nullptr;
    resultId = -1;
    openSubmenu = nullptr;
    parentMenu = nullptr;
    // Run this way, the menu has to end itself; a bar left from an earlier use would make
    // CloseChain report there instead.
    ownerBar = nullptr;
    current = -1;
}

int32_t YMenu::ShowModal() {
    PrepareAtCursor();
    YListBox::ShowModal();
    // The base's return value is not used. PrepareAtCursor reset resultId to -1, so any other
    // value now means a row was chosen.
    return resultId != -1 ? 1 : 2;
}

void YMenu::ShowModeless() {
    PrepareAtCursor();
    YListBox::ShowModeless();
}

// --- Painting ---

void YMenu::Paint(YDrawer& drawer) {
    const YPoint shown = GetEffectiveSize();
    // The face and frame hold the rows and the bottom row.
    const YRect r{0, 0, shown.x - 1, shown.y - 1};
    const uint32_t text = GetStyleInstance().GetColor(0, *this, 0);
    // A textured style painted the menu's element with the decoration and
    // paints the rows' highlight and check marks.
    auto* textured = dynamic_cast<YTexturedStyle*>(&GetStyleInstance());
    // Keeps the text's colour and makes it translucent: 0xFFE0E0E0 becomes 0x60E0E0E0. Only the
    // separators use it then, since the frame is drawn for plain styles alone.
    const uint32_t line = textured ? (text & 0x00FFFFFFu) | 0x60000000u : YMenuDetail::kFrameColour;
    if (!textured) {
        drawer.FillRectangle(r, YMenuDetail::IsLight(text) ? YMenuDetail::kDarkFace : YMenuDetail::kLightFace,
                             YMixingMode::Copy);
        drawer.FillRectangle({r.x1, r.y1, r.x2, r.y1}, line, YMixingMode::Copy);
        drawer.FillRectangle({r.x1, r.y2, r.x2, r.y2}, line, YMixingMode::Copy);
        drawer.FillRectangle({r.x1, r.y1, r.x1, r.y2}, line, YMixingMode::Copy);
        drawer.FillRectangle({r.x2, r.y1, r.x2, r.y2}, line, YMixingMode::Copy);
    }
    const int32_t mark = MarkColumnWidth();
    for (int32_t i = 0; i < Count(); ++i) {
        YListItem* item = (*items)[i];
        YRect row = GetItemRect(i);
        if (IsSeparator(i)) {
            const int32_t y = (row.y1 + row.y2) / 2;
            drawer.FillRectangle({row.x1 + 4, y, row.x2 - 4, y}, line, YMixingMode::AlphaBlend);
            continue;
        }
        if (textured)
            textured->PaintItemBackground(*this, drawer, row, item->enabled ? 0x04 : 0x00, i == current);
        else if (i == current)
            drawer.FillRectangle(row, YMenuDetail::kCurrent, YMixingMode::Copy);
        const uint8_t alpha = item->enabled ? 255 : 128;
        if (mark > 0) {
            // With the row ending at 199 and a mark column of 18, the triangle runs from 187 to
            // its tip at 193, half the gap on either side.
            if (item->submenu) {
                // A small right-pointing triangle in the mark column.
                const int32_t cy = (row.y1 + row.y2) / 2, x = row.x2 - mark + submenuMarkGap / 2;
                drawer.FillTriangle({x, cy - 4}, {x, cy + 4}, {x + YMenuDetail::kMarkWidth, cy},
                                    (text & 0x00FFFFFFu) | (uint32_t(alpha) << 24), YMixingMode::AlphaBlend);
            }
            // Taken off on rows without a submenu as well, so that labels end alike. The highlight
            // was painted before, across the full width.
            row.x2 -= mark;
        }
        const int32_t checks = CheckColumnWidth();
        // Centred on the row's middle: for rows 0 to 19 and a box of 13 the middle is 9, the top 9
        // - 6 = 3 and the bottom 3 + 12 = 15.
        const YRect checkBox{row.x1 + checkBoxMargin, (row.y1 + row.y2) / 2 - checkBoxSize / 2,
                             row.x1 + checkBoxMargin + checkBoxSize - 1,
                             (row.y1 + row.y2) / 2 - checkBoxSize / 2 + checkBoxSize - 1};
        if (checks > 0 && item->checkState != 0 && textured) {
            textured->PaintCheckIcon(*this, drawer, item->checkState, checkBox);
        } else if (checks > 0 && item->checkState != 0) {
            // A check mark: two strokes of a tick in the check column.
            const int32_t cx = checkBox.x1, cy = (row.y1 + row.y2) / 2;
            // With cx 10 and cy 20 the short stroke falls from (10, 20) to (12, 22), and the long
            // one climbs from (13, 21) to (18, 16).
            for (int32_t k = 0; k < 3; ++k)
                drawer.FillRectangle({cx + k, cy + k, cx + k + 1, cy + k + 1}, text, YMixingMode::Copy);
            for (int32_t k = 0; k < 6; ++k)
                drawer.FillRectangle({cx + 3 + k, cy + 1 - k, cx + 4 + k, cy + 2 - k}, text,
                                     YMixingMode::Copy);
        }
        const YRect labelBox{row.x1 + checks + YMenuDetail::kLabelInset, row.y1 + 1,
                             row.x2 - YMenuDetail::kLabelInset, row.y2 - 1};
        const YRect saved = drawer.GetClipRect();
        // The overlap with the existing clip, so that a label neither leaves its box nor paints
        // where the caller has clipped. The old clip is restored after each row.
        drawer.SetClipRect({std::max(labelBox.x1, saved.x1), std::max(labelBox.y1, saved.y1),
                            std::min(labelBox.x2, saved.x2), std::min(labelBox.y2, saved.y2)});
        // A rich-text row takes its colour from the drawer: a disabled row
        // paints in the disabled state, which dims it.
        const uint8_t savedState = drawer.GetState();
        if (!item->enabled) drawer.SetState(uint8_t(savedState & ~0x01));
        YLabelContent::WritableOf(item->label).Paint(drawer, labelBox, nullptr, alpha);
        drawer.SetState(savedState);
        drawer.SetClipRect(saved);
    }
}

// --- Help menu ---

int32_t ShowHelpMenuAtPointer(YControl& control) {
    // The menu lives on the stack, which works because ShowModal returns only once the menu has
    // ended; resultId is read before it is destroyed.
    YMenu menu(&control, YString::Static("HelpMenu"));
    menu.AddItem(YListItem::FromTextAndIcon(YString::Static("Help"),
                                            FindStandardIcon(YString::Static("help")), 2, false));
    return menu.ShowModal() == 1 ? int32_t(menu.resultId) : -1;
}

// --- Menu provider ---

YMenuProvider::YMenuProvider() {
    sweep.ConnectMethod(this, &YMenuProvider::SweepRetired);
}

YMenuProvider::~YMenuProvider() {
    delete menu;
    for (YMenu* old : retired) delete old;
}

void YMenuProvider::ShowMenu(YControlRecord* trigger) {
    ShowMenuFor(trigger ? trigger->control : nullptr);
}

void YMenuProvider::ShowMenuFor(YControl* from) {
    sender = from;
    // Built before the old menu is deleted, so that a throwing constructor leaves the member
    // pointing at a live menu.
    auto* fresh = new YMenu(from, YString::Static("Menu"));
    delete menu;
    menu = fresh;
    FillMenu(*menu);
    // A menu left empty is not shown and reports no result. It stays in the member until the next
    // showing or the destructor deletes it.
    if (menu->Count() == 0) return;
    menu->controlEvents[YControl::kCloseEvent].ConnectMethod(this, &YMenuProvider::OnMenuClosed);
    menu->ShowModeless();
}

void YMenuProvider::OnMenuClosed(YControlRecord* record) {
    YMenu* closed = menu;
    // Only the close of the menu now held is reported; events from any other control are ignored.
    if (!closed || !record || record->control != closed) return;
    OnMenuResult(*closed, int32_t(closed->resultId), sender);
    // Deleting it here would destroy the event that is calling us.
    if (menu == closed) {
        // The retired list owns the closed menu from here on. Were the member kept, the next
        // showing or the destructor would delete it a second time.
        menu = nullptr;
        retired.Add(closed);
        sweep.Post(YControlRecord{nullptr, nullptr, nullptr});
    }
}

void YMenuProvider::SweepRetired(YControlRecord*) {
    while (retired.Count() > 0) {
        YMenu* old = retired[retired.Count() - 1];
        // Taken off the list before it is deleted, so that the list never holds a pointer to a
        // destroyed menu.
        retired.RemoveAt(retired.Count() - 1, false);
        delete old;
    }
}
