/*
 * Creates GL windows, paints into them and checks the life of their contexts: the kept
 * framebuffer, its size, what reaches the screen, set-up failures, and what is released. A test
 * builds a window, asks IsReady, then paints with a lambda; the paint returns the finished frame,
 * while ReadScreen returns what the window shows. Some tests steer or watch state shared by the
 * whole process, such as the texture size support, the forced failure step, the global context and
 * the counts of X resources and framebuffers. Such counts are compared with a value taken at the
 * start of the test, not with fixed numbers.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <memory>

#include "graphics/opengl/YOpenGLTexture.h"
#include "graphics/opengl/tests/YOpenGLTestWindow.h"
#include "platform/GLXContext.h"
#include "platform/X11Window.h"
#include "platform/XResourceCount.h"

namespace OpenGLContextTests {

// Written as alpha, red, green, blue; all are opaque, so they compare directly with pixels of a
// frame, which is read back with alpha 0xFF.
constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlack = 0xFF000000u;

TEST(YOpenGLContext, EnableOneGetsAFramebufferObjectAndEnableTwoNone) {
    for (const int32_t enable : {1, 2}) {
        YOpenGLTestWindow window(40, 30, enable);
        ASSERT_TRUE(window.IsReady()) << window.Drawer().GetErrorText().ToUtf8();
        // Both sides are truth values: the object must be non-zero for 1 and zero for 2. No paint
        // has run yet, so the object comes from the set-up.
        EXPECT_EQ(window.Drawer().GetFramebufferObject() != 0, enable == 1) << enable;
    }
}

// With the framebuffer object the frame survives and the next paint need
// only touch what changed; without it every paint starts from black.
TEST(YOpenGLContext, AFramebufferKeepsTheLastFrame) {
    struct Case {
        int32_t enable;
        bool kept;
    };
    for (const Case& c : {Case{1, true}, Case{2, false}}) {
        YOpenGLTestWindow window(40, 30, c.enable);
        ASSERT_TRUE(window.IsReady());
        window.Paint([](YDrawer& d) { d.FillRectangle({0, 0, 39, 29}, kRed, YMixingMode::Copy); });
        EXPECT_TRUE(window.WasFullPaint());
        // Touches only the corner up to (9, 9), so the pixel at (20, 20) shows what the frame held
        // before this paint: red if kept, black if not.
        const YBitmap second = window.Paint([](YDrawer& d) {
            d.FillRectangle({0, 0, 9, 9}, kBlue, YMixingMode::Copy);
        });
        EXPECT_EQ(window.WasFullPaint(), !c.kept) << c.enable;
        EXPECT_EQ(second.At(5, 5), kBlue);
        EXPECT_EQ(second.At(20, 20), c.kept ? kRed : kBlack) << c.enable;
    }
}

TEST(YOpenGLContext, AResizeAllocatesTheFramebufferAgainAndRepaintsAll) {
    YOpenGLTestWindow window(60, 40);
    ASSERT_TRUE(window.IsReady());
    window.Paint([](YDrawer&) {});
    // The second paint brings the full-paint flag down, so that finding it up after the resize can
    // only be the resize's doing.
    window.Paint([](YDrawer&) {});
    EXPECT_FALSE(window.WasFullPaint());
    // The 0 stands for no shade; the size after it is the window's new size for this paint.
    window.Paint([](YDrawer&) {}, 0, {50, 40});
    EXPECT_TRUE(window.WasFullPaint());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(window.Drawer().GetFramebufferTextureSize(), (YPoint{50, 40}));
}

// With the frame kept, only the part a paint changed goes to the screen.
// Also where the framebuffer is larger than the window, the frame in its
// bottom rows.
TEST(YOpenGLContext, OnlyTheChangedPartReachesTheScreen) {
    // Kept so that the last line can put it back, as the flag holds for the whole process. Where
    // the driver offers no such textures, both rounds run with false.
    const bool offered = GetOpenGLProcessState().nonPowerOfTwo;
    for (const bool nonPowerOfTwo : {offered, false}) {
        YOpenGLTestWindow window(60, 40);
        ASSERT_TRUE(window.IsReady());
        // Has to be set before the first paint, since the framebuffer texture checked after that
        // paint follows it: 60 x 40 stays as it is, or becomes 64 x 64.
        GetOpenGLProcessState().nonPowerOfTwo = nonPowerOfTwo;
        window.Paint([](YDrawer& d) { d.FillRectangle({0, 0, 59, 39}, kRed, YMixingMode::Copy); });
        EXPECT_EQ(window.Drawer().GetFramebufferTextureSize(),
                  nonPowerOfTwo ? (YPoint{60, 40}) : (YPoint{64, 64}));
        // The lambda paints the whole frame blue, but the rectangle after it names the only part
        // to be shown. The green line lies on that part's last row, so a copy shifted by one row
        // shows.
        window.PaintPart(
            [](YDrawer& d) {
                d.FillRectangle({0, 0, 59, 39}, kBlue, YMixingMode::Copy);
                d.FillRectangle({10, 14, 19, 14}, kGreen, YMixingMode::Copy);
            },
            {10, 5, 19, 14});
        const YBitmap screen = window.ReadScreen();
        EXPECT_EQ(screen.At(10, 5), kBlue) << nonPowerOfTwo;
        EXPECT_EQ(screen.At(19, 13), kBlue) << nonPowerOfTwo;
        EXPECT_EQ(screen.At(19, 14), kGreen) << nonPowerOfTwo;
        // This pixel and the next two lie one step outside the part, to the right, left and top;
        // the corners are inclusive, so they must still be red.
        EXPECT_EQ(screen.At(20, 14), kRed) << nonPowerOfTwo;
        EXPECT_EQ(screen.At(9, 5), kRed) << nonPowerOfTwo;
        EXPECT_EQ(screen.At(10, 4), kRed) << nonPowerOfTwo;
        EXPECT_EQ(screen.At(40, 30), kRed) << nonPowerOfTwo;
        // A whole frame after it shows everything again.
        window.Paint([](YDrawer&) {});
        // Nothing was drawn in this paint, so the blue comes from the kept frame: the partial
        // paint held back only the copy to the screen, not the drawing.
        EXPECT_EQ(window.ReadScreen().At(40, 30), kBlue) << nonPowerOfTwo;
    }
    GetOpenGLProcessState().nonPowerOfTwo = offered;
}

TEST(YOpenGLContext, WithoutNonPowerOfTwoTexturesTheFramebufferRoundsUp) {
    struct Case {
        YPoint size, texture;
    };
    YOpenGLTestWindow window(100, 30);
    ASSERT_TRUE(window.IsReady());
    GetOpenGLProcessState().nonPowerOfTwo = false;
    // Each side goes up to a power of two and to no less than 64: 10 gives 64, 100 gives 128, 65
    // gives 128. One window serves all cases, as a new size allocates the texture again.
    for (const Case& c : {Case{{10, 10}, {64, 64}}, Case{{100, 30}, {128, 64}}, Case{{2, 65}, {64, 128}}}) {
        window.Paint([](YDrawer&) {}, 0, c.size);
        EXPECT_EQ(window.Drawer().GetFramebufferTextureSize(), c.texture) << c.size.x << "x" << c.size.y;
    }
}

TEST(YOpenGLContext, TheFrameIsReadTopRowFirstAndOpaque) {
    YOpenGLTestWindow window(300, 200);
    ASSERT_TRUE(window.IsReady());
    const YBitmap frame = window.Paint([](YDrawer& d) {
        // Copy writes the colour with its alpha of 0x80, yet the frame must report 0xFF. The red
        // first row and blue last row show whether the rows come back upside down, as GL itself
        // counts them from the bottom.
        d.FillRectangle({0, 0, 299, 199}, 0x80404040u, YMixingMode::Copy);
        d.FillRectangle({0, 0, 299, 0}, kRed, YMixingMode::Copy);
        d.FillRectangle({0, 199, 299, 199}, kBlue, YMixingMode::Copy);
    });
    ASSERT_EQ(frame.GetWidth(), 300);
    ASSERT_EQ(frame.GetHeight(), 200);
    EXPECT_EQ(frame.At(150, 0), kRed);
    EXPECT_EQ(frame.At(150, 199), kBlue);
    EXPECT_EQ(frame.At(150, 100) >> 24, 0xFFu);
}

TEST(YOpenGLContext, TheShadeLiesOverTheWholeFrameButNotInTheKeptOne) {
    YOpenGLTestWindow window(40, 30);
    ASSERT_TRUE(window.IsReady());
    const YBitmap shaded = window.Paint(
        [](YDrawer& d) {
            d.FillRectangle({0, 0, 39, 29}, 0xFFFFFFFFu, YMixingMode::Copy);
        },
        0x80000000u);
    // Black of alpha 0x80 over white leaves 255 * (255 - 128) / 255 = 127, which is 0x7F.
    EXPECT_EQ(shaded.At(0, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(shaded.At(39, 29), 0xFF7F7F7Fu);
    // Draws nothing and has no shade, so it shows the kept frame; a shade blended into that frame
    // would still be visible here.
    const YBitmap plain = window.Paint([](YDrawer&) {});
    EXPECT_EQ(plain.At(20, 15), 0xFFFFFFFFu);
}

// Every set-up step that fails leaves the window without a context and says
// which step it was.
TEST(YOpenGLContext, AFailedStepNamesItselfAndLeavesNoContext) {
    struct Case {
        YGLSetupStep step;
        const char* text;
    };
    for (const Case& c : {Case{YGLSetupStep::Library, "Error opening OpenGL library. "},
                          Case{YGLSetupStep::PixelFormat, "Error retrieving OpenGL pixel format. "},
                          Case{YGLSetupStep::GlobalDevice, "Error creating global device context. "},
                          Case{YGLSetupStep::GlobalFormat, "Error initializing global device context. "},
                          Case{YGLSetupStep::GlobalContext, "Error creating global OpenGL context. "},
                          Case{YGLSetupStep::WindowFormat, "Error initializing OpenGL pixel format. "},
                          Case{YGLSetupStep::Context, "Error creating OpenGL context. "},
                          Case{YGLSetupStep::Join, "Error joining OpenGL context to global. "}}) {
        // The failure is set before the window is built, because the constructor runs the set-up,
        // and cleared right after it, so that no later window in the process fails too.
        GLForceSetupFailure(c.step);
        YOpenGLTestWindow window(20, 20);
        GLForceSetupFailure(YGLSetupStep::None);
        EXPECT_FALSE(window.IsReady()) << c.text;
        EXPECT_FALSE(window.Drawer().HasContext()) << c.text;
        const std::string text = window.Drawer().GetErrorText().ToUtf8();
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the text begins with the step's message.
        EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
        // A text longer than the message means that a reason follows it.
        EXPECT_GT(text.size(), std::string(c.text).size()) << "no reason after " << c.text;
    }
}

TEST(YOpenGLContext, AWindowOpensAfterAnotherFailedToJoin) {
    GLForceSetupFailure(YGLSetupStep::Join);
    YOpenGLTestWindow failed(20, 20);
    GLForceSetupFailure(YGLSetupStep::None);
    ASSERT_FALSE(failed.IsReady());
    YDrawerOpenGL second;
    // Uses the X window of the failed attempt, so that attempt must leave the window fit for
    // another set-up.
    ASSERT_TRUE(GLWindowSetup(second, failed.Window()));
    EXPECT_TRUE(second.HasContext());
    EXPECT_TRUE(second.GetErrorText().IsEmpty());
    // Released twice on purpose: the second call finds no context and must do nothing.
    second.ReleaseContext();
    second.ReleaseContext();
    EXPECT_FALSE(second.HasContext());
}

// Only the first window makes the process's hidden window and global
// context; each later one adds the same few resources of its own, and every
// one of them goes with its window.
TEST(YOpenGLContext, LaterWindowsOnlyAddContextsOfTheirOwn) {
    // Opened before the first count and closed after the last, so that the connection itself does
    // not change between the counts.
    X11Display* display = X11Display::Open();
    ASSERT_NE(display, nullptr);
    const int64_t start = CountOwnXResources(*display);
    ASSERT_GE(start, 0) << "the X server has no X-Resource extension";
    // Entry 0 is the count before any window, entry i the count with i windows open.
    int64_t counts[4] = {start, 0, 0, 0};
    {
        // The inner scope destroys all three windows before the final checks, which expect the
        // global context gone and the count back at its start.
        std::unique_ptr<YOpenGLTestWindow> windows[3];
        for (int32_t i = 0; i < 3; ++i) {
            windows[i] = std::make_unique<YOpenGLTestWindow>(20, 20);
            ASSERT_TRUE(windows[i]->IsReady());
            counts[i + 1] = CountOwnXResources(*display);
            if (i == 0) {
                EXPECT_TRUE(GLHasGlobalContext());
            }
        }
        // The first step also holds the hidden window and the global context, so it is larger than
        // the second; the second and third must be equal.
        EXPECT_GT(counts[1] - counts[0], counts[2] - counts[1]);
        EXPECT_EQ(counts[2] - counts[1], counts[3] - counts[2]);
    }
    EXPECT_FALSE(GLHasGlobalContext());
    EXPECT_EQ(CountOwnXResources(*display), start);
    X11Display::Close();
}

TEST(YOpenGLContext, TearingDownWhatWasNeverMadeDoesNothing) {
    X11Display* display = X11Display::Open();
    ASSERT_NE(display, nullptr);
    const int64_t before = CountOwnXResources(*display);
    GLGlobalTeardown();
    GLGlobalTeardown();
    EXPECT_FALSE(GLHasGlobalContext());
    EXPECT_EQ(CountOwnXResources(*display), before);
    X11Display::Close();
}

// The framebuffer object and its texture are deleted with the window's
// context, not forgotten: the texture, shared with every context, is gone
// for the other windows too.
TEST(YOpenGLContext, ReleasingAWindowDeletesItsFramebuffer) {
    const int64_t alive = YDrawerOpenGL::FramebuffersAlive();
    YOpenGLTestWindow other(20, 20);
    ASSERT_TRUE(other.IsReady());
    auto window = std::make_unique<YOpenGLTestWindow>(30, 30);
    ASSERT_TRUE(window->IsReady());
    window->Paint([](YDrawer&) {});
    const GLuint texture = window->Drawer().GetFramebufferTexture();
    ASSERT_NE(texture, 0u);
    // One framebuffer for each window, although the other window has not painted yet.
    EXPECT_EQ(YDrawerOpenGL::FramebuffersAlive(), alive + 2);
    // Each starts as the opposite of what is expected, so a lambda that never ran would fail the
    // test.
    GLboolean before = GL_FALSE, after = GL_TRUE;
    // glIsTexture needs a current context, so the question is asked inside a paint of the other
    // window, which shares its textures.
    other.Paint([&](YDrawer&) { before = glIsTexture(texture); });
    window->Drawer().ReleaseContext();
    other.Paint([&](YDrawer&) { after = glIsTexture(texture); });
    EXPECT_EQ(before, GL_TRUE);
    EXPECT_EQ(after, GL_FALSE);
    EXPECT_EQ(YDrawerOpenGL::FramebuffersAlive(), alive + 1);
}

// A host may have its own context current on the thread that paints; every
// paint puts it back.
TEST(YOpenGLContext, APaintPutsBackTheContextThatWasCurrent) {
    YOpenGLTestWindow window(20, 20);
    ASSERT_TRUE(window.IsReady());
    X11Display& display = window.Display();
    // The host window takes the visual used for GL windows, because a GLX drawable must fit the
    // visual of its X window.
    const X11Window::Visual* visual = GLWindowVisual(display);
    ASSERT_NE(visual, nullptr);
    const unsigned long hostWindow =
        X11Window::Create(display, 0, 0, 10, 10, X11Window::Type::Normal, 0, "host", visual);
    GLX::PixelFormat format;
    std::string reason;
    ASSERT_TRUE(GLX::ChoosePixelFormat(display, format, reason)) << reason;
    const unsigned long hostDrawable = GLX::CreateDrawable(display, format, hostWindow, reason);
    void* hostContext = GLX::CreateContext(display, format, nullptr, reason);
    ASSERT_NE(hostContext, nullptr) << reason;
    // Receives what was current before the host context, and is handed back below to undo the
    // change.
    GLX::SavedCurrent none;
    ASSERT_TRUE(GLX::MakeCurrent(display, hostDrawable, hostContext, none));
    window.Paint([](YDrawer& d) { d.FillRectangle({0, 0, 19, 19}, kRed, YMixingMode::Copy); });
    EXPECT_TRUE(GLX::IsCurrent(hostContext));
    GLX::RestoreCurrent(display, none);
    EXPECT_FALSE(GLX::IsCurrent(hostContext));
    // By now the context is no longer current; everything goes in the reverse order of its making.
    GLX::DestroyContext(display, hostContext);
    GLX::DestroyDrawable(display, hostDrawable);
    X11Window::Destroy(display, hostWindow);
    GLX::FreePixelFormat(display, format);
}

} // namespace OpenGLContextTests
