#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "editor/YPluginStatusControl.h"
#include "graphics/YGeometry.h"
#include "gui/core/YControl.h"

class YWindowsModule;
class YPluginEditorSource;
class YEditorWindow;
class YPluginEditorPanel;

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
// view a host holds at a time): the editor contents, created on first use,
// whose native window is realised and embedded into the host's window when
// the host opens the editor and destroyed when it closes it; the contents
// and their size survive closing and reopening and go with the adapter. Every entry runs in an
// X11ServerLossScope: when the X server goes away, the host goes on without the editor, which then opens no
// more. Threads: the host's UI thread, which is the GUI thread.
class YPluginEditorWindow {
public:
    // The size of the plain editor of a window without a plug-in source.
    static constexpr int32_t kPlainEditorWidth = 800;
    static constexpr int32_t kPlainEditorHeight = 600;
    static constexpr int32_t kMinimalWidth = 200;
    static constexpr int32_t kMinimalHeight = 150;

    // module gives the GUI context; without one the editor cannot open.
    // With a source the contents are the plug-in's editor panel, else a
    // plain editor.
    explicit YPluginEditorWindow(YWindowsModule* module, YPluginEditorSource* source = nullptr) noexcept
        : module(module), source(source) {}
    ~YPluginEditorWindow();
    YPluginEditorWindow(const YPluginEditorWindow&) = delete;
    YPluginEditorWindow& operator=(const YPluginEditorWindow&) = delete;

    // Makes the contents unless they exist, and realises their native window
    // when it is not there. False when the GUI cannot start (no X server:
    // reported once by the GUI module), the plug-in's background image is
    // missing, the window cannot be made or the X server went away.
    bool Create();
    // Realises the contents' native window when it is not there: embedded
    // (made at 0,0 for a host to take in) unless topLevel.
    bool ShowEditorWindow(bool topLevel);
    bool HasNativeWindow() const noexcept;
    // The plug-in's panel, or null for the plain editor.
    YPluginEditorPanel* GetPanel() const noexcept;
    bool Exists() const noexcept { return root != nullptr; }
    // Whether a GUI module is there to open the window with.
    bool CanOpen() const noexcept { return module != nullptr; }
    // The plug-in whose panel the next Create builds (before the contents exist).
    void SetSource(YPluginEditorSource* plugin) noexcept {
        if (!root) source = plugin;
    }
    YControl* GetRoot() const noexcept { return root.get(); }

    // Embeds the window into the host's window and shows it; false when the
    // host window or the X server is gone.
    bool Attach(unsigned long hostWindow);
    // Takes the window out of the host's window and destroys it; the
    // contents and their size stay for the next opening. The plug-in hears
    // of it first (BeforeEditorClose), then the contents (OnRootWindowClosing);
    // the plug-in hears again before the contents themselves go.
    void Detach();
    bool IsAttached() const noexcept { return attached; }

    // The size offered to hosts, and the smallest the window takes.
    YPoint GetHostSize() const noexcept;
    YPoint GetMinimalSize() const noexcept;
    // The size the window takes for a proposed one (at least the minimal,
    // at the background image's aspect).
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
    // Tells the plug-in whether its editor is open (its dialogs, such as
    // the parameter replacement log, show only then). While it is, the
    // plug-in's status control runs its updates on the GUI tick in place of
    // the host's timer, and a pending editor size resizes this window.
    void MarkShown(bool shown) noexcept;
    // New contents of a plug-in that is no child, with the module's
    // fit-to-screen option on: the style's size is lowered until their least
    // size fits the work area ("AllowStyleChangeToFit").
    void FitToScreen();

    YWindowsModule* module;
    YPluginEditorSource* source;
    std::unique_ptr<YControl> root;
    std::unique_ptr<YPluginStatusControl> statusControl;
    // The window as the plug-in's pending editor size sees it.
    std::unique_ptr<YEditorWindow> windowLink;
    bool attached = false;
    // Counted in the plug-in's open editor windows.
    bool markedShown = false;
};
