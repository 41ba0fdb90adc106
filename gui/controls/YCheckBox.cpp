/*
 * Implements a check box with two or three states and the group that makes boxes exclusive. User
 * input arrives in OnEvent and changes the state through Toggle or ResetToDefault, which repaint,
 * update the group and report the change; SetState does the same without reporting. Group and
 * boxes point at each other, and both destructors undo the links, so either may go first. Size and
 * painting depend on whether the style draws the box itself.
 */
#include "gui/controls/YCheckBox.h"

#include <algorithm>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "graphics/YDrawer.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/YMenu.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YStandardIcons.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindows.h"
#include "gui/style/YTexturedStyle.h"

namespace {

namespace yc = YControlConstants;

constexpr int32_t kBoxSide = 14;
constexpr int32_t kBoxGap = 6;

} // namespace

// --- Group ---

YCheckBoxGroup::~YCheckBoxGroup() {
    Clear();
}

// The first selected box wins: with a selection present the newcomer is set to 0, even if it was
// on. Otherwise a box that is on becomes the selection. Adding a box twice has no effect, and one
// from another group leaves that group first.
void YCheckBoxGroup::Add(YCheckBox& box) {
    if (box.group == this) return;
    if (box.group) box.group->Remove(box);
    items.push_back(&box);
    box.group = this;
    if (selected) {
        box.state.Set(0);
        box.InvalidateControl();
    } else if (box.GetState() != 0) {
        selected = &box;
    }
}

// The box keeps its state, and no other member is selected in its place.
void YCheckBoxGroup::Remove(YCheckBox& box) noexcept {
    std::erase(items, &box);
    if (selected == &box) selected = nullptr;
    if (box.group == this) box.group = nullptr;
}

void YCheckBoxGroup::Clear() noexcept {
    for (YCheckBox* box : items) box->group = nullptr;
    items.clear();
    selected = nullptr;
}

// --- Check box ---

int8_t YCheckBox::Normalize(int32_t value) noexcept {
    if (value < 0) return 1;
    return int8_t(std::min(value, 2));
}

YCheckBox::YCheckBox(YControl* parent, const YString& controlId, const YLabelRef& text,
                     const YValueLink<int8_t>& link)
    : YStaticBase(parent, controlId, text), state(link) {
    controlType = 10;
    layoutRatio.y = 0;
    textAlpha = yc::kStaticTextAlpha;
    Set(YControlFlag::RepaintOnPress);
    Clear(YControlFlag::StyleBit01);
    // Writes the cleaned value back through the link. What the link holds at this moment also
    // becomes the default.
    state.Set(Normalize(state.Get()));
    defaultState = state.Get();
}

YCheckBox::~YCheckBox() {
    if (group) group->Remove(*this);
}

void YCheckBox::SetState(int32_t value) {
    const int8_t next = Normalize(value);
    const int8_t before = state.Get();
    // Stored before the comparison; an unchanged value skips the repaint and the group update.
    state.Set(next);
    if (before == next) return;
    InvalidateControl();
    UpdateGroup();
}

void YCheckBox::SetStateLink(const YValueLink<int8_t>& link) {
    if (!state.Bind(link)) return;
    // A shared char may hold anything its owner wrote.
    if (state.Get() != Normalize(state.Get())) state.Set(Normalize(state.Get()));
    InvalidateControl();
    UpdateGroup();
}

// Makes this box the selected one whatever its state was: it ends at 1 and the others at 0.
// Clicking a selected member therefore first gives 0 and then 1 again here, so a click cannot
// switch it off.
void YCheckBox::UpdateGroup() {
    if (!group) return;
    for (YCheckBox* member : group->items) {
        const int8_t target = member == this ? 1 : 0;
        if (member->state.Get() == target) continue;
        member->state.Set(target);
        member->InvalidateControl();
    }
    group->selected = this;
}

void YCheckBox::Toggle() {
    const int32_t before = GetState();
    // Three states run 0, 1, 2 and back to 0. With two states anything but 0 goes to 0.
    const int32_t next = (kindFlags & kThreeState) ? (before + 1) % 3 : before == 0 ? 1 : 0;
    state.Set(int8_t(next));
    if (next != before) {
        InvalidateControl();
        UpdateGroup();
    }
    // Runs after the group is settled, so handlers see the final states.
    ExecuteOnChange(*this);
}

// An event means a right click, which opens the menu unless the settings let it reset directly. A
// null event skips that question; ShowMenu passes null so that its choice does not open the menu
// again. Returns true only if a reset was carried out.
bool YCheckBox::ResetToDefault(YInputEvent* event) {
    if (event && !YWindows::GetGlobalSettings().RightClickResets(event->Modifiers)) {
        ShowMenu();
        return false;
    }
    if (GetState() == defaultState) return false;
    state.Set(int8_t(defaultState));
    InvalidateControl();
    UpdateGroup();
    ExecuteOnChange(*this);
    return true;
}

// Throws for a state outside 0 to 2, since it indexes the arrays. No value means that no image was
// set and the box has to be drawn.
std::optional<YLabelRef> YCheckBox::GetStateImage(int32_t forState) const {
    if (forState < 0 || forState > 2) ThrowYException(YString("Invalid checkbox state to get image to."));
    if (!imagePresent[forState]) return std::nullopt;
    return images[forState];
}

void YCheckBox::ReadAttributes(YXMLItem& element) {
    YStaticBase::ReadAttributes(element);
    if (const YVariant* v = YAttributeAccess::Find(element, "threestate"))
        kindFlags = v->GetBool() ? uint8_t(kindFlags | kThreeState) : uint8_t(kindFlags & ~kThreeState);
    if (const YVariant* v = YAttributeAccess::Find(element, "default")) defaultState = v->GetBool() ? 1 : 0;
    // Read as a bool, so an element can set 0 or 1 but not the third state.
    if (const YVariant* v = YAttributeAccess::Find(element, "check")) SetState(v->GetBool() ? 1 : 0);
    if (const YVariant* v = YAttributeAccess::Find(element, "radiobutton"))
        kindFlags = v->GetBool() ? uint8_t(kindFlags | kRadioLook) : uint8_t(kindFlags & ~kRadioLook);
}

int32_t YCheckBox::OnEvent(YInputEvent& event) {
    switch (event.Type) {
    case kLeftDown: {
        const YPoint at{event.X - totalPosition.x, event.Y - totalPosition.y};
        const YPoint extent = GetEffectiveSize();
        // Toggles on the press, not on the release. A press outside the bounds is consumed without
        // a change.
        if (at.x >= 0 && at.y >= 0 && at.x < extent.x && at.y < extent.y) Toggle();
        return 1;
    }
    case kRightUp:
        ResetToDefault(&event);
        return 1;
    case kKeyDown:
        if (event.KeyCode != yc::kKeyEnter) break;
        Toggle();
        return 1;
    case kKeyUp:
        if (event.KeyCode != yc::kKeyEnter) break;
        // The Enter key-down already toggled; its key-up is consumed so that the base class does
        // not handle it.
        return 1;
    default:
        break;
    }
    return YStaticBase::OnEvent(event);
}

int32_t YCheckBox::GetMouseCursor(YPoint, const YBitmap*&) {
    return yc::kCursorLink;
}

bool YCheckBox::WriteWindowState(YXMLItem& element) {
    YStaticBase::WriteWindowState(element);
    YVariant value;
    // Written as a number so that state 2 survives.
    value.SetInt(GetState());
    element.SetAttribute(YHashedString("check"), value);
    return true;
}

void YCheckBox::RestoreWindowState(YXMLItem& element) {
    YStaticBase::RestoreWindowState(element);
    const YVariant* v = YAttributeAccess::Find(element, "check");
    // A saved state may come from anywhere: only 0, 1 and 2 are states.
    state.Set(v ? Normalize(v->GetInt()) : Normalize(defaultState));
}

void YCheckBox::RestoreDefaultState() {
    YStaticBase::RestoreDefaultState();
    state.Set(Normalize(defaultState));
}

int32_t YCheckBox::BoxSide() const {
    return const_cast<YCheckBox*>(this)->GetStyleInstance().ScaleY(kBoxSide);
}

// Decides both the preferred size and the painting.
bool YCheckBox::StylePaintsBox() const {
    return dynamic_cast<const YTexturedStyle*>(&GetStyleInstance()) != nullptr;
}

// With unscaled sizes, a label of 80 by 12 becomes 80 + 14 + 6 = 100 wide and 14 high. An empty
// label gets no gap and stays 14 wide. Only directions that size automatically are enlarged.
YPoint YCheckBox::GetPreferredSize() {
    YPoint size = YStaticBase::GetPreferredSize();
    // The style's borders hold its box beside the label.
    if (StylePaintsBox()) return size;
    const int32_t side = BoxSide();
    const int32_t gap = GetStyleInstance().ScaleX(kBoxGap);
    if (autoSize & kAutoWidth) size.x += side + (size.x > 0 ? gap : 0);
    if (autoSize & kAutoHeight) size.y = std::max(size.y, side);
    return size;
}

void YCheckBox::PaintBox(YDrawer& drawer, const YRect& box, uint8_t paintState) {
    const uint32_t ink = drawer.GetColor(1);
    // Membership of a group is enough for the round look.
    const bool radio = group || (kindFlags & kRadioLook);
    const int32_t side = box.x2 - box.x1 + 1;
    const int32_t radius = radio ? side / 2 : 2;
    drawer.FillRoundRectangle(box, radius, yc::WithAlpha(ink, paintState & 0x04 ? 0x40 : 0x24),
                              YMixingMode::AlphaBlend);
    if (!radio) drawer.Rectangle(box, yc::WithAlpha(ink, 0x90), YMixingMode::AlphaBlend);
    const int32_t current = GetState();
    if (current == 0) return;
    // For a box of side 14 the inset is 3, which leaves a mark of side 8, with radius 4 if round.
    // State 2 uses the same mark with a lower alpha.
    const int32_t inset = std::max(side / 4, 2);
    const YRect mark{box.x1 + inset, box.y1 + inset, box.x2 - inset, box.y2 - inset};
    drawer.FillRoundRectangle(mark, radio ? (side - 2 * inset) / 2 : 1,
                              yc::WithAlpha(ink, current == 2 ? 0x60 : 0xE0), YMixingMode::AlphaBlend);
}

void YCheckBox::Paint(YDrawer& drawer) {
    const YRect r = clientRect;
    if (StylePaintsBox() && !GetStateImage(GetState())) {
        // The style painted the box and its mark left of the client area.
        YScopedLock hold(lock);
        PaintLabel(drawer, GetLabel(&drawer, {}), r);
        return;
    }
    // The box shrinks to the client height if needed and is centred: side 14 in a height of 20
    // starts 3 below the top.
    const int32_t side = std::min(BoxSide(), int32_t(r.Height()));
    const int32_t top = r.y1 + (int32_t(r.Height()) - side) / 2;
    const YRect box{r.x1, top, r.x1 + side - 1, top + side - 1};
    const uint8_t paintState = GetEffectiveEnabled();
    // An image set for the current state replaces both box and mark.
    if (std::optional<YLabelRef> image = GetStateImage(GetState())) {
        PaintLabel(drawer, *image, box);
    } else {
        PaintBox(drawer, box, paintState);
    }
    YScopedLock hold(lock);
    const YRect text{box.x2 + 1 + GetStyleInstance().ScaleX(kBoxGap), r.y1, r.x2, r.y2};
    PaintLabel(drawer, GetLabel(&drawer, {}), text);
}

void YCheckBox::ShowMenu() {
    constexpr int64_t kDefaultValue = 1, kHelp = 2;
    YMenu menu(this, YString::Static("Menu"));
    menu.AddItem(new YListItem(YString::Static("Default value"),
                               YString::Static("Resets the parameter to its default value."),
                               FindStandardIcon(YString::Static("reset")), kDefaultValue));
    // Help is offered only if the control has a help text.
    if (!help.IsEmpty())
        menu.AddItem(new YListItem(YString::Static("Help"),
                                   YString::Static("Displays information about the parameter."),
                                   FindStandardIcon(YString::Static("help")), kHelp));
    // The choice is read from resultId once the modal menu has returned.
    menu.ShowModal();
    if (menu.resultId == kDefaultValue)
        ResetToDefault(nullptr);
    else if (menu.resultId == kHelp)
        ShowHelp(0, this);
}
