#pragma once
#include <cstdint>
#include <vector>

#include "core/YHashedString.h"
#include "graphics/YBitmap.h"
#include "graphics/YPNGImage.h"
#include "gui/style/YStylePackWriter.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"

// Small style packs for the style's tests, written the way the build writes
// the built-in pack: a definition with fonts of an installed face, the
// check-box icons and a knob whose strip holds solid frames.
namespace YSmallStylePacks {

enum class Kind {
    kComplete,
    // No "controlcheckbox" section: the definition lacks required icons.
    kWithoutControlCheckBox,
    // The knob's strip is wider than high: not one whole square frame.
    kStripWiderThanHigh,
    // No "display" section: displays fall back to the control set.
    kWithoutDisplay,
};

inline void SetText(YXMLItem& item, const char* key, const char* text) {
    YVariant v;
    v.SetText(YString::FromUtf8(text));
    item.SetAttribute(YHashedString(key), v);
}

// A PNG strip of frames of side pixels, frame i filled with grey 40 * (i + 1).
inline std::vector<uint8_t> Strip(int32_t width, int32_t height, int32_t side) {
    YBitmap strip;
    strip.Create(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t grey = uint32_t(40 * (y / side + 1)) & 0xFF;
            strip.At(x, y) = 0xFF000000u | grey << 16 | grey << 8 | grey;
        }
    YMemoryStream png;
    WritePNGImage(strip, png);
    return std::vector<uint8_t>(png.GetData(), png.GetData() + png.GetSize());
}

inline void Write(Kind kind, YStream& out) {
    YXMLItem root;
    root.SetName(YString("style"));
    YXMLItem& fonts = root.AddSubItem(YString("fonts"));
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"}) {
        YXMLItem& font = fonts.AddSubItem(YString::FromUtf8(name));
        SetText(font, "height", "10");
        SetText(font.AddSubItem(YString("face")), "name", "DejaVu Sans");
    }
    if (kind != Kind::kWithoutControlCheckBox) {
        YXMLItem& icons = root.AddSubItem(YString("controlcheckbox"));
        SetText(icons, "iconon", "ccbon");
        SetText(icons, "iconoff", "ccboff");
        SetText(icons, "icongrayed", "ccbgrayed");
    }
    SetText(root.AddSubItem(YString("control")).AddSubItem(YString("image")), "color", "808080");
    if (kind != Kind::kWithoutDisplay)
        SetText(root.AddSubItem(YString("display")).AddSubItem(YString("image")), "color", "404040");
    YXMLItem& knob = root.AddSubItem(YString("knob"));
    SetText(knob, "enabled", "1");
    SetText(knob.AddSubItem(YString("image")).AddSubItem(YString("normal")).AddSubItem(YString("image")),
            "id", "knob");
    YStylePackWriter writer(root);
    const std::vector<uint8_t> strip = kind == Kind::kStripWiderThanHigh ? Strip(20, 8, 8) : Strip(8, 40, 8);
    writer.Add(YString("knob"), strip.data(), int64_t(strip.size()), false);
    const uint8_t mask[] = {'M', 'A', 'S', 'K', 2, 0, 0, 0, 2,   0, 0, 0,
                            0,   0,   0,   0,   0, 0, 0, 0, 255, 0, 0, 255};
    for (const char* name : {"ccbon", "ccboff", "ccbgrayed"})
        writer.Add(YString::FromUtf8(name), mask, int64_t(sizeof mask), true);
    writer.Write(out);
}

} // namespace YSmallStylePacks
