#include "gui/core/YWindowSystem.h"

#include <gtest/gtest.h>

#include <memory>

#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindows.h"
#include "testing/YGUITestControls.h"
#include "platform/X11TestInput.h"
#include "platform/X11Window.h"
#include "testing/YTwmSession.h"
#include "testing/YX11TestHost.h"

// An editor embedded in a host's window, on the bare X server and under a
// window manager (twm), which frames the host's window.
namespace YWindowSystemDesktopTestsDetail {

constexpr uint32_t kGreen = 0xFF00FF00, kGrey = 0xFF404040;

// Drags as a knob does: every move counts from where the press was, and the
// pointer goes back there, so that a drag never meets the screen's edge.
class YRecentringControl : public YColourControl {
public:
    using YColourControl::YColourControl;
    int32_t OnEvent(YInputEvent& event) override {
        const YPoint at{event.X - totalPosition.x, event.Y - totalPosition.y};
        if (event.Type == kLeftDown) anchor = at;
        if (event.Type == kMouseMove && (event.Modifiers & 0x01) && at != anchor) {
            travelled += at.x - anchor.x;
            YGUIBasics::InstalledWindowSystem()->SetCursorPos(
                *GetRoot(), {anchor.x + totalPosition.x, anchor.y + totalPosition.y});
        }
        return YColourControl::OnEvent(event);
    }
    YPoint anchor;
    int32_t travelled = 0;
};

class YWindowSystemDesktopTests : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!YStartDesktop(twm, GetParam())) return;
        host = std::make_unique<YX11TestHost>(400, 200);
        ASSERT_TRUE(host->IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        gui = std::make_unique<YGUIModuleFixture>();
        root = new YColourControl(gui->module.GetContextControl(), "root", kGrey, {}, {300, 120});
        knob = new YRecentringControl(root, "knob", kGreen, {110, 10}, {80, 100});
        root->CreateNativeWindow(YString::Static("editor"), false, {}, root->size, nullptr, true);
        ASSERT_TRUE(root->SetHostParent(host->Window()));
        root->ShowWindow();
        host->Pump(2000, [&] { return knob->paints > 0 && host->Capture().At(150, 60) == kGreen; });
        ASSERT_EQ(host->Capture().At(150, 60), kGreen);
    }
    void TearDown() override {
        delete root;
        gui.reset();
        host.reset();
    }
    // The host's window has the keyboard, as after a click into the host.
    void FocusHost() {
        X11Window::Focus(host->Display(), host->Window());
        host->Pump(1000, [&] { return !root->Has(YControlFlag::WindowFocused); });
        ASSERT_FALSE(root->Has(YControlFlag::WindowFocused));
    }

    YTwmSession twm;
    std::unique_ptr<YX11TestHost> host;
    std::unique_ptr<YGUIModuleFixture> gui;
    YColourControl* root = nullptr;
    YRecentringControl* knob = nullptr;
};

} // namespace YWindowSystemDesktopTestsDetail

using namespace YWindowSystemDesktopTestsDetail;

// A click is a click: a host whose window takes the focus back while the
// button is down (toolkits that keep the keyboard for their shortcuts do)
// leaves the release to the press it belongs to.
TEST_P(YWindowSystemDesktopTests, AClickStaysWholeWhenTheHostTakesTheFocusBack) {
    FocusHost();
    host->MoveTo(150, 60);
    host->Pump(100);
    knob->events.clear();
    host->Button(1, true);
    host->Pump(1000, [&] { return knob->Saw(kLeftDown); });
    ASSERT_TRUE(knob->Saw(kLeftDown));
    // The host takes the focus back before the release comes.
    X11Window::Focus(host->Display(), host->Window());
    host->Button(1, false);
    host->Pump(1000, [&] { return knob->Saw(kLeftUp); });
    EXPECT_TRUE(knob->Saw(kLeftUp));
}

// Moves that are queued when the knob puts the pointer back are the user's:
// the drag's total follows the pointer's.
TEST_P(YWindowSystemDesktopTests, ADragCountsEveryMoveThePointerMade) {
    host->MoveTo(150, 60);
    host->Button(1, true);
    host->Pump(1000, [&] { return knob->Saw(kLeftDown); });
    ASSERT_TRUE(knob->Saw(kLeftDown));
    // Faster than the GUI reads them: all twenty wait in the queue.
    for (int32_t step = 1; step <= 20; ++step) host->MoveTo(150 + 3 * step, 60);
    host->Pump(1000, [&] { return knob->travelled >= 60; });
    host->Pump(100);
    host->Button(1, false);
    host->Pump(500, [&] { return knob->Saw(kLeftUp); });
    EXPECT_EQ(knob->travelled, 60);
}

// A key the editor does not use goes on to the host's window, once; under a
// window manager that is the window inside the manager's frame.
TEST_P(YWindowSystemDesktopTests, AKeyTheEditorLeavesReachesTheHostWindowOnce) {
    X11TestKeyListener hostToolkit(host->Window());
    ASSERT_TRUE(hostToolkit.IsReady());
    host->Click(150, 60);
    host->Pump(1000, [&] { return root->Has(YControlFlag::WindowFocused) && knob->Saw(kLeftUp); });
    root->ignoreKeys = knob->ignoreKeys = true;
    knob->events.clear();
    host->Key(0xffc2); // F5
    host->Pump(1000, [&] { return knob->Saw(kKeyUp) && hostToolkit.Presses() >= 1; });
    ASSERT_TRUE(knob->Saw(kKeyDown));
    // Long enough for a key that circles to come back.
    host->Pump(300);
    EXPECT_EQ(hostToolkit.Presses(), 1);
    int32_t downs = 0;
    for (const YInputEvent& e : knob->events) downs += e.Type == kKeyDown;
    EXPECT_EQ(downs, 1);
}

INSTANTIATE_TEST_SUITE_P(Desktops, YWindowSystemDesktopTests, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Twm" : "Bare";
                         });
