#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "testing/YGUITestControls.h"
#include "platform/X11Display.h"
#include "platform/X11TestInput.h"

namespace {

using X11TestInput::SetServerDPI;

// An embedded window of 300 x 120 and the scale its window system gives it.
struct ScaledWindow {
    YGUIModuleFixture gui;
    YColourControl* root;
    ScaledWindow() {
        root = new YColourControl(gui.module.GetContextControl(), "root", 0xFF000000, {}, {300, 120});
        root->CreateNativeWindow(YString::Static("editor"), false, {}, root->size, nullptr, true);
    }
    ~ScaledWindow() { delete root; }
    double Scale() const { return YGUIBasics::InstalledWindowSystem()->GetScaleFactor(*root); }
};

TEST(YWindowSystemScaleTests, TheDesktopsDPIGivesTheScaleAndAHostScaleRescales) {
    ASSERT_TRUE(SetServerDPI("144")) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    ScaledWindow w;
    EXPECT_DOUBLE_EQ(YGUIBasics::InstalledWindowSystem()->GetSystemScale(), 1.5);
    EXPECT_DOUBLE_EQ(w.Scale(), 1.5);
    // The host says the window shows at 96 DPI: the tree is scaled by 1 / 1.5.
    YGUIBasics::InstalledWindowSystem()->SetHostScale(*w.root, 1.0);
    EXPECT_DOUBLE_EQ(w.Scale(), 1.0);
    EXPECT_EQ(w.root->size, (YPoint{200, 80}));
    // The same factor again changes nothing.
    YGUIBasics::InstalledWindowSystem()->SetHostScale(*w.root, 1.0);
    EXPECT_EQ(w.root->size, (YPoint{200, 80}));
}

TEST(YWindowSystemScaleTests, LowDPIIsHeldAtOneAndHDPIOffScalesNothing) {
    ASSERT_TRUE(SetServerDPI("72")) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    {
        ScaledWindow w;
        EXPECT_DOUBLE_EQ(w.Scale(), 1.0);
    }
    ASSERT_TRUE(SetServerDPI("192"));
    YWindows::GetGlobalSettings().hdpi = false;
    {
        ScaledWindow w;
        EXPECT_DOUBLE_EQ(w.Scale(), 1.0);
        YGUIBasics::InstalledWindowSystem()->SetHostScale(*w.root, 2.0);
        EXPECT_DOUBLE_EQ(w.Scale(), 1.0);
        EXPECT_EQ(w.root->size, (YPoint{300, 120}));
    }
    YWindows::GetGlobalSettings().Reset();
}

TEST(YWindowSystemScaleTests, AnEditorFitsTheRealWorkAreaAndShrinksBelowOneOnlyOnAScaledDesktop) {
    struct Case {
        const char* dpi;
        double scale;
        int32_t panelHeight;   // a window manager's panel at the bottom; 0 none
        int32_t monitorHeight; // a primary monitor 1280 wide at the top left; 0 none
        int32_t clientHeight;
        bool fits;
        double factor;
    };
    // The screen is 1920 x 1080; the editor keeps 50 pixels for the host's
    // frame. The minimal height is scale x factor x the client height.
    for (const Case& c : {
             Case{"96", 1.0, 0, 0, 1100, false, 1.0},  // 1.0 is the floor at scale 1
             Case{"144", 1.5, 0, 0, 660, true, 1.0},   // 990 + 50 fits the screen
             Case{"144", 1.5, 80, 0, 660, true, 0.8},  // but not above the panel
             Case{"144", 1.5, 0, 800, 660, true, 0.6}, // nor on a smaller primary monitor
             Case{"144", 1.5, 0, 0, 700, true, 0.8},   // 1050 + 50, then 840 + 50
             Case{"144", 1.5, 0, 0, 1200, false, 0.6}, // 0.6 is the floor at 1.5
         }) {
        ASSERT_TRUE(SetServerDPI(c.dpi)) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        {
            X11Display* display = X11Display::Open();
            X11TestInput::SetWorkArea(*display, 0, 0, c.panelHeight ? 1920 : 0, 1080 - c.panelHeight);
            X11TestInput::SetTestMonitor(*display, 0, 0, c.monitorHeight ? 1280 : 0, c.monitorHeight, true);
            X11Display::Close();
        }
        const std::string name = std::string(c.dpi) + " " + std::to_string(c.panelHeight) + " " +
                                 std::to_string(c.monitorHeight) + " " + std::to_string(c.clientHeight);
        ScaledWindow w;
        const YRect area = YGUIBasics::InstalledWindowSystem()->GetWorkAreaAtPoint(nullptr);
        EXPECT_EQ(area.y2 - area.y1 + 1, c.monitorHeight ? c.monitorHeight : 1080 - c.panelHeight) << name;
        w.root->minimalClientSize = {300, c.clientHeight};
        EXPECT_EQ(w.gui.module.EnsureWindowFitsTheScreen(*w.root, false, {0, 50}), c.fits) << name;
        EXPECT_NEAR(w.gui.module.GetStyle()->GetSizeFactor(), c.factor, 1e-9) << name;
        EXPECT_EQ(w.root->minimalSize.y, int32_t(std::lround(c.clientHeight * c.scale * c.factor))) << name;
    }
    X11Display* display = X11Display::Open();
    X11TestInput::SetWorkArea(*display, 0, 0, 0, 0);
    X11TestInput::SetTestMonitor(*display, 0, 0, 0, 0, false);
    X11Display::Close();
    ASSERT_TRUE(SetServerDPI("96"));
}

} // namespace
