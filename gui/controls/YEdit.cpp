/*
 * Implements a text field: it holds a string with a caret and an anchor/end selection, turns
 * mouse, key and character events into edits, and paints the result with a caret, highlight or
 * placeholder. In multi-line mode the text is split into a table of lines, which caret lookup,
 * vertical movement, scroll bars and painting all read, so edits re-measure before they scroll to
 * the caret. Edits that come from the user end by posting the change event. A context menu and a
 * keyboard window with an enlarged copy of the field report back through their close events.
 */
#include "gui/controls/YEdit.h"

#include <algorithm>

#include "core/YException.h"
#include "core/YTextInputFilter.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/YMenu.h"
#include "gui/controls/YOnScreenKeyboard.h"
#include "gui/controls/YScrollBar.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YClipboard.h"
#include "gui/core/YDialogServices.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindowsModule.h"
#include "gui/layouts/YObjectLayout.h"
#include "gui/style/YTexturedStyle.h"
#include "io/xml/YXMLItem.h"

namespace YEditDetail {

constexpr int32_t kVkBack = 8, kVkTab = 9, kVkEnter = 13, kVkEscape = 27, kVkPageUp = 33, kVkPageDown = 34,
                  kVkEnd = 35, kVkHome = 36, kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40,
                  kVkDelete = 46, kVkA = 65, kVkC = 67, kVkV = 86, kVkF1 = 112;
constexpr int32_t kCursorIBeam = 3;
// Lengths of a field without a font (the neutral style has none).
constexpr int32_t kPlainCharWidth = 8, kPlainLineHeight = 16;
constexpr int32_t kTextMargin = 3;

// A word character: an ASCII letter or digit, or a Latin-1 letter (which
// folds to one).
bool IsWordChar(char16_t c) {
    // 0xD7 and 0xF7 are the multiplication and division signs, the two characters of the range
    // 0xC0 to 0xFF that are not letters. The underscore is no word character either, so a
    // double-click on the "d" of "ab_cd" selects just "cd".
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

// Widths and fitting with the field's font, or 8 pixels a character.
struct Measure {
    YFont* font;
    int32_t Width(const YString& s) const {
        return font ? font->GetTextWidth(s) : kPlainCharWidth * s.Length();
    }
    // Never less than 1, because the line-height result is used as a divisor when visible lines
    // are counted and when a click is turned into a line.
    int32_t LineHeight() const {
        return font && font->GetFace() ? std::max(1, font->GetFace()->GetLineHeight()) : kPlainLineHeight;
    }
    // The number of leading characters of s that fit into width pixels. Without a font a negative
    // width gives 0 and a large one the whole length.
    int32_t Fit(const YString& s, int32_t width) const {
        if (font) return font->GetFittingLength(s, width, nullptr);
        return std::clamp(width / kPlainCharWidth, 0, s.Length());
    }
    // The number of characters to put on one wrapped line. Without a font it ends just after a
    // newline within the fitting part, else takes the whole rest if that fits, else ends after the
    // last blank, else cuts the word. For "ab cd" in 32 pixels, 4 characters fit, the blank is the
    // third, so 3 is returned and "cd" starts the next line. It can return 0, which the caller
    // must raise to make progress.
    int32_t FitAtWord(const YString& s, int32_t width) const {
        if (font) return font->GetFittingLengthAtWord(s, width, nullptr);
        const int32_t fit = Fit(s, width);
        for (int32_t i = 0; i < fit; ++i)
            if (s[i] == '\n') return i + 1;
        if (fit >= s.Length()) return fit;
        for (int32_t i = fit; i > 0; --i)
            if (s[i - 1] == ' ' || s[i - 1] == '\t') return i;
        return fit;
    }
};

// The keyboard button's icon, 19 x 11: a frame, two rows of keys and a
// space bar.
void DrawKeyboardIcon(YAlphaMask& mask) {
    constexpr int32_t kWidth = 19, kHeight = 11;
    mask.Create(kWidth, kHeight);
    mask.Fill(0);
    for (int32_t x = 0; x < kWidth; ++x) mask.At(x, 0) = mask.At(x, kHeight - 1) = 255;
    for (int32_t y = 0; y < kHeight; ++y) mask.At(0, y) = mask.At(kWidth - 1, y) = 255;
    // Keys are two pixels wide with a one-pixel gap, and the lower row is shifted right by one.
    // The last key starts at x = 14 or 15, so x + 1 stays clear of the frame column at 18.
    for (int32_t y : {2, 4})
        for (int32_t x = 2 + (y == 4 ? 1 : 0); x < kWidth - 2; x += 3)
            mask.At(x, y) = mask.At(x + 1, y) = 255;
    for (int32_t x = 5; x < kWidth - 5; ++x) mask.At(x, 7) = 255;
}

} // namespace YEditDetail

// Both scroll bars are created at once but stay hidden until UpdateScrollBars finds the field
// multi-line. The filter starts as the one for any text, so the typing and paste code uses the
// pointer without a null check.
YEdit::YEdit(YControl* parent, const YString& controlId, const YString& initialText, bool withKeyboardButton)
    : YControl(parent, controlId), text(initialText), filter(&YTextInputFilter::AnyText()) {
    controlType = 17;
    verticalBar = new YScrollBar(this, YString::Static("VScrollBar"), 2, 0, 100, 0, 10);
    (new YSideLayout(this, 1))->Add(*verticalBar);
    verticalBar->Set(YControlFlag::Visible, false);
    horizontalBar = new YScrollBar(this, YString::Static("HScrollBar"), 1, 0, 100, 0, 10);
    (new YSideLayout(this, 3))->Add(*horizontalBar);
    horizontalBar->Set(YControlFlag::Visible, false);
    // One handler serves both bars; it reads both positions, so it need not know which bar moved.
    for (YScrollBar* bar : {verticalBar, horizontalBar})
        bar->controlEvents[kChangeEvent].ConnectHandler(this, &YEdit::OnScrollBarChanged);
    layoutRatio.y = 0;
    if (withKeyboardButton) {
        YEditDetail::DrawKeyboardIcon(keyboardIcon);
        YLabelRef icon(YString(), YControlConstants::kSingleLineText);
        // The label is given the address of the mask, which is why the icon is a field of the edit
        // and not a local of the constructor.
        YLabelContent::WritableOf(icon).SetAlphaMask(&keyboardIcon, 0);
        keyboardButton = new YButton(this, YString::Static("Key"), icon);
        keyboardButton->controlType = 1;
        keyboardButton->Clear(YControlFlag::TabStop);
        keyboardButton->clickEvent.AddMethodHandler(this, &YEdit::OnKeyButton);
        (new YSideLayout(this, 1))->Add(*keyboardButton);
    }
}

YEdit::~YEdit() {
    // Both windows have close handlers that point at this control, so they go first, while the
    // fields those handlers read still exist.
    keyboardWindow.reset();
    contextMenu.reset();
    caretTimer.Stop();
}

// --- Text, caret and selection ---

void YEdit::SetText(const YString& newText) {
    // Setting the same text again changes nothing, neither the selection nor the modified flag. A
    // new text is taken as given, without the filter or the length limit, and no change event is
    // posted; a caller that acts for the user posts it itself.
    if (newText == text) return;
    text = newText;
    modified = true;
    // Passing the old caret through the setter clamps it to the new length. This has to come
    // before CollapseSelection, which copies the caret into the anchor.
    SetCursorPos(caret);
    MeasureLines();
    CollapseSelection();
    InvalidateControl();
}

// The keyboard button is hidden while the field is read-only, so the flag should be changed
// through here and not by its bit alone.
void YEdit::SetReadOnly(bool on) {
    options = on ? uint8_t(options | kReadOnly) : uint8_t(options & ~kReadOnly);
    if (keyboardButton) keyboardButton->SetVisible(!on);
}

// The line table is kept only in multi-line mode, so it is built when the mode comes on. Measuring
// also shows or hides the scroll bars.
void YEdit::SetMultiLine(bool on) {
    options = on ? uint8_t(options | kMultiLine) : uint8_t(options & ~kMultiLine);
    MeasureLines();
}

// Used in both directions: from the field to the copy in the keyboard window, and back when that
// window closes. The text goes first, because it collapses the target's selection and SetSelection
// clamps against the target's length.
void YEdit::CopySettingsTo(YEdit& other) const {
    other.SetText(text);
    other.fontIndex = fontIndex;
    other.caret = caret;
    other.maxLength = maxLength;
    other.SetSelection(selectionAnchor, selectionEnd);
    other.filter = filter;
    other.maskCharacter = maskCharacter;
    other.placeholder = placeholder;
    other.rowCount = rowCount;
    const bool wrapChanged = (other.options & kWrapLines) != (options & kWrapLines);
    // Read-only is not among the copied flags; the target keeps its own setting of it, as of any
    // other bit outside this mask.
    constexpr uint8_t kCopied = kMultiLine | kWrapLines | kCenterText | kClipboard;
    other.options = uint8_t((other.options & ~kCopied) | (options & kCopied));
    other.minimalClientSize = minimalClientSize;
    if (wrapChanged && other.GetRoot() && other.GetRoot()->Has(YControlFlag::LaidOut)) {
        other.MeasureLines();
        other.InvalidateControl();
    }
}

void YEdit::SetMaxLength(int32_t length) {
    if (length == maxLength) return;
    // A negative limit becomes 0. A text over the new limit loses its tail, and the caret and
    // selection go through their setters again to be clamped: with 12 characters, a selection from
    // 5 to 12 and a new limit of 8, the selection ends up as 5 to 8.
    maxLength = std::max(0, length);
    if (text.Length() > maxLength) {
        text = text.Mid(0, maxLength);
        SetCursorPos(caret);
        SetSelection(selectionAnchor, selectionEnd);
        MeasureLines();
        InvalidateControl();
    }
}

void YEdit::SetCursorPos(int32_t position) {
    const int32_t clamped = std::clamp(position, 0, text.Length());
    if (clamped == caret) return;
    caret = clamped;
    InvalidateControl();
}

void YEdit::SetSelection(int32_t anchor, int32_t end) {
    // Stored clamped, so no later reader sees a position outside the text.
    const int32_t a = std::clamp(anchor, 0, text.Length());
    // The end may be -1, which means that nothing is selected, while the anchor is at least 0. The
    // end may also lie before the anchor after a selection made backwards, so readers take the
    // minimum and maximum of the two.
    const int32_t e = std::clamp(end, -1, text.Length());
    if (a == selectionAnchor && e == selectionEnd) return;
    selectionAnchor = a;
    selectionEnd = e;
    InvalidateControl();
}

// An end equal to the anchor counts as no selection too, as after Shift+Right followed by
// Shift+Left.
bool YEdit::HasSelection() const noexcept {
    return selectionEnd >= 0 && selectionEnd != selectionAnchor;
}

// Gives the selected characters as an inclusive range for painting: anchor 2 and end 5 give first
// 2 and last 4. Call it only when HasSelection is true; with an end of -1 the result describes no
// selection.
void YEdit::GetSelection(int32_t& first, int32_t& last) const {
    const int32_t cap = std::max(0, text.Length() - 1);
    first = std::min(std::min(selectionAnchor, selectionEnd), cap);
    last = std::min(std::max(selectionAnchor, selectionEnd) - 1, cap);
}

// Leaves the anchor on the caret, which is what lets a later Shift+move extend the selection from
// where the caret was.
void YEdit::CollapseSelection() {
    const bool had = HasSelection();
    selectionAnchor = caret;
    selectionEnd = -1;
    if (had) InvalidateControl();
}

void YEdit::SetFilter(const YTextInputFilter& newFilter) {
    if (&newFilter == filter) return;
    filter = &newFilter;
    InvalidateControl();
}

// --- Editing ---

void YEdit::PostChange() {
    controlEvents[kChangeEvent].Post(YControlRecord{nullptr, this, nullptr});
}

void YEdit::InsertChar(char16_t c) {
    // Typing replaces the selection. DeleteSelection posts no change event of its own, so
    // replacing a selection with a character is reported once, at the end.
    DeleteSelection();
    const int32_t at = std::min(caret, text.Length());
    text.Replace(at, 0, YString(std::u16string_view(&c, 1)));
    caret = at + 1;
    // A collapsed selection left over (an empty text "selected whole") would
    // otherwise open up to the new caret and the next character replace this one.
    selectionAnchor = caret;
    selectionEnd = -1;
    // ScrollToCaret looks the caret up in the line table, so the table must be rebuilt from the
    // new text first.
    MeasureLines();
    ScrollToCaret();
    InvalidateControl();
    PostChange();
}

// Removes the selected text and puts the caret where it began. The caller posts the change,
// because the deletion is often only the first half of an edit.
void YEdit::DeleteSelection() {
    if (!HasSelection()) return;
    const int32_t first = std::min(selectionAnchor, selectionEnd);
    const int32_t last = std::max(selectionAnchor, selectionEnd);
    text.Delete(first, last - first);
    caret = first;
    InvalidateControl();
    selectionEnd = -1;
    selectionAnchor = caret;
    MeasureLines();
}

void YEdit::CopyToClipboard() {
    // A masked text stays in the field.
    if (!HasSelection() || IsMasked()) return;
    const int32_t first = std::min(selectionAnchor, selectionEnd);
    const int32_t last = std::max(selectionAnchor, selectionEnd);
    // A failing clipboard is reported in an error box here, and the exception does not travel on
    // into the event handling.
    try {
        CopyStringToClipboard(text.Mid(first, last - first));
    } catch (const YException& e) {
        YDialogServices::Get().ShowErrorBox(*this, e.GetMessage());
    }
}

void YEdit::PasteFromClipboard() {
    YString pasted;
    try {
        // The clipboard is read before anything is deleted, so a failed read leaves the text and
        // the selection as they were.
        pasted = GetClipboardText();
    } catch (const YException& e) {
        YDialogServices::Get().ShowErrorBox(*this, e.GetMessage());
        return;
    }
    // Bounds the work of the character loop below, whatever the size of the clipboard text.
    if (pasted.Length() > kMaxPaste) pasted = pasted.Mid(0, kMaxPaste);
    DeleteSelection();
    if (text.Length() >= maxLength) return;
    YString kept;
    const bool singleLine = !(options & kMultiLine);
    for (int32_t i = 0; i < pasted.Length(); ++i) {
        char16_t c = pasted[i];
        // On a single line, every control character becomes a blank before the filter sees it, so
        // "a", carriage return, line feed, "b" turns into "a", two blanks, "b", if the filter
        // allows blanks.
        if (singleLine && c <= 32) c = ' ';
        if (filter->IsAllowed(c)) kept.Append(c);
    }
    // Cut after filtering, so rejected characters use up no room: with a limit of 10, 7 characters
    // present and 5 accepted, the first 3 go in. The check above guarantees that the difference is
    // positive.
    kept = kept.Mid(0, std::min(kept.Length(), maxLength - text.Length()));
    const int32_t at = std::min(caret, text.Length());
    text.Replace(at, 0, kept);
    caret = at + kept.Length();
    selectionAnchor = caret;
    selectionEnd = -1;
    MeasureLines();
    ScrollToCaret();
    InvalidateControl();
    PostChange();
}

// --- Lines ---

YFont* YEdit::GetMeasureFont() {
    return GetFont();
}

YRect YEdit::GetTextArea() {
    // The rectangle is inclusive at both ends, so its width is x2 - x1 + 1: content from 0 to 99
    // gives 3 to 96, which is 94 pixels. In a very small control the right edge can fall left of
    // the left one, and users of the area have to allow for that.
    const YRect content = GetTextRect(childRects[0]);
    return {content.x1 + YEditDetail::kTextMargin, content.y1 + YEditDetail::kTextMargin,
            content.x2 - YEditDetail::kTextMargin, content.y2 - YEditDetail::kTextMargin};
}

// Rebuilds the line table, the widest line and the visible line count, then brings the scroll bars
// into step. In single-line mode the table is not touched, so it may be read only while the
// multi-line flag is set. Call this after any change to the text, wrapping, font or size.
void YEdit::MeasureLines() {
    if (options & kMultiLine) {
        lines.clear();
        const YRect area = GetTextArea();
        const int32_t width = area.x2 - area.x1 + 1;
        const YEditDetail::Measure m{GetMeasureFont()};
        if (options & kWrapLines) {
            // Without any width there is nothing to wrap into, and the table stays empty.
            // GetCaretLine then returns -1 and PositionFromPoint 0, so callers must check before
            // they index the table.
            if (width < 1) {
                UpdateScrollBars();
                return;
            }
            int32_t start = 0;
            while (start < text.Length()) {
                const YString rest = text.Mid(start, text.Length() - start);
                // At least one character a line, also where none fits.
                const int32_t n = std::max(1, m.FitAtWord(rest, width - 1));
                const bool feed = rest[n - 1] == '\n';
                // The stored length leaves out the newline, but the next start steps over it. A
                // text that ends in a newline gets one more, empty line for the caret: "ab" plus
                // newline gives the lines (0, 2) and (3, 0).
                lines.push_back({start, feed ? n - 1 : n});
                if (feed && start + n == text.Length()) lines.push_back({start + n, 0});
                start += n;
            }
        } else {
            widestLine = 0;
            int32_t start = 0;
            // The loop runs one past the last character, so the text after the last newline
            // becomes a line as well, even if it is empty.
            for (int32_t i = 0; i <= text.Length(); ++i)
                if (i == text.Length() || text[i] == '\n') {
                    lines.push_back({start, i - start});
                    widestLine = std::max(widestLine, m.Width(text.Mid(start, i - start)));
                    start = i + 1;
                }
        }
        if (lines.empty()) lines.push_back({0, 0});
        firstVisibleLine = std::clamp(firstVisibleLine, 0, int32_t(lines.size()) - 1);
        // Only whole lines count, so a low field can give 0. Code that pages or scrolls by this
        // number raises it to at least 1.
        visibleLines = std::max(0, area.y2 - area.y1 + 1) / m.LineHeight();
    }
    UpdateScrollBars();
}

void YEdit::UpdateScrollBars() {
    if (!(options & kMultiLine)) {
        verticalBar->Set(YControlFlag::Visible, false);
        horizontalBar->Set(YControlFlag::Visible, false);
        return;
    }
    const YRect area = GetTextArea();
    const bool wrap = options & kWrapLines;
    horizontalBar->Set(YControlFlag::Visible, !wrap);
    if (!wrap) {
        // The extra pixel is the caret's column after the widest line. With a widest line of 100
        // and a page of 61 the offset can reach 101 - 61 = 40.
        const int32_t page = std::max(1, std::min(widestLine + 1, area.x2 - area.x1));
        horizontalBar->SetValues(0, widestLine,
                                 std::max(0, std::min(widestLine + 1 - page, horizontalOffset)), page, false);
        horizontalBar->SetEnabled(widestLine >= page);
        // The position is read back from the bar, so the field and the bar agree even where the
        // requested offset was clamped.
        horizontalOffset = horizontalBar->GetPosition();
    }
    verticalBar->Set(YControlFlag::Visible, true);
    const int32_t count = int32_t(lines.size());
    const int32_t page = std::max(1, std::min(visibleLines, count));
    verticalBar->SetValues(0, std::max(0, count - 1), std::max(0, std::min(count - page, firstVisibleLine)),
                           page, false);
    verticalBar->SetEnabled(page < count);
    firstVisibleLine = verticalBar->GetPosition();
}

void YEdit::OnScrollBarChanged(YControlRecord*) {
    firstVisibleLine = verticalBar->GetPosition();
    horizontalOffset = horizontalBar->GetPosition();
    InvalidateControl();
}

int32_t YEdit::GetCaretLine() const noexcept {
    const int32_t count = int32_t(lines.size());
    for (int32_t i = 0; i < count; ++i) {
        const int32_t into = caret - lines[size_t(i)].start;
        if (into >= 0 && (i == count - 1 || lines[size_t(i)].length >= into)) return i;
    }
    return -1;
}

void YEdit::ScrollToCaret() {
    // A single-line field is scrolled when it is painted, not here.
    if (!(options & kMultiLine)) return;
    const int32_t line = GetCaretLine();
    if (line < 0) return;
    if (line < firstVisibleLine) {
        firstVisibleLine = line;
        UpdateScrollBars();
        InvalidateControl();
    } else if (line >= firstVisibleLine + std::max(1, visibleLines)) {
        firstVisibleLine = line - std::max(1, visibleLines) + 1;
        UpdateScrollBars();
        InvalidateControl();
    }
    if (!(options & kWrapLines)) {
        const YEditDetail::Measure m{GetMeasureFont()};
        const Line& l = lines[size_t(line)];
        const int32_t x = m.Width(text.Mid(l.start, caret - l.start));
        const YRect area = GetTextArea();
        const int32_t width = area.x2 - area.x1 + 1;
        const int32_t before = horizontalOffset;
        if (x < horizontalOffset)
            horizontalOffset = std::max(x, 0);
        else if (x >= horizontalOffset + width)
            horizontalOffset = x - width + 1;
        if (horizontalOffset != before) UpdateScrollBars();
    }
}

YString YEdit::DisplayedText() const {
    // One mask character stands for each character of the text, so caret and selection positions
    // are valid in both strings. Multi-line text is shown unmasked.
    if (!maskCharacter || (options & kMultiLine)) return text;
    YString shown;
    for (int32_t i = 0; i < text.Length(); ++i) shown.Append(maskCharacter);
    return shown;
}

int32_t YEdit::PositionFromPoint(YPoint at) {
    // Positions are measured from the left edge, which does not hold for centred text, so a click
    // there leaves the caret where it is.
    if (options & kCenterText) return caret;
    const YString shown = DisplayedText();
    const YEditDetail::Measure m{GetMeasureFont()};
    const YRect area = GetTextArea();
    if (options & kMultiLine) {
        if (lines.empty()) return 0;
        const int32_t height = m.LineHeight();
        const int32_t line =
            std::clamp((at.y + height * firstVisibleLine - area.y1) / height, 0, int32_t(lines.size()) - 1);
        const Line& l = lines[size_t(line)];
        // Here horizontalOffset counts pixels. In a single-line field the same variable is the
        // index of the first character shown, as the code below and the painting use it; the two
        // must not be mixed.
        return l.start + m.Fit(shown.Mid(l.start, l.length), at.x + horizontalOffset - area.x1);
    }
    if (at.x < area.x1) {
        // A point left of the text, as in a drag out of the field, walks back over the hidden
        // characters. With 8-pixel characters, offset 5 and a left edge of 3, x = -10 gives
        // position 3. At the start of the text the result can be -1, which SetCursorPos clamps to
        // 0.
        int32_t index = horizontalOffset, covered = area.x1;
        while (index >= 0 && covered > at.x) {
            --index;
            covered -= m.Width(shown.Mid(std::max(index, 0), 1));
        }
        return index;
    }
    return horizontalOffset +
           m.Fit(shown.Mid(horizontalOffset, shown.Length() - horizontalOffset), at.x - area.x1);
}

// --- Caret ---

void YEdit::RestartCaret() {
    // The caret shows at once and the timer starts anew, so a full blink interval passes before it
    // first disappears.
    caretVisible = true;
    InvalidateControl();
    caretTimer.Stop();
    caretTimer.Start(kCaretBlink);
}

void YEdit::ToggleCaret() {
    caretVisible = !caretVisible;
    InvalidateControl();
}

// --- Input ---

void YEdit::MoveCaret(int32_t position, bool extend) {
    // The caret is set first because both branches read it. When extending, the anchor stays: from
    // caret 4 with nothing selected, Shift+Right selects from 4 to 5.
    SetCursorPos(position);
    if (extend)
        SetSelection(selectionAnchor, caret);
    else
        CollapseSelection();
    ScrollToCaret();
}

void YEdit::SelectWordAt(int32_t position) {
    SetCursorPos(position);
    // Widens from the caret in both directions. If neither neighbour is a word character, the
    // anchor and end stay equal and nothing is selected.
    int32_t anchor = caret, end = caret;
    while (anchor > 0 && YEditDetail::IsWordChar(text[anchor - 1])) --anchor;
    while (end < text.Length() && YEditDetail::IsWordChar(text[end])) ++end;
    SetSelection(anchor, end);
    ScrollToCaret();
    InvalidateControl();
}

// Returns 0 for a key the field does not take, and OnEvent then hands the event to the base class.
int32_t YEdit::HandleKeyDown(const YInputEvent& event) {
    const bool readOnly = options & kReadOnly;
    const bool multi = options & kMultiLine;
    const bool ctrl = event.Modifiers & kModifierCtrl;
    const bool shift = event.Modifiers & kModifierShift;
    switch (event.KeyCode) {
    case YEditDetail::kVkBack:
    case YEditDetail::kVkDelete:
        if (readOnly) return 0;
        if (HasSelection())
            DeleteSelection();
        else if (event.KeyCode == YEditDetail::kVkBack && caret > 0) {
            --caret;
            text.Delete(caret, 1);
        } else if (event.KeyCode == YEditDetail::kVkDelete && caret < text.Length()) {
            text.Delete(caret, 1);
        }
        CollapseSelection();
        MeasureLines();
        ScrollToCaret();
        InvalidateControl();
        PostChange();
        return 1;
    case YEditDetail::kVkTab:
        // Plain Tab is left alone so that it can move the focus; only Ctrl+Tab types a tab.
        if (!ctrl || readOnly) return 0;
        InsertChar('\t');
        return 1;
    case YEditDetail::kVkEnter:
        if (readOnly) return 0;
        if (multi) {
            InsertChar('\n');
            return 1;
        }
        // On a single line, Enter is taken only if somebody listens for the commit; otherwise it
        // stays available to the surroundings. HandleKeyUp makes the same choice for the release.
        if (commitEvent.HandlerCount() == 0) return 0;
        commitEvent.Post(YControlRecord{nullptr, this, nullptr});
        return 1;
    case YEditDetail::kVkEscape:
        return 0;
    case YEditDetail::kVkHome:
    case YEditDetail::kVkEnd: {
        int32_t target = event.KeyCode == YEditDetail::kVkHome ? 0 : text.Length();
        // In multi-line mode Home and End go to the ends of the caret's line, not of the text; the
        // line's end lies before its newline.
        if (multi)
            if (const int32_t line = GetCaretLine(); line >= 0) {
                const Line& l = lines[size_t(line)];
                target = event.KeyCode == YEditDetail::kVkHome ? l.start : l.start + l.length;
            }
        MoveCaret(target, shift);
        return 1;
    }
    case YEditDetail::kVkLeft:
    case YEditDetail::kVkRight: {
        const bool left = event.KeyCode == YEditDetail::kVkLeft;
        int32_t target;
        if (ctrl && left) {
            target = 0;
            // Starting two back skips a blank directly left of the caret, so repeated presses make
            // progress. In "ab cd", Ctrl+Left goes from 5 to 3 and then from 3 to 0.
            for (int32_t i = caret - 2; i >= 0; --i)
                if (text[i] <= 32) {
                    target = i + 1;
                    break;
                }
        } else if (ctrl) {
            target = text.Length();
            // Stops before the next blank, and starting at caret + 1 passes over one that the
            // caret already stands at: in "ab cd", Ctrl+Right goes from 0 to 2 and then to 5.
            for (int32_t i = caret + 1; i < text.Length(); ++i)
                if (text[i] <= 32) {
                    target = i;
                    break;
                }
        } else {
            target = left ? caret - 1 : caret + 1;
        }
        // A plain arrow with a selection only drops it and goes to its edge: with 2 to 5 selected,
        // Left goes to 2, not one character back from the caret.
        if (!shift && !ctrl && HasSelection()) {
            target = left ? std::min(selectionAnchor, selectionEnd) : std::max(selectionAnchor, selectionEnd);
        }
        MoveCaret(target, shift);
        return 1;
    }
    case YEditDetail::kVkUp:
    case YEditDetail::kVkDown:
    case YEditDetail::kVkPageUp:
    case YEditDetail::kVkPageDown: {
        if (!multi) return 0;
        const int32_t line = GetCaretLine();
        const int32_t count = int32_t(lines.size());
        if (line < 0) return 1;
        const int32_t step = event.KeyCode == YEditDetail::kVkUp || event.KeyCode == YEditDetail::kVkDown
                                 ? 1
                                 : std::max(1, visibleLines);
        const bool up = event.KeyCode == YEditDetail::kVkUp || event.KeyCode == YEditDetail::kVkPageUp;
        // On the first or last line the key is still taken, though nothing moves.
        if ((up && line == 0) || (!up && line == count - 1)) return 1;
        const int32_t target = std::clamp(up ? line - step : line + step, 0, count - 1);
        const YEditDetail::Measure m{GetMeasureFont()};
        const Line& from = lines[size_t(line)];
        const Line& to = lines[size_t(target)];
        // The caret keeps its pixel column and not its character count, as characters can differ
        // in width; on a shorter line it lands at the end.
        const int32_t x = m.Width(text.Mid(from.start, caret - from.start));
        MoveCaret(to.start + m.Fit(text.Mid(to.start, to.length), x), shift);
        return 1;
    }
    default:
        break;
    }
    // The character of a key follows its key-down whether a control took
    // it or not, so the edit claims the keys it types: a key that is text
    // here is no shortcut of the window or the host.
    switch (event.KeyCode) {
    case YEditDetail::kVkA:
        if (ctrl) {
            selectionAnchor = 0;
            caret = text.Length();
            selectionEnd = caret;
            InvalidateControl();
        }
        return 1;
    case YEditDetail::kVkC:
        if (ctrl && (options & kClipboard)) CopyToClipboard();
        return 1;
    case YEditDetail::kVkV:
        if (ctrl && !readOnly && (options & kClipboard)) PasteFromClipboard();
        return 1;
    default:
        return readOnly ? 0 : 1;
    }
}

int32_t YEdit::HandleKeyUp(const YInputEvent& event) {
    if (options & kReadOnly) return 0;
    switch (event.KeyCode) {
    case YEditDetail::kVkEnter:
        return (options & kMultiLine) || commitEvent.HandlerCount() > 0;
    case YEditDetail::kVkEscape:
        return 0;
    case YEditDetail::kVkUp:
    case YEditDetail::kVkDown:
        return (options & kMultiLine) ? 1 : 0;
    case YEditDetail::kVkF1:
        return 0;
    default:
        return 1;
    }
}

int32_t YEdit::OnEvent(YInputEvent& event) {
    // Event coordinates are made relative to the control, as PositionFromPoint expects.
    const YPoint at{event.X - totalPosition.x, event.Y - totalPosition.y};
    switch (event.Type) {
    case kLeftDown:
        RestartCaret();
        MoveCaret(PositionFromPoint(at), event.Modifiers & kModifierShift);
        if (!(event.Modifiers & kModifierShift)) selectionAnchor = caret;
        dragSelecting = true;
        return 1;
    case kLeftUp:
        dragSelecting = false;
        return 1;
    case kRightDown:
        return 1;
    case kRightUp:
        ShowContextMenu();
        return 1;
    case kMouseMove:
        // Only a press that began in this field selects by dragging; other moves go to the base
        // class.
        if (!dragSelecting || !Has(YControlFlag::LeftPressed)) return YControl::OnEvent(event);
        SetCursorPos(PositionFromPoint(at));
        SetSelection(selectionAnchor, caret);
        ScrollToCaret();
        return 1;
    case kLeftDoubleClick:
        SelectWordAt(PositionFromPoint(at));
        return 1;
    case kMouseWheel:
        // The wheel scrolls a multi-line field only without modifiers; with Ctrl, Alt or Shift it
        // goes to the base class.
        if ((options & kMultiLine) && !(event.Modifiers & (kModifierCtrl | kModifierAlt | kModifierShift)))
            return verticalBar->OnEvent(event);
        return YControl::OnEvent(event);
    case kKeyDown:
        if (const int32_t handled = HandleKeyDown(event)) return handled;
        return YControl::OnEvent(event);
    case kKeyUp:
        if (const int32_t handled = HandleKeyUp(event)) return handled;
        return YControl::OnEvent(event);
    case kChar:
        if (options & kReadOnly) return 1;
        // DEL is a control character, not text (Ctrl+Backspace gives it on
        // some systems).
        if (event.Character > 31 && event.Character != 0x7F && text.Length() < maxLength &&
            filter->IsAllowed(event.Character))
            InsertChar(event.Character);
        return 1;
    case kFocusIn:
        RestartCaret();
        return YControl::OnEvent(event);
    case kFocusOut:
        caretVisible = false;
        caretTimer.Stop();
        InvalidateControl();
        return YControl::OnEvent(event);
    default:
        return YControl::OnEvent(event);
    }
}

int32_t YEdit::GetMouseCursor(YPoint, const YBitmap*&) {
    return YEditDetail::kCursorIBeam;
}

// --- Sizing, attributes, state ---

YPoint YEdit::GetPreferredSize() {
    const YEditDetail::Measure m{GetMeasureFont()};
    return {0, std::max(1, rowCount) * m.LineHeight() + 2 * YEditDetail::kTextMargin};
}

uint8_t YEdit::GetResizable() {
    return (options & kMultiLine) ? 0x03 : 0x01;
}

void YEdit::Arrange() {
    YControl::Arrange();
    // Wrapping and the visible line count depend on the arranged rectangles, so measuring has to
    // follow the base class.
    MeasureLines();
}

void YEdit::ReadAttributes(YXMLItem& e) {
    YControl::ReadAttributes(e);
    // An attribute that is absent leaves its flag as it was.
    auto bit = [&](const char* name, uint8_t mask) {
        if (const YVariant* v = YAttributeAccess::Find(e, name))
            options = v->GetBool() ? uint8_t(options | mask) : uint8_t(options & ~mask);
    };
    const uint8_t wrapBefore = options & kWrapLines;
    bit("wraplines", kWrapLines);
    if ((options & kWrapLines) != wrapBefore && GetRoot() && GetRoot()->Has(YControlFlag::LaidOut)) {
        MeasureLines();
        InvalidateControl();
    }
    if (const YVariant* v = YAttributeAccess::Find(e, "readonly")) SetReadOnly(v->GetBool());
    bit("multiline", kMultiLine);
    bit("centertext", kCenterText);
    if (const YVariant* v = YAttributeAccess::Find(e, "maxlength")) SetMaxLength(v->GetInt());
    // The text comes before the caret and the selection, because both are clamped to its length
    // and a new text collapses the selection.
    if (const YVariant* v = YAttributeAccess::Find(e, "text")) SetText(v->GetString());
    if (const YVariant* v = YAttributeAccess::Find(e, "cursorpos")) SetCursorPos(v->GetInt());
    if (const YVariant* v = YAttributeAccess::Find(e, "showchar"))
        if (const YString mask = v->GetString(); !mask.IsEmpty()) maskCharacter = mask[0];
    // Both ends start from the current values, so an element that gives only one of them leaves
    // the other as it is.
    int32_t anchor = selectionAnchor, end = selectionEnd;
    if (const YVariant* v = YAttributeAccess::Find(e, "selectionstart")) anchor = v->GetInt();
    if (const YVariant* v = YAttributeAccess::Find(e, "selectionend")) end = v->GetInt();
    SetSelection(anchor, end);
    if (const YVariant* v = YAttributeAccess::Find(e, "filter"))
        SetFilter(YTextInputFilter::ForAttribute(v->GetString()));
}

void YEdit::GetHelpEntry(YXMLItem& item) {
    YControl::GetHelpEntry(item);
    YAttributeAccess::SetText(item, "controlname", YString::Static("Edit"));
    YAttributeAccess::SetText(
        item, "control",
        YString::Static("Edit control provides a standard way to specify any kind of text or "
                        "numeric string. It can have a limited length or a limited set of "
                        "allowed characters."));
    for (const char* entry :
         {"<control>Shift+arrows/Home/End</control> modifies selection.",
          "<control>Ctrl+C</control> copies the selected text to the system clipboard.",
          "<control>Ctrl+V</control> pastes text from the system clipboard replacing the selected text or "
          "inserting it at the current cursor position.",
          "<control>Ctrl+A</control> selects the whole text.",
          "<control>Ctrl+Tab</control> inserts a tabulation character. This combination is provided because "
          "the "
          "Tab key alone moves the keyboard focus to the next control."})
        YAttributeAccess::SetText(item.AddSubItem(YString::Static("controlitem")), "text",
                                  YString::FromUtf8(entry));
}

bool YEdit::WriteWindowState(YXMLItem& element) {
    YControl::WriteWindowState(element);
    YAttributeAccess::SetText(element, "text", text);
    return true;
}

void YEdit::RestoreWindowState(YXMLItem& element) {
    YControl::RestoreWindowState(element);
    if (const YVariant* v = YAttributeAccess::Find(element, "text")) SetText(v->GetString());
    // Owners refresh what follows the text (a list filtered by it) at once.
    YControlRecord record{nullptr, this, nullptr};
    controlEvents[kStateEvent].ExecuteImmediately(record);
}

// --- Painting ---

bool YEdit::PaintFrame(YDrawer& drawer) {
    // The style's edit element is the frame wherever a textured style paints.
    if (dynamic_cast<YTexturedStyle*>(&GetStyleInstance())) return false;
    constexpr uint32_t kFace = 0xFF1C2026, kFrame = 0xFF5A6270, kFocusFrame = 0xFF8AA4C8;
    const YPoint shown = GetEffectiveSize();
    drawer.FillRectangle({0, 0, shown.x - 1, shown.y - 1}, kFace, YMixingMode::Copy);
    drawer.Rectangle({0, 0, shown.x - 1, shown.y - 1}, HasFocus() ? kFocusFrame : kFrame, YMixingMode::Copy);
    return true;
}

// Draws the frame, then the text, the selection and the caret. It also changes state: it clears
// the selection of an empty text and settles the horizontal scroll of a single line, so the offset
// used for clicks is the one last painted.
void YEdit::Paint(YDrawer& drawer) {
    // On the plain frame light text; on the style's element its text colour.
    const bool plain = PaintFrame(drawer);
    const uint32_t styled = drawer.GetColor(textColor);
    const uint32_t inkText = plain ? 0xFFE8E8E8 : styled,
                   inkPlaceholder = plain ? 0xFF8A909A : (styled & 0x00FFFFFFu) | 0x90000000u,
                   inkSelection = plain ? 0x805A8AD0 : (styled & 0x00FFFFFFu) | 0x50000000u,
                   inkCaret = plain ? 0xFFF0F0F0 : styled;
    const YString shown = DisplayedText();
    if (shown.IsEmpty()) {
        selectionEnd = -1;
        selectionAnchor = 0;
    }
    YFont* font = drawer.GetFont(fontIndex);
    const YEditDetail::Measure m{font};
    YRect area = GetTextArea();
    if (area.x2 < area.x1 || area.y2 < area.y1) return;
    const uint8_t centre = (options & kCenterText) ? 0x01 : 0x00;
    const int32_t lineHeight = m.LineHeight();
    const bool showCaret = caretVisible && !(options & kReadOnly);
    // The placeholder appears only while the field is empty and without focus; once focused, an
    // empty field shows just its caret.
    if (shown.IsEmpty() && !HasFocus()) {
        if (YFont* italic = drawer.GetFont(2); italic && !placeholder.IsEmpty())
            drawer.AlignedTextOut(*italic, area, placeholder, uint8_t(0x18 | centre), inkPlaceholder,
                                  YMixingMode::AlphaBlend);
        return;
    }
    // A last index of -1 stands for no selection in the tests below.
    int32_t first = 0, last = -1;
    if (HasSelection()) GetSelection(first, last);
    // Selections as a translucent highlight and the caret as a bar: an
    // inversion would be unreadable on the style's textured faces.
    auto invert = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        // A range that ends before it starts covers no pixels and is skipped; one a single pixel
        // wide is drawn in the caret's colour.
        if (x2 < x1) return;
        const bool bar = x1 == x2;
        drawer.FillRectangle({x1, y1, x2, y2}, bar ? inkCaret : inkSelection, YMixingMode::AlphaBlend);
    };
    if (options & kMultiLine) {
        const int32_t left = area.x1 - horizontalOffset;
        int32_t top = area.y1;
        for (int32_t i = firstVisibleLine; i < int32_t(lines.size()) && top <= area.y2; ++i) {
            const Line& l = lines[size_t(i)];
            YRect r{left, top, area.x2, top + lineHeight - 1};
            if (font)
                drawer.AlignedTextOut(*font, r, shown.Mid(l.start, l.length), uint8_t(0x10 | centre), inkText,
                                      YMixingMode::AlphaBlend);
            // Cuts the selection to this line, relative to its start: for a line at 10 of length 5
            // and a selection from 12 to 20, the range is 2 to 4.
            const int32_t from = std::max(first - l.start, 0), to = std::min(last - l.start, l.length - 1);
            if (last >= 0 && from <= to) {
                const int32_t x = left + m.Width(shown.Mid(l.start, from));
                invert(x, top, x + m.Width(shown.Mid(l.start + from, to - from + 1)) - 1,
                       top + lineHeight - 1);
            }
            const int32_t into = caret - l.start;
            if (showCaret && into >= 0 && (into <= l.length || i == int32_t(lines.size()) - 1)) {
                const int32_t x = left + m.Width(shown.Mid(l.start, into));
                invert(x, top, x, top + lineHeight - 1);
            }
            top += lineHeight;
        }
        return;
    }
    // Single line: scroll so that the caret shows.
    const int32_t width = area.x2 - area.x1 + 1;
    // Text that fits is shown from its start. Otherwise the offset drops to a caret left of it, or
    // rises until the text up to the caret fits: at 8 pixels a character and a width of 80, caret
    // 15 moves it from 0 to 5.
    if (m.Width(shown) <= width)
        horizontalOffset = 0;
    else if (caret < horizontalOffset)
        horizontalOffset = std::max(0, caret);
    else
        while (horizontalOffset < shown.Length() &&
               m.Width(shown.Mid(horizontalOffset, caret - horizontalOffset)) > width)
            ++horizontalOffset;
    const YString visible = shown.Mid(horizontalOffset, shown.Length() - horizontalOffset);
    if (font) {
        YRect r = area; // the drawer moves the rectangle it is given
        drawer.AlignedTextOut(*font, r, visible, uint8_t(0x18 | centre), inkText, YMixingMode::AlphaBlend);
    }
    if (last >= 0) {
        const int32_t from = std::max(first - horizontalOffset, 0), to = last - horizontalOffset;
        if (from <= to) {
            const int32_t x = area.x1 + m.Width(visible.Mid(0, from));
            invert(x, area.y1, x + m.Width(visible.Mid(from, to - from + 1)) - 1, area.y2);
        }
    }
    if (showCaret && caret >= horizontalOffset) {
        const int32_t x = area.x1 + m.Width(visible.Mid(0, caret - horizontalOffset));
        invert(x, area.y1, x, area.y2);
    }
}

// --- Context menu ---

namespace YEditDetail {

// Row values and the standard icons of the context menu.
enum ContextCommand : int32_t { kCopy = 0, kPaste = 1, kCut = 2, kClear = 3, kSelectAll = 4 };
constexpr int32_t kIconCopy = 63, kIconPaste = 64, kIconCut = 13, kIconClear = 50, kIconSelectAll = 49;

} // namespace YEditDetail

// Builds a new menu for each opening, with rows enabled for the current state; a read-only field
// gets only the copying and selecting rows.
void YEdit::ShowContextMenu() {
    using namespace YEditDetail;
    contextMenu.reset();
    auto menu = std::make_unique<YMenu>(this, YString::Static("ContextMenu"));
    const bool clipboard = options & kClipboard;
    const auto add = [&](const char* title, int32_t icon, int32_t value, bool enabled) {
        YListItem* row = YListItem::FromTextAndIcon(YString::Static(title), icon, value, false);
        row->enabled = enabled;
        menu->AddItem(row);
    };
    add("Copy", kIconCopy, kCopy, clipboard && HasSelection() && !IsMasked());
    if (!(options & kReadOnly)) {
        add("Paste", kIconPaste, kPaste, clipboard);
        add("Cut", kIconCut, kCut, HasSelection() && !IsMasked());
        add("Clear", kIconClear, kClear, !text.IsEmpty());
    }
    add("Select all", kIconSelectAll, kSelectAll, true);
    menu->controlEvents[kCloseEvent].ConnectMethod(this, &YEdit::OnContextMenuResult);
    // Stored before it is shown, because the result handler compares the reporting control with
    // this pointer.
    contextMenu = std::move(menu);
    contextMenu->ShowModeless();
}

void YEdit::OnContextMenuResult(YControlRecord* record) {
    using namespace YEditDetail;
    // Only the current menu is heard; a record from one that has been replaced is dropped.
    if (!contextMenu || !record || record->control != contextMenu.get()) return;
    switch (contextMenu->resultId) {
    case kCopy:
        CopyToClipboard();
        break;
    case kPaste:
        PasteFromClipboard();
        break;
    case kCut:
        CopyToClipboard();
        DeleteSelection();
        CollapseSelection();
        InvalidateControl();
        PostChange();
        break;
    case kClear:
        // SetText posts no change event, so the command does that itself.
        SetText(YString());
        InvalidateControl();
        PostChange();
        break;
    case kSelectAll:
        // The largest 32-bit value stands for the end of the text; SetSelection clamps it to the
        // real length.
        SetSelection(0, 2147483647);
        InvalidateControl();
        break;
    default:
        break;
    }
}

// --- Keyboard window ---

YOnScreenKeyboard* YEdit::CreateKeyboard(YControl* parent) {
    auto* keyboard = new YOnScreenKeyboard(parent, YString::Static("Keyboard"), filter, options & kMultiLine);
    keyboard->target = this;
    return keyboard;
}

void YEdit::OnKeyButton(YClickRecord*) {
    ShowKeyboard();
}

void YEdit::ShowKeyboard() {
    // The inner edit belongs to the keyboard window, so the pointer to it is cleared before the
    // window goes.
    keyboardEdit = nullptr;
    keyboardWindow.reset();
    YWindowsModule* module = GetModule();
    const bool multi = options & kMultiLine;
    auto window = std::make_unique<YOnScreenKeyboard>(module ? module->GetContextControl() : nullptr,
                                                      YString::Static("Keyboard"), filter, multi);
    window->controlType = 2;
    auto* inner = new YEdit(window.get(), YString::Static("Edit"), text, false);
    inner->layoutRatio.y = multi ? 100 : 0;
    CopySettingsTo(*inner);
    // The copy shows the text large.
    inner->fontIndex = 4;
    window->editLayout->Add(*inner);
    // The keys act on the copy; this field gets the result only in OnKeyboardClosed.
    window->target = inner;
    YButton* close = YButton::ConstructStandard(window.get(), YString::Static("Close"), YButton::kClose);
    close->Clear(YControlFlag::TabStop);
    window->buttonLayout->Add(*close);
    window->OpenWindow(GetRoot(), YString::Static("Keyboard"), false, {0, 0}, {1, 1}, false);
    // Like a menu it goes when the focus leaves it; the text comes back then.
    window->Set(YControlFlag::CloseOnDeactivate);
    window->PlaceNearControl(*this, true);
    window->controlEvents[kCloseEvent].ConnectMethod(this, &YEdit::OnKeyboardClosed);
    keyboardEdit = inner;
    keyboardWindow = std::move(window);
    keyboardEdit->SetFocus();
    keyboardWindow->ShowModeless();
}

void YEdit::OnKeyboardClosed(YControlRecord* record) {
    if (!keyboardWindow || !keyboardEdit || !record || record->control != keyboardWindow.get()) return;
    // The field keeps its own font and mask: the copy shows the text large,
    // and a password field's "Show" switch may have changed while it was open.
    const int32_t font = fontIndex;
    const char16_t mask = maskCharacter;
    // Copies in the other direction now: text, caret, selection and the shared options come back
    // from the inner edit.
    keyboardEdit->CopySettingsTo(*this);
    fontIndex = font;
    maskCharacter = mask;
    // The copying measured lines before the field's own font was back, so they are measured again
    // with everything in place.
    MeasureLines();
    InvalidateControl();
    PostChange();
    // Closing the keyboard window counts as a commit, like Enter in a single-line field, and it
    // follows the change event.
    commitEvent.Post(YControlRecord{nullptr, this, nullptr});
}
