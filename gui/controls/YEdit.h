#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/YAlphaMask.h"
#include "gui/core/ControlTimer.h"
#include "gui/core/YControl.h"

class YButton;
class YTextInputFilter;
class YFont;
class YMenu;
class YOnScreenKeyboard;
class YScrollBar;
struct YClickRecord;

// The text field: single-line, or multi-line with optional wrapping. Caret
// and selection by keys and mouse, the system clipboard, a character filter,
// a length limit, a mask character and a placeholder. Every edit the user
// makes posts the change event; Enter in a single-line field posts the
// commit event. Positions and lengths count UTF-16 units. With the keyboard
// button, a "Key" button at the right edge opens an on-screen keyboard
// window that edits a copy of the field and gives it back when it closes.
// Threads: the GUI thread.
class YEdit : public YControl {
public:
    // Option bits.
    static constexpr uint8_t kWrapLines = 0x01, kReadOnly = 0x02, kMultiLine = 0x04, kCenterText = 0x08,
                             kClipboard = 0x10;
    static constexpr int32_t kCaretBlink = 200;
    static constexpr int32_t kMaxPaste = 65536;

    struct Line {
        int32_t start = 0, length = 0;
    };

    YEdit(YControl* parent, const YString& id, const YString& text, bool withKeyboardButton = false);
    ~YEdit() override;

    YString GetText() const { return text; }
    // Replaces the text (no change event) and marks the field modified,
    // keeping the caret inside and dropping the selection; the same text
    // changes nothing.
    void SetText(const YString& newText);
    bool modified = false;
    // The keyboard button shows only while the field is not read-only.
    void SetReadOnly(bool on);
    // Cuts a longer text.
    void SetMaxLength(int32_t length);
    int32_t GetMaxLength() const noexcept { return maxLength; }
    // Clamped to 0 .. length.
    void SetCursorPos(int32_t position);
    int32_t GetCursorPos() const noexcept { return caret; }
    // The anchor is kept in 0 .. length and the end in -1 .. length (-1:
    // no selection); (0, INT32_MAX) selects everything.
    void SetSelection(int32_t anchor, int32_t end);
    // The first and last selected characters; only meaningful with a
    // selection.
    void GetSelection(int32_t& first, int32_t& last) const;
    bool HasSelection() const noexcept;
    int32_t GetSelectionAnchor() const noexcept { return selectionAnchor; }
    int32_t GetSelectionEnd() const noexcept { return selectionEnd; }
    void SetFilter(const YTextInputFilter& newFilter);
    const YTextInputFilter& GetFilter() const noexcept { return *filter; }
    void SetMultiLine(bool on);
    // Gives other this edit's text, font, caret, selection, limit, filter,
    // mask, placeholder, row count, option bits and minimal client size.
    void CopySettingsTo(YEdit& other) const;

    // Editing as the user does it: each posts the change event.
    void InsertChar(char16_t c);
    void DeleteSelection();
    // Errors go to the error box; the text stays.
    void CopyToClipboard();
    void PasteFromClipboard();
    // The context menu at the pointer (a right click), modeless: "Copy",
    // and unless read-only "Paste", "Cut" and "Clear", then "Select all";
    // each enabled only when it can act. Replaces the previous one.
    void ShowContextMenu();
    YMenu* GetContextMenu() const noexcept { return contextMenu.get(); }
    // The keyboard window (the "Key" button's click), modeless and placed
    // below the field: an on-screen keyboard typing into its own copy of
    // the field. Replaces the previous one.
    void ShowKeyboard();
    // The window closed: the copy's text and settings (but for font and
    // mask) come back, then the change and the commit event are posted.
    void OnKeyboardClosed(YControlRecord* record);
    // An on-screen keyboard for this field's filter and lines, typing into
    // it; the caller places it (edit dialogs embed one).
    YOnScreenKeyboard* CreateKeyboard(YControl* parent);
    YButton* GetKeyboardButton() const noexcept { return keyboardButton; }
    YOnScreenKeyboard* GetKeyboardWindow() const noexcept { return keyboardWindow.get(); }
    YEdit* GetKeyboardEdit() const noexcept { return keyboardEdit; }
    // Whether the text shows as mask characters (a single-line field with a
    // mask); such a text never goes to the clipboard.
    bool IsMasked() const noexcept { return maskCharacter && !(options & kMultiLine); }

    const std::vector<Line>& GetLines() const noexcept { return lines; }
    int32_t GetCaretLine() const noexcept;
    int32_t GetFirstVisibleLine() const noexcept { return firstVisibleLine; }
    // The character index under a point relative to the control.
    int32_t PositionFromPoint(YPoint at);
    YScrollBar* GetVerticalBar() const noexcept { return verticalBar; }
    bool IsCaretVisible() const noexcept { return caretVisible; }

    void ReadAttributes(YXMLItem& element) override;
    YPoint GetPreferredSize() override;
    uint8_t GetResizable() override;
    void Arrange() override;
    void Paint(YDrawer& drawer) override;
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;
    void GetHelpEntry(YXMLItem& item) override;
    bool WriteWindowState(YXMLItem& element) override;
    void RestoreWindowState(YXMLItem& element) override;
    // The text area of a content rectangle.
    virtual YRect GetTextRect(const YRect& content) { return content; }

    uint8_t options = kWrapLines | kClipboard;
    char16_t maskCharacter = 0;
    YString placeholder;
    int32_t rowCount = 1;
    int32_t textColor = 0;
    YEvent<YControlRecord> commitEvent;

private:
    class CaretTimer : public ControlTimer {
    public:
        explicit CaretTimer(YEdit& edit) : edit(edit) {}
        void OnTimer() override { edit.ToggleCaret(); }

    private:
        YEdit& edit;
    };

    void ToggleCaret();
    void RestartCaret();
    void MeasureLines();
    void UpdateScrollBars();
    void OnScrollBarChanged(YControlRecord*);
    void ScrollToCaret();
    void PostChange();
    // The caret moved by a key: with Shift the selection follows, else it
    // collapses.
    void MoveCaret(int32_t position, bool extend);
    void CollapseSelection();
    int32_t HandleKeyDown(const YInputEvent& event);
    int32_t HandleKeyUp(const YInputEvent& event);
    void SelectWordAt(int32_t position);
    YString DisplayedText() const;
    YFont* GetMeasureFont();
    YRect GetTextArea();
    // A plain face and frame where the style has no edit element; whether
    // it painted them.
    bool PaintFrame(YDrawer& drawer);

    CaretTimer caretTimer{*this};
    std::vector<Line> lines;
    int32_t caret = 0;
    int32_t horizontalOffset = 0;
    int32_t firstVisibleLine = 0;
    int32_t visibleLines = 1;
    int32_t widestLine = 0;
    bool caretVisible = false;
    YString text;
    int32_t selectionAnchor = 0, selectionEnd = -1;
    YScrollBar* verticalBar = nullptr;
    YScrollBar* horizontalBar = nullptr;
    int32_t maxLength = 2147483647;
    const YTextInputFilter* filter;
    bool dragSelecting = false;
    void OnContextMenuResult(YControlRecord* record);
    void OnKeyButton(YClickRecord* record);
    YAlphaMask keyboardIcon;
    YButton* keyboardButton = nullptr;
    // Windows of their own (children of the module's context); last, so
    // that they go before the rest of the edit.
    std::unique_ptr<YMenu> contextMenu;
    std::unique_ptr<YOnScreenKeyboard> keyboardWindow;
    YEdit* keyboardEdit = nullptr;
};
