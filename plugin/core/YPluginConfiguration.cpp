#include "plugin/core/YPluginConfiguration.h"

#include <atomic>
#include <mutex>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "io/module/YModule.h"
#include "io/module/YWarningBox.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YFile.h"

namespace YPluginConfigurationDetail {

// What a configuration file may hold: switches, an editor variant and the
// default settings of the band plug-ins, a few plug-in states.
constexpr YXMLLoadLimits kLoadLimits{
    .nodes = 100000, .text = int64_t(16) << 20, .inflated = int64_t(16) << 20};

// "ACM" holds this value until the file was read; it is the marker that the
// first plug-in of the process tests.
constexpr uint8_t kNotRead = 0xFF;

constinit std::atomic<uint8_t> acm{kNotRead};
constinit std::atomic<bool> surround{false};
constinit std::atomic<bool> ambisonics{false};
constinit std::atomic<bool> allowStyleChangeToFit{true};

// Serialises the first reads of plug-ins constructed on two threads at once.
std::mutex& ReadMutex() {
    static std::mutex mutex;
    return mutex;
}

YHashedString Key(const char* name) {
    YHashedString key;
    key.Assign(YString::Static(name));
    return key;
}

// A non-zero integer is on; a missing attribute gives the default.
bool ReadSwitch(YXMLItem& root, const char* name, bool defaultOn) {
    const YHashedString key = Key(name);
    return root.HasAttribute(key) ? root.GetAttribute().GetInt() != 0 : defaultOn;
}

// A failed load leaves the item empty and named "Configuration"; whatever the
// reader had built of a damaged file goes with it. A missing file is the
// first run's; one that is there but refused is the user's to hear of.
void LoadOrEmpty(YXMLItem& item, const char* context, const YString& path) noexcept {
    const bool loaded = GuardBorder(context, false, [&] {
        try {
            YXMLDocument::LoadFileStrict(item, path, kLoadLimits);
        } catch (const YException& refusal) {
            ShowRefusedFileWarning(path, refusal.GetMessage());
            throw;
        }
        return true;
    });
    if (loaded) return;
    item.Clear();
    GuardBorder(context, [&] { item.SetName(YString(kConfigurationRootName)); });
}

YString GlobalConfigurationPath(const YModule& module) {
    return YModule::GetDataPath_File_User(module, YString(kGlobalConfigurationFileName), false);
}

} // namespace YPluginConfigurationDetail

bool YPluginConfiguration::IsACMEnabled() noexcept {
    // The marker is not a switch value: the switches read as 0 or 1 once set.
    return YPluginConfigurationDetail::acm.load(std::memory_order_acquire) == 1;
}

bool YPluginConfiguration::IsSurroundEnabled() noexcept {
    return YPluginConfigurationDetail::surround.load(std::memory_order_relaxed);
}

bool YPluginConfiguration::IsAmbisonicsEnabled() noexcept {
    return YPluginConfigurationDetail::ambisonics.load(std::memory_order_relaxed);
}

bool YPluginConfiguration::AllowsStyleChangeToFit() noexcept {
    return YPluginConfigurationDetail::allowStyleChangeToFit.load(std::memory_order_relaxed);
}

bool YPluginConfiguration::WasRead() noexcept {
    return YPluginConfigurationDetail::acm.load(std::memory_order_acquire) !=
           YPluginConfigurationDetail::kNotRead;
}

void YPluginConfiguration::ReadOnce() noexcept {
    using namespace YPluginConfigurationDetail;
    if (WasRead()) return;
    std::lock_guard<std::mutex> hold(ReadMutex());
    if (!WasRead()) Read();
}

void YPluginConfiguration::Read() noexcept {
    using namespace YPluginConfigurationDetail;
    YXMLItem root;
    LoadPluginConfigurationFile(root);
    const auto read = [&](const char* name, bool defaultOn) {
        return GuardBorder("YAudioPlugin::ReadPluginConfiguration", defaultOn,
                           [&] { return ReadSwitch(root, name, defaultOn); });
    };
    surround.store(read("Surround", false), std::memory_order_relaxed);
    ambisonics.store(read("Ambisonics", false), std::memory_order_relaxed);
    allowStyleChangeToFit.store(read("AllowStyleChangeToFit", true), std::memory_order_relaxed);
    // Last, so that a reader that sees the marker gone sees the other switches.
    acm.store(read("ACM", false) ? 1 : 0, std::memory_order_release);
}

void YPluginConfiguration::Forget() noexcept {
    using namespace YPluginConfigurationDetail;
    std::lock_guard<std::mutex> hold(ReadMutex());
    acm.store(kNotRead, std::memory_order_release);
    surround.store(false, std::memory_order_relaxed);
    ambisonics.store(false, std::memory_order_relaxed);
    allowStyleChangeToFit.store(true, std::memory_order_relaxed);
}

void LoadPluginConfigurationFile(YXMLItem& item) noexcept {
    constexpr const char* context = "YAudioPlugin::LoadPluginConfigurationFile";
    YString path;
    GuardBorder(context,
                [&] { path = YModule::GetDataPath_File_User(YString(kPluginConfigurationFileName), false); });
    YPluginConfigurationDetail::LoadOrEmpty(item, context, path);
}

void LoadGlobalConfiguration(const YModule& module, YXMLItem& item) noexcept {
    constexpr const char* context = "YAudioPlugin::LoadGlobalConfiguration";
    YString path;
    GuardBorder(context, [&] { path = YPluginConfigurationDetail::GlobalConfigurationPath(module); });
    YPluginConfigurationDetail::LoadOrEmpty(item, context, path);
}

void SaveGlobalConfiguration(const YModule& module, YXMLItem& item) {
    item.SetName(YString(kConfigurationRootName));
    item.RemoveSubItems(YString(kBandPluginDefaultSettingsName));
    YXMLDocument::SaveToFile(item, YPluginConfigurationDetail::GlobalConfigurationPath(module), false);
}

void SaveEditorVariant(const YModule& module, int32_t variant) {
    YXMLItem root;
    LoadGlobalConfiguration(module, root);
    YVariant value;
    value.SetInt(variant);
    root.SetAttribute(YPluginConfigurationDetail::Key(kEditorVariantKey), value);
    SaveGlobalConfiguration(module, root);
}
