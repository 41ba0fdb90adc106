#include <gtest/gtest.h>

#include <memory>

#include "gui/controls/YButton.h"
#include "gui/controls/YMenu.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "platform/X11TestInput.h"
#include "platform/X11Window.h"
#include "testing/YControlsTestSupport.h"
#include "testing/YTwmSession.h"
#include "testing/YX11TestHost.h"

using namespace YControlsTest;

// A menu opened from an editor embedded in a host's window, on the bare X
// server and under a window manager (twm).
namespace YMenuDesktopTestsDetail {

class YMenuDesktopTests : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!YStartDesktop(twm, GetParam())) return;
        host = std::make_unique<YX11TestHost>(400, 300);
        ASSERT_TRUE(host->IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        window = std::make_unique<YEmbeddedWindow>(*host, YPoint{400, 300});
        ASSERT_TRUE(window->Show());
        menu = std::make_unique<YMenu>(window->root, YString::Static("menu"));
        for (const char* text : {"Copy settings", "Paste settings", "Save screenshot"})
            menu->AddItem(YListItem::FromTextAndIcon(YString::FromUtf8(text), -1, 10, false));
        host->MoveTo(60, 40);
        host->Pump(100);
        menu->ShowModeless();
        ASSERT_TRUE(Pump([&] { return System().IsVisible(*menu) && ScreenPosition() == menu->position; }));
    }
    void TearDown() override {
        menu.reset();
        window.reset();
        host.reset();
    }
    YWindowSystem& System() { return *YGUIBasics::InstalledWindowSystem(); }
    unsigned long Handle() { return System().GetHandle(*menu); }
    YPoint ScreenPosition() {
        X11Window::Geometry g;
        X11Window::GetGeometry(host->Display(), Handle(), g);
        return {g.x, g.y};
    }
    bool Pump(const std::function<bool()>& done) {
        host->Pump(3000, done);
        return done();
    }
    // Where the host's window lies on the screen (a window manager places it).
    YPoint ScreenOrigin() {
        X11Window::Geometry g;
        X11Window::GetGeometry(host->Display(), host->Window(), g);
        return {g.x, g.y};
    }
    YBitmap CaptureScreenArea(YPoint at, YPoint extent) {
        YBitmap bitmap;
        bitmap.Create(extent.x, extent.y);
        X11Window::ReadPixels(host->Display(), host->Display().Root(), at.x, at.y, extent.x, extent.y,
                              bitmap.GetPixels());
        return bitmap;
    }
    void ClickAtScreen(YPoint p) {
        X11TestInput::MoveTo(host->Display(), host->Display().Root(), p.x, p.y);
        host->Pump(50);
        host->Button(1, true);
        host->Button(1, false);
    }

    YTwmSession twm;
    std::unique_ptr<YX11TestHost> host;
    std::unique_ptr<YEmbeddedWindow> window;
    std::unique_ptr<YMenu> menu;
};

} // namespace YMenuDesktopTestsDetail

using namespace YMenuDesktopTestsDetail;

// A menu is a popup: no window manager's frame or title around it, at the
// pointer, and a click anywhere else closes it without a choice.
TEST_P(YMenuDesktopTests, AMenuIsAPopupThatAClickOutsideCloses) {
    EXPECT_TRUE(X11TestInput::IsOverrideRedirect(host->Display(), Handle()));
    EXPECT_EQ(X11Window::TopLevelOf(host->Display(), Handle()), Handle());
    EXPECT_EQ(X11TestInput::TransientFor(host->Display(), Handle()), host->Window());
    const YPoint origin = ScreenOrigin();
    EXPECT_EQ(menu->position, (YPoint{origin.x + 60, origin.y + 40}));
    ClickAtScreen({origin.x + 350, origin.y + 280});
    EXPECT_TRUE(Pump([&] { return !System().IsVisible(*menu); }));
    EXPECT_EQ(menu->resultId, -1);
}

// A window manager whose focus follows the pointer drops the focus when the
// pointer crosses from its frame into a menu opened under it, whenever its
// turn comes: nobody took the focus, so the menu takes it back and stays.
TEST_P(YMenuDesktopTests, AMenuKeepsTheFocusThatAWindowManagerDropsToThePointer) {
    auto focused = [&] { return X11Window::FocusedWindow(host->Display()) == Handle(); };
    ASSERT_TRUE(Pump(focused));
    X11TestInput::FocusPointerRoot(host->Display());
    EXPECT_TRUE(Pump([&] { return focused() || !System().IsVisible(*menu); }));
    EXPECT_TRUE(focused());
    EXPECT_TRUE(System().IsVisible(*menu));
    EXPECT_EQ(menu->resultId, -1);
}

// A menu that can no longer take the dropped focus back (it is not
// viewable) hears of the loss and closes.
TEST_P(YMenuDesktopTests, AMenuThatCannotTakeTheDroppedFocusBackCloses) {
    ASSERT_TRUE(Pump([&] { return X11Window::FocusedWindow(host->Display()) == Handle(); }));
    X11Window::Unmap(host->Display(), Handle());
    X11TestInput::FocusPointerRoot(host->Display());
    EXPECT_TRUE(Pump([&] { return menu->modalResult == 2; }));
    EXPECT_EQ(menu->resultId, -1);
}

// The bottom row's standard Close ends the menu without a choice.
TEST_P(YMenuDesktopTests, TheCloseButtonOfTheBottomRowEndsTheMenuWithoutAChoice) {
    YButton* close = menu->GetCloseButton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetId().ToUtf8(), "Close");
    EXPECT_EQ(close->GetLabel().GetText().ToUtf8(), "Close");
    // Below the rows, inside the window.
    EXPECT_GT(close->totalPosition.y, menu->GetItemRect(menu->Count() - 1).y2);
    EXPECT_LE(close->totalPosition.y + close->size.y, menu->size.y);
    host->SaveScreenshot(CaptureScreenArea(menu->position, menu->size), GetParam() ? "MenuTwm" : "Menu");
    ClickAtScreen({menu->position.x + close->totalPosition.x + close->size.x / 2,
                   menu->position.y + close->totalPosition.y + close->size.y / 2});
    EXPECT_TRUE(Pump([&] { return !System().IsVisible(*menu); }));
    EXPECT_EQ(menu->resultId, -1);
}

INSTANTIATE_TEST_SUITE_P(Desktops, YMenuDesktopTests, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Twm" : "Bare";
                         });
