/*
 * Connects the product to its editor: it answers the editor's questions from the description and
 * the multiparameters, carries out its commands and shows the dynamics modules' meters. Meters go
 * through three stages: attach makes a hidden holder, each update adds modules that have appeared
 * since and refreshes all of them, and detach takes them out before the holder goes. Sizes,
 * switches and the oversampling choice are kept in the core, so what the editor changes here is
 * what the core's Store saves. CreateCustomPlugin registers resources and modules before it
 * constructs anything.
 */
#include "product/CustomPlugin.h"

#include <algorithm>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "core/YTextCompare.h"
#include "editor/YEditorCommands.h"
#include "editor/YSettingsFiles.h"
#include "editor/meters/YEditorMeterDisplays.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YWindowsModule.h"
#include "io/module/YWarningBox.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "modules/dynamics/YZestraComp.h"
#include "plugin/core/YPluginConfiguration.h"
#include "plugin/midi/YMultiParameter.h"
#include "product/YProductDescriptions.h"
#include "product/YProductIdentity.h"
#include "product/YProductImages.h"
#include "runtime/YFile.h"

namespace CustomPluginEditorDetail {

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

} // namespace CustomPluginEditorDetail

using namespace CustomPluginEditorDetail;

CustomPlugin::~CustomPlugin() = default;

// --- Meters and analyzers ---

void CustomPlugin::AttachEditorMeters(YControl* container) {
    // The editor's meter multiparameters read the meters: blocks follow
    // them while it is open.
    GetChildren().AttachMeterReader();
    // The description places no module meters: their panels stay in a
    // hidden holder, where they cover none of the product's controls.
    editorMeters = container ? new YPanel(container, YString::Static("ModuleMeters"), false) : nullptr;
    // With a null container there is no holder, and the call below returns at once; the meter
    // reader stays attached either way.
    if (editorMeters) editorMeters->SetVisible(false);
    AttachModuleMeters();
}

// Can be called repeatedly: a module whose meters are already in the holder is skipped, so the
// update tick runs it each time and only new modules cost anything. Chain slots without a
// processor and modules of other types are passed over.
void CustomPlugin::AttachModuleMeters() {
    if (!editorMeters) return;
    for (int32_t i = 0; i < GetProcessorCount(); i++)
        if (Processor* processor = GetProcessor(i))
            if (auto* module = dynamic_cast<YZestraComp*>(processor->plugin.get())) {
                YMeters& meters = module->Meters().Meters();
                if (meters.GetContainer() == editorMeters) continue;
                meters.AttachContainer(editorMeters, &YEditorMeterDisplays::Get());
                // Fed only while an editor shows them.
                meters.SetActive(true);
            }
}

// Undoes AttachEditorMeters. Every dynamics module is visited whether or not its meters were
// attached, and feeding stops before the container is taken away. It must run while the holder
// still exists, since the meters' panels live in it.
void CustomPlugin::DetachEditorMeters() noexcept {
    GetChildren().DetachMeterReader();
    for (int32_t i = 0; i < GetProcessorCount(); i++)
        if (Processor* processor = GetProcessor(i))
            if (auto* module = dynamic_cast<YZestraComp*>(processor->plugin.get())) {
                YMeters& meters = module->Meters().Meters();
                meters.SetActive(false);
                meters.DetachContainer();
            }
    // The holder goes with the editor.
    editorMeters = nullptr;
}

void CustomPlugin::UpdateEditorMeters() {
    // A load on another thread rebuilds the chain holding the processing
    // lock: that tick leaves the modules alone. Blocks share the lock.
    YTriedLock modules(Locks().GetProcessingLock(), 0);
    // The timeout is 0, so the UI thread does not wait here; a missed tick is made up by the next
    // one. The lock is held to the end of the function, which keeps the chain and its module
    // pointers in place during both loops.
    if (!modules.Holds()) return;
    // A module made since (a state or preset that rebuilt the chain) gets
    // its panels now.
    AttachModuleMeters();
    for (int32_t i = 0; i < GetProcessorCount(); i++)
        if (Processor* processor = GetProcessor(i))
            if (auto* module = dynamic_cast<YZestraComp*>(processor->plugin.get())) {
                // Blocks feed the meters under a try of this lock: they skip
                // the meters while the tick reads them.
                YScopedLock reading(module->Locks().GetEditorLock());
                // The order of locks is the processing lock first, then the module's editor lock;
                // code that takes both has to keep to it.
                module->Meters().Meters().Update();
            }
}

void CustomPlugin::TakeDescriptionAnalyzer(int32_t slot, std::unique_ptr<YSpectrumAnalyzer>& analyzer) {
    // On a refusal the analyzer is left untouched in the caller's pointer; only a valid slot, 0 to
    // kSlotCount - 1, empties it.
    if (!analyzer || slot < 0 || slot >= YAnalyzerHolder::kSlotCount) return;
    // The analyzer keeps a plain pointer to this plug-in's lock, so it must not be used after the
    // plug-in is gone. Lock and sample rate are set before the holder gets it, so it is never
    // there half prepared.
    analyzer->ownerLock = &Locks().GetProcessingLock();
    analyzer->Setup(GetConfiguration().processingSampleRate, true);
    GetAnalyzers().TakeAnalyzer(slot, std::move(analyzer));
}

// --- Editor ---

int32_t CustomPlugin::GetOversamplingPower() const {
    // This is the exponent, not the factor: 2 stands for four times oversampling, as
    // ApplyOversamplingChoice shifts 1 by it.
    return description->oversamplingChoice.GetValue();
}

int32_t CustomPlugin::GetMaxOversamplingPower() const {
    return description->oversamplingChoice.GetMax();
}

bool CustomPlugin::SupportsSleepOnSilence() const {
    return (options.optionFlagsI.load(std::memory_order_relaxed) & YPluginOptions::I::kSleepRequested) != 0;
}

// True only if all of these hold: the user's switch is on, the tracker says asleep, the product
// asked for sleep, and the plug-in is either on its own or flagged to sleep as a child. A nested
// plug-in without kSleepAsChild therefore answers false even while asleep.
bool CustomPlugin::IsSleepStatusDisabled() const {
    const uint8_t flags = options.optionFlagsI.load(std::memory_order_relaxed);
    return builtIns.switches.sleepOnSilence.load(std::memory_order_relaxed) && GetSleepTracker().IsAsleep() &&
           SupportsSleepOnSilence() && ((flags & YPluginOptions::I::kSleepAsChild) || !GetParent());
}

void CustomPlugin::SetOversamplingPower(int32_t power) {
    // Choosing the current power again changes nothing. Another value is stored, held to the
    // description's range and then applied, so with a range of 0 to 3 a request for 7 ends as 3, a
    // factor of 8.
    if (power == description->oversamplingChoice.GetValue()) return;
    description->oversamplingChoice.SetValue(power);
    description->oversamplingChoice.Clamp();
    ApplyOversamplingChoice();
}

YString CustomPlugin::GetVersionText() const {
    return YString::FromUtf8(YProductIdentity::kClassVersion);
}

bool CustomPlugin::SetupEditorResources(YWindowsModule& module) {
    YXMLItem colours(Text("D"));
    const YXMLItem& tree = description->GetTree();
    static const char* const kColours[4] = {"color0", "color1", "color2", "color3"};
    static const char* const kMainColours[4] = {"MainColor0", "MainColor1", "MainColor2", "MainColor3"};
    // "color2" in the description becomes "MainColor2" for the style. A colour the description
    // leaves out is not set here at all, so the GUI start sees no attribute for it.
    for (int32_t i = 0; i < 4; ++i) {
        const YXMLAttribute* colour = tree.FindAttribute(YHashedString(kColours[i]));
        if (!colour) continue;
        YVariant text;
        text.SetText(colour->GetValue().GetString());
        colours.SetAttribute(YHashedString(kMainColours[i]), text);
    }
    try {
        module.InitializeGUI(&colours);
        return true;
    } catch (const YException&) {
        // Without a window system (no X server) there is no editor to
        // offer, and the GUI's start has said so once already.
        if (YGUIBasics::InstalledWindowSystem())
            ShowWarningBoxRef(
                Text("Could not load the required resources. The software hasn't been installed "
                     "correctly. Please reinstall the software and contact our support if that "
                     "doesn't help."));
        // Only a YException becomes false; any other exception passes through to the caller.
        return false;
    }
}

void CustomPlugin::PrepareEditorImages() {
    RegisterProductImages();
}

YPoint CustomPlugin::GetRememberedEditorSize() const {
    return {editorWidth.load(), editorHeight.load()};
}

// Store writes this size into the state, so it is held to the same range that a load applies: a
// width of -5 becomes 0.
void CustomPlugin::SetRememberedEditorSize(YPoint size) {
    editorWidth = std::clamp(size.x, 0, kMaxEditorSize);
    editorHeight = std::clamp(size.y, 0, kMaxEditorSize);
}

bool CustomPlugin::IsEditorResizable() const {
    return description->resizable;
}

YXMLItem* CustomPlugin::GetGUIDescription() {
    return &description->GetTree();
}

int32_t CustomPlugin::GetEditorParameterCount() const {
    // The cast is needed because GetMultiParameters is called on a non-const object; only the
    // count is read.
    return const_cast<CustomPlugin*>(this)->GetMultiParameters().GetCount();
}

// The editor counts parameters from 1: number 1 is index 0 of the list, and 0 or a negative number
// gives null.
YAutomatable* CustomPlugin::GetEditorParameter(int32_t number) {
    YMultiParameter* multi = number >= 1 ? GetMultiParameters().Get(number - 1) : nullptr;
    return multi ? &multi->GetValueParameter() : nullptr;
}

YMultiParameter* CustomPlugin::GetEditorMultiParameter(int32_t number) {
    return number >= 1 ? GetMultiParameters().Get(number - 1) : nullptr;
}

// The pointers lead straight into the description, which keeps ownership, so a control bound to
// one changes the product's own value. Names are compared without regard to case, and an unknown
// name gives null.
YValueBase* CustomPlugin::GetEditorSwitchValue(const YString& name) {
    if (CompareTextNoCase(name, YString("a")) == 0) return &description->switchA;
    if (CompareTextNoCase(name, YString("b")) == 0) return &description->switchB;
    if (CompareTextNoCase(name, YString("oversampling")) == 0) return &description->oversamplingChoice;
    return nullptr;
}

// Commands named in the GUI description arrive here. Unknown names are ignored, and presetID
// matters only to the two preset steps.
void CustomPlugin::RunEditorCommand(const YString& name, uint8_t modifiers, const YString& presetID) {
    const auto is = [&](const char* command) {
        return CompareTextNoCase(name, YString::FromUtf8(command)) == 0;
    };
    if (is("a") || is("b")) {
        ToggleCompareSlot();
    } else if (is("copyab")) {
        // With Ctrl or Alt the editor saves or loads a settings file itself.
        if (!(modifiers & (kModifierCtrl | kModifierAlt))) CopyCompareSlot();
    } else if (is("random")) {
        RandomizePresetID(YString(), (modifiers & kModifierCtrl) != 0);
    } else if (is("presetprev") || is("presetnext")) {
        StepPreset(is("presetprev") ? -1 : 1, presetID);
    } else if (is("www")) {
        YEditorCommands::OpenWebsite(&description->GetTree());
    } else if (is("help")) {
        YEditorCommands::OpenHelpPage(&description->GetTree());
    } else if (is("email")) {
        YEditorCommands::ContactSupport(&description->GetTree(), GetNames().displayName);
    }
}

void CustomPlugin::RunEditorCommand(int32_t id, YPluginEditorPanel& panel) {
    const YString vendorPage = [this] {
        YString page = YString::FromUtf8(YProductIdentity::kVendorUrl);
        page.Append(YString::Static("/"));
        page.Append(GetNames().displayName);
        page.Append(YString::Static("/"));
        return page;
    }();
    switch (id) {
    case YSettingsCommand::kWebsite:
        YEditorCommands::OpenAddress(vendorPage);
        return;
    case YSettingsCommand::kDocumentation:
        YEditorCommands::OpenHelpPage(&description->GetTree());
        return;
    case YSettingsCommand::kContactSupport:
        YEditorCommands::ContactSupport(&description->GetTree(), GetNames().displayName);
        return;
    case YSettingsCommand::kPresetsFolder: {
        // The folder is created first, since a product without saved presets may not have one yet,
        // and there must be something to open.
        const YString folder = GetPresetFolder(YString(), false);
        YFile::CreatePath(folder);
        YEditorCommands::RequireDesktopOpener(folder);
        YFile::Execute(folder, nullptr, YString(), false, true);
        return;
    }
    case YSettingsCommand::kVersionCheck: {
        YString page = vendorPage;
        page.Append(YString::Static("version-check?v="));
        page.Append(GetVersionText());
        YEditorCommands::OpenAddress(page);
        return;
    }
    case YSettingsCommand::kCopySettings:
        YSettingsFiles::CopySettingsToClipboard(*this);
        return;
    case YSettingsCommand::kPasteSettings:
        YSettingsFiles::PasteSettingsFromClipboard(*this);
        return;
    case YSettingsCommand::kSaveScreenshot:
        YEditorCommands::SaveScreenshot(panel);
        return;
    // An id without a case here does nothing.
    default:
        return;
    }
}

// Without a module, or when no variant has been saved, the answer is 0, so 0 has to stay a usable
// variant.
int32_t CustomPlugin::LoadEditorVariant() {
    if (!module) return 0;
    YXMLItem item(YString::Static(kConfigurationRootName));
    LoadGlobalConfiguration(*module, item);
    const YXMLAttribute* variant = item.FindAttribute(YHashedString(kEditorVariantKey));
    return variant ? variant->GetValue().GetInt() : 0;
}

void CustomPlugin::SaveEditorVariant(int32_t variant) {
    // The leading :: selects the free function; without it the name would resolve to this member,
    // whose parameters do not fit.
    if (module) ::SaveEditorVariant(*module, variant);
}

// --- Creation ---

CustomPlugin* CreateCustomPlugin(const YPluginCreationInfo& info) {
    // Both registrations come before the constructor, as creating the product may already need the
    // registered resources and module types.
    RegisterProductResources();
    RegisterProductModules();
    try {
        return new CustomPlugin(info);
    } catch (const YException& e) {
        // The user is told first, then the same exception goes on to the host's side, so a caller
        // gets either a plug-in it owns or an exception, never null.
        ShowPluginCreationError(info, e);
        throw;
    }
}
