// The editor's settings menu: zoom, the described switches, oversampling,
// the plug-in's commands and the global GUI switches of "GPU.xml".
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "editor/YPluginEditorPanel.h"
#include "gui/controls/YMenu.h"
#include "gui/core/YDialogServices.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStandardIcons.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YAutomatable.h"
#include "plugin/core/YAudioPlugin.h"

namespace YEditorSettingsMenu {

// RunSettingsCommand tells these rows apart by id range alone, so the bases must stay far enough
// apart: id 3 is the zoom row for 150%, id 1002 the third entry of multis and id 2003 oversampling
// by two to the power of 3.
constexpr int32_t kZoomFirst = 0, kMultiFirst = 1000, kOversamplingFirst = 2000;
// These ids lie between the zoom and multiparameter ranges and are matched one by one.
// kSleepStatus has no case in RunSettingsCommand, so choosing the status row does nothing.
constexpr int32_t kGPU = 300, kSleep = 301, kSleepStatus = 302, kTablet = 303;
// The position in this table is the offset of the row's id and also picks the icon from
// kZoomIcons, so both tables need the same length and order.
constexpr int32_t kZoomPercent[] = {50, 75, 100, 150, 200};
constexpr const char* kZoomIcons[] = {"zoomout", "zoomout", "zoomdefault", "zoomin", "zoomin"};
constexpr int32_t kZoomCount = int32_t(std::size(kZoomPercent));
// More oversampling entries than any product offers: a hostile maximum
// cannot build a menu of millions of rows.
constexpr int32_t kMaxOversamplingPower = 16;

int32_t Icon(const char* name) {
    return FindStandardIcon(YString::Static(name));
}

int32_t Check(bool on) {
    return on ? kIconCheckBoxOn : kIconCheckBoxOff;
}

YString Text(const char* text) {
    return YString::FromUtf8(text);
}

// An optional '-' and the decimal digits up to the first other character;
// false when there are none.
bool ReadLeadingInteger(const YString& text, int64_t& number) {
    const std::string utf8 = text.ToUtf8();
    size_t i = 0;
    const bool negative = i < utf8.size() && utf8[i] == '-';
    if (negative) ++i;
    const size_t digits = i;
    number = 0;
    // The bound is tested before each digit is added, so the number stays below about 1.1e13 and
    // cannot overflow however long the text is. Digits past that point are left unread. "12abc"
    // gives 12, and a lone "-" gives 0 and the result false.
    while (i < utf8.size() && utf8[i] >= '0' && utf8[i] <= '9' && number < (int64_t(1) << 40))
        number = number * 10 + (utf8[i++] - '0');
    if (negative) number = -number;
    return i > digits;
}

} // namespace YEditorSettingsMenu

// Fills multis in step with the rows it returns: a row with id kMultiFirst + n stands for
// multis[n]. The same vector must therefore go to RunSettingsCommand along with the chosen id.
std::vector<YSettingsMenuEntry> YPluginEditorPanel::BuildSettingsEntries(std::vector<YAutomatable*>& multis) {
    using namespace YEditorSettingsMenu;
    std::vector<YSettingsMenuEntry> entries;
    multis.clear();
    bool described = false;
    // Only direct children of the root are looked at, so the rows do not depend on which GUI
    // variant is loaded. Without a description the menu starts with the zoom rows.
    if (YXMLItem* root = source.GetGUIDescription())
        for (YXMLItem* element = root->GetFirstSubItem(); element; element = element->GetNext()) {
            if (element->GetName() != "menu") continue;
            described = true;
            const YString name = element->GetRequiredAttribute(YHashedString("target")).GetString();
            YString lower = name;
            lower.MakeLower();
            if (lower == YString::Static("oversampling")) {
                const int32_t current = source.GetOversamplingPower();
                const int32_t highest = std::min(source.GetMaxOversamplingPower(), kMaxOversamplingPower);
                entries.push_back({kOversamplingFirst, Text("Oversampling OFF"), Check(current == 0)});
                // The id carries the power and the text the factor: i = 3 gives id 2003 and
                // "Oversampling 8x".
                for (int32_t i = 1; i <= highest; ++i)
                    entries.push_back({kOversamplingFirst + i,
                                       Text(("Oversampling " + std::to_string(1 << i) + "x").c_str()),
                                       Check(current == i)});
                continue;
            }
            // Only the numbers of the plug-in's multiparameters name one.
            int64_t number = 0;
            // The range is checked on the 64-bit number, which makes the narrowing to int32_t
            // below lossless. Parameter numbers start at 1 here.
            if (!ReadLeadingInteger(name, number) || number < 1 || number > source.GetEditorParameterCount())
                continue;
            YAutomatable* parameter = source.GetEditorParameter(int32_t(number));
            if (!parameter) continue;
            // The id is taken before the push_back, when the size of multis is still the index
            // this parameter is about to get. Skipped elements use up no id, so the indices have
            // no gaps.
            entries.push_back({kMultiFirst + int32_t(multis.size()), parameter->GetNameText(false),
                               Check(parameter->GetValueNormalized() >= 0.5)});
            multis.push_back(parameter);
        }
    // Divides the described rows from the zoom rows; without menu elements it is left out, so that
    // the menu does not begin with a separator.
    if (described) entries.push_back({});
    for (int32_t i = 0; i < kZoomCount; ++i)
        entries.push_back(
            {kZoomFirst + i, Text((std::to_string(kZoomPercent[i]) + "%").c_str()), Icon(kZoomIcons[i])});
    entries.push_back({YSettingsCommand::kCopySettings, Text("Copy settings"), Icon("clipboardcopy")});
    entries.push_back({YSettingsCommand::kPasteSettings, Text("Paste settings"), Icon("clipboardpaste")});
    entries.push_back({YSettingsCommand::kSaveScreenshot, Text("Save screenshot"), Icon("save")});
    entries.push_back({});
    entries.push_back({YSettingsCommand::kWebsite, Text("WWW"), Icon("www")});
    entries.push_back({YSettingsCommand::kDocumentation, Text("Documentation"), Icon("help")});
    entries.push_back({YSettingsCommand::kContactSupport, Text("Contact support"), Icon("mail")});
    entries.push_back({YSettingsCommand::kPresetsFolder, Text("Open presets folder"), Icon("directory")});
    YString version = Text("Version: ");
    version.Append(source.GetVersionText());
    entries.push_back({YSettingsCommand::kVersionCheck, version, Icon("www")});
    entries.push_back({});
    const YGlobalGUISettings& settings = YWindows::GetGlobalSettings();
    entries.push_back({kGPU, Text("GPU acceleration"), Check(settings.enable != 0)});
    if (source.SupportsSleepOnSilence()) {
        const bool sleep = settings.pluginSleepOnSilence.load();
        entries.push_back({kSleep, Text("Intelligent sleep on silence"), Check(sleep)});
        if (sleep)
            entries.push_back(
                {kSleepStatus,
                 Text(source.IsSleepStatusDisabled() ? "Current status: Disabled" : "Current status: Active"),
                 Icon("signal")});
    }
    entries.push_back({kTablet, Text("Tablet mode"), Check(settings.tabletMode)});
    return entries;
}

// Tests the id against the three ranges first and then against the single commands; an id that
// matches nothing is ignored.
void YPluginEditorPanel::RunSettingsCommand(int32_t id, const std::vector<YAutomatable*>& multis) {
    using namespace YEditorSettingsMenu;
    YGlobalGUISettings& settings = YWindows::GetGlobalSettings();
    // Each switch changes the shared settings first and then calls this. Without a YWindows object
    // the change holds in memory but is not written.
    const auto writeSettings = [] {
        if (YWindows* windows = YWindows::Get()) windows->WriteGPUSettings();
    };
    if (id >= kZoomFirst && id < kZoomFirst + kZoomCount) {
        const YPoint image = GetImageSize();
        // Without an image there is no size to zoom; 0 by 0 would hide the
        // editor.
        if (image.x <= 0 || image.y <= 0) return;
        YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
        const double scale = system ? system->GetScaleFactor(*this) : 1.0;
        // The factor 0.005 turns percent into a fraction and halves it, so 100% at scale 1 shows
        // the image at half its pixel size: 800 by 600 becomes 400 by 300. At scale 2 the same row
        // gives the full 800 by 600.
        const double f = kZoomPercent[id - kZoomFirst] * (scale * 0.005);
        SetSize(int32_t(std::rint(image.x * f)), int32_t(std::rint(image.y * f)));
        // Only the host resizes the window the editor is embedded in.
        if (YAudioPlugin* plugin = source.GetEditorPlugin()) {
            // The host is told the size the panel reports after SetSize, not the one computed
            // above.
            const YPoint shown = GetEffectiveSize();
            plugin->GetEditor().ChangeEditorSize(shown.x, shown.y);
        }
        return;
    }
    if (id >= kMultiFirst && id < kMultiFirst + int32_t(multis.size())) {
        YAutomatable* parameter = multis[size_t(id - kMultiFirst)];
        // Uses the same threshold as the check mark in BuildSettingsEntries, so a checked row
        // always switches off: a value of exactly 0.5 counts as on and goes to 0.
        const double next = parameter->GetValueNormalized() < 0.5 ? 1.0 : 0.0;
        if (parameter->SetNormalizedChecked(next)) parameter->SetNormalized(next);
        return;
    }
    if (id >= kOversamplingFirst && id <= kOversamplingFirst + kMaxOversamplingPower) {
        // The range above only admits what the menu could ever offer; the source's own maximum may
        // be lower, and a power beyond it is dropped.
        if (id - kOversamplingFirst <= source.GetMaxOversamplingPower())
            source.SetOversamplingPower(id - kOversamplingFirst);
        return;
    }
    switch (id) {
    case kGPU:
        // Any nonzero value counts as on, but switching on always stores 2: a setting of 1 goes to
        // 0 and then to 2.
        settings.enable = settings.enable == 0 ? 2 : 0;
        writeSettings();
        return;
    case kSleep:
        settings.pluginSleepOnSilence.store(!settings.pluginSleepOnSilence.load());
        writeSettings();
        return;
    case kTablet:
        settings.tabletMode = !settings.tabletMode;
        writeSettings();
        return;
    case YSettingsCommand::kWebsite:
    case YSettingsCommand::kDocumentation:
    case YSettingsCommand::kContactSupport:
    case YSettingsCommand::kPresetsFolder:
    case YSettingsCommand::kVersionCheck:
    case YSettingsCommand::kSaveScreenshot:
    case YSettingsCommand::kCopySettings:
    case YSettingsCommand::kPasteSettings:
        source.RunEditorCommand(id, *this);
        return;
    default:
        return;
    }
}

// Building the rows, showing the menu and running the command share one try block, so a YException
// from any of them ends in an error box over the editor.
void YPluginEditorPanel::ShowSettingsMenu() {
    try {
        std::vector<YAutomatable*> multis;
        const std::vector<YSettingsMenuEntry> entries = BuildSettingsEntries(multis);
        YMenu menu(this, YString());
        for (const YSettingsMenuEntry& entry : entries) {
            if (entry.id == YSettingsMenuEntry::kSeparator)
                menu.AddSeparator();
            else
                menu.AddItem(YListItem::FromTextAndIcon(entry.text, entry.icon, entry.id, false));
        }
        menu.ShowModal();
        // Zero is a valid choice, the 50% zoom row, so only a negative result means that there is
        // no command to run.
        if (menu.resultId >= 0) RunSettingsCommand(int32_t(menu.resultId), multis);
    } catch (const YException& e) {
        YDialogServices::Get().ShowErrorBox(*this, e.GetMessage());
    }
}
