#pragma once
#include <string>

#include "testing/YTemporaryFolder.h"

// A window manager (twm) on the test's X server, as every desktop runs one:
// it puts each top-level window into a frame with a title bar, takes the
// place a program asks for, and hands the keys of its frames on to the
// framed window. Start waits until twm manages the screen; the destructor
// ends it. GUI tests run once on the bare server and once under it.
// Threads: the test's thread, before the GUI opens its connection or after.
class YTwmSession {
public:
    YTwmSession() = default;
    ~YTwmSession();
    YTwmSession(const YTwmSession&) = delete;
    YTwmSession& operator=(const YTwmSession&) = delete;

    // Whether twm can be started here.
    static bool Installed();
    // Whether a missing twm fails the test (CI, where scripts/setup
    // installs it) rather than skipping it.
    static bool Required();
    // Starts twm on DISPLAY; false with the reason when it is missing, ends
    // or has not taken the screen within seconds.
    bool Start(std::string& failure, double seconds = 10.0);
    bool IsRunning() const noexcept { return manager >= 0; }

private:
    YTemporaryFolder folder;
    int manager = -1;
};

// Sets up a test's desktop in its SetUp: nothing for the bare server, twm
// when managed. False when the test is given up (a fatal failure, or a skip
// where twm is missing outside CI); SetUp then returns.
bool YStartDesktop(YTwmSession& session, bool managed);
