#pragma once
#include "core/YArray.h"
#include "core/YString.h"
#include "runtime/YEvent.h"

#include <atomic>
#include <cstdint>

class YAutomatable;

// The plug-in's small user-facing services: the context menu of a parameter,
// the display of the parameter replacement log after a load, the pending
// editor size and the editor's base control.
// Threads: everything here runs on the host's UI thread.

// One entry of a parameter's context menu; a negative command makes a separator.
struct YParameterMenuItem {
    YString text;
    YString helpText;
    // Index in the GUI's standard icon set.
    int32_t icon = 0;
    int32_t command = 0;
};

constexpr int32_t kParameterMenuDefaultValue = 1;
constexpr int32_t kParameterMenuHelp = 4;

// The host table as the menu sees it (the plug-in implements it).
class YParameterMenuTable {
public:
    virtual ~YParameterMenuTable() = default;
    virtual int32_t GetParameterCount() const = 0;
    virtual YAutomatable* GetParameter(int32_t index) const = 0;
    // The row of a parameter, or -1.
    virtual int32_t GetParameterIndex(const YAutomatable* parameter) const = 0;
};

// The top-level editor window as the pending editor size sees it; the
// editor's window gives it to the plug-in while it is open in a host
// (editor/YPluginEditorWindow).
class YEditorWindow {
public:
    // The window flag that a size set here clears: the window no longer
    // grows back to its minimal size.
    static constexpr uint8_t kSizeFlag = 0x04;

    virtual ~YEditorWindow() = default;
    // Scale factor of the window's style instance.
    virtual double GetScaleFactor() const = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // Size of the work area of the monitor that shows the window.
    virtual int32_t GetWorkAreaWidth() const = 0;
    virtual int32_t GetWorkAreaHeight() const = 0;
    virtual void SetSize(int32_t width, int32_t height) = 0;
    virtual void ClearFlags(uint8_t mask) = 0;
};

// The editor members of a plug-in.
struct YPluginEditorState {
    // While the editor is shown in a host.
    YEditorWindow* window = nullptr;
    // In unscaled pixels.
    int32_t pendingWidth = 0;
    int32_t pendingHeight = 0;
    uint8_t resizePending = 0;
    // The GUI's editor window is open in the host; it counts as an editor
    // that is shown. Set and cleared by the editor on the UI thread; read
    // by loads on any thread.
    std::atomic<bool> guiShown{false};
    // The GUI's editor windows open in the host (UI thread only).
    int32_t shownWindows = 0;

    bool HasEditor() const noexcept { return window != nullptr; }
};

// The plug-in as its menu, log display and editor size see it.
class YPluginEditorServices : public YParameterMenuTable {
public:
    virtual YPluginEditorState& GetEditorState() = 0;
    // The plug-in context marks the editor as shown.
    virtual bool IsEditorShown() const = 0;
    // Option flags I bit 1: the replacement log may be shown.
    virtual bool MayShowReplacementLog() const = 0;
    // The replacement log of the plug-in context.
    virtual YString& GetReplacementLog() = 0;
};

// The pop-up menu, the information box and the multi-line text dialog. The
// editor installs the GUI's own (editor/YPluginDialogServices); the default,
// for a plug-in that never opened its editor, shows nothing and chooses
// nothing: its boxes become one warning line on standard error.
class YPluginDialogs {
public:
    virtual ~YPluginDialogs() = default;
    // Shows the items as a pop-up menu at (x, y) and returns the command
    // chosen, or 0 when the menu was closed without a choice.
    virtual int32_t ShowPopupMenu(const YArray<YParameterMenuItem>& items, int32_t x, int32_t y) = 0;
    virtual void ShowInformationBox(const YString& title, const YString& text) = 0;
    virtual void RunEditDialogMultiLine(const YString& title, const YString& text) = 0;
};

// The dialogs in use; SetPluginDialogs(null) restores the default. Returns the previous ones.
YPluginDialogs& GetPluginDialogs() noexcept;
YPluginDialogs* SetPluginDialogs(YPluginDialogs* dialogs) noexcept;

// The process-wide switch of the presets that shows the replacement log even
// without the show argument.
extern std::atomic<uint8_t> gShowReplacementLog;

// Appends the items of row index's menu: "Default value" always, "Help" when
// the row is outside the table or its parameter has a help text.
void GetParameterMenuItems(const YParameterMenuTable& table, int32_t index,
                           YArray<YParameterMenuItem>& items);
// Shows the menu of row index at (x, y) and runs the chosen command; true.
bool ShowParameterMenu(YPluginEditorServices& plugin, int32_t index, int32_t x, int32_t y);
// "Default value" resets the row's parameter and every parameter of its
// linked ring; "Help" shows the help text. Other commands do nothing.
void ExecuteParameterMenuCommand(YPluginEditorServices& plugin, int32_t index, int32_t command);

// Puts text (when given) in front of the log, shows the log when asked (or
// when gShowReplacementLog is on) and the plug-in may show it in an editor
// that is shown, and clears it. Called after the locks of a load are released.
void LogParameterReplacement(YPluginEditorServices& plugin, bool show, const YString* text = nullptr);

// Applies a pending editor size once the editor is shown.
void ApplyPendingEditorSize(YPluginEditorServices& plugin);
// Sets the window to the pending size times its style scale, with keepLarger
// no smaller than it is, and within the monitor's work area.
void ApplyEditorSize(YPluginEditorState& editor, bool keepLarger);

// The GUI tick as the plug-in's status controls hear it. The editor fires it
// from the window system's tick while one of its windows is open in a host
// (editor/YPluginEditorWindow), so an open editor runs the plug-in's updates
// on its own timer.
struct YGUITickRecord {
    YPendingEventQueue* postedTo = nullptr;
};
namespace YPluginGUITick {
// Fired on the UI thread.
YEvent<YGUITickRecord>& TickEvent();
// The process setting "EnablePluginKeyboardInput", which the GUI settings load.
std::atomic<bool>& PluginKeyboardInput() noexcept;
} // namespace YPluginGUITick

// The plug-in as its editor control sees it.
class YStatusControlPlugin {
public:
    virtual ~YStatusControlPlugin() = default;
    // Takes the editor's changes; called on every GUI tick.
    virtual void UpdateFromEditor() = 0;
    virtual bool HasHostInterface() const = 0;
    // The host's product name as the host interface reports it.
    virtual YString GetHostProductName() const = 0;
    // Asks the host interface to resize the editor.
    virtual void ChangeEditorSize(int32_t width, int32_t height) = 0;
};
