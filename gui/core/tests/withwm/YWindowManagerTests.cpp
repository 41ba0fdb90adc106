#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "gui/core/YAttributeAccess.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "testing/YGUITestControls.h"
#include "io/xml/YXMLItem.h"
#include "platform/X11Display.h"
#include "platform/X11TestInput.h"
#include "platform/X11Window.h"
#include "testing/YTwmSession.h"

// These run under a real window manager (twm) on the test's X server: it
// puts every top-level window into a frame of its own, so the window's
// parent is no longer the root.
namespace WindowManagerTests {

using Clock = std::chrono::steady_clock;

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!YStartDesktop(twm, true)) return;
        gui = std::make_unique<YGUIModuleFixture>();
        system = YGUIBasics::InstalledWindowSystem();
        ASSERT_NE(system, nullptr);
    }
    void TearDown() override { gui.reset(); }

    // Runs the GUI until done answers true or the seconds have passed.
    bool Pump(double seconds, const std::function<bool()>& done) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            system->ProcessMessages();
            if (done()) return true;
            if (Clock::now() >= end) return false;
            system->GetDisplay()->WaitForEvents(10);
        }
    }
    // Whether the window manager has put the window into a frame of its own.
    bool Framed(const YControl& window) {
        const unsigned long handle = system->GetHandle(window);
        const unsigned long top = X11Window::TopLevelOf(*system->GetDisplay(), handle);
        return top != 0 && top != handle;
    }
    YPoint ScreenPosition(const YControl& window) {
        const YRect r = system->GetWindowRect(window);
        return {r.x1, r.y1};
    }

    YTwmSession twm;
    std::unique_ptr<YGUIModuleFixture> gui;
    YWindowSystem* system = nullptr;
};

TEST_F(WindowManagerTest, AFramedWindowKeepsAndReportsItsScreenPosition) {
    auto* window = new YColourControl(gui->module.GetContextControl(), "window", 0xFF406080, {}, {200, 150});
    window->OpenWindow(nullptr, YString::Static("Framed"), true, {881, 510}, {200, 150}, false);
    window->Clear(YControlFlag::MoveToScreenCenter);
    window->Set(YControlFlag::SaveWindowPos);
    window->ShowWindow();
    ASSERT_TRUE(Pump(10, [&] { return Framed(*window) && system->IsVisible(*window); }))
        << "twm did not take the window within 10 s";
    auto settled = [&](YPoint at) {
        return Pump(5, [&] { return ScreenPosition(*window) == at && window->position == at; });
    };
    EXPECT_TRUE(settled({881, 510})) << ScreenPosition(*window).x << "," << ScreenPosition(*window).y;
    // Resizes answer with the place in the frame; the window stays where it
    // is and knows where that is.
    for (const YPoint extent : {YPoint{260, 180}, YPoint{320, 240}, YPoint{240, 160}}) {
        system->SetSize(*window, {window->position.x, window->position.y, window->position.x + extent.x - 1,
                                  window->position.y + extent.y - 1});
        Pump(5, [&] {
            return system->GetWindowRect(*window).x2 - system->GetWindowRect(*window).x1 + 1 == extent.x;
        });
        EXPECT_TRUE(settled({881, 510}))
            << extent.x << ": at " << window->position.x << "," << window->position.y;
    }
    // A move by the window manager (the title bar dragged) reaches the
    // window as the manager's own configure.
    X11Display& display = *system->GetDisplay();
    // At a user's pace: the manager follows the pointer in its own time.
    auto pause = [&] { Pump(0.03, [] { return false; }); };
    X11TestInput::MoveTo(display, display.Root(), 881 + 120, 510 - 8);
    pause();
    X11TestInput::Button(display, 1, true);
    pause();
    for (int32_t step = 1; step <= 10; ++step) {
        X11TestInput::MoveTo(display, display.Root(), 881 + 120 + 10 * step, 510 - 8 + 5 * step);
        pause();
    }
    X11TestInput::Button(display, 1, false);
    EXPECT_TRUE(settled({981, 560})) << "at " << window->position.x << "," << window->position.y;
    YXMLItem state;
    window->WriteWindowState(state);
    const YVariant* saved = YAttributeAccess::Find(state, "WindowPos");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetString().ToUtf8(), "981,560");
    delete window;
}

} // namespace WindowManagerTests
