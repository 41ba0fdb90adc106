/*
 * Checks that windows still open and draw when the X server offers no GLX. The first window that
 * fails to get OpenGL warns once, sets the global enable setting to 0 and draws in software. A
 * later window then gets no OpenGL drawer either, but causes no second warning.
 */
#include <gtest/gtest.h>

#include "graphics/opengl/YDrawerOpenGL.h"
#include "gui/core/YOpenGLWindow.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "testing/YGUITestControls.h"
#include "io/module/YWarningBox.h"
#include "testing/YX11TestHost.h"

// These run on an X server without the GLX extension (Xvfb -extension GLX).
namespace OpenGLFallbackTests {

// Alpha comes first, then red, green and blue, as the captured pixels are compared.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kGrey = 0xFF404040;

// The hook's lambda captures nothing, so its count and text are kept at namespace level.
int32_t warnings = 0;
std::string lastWarning;

TEST(YOpenGLFallback, WithoutGLXWindowsWarnOnceAndDrawInSoftware) {
    YX11TestHost host(300, 200);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    // The precondition of the whole test: with a visual for OpenGL there would be no fallback to
    // see.
    EXPECT_EQ(GLWindowVisual(host.Display()), nullptr);
    warnings = 0;
    const YWarningBoxHook previous = SetWarningBoxHook([](const YString& text) {
        ++warnings;
        lastWarning = text.ToUtf8();
    });
    {
        YGUIModuleFixture gui(1);
        auto* root = new YColourControl(gui.module.GetContextControl(), "root", kGrey, {}, {200, 100});
        new YColourControl(root, "red", kRed, {10, 10}, {80, 40});
        new YColourControl(root, "green", kGreen, {110, 10}, {80, 40});
        root->CreateNativeWindow(YString::Static("editor"), false, {}, root->size, nullptr, true);
        ASSERT_TRUE(root->SetHostParent(host.Window()));
        root->ShowWindow();
        // Drawing arrives through the X server, so the host is pumped until the green shows. The
        // points lie inside red (10 to 90 across), inside green (110 to 190) and outside both.
        host.Pump(2000, [&] { return host.Capture().At(150, 30) == kGreen; });
        EXPECT_EQ(host.Capture().At(50, 30), kRed);
        EXPECT_EQ(host.Capture().At(150, 30), kGreen);
        EXPECT_EQ(host.Capture().At(5, 5), kGrey);
        EXPECT_EQ(OpenGLDrawerOf(*YWindowSystem::GetRecord(*root)), nullptr);
        EXPECT_EQ(warnings, 1);
        EXPECT_NE(
            lastWarning.find("Information: Error opening OpenGL library. The X server has no GLX extension."),
            std::string::npos)
            << lastWarning;
        EXPECT_EQ(YWindows::GetGlobalSettings().enable, 0);

        auto* later = new YColourControl(gui.module.GetContextControl(), "later", kRed, {}, {60, 60});
        later->CreateNativeWindow(YString::Static("later"), false, {}, later->size, nullptr, true);
        EXPECT_EQ(YWindowSystem::GetRecord(*later)->openGLDrawer, nullptr);
        EXPECT_EQ(warnings, 1);
        delete later;
        delete root;
    }
    // Put back only after the block has closed the GUI, so a warning during its shutdown also
    // reaches the hook.
    SetWarningBoxHook(previous);
}

} // namespace OpenGLFallbackTests
