#include <gtest/gtest.h>

#include "gui/YGUIBasics.h"
#include "gui/YWindowSystem.h"
#include "gui/YWindows.h"
#include "gui/tests/YGUITestControls.h"
#include "platform/X11Display.h"
#include "platform/X11TestInput.h"

namespace {

// Gives the X server the resource "Xft.dpi" before the GUI's connection opens.
bool SetServerDPI(const char* dpi) {
    X11Display* display = X11Display::Open();
    if (!display) return false;
    const std::string resources = std::string("Xft.dpi:\t") + dpi + "\n";
    X11TestInput::SetResources(*display, resources.c_str());
    X11Display::Close();
    return true;
}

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

} // namespace
