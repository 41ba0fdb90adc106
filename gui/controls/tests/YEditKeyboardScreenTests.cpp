#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/YBitmap.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YOnScreenKeyboard.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "platform/X11Display.h"
#include "platform/X11Window.h"
#include "testing/YControlsTestSupport.h"

using namespace YControlsTest;

namespace YEditKeyboardScreenTestsDetail {

constexpr unsigned long kEnd = 0xff57;

// The character key for c below control.
YButton* CharacterKey(YControl& control, char16_t c) {
    if (auto* button = dynamic_cast<YButton*>(&control))
        if (button->GetId().IsEmpty() && YOnScreenKeyboard::KeyValueOf(*button) == c) return button;
    for (int32_t i = 0; i < control.GetChildCount(); ++i)
        if (YButton* found = CharacterKey(*control.GetChild(i), c)) return found;
    return nullptr;
}

YControl* Find(YControl& control, const char* id) {
    if (control.GetId().ToUtf8() == id) return &control;
    for (int32_t i = 0; i < control.GetChildCount(); ++i)
        if (YControl* found = Find(*control.GetChild(i), id)) return found;
    return nullptr;
}

// The screen point at the middle of a control of a top-level window.
YPoint CentreOnScreen(YControl& control) {
    const YControl& window = *control.GetRoot();
    const YPoint shown = control.GetEffectiveSize();
    return {window.position.x + control.totalPosition.x + shown.x / 2,
            window.position.y + control.totalPosition.y + shown.y / 2};
}

struct Counter : YEventReceiver {
    int32_t changes = 0, commits = 0;
    void Changed(YControlRecord*) { ++changes; }
    void Committed(YControlRecord*) { ++commits; }
};

} // namespace YEditKeyboardScreenTestsDetail

using namespace YEditKeyboardScreenTestsDetail;

// The "Key" button opens the keyboard window below the field; keys clicked
// on it and keys typed on the keyboard reach its copy of the field, and
// closing it gives the text back with one change and one commit event.
TEST(YEditKeyboardScreenTests, KeyButtonOpensTheKeyboardAndClosingGivesTheTextBack) {
    YX11TestHost host(420, 80);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YEmbeddedWindow window(host, {420, 80});
    auto* edit = window.Place(new YEdit(window.root, YString::Static("edit"), YString::Static("Hi"), true),
                              {10, 10}, {400, 28});
    Counter counter;
    edit->controlEvents[YControl::kChangeEvent].ConnectHandler(&counter, &Counter::Changed);
    edit->commitEvent.ConnectHandler(&counter, &Counter::Committed);
    ASSERT_TRUE(window.Show());
    YButton* key = edit->GetKeyboardButton();
    ASSERT_NE(key, nullptr);
    ASSERT_GT(key->GetEffectiveSize().x, 0);
    // The button sits at the field's right edge, beside the text.
    EXPECT_GT(key->totalPosition.x, edit->totalPosition.x + 300);

    const YPoint button = CentreOnScreen(*key);
    host.Click(button.x, button.y);
    host.Pump(3000,
              [&] { return edit->GetKeyboardWindow() && edit->GetKeyboardWindow()->IsWindowVisible(); });
    YOnScreenKeyboard* keyboard = edit->GetKeyboardWindow();
    ASSERT_NE(keyboard, nullptr);
    ASSERT_TRUE(keyboard->IsWindowVisible());
    YEdit* inner = edit->GetKeyboardEdit();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(keyboard->target, inner);
    EXPECT_EQ(inner->GetText().ToUtf8(), "Hi");
    EXPECT_EQ(inner->fontIndex, 4);
    // Below the field, not over it.
    EXPECT_GE(keyboard->position.y, edit->totalPosition.y + edit->GetEffectiveSize().y);
    host.Pump(300);

    // A key typed on the keyboard moves the copy's caret; clicked keys type
    // there (lower case inside a sentence), BackSpace removes the last one.
    host.Pump(2000, [&] { return inner->HasFocus(); });
    ASSERT_TRUE(inner->HasFocus());
    host.Key(kEnd);
    host.Pump(1000, [&] { return inner->GetCursorPos() == 2; });
    for (char16_t c : {u' ', u'T', u'O', u'P'}) {
        YButton* letter =
            c == u' ' ? static_cast<YButton*>(Find(*keyboard, "Spacebar")) : CharacterKey(*keyboard, c);
        ASSERT_NE(letter, nullptr);
        const YPoint at = CentreOnScreen(*letter);
        const int32_t before = inner->GetText().Length();
        host.Click(at.x, at.y);
        host.Pump(1000, [&] { return inner->GetText().Length() == before + 1; });
    }
    host.Key('s');
    host.Pump(1000, [&] { return inner->GetText().Length() == 7; });
    EXPECT_EQ(inner->GetText().ToUtf8(), "Hi tops");
    const YPoint back = CentreOnScreen(*Find(*keyboard, "BackSpace"));
    host.Click(back.x, back.y);
    host.Pump(1000, [&] { return inner->GetText().Length() == 6; });
    EXPECT_EQ(inner->GetText().ToUtf8(), "Hi top");
    // The field itself is unchanged while the window is open.
    EXPECT_EQ(edit->GetText().ToUtf8(), "Hi");
    EXPECT_EQ(counter.changes, 0);

    host.Pump(500);
    keyboard->RepaintNow();
    host.Pump(200);
    const YPoint end{keyboard->position.x + keyboard->GetEffectiveSize().x,
                     keyboard->position.y + keyboard->GetEffectiveSize().y};
    const int32_t shotWidth = std::min(std::max(end.x + 10, 420), 1920),
                  shotHeight = std::min(end.y + 10, 1080);
    YBitmap shot;
    shot.Create(shotWidth, shotHeight);
    X11Window::ReadPixels(host.Display(), host.Display().Root(), 0, 0, shotWidth, shotHeight,
                          shot.GetPixels());
    host.SaveScreenshot(shot, "EditKeyboardWindow");

    const YPoint close = CentreOnScreen(*Find(*keyboard, "Close"));
    host.Click(close.x, close.y);
    host.Pump(3000, [&] { return counter.commits == 1; });
    EXPECT_FALSE(keyboard->IsWindowVisible());
    EXPECT_EQ(edit->GetText().ToUtf8(), "Hi top");
    EXPECT_EQ(edit->GetCursorPos(), 6);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(counter.commits, 1);
    // The field keeps its own font.
    EXPECT_EQ(edit->fontIndex, 0);
}

// A read-only field has no keyboard button to show; the description's
// "readonly" hides it as the setter does.
TEST(YEditKeyboardScreenTests, ReadOnlyFieldHidesTheKeyButton) {
    YX11TestHost host(200, 60);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YEmbeddedWindow window(host, {200, 60});
    auto* edit =
        window.Place(new YEdit(window.root, YString::Static("edit"), YString(), true), {10, 10}, {180, 28});
    auto* plain = new YEdit(window.root, YString::Static("plain"), YString());
    EXPECT_EQ(plain->GetKeyboardButton(), nullptr);
    ASSERT_NE(edit->GetKeyboardButton(), nullptr);
    edit->SetReadOnly(true);
    EXPECT_FALSE(edit->GetKeyboardButton()->Has(YControlFlag::Visible));
    YXMLItem element;
    SetText(element, "readonly", "0");
    edit->ReadAttributes(element);
    EXPECT_TRUE(edit->GetKeyboardButton()->Has(YControlFlag::Visible));
}

// The keyboard window closes when the focus leaves it, as a menu does, and
// gives its text back then, also a letter with an accent typed into it.
TEST(YEditKeyboardScreenTests, TheKeyboardWindowClosesOnFocusLossAndGivesItsTextBack) {
    YX11TestHost host(300, 60);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YEmbeddedWindow window(host, {300, 60});
    auto* edit = window.Place(new YEdit(window.root, YString::Static("edit"), YString::Static("Cafe"), true),
                              {10, 10}, {280, 28});
    Counter counter;
    edit->commitEvent.ConnectHandler(&counter, &Counter::Committed);
    ASSERT_TRUE(window.Show());
    edit->ShowKeyboard();
    YOnScreenKeyboard* keyboard = edit->GetKeyboardWindow();
    ASSERT_NE(keyboard, nullptr);
    host.Pump(2000, [&] { return keyboard->IsWindowVisible() && edit->GetKeyboardEdit()->HasFocus(); });
    ASSERT_TRUE(keyboard->IsWindowVisible());
    YEdit& inner = *edit->GetKeyboardEdit();
    inner.SetCursorPos(4);
    YInputEvent back;
    back.Type = kKeyDown;
    back.KeyCode = 8;
    inner.OnEvent(back);
    YInputEvent accented;
    accented.Type = kChar;
    accented.Character = u'\u00e9';
    inner.OnEvent(accented);
    YGUIBasics::InstalledWindowSystem()->Focus(*window.root);
    host.Pump(3000, [&] { return counter.commits == 1; });
    EXPECT_FALSE(keyboard->IsWindowVisible());
    EXPECT_EQ(counter.commits, 1);
    EXPECT_EQ(edit->GetText().ToUtf8(), "Caf\u00e9");
}

// A multi-line field's keyboard window has a multi-line copy and the Tab and
// Enter keys; Enter clicked there starts a new line.
TEST(YEditKeyboardScreenTests, AMultiLineFieldsKeyboardWindowTypesLineFeeds) {
    YX11TestHost host(300, 120);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YEmbeddedWindow window(host, {300, 120});
    auto* edit =
        window.Place(new YEdit(window.root, YString::Static("notes"), YString::Static("Verse"), true),
                     {10, 10}, {280, 100});
    // As the "multilineedit" element makes it.
    edit->SetMultiLine(true);
    edit->rowCount = 5;
    ASSERT_TRUE(window.Show());
    edit->ShowKeyboard();
    YOnScreenKeyboard* keyboard = edit->GetKeyboardWindow();
    ASSERT_NE(keyboard, nullptr);
    host.Pump(2000, [&] { return keyboard->IsWindowVisible(); });
    YEdit& inner = *edit->GetKeyboardEdit();
    EXPECT_TRUE(inner.options & YEdit::kMultiLine);
    EXPECT_NE(Find(*keyboard, "Tab"), nullptr);
    YControl* enter = Find(*keyboard, "Enter");
    ASSERT_NE(enter, nullptr);
    inner.SetCursorPos(5);
    const YPoint at = CentreOnScreen(*enter);
    host.Click(at.x, at.y);
    host.Pump(1000, [&] { return inner.GetText().Length() == 6; });
    EXPECT_EQ(inner.GetText().ToUtf8(), "Verse\n");
    host.Pump(300);
    keyboard->RepaintNow();
    host.Pump(200);
    const YPoint extent = keyboard->GetEffectiveSize();
    YBitmap shot;
    shot.Create(extent.x, extent.y);
    X11Window::ReadPixels(host.Display(), host.Display().Root(), keyboard->position.x, keyboard->position.y,
                          extent.x, extent.y, shot.GetPixels());
    host.SaveScreenshot(shot, "EditKeyboardWindowMultiLine");
    keyboard->CloseWithResult(2);
    host.Pump(2000, [&] { return edit->GetText().Length() == 6; });
    EXPECT_EQ(edit->GetText().ToUtf8(), "Verse\n");
}
