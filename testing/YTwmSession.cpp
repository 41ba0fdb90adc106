#include "testing/YTwmSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>

#include "platform/Process.h"
#include "platform/X11TestInput.h"

namespace {

bool Ended(int pid) {
    return waitpid(pid, nullptr, WNOHANG) == pid;
}

} // namespace

YTwmSession::~YTwmSession() {
    if (manager < 0) return;
    kill(manager, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Ended(manager)) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(manager, SIGKILL);
            waitpid(manager, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool YTwmSession::Installed() {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        if (std::filesystem::exists(folders.substr(start, end - start) + "/twm")) return true;
        start = end + 1;
    }
    return false;
}

bool YTwmSession::Required() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

bool YTwmSession::Start(std::string& failure, double seconds) {
    if (!Installed()) {
        failure = "twm is not installed (scripts/setup installs it)";
        return false;
    }
    // Windows go where their program puts them (without the user placing
    // them by hand), and the one font every X server has.
    std::string rc = "UsePPosition \"on\"\nRandomPlacement\nNoGrabServer\nOpaqueMove\nDecorateTransients\n"
                     "Button1 = : title : f.move\n";
    for (const char* font : {"TitleFont", "ResizeFont", "MenuFont", "IconFont", "IconManagerFont"})
        rc += std::string(font) + " \"fixed\"\n";
    folder.WriteFile("twmrc", rc);
    // In the C locale its font set needs no more than "fixed" has.
    manager = StartProgram("env", {"LC_ALL=C", "twm", "-f", folder.PathOf("twmrc")}, "");
    if (manager < 0) {
        failure = "twm could not be started";
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!X11TestInput::WindowManagerRunning()) {
        if (Ended(manager)) {
            manager = -1;
            failure = "twm ended before it managed the screen";
            return false;
        }
        if (std::chrono::steady_clock::now() >= end) {
            failure = "twm did not manage the screen in time";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool YStartDesktop(YTwmSession& session, bool managed) {
    if (!managed) return true;
    // Inside lambdas: the macros return from the function they stand in.
    if (!YTwmSession::Installed() && !YTwmSession::Required()) {
        [] { GTEST_SKIP() << "twm is not installed (scripts/setup installs it): skipped outside CI"; }();
        return false;
    }
    std::string failure;
    if (session.Start(failure)) return true;
    // Fatal, so that a SetUp giving up here runs no test body.
    [&] { FAIL() << failure; }();
    return false;
}
