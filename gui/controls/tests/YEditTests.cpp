/*
 * Checks the edit control by handing it input events directly, with no display and no font, so
 * that widths, click positions and line breaks can be worked out by hand. Change events reach
 * their handlers through the pending event queue, which the fixture's key and typing helpers run
 * before they return. The fixture's listener counts the changes of the edits made by its helper,
 * so tests reset it or compare with an earlier count. Edits are children of one window that is
 * deleted after the test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/YTextInputFilter.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YMenu.h"
#include "gui/controls/YScrollBar.h"
#include "gui/core/YControl.h"
#include "gui/core/YStyleBase.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YEvent.h"
#include "testing/YRecordingWindowSystem.h"

namespace YEditTestsDetail {

// Two counters in one receiver; the commit test makes a second instance, so commits and changes
// don't mix.
struct Listener : YEventReceiver {
    int32_t changes = 0, commits = 0;
    void Changed(YControlRecord*) { ++changes; }
    void Committed(YControlRecord*) { ++commits; }
};

// A style without fonts, so that lengths follow the field's plain rule.
class FontlessStyle : public YStyleBase {
public:
    // With no font the edit falls back to fixed measures, which the expected positions below rely
    // on.
    YFont* GetControlFont(int32_t, YControl&, uint8_t) override { return nullptr; }
    std::unique_ptr<YStyleBase> Clone() const override { return std::make_unique<FontlessStyle>(); }
};

// Edits in a laid-out window on the recording window system; without a
// font a character is 8 pixels wide and a line 16 high.
class YEditTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        // The style has to be in place before edits are made and laid out, or their measures would
        // come from another style.
        window->SetStyle(&fontless);
        window->Clear(YControlFlag::GrowToMinimal);
        window->OpenWindow(nullptr, YString::Static("W"), true, {100, 100}, {400, 300}, false);
        window->ShowWindow();
    }
    // gtest calls this before it destroys the fixture, so the window goes while the style, the GUI
    // and the listener still exist.
    void TearDown() override { delete window; }
    FontlessStyle fontless;
    // Makes an edit of a fixed size, connects it to the shared listener and lays the window out
    // again, so that its total position is known when a test computes mouse coordinates.
    YEdit* Edit(const char* text, YPoint extent = {200, 24}) {
        auto* edit = new YEdit(window, YString::Static("edit"), YString::FromUtf8(text));
        edit->Clear(YControlFlag::GrowToMinimal);
        edit->size = extent;
        edit->controlEvents[YControl::kChangeEvent].ConnectHandler(&listener, &Listener::Changed);
        window->Relayout();
        return edit;
    }
    // Returns what the edit answered, 1 for a key it took and 0 for one it left. The queue is run
    // first, so the listener has already counted when the caller checks.
    int32_t Key(YEdit& edit, int32_t code, uint8_t modifiers = 0) {
        YInputEvent e;
        e.Type = kKeyDown;
        e.KeyCode = code;
        e.Modifiers = modifiers;
        const int32_t handled = edit.OnEvent(e);
        YPendingEventQueue::Global().ExecuteAll();
        return handled;
    }
    // Sends one event for each UTF-16 unit and runs the queue once at the end. Several changes may
    // be waiting by then; they are still counted one by one.
    void Type(YEdit& edit, const std::u16string& characters) {
        for (char16_t c : characters) {
            YInputEvent e;
            e.Type = kChar;
            e.Character = c;
            edit.OnEvent(e);
        }
        YPendingEventQueue::Global().ExecuteAll();
    }
    // An end below 0 means no selection. Otherwise the range comes back in text order with an
    // inclusive last index, hence the plus one: in "abcd" with anchor 4 and end 2 it is 2 to 3,
    // and Mid(2, 2) gives "cd".
    static std::string Selected(const YEdit& edit) {
        if (edit.GetSelectionEnd() < 0) return "";
        int32_t first = 0, last = 0;
        edit.GetSelection(first, last);
        return edit.GetText().Mid(first, last - first + 1).ToUtf8();
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    Listener listener;
};

constexpr int32_t kBack = 8, kTab = 9, kEnter = 13, kEnd = 35, kHome = 36, kLeft = 37, kRight = 39,
                  kDelete = 46, kA = 65;
constexpr uint8_t kCtrl = kModifierCtrl, kShift = kModifierShift;

TEST_F(YEditTests, KeysMoveTheCaretSelectAndEditWithOneChangeEventEach) {
    // Each case sends its keys to a fresh edit. Word moves stop at different sides: in "ab cd",
    // Ctrl+Left from 5 stops at 3, the start of "cd", while Ctrl+Right from 0 stops at 2, the end
    // of "ab".
    const struct {
        const char* name;
        const char* text;
        int32_t caret;
        std::vector<std::pair<int32_t, uint8_t>> keys;
        const char* wantText;
        int32_t wantCaret;
        const char* wantSelected;
        // Moving and selecting report no change. Backspace and Delete report one even where
        // nothing can be removed, so a handler can't take the event as proof of a different text.
        int32_t wantChanges;
    } cases[] = {
        {"Ctrl+Left from the end", "ab cd", 5, {{kLeft, kCtrl}}, "ab cd", 3, "", 0},
        {"Ctrl+Left twice", "ab cd", 5, {{kLeft, kCtrl}, {kLeft, kCtrl}}, "ab cd", 0, "", 0},
        {"Ctrl+Right from 0", "ab cd", 0, {{kRight, kCtrl}}, "ab cd", 2, "", 0},
        {"Ctrl+Right twice", "ab cd", 0, {{kRight, kCtrl}, {kRight, kCtrl}}, "ab cd", 5, "", 0},
        {"Shift+Left twice", "abcd", 4, {{kLeft, kShift}, {kLeft, kShift}}, "abcd", 2, "cd", 0},
        {"Shift+Home", "abcd", 3, {{kHome, kShift}}, "abcd", 0, "abc", 0},
        {"Left collapses to the left end",
         "abcd",
         4,
         {{kLeft, kShift}, {kLeft, kShift}, {kLeft, 0}},
         "abcd",
         2,
         "",
         0},
        {"Backspace", "abcd", 2, {{kBack, 0}}, "acd", 1, "", 1},
        {"Backspace at 0 still reports", "abcd", 0, {{kBack, 0}}, "abcd", 0, "", 1},
        {"Delete", "abcd", 1, {{kDelete, 0}}, "acd", 1, "", 1},
        {"Delete at the end", "abcd", 4, {{kDelete, 0}}, "abcd", 4, "", 1},
        {"Delete a selection", "abcd", 0, {{kRight, kShift}, {kRight, kShift}, {kDelete, 0}}, "cd", 0, "", 1},
        {"Ctrl+A", "abcd", 1, {{kA, kCtrl}}, "abcd", 4, "abcd", 0},
        {"End", "abcd", 1, {{kEnd, 0}}, "abcd", 4, "", 0},
        {"Ctrl+Tab", "ab", 1, {{kTab, kCtrl}}, "a\tb", 2, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YEdit* edit = Edit(c.text);
        // Where a click would leave it: the caret, no selection.
        edit->SetCursorPos(c.caret);
        // The anchor must match the caret, because a move with Shift selects from it: Shift+Home
        // from 3 has to give "abc".
        edit->SetSelection(c.caret, -1);
        // Reset after the setup, so the count covers just the keys of this case.
        listener.changes = 0;
        for (auto [code, modifiers] : c.keys) EXPECT_EQ(Key(*edit, code, modifiers), 1);
        EXPECT_EQ(edit->GetText().ToUtf8(), c.wantText);
        EXPECT_EQ(edit->GetCursorPos(), c.wantCaret);
        EXPECT_EQ(Selected(*edit), c.wantSelected);
        EXPECT_EQ(listener.changes, c.wantChanges);
        delete edit;
    }
}

TEST_F(YEditTests, TypingFollowsTheFilterAndTheLimitAndEnterCommitsOnlyWithAHandler) {
    YEdit* edit = Edit("");
    edit->SetFilter(YTextInputFilter::ForAttribute(YString::Static("INT")));
    // The letters and the point are dropped without an event; the other four characters report one
    // change each. The filter judges single characters and not the number as a whole, so a minus
    // in the middle passes.
    Type(*edit, u"1a2-b3.");
    EXPECT_EQ(edit->GetText().ToUtf8(), "12-3");
    EXPECT_EQ(listener.changes, 4);

    edit->SetFilter(YTextInputFilter::AnyText());
    edit->SetText(YString::Static("ab"));
    edit->SetCursorPos(2);
    edit->SetMaxLength(3);
    // One place is left under the limit of 3, so "x" goes in and the other characters are dropped.
    Type(*edit, u"xyz\u00e9");
    EXPECT_EQ(edit->GetText().ToUtf8(), "abx");
    Key(*edit, kTab, kCtrl); // inserts even at the limit
    EXPECT_EQ(edit->GetText().ToUtf8(), "abx\t");

    // Without a commit handler Enter is answered with 0, left for others to use; connecting one
    // makes the edit take the same key.
    EXPECT_EQ(Key(*edit, kEnter), 0);
    Listener commits;
    edit->commitEvent.ConnectHandler(&commits, &Listener::Committed);
    EXPECT_EQ(Key(*edit, kEnter), 1);
    EXPECT_EQ(commits.commits, 1);
    // A read-only edit ignores characters but takes them.
    edit->SetReadOnly(true);
    YInputEvent e;
    e.Type = kChar;
    e.Character = 'q';
    EXPECT_EQ(edit->OnEvent(e), 1);
    // Unlike a character, Backspace is not taken by a read-only edit: it answers 0.
    EXPECT_EQ(Key(*edit, kBack), 0);
    EXPECT_EQ(edit->GetText().ToUtf8(), "abx\t");
}

TEST_F(YEditTests, SelectionEndsAndTheCaretStayInsideTheText) {
    YEdit* edit = Edit("abc");
    // Both ends are limited to the text's length of 3. A negative anchor becomes 0, but a negative
    // end becomes -1, which means no selection: {9, -7} gives 3 and -1.
    const struct {
        int32_t anchor, end;
        int32_t wantAnchor, wantEnd;
    } cases[] = {{1, 3, 1, 3}, {-5, 99, 0, 3}, {9, -7, 3, -1}, {0, INT32_MAX, 0, 3}};
    for (const auto& c : cases) {
        edit->SetSelection(c.anchor, c.end);
        EXPECT_EQ(edit->GetSelectionAnchor(), c.wantAnchor) << c.anchor << "," << c.end;
        EXPECT_EQ(edit->GetSelectionEnd(), c.wantEnd) << c.anchor << "," << c.end;
    }
    // An empty text with a selection reads no index below 0.
    edit->SetText(YString());
    edit->SetSelection(0, 5);
    // Neither value is a possible result, so a call that left one of them unset would show.
    int32_t first = -9, last = -9;
    edit->GetSelection(first, last);
    EXPECT_EQ(first, 0);
    // The last index is inclusive, so an empty range starting at 0 may end at -1.
    EXPECT_GE(last, -1);
    edit->SetCursorPos(-4);
    EXPECT_EQ(edit->GetCursorPos(), 0);

    // From a description: the limit comes before the text and does not cut it.
    YXMLItem element(YString::Static("edit"));
    // The positions are limited by the text just read: -2 becomes 0, while 400 and 77 become 5.
    // That works only if the text is applied before them.
    for (auto [name, value] : {std::pair{"maxlength", "3"},
                               {"text", "abcde"},
                               {"selectionstart", "-2"},
                               {"selectionend", "400"},
                               {"cursorpos", "77"},
                               {"filter", "float"}}) {
        YVariant v;
        v.SetText(YString::FromUtf8(value));
        element.SetAttribute(YHashedString(name), v);
    }
    edit->ReadAttributes(element);
    EXPECT_EQ(edit->GetText().ToUtf8(), "abcde");
    EXPECT_EQ(edit->GetCursorPos(), 5);
    EXPECT_EQ(edit->GetSelectionAnchor(), 0);
    EXPECT_EQ(edit->GetSelectionEnd(), 5);
    // Filters are shared objects handed out by reference, so comparing addresses tells which one
    // is set.
    EXPECT_EQ(&edit->GetFilter(), &YTextInputFilter::RealNumber());
    // The attribute's value is compared without case or accents.
    for (auto [value, filter] : {std::pair{"INT", &YTextInputFilter::Integer()},
                                 {"\xC3\x8Dnt", &YTextInputFilter::Integer()},
                                 {"fl\xC3\xB4" "at", &YTextInputFilter::RealNumber()},
                                 {"text", &YTextInputFilter::AnyText()}}) {
        YVariant v;
        v.SetText(YString::FromUtf8(value));
        // Replaces the filter in the same element; the remaining attributes are read again along
        // with it.
        element.SetAttribute(YHashedString("filter"), v);
        edit->ReadAttributes(element);
        EXPECT_EQ(&edit->GetFilter(), filter) << value;
    }
}

TEST_F(YEditTests, DoubleClicksSelectWordsOfLettersAndDigits) {
    // A hyphen ends a word and an accented letter belongs to one. In "a  b", index 2 is the second
    // space, where a double click selects nothing.
    const struct {
        const char16_t* text;
        int32_t at;
        const char* want;
    } cases[] = {{u"foo-bar", 5, "bar"}, {u"caf\u00e9 au", 3, "caf\u00e9"}, {u"a  b", 2, ""}};
    for (const auto& c : cases) {
        YEdit* edit = Edit("");
        // The cases are UTF-16, while the helper takes UTF-8, so the text is set separately.
        edit->SetText(YString(std::u16string_view(c.text)));
        YInputEvent e;
        e.Type = kLeftDoubleClick;
        // 3 pixels of margin, then 8 pixels a character.
        e.X = edit->totalPosition.x + 3 + 8 * c.at + 2;
        e.Y = edit->totalPosition.y + 10;
        edit->OnEvent(e);
        EXPECT_EQ(Selected(*edit), c.want) << c.at;
        delete edit;
    }
}

TEST_F(YEditTests, MultiLineTextsWrapAlwaysAdvanceAndKeepAFinalEmptyLine) {
    // A line is its start and length. A line feed belongs to no line, so "ab\ncd\n" skips indices
    // 2 and 5 and ends with an empty line at 6. A space at which the text wraps stays on the line
    // it ends, which makes "aaa " 4 long.
    const struct {
        const char* name;
        const char* text;
        // This is the width of the whole edit, not of its text. At 60, "aaa bbb" would need 56
        // pixels, more than is left for the text, so the break comes after the first word.
        int32_t width;
        bool wrap;
        std::vector<std::pair<int32_t, int32_t>> lines;
    } cases[] = {
        {"a final line feed", "ab\ncd\n", 200, true, {{0, 2}, {3, 2}, {6, 0}}},
        {"words wrap", "aaa bbb ccc", 60, true, {{0, 4}, {4, 4}, {8, 3}}},
        // Not one character fits: still one a line.
        {"nothing fits", "abc", 12, true, {{0, 1}, {1, 1}, {2, 1}}},
        {"no wrapping", "aaa bbb ccc\nd", 40, false, {{0, 11}, {12, 1}}},
        {"empty", "", 200, true, {{0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YEdit* edit = Edit("", {c.width, 100});
        // The operators widen the 8-bit options to int, hence the cast back. The bit is set before
        // the text, so the lines are broken with the wanted setting.
        edit->options =
            uint8_t(c.wrap ? edit->options | YEdit::kWrapLines : edit->options & ~YEdit::kWrapLines);
        edit->SetMultiLine(true);
        window->Relayout();
        edit->SetText(YString::FromUtf8(c.text));
        std::vector<std::pair<int32_t, int32_t>> lines;
        for (const YEdit::Line& l : edit->GetLines()) lines.push_back({l.start, l.length});
        EXPECT_EQ(lines, c.lines);
        // The bar is shown even when the text is short or empty.
        EXPECT_TRUE(edit->GetVerticalBar()->Has(YControlFlag::Visible));
        delete edit;
    }
    // The caret can stand on the final empty line.
    YEdit* edit = Edit("", {200, 100});
    edit->SetMultiLine(true);
    edit->SetText(YString::Static("ab\n"));
    edit->SetCursorPos(3);
    EXPECT_EQ(edit->GetCaretLine(), 1);
}

TEST_F(YEditTests, UpAndDownKeepTheCaretsColumnInMultiLineText) {
    YEdit* edit = Edit("", {200, 100});
    edit->SetMultiLine(true);
    // The lines start at 0, 7 and 10, with the line feeds at 6 and 9. Down from 8 is column 1 of
    // "xy" and gives 10 + 1 = 11; from column 4 the short line stops the caret at its end, 9.
    edit->SetText(YString::Static("abcdef\nxy\nlonger line"));
    constexpr int32_t kUp = 38, kDown = 40;
    const struct {
        int32_t caret, key, want;
    } cases[] = {
        {4, kDown, 9},   // column 4 on "xy": its end
        {8, kDown, 11},  // column 1 of "longer line"
        {12, kUp, 9},    // column 2 of "xy"
        {2, kUp, 2},     // the first line stays
        {14, kDown, 14}, // the last line stays
    };
    for (const auto& c : cases) {
        edit->SetCursorPos(c.caret);
        // The key counts as taken even on the first or last line, where the caret can't move.
        EXPECT_EQ(Key(*edit, c.key), 1);
        EXPECT_EQ(edit->GetCursorPos(), c.want) << c.caret << " " << c.key;
    }
    // A single-line edit leaves Up to focus navigation.
    YEdit* single = Edit("abc");
    YInputEvent up;
    up.Type = kKeyDown;
    up.KeyCode = kUp;
    EXPECT_EQ(single->OnEvent(up), 1); // taken by the control's base: focus navigation
    // The answer is 1 here as in a multi-line edit, so the unmoved caret is what tells the two
    // apart.
    EXPECT_EQ(single->GetCursorPos(), 0);
}

TEST_F(YEditTests, CopySettingsToGivesAnotherEditTheFieldsState) {
    YEdit* from = Edit("hello");
    from->SetMaxLength(8);
    // "hello" would not pass this filter when typed. The copy has to carry the text over without
    // filtering it.
    from->SetFilter(YTextInputFilter::Integer());
    from->SetCursorPos(4);
    from->SetSelection(1, 3);
    from->maskCharacter = '#';
    from->placeholder = YString::Static("name");
    from->options |= YEdit::kMultiLine | YEdit::kCenterText;
    from->options &= uint8_t(~YEdit::kWrapLines);
    from->options |= YEdit::kReadOnly;
    from->SetFont(4);
    from->minimalClientSize = {120, 40};
    // This edit lives on the stack and is gone at the end of the body, before the window that is
    // its parent is deleted.
    YEdit to(window, YString::Static("to"), YString());
    from->CopySettingsTo(to);
    EXPECT_EQ(to.GetText().ToUtf8(), "hello");
    EXPECT_EQ(to.GetCursorPos(), 4);
    EXPECT_EQ(to.GetSelectionAnchor(), 1);
    EXPECT_EQ(to.GetSelectionEnd(), 3);
    EXPECT_EQ(to.GetMaxLength(), 8);
    EXPECT_EQ(&to.GetFilter(), &YTextInputFilter::Integer());
    EXPECT_EQ(to.maskCharacter, u'#');
    EXPECT_EQ(to.placeholder.ToUtf8(), "name");
    EXPECT_EQ(to.fontIndex, 4);
    EXPECT_EQ(to.minimalClientSize, (YPoint{120, 40}));
    // The read-only bit stays the other edit's own.
    EXPECT_EQ(to.options, uint8_t(YEdit::kMultiLine | YEdit::kCenterText | YEdit::kClipboard));
}

// Only the same text leaves the field unmodified: one that differs in an
// accent is another text (a name the user corrected to "Caf\u00e9").
TEST_F(YEditTests, SettingTheSameTextLeavesTheFieldUnmodifiedAndAnAccentIsAChange) {
    YEdit* edit = Edit("Caf\u00e9");
    struct Case {
        const char* text;
        bool modifies;
    };
    for (const Case& c :
         {Case{"Caf\u00e9", false}, Case{"Cafe", true}, Case{"CAFE", true}, Case{"Cafes", true}}) {
        edit->SetText(YString::FromUtf8("Caf\u00e9"));
        // Setting the starting text can itself mark the field as modified, as it does after the
        // case that left "Cafe", so the flag is cleared afterwards.
        edit->modified = false;
        edit->SetText(YString::FromUtf8(c.text));
        EXPECT_EQ(edit->modified, c.modifies) << c.text;
        EXPECT_EQ(edit->GetText().ToUtf8(), c.text);
    }
}

// Chooses the row of the edit's context menu that has the value.
void Choose(YEdit& edit, int64_t value) {
    YMenu* menu = edit.GetContextMenu();
    // A fatal assertion leaves just this function; the calling test goes on.
    ASSERT_NE(menu, nullptr);
    for (int32_t i = 0; i < menu->Count(); ++i)
        if (menu->GetItem(i)->value == value) menu->SetCurrent(i);
    YInputEvent enter;
    enter.Type = kKeyDown;
    enter.KeyCode = 13;
    menu->OnEvent(enter);
    // The closed event, then the change event it posts.
    YPendingEventQueue::Global().ExecuteAll();
    YPendingEventQueue::Global().ExecuteAll();
}

TEST_F(YEditTests, TheContextMenuOffersWhatCanActAndCarriesItOut) {
    YEdit* edit = Edit("hello world");
    // The menu is fetched anew for each reading, so the rows are those of the latest time it was
    // shown.
    const auto rows = [&] {
        std::vector<std::pair<int64_t, bool>> shown;
        for (int32_t i = 0; i < edit->GetContextMenu()->Count(); ++i)
            shown.push_back(
                {edit->GetContextMenu()->GetItem(i)->value, edit->GetContextMenu()->GetItem(i)->enabled});
        return shown;
    };
    YInputEvent right;
    right.Type = kRightUp;
    right.X = edit->totalPosition.x + 5;
    right.Y = edit->totalPosition.y + 5;
    EXPECT_EQ(edit->OnEvent(right), 1);
    // No selection: no copy or cut.
    using Rows = std::vector<std::pair<int64_t, bool>>;
    // Rows 0 and 2 are the copy and cut that need a selection. The steps below show that 4 selects
    // the whole text and 3 empties the field.
    EXPECT_EQ(rows(), (Rows{{0, false}, {1, true}, {2, false}, {3, true}, {4, true}}));
    Choose(*edit, 4);
    EXPECT_TRUE(edit->HasSelection());
    // Indices 6 to 11 are "world", so cutting leaves "hello " with its space and reports one
    // change.
    edit->SetSelection(6, 11);
    edit->ShowContextMenu();
    EXPECT_EQ(rows(), (Rows{{0, true}, {1, true}, {2, true}, {3, true}, {4, true}}));
    const int32_t before = listener.changes;
    Choose(*edit, 2);
    EXPECT_EQ(edit->GetText(), YString::Static("hello "));
    EXPECT_FALSE(edit->HasSelection());
    EXPECT_EQ(listener.changes, before + 1);
    edit->ShowContextMenu();
    // Nothing is selected at this point; the row acts on the whole text and again reports a single
    // change.
    Choose(*edit, 3);
    EXPECT_TRUE(edit->GetText().IsEmpty());
    EXPECT_EQ(listener.changes, before + 2);
    // Read-only: only copy and select all.
    edit->options |= YEdit::kReadOnly;
    edit->ShowContextMenu();
    // A read-only edit leaves out the rows that would change its text instead of disabling them.
    // Copy is listed but disabled, as nothing is selected.
    EXPECT_EQ(rows(), (Rows{{0, false}, {4, true}}));
}

// A restored window state gives the field its text, then runs the state
// event at once (owners refresh what depends on the text); a state without
// a text keeps the text and still tells.
TEST_F(YEditTests, RestoringTheWindowStateSetsTheTextAndRunsTheStateEvent) {
    YEdit* edit = Edit("before");
    // Reads the text from inside the handler, which shows that it has already been restored when
    // the event runs.
    struct Seen : YEventReceiver {
        YEdit* edit = nullptr;
        std::vector<std::string> texts;
        void Restored(YControlRecord* record) {
            ASSERT_EQ(record->control, edit);
            texts.push_back(edit->GetText().ToUtf8());
        }
    } seen;
    seen.edit = edit;
    edit->controlEvents[YControl::kStateEvent].ConnectHandler(&seen, &Seen::Restored);
    YXMLItem state;
    EXPECT_TRUE(edit->WriteWindowState(state));
    // The text is changed after the state was written, so that restoring has a visible effect.
    edit->SetText(YString::Static("typed"));
    // The event queue isn't run in this test: the handler has to be called within the restoring
    // call itself.
    edit->RestoreWindowState(state);
    YXMLItem empty;
    edit->RestoreWindowState(empty);
    EXPECT_EQ(seen.texts, (std::vector<std::string>{"before", "before"}));
    EXPECT_EQ(listener.changes, 0);
}

} // namespace YEditTestsDetail
