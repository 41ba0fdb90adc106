#include <gtest/gtest.h>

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
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YX11TestHost.h"

namespace CustomPluginEditorMenuTestsDetail {

// Inside the menu's modal loop: once the window's first menu shows, takes
// a picture of the screen under it and cancels it; cancels at the deadline.
class MenuShot : public ControlTimer {
public:
    MenuShot(YControl& window, YX11TestHost& host) : window(window), host(host) {}
    void OnTimer() override {
        if (++ticks > 400) {
            gaveUp = true;
            if (menu) menu->CloseWithResult(2);
            Stop();
            return;
        }
        if (!menu)
            for (YControl* owned : window.ownedWindows)
                if (auto* m = dynamic_cast<YMenu*>(owned);
                    m && YGUIBasics::InstalledWindowSystem()->IsVisible(*m))
                    menu = m;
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
    YControl& window;
    YX11TestHost& host;
    YMenu* menu = nullptr;
    YBitmap shot;
    YPoint at;
    int32_t ticks = 0, shownTicks = 0;
    bool gaveUp = false;
};

} // namespace CustomPluginEditorMenuTestsDetail

using namespace CustomPluginEditorMenuTestsDetail;

// The product's settings menu as a user sees it: painted by the product's
// style (its menu element and current row), not the plain face kept for
// windows without one.
TEST(CustomPluginEditorMenuTests, TheSettingsMenuPaintsInTheProductsStyle) {
    YX11TestHost host(1600, 420);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders user{folder};
    user.Set("XDG_DOCUMENTS_DIR", folder.PathOf("docs"));
    CustomPlugin::SetMachinePresetRoot(folder.TextOf("share"));
    YTestHostAdapter adapter;
    CustomPlugin* plugin = StartProductInTestHost(adapter);
    ASSERT_NE(plugin, nullptr);

    YWindowsModule module;
    module.InitializeGUI();
    YPluginEditorWindow window(&module, plugin);
    ASSERT_TRUE(window.Create());
    ASSERT_TRUE(window.Attach(host.Window()));
    YPluginEditorPanel& panel = *window.GetPanel();
    host.Pump(1000, [&] {
        YPluginEditorWindow::RunGUI();
        return false;
    });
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
    host.SaveScreenshot(driver.shot, "ProductEditorSettingsMenu");
    // The plain faces, dark and light, would fill the menu.
    int32_t plain = 0;
    for (int32_t y = 0; y < driver.shot.GetHeight(); ++y)
        for (int32_t x = 0; x < driver.shot.GetWidth(); ++x) {
            const uint32_t c = driver.shot.At(x, y) | 0xFF000000u;
            if (c == 0xFF1E232Cu || c == 0xFFF2F2F2u) ++plain;
        }
    EXPECT_LT(plain, driver.shot.GetWidth() * driver.shot.GetHeight() / 20);
    window.Detach();
    CustomPlugin::SetMachinePresetRoot(YString::ConstructAnsi("/usr/local/share"));
}
