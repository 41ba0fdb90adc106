/*
 * Moves a colour scheme between a style and a preset item, and paints its preview. Saving writes
 * the target's main colours and two flags as attributes; loading reads them back and hands them to
 * the target in one call. Both return false without a target, while the preview needs just the
 * item.
 */
#include "editor/presets/YColorSchemeClient.h"

#include "core/YHashedString.h"
#include "gui/style/YStyle.h"
#include "io/xml/YXMLItem.h"

namespace {

// One key per main colour, in index order; if kColorCount grows, entries without a name here would
// be null.
const char* const kMainColorKeys[YStyle::kColorCount] = {"MainColor0", "MainColor1", "MainColor2",
                                                         "MainColor3", "MainColor4"};

int32_t IntOf(const YXMLItem& item, const char* key, int32_t absent) {
    const YXMLAttribute* a = item.FindAttribute(YHashedString(key));
    return a ? int32_t(a->GetValue().GetInt()) : absent;
}

// Flags are stored as the integers 1 and 0, the form IntOf reads back.
void SetBool(YXMLItem& item, const char* key, bool on) {
    YVariant value;
    value.SetInt(on ? 1 : 0);
    item.SetAttribute(YHashedString(key), value);
}

} // namespace

bool YColorSchemeClient::SavePreset(YXMLItem& preset, int32_t presetCount, bool quiet, const YString& name) {
    // The base goes first; if it refuses, no colours or flags are written.
    if (!YPresetClient::SavePreset(preset, presetCount, quiet, name)) return false;
    return SaveScheme(preset);
}

bool YColorSchemeClient::LoadPreset(YXMLItem& preset) {
    return LoadScheme(preset);
}

bool YColorSchemeClient::SaveScheme(YXMLItem& preset) {
    if (!target) return false;
    for (int32_t i = 0; i < YStyle::kColorCount; ++i) {
        YVariant text;
        text.SetText(target->GetMainColorAsSet(i).ToHexText());
        preset.SetAttribute(YHashedString(kMainColorKeys[i]), text);
    }
    SetBool(preset, "InvertColors", target->InvertsColors());
    SetBool(preset, "EnableUpperCase", target->EnablesUpperCase());
    return true;
}

bool YColorSchemeClient::LoadScheme(const YXMLItem& preset) {
    if (!target) return false;
    target->TakeColorScheme(YStyle::ReadMainColors(preset), IntOf(preset, "InvertColors", 0) != 0,
                            IntOf(preset, "EnableUpperCase", 1) != 0);
    return true;
}

YBitmap YColorSchemeClient::PaintPreview(const YXMLItem& preset) {
    const auto colors = YStyle::ReadMainColors(preset);
    // Five cells of 24 pixels make 120 by 24. Dividing x by the cell width picks the colour: 0 to
    // 23 give 0, 24 gives 1, and 119 gives 4, the last index.
    YBitmap preview(YStyle::kColorCount * kPreviewWidth, kPreviewHeight);
    for (int32_t y = 0; y < kPreviewHeight; ++y)
        for (int32_t x = 0; x < YStyle::kColorCount * kPreviewWidth; ++x)
            preview.At(x, y) = colors[size_t(x / kPreviewWidth)].GetValue();
    return preview;
}
