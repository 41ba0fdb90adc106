#include "gui/controls/YPasswordEdit.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YMenu.h"
#include "gui/core/YClipboard.h"
#include "testing/YControlsTestSupport.h"

using namespace YControlsTest;

namespace YPasswordEditTestsDetail {

// The value and enabled state of each context menu row.
std::vector<std::pair<int64_t, bool>> MenuRows(YEdit& edit) {
    edit.ShowContextMenu();
    std::vector<std::pair<int64_t, bool>> rows;
    YMenu* menu = edit.GetContextMenu();
    for (int32_t i = 0; i < menu->Count(); ++i)
        rows.push_back({menu->GetItem(i)->value, menu->GetItem(i)->enabled});
    menu->CloseWithResult(2);
    return rows;
}

YPoint Centre(YControl& control) {
    const YPoint shown = control.GetEffectiveSize();
    return {control.totalPosition.x + shown.x / 2, control.totalPosition.y + shown.y / 2};
}

} // namespace YPasswordEditTestsDetail

using namespace YPasswordEditTestsDetail;

// The text shows as '#' until the "Show" switch is clicked on, and again
// once it is clicked off.
TEST(YPasswordEditTests, TheShowSwitchShowsTheTextInTheClear) {
    YX11TestHost host(320, 90);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YEmbeddedWindow window(host, {320, 90});
    auto* hidden =
        window.Place(new YPasswordEdit(window.root, YString::Static("hidden"), YString::Static("s3cret")),
                     {10, 10}, {300, 28});
    auto* shown =
        window.Place(new YPasswordEdit(window.root, YString::Static("shown"), YString::Static("s3cret")),
                     {10, 50}, {300, 28});
    ASSERT_TRUE(window.Show());
    EXPECT_EQ(hidden->maskCharacter, u'#');
    ASSERT_NE(shown->GetShowSwitch(), nullptr);
    // The switch sits at the right edge; the text area ends before it.
    EXPECT_GT(shown->GetShowSwitch()->totalPosition.x, 200);

    const YPoint at = Centre(*shown->GetShowSwitch());
    host.Click(at.x, at.y);
    host.Pump(2000, [&] { return shown->maskCharacter == 0; });
    EXPECT_TRUE(shown->showText);
    EXPECT_EQ(shown->maskCharacter, 0);
    EXPECT_EQ(hidden->maskCharacter, u'#');
    host.Pump(300);
    window.root->RepaintNow();
    host.Pump(200);
    host.SaveScreenshot(host.Capture(), "PasswordEdits");

    host.Click(at.x, at.y);
    host.Pump(2000, [&] { return shown->maskCharacter == u'#'; });
    EXPECT_FALSE(shown->showText);
    EXPECT_EQ(shown->maskCharacter, u'#');
}

// While masked, Ctrl+C, "Copy" and "Cut" leave the clipboard as it was (the
// menu offers neither); shown in the clear the text copies as in any edit.
// The window state never holds the text.
TEST(YPasswordEditTests, TheClearTextNeverReachesTheClipboardOrTheWindowState) {
    YX11TestHost host(320, 50);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YEmbeddedWindow window(host, {320, 50});
    auto* edit =
        window.Place(new YPasswordEdit(window.root, YString::Static("password"), YString::Static("s3cret")),
                     {10, 10}, {300, 28});
    ASSERT_TRUE(window.Show());
    CopyStringToClipboard(YString::Static("before"));
    edit->SetSelection(0, std::numeric_limits<int32_t>::max());
    YInputEvent copy;
    copy.Type = kKeyDown;
    copy.KeyCode = 'C';
    copy.Modifiers = kModifierCtrl;
    EXPECT_EQ(edit->OnEvent(copy), 1);
    edit->CopyToClipboard();
    EXPECT_EQ(GetClipboardText(), YString::Static("before"));
    using Rows = std::vector<std::pair<int64_t, bool>>;
    EXPECT_EQ(MenuRows(*edit), (Rows{{0, false}, {1, true}, {2, false}, {3, true}, {4, true}}));

    edit->showText = true;
    edit->OnShowSwitch(nullptr);
    EXPECT_EQ(MenuRows(*edit), (Rows{{0, true}, {1, true}, {2, true}, {3, true}, {4, true}}));
    edit->CopyToClipboard();
    EXPECT_EQ(GetClipboardText(), YString::Static("s3cret"));

    YXMLItem state;
    edit->WriteWindowState(state);
    EXPECT_EQ(state.FindAttribute(YHashedString("text")), nullptr);
}

// The "Show" switch turned on while the keyboard window is open stays in
// force when the window gives the text back.
TEST(YPasswordEditTests, TheKeyboardWindowKeepsTheShowSwitchsChoice) {
    YX11TestHost host(320, 50);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YEmbeddedWindow window(host, {320, 50});
    auto* edit = window.Place(
        new YPasswordEdit(window.root, YString::Static("password"), YString::Static("s3cret"), true),
        {10, 10}, {300, 28});
    ASSERT_TRUE(window.Show());
    edit->ShowKeyboard();
    ASSERT_NE(edit->GetKeyboardEdit(), nullptr);
    EXPECT_EQ(edit->GetKeyboardEdit()->maskCharacter, u'#');
    edit->GetKeyboardEdit()->SetText(YString::Static("s3cret!"));
    edit->showText = true;
    edit->OnShowSwitch(nullptr);
    edit->GetKeyboardWindow()->CloseWithResult(2);
    host.Pump(2000, [&] { return edit->GetText().Length() == 7; });
    EXPECT_EQ(edit->GetText(), YString::Static("s3cret!"));
    EXPECT_EQ(edit->maskCharacter, 0);
}

// The switch shows the field's own "Show" label, shared: a text provider on
// it shows on the switch.
TEST(YPasswordEditTests, TheShowSwitchShowsTheFieldsLabel) {
    YX11TestHost host(320, 50);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YEmbeddedWindow window(host, {320, 50});
    auto* field =
        window.Place(new YPasswordEdit(window.root, YString::Static("field"), YString::Static("s3cret")),
                     {10, 10}, {300, 28});
    YButton* show = field->GetShowSwitch();
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(&YLabelContent::Of(*show->GetLabelRef()), &YLabelContent::Of(field->showLabel));
    const_cast<YLabelContent&>(YLabelContent::Of(field->showLabel)).textProvider = [] {
        return YString::Static("Reveal");
    };
    EXPECT_EQ(show->GetLabel().GetText().ToUtf8(), "Reveal");
    show->Click();
    EXPECT_TRUE(field->showText);
}
