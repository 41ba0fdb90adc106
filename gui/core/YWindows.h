#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/YArray.h"
#include "core/YString.h"
#include "gui/core/ControlTimer.h"
#include "io/module/YProcessSettings.h"
#include "io/xml/YXMLLoadBudget.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"

class YControl;
class YStyleBase;
class YWindowSystem;
class YWindowsModule;
class YXMLItem;

// The argument of the window event: the window the manual generator opened.
struct YWindowRecord {
    YPendingEventQueue* postedTo = nullptr;
    YControl* window = nullptr;
};

// The global GUI settings of "GPU.xml" (root "GPU", one attribute per
// setting). They hold their initial values until a file is read; a file
// that lacks a key sets the key's default.
struct YGlobalGUISettings {
    // GPU drawing: 0 software, 1 and 2 OpenGL (initial 2, default 1).
    int32_t enable = 2;
    bool hdpi = true;
    // The GUI frame rate, held to kMinFPS..kMaxFPS when read.
    int32_t fps = 40;
    // The process settings' switches, which these settings load and store
    // (the plug-in core reads and sets them there).
    std::atomic<bool>& enablePluginKeyboardInput = YProcessSettings::Get().enablePluginKeyboardInput;
    bool forwardPluginKeyboardInput = true;
    std::atomic<bool>& pluginSleepOnSilence = YProcessSettings::Get().pluginSleepOnSilence;
    bool checkForUpdates = true;
    bool saturationAntialiasing = true;
    int32_t samplePreloadingLength = 1;
    int32_t sampleMaxMemory = 10000;
    bool sampleMinimizeSize = true;
    bool disableYBX = false;
    int32_t parallelLoadingThreads = 4;
    YString sampleRoot;
    // The default of "SampleRoot": the default sample folder, set by the
    // code that knows it (empty: none, and any stored folder is kept).
    YString defaultSampleRoot;
    bool tabletMode = false;
    // Swaps the right button of value controls: off, a right click opens
    // the parameter menu and a right click with exactly Ctrl resets the
    // value; on, the other way round.
    bool swapRightClick = false;
    // Whether a right-button release with these modifier bits resets a
    // value to its default rather than opening its menu.
    bool RightClickResets(uint8_t modifiers) const noexcept {
        return ((modifiers & 0x70) == 0x10) != swapRightClick;
    }
    // Whether new controls close on deactivation.
    bool closeOnDeactivateDefault = false;

    // Puts every initial value back (tests).
    void Reset() noexcept;

    static constexpr int32_t kMinFPS = 1;
    static constexpr int32_t kMaxFPS = 1000;
    // 1000 / FPS, integer division.
    int32_t TickInterval() const noexcept { return 1000 / fps; }
};

// The process-wide GUI singleton: the window system, the list of windows
// with a native window, the pending whole-control invalidations, the input
// suppression after a hide, the cursor override and the GUI tick (its timer
// part). It exists while a YWindowsModule does; creating it reads "GPU.xml"
// (ReadGPUSettings) and starts the tick, and creates no window. Deleting it
// closes the window system, the process's GL state and the X connection,
// except once the library's static destructors have begun, when they are
// left to the process.
// Threads: creation and destruction under the YWindows lock of the library
// globals (any host thread); the pending-invalidation list under its own
// lock from any thread; everything else on the GUI thread.
class YWindows : public YEventReceiver, public ControlTimer {
public:
    // The singleton, or null while no GUI module exists.
    static YWindows* Get() noexcept;
    // One reference per YWindowsModule: the first creates the singleton,
    // the last deletes it.
    static void AddModuleReference();
    static void ReleaseModuleReference() noexcept;
    static YGlobalGUISettings& GetGlobalSettings() noexcept;
    // While 0, the window system pumps no messages.
    static std::atomic<int32_t>& MessagePumpPermission() noexcept;

    int32_t GetReferenceCount() const noexcept { return referenceCount.load(); }
    YWindowSystem* GetWindowSystem() const noexcept { return windowSystem.get(); }
    // Installs the window system once: the given one, or a new one when
    // null; Initialize runs at once. A failing Initialize leaves none
    // installed and throws again.
    void SetWindowSystem(YWindowSystem* system);

    YArray<YControl*>& Windows() noexcept { return windows; }
    void AddWindow(YControl* window);
    void RemoveWindow(YControl* window) noexcept;
    bool AnyWindowVisible();
    int32_t GetCursorOverride() const noexcept { return cursorOverride; }
    void SetCursorOverride(int32_t kind) noexcept { cursorOverride = kind; }

    // Queues the control's whole area for invalidation at the next tick.
    void QueueInvalidation(YControl* control);
    void CancelPendingInvalidation(YControl* control);
    int32_t PendingInvalidationCount();

    // The GUI tick.
    void OnTimer() override;

    // Reads (write false) or writes every setting from or into the item's
    // attributes.
    static void StoreGlobalSettings(YXMLItem& item, bool write);
    // What "GPU.xml" may hold when read: one root with a few dozen
    // attributes, a path among them; it is read at every plug-in load, so a
    // hostile file must cost nothing.
    static constexpr YXMLLoadLimits kGPUSettingsLoadLimits{
        .nodes = 2000, .text = int64_t(256) << 10, .inflated = int64_t(256) << 10};
    // The style settings file: the style's settings and, in a product's own
    // file, its definition of a few thousand elements.
    static constexpr YXMLLoadLimits kStyleSettingsLoadLimits{
        .nodes = 100000, .text = int64_t(16) << 20, .inflated = int64_t(16) << 20};
    // Reads "GPU.xml" into the global settings, as creating the singleton
    // does (under the YWindows lock). A missing or refused file leaves every
    // setting as it was; one that is there is reported in one warning line.
    static void ReadGPUSettings();
    // Writes "GPU.xml" and restarts the tick. Throws when the save fails.
    void WriteGPUSettings();
    // The path of "GPU.xml" in the per-user data folder.
    static YString GetGPUSettingsPath();

    // The window system's base scale (1.0 without one): the factor a style
    // that serves no particular window scales by.
    static double GetGlobalScale() noexcept;

    // --- Style registry ---
    // Modules with equal style settings share one style; a style is in the
    // registry while its reference count is positive. Registration,
    // reference counts and style creation run under the YWindows lock (any
    // host thread); the rest on the GUI thread.

    // One more reference, and one more entry (a style added twice has two).
    void RegisterStyle(YStyleBase* style);
    // One reference less; the last one removes the style's first entry and
    // deletes the style.
    void DropStyle(YStyleBase* style);
    // The first registered style that matches the settings, with one more
    // reference; else a new one loaded from them for the module. A failed
    // load deletes the new style and throws again.
    YStyleBase* FindOrCreateStyle(YWindowsModule& module, const YXMLItem& settings);
    // The kind of style that modules make for their settings and for a
    // built-in style pack: the neutral style until the product installs the
    // style of its packs. Set before any module makes its style.
    using StyleMaker = std::unique_ptr<YStyleBase> (*)();
    static StyleMaker SetStyleMaker(StyleMaker maker) noexcept;
    static std::unique_ptr<YStyleBase> MakeStyle();
    // Before a caller changes the style's settings: the windows that use it
    // drop what they derived from it; a shared style gives a private copy
    // (registered, loaded with the same settings) and loses the caller's
    // reference. The style the caller is to keep.
    YStyleBase* MakeStyleUnique(YStyleBase* style);
    // After the style's settings changed: its windows re-measure, the others
    // re-lay out, with no messages pumped meanwhile. Never throws; a failing
    // window ends the pass.
    void UpdateStyle(YStyleBase* style) noexcept;
    const YArray<YStyleBase*>& Styles() const noexcept { return styles; }
    // "StyleSettingsV13.cfg" in the per-user data folder, or in the
    // module's own folder below it when perProduct is set.
    static YString GetStyleSettingsPath(const YWindowsModule& module, bool perProduct);
    // Writes the module style's settings to the style settings file
    // (perProduct -1: the module's own choice). Throws when the save fails.
    static void SaveStyleSettings(YWindowsModule& module, int32_t perProduct);

    // The drag-and-drop operation in progress: its source, null when none
    // runs, and its text. One in the process at a time.
    YControl* dragSource = nullptr;
    YString dragText;
    // Raised by the manual generator for each window it opened.
    YEvent<YWindowRecord> windowEvent;

    int64_t inputSuppressionFrom = 0;
    int64_t inputSuppressionUntil = 0;
    int64_t modalLoopStart = 0;
    int32_t windowSizeStep = 1;
    bool runsOwnMessageLoop = false;

private:
    YWindows();
    ~YWindows() override;

    std::atomic<int32_t> referenceCount{0};
    std::unique_ptr<YWindowSystem> windowSystem;
    YArray<YControl*> windows;
    int32_t cursorOverride = -1;
    YArray<YStyleBase*> styles;
    YArray<YControl*> pendingInvalidations;
    YCriticalSection listLock;
};

// Sets the wait cursor over every control until EndWaitCursor.
void BeginWaitCursor();
void EndWaitCursor();
