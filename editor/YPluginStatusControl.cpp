/*
 * Ties a plug-in's editor to the GUI: between construction and destruction a tick calls the
 * plug-in's UpdateFromEditor, and a changed editor size goes to the host through the plug-in. A
 * null plugin is accepted, and these calls then do nothing.
 */
#include "editor/YPluginStatusControl.h"

namespace YPluginStatusControlDetail {

// Host product names that start with this word take the keyboard from plug-ins.
constexpr char kKeyboardHost[] = "Reason";

} // namespace YPluginStatusControlDetail

YPluginStatusControl::YPluginStatusControl(YControl* parent, const YString& id, YStatusControlPlugin* plugin)
    : YControl(parent, id), plugin(plugin) {
    Set(YControlFlag::PluginControl);
    for (YControl* control = this; control; control = control->GetParent())
        control->Set(YControlFlag::HoldsPluginControl);
    if (plugin && plugin->HasHostInterface()) {
        // The whole word: a shorter name is no prefix match.
        const YString product = plugin->GetHostProductName();
        const YString keyboardHost(YPluginStatusControlDetail::kKeyboardHost);
        // Compares the first six characters without regard to case: "REASON 12" matches, while
        // "Rea" already fails on its length. The flag cleared here is shared, and this class does
        // not set it again.
        if (product.Length() >= keyboardHost.Length() &&
            product.CompareNoCase(0, keyboardHost, 0, keyboardHost.Length()) == 0)
            YPluginGUITick::PluginKeyboardInput().store(false);
    }
    YPluginGUITick::TickEvent().ConnectHandler(this, &YPluginStatusControl::OnTick);
}

YPluginStatusControl::~YPluginStatusControl() {
    YPluginGUITick::TickEvent().Disconnect(this);
}

void YPluginStatusControl::OnEditorSizeChanged(int32_t width, int32_t height) {
    if (width == lastWidth && height == lastHeight) return;
    if (plugin && plugin->HasHostInterface()) plugin->ChangeEditorSize(width, height);
    // Remembered with or without a host interface. Both fields start at 0, so a first size of 0 by
    // 0 is not passed on.
    lastWidth = width;
    lastHeight = height;
}

void YPluginStatusControl::OnTick(YGUITickRecord*) {
    if (plugin) plugin->UpdateFromEditor();
}
