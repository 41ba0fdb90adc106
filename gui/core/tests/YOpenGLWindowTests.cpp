#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/opengl/YDrawerOpenGL.h"
#include "graphics/opengl/YOpenGLTexture.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YOpenGLWindow.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "testing/YGUITestControls.h"
#include "io/module/YWarningBox.h"
#include "platform/XResourceCount.h"
#include "testing/YX11TestHost.h"

namespace OpenGLWindowTests {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kGrey = 0xFF404040;

// A control with the shapes that give a GL window textures of its own: the
// drawer's corner and disc masks.
class ShapesControl : public YColourControl {
public:
    using YColourControl::YColourControl;
    void Paint(YDrawer& drawer) override {
        ++paints;
        drawer.FillRoundRectangle({0, 0, 39, 29}, 6, colour, YMixingMode::AlphaBlend);
        drawer.FillCircle({60, 15}, 9, 0xFFE0E0E0u, YMixingMode::AlphaBlend);
        drawer.FillRectangleGradient({0, 35, 79, 49}, 0xFFFF8000u, 0xFF0080FFu, 1, YMixingMode::AlphaBlend);
    }
};

// A root with three coloured controls and a shape control, embedded in a
// host window, drawn with the "Enable" setting given.
struct EditorWindow {
    // The native window is made at windowSize when it is given (the root
    // grows to its own size after that), else at the root's size.
    EditorWindow(YX11TestHost& host, int32_t enable, YPoint windowSize = {}) : gui(enable) {
        root = new YColourControl(gui.module.GetContextControl(), "root", kGrey, {}, {300, 120});
        red = new YColourControl(root, "red", kRed, {10, 10}, {80, 40});
        green = new YColourControl(root, "green", kGreen, {110, 10}, {80, 40});
        blue = new YColourControl(root, "blue", kBlue, {210, 10}, {80, 40});
        shapes = new ShapesControl(root, "shapes", 0xFFC0A020u, {10, 60}, {80, 50});
        root->CreateNativeWindow(YString::Static("editor"), false, {},
                                 windowSize.x > 0 ? windowSize : root->size, nullptr, true);
        ready = root->SetHostParent(host.Window());
        root->ShowWindow();
        host.Pump(3000, [&] { return shapes->paints > 0 && host.Capture().At(250, 30) == kBlue; });
    }
    ~EditorWindow() { delete root; }
    YX11WindowData& Record() const { return *YWindowSystem::GetRecord(*root); }
    YDrawerOpenGL* GL() const { return OpenGLDrawerOf(Record()); }

    YGUIModuleFixture gui;
    YColourControl* root = nullptr;
    YColourControl *red = nullptr, *green = nullptr, *blue = nullptr;
    ShapesControl* shapes = nullptr;
    bool ready = false;
};

YBitmap Part(const YBitmap& picture, int32_t width, int32_t height) {
    YBitmap part(width, height);
    YRect r{0, 0, width - 1, height - 1};
    part.CopyRect(r, picture, YPoint{});
    part.SetAlpha(255);
    return part;
}

int32_t LargestDifference(const YBitmap& a, const YBitmap& b) {
    int32_t largest = 0;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            for (int32_t shift = 0; shift < 24; shift += 8)
                largest = std::max(largest, std::abs(int32_t(a.At(x, y) >> shift & 0xFF) -
                                                     int32_t(b.At(x, y) >> shift & 0xFF)));
    return largest;
}

class YOpenGLWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    }
    YX11TestHost host{400, 200};
};

// With and without the framebuffer object the window shows the same
// picture, the screen and the window system's screenshot agree exactly,
// and the software drawer paints the same controls.
TEST_F(YOpenGLWindowTest, EnableOneAndTwoShowTheSamePicture) {
    YBitmap shots[3];
    for (const int32_t enable : {1, 2, 0}) {
        EditorWindow w(host, enable);
        ASSERT_TRUE(w.ready);
        ASSERT_EQ(w.GL() != nullptr, enable != 0) << enable;
        if (enable != 0) {
            EXPECT_EQ(w.GL()->GetFramebufferObject() != 0, enable == 1) << enable;
        }
        YBitmap shot;
        ASSERT_TRUE(YGUIBasics::InstalledWindowSystem()->GetScreenShot(*w.root, shot));
        ASSERT_EQ(shot.GetWidth(), 300);
        host.Pump(200);
        const YBitmap screen = Part(host.Capture(), 300, 120);
        EXPECT_EQ(LargestDifference(shot, screen), 0) << enable;
        host.SaveScreenshot(screen, "OpenGLWindowEnable" + std::to_string(enable));
        shots[enable] = shot;
    }
    EXPECT_EQ(LargestDifference(shots[1], shots[2]), 0);
    EXPECT_EQ(shots[1].At(50, 30), kRed);
    EXPECT_EQ(shots[1].At(250, 30), kBlue);
    EXPECT_EQ(shots[1].At(5, 5), kGrey);
    // The software picture differs along the rounded edges, and by the
    // rounding of the gradient's steps.
    int64_t far = 0;
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 300; ++x)
            for (int32_t shift = 0; shift < 24; shift += 8)
                if (std::abs(int32_t(shots[0].At(x, y) >> shift & 0xFF) -
                             int32_t(shots[1].At(x, y) >> shift & 0xFF)) > 8) {
                    ++far;
                    break;
                }
    EXPECT_LT(far, 60) << "pixels that differ by more than 8 between the GL and the software picture";
}

// With the framebuffer, as with the software back buffer, the next paint
// repaints the invalid child and the background under it only; the paint
// after the first, full one too.
TEST_F(YOpenGLWindowTest, AChangedChildIsRepaintedWithTheBackgroundUnderIt) {
    for (const int32_t enable : {1, 0}) {
        EditorWindow w(host, enable);
        ASSERT_TRUE(w.ready);
        ASSERT_EQ(w.GL() != nullptr, enable == 1);
        const int32_t red = w.red->paints, blue = w.blue->paints, green = w.green->paints,
                      root = w.root->paints;
        w.green->colour = kBlue;
        w.green->InvalidateControl();
        w.root->FlushPendingRepaint();
        host.Pump(2000, [&] { return host.Capture().At(150, 30) == kBlue; });
        EXPECT_EQ(host.Capture().At(150, 30), kBlue) << enable;
        EXPECT_EQ(w.green->paints, green + 1) << enable;
        EXPECT_EQ(w.root->paints, root + 1) << enable;
        EXPECT_EQ(w.red->paints, red) << enable;
        EXPECT_EQ(w.blue->paints, blue) << enable;
        EXPECT_EQ(host.Capture().At(50, 30), kRed) << enable;
    }
}

// Without the framebuffer every paint starts from black and paints all.
TEST_F(YOpenGLWindowTest, WithoutAFramebufferEveryPaintPaintsAll) {
    EditorWindow w(host, 2);
    ASSERT_TRUE(w.ready && w.GL());
    const int32_t red = w.red->paints;
    w.green->colour = kRed;
    w.green->InvalidateControl();
    w.root->FlushPendingRepaint();
    host.Pump(2000, [&] { return host.Capture().At(150, 30) == kRed; });
    EXPECT_EQ(host.Capture().At(150, 30), kRed);
    EXPECT_EQ(w.red->paints, red + 1);
}

int32_t warnings = 0;
YString lastWarning;

// A set-up that fails shows the warning once; that window and every later
// one draw through the software drawer.
TEST_F(YOpenGLWindowTest, AFailedSetUpWarnsOnceAndLeavesWindowsToSoftware) {
    warnings = 0;
    const YWarningBoxHook previous = SetWarningBoxHook([](const YString& text) {
        ++warnings;
        lastWarning = text;
    });
    GLForceSetupFailure(YGLSetupStep::Context);
    {
        EditorWindow first(host, 2);
        GLForceSetupFailure(YGLSetupStep::None);
        ASSERT_TRUE(first.ready);
        EXPECT_EQ(first.GL(), nullptr);
        EXPECT_EQ(warnings, 1);
        EXPECT_EQ(lastWarning.ToUtf8().rfind("Sorry, your system is out of GPU resources.", 0), 0u);
        EXPECT_NE(lastWarning.ToUtf8().find("\n\nInformation: Error creating OpenGL context. "),
                  std::string::npos);
        EXPECT_EQ(YWindows::GetGlobalSettings().enable, 0);
        EXPECT_EQ(host.Capture().At(150, 30), kGreen);
        YColourControl second(first.gui.module.GetContextControl(), "second", kRed, {}, {50, 50});
        second.CreateNativeWindow(YString::Static("second"), false, {}, second.size, nullptr, true);
        EXPECT_EQ(YWindowSystem::GetRecord(second)->openGLDrawer, nullptr);
        EXPECT_EQ(warnings, 1);
    }
    SetWarningBoxHook(previous);
}

// Opening and closing an editor 200 times leaves no texture, framebuffer or
// X resource behind.
TEST_F(YOpenGLWindowTest, OpeningAndClosingTwoHundredTimesLeavesNothingBehind) {
    YGUIModuleFixture gui(1);
    const auto cycle = [&] {
        auto* root = new YColourControl(gui.module.GetContextControl(), "root", kGrey, {}, {120, 80});
        auto* shapes = new ShapesControl(root, "shapes", 0xFFC0A020u, {10, 10}, {80, 50});
        root->CreateNativeWindow(YString::Static("editor"), false, {}, root->size, nullptr, true);
        root->SetHostParent(host.Window());
        root->ShowWindow();
        host.Pump(1000, [&] { return shapes->paints > 0; });
        const bool drewGL = OpenGLDrawerOf(*YWindowSystem::GetRecord(*root)) != nullptr;
        delete root;
        return drewGL;
    };
    // The first window makes the process's hidden window and global context.
    ASSERT_TRUE(cycle());
    host.Pump(50);
    const int64_t resources = CountOwnXResources(host.Display());
    ASSERT_GE(resources, 0) << "the X server has no X-Resource extension";
    const int32_t textures = YOpenGLTexture::LiveCount();
    const int64_t framebuffers = YDrawerOpenGL::FramebuffersAlive();
    for (int32_t i = 0; i < 200; ++i) ASSERT_TRUE(cycle()) << i;
    host.Pump(50);
    EXPECT_EQ(CountOwnXResources(host.Display()), resources);
    EXPECT_EQ(YOpenGLTexture::LiveCount(), textures);
    EXPECT_EQ(YDrawerOpenGL::FramebuffersAlive(), framebuffers);
    // What the last window's masks queued waits for the next current context.
    EXPECT_LE(YOpenGLTexture::QueuedCount(), 8);
}

// A window resized after it was shown, larger and then smaller (a host
// giving its editor another size), paints its controls where they are,
// with or without the framebuffer, as the software drawer does.
TEST_F(YOpenGLWindowTest, AWindowResizedAfterItIsShownPaintsItsControlsInPlace) {
    for (const int32_t enable : {1, 2, 0}) {
        EditorWindow w(host, enable, {200, 80});
        ASSERT_TRUE(w.ready);
        for (const YPoint size : {YPoint{300, 120}, YPoint{380, 180}, YPoint{320, 130}}) {
            SCOPED_TRACE(std::to_string(enable) + " at " + std::to_string(size.x) + "x" +
                         std::to_string(size.y));
            w.root->Resize(size.x, size.y);
            w.root->FlushPendingRepaint();
            const auto inPlace = [&](const YBitmap& screen) {
                return screen.At(50, 12) == kRed && screen.At(250, 47) == kBlue &&
                       screen.At(size.x - 2, size.y - 2) == kGrey && screen.At(5, 5) == kGrey;
            };
            host.Pump(3000, [&] { return inPlace(host.Capture()); });
            const YBitmap screen = host.Capture();
            EXPECT_EQ(screen.At(50, 12), kRed);
            EXPECT_EQ(screen.At(250, 47), kBlue);
            EXPECT_EQ(screen.At(5, 5), kGrey);
            EXPECT_EQ(screen.At(size.x - 2, size.y - 2), kGrey);
            YBitmap shot;
            ASSERT_TRUE(YGUIBasics::InstalledWindowSystem()->GetScreenShot(*w.root, shot));
            EXPECT_EQ(shot.GetWidth(), size.x);
            EXPECT_EQ(shot.GetHeight(), size.y);
            if (shot.GetHeight() == size.y) {
                EXPECT_EQ(shot.At(50, 12), kRed);
                EXPECT_EQ(shot.At(size.x - 2, size.y - 2), kGrey);
            }
            host.SaveScreenshot(Part(screen, size.x, size.y), "OpenGLWindowResized" + std::to_string(enable) +
                                                                  "_" + std::to_string(size.y));
        }
    }
}

} // namespace OpenGLWindowTests
