#pragma once
#include <cstdint>

#include "graphics/YBitmap.h"
#include "presets/YPresetClient.h"

class YStyle;
class YXMLItem;

// The preset client of a style's colour schemes: a scheme is the style's
// five main colours and its two flags. Its target is the style a style
// configuration window edits.
// Threads: the GUI thread.
class YColorSchemeClient : public YPresetClient {
public:
    // The preview cell of a scheme in the preset lists.
    static constexpr int32_t kPreviewWidth = 24, kPreviewHeight = 24;

    // Null until the window sets it: nothing is saved or loaded.
    YStyle* target = nullptr;

    bool SavePreset(YXMLItem& preset, int32_t presetCount, bool quiet, const YString& name) override;
    bool LoadPreset(YXMLItem& preset) override;

    // The target's as-set main colours ("MainColor0".."MainColor4", eight
    // digits) and its two flags; nothing else.
    bool SaveScheme(YXMLItem& preset);
    // The item's main colours (greys for missing keys) into both colour
    // sets of the target; "InvertColors" 0 and "EnableUpperCase" 1 when
    // absent.
    bool LoadScheme(const YXMLItem& preset);
    // Five stripes of a preview cell each, left to right in the order of
    // the item's main colours.
    static YBitmap PaintPreview(const YXMLItem& preset);
};
