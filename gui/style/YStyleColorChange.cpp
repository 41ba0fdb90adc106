/*
 * Reads how strongly a style's main colours and a control's colorize colour tint a drawn colour,
 * and applies those tints. Read fills the amounts and modes from prefixed attributes; ApplyToColor
 * and Colorize then use them, both turning an amount into the alpha of the tint colour through
 * TintOf.
 */
#include "gui/style/YStyleColorChange.h"

#include <algorithm>
#include <string>

#include "core/YHashedString.h"
#include "gui/style/YStyle.h"
#include "gui/style/YStyleAttributes.h"
#include "io/xml/YXMLItem.h"

namespace {

YHashedString Key(const char* prefix, const std::string& keyword) {
    YHashedString key;
    key.Assign(YString::FromUtf8((std::string(prefix) + keyword).c_str()));
    return key;
}

// The fifth amount is left out: 0, 80, 200, 0, 255 gives 200.
int32_t LargestOfFour(const std::array<uint8_t, YStyleColorChange::kMainColorCount>& amounts) {
    return *std::max_element(amounts.begin(), amounts.begin() + 4);
}

} // namespace

void YStyleColorChange::Read(YStyleColorChange& target, const YXMLItem& item,
                             const YStyleColorChange& defaults, const char* prefix) {
    using YStyleAttributes::ReadInt;
    // Working on a copy lets target and defaults be the same object, and target stays unchanged if
    // a read throws.
    YStyleColorChange read = defaults;
    for (int32_t i = 0; i < kMainColorCount; ++i) {
        const std::string digit = std::to_string(i);
        // The cast keeps the low 8 bits, so 256 is stored as 0.
        read.mainAmounts[i] =
            uint8_t(ReadInt(item, Key(prefix, "changecolortomain" + digit), defaults.mainAmounts[i]));
        read.rectangleAmounts[i] = uint8_t(
            ReadInt(item, Key(prefix, "changerectcolortomain" + digit), defaults.rectangleAmounts[i]));
    }
    // The colorize amount is not inherited from defaults: when absent or negative it follows the
    // main amounts just read.
    read.colorizeAmount = ReadInt(item, Key(prefix, "changecolorbycolorize"), -1);
    if (read.colorizeAmount < 0) read.colorizeAmount = LargestOfFour(read.mainAmounts);
    read.rectangleColorizeAmount = ReadInt(item, Key(prefix, "changerectcolorbycolorize"), -1);
    if (read.rectangleColorizeAmount < 0) read.rectangleColorizeAmount = LargestOfFour(read.rectangleAmounts);
    read.tintSaturation =
        uint8_t(ReadInt(item, Key(prefix, "colorizewithsaturation"), defaults.tintSaturation));
    read.colorizeSaturation = read.tintSaturation;
    // A nonzero flag makes the colorize tint use the opposite saturation setting of the main
    // colour tints: 0 becomes 1, anything else 0.
    if (ReadInt(item, Key(prefix, "colorizewithsaturation2"), 0) != 0)
        read.colorizeSaturation = read.colorizeSaturation ? 0 : 1;
    read.brightness = uint8_t(ReadInt(item, Key(prefix, "colorizewithbrightness"), defaults.brightness));
    read.algorithm =
        ReadColorizeModeAttribute(item, Key(prefix, "colorizationalgorithm"), defaults.algorithm);
    target = read;
}

YColor YStyleColorChange::TintOf(YColor c, int32_t amount) noexcept {
    // Adding 1 lets an opaque colour keep the exact amount: alpha 255 with 128 gives 128, alpha
    // 127 with 200 gives 100. The result never exceeds 255, so the shift cannot lose bits.
    const uint32_t a = ((uint32_t(c.GetAlpha()) + 1) * uint32_t(amount & 255)) >> 8;
    return YColor((c.GetValue() & 0x00FFFFFFu) | a << 24);
}

YColor YStyleColorChange::ApplyToColor(YColor c, const YStyle& style, bool rectangle) const {
    const auto& amounts = rectangle ? rectangleAmounts : mainAmounts;
    // Order matters, as each tint works on the result of the one before.
    for (int32_t i = 0; i < kMainColorCount; ++i)
        if (amounts[i] != 0)
            c.Tint(TintOf(style.GetMainColor(i), amounts[i]), tintSaturation, brightness, algorithm);
    return c;
}

YColor YStyleColorChange::Colorize(YColor c, YColor colorize, int32_t amount) const {
    // TintOf sees just the low 8 bits, so an amount of 256 leaves the colour as it is, like zero
    // or a negative one.
    if (colorize.GetAlpha() == 0 || (amount & 255) == 0 || amount <= 0) return c;
    c.Tint(TintOf(colorize, amount), colorizeSaturation, brightness, algorithm);
    return c;
}
