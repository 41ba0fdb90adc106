// The host's state chunk: the plug-in's whole state as one settings tree,
// saved into the stream that hosts keep in their projects and loaded back
// from its bytes.
#include <algorithm>
#include <exception>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "io/module/YWarningBox.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLLoadBudget.h"
#include "parameters/YStore.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YAudioPluginInterface.h"

namespace YAudioPluginInterfaceChunkDetail {

// What the host hears of a failure that is not one of ours (memory above all).
constexpr const char* kSystemFailure = "The system could not provide what the settings need.";

// Never lets out an exception: it runs inside the border's own catch.
void ShowChunkWarning(const char* format, const YString& pluginName, const YString& message) noexcept {
    try {
        ShowWarningBox(YFormatter(YString::Static(format)).AddText(pluginName).AddText(message).GetResult());
    } catch (...) {
    }
}

// The pending error report of a load, its title first.
void ShowErrorReport(YAudioPlugin& plugin) {
    YPluginStateStore& state = plugin.GetStateStore();
    if (state.GetErrorReport().IsEmpty()) return;
    YString text = state.GetErrorReportTitle();
    if (!text.IsEmpty()) text.Append(YString::Static("\n\n"));
    text.Append(state.GetErrorReport());
    ShowWarningBox(text);
}

} // namespace YAudioPluginInterfaceChunkDetail

bool YAudioPluginInterface::SaveSettingsChunk(YStream& stream) {
    if (!plugin) return false;
    YPendingEventScope instance(&pendingEvents);
    constexpr const char* kFailure = "Error saving plugin settings for {0}.\n\n{1}";
    YString name;
    try {
        name = plugin->GetDisplayName();
        YXMLItem root(YPluginStateStore::GetStateRootName(name));
        YXMLStore store{YXMLStore::kWriting, &root};
        YString error;
        if (!plugin->GetStateStore().StoreLock(store, &error)) {
            // A failure other than a YException was reported by the store.
            if (!error.IsEmpty()) YAudioPluginInterfaceChunkDetail::ShowChunkWarning(kFailure, name, error);
            return false;
        }
        YXMLDocument::Save(root, stream, true);
        return true;
    } catch (const YException& failure) {
        YAudioPluginInterfaceChunkDetail::ShowChunkWarning(kFailure, name, failure.GetMessage());
        return false;
    } catch (const std::exception&) {
        YAudioPluginInterfaceChunkDetail::ShowChunkWarning(
            kFailure, name, YString::Static(YAudioPluginInterfaceChunkDetail::kSystemFailure));
        return false;
    }
}

bool YAudioPluginInterface::LoadSettingsChunk(const void* data, int64_t size) {
    if (!plugin) return false;
    YPendingEventScope instance(&pendingEvents);
    constexpr const char* kFailure = "Error loading plugin settings for {0}.\n\n{1}";
    YString name;
    try {
        name = plugin->GetDisplayName();
        // The whole chunk is parsed before anything of the plug-in changes;
        // the root's name is not checked.
        if (size > kMaximumChunkBytes) {
            YFormatter formatter(YString::Static("The settings are larger than {0} bytes."));
            formatter.AddInt(kMaximumChunkBytes);
            throw YException::FromFormatter(YString(), formatter, YException::kData);
        }
        YXMLItem root;
        {
            YMemoryStream input(const_cast<void*>(data), data ? size : 0);
            YXMLDocument::LoadStrict(root, input, kChunkLoadLimits);
        }
        // A host chunk is a complete state.
        root.SetFlags(uint8_t(root.GetFlags() & ~(kStoreRootPreset | kStoreRootRandomization)));
        plugin->GetStateStore().CheckTree(root);
        YXMLStore store{0, &root};
        YString error;
        const bool ok = plugin->GetStateStore().StoreLock(store, &error);
        // What the load collected while it held the locks is shown now that they are free.
        YAudioPluginInterfaceChunkDetail::ShowErrorReport(*plugin);
        if (!ok) {
            if (!error.IsEmpty()) YAudioPluginInterfaceChunkDetail::ShowChunkWarning(kFailure, name, error);
            return false;
        }
        return true;
    } catch (const YException& failure) {
        YAudioPluginInterfaceChunkDetail::ShowChunkWarning(kFailure, name, failure.GetMessage());
        return false;
    } catch (const std::exception&) {
        YAudioPluginInterfaceChunkDetail::ShowChunkWarning(
            kFailure, name, YString::Static(YAudioPluginInterfaceChunkDetail::kSystemFailure));
        return false;
    }
}
