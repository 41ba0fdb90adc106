/*
 * Drives the product's editor through the VST2 dispatcher inside a real X11 window and judges it
 * by captured pixels, reported rectangles and counted warnings. An Effect builds the product in a
 * test host and starts it, while Folders gives it temporary user folders and so is declared before
 * it. The editor draws as the host sends idle calls, so the tests pump the window and idle
 * together until the expected pixel appears or goes. Size requests travel the other way, from the
 * adapter to the host's callback, whose answer decides them.
 */
#include <gtest/gtest.h>

#include "graphics/YImageEntry.h"
#include "gui/core/YWindows.h"
#include "hosts/vst2/YAudioPluginVSTAdapter.h"
#include "hosts/vst2/tests/YVST2TestHost.h"
#include "io/module/YWarningBox.h"
#include "platform/X11Window.h"
#include "product/YProductIdentity.h"
#include "testing/YScopedEnvironment.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace {

// The product's background, which the editor shows 1:1 at its stored size.
uint32_t BackgroundAt(int32_t x, int32_t y) {
    YImageEntry* entry = GetGlobalImageRegistry().Find(YString::Static("plugin"));
    return entry ? entry->GetBitmap().At(x, y) : 0;
}

// Global because the hook is a plain function without a context argument. Each Effect sets it back
// to 0, so a test makes its effects before it counts.
int warningCount = 0;
void CountWarning(const YString&) {
    ++warningCount;
}

// Temporary user folders for the tests' effects.
struct Folders {
    // Must stay ahead of users, which is built from it and has to be destroyed first.
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
};

// The product as a VST2 host makes it.
struct Effect {
    Effect() {
        // The software path, whose pixels the tests know; the OpenGL drawer
        // has tests of its own.
        YWindows::GetGlobalSettings().enable = 0;
        // Saved so that effects can nest: a second one saves CountWarning and puts it back, and
        // the first then restores the hook from before the test.
        previousHook = SetWarningBoxHook(&CountWarning);
        warningCount = 0;
        // The adapter takes ownership of the plug-in, hence release().
        effect = host.Create(
            CreateProductPlugin(YProductIdentity::kProductName, YProductIdentity::kCategory).release());
        host.Start();
    }
    ~Effect() {
        // Closed while the hook is still set, so a warning raised during closing goes to the
        // counter. The host's own destructor then finds no effect left to close.
        host.Close();
        SetWarningBoxHook(previousHook);
    }
    YWarningBoxHook previousHook;
    YVST2TestHost::Host host;
    vst2::AEffect* effect = nullptr;
};

// VST2 passes the parent window in the pointer argument; on X11 that is the window's ID itself,
// not an address to read from.
void* WindowArgument(unsigned long window) {
    return reinterpret_cast<void*>(uintptr_t(window));
}

TEST(YVST2EditorTests, OpensIntoTheHostWindowIdlesClosesAndReopens) {
    YX11TestHost window(1900, 500);
    ASSERT_TRUE(window.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Folders folders;
    Effect e;
    ASSERT_NE(e.effect, nullptr);
    EXPECT_TRUE(e.effect->flags & vst2::kFlagHasEditor);
    vst2::ERect* rect = nullptr;
    ASSERT_EQ(e.host.Dispatch(vst2::effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->right, 1800);
    EXPECT_EQ(rect->bottom, 380);

    // Without a parent window the open is refused, and the editor can still be opened afterwards.
    EXPECT_EQ(e.host.Dispatch(vst2::effEditOpen, 0, 0, nullptr), 0);
    ASSERT_EQ(e.host.Dispatch(vst2::effEditOpen, 0, 0, WindowArgument(window.Window())), 1);
    // Returns whether the background shows at the end, not whether the wait succeeded. After a
    // close, idleUntil(false) must therefore give false. The point (400, 360) lies inside the 1800
    // by 380 editor.
    auto idleUntil = [&](bool shown) {
        window.Pump(2000, [&] {
            e.host.Dispatch(vst2::effEditIdle);
            return (window.Capture().At(400, 360) == BackgroundAt(400, 360)) == shown;
        });
        return window.Capture().At(400, 360) == BackgroundAt(400, 360);
    };
    EXPECT_TRUE(idleUntil(true));
    window.SaveScreenshot(window.Capture(), "VST2Editor");
    e.host.Dispatch(vst2::effEditClose);
    EXPECT_FALSE(idleUntil(false));
    ASSERT_EQ(e.host.Dispatch(vst2::effEditOpen, 0, 0, WindowArgument(window.Window())), 1);
    EXPECT_TRUE(idleUntil(true));
    e.host.Dispatch(vst2::effEditClose);
    EXPECT_EQ(warningCount, 0);
}

TEST(YVST2EditorTests, SizeRequestsGoThroughTheHostOnlyAndEachEditorHasItsRectangle) {
    YX11TestHost window(1900, 500);
    ASSERT_TRUE(window.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Folders folders;
    Effect first, second;
    vst2::ERect *a = nullptr, *b = nullptr;
    first.host.Dispatch(vst2::effEditGetRect, 0, 0, &a);
    second.host.Dispatch(vst2::effEditGetRect, 0, 0, &b);
    ASSERT_NE(a, nullptr);
    // Both effects are alive here, so a rectangle shared between editors would show up as equal
    // pointers.
    EXPECT_NE(a, b);

    // Not open: nothing to resize.
    EXPECT_FALSE(first.host.Adapter().ChangeEditorSize(900, 190));
    ASSERT_EQ(first.host.Dispatch(vst2::effEditOpen, 0, 0, WindowArgument(window.Window())), 1);
    X11Window::Geometry before;
    ASSERT_TRUE(X11Window::GetGeometry(window.Display(), window.Window(), before));
    // The test host gives this flag as its answer to audioMasterSizeWindow. On a refusal the
    // request fails and the reported width stays 1800.
    first.host.agreeToResize = false;
    EXPECT_FALSE(first.host.Adapter().ChangeEditorSize(900, 190));
    first.host.Dispatch(vst2::effEditGetRect, 0, 0, &a);
    EXPECT_EQ(a->right, 1800);
    first.host.agreeToResize = true;
    EXPECT_TRUE(first.host.Adapter().ChangeEditorSize(900, 190));
    first.host.Dispatch(vst2::effEditGetRect, 0, 0, &a);
    EXPECT_EQ(a->right, 900);
    EXPECT_EQ(a->bottom, 190);
    // The host's own window is the host's business.
    X11Window::Geometry after;
    ASSERT_TRUE(X11Window::GetGeometry(window.Display(), window.Window(), after));
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    first.host.Dispatch(vst2::effEditClose);
}

TEST(YVST2EditorTests, WithoutAnXServerTheEditorDoesNotOpenAndAudioGoesOn) {
    // Unset before the effect is made and restored after it is gone, as locals are destroyed in
    // reverse order.
    YScopedEnvironment environment("DISPLAY", std::nullopt);
    Folders folders;
    Effect e;
    vst2::ERect* rect = nullptr;
    EXPECT_EQ(e.host.Dispatch(vst2::effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(e.host.Dispatch(vst2::effEditOpen, 0, 0, WindowArgument(0x1234)), 0);
    // Asking for the rectangle and opening both fail, yet the user is warned once in total.
    EXPECT_EQ(warningCount, 1);
    e.host.Dispatch(vst2::effEditIdle);
    e.host.Dispatch(vst2::effEditClose);
    e.host.Process(256);
}

} // namespace
