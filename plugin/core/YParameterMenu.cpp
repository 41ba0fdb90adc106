/*
 * Offers and runs a parameter's context menu, shows the parameter replacement log and brings a
 * pending editor size to the window. ShowParameterMenu collects the items, has the installed
 * dialogs show them and passes the choice to ExecuteParameterMenuCommand, which checks the row
 * against the table itself before touching a parameter. Menus and boxes all go through one
 * process-wide pointer that starts at the line dialogs, and SetPluginDialogs never lets it become
 * null. The size functions work on the plug-in's editor state and clear its pending flag once a
 * size is applied.
 */
#include "plugin/core/YParameterMenu.h"

#include "core/YLibraryGlobal.h"
#include "io/module/YProcessSettings.h"
#include "io/module/YWarningBox.h"
#include "parameters/YAutomatable.h"
#include "parameters/YParameter.h"

#include <algorithm>
#include <cmath>

namespace YParameterMenuDetail {

constexpr int32_t kDefaultValueIcon = 116;
constexpr int32_t kHelpIcon = 30;
// Shown by "Help" for a row outside the host table.
constexpr char kNoHelpText[] = "No information is available for this parameter.";

// Before the editor installs the GUI's dialogs: no menu choice, and boxes become warning lines.
class LineDialogs final : public YPluginDialogs {
public:
    // 0 is neither of the commands that ExecuteParameterMenuCommand acts on (1 and 4), so a menu
    // request without a GUI changes nothing.
    int32_t ShowPopupMenu(const YArray<YParameterMenuItem>&, int32_t, int32_t) override { return 0; }
    void ShowInformationBox(const YString& title, const YString& text) override {
        ShowWarningBox(JoinWithDash(title, text));
    }
    void RunEditDialogMultiLine(const YString& title, const YString& text) override {
        ShowWarningBox(JoinWithDash(title, text));
    }
};

// The order of these three matters: the reference needs the holder and the pointer needs the
// reference.
YLibraryGlobal<LineDialogs> lineDialogsHolder;
LineDialogs& lineDialogs = lineDialogsHolder.Get();
std::atomic<YPluginDialogs*> dialogs{&lineDialogs};

// A row may exist and still hold a null parameter, so callers dereference GetParameter only after
// this returns true.
bool InTable(const YParameterMenuTable& table, int32_t index) {
    return index >= 0 && index < table.GetParameterCount() && table.GetParameter(index) != nullptr;
}

// Sets the value and then the current value to the default, and lets the
// host, the editor and the ramps know.
void ResetToDefault(YAutomatable& parameter) {
    const double value = parameter.GetDefaultNormalized();
    // SetNormalized runs only when SetNormalizedChecked returned true; the SetState call below
    // does not depend on it.
    if (parameter.SetNormalizedChecked(value)) parameter.SetNormalized(value);
    if (auto* refreshed = dynamic_cast<YParameter*>(&parameter)) refreshed->SetState(true, false, true);
}

} // namespace YParameterMenuDetail

std::atomic<uint8_t> gShowReplacementLog{0};

YPluginDialogs& GetPluginDialogs() noexcept {
    return *YParameterMenuDetail::dialogs.load();
}

YPluginDialogs* SetPluginDialogs(YPluginDialogs* replacement) noexcept {
    // The pointer is only swapped and nothing is deleted, so a replacement has to stay alive until
    // it is swapped out again. Passing the returned pointer back restores the earlier dialogs.
    return YParameterMenuDetail::dialogs.exchange(replacement ? replacement
                                                              : &YParameterMenuDetail::lineDialogs);
}

void GetParameterMenuItems(const YParameterMenuTable& table, int32_t index,
                           YArray<YParameterMenuItem>& items) {
    using namespace YParameterMenuDetail;
    items.Add(YParameterMenuItem{YString("Default value"),
                                 YString("Resets the parameter to its default value."), kDefaultValueIcon,
                                 kParameterMenuDefaultValue});
    // InTable comes first because it guards the dereference. A row in the table with an empty help
    // text is the one case without "Help".
    if (!InTable(table, index) || !table.GetParameter(index)->GetHelpText().IsEmpty())
        items.Add(YParameterMenuItem{YString("Help"), YString("Displays information about the parameter."),
                                     kHelpIcon, kParameterMenuHelp});
}

bool ShowParameterMenu(YPluginEditorServices& plugin, int32_t index, int32_t x, int32_t y) {
    YArray<YParameterMenuItem> items;
    GetParameterMenuItems(plugin, index, items);
    const int32_t command = GetPluginDialogs().ShowPopupMenu(items, x, y);
    ExecuteParameterMenuCommand(plugin, index, command);
    return true;
}

void ExecuteParameterMenuCommand(YPluginEditorServices& plugin, int32_t index, int32_t command) {
    using namespace YParameterMenuDetail;
    if (command == kParameterMenuDefaultValue) {
        if (!InTable(plugin, index)) return;
        YAutomatable* first = plugin.GetParameter(index);
        ResetToDefault(*first);
        // The ring ends where it started; a ring that never comes back is cut
        // after as many steps as the table has rows.
        int32_t steps = plugin.GetParameterCount();
        // With 3 rows, a ring A, B, C, A resets B and C and stops on reaching A. A chain A, B, C,
        // B that never returns to A visits B, C and B and stops when steps is used up.
        for (YAutomatable* linked = first->GetNextLinked(); linked && linked != first && steps-- > 0;
             linked = linked->GetNextLinked()) {
            // A linked parameter without a row is skipped, but the walk goes on to the ones linked
            // after it.
            const int32_t linkedIndex = plugin.GetParameterIndex(linked);
            if (InTable(plugin, linkedIndex)) ResetToDefault(*plugin.GetParameter(linkedIndex));
        }
    } else if (command == kParameterMenuHelp) {
        const YString text =
            InTable(plugin, index) ? plugin.GetParameter(index)->GetHelpText() : YString(kNoHelpText);
        GetPluginDialogs().ShowInformationBox(YString("Help"), text);
    }
}

void LogParameterReplacement(YPluginEditorServices& plugin, bool show, const YString* text) {
    YString& log = plugin.GetReplacementLog();
    if (text) {
        // No separator is added: text without a final line break runs into the first line of the
        // old log.
        YString joined = *text;
        joined.Append(log);
        log = joined;
    }
    if (log.IsEmpty()) return;
    const YPluginEditorState& editor = plugin.GetEditorState();
    // guiShown is enough by itself; a window counts only together with the plug-in's own shown
    // mark.
    const bool editorShown = editor.guiShown.load() || (editor.HasEditor() && plugin.IsEditorShown());
    if ((show || gShowReplacementLog.load() != 0) && editorShown && plugin.MayShowReplacementLog())
        GetPluginDialogs().RunEditDialogMultiLine(YString("Parameter replacement log"), log);
    // Cleared even when nothing was shown, so these lines do not turn up in a later call's log. It
    // comes last because the dialog is handed the log itself.
    log = YString();
}

void ApplyPendingEditorSize(YPluginEditorServices& plugin) {
    YPluginEditorState& editor = plugin.GetEditorState();
    // Returning here leaves resizePending set, so a later call can still apply the size.
    if (!editor.HasEditor() || !plugin.IsEditorShown() || !editor.resizePending) return;
    ApplyEditorSize(editor, false);
    // ApplyEditorSize returns early for a width or height below 1 and leaves the flag alone;
    // clearing it here drops such a request.
    editor.resizePending = 0;
}

void ApplyEditorSize(YPluginEditorState& editor, bool keepLarger) {
    YEditorWindow* window = editor.window;
    if (!window || editor.pendingWidth < 1 || editor.pendingHeight < 1) return;
    const double scale = window->GetScaleFactor();
    int32_t width = int32_t(std::rint(editor.pendingWidth * scale));
    int32_t height = int32_t(std::rint(editor.pendingHeight * scale));
    if (keepLarger) {
        width = std::max(width, window->GetWidth());
        height = std::max(height, window->GetHeight());
    }
    // The work area is applied last and so wins over keepLarger: 800 pending at scale 1.5 gives
    // 1200, a window already 1300 wide raises that to 1300, and a work area of 1280 cuts it to
    // 1280.
    width = std::min(width, window->GetWorkAreaWidth());
    height = std::min(height, window->GetWorkAreaHeight());
    window->SetSize(width, height);
    window->ClearFlags(YEditorWindow::kSizeFlag);
    editor.resizePending = 0;
}

namespace YPluginGUITick {

YEvent<YGUITickRecord>& TickEvent() {
    // Never destroyed: an editor a host destroys while the library unloads
    // still disconnects from it after the process's statics are gone.
    static auto* tick = new YEvent<YGUITickRecord>;
    return *tick;
}

// Returns the setting itself, so a store through the reference changes it for the whole process.
std::atomic<bool>& PluginKeyboardInput() noexcept {
    return YProcessSettings::Get().enablePluginKeyboardInput;
}

} // namespace YPluginGUITick
