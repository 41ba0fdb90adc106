/*
 * Turns mouse and Enter input into clicks, keeps the on/off or group state behind a button, and
 * paints its face or highlight. OnEvent and HandleUnclaimedInput record the press in switchFlags
 * and call the OnPress, OnRelease and key hooks, which the push button ends in Click and the
 * repeat button uses to run its timer. Click changes the state first and then sends the events, so
 * handlers see the new state. Painting reads the same flags through GetEffectiveEnabled, and
 * Arrange clears them, so a layout ends a press. The YControl functions at the end build dialog
 * rows from these buttons.
 */
#include "gui/controls/YButton.h"

#include <algorithm>

#include "graphics/YDrawer.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YControlConstants.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/layouts/YGridLayout.h"
#include "gui/layouts/YObjectLayout.h"

namespace {

namespace yc = YControlConstants;

// Icon index for the "Process" button of ConstructStandard.
constexpr int32_t kProcessIcon = 113;

// The words of "modalvalue", index = modal result.
constexpr const char* kModalWords[] = {"none", "ok", "cancel", "yes", "no"};

// Takes the word by value because it is lowered in place. "Cancel" becomes "cancel", found at
// index 2, so the result is 2. An unknown word gives 0, the same as "none", and such a button does
// not close its window.
int32_t ModalResultOf(YString word) {
    word.MakeLower();
    for (int32_t i = 0; i < 5; ++i)
        if (word == kModalWords[i]) return i;
    return 0;
}

// Moves the window point into the control's own coordinates. The right and bottom edges are
// excluded: a control 24 wide at x = 100 contains x from 100 to 123.
bool Inside(const YControl& control, YPoint windowPoint) {
    const YPoint at{windowPoint.x - control.totalPosition.x, windowPoint.y - control.totalPosition.y};
    const YPoint extent = control.GetEffectiveSize();
    return at.x >= 0 && at.y >= 0 && at.x < extent.x && at.y < extent.y;
}

} // namespace

// --- Construction ---

YButton::YButton(YControl* parent, const YString& controlId, const YLabelRef& caption, Action clickAction)
    : YEventStatic(parent, controlId, caption) {
    // Gives every switch and highlight field its plain value before a caption or action is
    // applied. Constructors that delegate here must set their own flags afterwards.
    ResetSwitchState();
    OnLabelChanged(label);
    if (clickAction) SetAction(std::move(clickAction));
}

// The delegated constructor has already run ResetSwitchState, which clears kSwitchable and sets
// the state to off. The flag and the link are therefore set only now; with the link bound earlier,
// that reset would overwrite the caller's bool.
YButton::YButton(YControl* parent, const YString& controlId, const YLabelRef& caption, bool* switched)
    : YButton(parent, controlId, caption, Action()) {
    switchFlags |= kSwitchable;
    switchedState = YValueLink<bool>::To(switched);
    // Stores the caller's current value back, so binding does not change it. Without an outside
    // bool the state starts off.
    switchedState.Set(switched ? *switched : false);
}

YButton::~YButton() = default;

// Passing the action on may be done with null: the constructor then connects nothing to clickEvent
// until SetAction is called.
YButton* YButton::ConstructWithHandler(YControl* parent, const YString& controlId, const YLabelRef& caption,
                                       Action clickAction) {
    return new YButton(parent, controlId, caption, std::move(clickAction));
}

// The label is assigned directly at the end, not through SetLabel or OnLabelChanged, so the
// alignment of the shared content is not rewritten.
YButton* YButton::ConstructToggle(YControl* parent, const YString& controlId, const YLabelRef& label,
                                  bool* state) {
    auto* button = new YButton(parent, controlId, label, state);
    // Applying the caption made the button's content its own (copy on
    // write); the toggle shows the shared content itself.
    button->label = label;
    if (state) button->InvalidateControl();
    return button;
}

// A kind outside 0 to 5 still gives a usable button, but with an empty caption and result 0. A
// result other than 0 makes Click close the window, so "Process" with 0 leaves it open.
YButton* YButton::ConstructStandard(YControl* parent, const YString& controlId, int32_t kind) {
    struct Standard {
        const char* caption;
        int32_t result;
    };
    // Indexed by Kind, so the order must follow that enum. "Cancel" and "Close" share result 2:
    // the caller of the window cannot tell them apart by result.
    static constexpr Standard kinds[] = {{"Ok", 1},  {"Cancel", 2}, {"Close", 2},
                                         {"Yes", 3}, {"No", 4},     {"Process", 0}};
    auto* button = new YButton(parent, controlId, YLabelRef(YString(), yc::kSingleLineText));
    if (kind >= 0 && kind < 6) {
        YLabelRef caption(YString::Static(kinds[kind].caption), yc::kSingleLineText);
        // The icon goes into the local caption before SetLabel hands it to the button.
        if (kind == kProcess) YLabelContent::WritableOf(caption).SetIcon(kProcessIcon);
        button->SetLabel(caption);
        button->resultValue = kinds[kind].result;
    }
    if (button->minimalClientSize.y < 25) button->minimalClientSize.y = 24;
    return button;
}

// Also detaches the button from its group without touching the shared integer. A bound switch link
// stays bound, so the Set(false) calls below write to whatever it refers to.
void YButton::ResetSwitchState() {
    resultValue = 0;
    // Plain assignment: this drops the switchable, unswitchable, label and pressed flags together.
    switchFlags = kSwitchOnClick;
    buttonFlags &= uint8_t(~(kColoredByState | kHighlightAsIs | kDefault));
    groupValue = nullptr;
    switchedValue = 0;
    unswitchedValue = -1;
    nextMember = nullptr;
    highlightColorIndex = -1;
    // Clears just the alpha byte. PaintHighlight takes alpha 0 to mean that no explicit colour is
    // set, so the remaining colour bits have no effect.
    highlightColor &= 0x00FFFFFFu;
    pressHighlight = highlightOpacity = 255;
    fillMode = -1;
    // 8 is the type with a background; SetBackgroundMode switches between it and 1.
    controlType = 8;
    Set(YControlFlag::RepaintOnPress);
    Set(YControlFlag::ShowsPressed);
    Clear(YControlFlag::StyleBit01);
    switchedState.Set(false);
    alternateState.Set(false);
}

// WritableOf detaches shared content before the write, so other holders of the same label keep
// their alignment. The setters below call this with the lock held, because the label is replaced
// and changed in one step.
void YButton::OnLabelChanged(YLabelRef& changed) {
    YLabelContent::WritableOf(changed).alignment = 0;
}

// --- Switch state ---

bool YButton::IsSwitched() const noexcept {
    // A group link takes precedence over the button's own switched state, which is not consulted
    // while the link is set.
    if (groupValue) return *groupValue == switchedValue;
    return switchedState.Get();
}

// Needs a non-null groupValue; callers test it first. With members 1, 2 and 3 and the integer at
// 1, selecting 3 repaints member 1, stores 3 and repaints this button.
void YButton::SelectInGroup() {
    // Already selected: an unswitchable member stores its unswitchedValue, -1 by default, while
    // another member stays selected and nothing is repainted.
    if (*groupValue == switchedValue) {
        if (switchFlags & kUnswitchable) {
            *groupValue = unswitchedValue;
            InvalidateControl();
        }
        return;
    }
    // Runs before the integer changes, because the old value identifies the member to repaint. The
    // loop ends at null as well as at this button, so a closed ring and an open chain both work.
    for (YButton* member = nextMember; member && member != this; member = member->nextMember)
        if (member->switchedValue == *groupValue) member->InvalidateControl();
    *groupValue = switchedValue;
    InvalidateControl();
}

// For an unswitchable member that is already selected, this call switches it off, whatever value
// on has. Callers that want to keep a selection must compare the value first, as
// RestoreWindowState does.
void YButton::SetSwitched(bool on) {
    if (groupValue) {
        SelectInGroup();
        return;
    }
    if (switchedState.Get() == on) return;
    switchedState.Set(on);
    InvalidateControl();
}

// Changing the value can change whether this member counts as selected, since IsSwitched compares
// it with the shared integer at each call. Hence the repaint.
void YButton::SetSwitchedValue(int32_t value) {
    switchedValue = value;
    InvalidateControl();
}

void YButton::SetUnswitchedValue(int32_t value) {
    unswitchedValue = value;
    InvalidateControl();
}

void YButton::SetGroupLink(int32_t* value) {
    groupValue = value;
    InvalidateControl();
}

void YButton::SetSwitchedLink(const YValueLink<bool>& link) {
    if (switchedState.Bind(link)) InvalidateControl();
}

void YButton::SetAlternateLink(const YValueLink<bool>& link) {
    if (alternateState.Bind(link)) InvalidateControl();
}

// PaintDecoration draws the highlight for type 1 and the face for other types.
void YButton::SetBackgroundMode(bool show) {
    controlType = show ? 8 : 1;
    InvalidateControl();
}

// The label and the flag that enables it change under one lock, so GetLabel, which takes the same
// lock, does not see the flag without its label. The repaint is requested after the lock is
// released.
void YButton::SetSwitchedLabel(const YLabelRef& shown) {
    {
        YScopedLock hold(lock);
        switchedLabel = shown;
        OnLabelChanged(switchedLabel);
        switchFlags |= kSwitchedLabel;
    }
    InvalidateControl();
}

// Drops the flag and keeps the stored label; GetLabel stops looking at it.
void YButton::ClearSwitchedLabel() {
    switchFlags &= uint8_t(~kSwitchedLabel);
    InvalidateControl();
}

void YButton::SetAlternateLabel(const YLabelRef& shown) {
    {
        YScopedLock hold(lock);
        alternateLabel = shown;
        OnLabelChanged(alternateLabel);
    }
    InvalidateControl();
}

void YButton::SetImageLabel(const YLabelRef& shown) {
    {
        YScopedLock hold(lock);
        imageLabel = shown;
        OnLabelChanged(imageLabel);
    }
    InvalidateControl();
}

// Picks the first label that applies: the image label if it is enabled and fits the area, then the
// alternate label, then the switched label, then the button's own. Without a drawer or with zero
// width the image label is skipped, since it cannot be measured.
YLabelRef YButton::GetLabel(YDrawer* drawer, YPoint area) const {
    YScopedLock hold(lock);
    if ((switchFlags & kImageLabel) && drawer && area.x > 0) {
        // Measure needs writable content, so it works on a copy and leaves imageLabel as it is.
        YLabelRef measured = imageLabel;
        int32_t width = 0, height = 0;
        YLabelContent::WritableOf(measured).Measure(*drawer, width, height);
        if (area.x >= width && area.y >= height) return imageLabel;
    }
    if (alternateState.Get()) return alternateLabel;
    if ((switchFlags & kSwitchedLabel) && switchedState.Get()) return switchedLabel;
    return label;
}

// --- Clicks ---

void YButton::MakeDefault() {
    buttonFlags |= kDefault;
    fontIndex = 1;
    if (YControl* window = GetRoot()) window->defaultButtons.Add(this);
}

void YButton::SetAction(Action newAction) {
    // Declared outside the locked block so that the previous action is destroyed after the lock is
    // released. Its captured objects may run code of their own on destruction, which must not
    // happen under actionLock.
    Action old;
    {
        YScopedLock hold(actionLock);
        old = std::move(action);
        action = std::move(newAction);
    }
    // The action runs as a handler of the click event, posted or at once as
    // the event is.
    if (!actionConnected) {
        clickEvent.ConnectMethod(this, &YButton::RunAction);
        actionConnected = true;
    }
}

YButton::Action YButton::GetAction() const {
    YScopedLock hold(actionLock);
    return action;
}

void YButton::RunAction(YClickRecord*) {
    // The local shared pointer keeps the function alive while it runs, even if the action replaces
    // itself through SetAction. The lock is not held during the call. Both tests are needed: the
    // pointer may be null, or may point to an empty function.
    if (Action run = GetAction(); run && *run) (*run)();
}

// Both flags must be set for a click to change the state; a switchable button without
// kSwitchOnClick just sends its events. A click on a selected group member that cannot be switched
// off changes nothing but still sends them.
void YButton::Click() {
    if ((switchFlags & (kSwitchable | kSwitchOnClick)) == (kSwitchable | kSwitchOnClick)) {
        if (groupValue) {
            SelectInGroup();
        } else {
            switchedState.Set(!switchedState.Get());
            InvalidateControl();
        }
    }
    PostOwnerEventA(*this);
    const YPoint at = GetCursorClientPosition();
    YClickRecord record{nullptr, this, nullptr, at.x, at.y};
    // Without a modal result the click event is posted and nothing closes.
    if (resultValue == 0) {
        clickEvent.Post(record);
        return;
    }
    // Handlers must finish before the window is closed, so the event is executed here and not
    // posted.
    clickEvent.ExecuteImmediately(record);
    if (YControl* window = GetRoot()) window->CloseWithResult(resultValue);
}

bool YButton::OnPress(YPoint) {
    return true;
}

// Releasing outside the button cancels the click. OnEvent calls this only for a press that began
// on the button.
void YButton::OnRelease(YPoint at) {
    if (Inside(*this, at)) Click();
}

void YButton::OnKeyRelease() {
    Click();
}

void YButton::ShowPressChange(bool arrange) {
    if (arrange)
        UpdateLayout();
    else
        InvalidateControl();
}

// A mouse release that arrives after a layout finds kMousePressed cleared and does not click.
// defaultKeyPressed is left alone here.
void YButton::Arrange() {
    YEventStatic::Arrange();
    switchFlags &= uint8_t(~(kMousePressed | kKeyPressed));
}

int32_t YButton::OnEvent(YInputEvent& event) {
    const YPoint at{event.X, event.Y};
    switch (event.Type) {
    case kLeftDown:
    case kLeftDoubleClick:
        // Ctrl+Alt without Shift belongs to the host's and the system's
        // own gestures.
        if ((event.Modifiers & 0x70) == (kModifierCtrl | kModifierAlt)) return 1;
        // Set before OnPress, so the hook already sees the button as pressed; a refusal takes it
        // back.
        switchFlags |= kMousePressed;
        if (!OnPress(at)) switchFlags &= uint8_t(~kMousePressed);
        // Repaints only. A layout here could reach Arrange, which clears kMousePressed, and the
        // matching release would then be ignored.
        ShowPressChange(false);
        return 1;
    case kLeftUp:
        // The press began elsewhere, was refused, or was ended by Arrange: the release is consumed
        // without a click.
        if (!(switchFlags & kMousePressed)) return 1;
        switchFlags &= uint8_t(~kMousePressed);
        // Laid out again: the content leaves the style's pressed offset.
        ShowPressChange(true);
        OnRelease(at);
        return 1;
    case kKeyDown:
        if (event.KeyCode != yc::kKeyEnter) break;
        switchFlags |= kKeyPressed;
        ShowPressChange(true);
        OnKeyPress();
        return 1;
    case kKeyUp:
        if (event.KeyCode != yc::kKeyEnter) break;
        // The flag may already have been cleared by Arrange. That affects the layout request
        // alone; OnKeyRelease runs either way.
        if (switchFlags & kKeyPressed) {
            switchFlags &= uint8_t(~kKeyPressed);
            ShowPressChange(true);
        }
        OnKeyRelease();
        return 1;
    default:
        break;
    }
    return YEventStatic::OnEvent(event);
}

// Serves Enter that no other control took. The press is remembered in defaultKeyPressed as well as
// in kKeyPressed, because Arrange clears the latter and the key-up would then lose its click.
int32_t YButton::HandleUnclaimedInput(YInputEvent& event) {
    if (event.KeyCode == yc::kKeyEnter && event.Type == kKeyDown) {
        defaultKeyPressed = true;
        switchFlags |= kKeyPressed;
        ShowPressChange(true);
        OnKeyPress();
        return 1;
    }
    if (event.KeyCode == yc::kKeyEnter && event.Type == kKeyUp) {
        // Only a key-down seen here makes the key-up a click: the Enter
        // that opened the window must not close it.
        const bool wasPressed = defaultKeyPressed;
        defaultKeyPressed = false;
        switchFlags &= uint8_t(~kKeyPressed);
        ShowPressChange(true);
        if (wasPressed) OnKeyRelease();
        return 1;
    }
    return YEventStatic::HandleUnclaimedInput(event);
}

int32_t YButton::GetMouseCursor(YPoint, const YBitmap*&) {
    return yc::kCursorLink;
}

// Returns a set of bits, not a yes or no: 0x01 enabled, 0x02 focused, 0x04 hovered, 0x08 pressed
// or switched on. The paint methods test these values directly, so they must change together.
uint8_t YButton::GetEffectiveEnabled() {
    uint8_t state = 0;
    if (IsEffectivelyEnabled()) state |= 0x01;
    if (HasFocus()) state |= 0x02;
    if (Has(YControlFlag::RepaintOnPress) && Has(YControlFlag::Hovered)) state |= 0x04;
    if (IsSwitched() || (switchFlags & (kMousePressed | kKeyPressed))) state |= 0x08;
    return state;
}

// --- Painting ---

bool YButton::PaintDecoration(YDrawer& drawer) {
    const uint8_t state = GetEffectiveEnabled();
    if (controlType != 1) {
        // Set before the base class paints.
        if ((switchFlags & kSwitchable) && (buttonFlags & kColoredByState))
            colorize = IsSwitched() ? 0xFF00FF00u : 0xFFFF0000u;
        const bool content = YStaticBase::PaintDecoration(drawer);
        PaintFace(drawer, state);
        return content;
    }
    PaintHighlight(drawer, state);
    return true;
}

// The extent is reduced by one because the rectangle's far corner is inclusive. Pressed or
// switched wins over hovered for the face; focus and the default flag both give the stronger
// frame.
void YButton::PaintFace(YDrawer& drawer, uint8_t state) {
    const YPoint extent = GetEffectiveSize();
    const YRect r{0, 0, extent.x - 1, extent.y - 1};
    const uint32_t ink = drawer.GetColor(1);
    const uint32_t face = state & 0x08 ? 0x60 : state & 0x04 ? 0x38 : 0x24;
    drawer.FillRoundRectangle(r, 3, yc::WithAlpha(ink, face), YMixingMode::AlphaBlend);
    const uint32_t frame = (state & 0x02) || (buttonFlags & kDefault) ? 0xA0 : 0x50;
    drawer.Rectangle(r, yc::WithAlpha(ink, frame), YMixingMode::AlphaBlend);
}

// Works out one alpha in steps, each scaling by (value + 1) * factor >> 8. For a default colour of
// alpha 255, hovering gives 256 * 30 >> 8 = 30, and full highlightOpacity leaves 30. Pressed gives
// 255, then 230. Idle gives 0, and nothing is drawn.
void YButton::PaintHighlight(YDrawer& drawer, uint8_t state) {
    if (highlightOpacity == 0) return;
    const bool down = (state & 0x08) != 0;
    if (pressHighlight == 255) highlighted = down;
    // A fillMode of 0 or more overrides the value derived from the press; its lowest bit decides.
    if (fillMode >= 0) highlighted = (fillMode & 1) != 0;
    const bool explicitColor = (highlightColor >> 24) != 0;
    const bool custom = explicitColor || highlightColorIndex != -1;
    const bool asIs = explicitColor && (buttonFlags & kHighlightAsIs);
    // An explicit colour wins over a colour index, and the index over drawer colour 1.
    uint32_t color = explicitColor               ? highlightColor
                     : highlightColorIndex != -1 ? drawer.GetColor(highlightColorIndex)
                                                 : drawer.GetColor(1);
    // Read before ContrastBackdrop can replace color, so the strength follows the chosen colour.
    const uint32_t a0 = color >> 24;
    uint32_t a = 0;
    if (down) {
        if (pressHighlight == 0) return;
        a = ((a0 + 1) * pressHighlight) >> 8;
        if (!custom) color = ContrastBackdrop(color);
        if (!asIs) a = (a * 230 + 230) >> 8;
    } else if (state & 0x04) {
        a = ((a0 + 1) * (asIs ? 100 : 30)) >> 8;
    } else {
        // An idle button shows a highlight only if its explicit colour is to be used as it is.
        a = asIs ? a0 : 0;
    }
    const uint32_t t = (a + 1) * highlightOpacity;
    if ((t >> 8) == 0) return;
    const YPoint extent = GetEffectiveSize();
    drawer.FillRectangle({0, 0, extent.x - 1, extent.y - 1}, yc::WithAlpha(color, t >> 8),
                         YMixingMode::AlphaBlend);
}

// --- Description and state ---

void YButton::ReadAttributes(YXMLItem& element) {
    YEventStatic::ReadAttributes(element);
    {
        YScopedLock hold(lock);
        // Repeated after the base class has read the element, so the label ends with alignment 0
        // whatever was read.
        OnLabelChanged(label);
    }
    // A missing attribute leaves its flag unchanged; one that is present sets or clears it.
    const auto flag = [&](const char* name, uint8_t& flags, uint8_t bit) {
        if (const YVariant* v = YAttributeAccess::Find(element, name))
            flags = v->GetBool() ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
    };
    flag("switchable", switchFlags, kSwitchable);
    flag("unswitchable", switchFlags, kUnswitchable);
    flag("buttoncolored", buttonFlags, kColoredByState);
    if (const YVariant* v = YAttributeAccess::Find(element, "switched")) SetSwitched(v->GetBool());
    if (const YVariant* v = YAttributeAccess::Find(element, "switchedvalue")) SetSwitchedValue(v->GetInt());
    if (const YVariant* v = YAttributeAccess::Find(element, "unswitchedvalue"))
        SetUnswitchedValue(v->GetInt());
    if (const YVariant* v = YAttributeAccess::Find(element, "modalvalue"))
        resultValue = ModalResultOf(v->GetString());
    if (const YVariant* v = YAttributeAccess::Find(element, "showbackground"))
        SetBackgroundMode(v->GetBool());
}

bool YButton::WriteWindowState(YXMLItem& element) {
    bool wrote = YEventStatic::WriteWindowState(element);
    if (groupValue || (switchFlags & kSwitchable)) {
        YAttributeAccess::SetBool(element, "switched", IsSwitched());
        wrote = true;
    }
    return wrote;
}

void YButton::RestoreWindowState(YXMLItem& element) {
    YEventStatic::RestoreWindowState(element);
    const YVariant* v = YAttributeAccess::Find(element, "switched");
    // Members saved as off do nothing, so the order in which a group is restored does not matter.
    // Neither path sends a change event.
    if (groupValue) {
        // Restoring the member that is selected keeps it selected, also an
        // unswitchable one.
        if (v && v->GetInt() != 0 && *groupValue != switchedValue) SelectInGroup();
        return;
    }
    if (!(switchFlags & kSwitchable) || !v) return;
    const bool on = v->GetInt() != 0;
    if (on == switchedState.Get()) return;
    switchedState.Set(on);
    InvalidateControl();
}

// --- Repeat button ---

YRepeatButton::YRepeatButton(YControl* parent, const YString& controlId, const YLabelRef& caption)
    : YButton(parent, controlId, caption) {}

// The timer holds a reference to this button and calls back into it, so it is stopped before the
// members are destroyed.
YRepeatButton::~YRepeatButton() {
    timer.Stop();
}

void YRepeatButton::StartRepeat() {
    Click();
    interval = firstDelay;
    timer.Start(interval);
}

void YRepeatButton::StopRepeat() noexcept {
    timer.Stop();
}

// Restarts the timer with a shorter interval each time: 500, 450, 405, 364 and so on, the fraction
// being dropped. 42 would give 37 and is raised to the minimum of 40.
void YRepeatButton::OnRepeatTimer() {
    Click();
    interval = std::max(int32_t(interval * 0.9), minimumInterval);
    timer.Start(interval);
}

// The base call clears the pressed flags, so OnEvent would swallow the coming mouse release before
// OnRelease. Without the stop here the button would go on clicking.
void YRepeatButton::Arrange() {
    YButton::Arrange();
    StopRepeat();
}

bool YRepeatButton::OnPress(YPoint) {
    StartRepeat();
    return true;
}

// Stops wherever the pointer is; unlike the base class it neither checks the position nor clicks.
void YRepeatButton::OnRelease(YPoint) {
    StopRepeat();
}

void YRepeatButton::OnKeyPress() {
    StartRepeat();
}

void YRepeatButton::OnKeyRelease() {
    StopRepeat();
}

// --- Small operations ---

YLabel* CreateControlLabel(YControl* parent, const YString& text, YControl* control) {
    YControlLayout* layout = parent->GetLastLayout();
    if (!layout) layout = new YGridLayout(parent, 2);
    YString labelId = control->GetId();
    labelId.Append(YString::Static("Label"));
    auto* made = new YLabel(parent, labelId, text);
    made->layoutRatio = {0, 0};
    // The label must be added before the control to come first in the layout.
    layout->Add(*made);
    control->layoutRatio.x = 100;
    control->linkedLabel = made;
    layout->Add(*control);
    return made;
}

bool PostOwnerEventA(YControl& control) {
    return control.controlEvents[YControl::kChangeEvent].Post(YControlRecord{nullptr, &control, nullptr});
}

// --- Button rows ---

YButton* YControl::AddButton(const YString& text, int32_t result, bool isDefault) {
    // The text serves as both control id and caption.
    YButton* button =
        YButton::ConstructWithHandler(this, text, YLabelRef(text, yc::kSingleLineText), nullptr);
    button->minimalClientSize.y = 24;
    button->resultValue = result;
    if (isDefault) button->MakeDefault();
    // Goes into the parent's last layout, which is why AddButtonRow has to run just before.
    if (YControlLayout* layout = GetLastLayout()) layout->Add(*button);
    return button;
}

namespace {

// The bottom row of a dialog: a side layout without extra space whose
// controls keep their own borders, first in the owner's layouts.
YSideLayout* AddButtonRow(YControl& owner) {
    auto* row = new YSideLayout(&owner, 3);
    row->space = 0;
    row->defaultBorderX = row->defaultBorderY = -1;
    return row;
}

// Maps an empty function to null, so callers can skip SetAction.
YButton::Action UsableAction(std::function<void()> action) {
    return action ? std::make_shared<std::function<void()>>(std::move(action)) : nullptr;
}

} // namespace

// A defaultChoice of 0 makes "Ok" the default and 1 "Cancel"; other values give no default. Cancel
// is returned, while the other button comes back through ok, which may be null. Either action runs
// before the window closes, because both results are non-zero.
YButton* YControl::AddOkCancelButtons(int32_t defaultChoice, YButton** ok, std::function<void()> okAction,
                                      std::function<void()> cancelAction) {
    AddButtonRow(*this);
    YButton* okButton = AddButton(YString::Static("Ok"), 1, defaultChoice == 0);
    if (ok) *ok = okButton;
    if (auto made = UsableAction(std::move(okAction))) okButton->SetAction(made);
    YButton* cancel = AddButton(YString::Static("Cancel"), 2, defaultChoice == 1);
    if (auto made = UsableAction(std::move(cancelAction))) cancel->SetAction(made);
    // Must come last: AddButton finds the row as the last layout, and after the move that would be
    // another one.
    MoveLayoutToFront(GetLayoutCount() - 1);
    return cancel;
}

YButton* YControl::AddCloseButton(std::function<void()> action) {
    AddButtonRow(*this);
    // The result is 1 here, whereas the "Close" of ConstructStandard gives 2.
    YButton* close = AddButton(YString::Static("Close"), 1, true);
    if (auto made = UsableAction(std::move(action))) close->SetAction(made);
    MoveLayoutToFront(GetLayoutCount() - 1);
    return close;
}
