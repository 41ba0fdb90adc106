#pragma once
#include "core/YLabelRef.h"
#include "gui/controls/YEdit.h"

class YButton;

// A single-line field whose text shows as '#' characters until its "Show"
// switch is on. While masked the field copies nothing to the clipboard, and
// its window state never holds the text, so the clear text leaves it only
// through GetText.
// Threads: the GUI thread.
class YPasswordEdit : public YEdit {
public:
    static constexpr char16_t kMask = u'#';

    YPasswordEdit(YControl* parent, const YString& id, const YString& text, bool withKeyboardButton = false);

    // The switch's click: the text in the clear while it is on.
    void OnShowSwitch(YClickRecord* record);
    // The window state leaves the text out: it is written to a file.
    bool WriteWindowState(YXMLItem& element) override;
    YButton* GetShowSwitch() const noexcept { return showSwitch; }

    bool showText = false;
    // The switch's caption, shown by the switch itself: a change of this
    // content (its text provider, say) shows on the switch at once.
    YLabelRef showLabel;

private:
    YButton* showSwitch = nullptr;
};
