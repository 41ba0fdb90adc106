/*
 * Builds the preset controls of one window and carries presets between them and the owner's store
 * callback. Saving and loading go through the same callback and differ only in its writing flag,
 * while button clicks are passed on to the bar, which works on the shared collection.
 */
#include "editor/generator/YGeneratorPresetBars.h"

#include "core/YException.h"
#include "gui/core/YControl.h"
#include "gui/core/YDialogServices.h"

YGeneratorPresetBars::YGeneratorPresetBars(YControl& owner, const char* presetType, Store store)
    : store(std::move(store)) {
    collection.SetPresetType(this, YString::FromUtf8(presetType), YString());
    bar.generateRandomSettings = [this](YControl&) { return collection.GenerateRandomSettings() != 0; };
    bar.editorControl = &owner;
    bar.CreateRandomButton(owner, true, true);
    bar.CreatePresetsBar(owner, 1, true, true);
    bar.CreateClipboardBar(owner);
    ConnectPresetsWindow(bar, collection, window);
}

YGeneratorPresetBars::~YGeneratorPresetBars() = default;

bool YGeneratorPresetBars::SavePreset(YXMLItem& preset, int32_t presetCount, bool quiet,
                                      const YString& name) {
    // The base client goes first; if it refuses, the store is not called and the item gets no
    // settings.
    if (!YPresetClient::SavePreset(preset, presetCount, quiet, name)) return false;
    return store(preset, true);
}

bool YGeneratorPresetBars::LoadPreset(YXMLItem& preset) {
    // A damaged preset is refused before the settings change: say why.
    try {
        return store(preset, false);
    } catch (const YException& error) {
        if (bar.editorControl) YDialogServices::Get().ShowErrorBox(*bar.editorControl, error.GetMessage());
        return false;
    }
}

bool YGeneratorPresetBars::OnPresetsButton(YControl& control) {
    return bar.OnPresetsButtonClick(control);
}

bool YGeneratorPresetBars::OnRandomizeButton() {
    // The bar's own handler reads no modifier keys of the control.
    YControl* owner = bar.editorControl;
    // Without an owner control there is nothing to click for, so the result is false.
    return owner && bar.OnRandomSettingsClick(*owner);
}
