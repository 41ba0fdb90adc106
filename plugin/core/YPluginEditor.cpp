/*
 * Adapts one plug-in to the interfaces that the parameter menu, the log display and the status
 * control work through. Menu, log and size requests go out to free functions, which get this
 * object or its editor state. The overrides answer from the plug-in's host table, first context,
 * options and host interface, so the only state kept here is the editor state.
 */
#include "plugin/core/YPluginEditor.h"

#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YAudioPluginInterface.h"

YPluginEditor::YPluginEditor(YAudioPlugin& owner) : plugin(owner) {}

// --- Parameter menu, replacement log and editor size ---

bool YPluginEditor::ShowParameterMenuAt(int32_t index, int32_t x, int32_t y) {
    return ::ShowParameterMenu(*this, index, x, y);
}

// The global qualifier is needed: the bare name would find this member instead of the free
// function.
void YPluginEditor::GetParameterMenuItems(int32_t index, YArray<YParameterMenuItem>& items) const {
    ::GetParameterMenuItems(*this, index, items);
}

void YPluginEditor::ExecuteParameterMenuCommand(int32_t index, int32_t command) {
    ::ExecuteParameterMenuCommand(*this, index, command);
}

void YPluginEditor::LogParameterReplacement(bool show, const YString* text) {
    ::LogParameterReplacement(*this, show, text);
}

void YPluginEditor::ApplyPendingEditorSize() {
    ::ApplyPendingEditorSize(*this);
}

void YPluginEditor::ApplyEditorSize(bool keepLarger) {
    ::ApplyEditorSize(editorState, keepLarger);
}

// --- The plug-in as the menu, the log display and the status control see it ---

int32_t YPluginEditor::GetParameterCount() const {
    return plugin.GetHostTable().GetTableSize();
}

YAutomatable* YPluginEditor::GetParameter(int32_t index) const {
    return plugin.GetHostTable().GetParameter(index);
}

int32_t YPluginEditor::GetParameterIndex(const YAutomatable* parameter) const {
    return plugin.GetHostTable().GetParameterIndex(parameter);
}

// A child's first context is its parent's, so a child answers for the parent's editor.
bool YPluginEditor::IsEditorShown() const {
    return plugin.FirstContext().editorShown.load() != 0;
}

bool YPluginEditor::MayShowReplacementLog() const {
    return (plugin.GetOptions().optionFlagsI & YPluginOptions::I::kMayShowReplacementLog) != 0;
}

YString& YPluginEditor::GetReplacementLog() {
    return plugin.GetHostTable().GetReplacementLog();
}

// Does nothing while no editor is shown. With a host the update runs through it, otherwise
// directly.
void YPluginEditor::UpdateFromEditor() {
    if (!plugin.FirstContext().editorShown.load()) return;
    if (YPluginHost* host = plugin.GetHostInterface())
        host->RunEditorUpdate(plugin);
    else
        plugin.ProcessUpdate();
}

bool YPluginEditor::HasHostInterface() const {
    return plugin.GetHostInterface() != nullptr;
}

YString YPluginEditor::GetHostProductName() const {
    // The cast gives null both without a host and for a host of another type; the name is then
    // empty.
    auto* host = dynamic_cast<YAudioPluginInterface*>(plugin.GetHostInterface());
    return host ? host->HostProductName() : YString();
}

void YPluginEditor::ChangeEditorSize(int32_t width, int32_t height) {
    if (auto* host = dynamic_cast<YAudioPluginInterface*>(plugin.GetHostInterface()))
        host->ChangeEditorSize(width, height);
}
