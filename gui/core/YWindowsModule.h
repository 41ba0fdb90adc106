#pragma once
#include <memory>

#include "graphics/YGeometry.h"
#include "io/module/YModule.h"

class YControl;
class YStyleBase;
class YWindowSystem;
class YXMLItem;

// A module with GUI objects: it holds a reference to the YWindows singleton
// for as long as it lives, and, once an editor asks for it, the window system
// (process-wide), its context control, the parent through which a control
// becomes a window of its own, and its style, shared through the style
// registry with the modules of equal style settings.
// Threads: construction and destruction on any host thread; the GUI and
// style operations on the GUI thread.
class YWindowsModule : public YModule {
public:
    YWindowsModule();
    ~YWindowsModule() override;

    // Installs the window system (the given one or a new one), makes the
    // context control and sets up the module style: the given one
    // (registered, ownership passes to the registry), else one found or
    // made from the style settings file and the definition. Later calls
    // change nothing. A failure shows "Could not initialize the GUI
    // subsystem." with the reason in the warning box (the first time in the
    // process only), drops the context control and the style and throws
    // again.
    void InitializeGUI(const YXMLItem* definition = nullptr, YStyleBase* givenStyle = nullptr,
                       YWindowSystem* windowSystem = nullptr);
    // Deletes the context control and drops the style. Never throws.
    void CloseYWindows() noexcept;
    YControl* GetContextControl() const noexcept { return contextControl.get(); }

    // --- Style ---
    // Null until InitializeGUI.
    YStyleBase* GetStyle() const noexcept { return style; }
    // Without a style, the module's built-in style pack when it has one,
    // else the style of the settings file (the definition's values on top
    // when only the common file exists; the definition alone when there is
    // no file or the file's settings give no style). With a style, a private
    // copy of it (the registry's MakeStyleUnique) that takes the settings
    // file again the same way. Throws when no style results.
    void LoadStyle(const YXMLItem* definition);
    // Makes the module style a private copy of it (the style itself when no
    // other module holds it), reading no settings.
    void MakeStyleUnique();
    // Reads the style settings file into item: the module's own file, else
    // (true: the caller merges the definition in) the common one. Throws
    // the file's error when the common file is missing too.
    bool LoadStyleSettings(YXMLItem& item);
    // Names the item "StyleConfiguration" and writes the style's settings
    // into it; false without a style.
    bool StoreStyleConfiguration(YXMLItem& item);
    // Shrinks the module style in steps of 0.2 of its size factor (to 1.0,
    // or to 0.6 on a desktop scaled by 1.5 or more), then tries the "Neon"
    // style with its default colours, until the window's minimal size plus
    // reserve fits the primary monitor's work area; writes the style
    // settings file on success when save is set. True when the window fits;
    // a window that fits at once changes nothing.
    bool EnsureWindowFitsTheScreen(YControl& window, bool save, YPoint reserve);

    // Where the style settings file lives: the module's own data folder
    // (true) or the vendor's.
    bool perProductStyleSettings = true;
    // Whether a plug-in editor opened in this module is fitted to the screen
    // (EnsureWindowFitsTheScreen), and whether one has been.
    bool fitToScreen = true;
    int32_t fitFlag = 0;
    // Where the settings of the last style made from settings came from: 1
    // the module's own file, 0 the common one, -1 neither (no file, or one
    // that gave no style).
    int32_t GetStyleSettingsSource() const noexcept { return styleSettingsSource; }

private:
    // The module's resource "ystyle", when it has one and the installed
    // style kind takes packs: a style of that pack with the definition's
    // settings merged into its root. No settings file is read for it.
    bool TakeBuiltInStyle(const YXMLItem* definition);
    // The settings into the module's style, or a style found or made for
    // them when it has none.
    void ApplyStyleSettings(const YXMLItem& settings);

    std::unique_ptr<YControl> contextControl;
    YStyleBase* style = nullptr;
    int32_t styleSettingsSource = -1;
};
