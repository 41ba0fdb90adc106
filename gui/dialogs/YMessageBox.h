#pragma once
#include <cstdint>

#include "core/YLabelRef.h"
#include "core/YString.h"
#include "gui/core/YControl.h"

class YButton;
class YStatic;

// What a modal run of a box or dialog saves and gives back: the window and
// the global cursor override, so that a wait cursor set by a long operation
// does not show over the box and comes back when it closes.
struct YModalState {
    YControl* window = nullptr;
    int32_t savedCursorOverride = -1;
};

// Saves the cursor override into state, clears it and refreshes the pointer.
void SaveModalState(YModalState& state, YControl* window);
// Puts the saved cursor override back and refreshes the pointer.
void RestoreModalState(const YModalState& state);

// The window of every message box: a wrapped message above a row of up to
// three buttons, not resizable, as wide as the message's longest line up to
// 800 (scaled) and the work area, wider where the message would not fit the
// work area's height; a word longer than the box wraps inside the word.
// The buttons start with empty captions and modal value 1; the boxes give
// them their captions and values.
// Threads: the GUI thread.
class YMessageWindow : public YControl {
public:
    static constexpr int32_t kMaxButtons = 3;

    // icon is taken and released: the box shows no icon. defaultIndex
    // outside 0 .. buttonCount - 1 leaves no default button.
    YMessageWindow(YControl* parent, const YString& title, const YLabelRef& message, const YLabelRef& icon,
                   int32_t buttonCount, int32_t defaultIndex);

    YStatic* GetMessageControl() const noexcept { return messageControl; }
    int32_t GetButtonCount() const noexcept { return buttonCount; }
    YButton* GetButton(int32_t index) const { return buttons[index]; }

private:
    static constexpr int32_t kMessageBorder = 10;
    static constexpr int32_t kUnlimitedWidth = 0x3FFFFFFF;
    // The message's width in pixels, held by its control's least width.
    void SetMessageWidth(int32_t width);
    // The work area of the owner's monitor, or the primary one.
    YRect WorkArea();
    int32_t WorkAreaWidth();
    int32_t WorkAreaHeight();

    YStatic* messageControl = nullptr;
    YButton* buttons[kMaxButtons] = {};
    int32_t buttonCount = 0;
};

// A label that shows markup as rich text (the boxes' questions and pages).
YLabelRef MarkupLabel(const YString& markup);

// Message icon kinds.
constexpr int32_t kMessageIconInformation = 2, kMessageIconQuestion = 3, kMessageIconError = 4;

// The modal boxes. parent is any control of the calling window; an empty
// title gives the box's default title ("Error", "Information", "Question").
// Without a display the message goes to standard error as one line and the
// box answers as if it had been closed, so a scanning or test host never
// blocks.
void ShowErrorBox(YControl& parent, const YLabelRef& message, const YString& title = YString());
void ShowInformationBox(YControl& parent, const YLabelRef& message, const YString& title = YString());
// Yes and No; Escape does not close it. True only for Yes.
bool ShowQuestionBox(YControl& parent, const YLabelRef& message, bool yesIsDefault,
                     const YString& title = YString());
// Three buttons with modal values 1, 2 and 3; the raw result (2 also when
// the window was closed).
int32_t ShowChoiceBox(YControl& parent, const YLabelRef& message, const YLabelRef& label1,
                      const YLabelRef& label2, const YLabelRef& label3, int32_t defaultIndex,
                      const YString& title = YString());

// The information viewer window ("help"): the text in a scrolling viewer,
// with Ok and Cancel or a single Close. A label with an image, a control or
// a text replaces the caption of the button it stands for. True for Ok (or
// Close).
bool ShowInformationViewer(YControl& parent, const YLabelRef& text, const YString& title, bool withOkCancel,
                           const YLabelRef* okLabel = nullptr, const YLabelRef* cancelLabel = nullptr);

// The control tree's dialog services (help pages, confirm-close questions,
// error boxes) shown by these boxes; returns the services replaced.
class YDialogServices;
YDialogServices* InstallMessageBoxServices();
