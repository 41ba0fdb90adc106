#include "platform/X11Display.h"

#include <gtest/gtest.h>
// After GoogleTest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

#include "testing/YXvfbServer.h"

namespace X11ServerLossTestsDetail {

// What the host's handlers saw, in the child process.
Display* hostHandlerSaw = nullptr;
int hostHandlerCalls = 0;
int hostExitCalls = 0;

int HostHandler(Display* display) {
    hostHandlerSaw = display;
    ++hostHandlerCalls;
    return 0;
}

void HostExitHandler(Display*, void*) {
    ++hostExitCalls;
}

void Require(bool ok, int code, const char* step) {
    if (ok) return;
    std::fprintf(stderr, "step failed: %s\n", step);
    std::fflush(stderr);
    _exit(code);
}

// Our connection and a host's own on one server, which then goes: ours is
// marked lost without a word to the host's handler, the host's connection
// still reaches it, and the handler the host installed is in place again
// after the scope. Exits 0 when all holds.
void LoseTheServerWithAHostConnectionBeside() {
    YXvfbServer server;
    Require(server.Start(), 10, "Xvfb did not start");
    Require(::setenv("DISPLAY", server.Name().c_str(), 1) == 0, 11, "DISPLAY");
    XSetIOErrorHandler(&HostHandler);
    X11Display* ours = X11Display::Open();
    Require(ours != nullptr, 12, "our connection");
    Display* host = XOpenDisplay(server.Name().c_str());
    Require(host != nullptr, 13, "the host's connection");
    XSetIOErrorExitHandler(host, &HostExitHandler, nullptr);

    server.Kill();
    {
        X11ServerLossScope scope;
        ours->Sync();
        Require(ours->IsLost(), 14, "ours marked lost");
        Require(hostHandlerCalls == 0, 15, "the host's handler left out of our loss");
        XSync(host, False);
        Require(hostHandlerCalls == 1 && hostHandlerSaw == host, 16, "the host's loss to its handler");
        Require(hostExitCalls == 1, 17, "the host's exit handler");
    }
    Require(XSetIOErrorHandler(nullptr) == &HostHandler, 18, "the host's handler back");

    // Nothing more reaches the server; waits wait, and run loops watching the
    // descriptor are not woken.
    X11Event event;
    Require(!ours->Pending() && !ours->NextEvent(event), 19, "no events");
    Require(!ours->WaitForEvents(20), 20, "a wait that times out");
    pollfd watched{ours->ConnectionFd(), POLLIN, 0};
    Require(::poll(&watched, 1, 0) == 0, 21, "a quiet descriptor");
    ours->Wake();
    Require(ours->WaitForEvents(1000) && ours->TakeWake(), 22, "wake-ups still arrive");
    X11Display::Close();
    // Without the leak checker: a lost connection is left open on purpose.
    _exit(0);
}

} // namespace X11ServerLossTestsDetail

TEST(X11ServerLossTests, TheServersLossMarksOurConnectionLostAndLeavesTheHostsHandlerInPlace) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(X11ServerLossTestsDetail::LoseTheServerWithAHostConnectionBeside(),
                ::testing::ExitedWithCode(0), "");
}
