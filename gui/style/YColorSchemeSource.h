#pragma once
#include <cstdint>

#include "core/YString.h"

class YXMLItem;

// Where a style's colour schemes come from: presets of the type
// "StyleSettings_" followed by the style name. The preset library implements
// it and installs its source at start-up; without one every scheme counts
// as missing.
// Threads: the GUI thread, or a host thread under the YWindows lock (style
// creation); Install before any style applies settings.
class YColorSchemeSource {
public:
    virtual ~YColorSchemeSource();

    // Loads scheme number index (from 0) of the preset type into item;
    // throws YException (such as "Preset hasn't been found.") when there is
    // none.
    virtual void LoadScheme(const YString& presetType, int32_t index, YXMLItem& item) = 0;

    // The source of the process (not owned; null removes it).
    static void Install(YColorSchemeSource* source) noexcept;
    static YColorSchemeSource* Installed() noexcept;
    // "StyleSettings_" and the style name, "Neon" for an empty name.
    static YString PresetTypeOf(const YString& styleName);
};
