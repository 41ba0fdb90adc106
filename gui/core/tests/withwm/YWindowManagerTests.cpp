#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>

#include "gui/core/YAttributeAccess.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/tests/YGUITestControls.h"
#include "io/xml/YXMLItem.h"
#include "platform/Process.h"
#include "platform/X11Display.h"
#include "platform/X11TestInput.h"
#include "platform/X11Window.h"
#include "testing/YTemporaryFolder.h"

// These run on an X server of their own that a real window manager (twm)
// manages: it puts every top-level window into a frame of its own, so the
// window's parent is no longer the root.
namespace WindowManagerTests {

using Clock = std::chrono::steady_clock;

bool WaitUntil(double seconds, const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Xvfb on the first free display of :130 to :139 and twm on it; DISPLAY
// points there while it lives.
class ManagedServer {
public:
    bool Start(const YTemporaryFolder& folder, std::string& failure) {
        // A placement without the user (twm takes the position the program
        // asks for) and the one font every X server has.
        std::string rc = "UsePPosition \"on\"\nRandomPlacement\nNoGrabServer\nOpaqueMove\n"
                         "Button1 = : title : f.move\n";
        for (const char* font : {"TitleFont", "ResizeFont", "MenuFont", "IconFont", "IconManagerFont"})
            rc += std::string(font) + " \"fixed\"\n";
        folder.WriteFile("twmrc", rc);
        for (int32_t number = 130; number < 140 && server < 0; ++number) {
            const std::string name = ":" + std::to_string(number);
            const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
            if (std::filesystem::exists(lock)) continue;
            const int pid =
                StartProgram("Xvfb", {name, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"}, "");
            if (pid < 0) {
                failure = "Xvfb could not be started";
                return false;
            }
            // The display is ours once the lock names our server and its
            // socket is there; a server that ends found it taken.
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            auto ours = [&] { return LockHolder(lock) == pid && std::filesystem::exists(socket); };
            bool ended = false;
            WaitUntil(10, [&] { return ours() || (ended = Ended(pid)); });
            if (!ended && ours()) {
                server = pid;
                display = name;
            } else if (!ended) {
                Stop(pid);
            }
        }
        if (server < 0) {
            failure = "no display of :130 to :139 could be started";
            return false;
        }
        previousDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        setenv("DISPLAY", display.c_str(), 1);
        // In the C locale its font set needs no more than "fixed" has.
        manager =
            StartProgram("env", {"LC_ALL=C", "twm", "-display", display, "-f", folder.PathOf("twmrc")}, "");
        if (manager < 0) failure = "twm could not be started";
        return manager >= 0;
    }
    ~ManagedServer() {
        Stop(manager);
        Stop(server);
        if (server >= 0) setenv("DISPLAY", previousDisplay.c_str(), 1);
    }

private:
    // The process id an X server's lock file names, -1 when none.
    static int LockHolder(const std::string& lock) {
        std::ifstream file(lock);
        int pid = -1;
        return file >> pid ? pid : -1;
    }
    // Whether the program has ended (and is collected).
    static bool Ended(int pid) { return waitpid(pid, nullptr, WNOHANG) == pid; }
    // Asks the program to end, and ends it when it has not within 5 s.
    static void Stop(int pid) {
        if (pid < 0) return;
        kill(pid, SIGTERM);
        if (WaitUntil(5, [&] { return Ended(pid); })) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    int server = -1;
    int manager = -1;
    std::string display;
    std::string previousDisplay;
};

bool TwmInstalled() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        if (std::filesystem::exists(folders.substr(start, end - start) + "/twm")) return true;
        start = end + 1;
    }
    return false;
}

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TwmInstalled()) {
            const char* ci = std::getenv("CI");
            if (ci && std::string(ci) == "true") FAIL() << "twm is not installed (scripts/setup installs it)";
            GTEST_SKIP() << "twm is not installed (scripts/setup installs it): skipped outside CI";
        }
        std::string failure;
        ASSERT_TRUE(server.Start(folder, failure)) << failure;
        gui = std::make_unique<YGUIModuleFixture>();
        system = YGUIBasics::InstalledWindowSystem();
        ASSERT_NE(system, nullptr);
    }
    void TearDown() override { gui.reset(); }

    // Runs the GUI until done answers true or the seconds have passed.
    bool Pump(double seconds, const std::function<bool()>& done) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            system->ProcessMessages();
            if (done()) return true;
            if (Clock::now() >= end) return false;
            system->GetDisplay()->WaitForEvents(10);
        }
    }
    // Whether the window manager has put the window into a frame of its own.
    bool Framed(const YControl& window) {
        const unsigned long handle = system->GetHandle(window);
        const unsigned long top = X11Window::TopLevelOf(*system->GetDisplay(), handle);
        return top != 0 && top != handle;
    }
    YPoint ScreenPosition(const YControl& window) {
        const YRect r = system->GetWindowRect(window);
        return {r.x1, r.y1};
    }

    YTemporaryFolder folder;
    ManagedServer server;
    std::unique_ptr<YGUIModuleFixture> gui;
    YWindowSystem* system = nullptr;
};

TEST_F(WindowManagerTest, AFramedWindowKeepsAndReportsItsScreenPosition) {
    auto* window = new YColourControl(gui->module.GetContextControl(), "window", 0xFF406080, {}, {200, 150});
    window->OpenWindow(nullptr, YString::Static("Framed"), true, {881, 510}, {200, 150}, false);
    window->Clear(YControlFlag::MoveToScreenCenter);
    window->Set(YControlFlag::SaveWindowPos);
    window->ShowWindow();
    ASSERT_TRUE(Pump(10, [&] { return Framed(*window) && system->IsVisible(*window); }))
        << "twm did not take the window within 10 s";
    auto settled = [&](YPoint at) {
        return Pump(5, [&] { return ScreenPosition(*window) == at && window->position == at; });
    };
    EXPECT_TRUE(settled({881, 510})) << ScreenPosition(*window).x << "," << ScreenPosition(*window).y;
    // Resizes answer with the place in the frame; the window stays where it
    // is and knows where that is.
    for (const YPoint extent : {YPoint{260, 180}, YPoint{320, 240}, YPoint{240, 160}}) {
        system->SetSize(*window, {window->position.x, window->position.y, window->position.x + extent.x - 1,
                                  window->position.y + extent.y - 1});
        Pump(5, [&] {
            return system->GetWindowRect(*window).x2 - system->GetWindowRect(*window).x1 + 1 == extent.x;
        });
        EXPECT_TRUE(settled({881, 510}))
            << extent.x << ": at " << window->position.x << "," << window->position.y;
    }
    // A move by the window manager (the title bar dragged) reaches the
    // window as the manager's own configure.
    X11Display& display = *system->GetDisplay();
    // At a user's pace: the manager follows the pointer in its own time.
    auto pause = [&] { Pump(0.03, [] { return false; }); };
    X11TestInput::MoveTo(display, display.Root(), 881 + 120, 510 - 8);
    pause();
    X11TestInput::Button(display, 1, true);
    pause();
    for (int32_t step = 1; step <= 10; ++step) {
        X11TestInput::MoveTo(display, display.Root(), 881 + 120 + 10 * step, 510 - 8 + 5 * step);
        pause();
    }
    X11TestInput::Button(display, 1, false);
    EXPECT_TRUE(settled({981, 560})) << "at " << window->position.x << "," << window->position.y;
    YXMLItem state;
    window->WriteWindowState(state);
    const YVariant* saved = YAttributeAccess::Find(state, "WindowPos");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetString().ToUtf8(), "981,560");
    delete window;
}

} // namespace WindowManagerTests
