#pragma once
#include <cstdint>

#include "core/YArray.h"
#include "core/YString.h"
#include "plugin/core/YParameterMenu.h"

class YAudioPlugin;

// The editor side of a plug-in: the editor window and control with the
// pending editor size, the parameter menu, the display of the parameter
// replacement log, and the plug-in as its menu, log display and status
// control see it.
// Threads: the UI thread.
class YPluginEditor : public YPluginEditorServices, public YStatusControlPlugin {
public:
    explicit YPluginEditor(YAudioPlugin& plugin);
    YPluginEditor(const YPluginEditor&) = delete;
    YPluginEditor& operator=(const YPluginEditor&) = delete;

    // The menu of row index at (x, y) and its commands.
    bool ShowParameterMenuAt(int32_t index, int32_t x, int32_t y);
    void GetParameterMenuItems(int32_t index, YArray<YParameterMenuItem>& items) const;
    void ExecuteParameterMenuCommand(int32_t index, int32_t command);
    // Shows (when asked and an editor is shown) and clears the replacement
    // log; text, when given, goes in front of it. After a load's locks are released.
    void LogParameterReplacement(bool show, const YString* text = nullptr);
    void ApplyPendingEditorSize();
    void ApplyEditorSize(bool keepLarger);

    // YPluginEditorServices.
    int32_t GetParameterCount() const override;
    YAutomatable* GetParameter(int32_t index) const override;
    int32_t GetParameterIndex(const YAutomatable* parameter) const override;
    YPluginEditorState& GetEditorState() override { return editorState; }
    bool IsEditorShown() const override;
    // With I::kMayShowReplacementLog.
    bool MayShowReplacementLog() const override;
    YString& GetReplacementLog() override;
    // YStatusControlPlugin.
    void UpdateFromEditor() override;
    bool HasHostInterface() const override;
    YString GetHostProductName() const override;
    void ChangeEditorSize(int32_t width, int32_t height) override;

private:
    YAudioPlugin& plugin;
    // The editor window and control, the pending editor size.
    YPluginEditorState editorState;
};
