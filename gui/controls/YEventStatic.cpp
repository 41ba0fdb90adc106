#include "gui/controls/YEventStatic.h"

#include <algorithm>

#include "graphics/YDrawer.h"
#include "graphics/YLabelContent.h"
#include "gui/core/YStyleBase.h"
#include "gui/layouts/YGridLayout.h"
#include "gui/layouts/YObjectLayout.h"

namespace {

constexpr int32_t kKeyEnter = 13;
constexpr uint32_t kStandInText = 0xFFE8E8E8, kStandInFace = 0xFF3C424C, kStandInPressed = 0xFF262A30;

} // namespace

// --- Static text ---

YStaticBase::YStaticBase(YControl* parent, const YString& controlId, const YLabelRef& text)
    : YControl(parent, controlId), label(text) {}

YLabelRef YStaticBase::GetLabel() const {
    YScopedLock hold(labelLock);
    return label;
}

void YStaticBase::SetLabel(const YLabelRef& text) {
    {
        YScopedLock hold(labelLock);
        label = text;
    }
    InvalidateMinimalSize();
}

YPoint YStaticBase::GetPreferredSize() {
    const int32_t length = GetLabel().GetText().Length();
    YStyleBase& s = GetStyleInstance();
    return {s.ScaleX(8 * length + 16), s.ScaleY(20)};
}

void YStaticBase::Paint(YDrawer& drawer) {
    const YLabelRef shown = GetLabel();
    const YPoint extent = GetEffectiveSize();
    YRect r{0, 0, extent.x - 1, extent.y - 1};
    // A label of markup paints through its rich-text document.
    const YLabelContent& content = YLabelContent::Of(shown);
    if ((content.contentFlags & YLabelContent::kRichText) && content.richText) {
        content.richText->Paint(drawer, r, fontIndex, kStandInText);
        return;
    }
    if (YFont* font = drawer.GetFont(fontIndex))
        drawer.AlignedTextOut(*font, r, shown.GetText(), uint8_t(shown.GetContent().GetTextFormat() | 1),
                              kStandInText, YMixingMode::AlphaBlend);
}

YLabel::YLabel(YControl* parent, const YString& controlId, const YString& text)
    : YStaticBase(parent, controlId, YLabelRef(text, 24)) {
    controlType = 7;
}

// --- Event source ---

YEventStatic::YEventStatic(YControl* parent, const YString& controlId)
    : YEventStatic(parent, controlId, YLabelRef(nullptr)) {}

YEventStatic::YEventStatic(YControl* parent, const YString& controlId, const YLabelRef& text)
    : YStaticBase(parent, controlId, text) {}

void YEventStatic::ExpandAndEnable() {
    YControl::ExpandAndEnable();
    YControlRecord record{nullptr, this, nullptr};
    enableEvent.ExecuteImmediately(record);
}

void YEventStatic::AddManualSubPages(YManualGenerator& generator) {
    YManualEventRecord record{nullptr, this, nullptr, &generator};
    manualEvent.ExecuteImmediately(record);
}

bool YEventStatic::FireEvent(int64_t value) {
    YValueRecord record{nullptr, this, nullptr, value};
    return valueEvent.ExecuteImmediately(record);
}

// --- Button ---

YButton::YButton(YControl* parent, const YString& controlId, const YLabelRef& caption, Action clickAction)
    : YEventStatic(parent, controlId, caption), action(std::move(clickAction)) {
    controlType = 8;
    Set(YControlFlag::ShowsPressed);
}

YButton* YButton::ConstructWithHandler(YControl* parent, const YString& controlId, const YLabelRef& caption,
                                       Action clickAction) {
    return new YButton(parent, controlId, caption, std::move(clickAction));
}

void YButton::MakeDefault() {
    buttonFlags |= kDefault;
    fontIndex = 1;
    if (YControl* window = GetRoot()) window->defaultButtons.Add(this);
}

void YButton::SetAction(Action newAction) {
    Action old;
    {
        YScopedLock hold(actionLock);
        old = std::move(action);
        action = newAction;
    }
    OnActionChanged(newAction);
}

YButton::Action YButton::GetAction() const {
    YScopedLock hold(actionLock);
    return action;
}

void YButton::Click() {
    YClickRecord record{nullptr, this, nullptr, 0, 0};
    clickEvent.ExecuteImmediately(record);
    if (Action run = GetAction(); run && *run) (*run)();
    if (resultValue > 0)
        if (YControl* window = GetRoot()) window->CloseWithResult(resultValue);
}

int32_t YButton::OnEvent(YInputEvent& event) {
    if (event.Type == kLeftUp) {
        const YPoint at{event.X - totalPosition.x, event.Y - totalPosition.y};
        if (at.x >= clientRect.x1 && at.x <= clientRect.x2 && at.y >= clientRect.y1 &&
            at.y <= clientRect.y2) {
            Click();
            return 1;
        }
    }
    return YControl::OnEvent(event);
}

int32_t YButton::HandleUnclaimedInput(YInputEvent& event) {
    if (event.KeyCode == kKeyEnter && event.Type == kKeyDown) {
        keyPressed = true;
        InvalidateControl();
        return 1;
    }
    if (event.KeyCode == kKeyEnter && event.Type == kKeyUp) {
        // Only a key-down seen here makes the key-up a click.
        const bool wasPressed = keyPressed;
        keyPressed = false;
        InvalidateControl();
        if (wasPressed) Click();
        return 1;
    }
    return YControl::HandleUnclaimedInput(event);
}

void YButton::Paint(YDrawer& drawer) {
    const YPoint extent = GetEffectiveSize();
    const bool pressed = keyPressed || (Has(YControlFlag::LeftPressed) && Has(YControlFlag::Hovered));
    drawer.FillRectangle({0, 0, extent.x - 1, extent.y - 1}, pressed ? kStandInPressed : kStandInFace,
                         YMixingMode::Copy);
    YStaticBase::Paint(drawer);
}

// --- Small operations ---

YLabel* CreateControlLabel(YControl* parent, const YString& text, YControl* control) {
    YControlLayout* layout = parent->GetLastLayout();
    if (!layout) layout = new YGridLayout(parent, 2);
    YString labelId = control->GetId();
    labelId.Append(YString::Static("Label"));
    auto* made = new YLabel(parent, labelId, text);
    made->layoutRatio = {0, 0};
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
    YButton* button = YButton::ConstructWithHandler(this, text, YLabelRef(text, 24), nullptr);
    button->minimalClientSize.y = 24;
    button->resultValue = result;
    if (isDefault) button->MakeDefault();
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

YButton::Action UsableAction(std::function<void()> action) {
    return action ? std::make_shared<std::function<void()>>(std::move(action)) : nullptr;
}

} // namespace

YButton* YControl::AddOkCancelButtons(int32_t defaultChoice, YButton** ok, std::function<void()> okAction,
                                      std::function<void()> cancelAction) {
    AddButtonRow(*this);
    YButton* okButton = AddButton(YString::Static("Ok"), 1, defaultChoice == 0);
    if (ok) *ok = okButton;
    if (auto action = UsableAction(std::move(okAction))) okButton->SetAction(action);
    YButton* cancel = AddButton(YString::Static("Cancel"), 2, defaultChoice == 1);
    if (auto action = UsableAction(std::move(cancelAction))) cancel->SetAction(action);
    MoveLayoutToFront(GetLayoutCount() - 1);
    return cancel;
}

YButton* YControl::AddCloseButton(std::function<void()> action) {
    AddButtonRow(*this);
    YButton* close = AddButton(YString::Static("Close"), 1, true);
    if (auto made = UsableAction(std::move(action))) close->SetAction(made);
    MoveLayoutToFront(GetLayoutCount() - 1);
    return close;
}
