#pragma once
#include <cstdint>
#include <functional>

#include "core/YString.h"
#include "graphics/YGeometry.h"
#include "gui/style/YStyleColorChange.h"
#include "gui/style/YStyleElement.h"

class YControl;
class YDrawer;
class YFont;
class YStyle;
class YXMLItem;

// The look of a knob or rotator: face (bound to the value as a strip of
// frames, turned or as an arc), centre face, pointer, arc, background and
// value button, with the geometry and the fonts and colours of its texts.
struct YStyleKnobElement {
    bool enabled = false;
    YStyleElement face;
    YStyleElement centerFace;
    YStyleElement selector;
    YStyleElement arc;
    YStyleElement background;
    YStyleElement valueButton;
    double baseAngle = 0.7853981633974483;
    double selectorRatio = 0.5;
    int32_t valueButtonOffsetX = 0;
    int32_t valueButtonOffsetY = 0;
    bool hasCenterFace = false;
    bool hasArc = false;
    bool hasBackground = false;
    bool valueButtonEnabled = false;
    bool pointerEnabled = false;
    bool multiImage = false;
    bool centerText = true;
    bool upperCaseName = true;
    // The value and origin of the knob being painted.
    double currentValue = 0;
    double origin = 0;
    int32_t labelFont = 1;
    int32_t unitsFont = 0;
    YStyleColorChange labelColorChange;
    YStyleColorChange unitsColorChange;
    uint8_t valueAlpha = 255;
    int32_t valueLightness = 0;

    void Clear();
    void Read(YXMLItem& item, YStyle& style, bool rotator);
    // The knob into the control's rectangle; the texts into its content.
    void Paint(YStyle& style, YDrawer& drawer, YControl& control, uint8_t flags);
    // The face's nominal size scaled to the instance: the first image's
    // width (a strip of square frames) over its oversampling.
    int32_t GetKnobSize(const YStyle& style) const noexcept;
    // The heights of the caption band above the dial and the value band
    // below it: the height of each text in its font (fontOf gives the
    // control's font of an index, measured in its text's case), 0 for none.
    YPoint TextBands(YControl& control, const std::function<YFont*(int32_t index)>& fontOf,
                     const YString& caption, const YString& valueText) const;

    // While it lives, the control's text follows the style's upper-casing
    // only when it allowed it and the text may: the name when upper-case
    // name is set, a value text never.
    class TextCase {
    public:
        TextCase(YControl& control, bool allowed);
        ~TextCase();
        TextCase(const TextCase&) = delete;
        TextCase& operator=(const TextCase&) = delete;

    private:
        YControl& control;
        bool was;
    };
};

// A font attribute: the index of the name among the style's font and colour
// names; "normal", an empty text or an unknown name 0; a colour name (8 to
// 12, for which the style has no font) is held to font 0.
int32_t ReadFontIndexAttribute(const YXMLItem& item, const char* name, int32_t fallback);

// The first image and every further oversampled one taken down to their
// nominal size, so that the state paints at its oversampling of 1.
void ReduceOversampling(YStyleStateImage& state);
