/*
 * Shows the plug-in core's menus and texts, and the framework's warnings, as modal windows when
 * the caller is on the installing thread and a window is shown. InstallPluginDialogs records that
 * thread and registers the handlers. Later requests go through ParentOnGUIThread, whose null
 * result means no window may open: texts then go to WriteWarningLine and a menu reports no choice.
 */
#include "editor/YPluginDialogServices.h"

#include <atomic>
#include <thread>

#include "core/YLabelRef.h"
#include "core/YString.h"
#include "gui/controls/YListItem.h"
#include "gui/controls/YMenu.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindows.h"
#include "gui/dialogs/YMessageBox.h"
#include "io/module/YWarningBox.h"
#include "plugin/core/YParameterMenu.h"

namespace YPluginDialogServicesDetail {

// A default id equals no running thread, so until the installation every request takes the
// fallback. Atomic because requests from other threads read it.
std::atomic<std::thread::id> guiThread{};

// Modal loops run on the GUI thread only: a load on another thread of the
// host leaves its boxes as lines.
YControl* ParentOnGUIThread() noexcept {
    // The thread is compared first, so a foreign thread never walks the window list.
    return std::this_thread::get_id() == guiThread.load() ? FindDialogParent() : nullptr;
}

class GUIPluginDialogs final : public YPluginDialogs {
public:
    // The menu opens at the pointer, where the click that asked for it was.
    int32_t ShowPopupMenu(const YArray<YParameterMenuItem>& items, int32_t, int32_t) override {
        YControl* parent = ParentOnGUIThread();
        if (!parent) return 0;
        YMenu menu(parent, YString::Static("ParameterMenu"));
        for (int32_t i = 0; i < items.Count(); ++i) {
            const YParameterMenuItem& item = items[i];
            // A negative command marks a separator, whose text and icon are ignored.
            if (item.command < 0)
                menu.AddSeparator();
            else
                menu.AddItem(new YListItem(item.text, item.helpText, item.icon, item.command));
        }
        menu.ShowModal();
        // 0 stands for no choice, so a selectable item needs a command above 0.
        return menu.resultId > 0 ? int32_t(menu.resultId) : 0;
    }
    void ShowInformationBox(const YString& title, const YString& text) override {
        if (YControl* parent = ParentOnGUIThread())
            ::ShowInformationBox(*parent, YLabelRef(text, 8), title);
        else
            WriteWarningLine(JoinWithDash(title, text));
    }
    void RunEditDialogMultiLine(const YString& title, const YString& text) override {
        if (YControl* parent = ParentOnGUIThread())
            ShowInformationViewer(*parent, YLabelRef(text, 8), title, false);
        else
            WriteWarningLine(JoinWithDash(title, text));
    }
};

void ShowWarningInBox(const YString& text) {
    if (YControl* parent = ParentOnGUIThread())
        ShowErrorBox(*parent, YLabelRef(text, 8), YString::Static("Warning"));
    else
        WriteWarningLine(text);
}

} // namespace YPluginDialogServicesDetail

using namespace YPluginDialogServicesDetail;

YControl* FindDialogParent() noexcept {
    YWindows* windows = YWindows::Get();
    if (!windows) return nullptr;
    // Runs from the end of the list, where the newest window is.
    for (int32_t i = windows->Windows().Count() - 1; i >= 0; --i) {
        YControl* window = windows->Windows()[i];
        if (window->Has(YControlFlag::HasNativeWindow) && window->Has(YControlFlag::Shown)) return window;
    }
    return nullptr;
}

void InstallPluginDialogs() {
    static GUIPluginDialogs dialogs;
    guiThread.store(std::this_thread::get_id());
    // Set returns what was there: keep it unless it was the default.
    YPluginDialogs* previous = SetPluginDialogs(nullptr);
    // With null set, GetPluginDialogs yields the default to compare with. On a second call
    // previous is already our object, which differs from the default and is put back.
    SetPluginDialogs(previous == &GetPluginDialogs() ? &dialogs : previous);
    const YWarningBoxHook hook = SetWarningBoxHook(nullptr);
    SetWarningBoxHook(hook ? hook : &ShowWarningInBox);
}
