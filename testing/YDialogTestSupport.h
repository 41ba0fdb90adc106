#pragma once
#include <cstdio>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/YHashedString.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "gui/core/ControlTimer.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/style/YStyle.h"
#include "io/resources/YResourceLibrary.h"
#include "io/xml/YXMLItem.h"
#include "platform/X11Display.h"
#include "platform/X11Window.h"
#include "testing/YControlsTestSupport.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestDeadline.h"
#include "testing/YX11TestHost.h"

// What the tests of dialogs and boxes share: a calling window embedded in
// the test host, in a style with real fonts, and a driver that acts inside
// a dialog's modal loop.
namespace YDialogTest {

// The calling window: the controls' tests' embedded window in their style.
using CallerWindow = YControlsTest::YEmbeddedWindow;

// X keysyms the tests type.
constexpr unsigned long kReturn = 0xff0d, kEscape = 0xff1b, kTab = 0xff09;

// The newest shown window of type T other than except, or null.
template <typename T> T* ShownWindow(const YControl* except = nullptr) {
    YWindows* windows = YWindows::Get();
    if (!windows) return nullptr;
    for (int32_t i = windows->Windows().Count() - 1; i >= 0; --i) {
        YControl* w = windows->Windows()[i];
        if (w == except || !w->Has(YControlFlag::ShownAsWindow) || !w->Has(YControlFlag::Shown)) continue;
        if (T* typed = dynamic_cast<T*>(w)) return typed;
    }
    return nullptr;
}

// Runs steps inside a dialog's modal loop, one a tick, each once the
// newest shown window of type T has the focus; after its deadline (8 s) it
// closes that window with result -1 so the test never hangs, and says on
// standard error what it was waiting for.
template <typename T> class DialogDriver : public ControlTimer {
public:
    // An action, or a wait until a condition holds (see WaitFor).
    struct Step {
        template <typename F>
        requires(!std::is_same_v<std::decay_t<F>, Step>) Step(F action) : act(std::move(action)) {}
        std::function<void(T&)> act;
        std::function<bool(T&)> until;
    };
    static Step WaitFor(std::function<bool(T&)> condition) {
        Step step([](T&) {});
        step.until = std::move(condition);
        return step;
    }
    explicit DialogDriver(std::vector<Step> steps) : steps(std::move(steps)) { Start(20); }
    ~DialogDriver() override { Stop(); }
    void OnTimer() override {
        T* window = ShownWindow<T>();
        if (deadline.Passed()) {
            if (!gaveUp)
                std::fprintf(stderr, "DialogDriver gave up at step %zu of %zu: %s\n", next + 1, steps.size(),
                             waitingFor);
            gaveUp = true;
            // Every tick: a window of the type shown later closes too.
            if (window) YGUIBasics::InstalledWindowSystem()->PostUserMessage(*window, -1);
            return;
        }
        if (!window) {
            waitingFor = "no window of its type was shown";
            return;
        }
        // The server's focus, not only the window's own note of it: a window
        // manager may still be mapping the window, and keys go to the server's.
        YWindowSystem& system = *YGUIBasics::InstalledWindowSystem();
        const bool noted = window->Has(YControlFlag::WindowFocused);
        const bool served = X11Window::FocusedWindow(*system.GetDisplay()) == system.GetHandle(*window);
        if (!noted || !served) {
            waitingFor = noted    ? "the window noted the focus, the server gave it elsewhere"
                         : served ? "the server gave the window the focus, the window did not note it"
                                  : "the window had no focus";
            system.Focus(*window);
            return;
        }
        if (next >= steps.size()) {
            waitingFor = "the window stayed open after the last step";
            return;
        }
        // What the last step set going (keys, a close request) reaches the
        // windows first: a window that a busy machine has not closed yet
        // must not take the next step.
        system.GetDisplay()->Sync();
        if (system.GetDisplay()->Pending()) {
            waitingFor = "events stayed queued";
            return;
        }
        Step& step = steps[next];
        waitingFor = "the step's condition did not hold";
        if (step.until && !step.until(*window)) return;
        ++next;
        step.act(*window);
    }
    std::vector<Step> steps;
    size_t next = 0;
    bool gaveUp = false;

private:
    YTestDeadline deadline{8.0};
    const char* waitingFor = "no tick came";
};

// The screen's pixels over a window of its own.
inline YBitmap CaptureWindow(YX11TestHost& host, const YControl& window) {
    YBitmap bitmap;
    bitmap.Create(window.size.x, window.size.y);
    X11Window::ReadPixels(host.Display(), host.Display().Root(), window.position.x, window.position.y,
                          window.size.x, window.size.y, bitmap.GetPixels());
    return bitmap;
}

} // namespace YDialogTest
