/*
 * Runs a horizontal menu bar: its entries, their sizes, painting, pointer and key handling.
 * Arrange measures the labels, GetEntryRect turns the stored widths and the style's margins into
 * spans, and hit testing, painting and menu placement build on those spans. Input arrives in
 * OnEvent and goes mostly through SelectEntry, which closes the old menu, moves the highlight and,
 * in menu mode, opens the new menu. An open menu answers through OnMenuKey and OnMenuClosed. A
 * link object in the menu's service table lets entry and menu be destroyed in either order.
 */
#include "gui/controls/YMenuBar.h"

#include <algorithm>
#include <memory>

#include "graphics/YDrawer.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YControlConstants.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStandardIcons.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindowSystem.h"
#include "gui/style/YTexturedStyle.h"
#include "io/xml/YXMLItem.h"

namespace YMenuBarDetail {

constexpr uint32_t kLinkTag = MakeServiceTag("YbIC");
constexpr int32_t kMetricLeft = 15, kMetricRight = 16, kMetricOverlap = 17;
constexpr int32_t kVkReturn = 13, kVkLeft = 37, kVkRight = 39;
constexpr int32_t kCursorLink = 4;
// Plain faces where no textured style paints menu bar entries.
constexpr uint32_t kDarkFace = 0xFF2A303A, kLightFace = 0xFFE4E4E4, kCurrent = 0xFF3070C0u;

int32_t IconNumber(const YString& name) {
    return std::max(FindStandardIcon(name), 0);
}

// The cursor is asked for twice, in screen and in client coordinates, and the difference is the
// window's client origin: screen (500, 300) and client (120, 40) give (380, 260). Without a window
// system the window's own position stands in.
YPoint WindowOrigin(YControl& window) {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    if (!system) return window.position;
    const YPoint screen = system->GetCursorScreenPos(), client = system->GetCursorClientPos(window);
    return {screen.x - client.x, screen.y - client.y};
}

} // namespace YMenuBarDetail

// Lives in the menu's service table: the menu's destruction clears the
// entry's pointer to it.
class YMenuBarLink : public YControlService {
public:
    explicit YMenuBarLink(YMenuBarEntry& entry) : entry(&entry) {}
    ~YMenuBarLink() override {
        if (entry) entry->menu = nullptr;
    }
    YMenuBarEntry* entry;
};

YMenuBarEntry::YMenuBarEntry(const YLabelRef& entryLabel, YMenu* entryMenu, bool ownsMenu, bool enabled)
    : label(entryLabel), flags(uint8_t((ownsMenu ? kOwnsMenu : 0) | (enabled ? kEnabled : 0))),
      menu(entryMenu) {
    if (menu && !menu->InsertService(YMenuBarDetail::kLinkTag, 2, new YMenuBarLink(*this))) {
        // The table is full: the entry cannot hear of the menu's end, so it
        // must own it to stay safe.
        flags |= kOwnsMenu;
    }
}

YMenuBarEntry::~YMenuBarEntry() {
    // A copy is taken because deleting the menu destroys the link, whose destructor sets this
    // entry's menu to null.
    YMenu* gone = menu;
    if (!gone) return;
    if (flags & kOwnsMenu) {
        delete gone;
    } else {
        // The link is cut off from the entry before it is removed, so that its destructor does not
        // write to an entry being destroyed.
        if (auto* link = static_cast<YMenuBarLink*>(gone->FindService(YMenuBarDetail::kLinkTag)))
            link->entry = nullptr;
        gone->RemoveService(YMenuBarDetail::kLinkTag);
    }
}

YMenuBar::YMenuBar(YControl* parent, const YString& barId) : YControl(parent, barId) {
    controlType = 24;
    layoutRatio.y = 0;
}

YMenuBar::~YMenuBar() {
    for (YMenuBarEntry* entry : entries) delete entry;
}

void YMenuBar::AddEntry(YMenuBarEntry* entry) {
    entries.Add(entry);
    InvalidateMinimalSize();
}

void YMenuBar::ReadAttributes(YXMLItem& element) {
    YControl::ReadAttributes(element);
    for (YXMLItem* child = element.GetFirstSubItem(); child; child = child->GetNext()) {
        if (child->GetName() != "item") continue;
        bool nested = false;
        for (YXMLItem* sub = child->GetFirstSubItem(); sub && !nested; sub = sub->GetNext())
            nested = sub->GetName() == "item";
        // Held here until the entry takes it: a bad attribute further down
        // throws out of the reading.
        std::unique_ptr<YMenu> menu;
        if (nested) {
            menu = std::make_unique<YMenu>(this, YString());
            menu->ReadAttributes(*child);
        }
        YLabelRef label(YString(), YControlConstants::kSingleLineText);
        label.ReadAttributes(*child, YMenuBarDetail::IconNumber);
        AddEntry(new YMenuBarEntry(label, menu.release(), true, true));
    }
}

// Counts a negative metric as 0, so that margins cannot narrow an entry and the overlap cannot
// push entries apart.
int32_t YMenuBar::Metric(int32_t index) {
    return std::max(0, GetStyleInstance().GetMetric(index));
}

// Stores each label's width without margins. The height is the larger of the label's own and the
// one given: a label 18 high becomes 30 when 30 is available, and stays 18 when GetPreferredSize
// passes 0.
void YMenuBar::MeasureEntries(int32_t availableHeight) {
    PaintContextDrawer measuring(nullptr, this, {}, 0, 0);
    for (YMenuBarEntry* entry : entries) {
        int32_t w = 0, h = 0;
        YLabelContent::WritableOf(entry->label).Measure(measuring, w, h);
        entry->width = std::max(0, w);
        entry->height = std::max(0, std::max(h, availableHeight));
    }
}

YPoint YMenuBar::GetPreferredSize() {
    if (entries.Count() == 0) return {};
    MeasureEntries(0);
    const int64_t l = Metric(YMenuBarDetail::kMetricLeft), r = Metric(YMenuBarDetail::kMetricRight),
                  o = Metric(YMenuBarDetail::kMetricOverlap);
    // The sum runs in 64 bits and is clamped only at the end. With margins of 8 and 8, an overlap
    // of 3 and labels 40 and 60 wide it is 56 + 76 - 3 = 129.
    int64_t width = 0;
    int32_t height = 0;
    for (YMenuBarEntry* entry : entries) {
        width += l + r + entry->width;
        height = std::max(height, entry->height);
    }
    width -= (entries.Count() - 1) * o;
    return {int32_t(std::clamp<int64_t>(width, 0, INT32_MAX / 2)), height};
}

void YMenuBar::Arrange() {
    YControl::Arrange();
    MeasureEntries(int32_t(std::max<int64_t>(0, clientRect.Height())));
}

YRect YMenuBar::GetEntryRect(int32_t index) const noexcept {
    if (index < 0 || index >= entries.Count()) return {};
    auto* self = const_cast<YMenuBar*>(this);
    const int32_t l = self->Metric(YMenuBarDetail::kMetricLeft),
                  r = self->Metric(YMenuBarDetail::kMetricRight),
                  o = self->Metric(YMenuBarDetail::kMetricOverlap);
    // Each earlier entry advances x by its full width less the overlap, and the right end is
    // inclusive. With margins of 8 and 8, an overlap of 3 and labels 40 and 60 wide, starting at x
    // = 0, the spans are 0..55 and 53..128.
    int64_t x = clientRect.x1;
    for (int32_t i = 0; i < index; ++i) x += l + r + entries[i]->width - o;
    const int64_t end = x + l + r + entries[index]->width - 1;
    return {int32_t(x), clientRect.y1, int32_t(end), clientRect.y2};
}

int32_t YMenuBar::EntryAtPoint(int32_t x, int32_t y) const noexcept {
    if (y < clientRect.y1 || y > clientRect.y2) return -1;
    for (int32_t i = 0; i < entries.Count(); ++i) {
        const YRect box = GetEntryRect(i);
        if (x >= box.x1 && x <= box.x2) return i;
    }
    return -1;
}

void YMenuBar::CloseCurrentMenu() {
    if (currentEntry < 0 || currentEntry >= entries.Count()) return;
    YMenuBarEntry* entry = entries[currentEntry];
    if (entry->IsEnabled() && entry->GetMenu()) entry->GetMenu()->HideChain();
}

void YMenuBar::SelectEntry(int32_t index) {
    // Must come before currentEntry changes, as it hides the menu of the entry that is current
    // now. In menu mode, selecting the current entry again skips this and goes straight on to
    // OpenEntryMenu.
    if (index != currentEntry || !menuMode) CloseCurrentMenu();
    if (index != currentEntry) {
        currentEntry = index;
        InvalidateControl();
        controlEvents[kChangeEvent].Post(YControlRecord{nullptr, this, nullptr});
    }
    OpenEntryMenu(index);
}

void YMenuBar::OpenEntryMenu(int32_t index) {
    if (!menuMode || index < 0 || index >= entries.Count()) return;
    YMenuBarEntry* entry = entries[index];
    YMenu* menu = entry->GetMenu();
    if (!entry->IsEnabled() || !menu) return;
    menu->OpenMenuWindow();
    menu->ComputeMinimalSize();
    // The menu goes directly below the bar, with its left edge at the entry's: window origin (380,
    // 260), a bar at (0, 30) with a height of 24 and an entry starting at 53 give (433, 314).
    const YPoint origin = GetRoot() ? YMenuBarDetail::WindowOrigin(*GetRoot()) : YPoint{};
    menu->SetPositionInWorkArea(
        {origin.x + totalPosition.x + GetEntryRect(index).x1, origin.y + totalPosition.y + size.y});
    // What an earlier showing left behind is cleared, so that OnMenuClosed does not report an old
    // choice.
    menu->chosenEntry = nullptr;
    menu->resultId = -1;
    menu->parentMenu = nullptr;
    menu->ownerBar = this;
    menu->ShowWindow();
    menu->RepaintNow();
}

void YMenuBar::OnMenuClosed(YMenu& menu, int32_t result) {
    closingMenu = true;
    // Menu mode ends before SelectEntry is called, which therefore only keeps or drops the
    // highlight and does not open a menu again.
    menuMode = false;
    if (result == 2) {
        SelectEntry(currentEntry);
    } else {
        entryChosen.Post(YMenuBarChoice{nullptr, this, nullptr, &menu, menu.chosenEntry});
        SelectEntry(-1);
    }
    // closingMenu is still set here, so focus and pointer events that arrive during the activation
    // do not drop the highlight.
    ActivateWindow();
    closingMenu = false;
}

// Keys handed over by a menu are handled as the bar's own; in menu mode Left and Right thus switch
// to the neighbouring entry's menu.
void YMenuBar::OnMenuKey(YInputEvent& key) {
    OnEvent(key);
}

int32_t YMenuBar::OnEvent(YInputEvent& event) {
    const int32_t n = entries.Count();
    switch (event.Type) {
    case kLeftDown:
    case kMouseMove: {
        // The toggle comes before the hit test, so pressing the entry whose menu is open turns
        // menu mode off, and SelectEntry then closes that menu and opens none.
        if (event.Type == kLeftDown) menuMode = !menuMode;
        // The middle of the client area stands in for the pointer's y, so only x decides which
        // entry is meant.
        const int32_t at = EntryAtPoint(event.X - totalPosition.x, (clientRect.y1 + clientRect.y2) / 2);
        if (event.Type == kLeftDown && at >= 0 && !entries[at]->GetMenu()) {
            if (entries[at]->IsEnabled()) {
                entries[at]->chosen.Post(YControlRecord{nullptr, this, entries[at]});
                entryChosen.Post(YMenuBarChoice{nullptr, this, nullptr, nullptr, entries[at]});
            }
            SelectEntry(-1);
            menuMode = false;
        } else {
            SelectEntry(at);
        }
        return 1;
    }
    case kMouseLeave:
        if (!HasFocus() && !menuMode && !closingMenu) SelectEntry(-1);
        break;
    case kKeyDown:
        switch (event.KeyCode) {
        case YMenuBarDetail::kVkReturn:
            menuMode = true;
            OpenEntryMenu(currentEntry);
            return 1;
        case YMenuBarDetail::kVkRight:
            // The ends do not wrap: from the last entry Right stays there, and from -1 it goes to
            // entry 0.
            if (n > 0) SelectEntry(std::max(0, std::min(currentEntry + 1, n - 1)));
            return 1;
        case YMenuBarDetail::kVkLeft:
            if (n > 0) SelectEntry(std::max(0, std::min(currentEntry - 1, n - 1)));
            return 1;
        default:
            break;
        }
        break;
    case kKeyUp:
        // The releases are consumed like the presses, so the base class does not see a release
        // whose press it never got.
        if (event.KeyCode == YMenuBarDetail::kVkReturn || event.KeyCode == YMenuBarDetail::kVkLeft ||
            event.KeyCode == YMenuBarDetail::kVkRight)
            return 1;
        break;
    case kFocusIn:
        if (currentEntry < 0 && n > 0) SelectEntry(0);
        break;
    case kFocusOut:
        // The bar's own menu taking the window focus leaves the bar as it is.
        if (!menuMode && !closingMenu) SelectEntry(-1);
        break;
    default:
        break;
    }
    return YControl::OnEvent(event);
}

int32_t YMenuBar::GetMouseCursor(YPoint at, const YBitmap*& custom) {
    const int32_t index = EntryAtPoint(at.x, at.y);
    if (index >= 0 && entries[index]->IsEnabled()) {
        custom = nullptr;
        return YMenuBarDetail::kCursorLink;
    }
    return YControl::GetMouseCursor(at, custom);
}

void YMenuBar::Paint(YDrawer& drawer) {
    if (entries.Count() == 0) return;
    const uint32_t text = GetStyleInstance().GetColor(0, *this, 0);
    // The brightest channel of the text colour picks a face that contrasts with it: 0xFF202020 has
    // 32 and gets the light face, 0xFFE0E0E0 has 224 and gets the dark one.
    const bool light = std::max({(text >> 16) & 0xFFu, (text >> 8) & 0xFFu, text & 0xFFu}) >= 128;
    const YPoint shown = GetEffectiveSize();
    // A textured style painted the bar with the decoration and paints its entries.
    auto* textured = dynamic_cast<YTexturedStyle*>(&GetStyleInstance());
    if (!textured)
        drawer.FillRectangle({0, 0, shown.x - 1, shown.y - 1},
                             light ? YMenuBarDetail::kDarkFace : YMenuBarDetail::kLightFace,
                             YMixingMode::Copy);
    const int32_t l = Metric(YMenuBarDetail::kMetricLeft), r = Metric(YMenuBarDetail::kMetricRight);
    const bool barEnabled = GetEffectiveEnabled() & 0x01;
    const YRect clip = drawer.GetClipRect();
    // The current entry last, so that it lies on top where entries overlap.
    const auto paintEntry = [&](int32_t i) {
        const YRect box = GetEntryRect(i);
        const YRect whole{box.x1, 0, box.x2, shown.y - 1};
        if (whole.x2 < clip.x1 || whole.x1 > clip.x2) return;
        const bool enabled = barEnabled && entries[i]->IsEnabled();
        if (textured)
            textured->PaintMenuBarItem(*this, drawer, whole, i == currentEntry, enabled);
        else if (i == currentEntry)
            drawer.FillRectangle(whole, YMenuBarDetail::kCurrent, YMixingMode::Copy);
        const uint8_t alpha = enabled ? 255 : 128;
        // The margins taken off here are those added in GetEntryRect: a box 0..55 with margins of
        // 8 leaves 8..47, the 40 pixels the label was measured at.
        YLabelContent::WritableOf(entries[i]->label)
            .Paint(drawer, {box.x1 + l, box.y1, box.x2 - r, box.y2}, nullptr, alpha);
    };
    for (int32_t i = 0; i < entries.Count(); ++i)
        if (i != currentEntry) paintEntry(i);
    if (currentEntry >= 0 && currentEntry < entries.Count()) paintEntry(currentEntry);
}
