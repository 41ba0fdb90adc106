#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "graphics/YGeometry.h"
#include "gui/core/YControl.h"

class YWindowsModule;

// Takes a 0/1 busy flag with one compare-and-swap, never waiting, and gives
// it back at the end of the scope when it was taken here: the adapters'
// guard of the editor's opening against the plug-in's size requests.
class YBusyFlagGuard {
public:
    explicit YBusyFlagGuard(std::atomic<int32_t>& busy) noexcept : flag(busy) {
        int32_t expected = 0;
        taken = flag.compare_exchange_strong(expected, 1);
    }
    ~YBusyFlagGuard() {
        if (taken) flag.store(0);
    }
    YBusyFlagGuard(const YBusyFlagGuard&) = delete;
    YBusyFlagGuard& operator=(const YBusyFlagGuard&) = delete;
    bool Taken() const noexcept { return taken; }

private:
    std::atomic<int32_t>& flag;
    bool taken;
};

// An editor window of a plug-in as the host adapters see it (one for each
// view a host holds at a time): the root control with its native window,
// created on first use, embedded into the host's window, shown, hidden,
// measured and resized. It survives closing and reopening the host's view
// and goes with the adapter. Every entry runs in an X11ServerLossScope: when
// the X server goes away, the host goes on without the editor, which then
// opens no more.
// Threads: the host's UI thread, which is the GUI thread.
class YPluginEditorWindow {
public:
    // Stand-in: the size of the plain editor until the product's GUI
    // description gives its own.
    static constexpr int32_t kStandInWidth = 800;
    static constexpr int32_t kStandInHeight = 600;
    static constexpr int32_t kMinimalWidth = 200;
    static constexpr int32_t kMinimalHeight = 150;

    // module gives the GUI context; without one the editor cannot open.
    explicit YPluginEditorWindow(YWindowsModule* module) noexcept : module(module) {}
    ~YPluginEditorWindow();
    YPluginEditorWindow(const YPluginEditorWindow&) = delete;
    YPluginEditorWindow& operator=(const YPluginEditorWindow&) = delete;

    // Makes the root and its native window unless they exist. False when the
    // GUI cannot start (no X server: reported once by the GUI module), the
    // window cannot be made or the X server went away.
    bool Create();
    bool Exists() const noexcept { return root != nullptr; }
    // Whether a GUI module is there to open the window with.
    bool CanOpen() const noexcept { return module != nullptr; }
    YControl* GetRoot() const noexcept { return root.get(); }

    // Embeds the window into the host's window and shows it; false when the
    // host window or the X server is gone.
    bool Attach(unsigned long hostWindow);
    // Hides the window and takes it out of the host's window.
    void Detach();
    bool IsAttached() const noexcept { return attached; }

    // The size offered to hosts, and the smallest the window takes.
    YPoint GetHostSize() const noexcept;
    YPoint GetMinimalSize() const noexcept;
    // The size the window takes for a proposed one (at least the minimal).
    YPoint ConstrainSize(YPoint proposed) const noexcept;
    void SetSize(int32_t width, int32_t height);
    // The host's content scale (1.0 = 96 DPI).
    void SetContentScale(double factor);

    // A key the host passes to the view: a character, or 0 with the host's
    // virtual key (VST numbering), made into the editor's character and key
    // events with the modifier state of the window system. True when the
    // editor used either.
    bool SendHostKey(char16_t character, int32_t virtualKey, bool down);
    // The framework key code of a VST virtual key; 32 for space, 0 when it
    // has none.
    static int32_t KeyCodeOfVirtualKey(int32_t virtualKey) noexcept;

    // Runs the GUI once: the X events, requests of other threads, due timers
    // and paints; for host run loops and idle calls.
    static void RunGUI();
    // The X connection's descriptor for a host's run loop, -1 without one.
    static int GetConnectionFd();

private:
    YWindowsModule* module;
    std::unique_ptr<YControl> root;
    bool attached = false;
};
