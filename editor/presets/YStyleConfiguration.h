#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "core/YArray.h"
#include "editor/presets/YColorSchemeClient.h"
#include "editor/presets/YPresetWindow.h"
#include "gui/core/YControl.h"
#include "io/xml/YXMLItem.h"
#include "presets/YPresetManager.h"

class YPresetsBar;
class YSelector;
class YStyle;
class YSystemPresetClipboard;
class YTexturedStyle;

// The colour schemes of the style a configuration window edits: presets of
// the type "StyleSettings_" and the style name, applied to the style.
class YStyleSchemePresets : public YPresetManager {
public:
    YStyleSchemePresets();
    // The preset type of the style's schemes ("Neon" for an empty name).
    void SetStyleName(const YString& name);

    YColorSchemeClient client;
};

// The base of a style's settings window ("Style configuration"): the
// style's colour schemes, the settings as they were when the window opened
// (for Cancel), and the restyling of every window after a change.
// Threads: the GUI thread.
class YBaseStyleConfiguration : public YControl {
public:
    // Opens a top-level window in context's module, owned by context's
    // window unless context is the module context itself.
    YBaseStyleConfiguration(YControl* context, YStyle& style);
    ~YBaseStyleConfiguration() override;

    // Applies the window's state to the style.
    virtual void ApplySettings(bool styleChanged, bool schemeLoaded) = 0;
    void OnSchemeLoaded();
    // Re-reads the style's definition and restyles every window (unshare:
    // first the module's style becomes its own); the presets' browser keeps
    // its size. A failure of the definition throws before any restyling.
    void RefreshStyle(bool unshare);

    YStyleSchemePresets& GetSchemePresets() noexcept { return schemePresets; }
    // The schemes' preset management window, opened by the bar's Presets
    // button; null while it is closed.
    YPresetWindow* GetSchemeWindow() const noexcept { return schemeWindow.Get(); }
    const YXMLItem& GetSavedSettings() const noexcept { return savedSettings; }
    YStyle& GetEditedStyle() const noexcept { return *edited; }

protected:
    // The module's style made private to it; the window follows it.
    void MakeEditedStyleUnique();

    YStyleSchemePresets schemePresets;
    // Closed before the collection it shows goes.
    YPresetWindowHolder schemeWindow;
    YXMLItem savedSettings;
    YStyle* edited;
};

// The settings window of the textured style: the style, the GUI size, the
// five main colours, inverted colours, upper-case texts and the colour
// schemes. Each change is applied at once; Ok keeps it, Cancel restores the
// settings of the moment the window opened.
class YTexturedStyleConfiguration : public YBaseStyleConfiguration {
public:
    // The size items' percentages.
    static constexpr std::array<int32_t, 11> kSizePercents{60,  80,  90,  100, 120, 140,
                                                           160, 180, 200, 250, 300};

    YTexturedStyleConfiguration(YControl* context, YStyle& style);
    ~YTexturedStyleConfiguration() override;

    // The size item a "Resize" factor opens with.
    static int32_t SizeItemOf(double resize) noexcept;
    // Columns of the style selector for a number of styles: the integer
    // square root, 1 to 4.
    static int32_t StyleColumns(int32_t styles) noexcept;
    // The maker YTexturedStyle::CreateSettingsWindow calls.
    static YControl* Make(YControl* parent, YTexturedStyle& style);

    void ApplySettings(bool styleChanged, bool schemeLoaded) override;
    void OnStyleSelected(YControlRecord*);
    void OnSettingChanged(YControlRecord*);
    // Restores the saved settings and closes with result 2.
    void OnCancel();

    YSelector* GetStyleSelector() const noexcept { return styleSelector; }
    YSelector* GetSizeSelector() const noexcept { return sizeSelector; }
    uint32_t& MainColor(int32_t index) noexcept { return mainColors[size_t(index)]; }
    bool invertColors = false;
    bool enableUpperCase = false;

private:
    void TakeStateFromStyle();

    YSelector* styleSelector = nullptr;
    YSelector* sizeSelector = nullptr;
    YControl* colors = nullptr;
    YStringArray styleNames;
    std::array<uint32_t, 5> mainColors{};
    std::unique_ptr<YSystemPresetClipboard> clipboard;
    std::unique_ptr<YPresetsBar> bar;
};
