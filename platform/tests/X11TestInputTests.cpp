#include "platform/X11TestInput.h"

#include <gtest/gtest.h>
// After GoogleTest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/YTestDeadline.h"

namespace X11TestInputTestsDetail {

bool refused = false;
int NoteRefusal(Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess) refused = true;
    return 0;
}

// Whether this connection may redirect the root's children, as a window
// manager asks when it starts; it lets go again unless keep.
bool TakeTheRedirection(Display* d, bool keep) {
    refused = false;
    XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask);
    XSync(d, False);
    const bool taken = !refused;
    if (taken && !keep) {
        XSelectInput(d, DefaultRootWindow(d), NoEventMask);
        XSync(d, False);
    }
    return taken;
}

} // namespace X11TestInputTestsDetail

using namespace X11TestInputTestsDetail;

// A test waits for its window manager by asking, again and again, whether
// one runs; the asking must never be what turns the starting manager away
// ("another window manager is already running").
TEST(X11TestInputTests, AskingWhetherAWindowManagerRunsNeverTurnsOneAway) {
    Display* manager = XOpenDisplay(nullptr);
    ASSERT_NE(manager, nullptr) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);
    const pid_t asker = ::fork();
    ASSERT_GE(asker, 0);
    if (asker == 0) {
        ::close(stop[1]);
        const YTestDeadline deadline(20);
        pollfd ended{stop[0], POLLIN, 0};
        while (::poll(&ended, 1, 0) == 0 && !deadline.Passed()) X11TestInput::WindowManagerRunning();
        _exit(0);
    }
    ::close(stop[0]);
    const XErrorHandler previous = XSetErrorHandler(NoteRefusal);
    // A manager starting again and again while the other process asks.
    int32_t starts = 0, refusals = 0;
    for (const YTestDeadline deadline(1.0); !deadline.Passed(); ++starts)
        refusals += !TakeTheRedirection(manager, false);
    ::close(stop[1]);
    EXPECT_EQ(refusals, 0) << "of " << starts << " starts";

    // The answers: none while nobody redirects, one while the manager does.
    EXPECT_FALSE(X11TestInput::WindowManagerRunning());
    ASSERT_TRUE(TakeTheRedirection(manager, true));
    EXPECT_TRUE(X11TestInput::WindowManagerRunning());
    XSetErrorHandler(previous);
    XCloseDisplay(manager);
    EXPECT_FALSE(X11TestInput::WindowManagerRunning());

    int status = 0;
    const YTestDeadline deadline(10);
    while (::waitpid(asker, &status, WNOHANG) != asker && !deadline.Passed()) ::poll(nullptr, 0, 10);
    if (deadline.Passed()) {
        ::kill(asker, SIGKILL);
        ::waitpid(asker, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
