#pragma once
#include <cstdint>
#include <memory>

#include "editor/YPluginEditorPanel.h"
#include "editor/presets/YPluginPresetHost.h"
#include "product/CustomPluginCore.h"

class YControl;

// The product with its editor: CustomPluginCore, and the sources the
// editor, its preset window and its meters read. Hosts make this one.
// Threads: as CustomPluginCore; the editor's side on the UI thread.
class CustomPlugin : public CustomPluginCore, public YPluginEditorSource, public YPluginPresetHost {
public:
    explicit CustomPlugin(const YPluginCreationInfo& info) : CustomPluginCore(info) {}
    ~CustomPlugin() override;

    // The preset window's and the name control's questions, answered by the
    // product's preset files.
    YString GetPresetFolder(const YString& id, bool machineWide) override {
        return CustomPluginCore::GetPresetFolder(id, machineWide);
    }
    YString GetPresetFilePath(const YString& subfolder, const YString& name, const YString& id) override {
        return CustomPluginCore::GetPresetFilePath(subfolder, name, id);
    }
    YString& GetCurrentPresetName(const YString& id) override {
        return CustomPluginCore::GetCurrentPresetName(id);
    }
    YString& GetCurrentPresetFolder(const YString& id) override {
        return CustomPluginCore::GetCurrentPresetFolder(id);
    }
    void LoadCurrentPreset(const YString& id) override { CustomPluginCore::LoadCurrentPreset(id); }
    void SavePresetFile(const YString& subfolder, const YString& name, const YString& id) override {
        CustomPluginCore::SavePresetFile(subfolder, name, id);
    }
    void RandomizePresetID(const YString& id, bool smallSteps) override {
        CustomPluginCore::RandomizePresetID(id, smallSteps);
    }
    bool GetPresetFolders() const override { return CustomPluginCore::GetPresetFolders(); }
    bool GetPresetFoldersShow() const override { return CustomPluginCore::GetPresetFoldersShow(); }

    // The editor's side: the product's images, registered when its first
    // editor opens, and the stored size, which the editor keeps up to date.
    // The description's colours ("color0" to "color3") become the style's
    // main colours as the module's GUI starts; resources that cannot be
    // loaded are told in a box, and the editor stays closed.
    bool SetupEditorResources(YWindowsModule& module) override;
    void PrepareEditorImages() override;
    YPoint GetRememberedEditorSize() const override;
    void SetRememberedEditorSize(YPoint size) override;
    bool IsEditorResizable() const override;
    YXMLItem* GetGUIDescription() override;
    int32_t GetEditorParameterCount() const override;
    YAutomatable* GetEditorParameter(int32_t number) override;
    int32_t GetOversamplingPower() const override;
    int32_t GetMaxOversamplingPower() const override;
    void SetOversamplingPower(int32_t power) override;
    // The product asks to sleep on silence (its class's request), so the
    // settings menu offers the global switch and the status line; the
    // status says "Disabled" while it sleeps with its own switch on.
    bool SupportsSleepOnSilence() const override;
    bool IsSleepStatusDisabled() const override;
    YString GetVersionText() const override;
    YMultiParameter* GetEditorMultiParameter(int32_t number) override;
    YAudioPlugin* GetEditorPlugin() override { return this; }
    YValueBase* GetEditorSwitchValue(const YString& name) override;
    void CheckEditorPresetID(const YString& id) override { FindPresetID(id); }
    void RunEditorCommand(const YString& name, uint8_t modifiers, const YString& presetID) override;
    void RunEditorCommand(int32_t id, YPluginEditorPanel& panel) override;
    void OnEditorOversamplingChanged() override { ApplyOversamplingChoice(); }
    int32_t LoadEditorVariant() override;
    void SaveEditorVariant(int32_t variant) override;
    // Every dynamics module's level meters get their panels in the editor.
    void AttachEditorMeters(YControl* container) override;
    void DetachEditorMeters() noexcept override;
    void UpdateEditorMeters() override;
    void TakeDescriptionAnalyzer(int32_t slot, std::unique_ptr<YSpectrumAnalyzer>& analyzer) override;
    void ReleaseDescriptionAnalyzers() override { GetAnalyzers().ReleaseOwnedAnalyzers(); }

private:
    // The dynamics modules' meters not yet in the editor's holder join it.
    void AttachModuleMeters();
    // The hidden holder of the modules' meter panels in the open editor.
    YControl* editorMeters = nullptr;
};

// The create-plugin function, the only way a product plug-in comes into
// being. A YException of the construction is shown as "Could not create
// plugin {0}.\n\nError: {1}" through the non-blocking warning box and passed
// on. Threads: the host's UI thread.
CustomPlugin* CreateCustomPlugin(const YPluginCreationInfo& info);
