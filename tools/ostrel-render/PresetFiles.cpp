#include "PresetFiles.h"

#include <memory>

#include "RenderOptions.h"
#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/core/YAudioPluginInterface.h"
#include "product/CustomPlugin.h"

namespace {

// The product without a host: attached for its state only, never processing.
class StateHost final : public YAudioPluginInterface {
public:
    StateHost() {
        YPluginCreationInfo info;
        info.productName = YString::ConstructAnsi("OstrelCompressor");
        info.category = YString::ConstructAnsi("Dynamics");
        CustomPlugin* created = CreateCustomPlugin(info);
        if (!Attach(created, YString::ConstructAnsi("VST3")))
            throw RenderError("the product could not be set up to read presets");
        plugin = created;
    }
    void Load(const std::vector<uint8_t>& state) {
        if (!state.empty() && !LoadSettingsChunk(state.data(), int64_t(state.size())))
            throw RenderError("the plug-in's state could not be read");
    }
    std::vector<uint8_t> Save() {
        YMemoryStream stream;
        if (!SaveSettingsChunk(stream)) throw RenderError("the plug-in's state could not be written");
        return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
    }
    CustomPlugin& Product() { return *plugin; }

    void BeginParameterEdit(int32_t) override {}
    void SetParameterAutomated(int32_t, double) override {}
    void EndParameterEdit(int32_t) override {}
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}

private:
    CustomPlugin* plugin = nullptr;
};

std::string Message(const YException& e) {
    return e.GetMessage().ToUtf8();
}

} // namespace

std::vector<uint8_t> ApplyPresetFile(const std::vector<uint8_t>& state, const std::string& path) {
    try {
        StateHost host;
        host.Load(state);
        host.Product().LoadPresetFile(YString::FromUtf8(path), YString());
        return host.Save();
    } catch (const YException& e) {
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
