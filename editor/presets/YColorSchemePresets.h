#pragma once
#include <cstdint>

#include "core/YString.h"
#include "gui/style/YColorSchemeSource.h"

class YXMLItem;

// The colour schemes of the styles as presets: scheme number n of a style
// is preset n (from 0, in index order) of the preset type "StyleSettings_"
// and the style name, in the user's preset folders.
// Threads: the GUI thread, or a host thread under the YWindows lock (style
// creation); each load reads the index on its own.
class YColorSchemePresets final : public YColorSchemeSource {
public:
    // Throws "Preset hasn't been found." for a number outside the index.
    void LoadScheme(const YString& presetType, int32_t index, YXMLItem& item) override;

    // The process's source: installed with YColorSchemeSource::Install.
    static YColorSchemePresets& Shared();
};
