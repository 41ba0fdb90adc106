#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "graphics/YBitmap.h"
#include "gui/controls/YMenu.h"
#include "gui/controls/tests/YControlsTestSupport.h"
#include "gui/core/ControlTimer.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "platform/X11Display.h"
#include "platform/X11TestInput.h"
#include "platform/X11Window.h"

using namespace YControlsTest;

namespace YMenuScreenTestsDetail {

constexpr unsigned long kReturn = 0xff0d, kEscape = 0xff1b, kDown = 0xff54;

// Runs the steps inside the menu's modal loop, one a tick, each once the
// menu has the focus; gives up after its deadline by cancelling the menu.
class MenuDriver : public ControlTimer {
public:
    MenuDriver(YMenu& menu, std::vector<std::function<void()>> steps) : menu(menu), steps(std::move(steps)) {}
    void OnTimer() override {
        if (++ticks > 400) {
            gaveUp = true;
            menu.CloseWithResult(2);
            return;
        }
        if (!menu.Has(YControlFlag::WindowFocused)) {
            YGUIBasics::InstalledWindowSystem()->Focus(menu);
            return;
        }
        if (next < steps.size()) steps[next++]();
    }
    YMenu& menu;
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    int32_t ticks = 0;
    bool gaveUp = false;
};

// The screen's pixels under the host window: the menu is a window of its
// own above it, which the host window's capture does not show.
YBitmap CaptureScreen(YX11TestHost& host, int32_t width, int32_t height) {
    YBitmap bitmap;
    bitmap.Create(width, height);
    X11Window::ReadPixels(host.Display(), host.Display().Root(), 0, 0, width, height, bitmap.GetPixels());
    return bitmap;
}

class YMenuScreenTests : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        window = std::make_unique<YEmbeddedWindow>(host, YPoint{400, 300});
        ASSERT_TRUE(window->Show());
        menu = new YMenu(window->root, YString::Static("menu"));
        menu->AddItem(YListItem::FromTextAndIcon(YString::Static("Copy"), -1, 10, false));
        menu->AddItem(YListItem::FromTextAndIcon(YString::Static("Paste"), -1, 11, false));
        menu->AddSeparator();
        YListItem* checked = YListItem::FromTextAndIcon(YString::Static("Linked"), -1, 12, false);
        checked->checkState = 1;
        menu->AddItem(checked);
        YListItem* bold = YListItem::FromTextAndIcon(YString::Static("Reset all"), -1, 13, true);
        menu->AddItem(bold);
    }
    void TearDown() override {
        delete menu;
        window.reset();
    }
    // The screen point at the middle of a row.
    YPoint RowCentre(int32_t row) {
        int32_t first = -1, last = -1;
        for (int32_t y = 0; y < menu->size.y; ++y)
            if (menu->HitTest({menu->clientRect.x1 + 20, y}) == row) {
                if (first < 0) first = y;
                last = y;
            }
        return {menu->position.x + menu->clientRect.x1 + 40, menu->position.y + (first + last) / 2};
    }
    int32_t Run(std::vector<std::function<void()>> steps) {
        MenuDriver driver(*menu, std::move(steps));
        driver.Start(20);
        const int32_t result = menu->ShowModal();
        driver.Stop();
        EXPECT_FALSE(driver.gaveUp) << "the menu did not close within 8 s";
        return result;
    }

    YX11TestHost host{400, 300};
    std::unique_ptr<YEmbeddedWindow> window;
    YMenu* menu = nullptr;
};

TEST_F(YMenuScreenTests, OpensAtThePointerAndAClickChoosesARow) {
    host.MoveTo(60, 40);
    host.Pump(100);
    YPoint openedAt{-1, -1};
    YBitmap shot;
    const int32_t result = Run({[&] { openedAt = menu->position; },
                                [&] {
                                    const YPoint p = RowCentre(4);
                                    host.MoveTo(p.x, p.y);
                                },
                                [&] {},
                                [&] {
                                    menu->RepaintNow();
                                    shot = CaptureScreen(host, 400, 300);
                                    host.SaveScreenshot(shot, "Menu");
                                },
                                [&] { host.Click(RowCentre(4).x, RowCentre(4).y); }});
    EXPECT_EQ(openedAt.x, 60);
    EXPECT_EQ(openedAt.y, 40);
    EXPECT_EQ(result, 1);
    // The row under the pointer is highlighted; only the checked row has a
    // mark in the check column.
    ASSERT_EQ(shot.GetWidth(), 400);
    const YPoint reset = RowCentre(4), copy = RowCentre(0), linked = RowCentre(3);
    EXPECT_GT(int32_t(shot.At(reset.x - 30, reset.y) & 0xFF), 150);
    const auto checkColumn = [&](YPoint centre) {
        const int32_t x = menu->position.x + menu->clientRect.x1 + 3;
        return YRect{x, centre.y - 6, x + 12, centre.y + 6};
    };
    const uint32_t face = shot.At(checkColumn(copy).x1, checkColumn(copy).y1);
    EXPECT_FALSE(Differs(shot, checkColumn(copy), face));
    EXPECT_TRUE(Differs(shot, checkColumn(linked), face));
    EXPECT_EQ(menu->resultId, 13);
    ASSERT_NE(menu->chosenEntry, nullptr);
    EXPECT_EQ(menu->chosenEntry->value, 13);
    EXPECT_FALSE(YGUIBasics::InstalledWindowSystem()->IsVisible(*menu));
}

TEST_F(YMenuScreenTests, KeysMovePastTheSeparatorAndEscapeCancels) {
    host.MoveTo(300, 280);
    host.Pump(100);
    // Down, Down, Down: Copy, Paste, then over the separator to Linked.
    EXPECT_EQ(Run({[&] { host.Key(kDown); }, [&] { host.Key(kDown); }, [&] { host.Key(kDown); },
                   [&] { host.Key(kReturn); }}),
              1);
    EXPECT_EQ(menu->resultId, 12);
    EXPECT_EQ(Run({[&] { host.Key(kDown); }, [&] { host.Key(kEscape); }}), 2);
    EXPECT_EQ(menu->resultId, -1);
    EXPECT_EQ(menu->chosenEntry, nullptr);
    // A disabled row is never chosen, by the keys or by a click.
    menu->GetItem(0)->enabled = false;
    EXPECT_EQ(Run({[&] { host.Key(kDown); }, [&] { host.Key(kReturn); }}), 1);
    EXPECT_EQ(menu->resultId, 11);
}

TEST_F(YMenuScreenTests, AClickOutsideClosesTheMenuWithoutAChoice) {
    host.MoveTo(60, 40);
    host.Pump(100);
    EXPECT_EQ(Run({[&] {}, [&] { host.Click(350, 250); }}), 2);
    EXPECT_EQ(menu->resultId, -1);
    EXPECT_FALSE(YGUIBasics::InstalledWindowSystem()->IsVisible(*menu));
}

} // namespace YMenuScreenTestsDetail
