/*
 * Runs the product's own code inside the tool to check state chunks and to turn presets into
 * chunks and back. Every public function builds a fresh StateHost and loads the chunk into it; the
 * two preset functions then work on the product inside. The product reports trouble by YException
 * or by a warning box, and either way the caller gets a one-line RenderError.
 */
#include "PresetFiles.h"

#include <memory>

#include "RenderOptions.h"
#include "core/YException.h"
#include "io/module/YWarningBox.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/core/YAudioPluginInterface.h"
#include "product/CustomPluginCore.h"

namespace {

// The product without a host: attached for its state only, never processing.
class StateHost final : public YAudioPluginInterface {
public:
    StateHost() {
        YPluginCreationInfo info;
        info.productName = YString::ConstructAnsi("OstrelCompressor");
        info.category = YString::ConstructAnsi("Dynamics");
        CustomPluginCore* created = CreateCustomPluginCore(info);
        if (!Attach(created, YString::ConstructAnsi("VST3")))
            throw RenderError("the product could not be set up to read presets");
        plugin = created;
    }
    // An empty chunk is skipped, which leaves the product as it was created. CheckStateChunk calls
    // LoadSettingsChunk directly to avoid this shortcut.
    void Load(const std::vector<uint8_t>& state) {
        if (!state.empty() && !LoadSettingsChunk(state.data(), int64_t(state.size())))
            throw RenderError("the plug-in's state could not be read");
    }
    std::vector<uint8_t> Save() {
        YMemoryStream stream;
        if (!SaveSettingsChunk(stream)) throw RenderError("the plug-in's state could not be written");
        return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
    }
    CustomPluginCore& Product() { return *plugin; }

    // Parameter edits and MIDI events have no host to go to and are dropped.
    void BeginParameterEdit(int32_t) override {}
    void SetParameterAutomated(int32_t, double) override {}
    void EndParameterEdit(int32_t) override {}
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}

private:
    CustomPluginCore* plugin = nullptr;
};

// A message on one line, as the tool prints every failure: the lines of a
// product's message (a reason, then the system's error) joined by blanks.
std::string OneLine(std::string text) {
    std::string line;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            // A run of line breaks gives one blank, and leading ones give none: "Bad file.\n\nNo
            // access\n" becomes "Bad file. No access".
            if (!line.empty() && line.back() != ' ') line += ' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

std::string Message(const YException& e) {
    return OneLine(e.GetMessage().ToUtf8());
}

// The product's warning while a chunk is read in the tool: kept, not printed.
std::string* keptWarning = nullptr;
// The hook receives the text and no context, so the result travels through keptWarning, which is
// set only while CheckStateChunk reads. A later warning replaces an earlier one.
void KeepWarning(const YString& text) {
    if (keptWarning) *keptWarning = text.ToUtf8();
}

} // namespace

void CheckStateChunk(const std::vector<uint8_t>& state, const std::string& path) {
    std::string warning;
    keptWarning = &warning;
    const YWarningBoxHook previous = SetWarningBoxHook(&KeepWarning);
    bool loaded = false;
    try {
        // Even an empty chunk: the plug-in refuses that too.
        StateHost host;
        loaded = host.LoadSettingsChunk(state.data(), int64_t(state.size()));
    } catch (const RenderError&) {
    } catch (const YException&) {
    }
    // Reached after a caught exception too. The hook and the pointer must be reset before warning,
    // a local, goes out of scope.
    SetWarningBoxHook(previous);
    keptWarning = nullptr;
    if (loaded) return;
    // The warning names the product first; the reason follows a blank line.
    const size_t reason = warning.rfind("\n\n");
    // "Name\n\nReason" is cut to "Reason"; without a blank line the whole text stays.
    if (reason != std::string::npos) warning.erase(0, reason + 2);
    if (warning.empty()) warning = "the plug-in's state could not be read";
    throw RenderError("cannot load the state in \"" + path + "\": " + OneLine(warning));
}

std::vector<uint8_t> ApplyPresetFile(const std::vector<uint8_t>& state, const std::string& path) {
    try {
        StateHost host;
        host.Load(state);
        // The state went in first, so the preset's values win over it.
        host.Product().LoadPresetFile(YString::FromUtf8(path), YString());
        return host.Save();
    } catch (const YException& e) {
        // A RenderError from StateHost is no YException and passes through unchanged, without the
        // preset's path.
        throw RenderError("cannot load the preset \"" + path + "\": " + Message(e));
    }
}

void SavePresetFile(const std::vector<uint8_t>& state, const std::string& path) {
    try {
        StateHost host;
        host.Load(state);
        YXMLItem tree(YString::ConstructAnsi("preset"));
        tree.SetFlags(uint8_t(tree.GetFlags() | kStoreRootPreset));
        host.Product().SavePresetTree(tree, YString());
        YXMLDocument::SaveToTextFile(tree, YString::FromUtf8(path), false);
    } catch (const YException& e) {
        throw RenderError("cannot save the preset \"" + path + "\": " + Message(e));
    }
}
