#pragma once
#include <cstdint>

#include "core/YString.h"
#include "gui/core/YControl.h"
#include "plugin/core/YParameterMenu.h"

// Base control of every plug-in editor: the product's editor panel derives
// from it, and plug-ins without a panel of their own get a plain one. It
// keeps the plug-in up to date on every GUI tick and passes its size changes
// to the host.
class YPluginStatusControl : public YControl {
public:
    // Marks itself a plug-in control and every ancestor as holding one.
    // Hosts named "Reason..." run without plug-in keyboard input.
    YPluginStatusControl(YControl* parent, const YString& id, YStatusControlPlugin* plugin);
    ~YPluginStatusControl() override;

    YStatusControlPlugin* GetPlugin() const noexcept { return plugin; }
    // The editor window's size, set from the plug-in, goes to the host once.
    // Not YControl's size hook: the panel's own layout sizes reach the host
    // through the editor's zoom and attach paths already.
    void OnEditorSizeChanged(int32_t width, int32_t height);

    // The status control's own layout mode.
    int32_t layoutMode = 2;

private:
    void OnTick(YGUITickRecord* record);

    YStatusControlPlugin* plugin;
    int32_t lastWidth = 0;
    int32_t lastHeight = 0;
};
