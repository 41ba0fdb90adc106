#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "core/YHashedString.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/ControlTimer.h"
#include "gui/core/YControl.h"
#include "gui/core/YOpenGLWindow.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/style/YStyle.h"
#include "gui/style/tests/YStyleTestPack.h"
#include "io/xml/YXMLItem.h"
#include "platform/X11Display.h"
#include "platform/X11Window.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestDeadline.h"
#include "testing/YX11TestHost.h"

namespace style_veil_tests {
using namespace YStyleTestPack;

namespace {

constexpr uint32_t kBackground = 0xFF283040u, kChild = 0xFFC08020u, kChanged = 0xFF20C0E0u;
constexpr uint32_t kOwnedColour = 0xFF808080u;
// Main colour 4 of the style: the veil is its colour at half its alpha.
constexpr const char* kMainColor4 = "3060F0FF";
constexpr uint32_t kVeil = 0x803060F0u;
// How long a wait for the screen to show something may take: a GL test
// among many others on a busy machine can take seconds for a frame.
constexpr int32_t kWaitMs = 10000;
constexpr YPoint kRootSize{160, 100}, kChildAt{20, 20}, kChildSize{40, 30};

// A control that fills itself with one colour.
class Fill : public YControl {
public:
    Fill(YControl* parent, const char* id, uint32_t colour, YPoint at, YPoint extent)
        : YControl(parent, YString::Static(id)), colour(colour) {
        position = at;
        size = extent;
        Clear(YControlFlag::GrowToMinimal);
    }
    void Paint(YDrawer& drawer) override {
        ++paints;
        drawer.FillRectangle({0, 0, size.x - 1, size.y - 1}, colour, YMixingMode::Copy);
    }
    uint32_t colour;
    int32_t paints = 0;
};

// A module in temporary user folders, with a YStyle whose main colour 4 is
// kMainColor4 (or the neutral style), drawing with the "Enable" given.
struct VeilGUI {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    int32_t savedEnable;
    VeilGUI(bool styled, int32_t enable) {
        YFont::InitializeLibrary();
        if (styled) {
            auto* style = new YStyle;
            LoadPack(*style, PackLibrary({}));
            YXMLItem settings;
            YVariant colour;
            colour.SetText(YString::FromUtf8(kMainColor4));
            settings.SetAttribute(YHashedString("MainColor4"), colour);
            style->LoadSettings(settings);
            module.InitializeGUI(nullptr, style);
        } else {
            module.InitializeGUI();
        }
        savedEnable = YWindows::GetGlobalSettings().enable;
        YWindows::GetGlobalSettings().enable = enable;
    }
    ~VeilGUI() { YWindows::GetGlobalSettings().enable = savedEnable; }
};

// The colour over which the veil is blended by the drawing rules.
uint32_t Veiled(uint32_t colour, uint32_t veil) {
    YBitmap pixel(1, 1);
    pixel.At(0, 0) = colour;
    YDrawerToYBitmap drawer(&pixel);
    drawer.SetClipRect({0, 0, 0, 0});
    drawer.FillRectangle({0, 0, 0, 0}, veil, YMixingMode::AlphaBlend);
    return pixel.At(0, 0) | 0xFF000000u;
}

// The largest difference of a channel between the root's part of the
// capture and the picture of the background with the child in colour,
// veiled when veil has alpha.
int32_t DifferenceFromPicture(const YBitmap& shot, uint32_t child, uint32_t veil) {
    const uint32_t background = veil >> 24 ? Veiled(kBackground, veil) : kBackground;
    const uint32_t inChild = veil >> 24 ? Veiled(child, veil) : child;
    int32_t largest = 0;
    for (int32_t y = 0; y < kRootSize.y; ++y)
        for (int32_t x = 0; x < kRootSize.x; ++x) {
            const bool inside = x >= kChildAt.x && x < kChildAt.x + kChildSize.x && y >= kChildAt.y &&
                                y < kChildAt.y + kChildSize.y;
            const uint32_t expected = inside ? inChild : background;
            for (int32_t shift = 0; shift < 24; shift += 8)
                largest = std::max(largest, std::abs(int32_t(shot.At(x, y) >> shift & 0xFF) -
                                                     int32_t(expected >> shift & 0xFF)));
        }
    return largest;
}

// A root embedded in the host with one child, and a window it owns that
// opens away from the host's window.
struct VeilWindows {
    VeilWindows(YX11TestHost& host, bool styled, int32_t enable) : host(host), gui(styled, enable) {
        root = new Fill(gui.module.GetContextControl(), "root", kBackground, {}, kRootSize);
        child = new Fill(root, "child", kChild, kChildAt, kChildSize);
        root->CreateNativeWindow(YString::Static("veiled"), false, {}, root->size, nullptr, true);
        ready = root->SetHostParent(host.Window());
        root->ShowWindow();
        host.Pump(kWaitMs, [&] { return child->paints > 0 && host.Capture().At(30, 30) == kChild; });
        owned = new Fill(gui.module.GetContextControl(), "owned", kOwnedColour, {}, {80, 60});
        owned->CreateNativeWindow(YString::Static("owned"), false, {900, 600}, owned->size, root, false);
    }
    ~VeilWindows() {
        delete owned;
        delete root;
    }
    bool GL() const { return OpenGLDrawerOf(*YWindowSystem::GetRecord(*root)) != nullptr; }
    // Pumps until the capture shows the picture (within tolerance) or the
    // seconds are up; the last capture.
    YBitmap WaitForPicture(uint32_t childColour, uint32_t veil, int32_t tolerance) {
        YBitmap shot;
        host.Pump(kWaitMs, [&] {
            shot = host.Capture();
            return DifferenceFromPicture(shot, childColour, veil) <= tolerance;
        });
        return shot;
    }

    YX11TestHost& host;
    VeilGUI gui;
    Fill* root = nullptr;
    Fill* child = nullptr;
    Fill* owned = nullptr;
    bool ready = false;
};

} // namespace

class YStyleVeilTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    }
    YX11TestHost host{kRootSize.x, kRootSize.y};
};

// While a window it owns is open the root shows the style's veil over all
// of it, painted parts included, blended once however often parts repaint;
// when the owned window goes the screen shows the unveiled picture exactly.
// The software drawer's blend is exact; GL blends within one step.
TEST_F(YStyleVeilTest, AnOwnedWindowVeilsItsRootOnceUntilItIsHidden) {
    for (const int32_t enable : {0, 1, 2}) {
        SCOPED_TRACE(enable);
        VeilWindows w(host, true, enable);
        ASSERT_TRUE(w.ready);
        if (enable != 0 && !w.GL()) {
            GTEST_SKIP() << "no GL context for the window: the GL veil is not checked";
        }
        ASSERT_EQ(w.root->GetStyleInstance().GetVeilColor().GetValue(), kVeil);
        const int32_t tolerance = enable == 0 ? 0 : 1;
        EXPECT_EQ(DifferenceFromPicture(host.Capture(), kChild, 0), 0);

        w.owned->ShowModeless();
        YBitmap shot = w.WaitForPicture(kChild, kVeil, tolerance);
        host.SaveScreenshot(shot, "VeiledRoot" + std::to_string(enable));
        EXPECT_LE(DifferenceFromPicture(shot, kChild, kVeil), tolerance);

        // Areas painted again under the veil: each is veiled once, and the
        // rest of the window stays as it was.
        uint32_t colour = kChild;
        for (int32_t round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            colour = colour == kChild ? kChanged : kChild;
            w.child->colour = colour;
            w.child->InvalidateControl();
            w.root->FlushPendingRepaint();
            shot = w.WaitForPicture(colour, kVeil, tolerance);
            EXPECT_LE(DifferenceFromPicture(shot, colour, kVeil), tolerance);
        }

        w.owned->HideWindow();
        shot = w.WaitForPicture(colour, 0, 0);
        EXPECT_EQ(DifferenceFromPicture(shot, colour, 0), 0);
    }
}

// The neutral style has no veil: an owned window leaves its root as it is.
TEST_F(YStyleVeilTest, TheNeutralStyleDrawsNoVeil) {
    for (const int32_t enable : {0, 1}) {
        SCOPED_TRACE(enable);
        VeilWindows w(host, false, enable);
        ASSERT_TRUE(w.ready);
        w.owned->ShowModeless();
        host.Pump(kWaitMs, [&] { return w.owned->paints > 0; });
        host.Pump(200);
        EXPECT_GT(w.owned->paints, 0);
        EXPECT_EQ(DifferenceFromPicture(host.Capture(), kChild, 0), 0);
        w.owned->HideWindow();
    }
}

// Through OpenGL a window is veiled also while another window has the
// focus; the software drawer veils only for owned and blocking windows.
TEST_F(YStyleVeilTest, AWindowWithoutTheFocusIsVeiledThroughOpenGL) {
    for (const int32_t enable : {0, 1}) {
        SCOPED_TRACE(enable);
        VeilWindows w(host, true, enable);
        ASSERT_TRUE(w.ready);
        if (enable != 0 && !w.GL()) {
            GTEST_SKIP() << "no GL context for the window: the GL veil is not checked";
        }
        const uint32_t veil = enable != 0 ? kVeil : 0;
        const int32_t tolerance = enable != 0 ? 1 : 0;
        // A window of its own, owned by nobody, takes the focus.
        auto* other = new Fill(w.gui.module.GetContextControl(), "other", kOwnedColour, {}, {40, 40});
        other->CreateNativeWindow(YString::Static("other"), false, {900, 600}, other->size, nullptr, false);
        other->ShowWindow();
        host.Pump(kWaitMs, [&] { return !w.root->Has(YControlFlag::WindowFocused); });
        ASSERT_FALSE(w.root->Has(YControlFlag::WindowFocused));
        YBitmap shot = w.WaitForPicture(kChild, veil, tolerance);
        host.Pump(200);
        EXPECT_LE(DifferenceFromPicture(host.Capture(), kChild, veil), tolerance);
        // The focus back: the window as it was.
        w.root->ActivateWindow();
        shot = w.WaitForPicture(kChild, 0, 0);
        EXPECT_EQ(DifferenceFromPicture(shot, kChild, 0), 0);
        delete other;
    }
}

namespace {

// The screen's pixels over a window of its own.
YBitmap ScreenOf(const YX11TestHost& host, const YControl& window) {
    YBitmap bitmap(window.size.x, window.size.y);
    X11Window::ReadPixels(host.Display(), host.Display().Root(), window.position.x, window.position.y,
                          window.size.x, window.size.y, bitmap.GetPixels());
    return bitmap;
}

// Inside a modal loop: closes the dialog once check holds or its seconds
// are up.
class CloseWhen : public ControlTimer {
public:
    CloseWhen(YControl& dialog, std::function<bool()> check) : dialog(dialog), check(std::move(check)) {
        Start(20);
    }
    ~CloseWhen() override { Stop(); }
    void OnTimer() override {
        held = held || check();
        if (held || deadline.Passed()) {
            Stop();
            dialog.CloseWithResult(1);
        }
    }
    YControl& dialog;
    std::function<bool()> check;
    YTestDeadline deadline{kWaitMs / 1000.0};
    bool held = false;
};

} // namespace

// A window that a modal window of another root blocks, with no window of
// its own open, lies under the veil too while the modal loop runs, and
// comes back when it ends.
TEST_F(YStyleVeilTest, AWindowBlockedByAModalWindowIsVeiledWhileItsLoopRuns) {
    VeilWindows w(host, true, 0);
    ASSERT_TRUE(w.ready);
    // A plain window beside the root, and the root's modal dialog apart
    // from it on the screen.
    w.owned->ShowWindow();
    host.Pump(kWaitMs, [&] { return ScreenOf(host, *w.owned).At(40, 30) == kOwnedColour; });
    ASSERT_EQ(ScreenOf(host, *w.owned).At(40, 30), kOwnedColour);
    auto* dialog = new Fill(w.gui.module.GetContextControl(), "dialog", kChild, {}, {60, 40});
    dialog->CreateNativeWindow(YString::Static("dialog"), false, {400, 300}, dialog->size, w.root, false);
    dialog->Clear(YControlFlag::MoveToScreenCenter);

    const uint32_t veiled = Veiled(kOwnedColour, kVeil);
    auto allVeiled = [&] {
        const YBitmap shot = ScreenOf(host, *w.owned);
        for (int32_t y = 0; y < shot.GetHeight(); ++y)
            for (int32_t x = 0; x < shot.GetWidth(); ++x)
                if ((shot.At(x, y) | 0xFF000000u) != veiled) return false;
        return true;
    };
    CloseWhen closer(*dialog, [&] { return !w.owned->AcceptsInput() && allVeiled(); });
    EXPECT_EQ(dialog->ShowModal(), 1);
    EXPECT_TRUE(closer.held) << "the blocked window was not veiled in the modal loop";
    host.Pump(kWaitMs, [&] { return ScreenOf(host, *w.owned).At(0, 0) == kOwnedColour; });
    const YBitmap after = ScreenOf(host, *w.owned);
    for (int32_t y = 0; y < after.GetHeight(); ++y)
        for (int32_t x = 0; x < after.GetWidth(); ++x)
            ASSERT_EQ(after.At(x, y) | 0xFF000000u, kOwnedColour) << x << "," << y;
    delete dialog;
}

} // namespace style_veil_tests
