#pragma once
#include <cstdint>

#include "core/YString.h"
#include "graphics/YFont.h"

class YDrawer;
class YFormatter;
class YXMLItem;
class YControl;

// An integer pair of the skinned controls' attributes ("12,34" or "12;34").
struct YSkinPair {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const YSkinPair&) const = default;
};

// How a skinned control shows a text: its font, colour, placement and the
// edits of the display text, read from the control's element (and an
// optional "font..." template beside it).
// Threads: the GUI thread.
class YSkinTextFormat {
public:
    YSkinTextFormat() = default;
    YSkinTextFormat(const YSkinTextFormat&) = delete;
    YSkinTextFormat& operator=(const YSkinTextFormat&) = delete;

    // Every field from the element, else its template, else the default;
    // bad values never fail (unreadable numbers are 0).
    void ReadSkin(YXMLItem& element);
    // 30, the parent's "disabledalpha", then the item's own.
    static int32_t ReadDisabledAlpha(const YXMLItem& item);
    // Makes the font match the record at a GUI scale. A face that is missing
    // falls back to the pack's face, then to the first system font; it never
    // throws, and the font may stay without a face when the system has none.
    void PrepareFont(double sx, double sy) noexcept;
    // The painted form of a display text.
    YString FormatText(const YString& text) const;
    // The text over the control's area by the painting rule of every
    // skinned control (the colour's alpha lowered while disabled).
    void PaintText(YDrawer& drawer, const YControl& control, const YString& text, double sx, double sy);

    // The face the pack embeds, tried when the named one is missing.
    static constexpr const char* kPackFace = "Roboto";

    bool spaceIsNewLine = false;
    bool upperCase = false;
    bool removeUnits = false;
    bool removeDecimals = false;
    YString spaceChars{YString::Static(" ")};
    YString fontName{YString::Static(kPackFace)};
    double fontHeight = 20.0;
    double fontWidth = 0.0;
    bool fontBold = false;
    bool fontItalic = false;
    double letterSpacing = 0.0;
    int32_t verticalShift = 0;
    int32_t verticalSpace = 0;
    uint32_t color = 0xFF000000;
    uint8_t layout = 9;
    YSkinPair textShift;
    uint8_t disabledAlpha = 30;
    double preparedScaleX = 0, preparedScaleY = 0;
    YFont font;
};

// A colour attribute: RRGGBBAA for eight characters, else RRGGBB opaque;
// digits are read up to the first other character.
uint32_t ParseSkinColor(const YString& text) noexcept;
// A pair "a,b" or "a;b"; a missing second number is 0, an unreadable first
// gives 0, 0.
YSkinPair ParseSkinPair(const YString& text) noexcept;
uint32_t ReadColorAttribute(const YXMLItem& element, const char* name, uint32_t defaultColor);
YSkinPair ReadPairAttribute(const YXMLItem& element, const char* name, YSkinPair defaultPair);
// Inserts the pair as "x,y" as the formatter's next text argument.
YFormatter& AddPointArgument(YFormatter& formatter, YSkinPair pair);
