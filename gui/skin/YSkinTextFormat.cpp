/*
 * Turns a skin element's attributes into a text style, edits display texts by that style and
 * paints them over a control. Reading fills the plain fields only; the font object is made later,
 * by the first paint that needs it. PaintText first has PrepareFont match the font to the scale,
 * then works out colour and rectangle and draws. It draws the text as given, so a caller who wants
 * the style's edits runs FormatText beforehand. Malformed numbers, colours and pairs turn into
 * fixed values instead of errors.
 */
#include "gui/skin/YSkinTextFormat.h"

#include <cmath>
#include <string>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YHashedString.h"
#include "graphics/YDrawer.h"
#include "gui/core/YControl.h"
#include "io/xml/YXMLItem.h"

namespace YSkinTextFormatDetail {

// An optional '-' then digits, stopping at the first other character;
// false when no digit starts the text.
bool SkinReadInteger(std::string_view text, size_t& at, int32_t& value) {
    // Work on a copy of the position: on failure neither the caller's position nor its value has
    // changed.
    size_t i = at;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    int64_t v = 0;
    // Digits beyond the limit are still consumed, so the position ends after the whole number, but
    // they no longer add to it. That keeps the 64-bit value from overflowing: "99999999999" stops
    // growing at 9999999999 and is then cut to 2147483647. The negative limit is therefore
    // -2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (v < 0x7FFFFFFF) v = v * 10 + (text[i] - '0');
    if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
    value = int32_t(negative ? -v : v);
    at = i;
    return true;
}

// Text after the number is ignored, so "12px" gives 12, while a leading space or '+' gives 0.
int32_t SkinParseInteger(const YString& text) {
    const std::string t = text.ToUtf8();
    size_t at = 0;
    int32_t value = 0;
    return SkinReadInteger(t, at, value) ? value : 0;
}

// ASCII letters only and independent of the locale; the bytes of other UTF-8 characters pass
// unchanged.
char SkinLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool SkinEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (SkinLower(a[i]) != SkinLower(b[i])) return false;
    return true;
}

// The value of an attribute from the element, else the template, else null.
struct YSkinAttributeSource {
    // Holds a reference and a pointer, so it must not outlive the two elements. The template may
    // be null.
    const YXMLItem& element;
    const YXMLItem* templateItem;

    const YVariant* Own(const char* name) const {
        const YXMLAttribute* a = element.FindAttribute(YHashedString(name));
        return a ? &a->GetValue() : nullptr;
    }
    const YVariant* Template(const char* name) const {
        if (!templateItem) return nullptr;
        const YXMLAttribute* a = templateItem->FindAttribute(YHashedString(name));
        return a ? &a->GetValue() : nullptr;
    }
    // An attribute that is present decides, even if it reads as 0; the fallback counts only when
    // both places lack it. The element's value is converted by the variant, the template's is
    // parsed from its text.
    bool Flag(const char* name, bool fallback) const {
        if (const YVariant* v = Own(name)) return uint8_t(v->GetInt()) != 0;
        if (const YVariant* v = Template(name)) return uint8_t(SkinParseInteger(v->GetString())) != 0;
        return fallback;
    }
    int32_t Integer(const char* name, int32_t fallback) const {
        if (const YVariant* v = Own(name)) return v->GetInt();
        if (const YVariant* v = Template(name)) return SkinParseInteger(v->GetString());
        return fallback;
    }
    double Real(const char* name, double fallback) const {
        if (const YVariant* v = Own(name)) return v->GetDouble();
        if (const YVariant* v = Template(name)) return v->GetString().ToReal();
        return fallback;
    }
    const YVariant* Text(const char* name) const {
        if (const YVariant* v = Own(name)) return v;
        return Template(name);
    }
};

// The template is a sibling of the element: "fonttemplate" with the value 2 looks for a neighbour
// named "font2", ignoring ASCII case. The first match wins. An element without a parent has no
// template.
const YXMLItem* SkinFindTemplate(const YXMLItem& element) {
    const YXMLAttribute* a = element.FindAttribute(YHashedString("fonttemplate"));
    const YXMLItem* parent = element.GetParent();
    if (!a || !parent) return nullptr;
    const std::string wanted = "font" + a->GetValue().GetString().ToUtf8();
    for (const YXMLItem* item = parent->GetFirstSubItem(); item; item = item->GetNext())
        if (SkinEqualNoCase(item->GetName().ToUtf8(), wanted)) return item;
    return nullptr;
}

// The search goes on behind the inserted text, so the loop ends even if the replacement contains
// the pattern. Matches that share a character are not both replaced: with " # " to " ", "A # # B"
// becomes "A # B".
void SkinReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace YSkinTextFormatDetail

using namespace YSkinTextFormatDetail;

// A failed conversion gives 0, which is fully transparent, whereas text without a leading hex
// digit gives opaque black unless it has eight characters.
uint32_t ParseSkinColor(const YString& text) noexcept {
    std::string t;
    try {
        t = text.ToUtf8();
    } catch (...) {
        return 0;
    }
    uint32_t digits = 0;
    for (char c : t) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (SkinLower(c) >= 'a' && SkinLower(c) <= 'f')
            d = SkinLower(c) - 'a' + 10;
        if (d < 0) break;
        // For "FF000080" this collects 0xFF000080; the eight-character case below moves the last
        // pair to the top, giving 0x80FF0000. In longer texts the earliest digits are shifted out.
        digits = (digits << 4) | uint32_t(d);
    }
    // Eight characters are RRGGBBAA; any other length RRGGBB, opaque.
    if (t.size() == 8) return (digits >> 8) | (digits << 24);
    return 0xFF000000u | (digits & 0xFFFFFFu);
}

YSkinPair ParseSkinPair(const YString& text) noexcept {
    std::string t;
    try {
        t = text.ToUtf8();
    } catch (...) {
        return {};
    }
    YSkinPair pair;
    size_t at = 0;
    if (!SkinReadInteger(t, at, pair.x)) return {};
    if (at < t.size() && (t[at] == ',' || t[at] == ';')) {
        ++at;
        // Spaces are not skipped, so "12, 34" gives 12, 0.
        if (!SkinReadInteger(t, at, pair.y)) pair.y = 0;
    }
    return pair;
}

// The default stands in for a missing attribute only; one that is present but unreadable goes
// through the parser's own rules.
uint32_t ReadColorAttribute(const YXMLItem& element, const char* name, uint32_t defaultColor) {
    const YXMLAttribute* a = element.FindAttribute(YHashedString(name));
    return a ? ParseSkinColor(a->GetValue().GetString()) : defaultColor;
}

YSkinPair ReadPairAttribute(const YXMLItem& element, const char* name, YSkinPair defaultPair) {
    const YXMLAttribute* a = element.FindAttribute(YHashedString(name));
    return a ? ParseSkinPair(a->GetValue().GetString()) : defaultPair;
}

YFormatter& AddPointArgument(YFormatter& formatter, YSkinPair pair) {
    YString text = YString::FromInteger(pair.x);
    text.Append(YString::Static(","));
    text.Append(YString::FromInteger(pair.y));
    return formatter.AddText(text);
}

// The later read wins, so the item overrides its parent. The result is not limited to a range
// here; both callers store it in eight bits.
int32_t YSkinTextFormat::ReadDisabledAlpha(const YXMLItem& item) {
    int32_t alpha = 30;
    const YHashedString key("disabledalpha");
    if (const YXMLItem* parent = item.GetParent())
        if (const YXMLAttribute* a = parent->FindAttribute(key)) alpha = a->GetValue().GetInt();
    if (const YXMLAttribute* a = item.FindAttribute(key)) alpha = a->GetValue().GetInt();
    return alpha;
}

// Fields missing from both sources are set back to their defaults, so a second read keeps no style
// value of the first.
void YSkinTextFormat::ReadSkin(YXMLItem& element) {
    const YXMLItem* templateItem = SkinFindTemplate(element);
    const YSkinAttributeSource source{element, templateItem};
    spaceIsNewLine = source.Flag("spaceisnewline", false);
    upperCase = source.Flag("uppercase", false);
    removeUnits = source.Flag("removeunits", false);
    removeDecimals = source.Flag("removedecimals", false);
    if (const YVariant* v = source.Text("spacechars"))
        spaceChars = v->GetString();
    else
        spaceChars = YString::Static(" ");
    if (const YVariant* v = source.Text("font"))
        fontName = v->GetString();
    else
        fontName = YString::Static(kPackFace);
    fontHeight = source.Real("fontheight", 20.0);
    fontWidth = source.Real("fontwidth", 0.0);
    fontBold = source.Flag("fontbold", false);
    fontItalic = source.Flag("fontitalic", false);
    letterSpacing = source.Real("fontspacebetweenchars", 0.0);
    verticalShift = source.Integer("fontverticalshift", 0);
    verticalSpace = source.Integer("fontverticalspace", 0);
    color = 0xFF000000u;
    if (const YVariant* v = source.Text("color")) color = ParseSkinColor(v->GetString());
    // An unknown keyword leaves 9, the same as no attribute.
    layout = 9;
    if (const YVariant* v = source.Text("fontlayout")) {
        const std::string keyword = v->GetString().ToUtf8();
        if (SkinEqualNoCase(keyword, "left"))
            layout = 8;
        else if (SkinEqualNoCase(keyword, "right"))
            layout = 10;
    }
    textShift = {};
    if (const YVariant* v = source.Text("fontshift")) textShift = ParseSkinPair(v->GetString());
    // With a template, its own attribute is the one that overrides the parent's.
    disabledAlpha = uint8_t(ReadDisabledAlpha(templateItem ? *templateItem : element));
}

void YSkinTextFormat::PrepareFont(double sx, double sy) noexcept {
    // Choosing a face is costly, so it is repeated only when the scale changes or no face has been
    // found yet; without a face, each call tries again.
    if (!font.HasFace() || std::abs(sx - preparedScaleX) >= 1e-10 || std::abs(sy - preparedScaleY) >= 1e-10) {
        preparedScaleX = sx;
        preparedScaleY = sy;
        YFontDescription description;
        description.bold = fontBold;
        description.italic = fontItalic;
        description.acceptOtherStyle = true;
        description.height = fontHeight * sy;
        description.width = fontWidth * sx;
        // The named face, then the pack's, then whatever the system has
        // first: a missing face must not stop the control's paint.
        std::vector<YString> families{fontName, YString::Static(kPackFace)};
        // A failed font scan only costs the last candidate; the two named families are still
        // tried.
        try {
            YFont::EnsureFontsScanned();
            const auto& fonts = YFont::GetSystemFonts();
            if (!fonts.empty()) families.push_back(fonts.front()->face);
        } catch (...) {
        }
        // The first family that yields a face ends the search, and one that throws counts as
        // missing. This keeps the noexcept promise.
        for (const YString& family : families) {
            description.family = family;
            try {
                font.SetDescription(description);
                if (font.HasFace()) break;
            } catch (...) {
            }
        }
    }
    // Set on every call, outside the scale check. Letter spacing is stored in 64ths: 1.5 at a
    // scale of 2 gives 192.
    font.letterSpacing = int32_t(std::lround(float(sx) * float(letterSpacing) * 64.0f));
    font.verticalShift = int32_t(std::lround(verticalShift * sy));
    font.verticalSpace = int32_t(std::lround(verticalSpace * sy));
}

// The order of the edits matters: a space turned into a line break is no longer found as a space
// by the later steps. With both removals on, "12.50 dB" becomes "12.50" and then "12"; with only
// the decimals removed it becomes "12 dB".
YString YSkinTextFormat::FormatText(const YString& text) const {
    std::string t = text.ToUtf8();
    SkinReplaceAll(t, " # ", " ");
    for (char& c : t)
        if (c == '^') c = '\n';
    if (upperCase)
        for (char& c : t)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (spaceIsNewLine) {
        const std::string chars = spaceChars.ToUtf8();
        for (char set : chars)
            for (char& c : t)
                if (c == set) c = '\n';
    }
    if (removeUnits) {
        const size_t space = t.find(' ');
        if (space != std::string::npos) t.erase(space);
    }
    if (removeDecimals) {
        const size_t point = t.find('.');
        if (point != std::string::npos) {
            const size_t space = t.find(' ', point);
            // Cuts from the point up to the next space, or to the end when none follows, so a unit
            // behind a space survives.
            t.erase(point, space == std::string::npos ? std::string::npos : space - point);
        }
    }
    return YString::FromUtf8(t);
}

void YSkinTextFormat::PaintText(YDrawer& drawer, const YControl& control, const YString& text, double sx,
                                double sy) {
    PrepareFont(sx, sy);
    uint32_t colour = color;
    if (!control.IsEffectivelyEnabled()) {
        // Adding 1 lets a full alpha of 255 yield exactly disabledAlpha: 256 * 30 >> 8 is 30, and
        // an alpha of 128 gives 15.
        const uint32_t a = (((colour >> 24) + 1) * disabledAlpha) >> 8;
        colour = (colour & 0xFFFFFFu) | (a << 24);
    }
    if (!(colour >> 24) || !font.HasFace()) return;
    const int32_t dx = int32_t(std::lround(textShift.x * sx)), dy = int32_t(std::lround(textShift.y * sy));
    // Edges are inclusive, hence the -1. The shift moves the whole rectangle without shrinking it,
    // so the text may reach past the control's edge.
    YRect r{dx, dy, control.size.x - 1 + dx, control.size.y - 1 + dy};
    drawer.AlignedTextOut(font, r, text, layout, colour, YMixingMode::AlphaBlend);
}
