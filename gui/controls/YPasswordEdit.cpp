#include "gui/controls/YPasswordEdit.h"

#include "gui/controls/YButton.h"
#include "gui/controls/YControlConstants.h"
#include "gui/layouts/YObjectLayout.h"

YPasswordEdit::YPasswordEdit(YControl* parent, const YString& controlId, const YString& initialText,
                             bool withKeyboardButton)
    : YEdit(parent, controlId, initialText, withKeyboardButton),
      showLabel(YString::Static("Show"), YControlConstants::kSingleLineText) {
    maskCharacter = kMask;
    showSwitch = YButton::ConstructToggle(this, YString::Static("Show"), showLabel, &showText);
    showSwitch->Clear(YControlFlag::TabStop);
    showSwitch->clickEvent.AddMethodHandler(this, &YPasswordEdit::OnShowSwitch);
    (new YSideLayout(this, 1))->Add(*showSwitch);
}

void YPasswordEdit::OnShowSwitch(YClickRecord*) {
    maskCharacter = showText ? 0 : kMask;
    InvalidateControl();
}

bool YPasswordEdit::WriteWindowState(YXMLItem& element) {
    return YControl::WriteWindowState(element);
}
