/*
 * Reads numbers, colours and keywords from the attributes of a definition item, with the caller's
 * value standing in for an absent attribute. The four keyword readers share one routine and differ
 * in their word search and in the number they give for an unusable word.
 */
#include "gui/style/YStyleAttributes.h"

#include <algorithm>

#include "core/YKeywordTable.h"
#include "graphics/YDrawer.h"
#include "io/xml/YXMLItem.h"

namespace {

// The results 3 and 0 that the readers below give for unusable words match the positions of
// "Automatic" and "Full brightness" in these lists, so reordering a list means adjusting them too.
const char* const kInversionWords[] = {"Not inverted", "Inverted", "By the parent", "Automatic"};
YKeywordTable<4> inversionWords(kInversionWords);
const char* const kColorizeWords[] = {"Full brightness", "Linear brightness", "Brightness only saturated"};
YKeywordTable<3> colorizeWords(kColorizeWords);

template <typename Find>
int32_t ReadKeyword(const YXMLItem& item, const YHashedString& name, int32_t fallback, int32_t unknown,
                    Find find) {
    const YXMLAttribute* a = item.FindAttribute(name);
    if (!a) return fallback;
    const YString word = a->GetValue().GetString();
    if (word.IsEmpty()) return unknown;
    // A negative search result means the word was not found; it must not reach the caller as a
    // value.
    const int32_t found = find(word);
    return found < 0 ? unknown : found;
}

} // namespace

namespace YStyleAttributes {

int32_t ReadInt(const YXMLItem& item, const YHashedString& name, int32_t fallback) {
    const YXMLAttribute* a = item.FindAttribute(name);
    return a ? a->GetValue().GetInt() : fallback;
}

double ReadDouble(const YXMLItem& item, const YHashedString& name, double fallback) {
    const YXMLAttribute* a = item.FindAttribute(name);
    return a ? a->GetValue().GetDouble() : fallback;
}

YColor ReadColor(const YXMLItem& item, const YHashedString& name, YColor fallback) {
    const YXMLAttribute* a = item.FindAttribute(name);
    if (!a) return fallback;
    const YString text = a->GetValue().GetString();
    // An empty text counts as absent here, while the number readers convert whatever value is
    // present.
    return text.IsEmpty() ? fallback : YColor::FromHexText(text);
}

YColor InvertValue(YColor c) noexcept {
    const int32_t m = std::max({c.GetRed(), c.GetGreen(), c.GetBlue()});
    // Black has no hue to scale and would divide by zero below.
    if (m == 0) {
        c.SetRGB(255, 255, 255);
    } else {
        // No channel exceeds m, so each result stays within 0..255 - m. With 200, 100, 50, m is
        // 200 and the result 55, 27, 13; the division truncates, so inverting again gives 200, 98,
        // 47.
        c.SetRGB(uint8_t(c.GetRed() * (255 - m) / m), uint8_t(c.GetGreen() * (255 - m) / m),
                 uint8_t(c.GetBlue() * (255 - m) / m));
    }
    return c;
}

} // namespace YStyleAttributes

int32_t ReadGradientTypeAttribute(const YXMLItem& item, const YHashedString& name, int32_t fallback) {
    return ReadKeyword(item, name, fallback, 2, [](const YString& w) { return FindGradientType(w); });
}

int32_t ReadCornerTypeAttribute(const YXMLItem& item, const YHashedString& name, int32_t fallback) {
    return ReadKeyword(item, name, fallback, 1, [](const YString& w) { return FindFrameCornerType(w); });
}

int32_t ReadInversionAttribute(const YXMLItem& item, const YHashedString& name, int32_t fallback) {
    return ReadKeyword(item, name, fallback, 3, [](const YString& w) { return inversionWords.Find(w); });
}

int32_t ReadColorizeModeAttribute(const YXMLItem& item, const YHashedString& name, int32_t fallback) {
    return ReadKeyword(item, name, fallback, 0, [](const YString& w) { return colorizeWords.Find(w); });
}
