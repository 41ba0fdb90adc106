#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "editor/YPluginEditorPanel.h"
#include "editor/YPluginEditorWindow.h"
#include "graphics/YBitmap.h"
#include "gui/controls/YMenu.h"
#include "gui/core/ControlTimer.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindowsModule.h"
#include "io/module/YWarningBox.h"
#include "platform/X11Display.h"
#include "platform/X11Window.h"
#include "product/CustomPlugin.h"
#include "product/tests/CustomPluginTestHost.h"
#include "product/tests/editor/CustomPluginEditorSession.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YTwmSession.h"
#include "testing/YX11TestHost.h"

namespace CustomPluginEditorMenuTestsDetail {

// Inside the menu's modal loop: once the window's first menu shows, takes
// a picture of the screen under it and cancels it; cancels at the deadline.
// The menu is looked up at each tick, never kept: it can go between ticks
// (closed, or its X server lost), and it then leaves the window's list.
class MenuShot : public ControlTimer {
public:
    MenuShot(YControl& window, YX11TestHost& host) : window(window), host(host) {}
    void OnTimer() override {
        YMenu* menu = ShownMenu();
        if (++ticks > 400) {
            gaveUp = true;
            if (menu) menu->CloseWithResult(2);
            Stop();
            return;
        }
        if (!menu || ++shownTicks < 10) return;
        menu->RepaintNow();
        at = menu->position;
        const YPoint extent = menu->GetEffectiveSize();
        shot.Create(extent.x, extent.y);
        X11Window::ReadPixels(host.Display(), host.Display().Root(), at.x, at.y, extent.x, extent.y,
                              shot.GetPixels());
        menu->CloseWithResult(2);
        Stop();
    }
    YMenu* ShownMenu() const {
        for (YControl* owned : window.ownedWindows)
            if (auto* m = dynamic_cast<YMenu*>(owned);
                m && YGUIBasics::InstalledWindowSystem()->IsVisible(*m))
                return m;
        return nullptr;
    }
    YControl& window;
    YX11TestHost& host;
    YBitmap shot;
    YPoint at;
    int32_t ticks = 0, shownTicks = 0;
    bool gaveUp = false;
};

} // namespace CustomPluginEditorMenuTestsDetail

using namespace CustomPluginEditorMenuTestsDetail;

// The product's settings menu as a user sees it, opened from an editor
// that started the GUI itself (as in a host): painted by the product's
// style (its menu element and current row, not the plain face kept for
// windows without one), in the description's main colours rather than the
// style pack's own.
class CustomPluginEditorMenuDesktopTests : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { YStartDesktop(twm, GetParam()); }
    YTwmSession twm;
};

TEST_P(CustomPluginEditorMenuDesktopTests, TheSettingsMenuPaintsInTheProductsStyleAndColours) {
    CustomPluginEditorSession session(1600, 420);
    session.user.Set("XDG_DOCUMENTS_DIR", session.folder.PathOf("docs"));
    CustomPlugin::SetMachinePresetRoot(session.folder.TextOf("share"));
    ASSERT_TRUE(session.Open());
    YX11TestHost& host = session.host;
    YPluginEditorPanel& panel = *session.window->GetPanel();
    session.Run(1000);
    host.MoveTo(40, 60);
    host.Pump(100);
    MenuShot driver(*panel.GetRoot(), host);
    driver.Start(20);
    panel.menuRequested.Post(YControlRecord{nullptr, &panel, nullptr});
    host.Pump(10000, [&] {
        YPluginEditorWindow::RunGUI();
        return driver.shot.GetWidth() > 0 || driver.gaveUp;
    });
    driver.Stop();
    EXPECT_FALSE(driver.gaveUp);
    ASSERT_GT(driver.shot.GetWidth(), 0);
    host.SaveScreenshot(driver.shot,
                        GetParam() ? "ProductEditorSettingsMenuTwm" : "ProductEditorSettingsMenu");
    // The plain faces, dark and light, would fill the menu. Its face is the
    // description's dark colour1 (1C2118, olive), its texts its light
    // colour2 (EFF2ED); the pack's own are blue-grey.
    const auto near = [](uint32_t c, uint32_t rgb, int32_t tolerance) {
        for (int32_t shift : {0, 8, 16})
            if (std::abs(int32_t((c >> shift) & 0xFF) - int32_t((rgb >> shift) & 0xFF)) > tolerance)
                return false;
        return true;
    };
    std::map<uint32_t, int32_t> counts;
    int32_t plain = 0, text = 0;
    for (int32_t y = 0; y < driver.shot.GetHeight(); ++y)
        for (int32_t x = 0; x < driver.shot.GetWidth(); ++x) {
            const uint32_t c = driver.shot.At(x, y) & 0xFFFFFFu;
            ++counts[c];
            if (c == 0x1E232Cu || c == 0xF2F2F2u) ++plain;
            if (near(c, 0xEFF2EDu, 4)) ++text;
        }
    EXPECT_LT(plain, driver.shot.GetWidth() * driver.shot.GetHeight() / 20);
    const auto face = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_TRUE(near(face->first, 0x1C2118u, 6)) << std::hex << "the menu's face is " << face->first;
    EXPECT_GT(text, 100) << "no text in the description's colour2";
    CustomPlugin::SetMachinePresetRoot(YString::ConstructAnsi("/usr/local/share"));
}

INSTANTIATE_TEST_SUITE_P(Desktops, CustomPluginEditorMenuDesktopTests, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Twm" : "Bare";
                         });
