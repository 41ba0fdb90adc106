/*
 * Runs drawing, event, window and key code against a real X server, judging what was drawn by
 * reading the window's pixels back. The fixture opens the connection, creates a 64 by 48 window,
 * registers itself as the window's record, maps it and waits for the first expose; teardown clears
 * the record, destroys the window and closes the connection. Two aliases give this fixture
 * separate suite names. The key code and missing-display tests do without it.
 */
#include "platform/X11BackBuffer.h"

#include <gtest/gtest.h>
// After GoogleTest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>

#include <poll.h>
#include <vector>

#include "platform/X11Display.h"
#include "platform/X11Window.h"
#include "testing/YTestDeadline.h"

namespace {

// A mapped window of our own on the test's X server, with its first expose
// consumed.
class X11WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        display = X11Display::Open();
        ASSERT_NE(display, nullptr) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        window = X11Window::Create(*display, 10, 10, kWidth, kHeight, X11Window::Type::Normal, 0, "test");
        ASSERT_NE(window, 0u);
        // The record must be set before mapping: events of a window without one are skipped, so
        // the expose would never be seen.
        display->SetRecord(window, this);
        X11Window::Map(*display, window);
        WaitFor(X11Event::Exposed);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after a fatal failure in SetUp, so either value may still
        // be null or 0 here.
        if (display && window) {
            display->SetRecord(window, nullptr);
            X11Window::Destroy(*display, window);
        }
        X11Display::Close();
    }
    // Events of other kinds met on the way are dropped, so a test cannot wait for them afterwards.
    // FAIL leaves only this function, but as SetUp's last step it still keeps the test body from
    // running.
    void WaitFor(X11Event::Kind kind) {
        for (const YTestDeadline deadline(10); !deadline.Passed();) {
            X11Event event;
            while (display->NextEvent(event))
                if (event.kind == kind) return;
            display->WaitForEvents(deadline.MillisecondsLeft(10));
        }
        FAIL() << "event " << kind << " did not arrive within 10 s";
    }
    std::vector<uint32_t> Read() {
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
        // ASSERT_TRUE needs a function returning void, so a failed read is recorded here and the
        // caller's comparison still runs.
        EXPECT_TRUE(X11Window::ReadPixels(*display, window, 0, 0, kWidth, kHeight, pixels.data()));
        return pixels;
    }

    static constexpr int32_t kWidth = 64, kHeight = 48;
    X11Display* display = nullptr;
    unsigned long window = 0;
};

using X11BackBufferTests = X11WindowFixture;

TEST_F(X11BackBufferTests, WindowShowsTheBufferAfterPartialAndFullPresents) {
    std::vector<uint32_t> buffer(size_t(kWidth) * kHeight, 0xFF102030u);
    // Being local, it is destroyed when the test body ends, before TearDown closes the connection
    // it was given.
    X11BackBuffer backBuffer(display->Handle(), window);
    ASSERT_TRUE(backBuffer.Present(buffer.data(), kWidth, kHeight, 0, 0, kWidth, kHeight));
    display->Sync();
    EXPECT_EQ(Read(), buffer);

    // A partial present changes only its rectangle, however the rest of the
    // buffer changed meanwhile.
    std::vector<uint32_t> changed = buffer;
    // Every pixel now differs from the first buffer, and its low byte holds the column, so a copy
    // from the wrong column shows up.
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            changed[size_t(y) * kWidth + size_t(x)] = 0xFF00FF00u | uint32_t(x);
    ASSERT_TRUE(backBuffer.Present(changed.data(), kWidth, kHeight, 8, 4, 10, 6));
    display->Sync();
    std::vector<uint32_t> expected = buffer;
    // The rectangle at (8, 4), 10 wide and 6 high, covers columns 8 to 17 and rows 4 to 9.
    for (int32_t y = 4; y < 10; ++y)
        for (int32_t x = 8; x < 18; ++x)
            expected[size_t(y) * kWidth + size_t(x)] = changed[size_t(y) * kWidth + size_t(x)];
    EXPECT_EQ(Read(), expected);

    ASSERT_TRUE(backBuffer.Present(changed.data(), kWidth, kHeight, 0, 0, kWidth, kHeight));
    display->Sync();
    EXPECT_EQ(Read(), changed);
}

// False here means that no pixel was left to show. By contrast, 100 by 100 at (60, 44) is cut to 4
// by 4 and succeeds.
TEST_F(X11BackBufferTests, RectanglesOutsideTheBufferShowNothing) {
    std::vector<uint32_t> buffer(size_t(kWidth) * kHeight, 0xFFFFFFFFu);
    X11BackBuffer backBuffer(display->Handle(), window);
    struct Case {
        int32_t x, y, w, h;
    };
    // These rectangles only touch the edges: x = 64 starts just past column 63, and -10 + 10 = 0
    // ends just before column 0. The last one has no width.
    for (const Case& c :
         {Case{kWidth, 0, 5, 5}, Case{0, kHeight, 5, 5}, Case{-10, -10, 10, 10}, Case{0, 0, 0, 9}})
        EXPECT_FALSE(backBuffer.Present(buffer.data(), kWidth, kHeight, c.x, c.y, c.w, c.h))
            << c.x << "," << c.y;
    // A rectangle reaching past the buffer is cut to it.
    EXPECT_TRUE(backBuffer.Present(buffer.data(), kWidth, kHeight, kWidth - 4, kHeight - 4, 100, 100));
}

using X11DisplayTests = X11WindowFixture;

TEST_F(X11DisplayTests, RecordsAreFoundByWindowAndEventsOfOtherWindowsAreSkipped) {
    EXPECT_EQ(display->FindRecord(window), this);
    // A window without a record: its events never reach NextEvent.
    const unsigned long other =
        X11Window::Create(*display, 0, 0, 20, 20, X11Window::Type::Utility, window, "other");
    X11Window::Map(*display, other);
    // The server must have handled the mapping before the queue is read, or the loop could find it
    // empty and prove nothing.
    display->Sync();
    X11Event event;
    while (display->NextEvent(event)) EXPECT_EQ(event.window, window);
    X11Window::Destroy(*display, other);
}

TEST_F(X11DisplayTests, WakeFromAnotherCallEndsTheWait) {
    // Use up earlier wake-ups first, so that the checks below count just the one made here: the
    // first take finds it, the second finds none.
    while (display->TakeWake()) {
    }
    display->Wake();
    EXPECT_TRUE(display->WaitForEvents(1000));
    EXPECT_TRUE(display->TakeWake());
    EXPECT_FALSE(display->TakeWake());
}

TEST_F(X11DisplayTests, ReparentingIntoAVanishedWindowFailsQuietly) {
    const unsigned long host =
        X11Window::Create(*display, 0, 0, 100, 100, X11Window::Type::Normal, 0, "host");
    X11Window::Destroy(*display, host);
    display->Sync();
    // Xlib's default error handler ends the process on a bad window, so getting false back at all
    // shows that the error was caught.
    EXPECT_FALSE(X11Window::Reparent(*display, window, host));
    EXPECT_FALSE(X11Window::ResizeForeign(*display, host, 10, 10));
    // The connection still works.
    X11Window::Geometry geometry;
    EXPECT_TRUE(X11Window::GetGeometry(*display, window, geometry));
    EXPECT_EQ(geometry.width, kWidth);
}

// Letters are expected as capitals: 0x61, a small a, gives 65. The unknown symbol gives 0.
TEST(X11KeyCodeTests, KeySymsMapToTheFrameworkKeyCodes) {
    struct Case {
        unsigned long keySym;
        int32_t code;
    };
    // XK_a, XK_Z, XK_5, Tab, Escape, Return, Left, F1, BackSpace, Delete, an
    // unknown symbol.
    for (const Case& c : {Case{0x61, 'A'}, Case{0x5a, 'Z'}, Case{0x35, '5'}, Case{0xff09, 9},
                          Case{0xff1b, 27}, Case{0xff0d, 13}, Case{0xff51, 37}, Case{0xffbe, 112},
                          Case{0xff08, 8}, Case{0xffff, 46}, Case{0x1234567, 0}})
        EXPECT_EQ(X11KeyCodeFromKeySym(c.keySym), c.code) << std::hex << c.keySym;
}

TEST(X11DisplayOpenTests, NoDisplayGivesNoConnection) {
    const char* saved = std::getenv("DISPLAY");
    // Copied because changing the environment may invalidate the pointer that getenv returned.
    const std::string keep = saved ? saved : "";
    ::unsetenv("DISPLAY");
    EXPECT_EQ(X11Display::Open(), nullptr);
    ::setenv("DISPLAY", ":987654", 1);
    EXPECT_EQ(X11Display::Open(), nullptr);
    if (saved) ::setenv("DISPLAY", keep.c_str(), 1);
    // Two failed attempts must not keep a later one from succeeding.
    EXPECT_NE(X11Display::Open(), nullptr);
    X11Display::Close();
}

} // namespace

namespace {

TEST_F(X11DisplayTests, AnInvertedFrameDrawnTwiceLeavesTheScreenAsItWas) {
    std::vector<uint32_t> buffer(size_t(kWidth) * kHeight, 0xFF336699u);
    X11BackBuffer backBuffer(display->Handle(), window);
    ASSERT_TRUE(backBuffer.Present(buffer.data(), kWidth, kHeight, 0, 0, kWidth, kHeight));
    display->Sync();
    X11Window::Geometry g;
    ASSERT_TRUE(X11Window::GetGeometry(*display, window, g));
    // The frame is given in screen coordinates, so adding the window's origin makes it start at
    // the window's own pixel (5, 5).
    X11Window::InvertFrame(*display, g.x + 5, g.y + 5, 30, 20);
    display->Sync();
    const std::vector<uint32_t> framed = Read();
    // Inverting 0x336699 gives 0xCC9966. Pixel (5, 5) lies on the outermost outline and (8, 8) on
    // the fourth, three pixels further in.
    EXPECT_EQ(framed[size_t(5) * kWidth + 5], 0xFFCC9966u);
    EXPECT_EQ(framed[size_t(8) * kWidth + 8], 0xFFCC9966u);
    // Inside the four outlines nothing changes.
    EXPECT_EQ(framed[size_t(15) * kWidth + 20], 0xFF336699u);
    // Inversion undoes itself only when the second call covers exactly the same rectangle.
    X11Window::InvertFrame(*display, g.x + 5, g.y + 5, 30, 20);
    display->Sync();
    EXPECT_EQ(Read(), buffer);
}

TEST_F(X11DisplayTests, KeysPassOnToTheTopLevelWindowThatHoldsAnEmbeddedOne) {
    const unsigned long host =
        X11Window::Create(*display, 0, 0, 200, 200, X11Window::Type::Normal, 0, "host");
    ASSERT_TRUE(X11Window::Reparent(*display, window, host));
    EXPECT_EQ(X11Window::TopLevelOf(*display, window), host);
    EXPECT_EQ(X11Window::TopLevelOf(*display, host), host);

    // The host's own connection listens for keys on its window. The key
    // arrives there, not on our connection: the wait is on the host's
    // descriptor (waiting on ours returned at once while our queue held the
    // reparenting's events, and counted rounds instead of time).
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XSelectInput(other, host, KeyPressMask | KeyReleaseMask);
    // The server keeps no order between requests of different connections, so the key selection
    // must be in force before our connection sends the key.
    XSync(other, False);
    X11Window::SendKey(*display, host, 38, ShiftMask, true);
    // Xlib buffers requests, and the loop below waits on the other connection, which would not
    // send ours.
    display->Flush();
    XEvent e;
    bool got = false;
    for (const YTestDeadline deadline(10); !got && !deadline.Passed();) {
        // Empty Xlib's own queue before polling: events already read from the socket would not
        // wake the poll.
        while (!got && XPending(other) > 0) {
            XNextEvent(other, &e);
            got = e.type == KeyPress;
        }
        pollfd fd{ConnectionNumber(other), POLLIN, 0};
        if (!got) ::poll(&fd, 1, deadline.MillisecondsLeft(100));
    }
    ASSERT_TRUE(got) << "the key did not reach the host's connection within 10 s";
    EXPECT_EQ(e.xkey.keycode, 38u);
    EXPECT_EQ(e.xkey.state, unsigned(ShiftMask));
    // The server sets this flag on events that a client sent, which tells them from real key
    // presses.
    EXPECT_TRUE(e.xkey.send_event);
    XCloseDisplay(other);
    // Destroying a window also destroys its children, so ours is moved out first and is still
    // there for TearDown.
    X11Window::Reparent(*display, window, 0);
    X11Window::Destroy(*display, host);
}

} // namespace
