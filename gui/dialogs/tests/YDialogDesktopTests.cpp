#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/YTextInputFilter.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YStaticControls.h"
#include "gui/dialogs/YEditorDialog.h"
#include "platform/X11TestInput.h"
#include "platform/X11Window.h"
#include "testing/YDialogTestSupport.h"
#include "testing/YTwmSession.h"

using namespace YDialogTest;

// Dialogs on the two desktops a user has: the bare X server, and one with a
// window manager (twm) that frames every window and hands the keys of its
// frames on to the framed window.
namespace YDialogDesktopTestsDetail {

class YDialogDesktopTests : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!YStartDesktop(twm, GetParam())) return;
        host = std::make_unique<YX11TestHost>(300, 200);
        ASSERT_TRUE(host->IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        window = std::make_unique<CallerWindow>(*host, YPoint{300, 200});
        ASSERT_TRUE(window->Show());
    }
    void TearDown() override {
        window.reset();
        host.reset();
    }
    X11Display& Display() { return host->Display(); }
    unsigned long HandleOf(const YControl& control) {
        return YGUIBasics::InstalledWindowSystem()->GetHandle(control);
    }
    // The screen position the server gives the window itself.
    YPoint ScreenPosition(const YControl& control) {
        X11Window::Geometry g;
        X11Window::GetGeometry(Display(), HandleOf(control), g);
        return {g.x, g.y};
    }

    YTwmSession twm;
    std::unique_ptr<YX11TestHost> host;
    std::unique_ptr<CallerWindow> window;
};

} // namespace YDialogDesktopTestsDetail

using namespace YDialogDesktopTestsDetail;

// A key typed into the edit gives one character, however long the dialog
// stays open, and nothing reaches the host's window.
TEST_P(YDialogDesktopTests, OneKeyTypedIntoTheEditGivesOneCharacter) {
    X11TestKeyListener hostToolkit(host->Window());
    ASSERT_TRUE(hostToolkit.IsReady());
    YString text = YString::Static("0.5");
    YString typed;
    int32_t ticks = 0, passedOn = -1;
    using Driver = DialogDriver<YEditorDialog>;
    Driver driver({[&](YEditorDialog&) { host->Key('8'); },
                   // Long enough for a key that circles to have come back many times.
                   Driver::WaitFor([&](YEditorDialog&) { return ++ticks >= 25; }),
                   [&](YEditorDialog& dialog) {
                       typed = dialog.GetEditor()->GetText();
                       passedOn = hostToolkit.Presses();
                       host->Key(kEscape);
                   }});
    RunEditDialog(*window->root, YString::Static("Enter new value"), text, true, YTextInputFilter::AnyText(),
                  false);
    EXPECT_FALSE(driver.gaveUp);
    EXPECT_EQ(typed.ToUtf8(), "8");
    // The edit took the key as text: no shortcut of the host's fired.
    EXPECT_EQ(passedOn, 0);
}

// A dialog placed beside its control opens there every time, managed and
// transient for the host's window that holds its owner.
TEST_P(YDialogDesktopTests, ADialogOpensWhereItIsPlacedEveryTime) {
    auto* field =
        window->Place(new YPanel(window->root, YString::Static("field"), true), {180, 120}, {60, 20});
    window->root->ArrangeTree();
    window->root->RepaintNow();
    host->Pump(100);
    for (int32_t opening = 0; opening < 8; ++opening) {
        SCOPED_TRACE(opening);
        YPoint placed, shown;
        bool framed = false;
        unsigned long owner = 0;
        DialogDriver<YEditorDialog> driver({DialogDriver<YEditorDialog>::WaitFor([&](YEditorDialog& dialog) {
                                                // Where the dialog goes by the placing rule: centred under
                                                // the field's top edge, in the screen's coordinates.
                                                const YPoint caller = ScreenPosition(*window->root);
                                                placed = {caller.x + field->totalPosition.x +
                                                              field->size.x / 2 - dialog.size.x / 2,
                                                          caller.y + field->totalPosition.y};
                                                shown = ScreenPosition(dialog);
                                                return shown == placed;
                                            }),
                                            [&](YEditorDialog& dialog) {
                                                const unsigned long handle = HandleOf(dialog);
                                                framed = X11Window::TopLevelOf(Display(), handle) != handle;
                                                owner = X11TestInput::TransientFor(Display(), handle);
                                                host->Key(kEscape);
                                            }});
        YString text = YString::Static("1");
        RunEditDialog(*field, YString::Static("Enter new value"), text, true, YTextInputFilter::AnyText(),
                      false);
        EXPECT_FALSE(driver.gaveUp) << "shown at " << shown.x << "," << shown.y << ", placed at " << placed.x
                                    << "," << placed.y;
        EXPECT_EQ(framed, GetParam());
        EXPECT_EQ(owner, host->Window());
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, YDialogDesktopTests, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Twm" : "Bare";
                         });
