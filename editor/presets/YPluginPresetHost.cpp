/*
 * Opens, toggles and closes the single preset window, which the host owns and which refers back to
 * it.
 */
#include "editor/presets/YPluginPresetHost.h"

#include "core/YException.h"
#include "core/YLabelRef.h"
#include "editor/presets/YPluginPresetWindow.h"
#include "gui/controls/YControlConstants.h"
#include "gui/dialogs/YMessageBox.h"

// Constructor and destructor stand here because unique_ptr needs the complete window type.
YPluginPresetHost::YPluginPresetHost() = default;

YPluginPresetHost::~YPluginPresetHost() {
    ClosePresetWindow();
}

void YPluginPresetHost::ClosePresetWindow() {
    if (!presetWindow) return;
    presetWindow->HideWindow();
    presetWindow.reset();
}

void YPluginPresetHost::ShowPresetWindow(YControl& parent, const YString& id) {
    if (presetWindow) {
        // A hidden or zero-sized window does not count as shown, so it is replaced by a new one.
        const YPoint shown = presetWindow->GetEffectiveSize();
        const bool visible = presetWindow->IsVisibleInTree() && shown.x > 0 && shown.y > 0;
        ClosePresetWindow();
        // A second click closes the window, whichever ID it shows.
        if (visible) return;
    }
    try {
        presetWindow = std::make_unique<YPluginPresetWindow>(parent, *this, id);
        presetWindow->ShowWindow();
    } catch (const YException& e) {
        // If showing failed, the window already exists and is dropped before the message.
        presetWindow.reset();
        ShowErrorBox(parent, YLabelRef(e.GetMessage(), YControlConstants::kSingleLineText));
    }
}
