/*
 * Builds and runs a style's settings window, writing edits straight into the live style rather
 * than holding them until Ok. Control changes and loaded colour schemes end in ApplySettings,
 * which stores the style's settings, overwrites the attributes the window edits, loads the result
 * back and restyles the windows. When the module uses the edited style, that style is first made
 * private, and everything here that refers to it must move to the copy together. Colours and
 * switches exist both in the window's fields and in the style, so TakeStateFromStyle refreshes the
 * fields whenever the style holds the newer values.
 */
#include "editor/presets/YStyleConfiguration.h"

#include <algorithm>
#include <cmath>

#include "core/YHashedString.h"
#include "core/YLabelRef.h"
#include "editor/YSystemPresetClipboard.h"
#include "editor/presets/YPresetsBar.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YSelector.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/YSwitchItem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/dialogs/YColorButton.h"
#include "gui/layouts/YGridLayout.h"
#include "gui/layouts/YObjectLayout.h"
#include "gui/style/YColorSchemeSource.h"
#include "gui/style/YPackStyle.h"
#include "gui/style/YTexturedStyle.h"

namespace YStyleConfigurationDetail {

constexpr uint8_t kSingleLine = 24;
constexpr int32_t kNormalCaption = 2;
constexpr int32_t kSelectorType = 20;
constexpr int32_t kLarge2Font = 5;

// Index i means the same colour here, in kColorLabels and in mainColors, so all three must keep
// one order: index 3 is MainColor3, labelled "Highlights".
const char* const kMainColorKeys[5] = {"MainColor0", "MainColor1", "MainColor2", "MainColor3", "MainColor4"};

const char* const kColorLabels[5] = {"Background", "Title & border", "Text & shapes", "Highlights",
                                     "Inactive window overlay"};

constexpr const char* kColorsHelp =
    "<name>Color settings panel</name> contains additional visual settings for the selected style, mainly "
    "colors. This way you can alter the appearance of the selected style. The presets available here are the "
    "color schemes (palettes) available for the style. You can organise them into folders, manage them, "
    "export and import them. <p>When you first look at the schemes for a particular style you will see 8 "
    "color schemes contained in the Root folder. There may be more or there may be some in sub-folders. "
    "These "
    "first 8 (remember that they run across, then down) have a special use. When the default style is "
    "selected "
    "for a plugin then the color scheme to be used is chosen from these 8 presets, depending on the category "
    "into which the software falls (with one or two exceptions).The recommended conventions for the color "
    "schemes are:<p>Blue - dynamics<p>Green - equalization, filtering<p>Brown - reverb, delay<p>Grey/blue - "
    "modulation<p>Red - limiting, saturation, distortion<p>Cyan/yellow - stereo<p>Purple/pink - time, pitch, "
    "unison...<p>Grey - utilities, tools<p>in that order. For some styles (e.g. Tavorin) the distinguishing "
    "color is the Background color (the first of the 4 or 5); for others (e.g. Grelsom) it is the Highlights "
    "color (the fourth of the 4 or 5) and for others (e.g. Ulvetta) both are used.";

// A switch item whose state changes run the handler; arranging the control
// calls OnChange too, so only a real change counts.
class SettingSwitch : public YSwitchItem {
public:
    // The state variable must be filled before the switch is built, since its value becomes the
    // baseline for the first comparison in OnChange.
    SettingSwitch(const char* id, const char* caption, bool* state, std::function<void()> changed)
        : YSwitchItem(YString::Static(id), YString::FromUtf8(caption), state, false), last(*state),
          changed(std::move(changed)) {}
    void OnChange() override {
        if (GetState() == last) return;
        // The new baseline is stored before the handler runs. The handler restyles the window and
        // may bring OnChange back in; that nested call then finds no difference and returns
        // instead of applying again.
        last = GetState();
        changed();
    }
    // The state was set from the style: no change to apply.
    void Sync() { last = GetState(); }

private:
    bool last;
    std::function<void()> changed;
};

void SetBool(YXMLItem& item, const char* key, bool on) {
    YVariant value;
    value.SetInt(on ? 1 : 0);
    item.SetAttribute(YHashedString(key), value);
}

// For example, "maincoloreditor" and 2 give the control id "maincoloreditor2".
YString Digit(const char* prefix, int32_t i) {
    YString text = YString::FromUtf8(prefix);
    text.Append(YString::FromInteger(i));
    return text;
}

} // namespace YStyleConfigurationDetail

using namespace YStyleConfigurationDetail;

// --- Colour-scheme presets ---

YStyleSchemePresets::YStyleSchemePresets() = default;

void YStyleSchemePresets::SetStyleName(const YString& name) {
    SetPresetType(&client, YColorSchemeSource::PresetTypeOf(name), YString());
}

// --- The base window ---

namespace {

// A null context stays null, and a control without a module is returned as it is.
YControl* ModuleContextOf(YControl* context) {
    YWindowsModule* module = context ? context->GetModule() : nullptr;
    return module ? module->GetContextControl() : context;
}

} // namespace

YBaseStyleConfiguration::YBaseStyleConfiguration(YControl* context, YStyle& style)
    : YControl(ModuleContextOf(context), YString::Static("YBaseStyleConfiguration")), edited(&style) {
    // A null context, one without a module, or the module's context control itself equals its
    // ModuleContextOf result and gives no owner. Any other control passes on its root.
    YControl* owner = context && context != ModuleContextOf(context) ? context->GetRoot() : nullptr;
    OpenWindow(owner, YString::Static("Style configuration"), false, {}, {}, false);
    SetStyle(&style);
    // The snapshot is taken before any control exists that could change the style, so OnCancel can
    // undo the edits with one LoadSettings.
    style.StoreSettings(savedSettings);
    schemePresets.client.target = &style;
    // The handler ends in ApplySettings, which is pure virtual at this level and reads the derived
    // window's controls, so it must not fire until the derived constructor has built them.
    schemePresets.presetLoaded = [this] { OnSchemeLoaded(); };
}

YBaseStyleConfiguration::~YBaseStyleConfiguration() {
    schemePresets.presetLoaded = nullptr;
}

void YBaseStyleConfiguration::OnSchemeLoaded() {
    ApplySettings(false, true);
}

void YBaseStyleConfiguration::MakeEditedStyleUnique() {
    YWindowsModule* module = GetModule();
    // When the module uses a different style there is nothing to unshare, and the window goes on
    // editing the style it was given.
    if (!module || module->GetStyle() != edited) return;
    module->MakeStyleUnique();
    // The pointers stay put if the module still holds the same object. Otherwise all three change
    // together: a client.target left behind would load schemes into the old style while the
    // controls edited the new one.
    if (auto* unique = dynamic_cast<YStyle*>(module->GetStyle()); unique && unique != edited) {
        edited = unique;
        schemePresets.client.target = unique;
        SetStyle(unique);
    }
}

void YBaseStyleConfiguration::RefreshStyle(bool unshare) {
    if (unshare) MakeEditedStyleUnique();
    // Restyling must not shrink the schemes' window the user has sized.
    YPresetWindow* browser = schemeWindow.Get();
    const YPoint browserSize = browser ? browser->size : YPoint{};
    edited->LoadDefinition(GetModule());
    if (YWindows* windows = YWindows::Get()) windows->UpdateStyle(edited);
    // Each axis keeps the larger of its old and new size: a browser of 600 by 400 that restyling
    // turned into 500 by 450 ends up 600 by 450.
    if (browser && (browser->size.x < browserSize.x || browser->size.y < browserSize.y))
        browser->SetSize(std::max(browser->size.x, browserSize.x), std::max(browser->size.y, browserSize.y));
    // An open browser is activated in preference to this window, so picking a scheme there does
    // not send it behind. Without a native window on the chosen control, nothing is activated.
    YControl* front = this;
    if (browser && browser->Has(YControlFlag::HasNativeWindow)) front = browser;
    if (front->Has(YControlFlag::HasNativeWindow)) front->ActivateWindow();
}

// --- The textured style's window ---

int32_t YTexturedStyleConfiguration::SizeItemOf(double resize) noexcept {
    // NaN, infinities and factors above 300% give item 2, the 90% entry. Other factors take the
    // first item that is not below them: 1.1 becomes 110 and picks 120%, item 4, while 0.5 picks
    // 60%, item 0.
    if (!std::isfinite(resize)) return 2;
    // Rounding absorbs the floating-point error of the percent * 0.01 that ApplySettings writes; a
    // product a hair above 120 would otherwise land on the 140% item.
    const double percent = std::nearbyint(resize * 100);
    if (percent > 300) return 2;
    for (size_t i = 0; i < kSizePercents.size(); ++i)
        if (percent <= kSizePercents[i]) return int32_t(i);
    return 2;
}

int32_t YTexturedStyleConfiguration::StyleColumns(int32_t styles) noexcept {
    // Negative counts are raised to 0 before the root. Truncation gives 10 styles 3 columns, and
    // the clamp gives 0 styles 1 column and 30 styles, whose root truncates to 5, 4 columns.
    return std::clamp(int32_t(std::sqrt(double(std::max(styles, 0)))), 1, 4);
}

YControl* YTexturedStyleConfiguration::Make(YControl* parent, YTexturedStyle& style) {
    return new YTexturedStyleConfiguration(parent, style);
}

YTexturedStyleConfiguration::YTexturedStyleConfiguration(YControl* context, YStyle& style)
    : YBaseStyleConfiguration(context, style), styleNames(style.ListStyles()),
      clipboard(std::make_unique<YSystemPresetClipboard>()) {
    // Ok is handed back through the pointer and Cancel as the return value. Ok gets no action
    // here, because the edits have already reached the style when it is pressed.
    YButton* ok = nullptr;
    YButton* cancel = AddOkCancelButtons(0, &ok, nullptr, nullptr);
    {
        ok->SetId(YString::Static("ok"));
        ok->SetHelp(
            YString::Static("<name><img icon=ok> Ok</name> button accepts the settings and closes the "
                            "window."));
    }
    {
        cancel->SetId(YString::Static("cancel"));
        cancel->resultValue = 0;
        cancel->SetAction(std::make_shared<std::function<void()>>([this] { OnCancel(); }));
        cancel->SetHelp(YString::Static("<name><img icon=cancel> Cancel</name> button cancels any changes."));
    }

    const auto* pack = dynamic_cast<const YPackStyle*>(&style);
    const YString current = pack ? pack->GetStyleName() : YString();
    styleSelector = new YSelector(this, YString::Static("Styles"), nullptr, false, false);
    styleSelector->controlType = kSelectorType;
    styleSelector->selectorFlags |= YSelector::kVertical;
    styleSelector->columns = StyleColumns(int32_t(styleNames.Count()));
    styleSelector->minimalClientSize = {300, 200};
    styleSelector->SetFont(kLarge2Font);
    int32_t selected = -1;
    for (int32_t i = 0; i < int32_t(styleNames.Count()); ++i) {
        styleSelector->AddItem(YLabelRef(styleNames[i], kSingleLine));
        // The first match wins. If no name matches, selected stays -1, the initial selection is
        // skipped and the scheme type is set from an empty name at the end.
        if (selected < 0 && styleNames[i].CompareIgnoreAccents(0, current, 0, 0x7fffffff) == 0) selected = i;
    }
    if (selected >= 0) styleSelector->SetSelected(selected, false);
    (new YSideLayout(this, 2))->Add(*styleSelector);
    // Connected only after the initial selection, so building the list cannot run ApplySettings,
    // which dereferences sizeSelector while it is still null at this point.
    styleSelector->controlEvents[kChangeEvent].ConnectHandler(this,
                                                              &YTexturedStyleConfiguration::OnStyleSelected);

    auto* size = new YPanel(this, YString::Static("size"), true);
    size->SetCaption(YString::Static("Size"), kNormalCaption);
    (new YSideLayout(this, 2))->Add(*size);
    new YGridLayout(size, 2);
    sizeSelector = new YSelector(size, YString::Static("Resize"), nullptr, false, false);
    for (const int32_t percent : kSizePercents) {
        YString text = YString::FromInteger(percent);
        text.Append(YString::Static("%"));
        sizeSelector->AddItem(YLabelRef(text, kSingleLine));
    }
    sizeSelector->SetSelected(SizeItemOf(style.GetResize()), false);
    CreateControlLabel(size, YString::Static("Resize"), sizeSelector);
    sizeSelector->controlEvents[kChangeEvent].ConnectHandler(this,
                                                             &YTexturedStyleConfiguration::OnSettingChanged);

    colors = new YPanel(this, YString::Static("colors"), true);
    colors->SetCaption(YString::Static("Color settings"), kNormalCaption);
    colors->SetHelp(YString::Static(kColorsHelp));
    (new YSideLayout(this, 2))->Add(*colors);
    // The bar works with the clipboard, which is declared before it in the class and is therefore
    // destroyed after it.
    bar = std::make_unique<YPresetsBar>(schemePresets, *clipboard);
    bar->CreatePresetsBar(*colors, 1, false, true);
    ConnectPresetsWindow(*bar, schemePresets, schemeWindow);
    // This replaces the handler set by the base constructor, so OnSchemeLoaded has to be called
    // again here. The owner event follows once the scheme has been applied.
    schemePresets.presetLoaded = [this] {
        OnSchemeLoaded();
        PostOwnerEventA(*this);
    };
    // Must precede the buttons and switches below: the buttons are given addresses inside
    // mainColors, and the switches copy their baseline from the two flags.
    TakeStateFromStyle();
    new YGridLayout(colors, 4);
    for (int32_t i = 0; i < 5; ++i) {
        auto* button = new YColorSelectButton(colors, Digit("maincoloreditor", i), &mainColors[size_t(i)]);
        button->minimalClientSize.y = 32;
        button->SetHelp(
            YString::Static("<name>Color</name> button shows a color editor to configure particular color."));
        CreateControlLabel(colors, YString::Static(kColorLabels[i]), button);
        button->controlEvents[kChangeEvent].ConnectHandler(this,
                                                           &YTexturedStyleConfiguration::OnSettingChanged);
    }
    // The null record is harmless because OnSettingChanged ignores its argument.
    auto* invert =
        new SettingSwitch("InvertColors", "Invert", &invertColors, [this] { OnSettingChanged(nullptr); });
    invert->help =
        YString::Static("<name>Invert</name> button toggles between the normal and inverted state, "
                        "where bright colors become dark and vice versa.");
    colors->AttachItem(invert);
    auto* upper = new SettingSwitch("EnableUpperCase", "Upper-case", &enableUpperCase,
                                    [this] { OnSettingChanged(nullptr); });
    upper->help =
        YString::Static("<name>Upper-case</name> button enables the upper-case transformation, which "
                        "makes most labels displayed in upper-case.");
    colors->AttachItem(upper);
    schemePresets.SetStyleName(selected >= 0 ? styleNames[selected] : YString());
}

YTexturedStyleConfiguration::~YTexturedStyleConfiguration() {
    // ApplySettings uses members of this class that are destroyed right after this body, so the
    // handler is cleared here; the base destructor would do it too late for them.
    schemePresets.presetLoaded = nullptr;
}

void YTexturedStyleConfiguration::TakeStateFromStyle() {
    for (int32_t i = 0; i < 5; ++i) mainColors[size_t(i)] = edited->GetMainColorAsSet(i).GetValue();
    invertColors = edited->InvertsColors();
    enableUpperCase = edited->EnablesUpperCase();
    // The flags have just changed without a click. Without Sync the next OnChange would take that
    // for a user's change and apply the settings again.
    if (colors)
        for (int32_t i = 0; i < colors->GetItemCount(); ++i)
            if (auto* item = dynamic_cast<SettingSwitch*>(colors->GetItem(i))) item->Sync();
}

void YTexturedStyleConfiguration::ApplySettings(bool styleChanged, bool schemeLoaded) {
    YXMLItem item;
    item.SetName(YString::Static("Style"));
    // Starting from the style's full settings carries along attributes that this window does not
    // edit.
    edited->StoreSettings(item);
    const int32_t chosen = styleSelector->GetItemCount() > 0 ? styleSelector->GetSelected() : -1;
    const YString chosenName =
        chosen >= 0 && chosen < int32_t(styleNames.Count()) ? styleNames[chosen] : YString();
    // After a scheme load the style holds the new values and the window's fields are still the old
    // ones. Writing them here would overwrite the scheme just loaded.
    if (!schemeLoaded) {
        YVariant name;
        name.SetText(chosenName);
        item.SetAttribute(YHashedString("Style"), name);
        // After a style change mainColors still holds the previous style's colours, so they are
        // not written and SetDefaultColors is set instead.
        if (!styleChanged)
            for (int32_t i = 0; i < 5; ++i) {
                YVariant text;
                text.SetText(YColor(mainColors[size_t(i)]).ToHexText());
                item.SetAttribute(YHashedString(kMainColorKeys[i]), text);
            }
        YVariant resize;
        // The clamp keeps the index inside the eleven entries, so a selection of -1 reads the 60%
        // one. Item 4 is 120 and is stored as 1.2.
        resize.SetDouble(kSizePercents[size_t(std::clamp(sizeSelector->GetSelected(), 0, 10))] * 0.01);
        item.SetAttribute(YHashedString("Resize"), resize);
        SetBool(item, "InvertColors", invertColors);
        SetBool(item, "EnableUpperCase", enableUpperCase);
        if (styleChanged) SetBool(item, "SetDefaultColors", true);
    }
    // Unsharing comes before the load, so that the new settings go into the module's own copy and
    // not into a style others share. RefreshStyle is then told not to unshare again.
    MakeEditedStyleUnique();
    edited->LoadSettings(item);
    RefreshStyle(false);
    // After a plain setting change the fields were the source and need no reading back.
    if (styleChanged || schemeLoaded) TakeStateFromStyle();
    // The type is remembered before SetStyleName replaces it; compared afterwards, it limits the
    // browser's refresh to a real change of type.
    const YString shownType = schemePresets.GetPresetType();
    schemePresets.SetStyleName(chosenName);
    // An open schemes window follows the chosen style's schemes.
    if (YPresetWindow* browser = schemeWindow.Get(); browser && schemePresets.GetPresetType() != shownType)
        browser->Refresh();
}

void YTexturedStyleConfiguration::OnStyleSelected(YControlRecord*) {
    ApplySettings(true, false);
}

void YTexturedStyleConfiguration::OnSettingChanged(YControlRecord*) {
    ApplySettings(false, false);
}

void YTexturedStyleConfiguration::OnCancel() {
    MakeEditedStyleUnique();
    // The saved settings go in before RefreshStyle; the other way round, the windows would be
    // restyled while the style still held the cancelled values.
    edited->LoadSettings(savedSettings);
    RefreshStyle(true);
    CloseWithResult(2);
}
