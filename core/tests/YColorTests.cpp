/*
 * Checks YColor's conversions between a packed 0xAARRGGBB word and hex text, HSV bytes, HSV reals,
 * tints and category names. The tests loop over local tables and stream the input into the failure
 * message, so a failing row can be identified. Many expected words depend on truncated integer
 * arithmetic, so a changed divisor or rounding in YColor shows up here as a component that is off
 * by one.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/YColor.h"

namespace YColorTestsDetail {

struct HSV {
    int hue, saturation, value;
};

// The bytes are widened to int because streaming a uint8_t prints a character instead of a number.
HSV ToHSV(YColor color) {
    uint8_t h, s, v;
    color.ToHSV(h, s, v);
    return {h, s, v};
}

} // namespace YColorTestsDetail

using namespace YColorTestsDetail;

TEST(YColorTests, HexTextIsRedGreenBlueAlpha) {
    EXPECT_EQ(YColor(0xFF102030).ToHexText(), "102030FF");
    EXPECT_EQ(YColor(0x00ABCDEF).ToHexText(), "ABCDEF00");

    struct Case {
        const char* text;
        uint32_t word;
    };
    // The text holds alpha last, the word holds it first. Of these cases only the eight-character
    // ones supply alpha; the others get 0xFF. Reading stops at the first character that is no hex
    // digit, so "#1020304" is eight characters with value 0 and gives alpha 0, while "#102030"
    // gives opaque black.
    for (const Case& c :
         {Case{"102030", 0xFF102030}, Case{"102030FF", 0xFF102030}, Case{"10203080", 0x80102030},
          Case{"10203", 0xFF010203}, Case{"#102030", 0xFF000000}, Case{"#1020304", 0x00000000},
          Case{"", 0xFF000000}, Case{"aBcDeF", 0xFFABCDEF}, Case{"12 34", 0xFF000012},
          Case{"FFFFFFFFFFFFFFFFFF123456", 0xFF123456}})
        EXPECT_EQ(YColor::FromHexText(YString::Static(c.text)), YColor(c.word)) << c.text;
}

TEST(YColorTests, ToHSVUsesTruncatingIntegerHue) {
    struct Case {
        uint32_t word;
        HSV hsv;
    };
    // The expected hues fit a circle of 255 steps: 0x804020 gives (64 - 32) * 255 / (6 * 96) = 14.
    // A blue of 6 on full red gives -1, which ends up as 255, while a blue of 1 gives -1/6, which
    // truncates to 0.
    for (const Case& c : {Case{0xFFFF0000, {0, 255, 255}}, Case{0xFF00FF00, {85, 255, 255}},
                          Case{0xFF0000FF, {170, 255, 255}}, Case{0xFFFF0006, {255, 255, 255}},
                          Case{0xFFFF0001, {0, 255, 255}}, Case{0xFF808080, {0, 0, 128}},
                          Case{0x00000000, {0, 0, 0}}, Case{0xFF804020, {14, 191, 128}}}) {
        HSV hsv = ToHSV(YColor(c.word));
        EXPECT_EQ(hsv.hue, c.hsv.hue) << std::hex << c.word;
        EXPECT_EQ(hsv.saturation, c.hsv.saturation) << std::hex << c.word;
        EXPECT_EQ(hsv.value, c.hsv.value) << std::hex << c.word;
    }
}

TEST(YColorTests, FromHSVFillsTheSixSectorsAndKeepsAlpha) {
    struct Case {
        HSV hsv;
        uint32_t rgb;
    };
    // These values fit hue * 6 split at 256: 100 * 6 = 2 * 256 + 88, so sector 2 has blue at 88
    // (0x58). ToHSV's scale differs, so pure green, hue 85 there, comes back as 0x01FF00.
    for (const Case& c :
         {Case{{0, 255, 255}, 0xFF0000}, Case{{85, 255, 255}, 0x01FF00}, Case{{170, 255, 255}, 0x0003FF},
          Case{{43, 255, 255}, 0xFDFF00}, Case{{128, 255, 255}, 0x00FFFF}, Case{{213, 255, 255}, 0xFE00FF},
          Case{{100, 255, 255}, 0x00FF58}, Case{{250, 255, 255}, 0xFF0023}, Case{{0, 128, 200}, 0xC86363},
          Case{{0, 0, 77}, 0x4D4D4D}, Case{{200, 0, 0}, 0x000000}}) {
        YColor color(0x40123456);
        color.FromHSV(uint8_t(c.hsv.hue), uint8_t(c.hsv.saturation), uint8_t(c.hsv.value));
        EXPECT_EQ(color.GetValue(), 0x40000000 | c.rgb) << c.hsv.hue << " " << c.hsv.saturation;
    }
}

TEST(YColorTests, FromHSVRealRoundsAndIgnoresHuesOutsideTheCircle) {
    struct Case {
        float hue, saturation, value;
        uint32_t word;
    };
    const uint32_t unchanged = 0x80112233;
    // Hue 1.0 already lies outside the circle. The -0.05 row matters because -0.05 * 6 = -0.3
    // would truncate to sector 0 and pass for red.
    for (const Case& c : {Case{0.0f, 1.0f, 1.0f, 0x80FF0000}, Case{0.5f, 1.0f, 1.0f, 0x8000FFFF},
                          Case{0.25f, 0.5f, 1.0f, 0x80BFFF80}, Case{0.3f, 0.0f, 0.5f, 0x807F7F7F},
                          Case{1.0f, 1.0f, 1.0f, unchanged}, Case{-0.5f, 1.0f, 1.0f, unchanged},
                          Case{-0.05f, 1.0f, 1.0f, unchanged}}) {
        YColor color(unchanged);
        color.FromHSVReal(c.hue, c.saturation, c.value);
        EXPECT_EQ(color, YColor(c.word)) << c.hue << " " << c.saturation << " " << c.value;
    }
}

TEST(YColorTests, TintBlendsByTheTintAlphaAndKeepsOwnAlpha) {
    const YColor base(0x7F406080);
    YColor color = base;
    color.Tint(YColor(0x00FF0000), false, true, 0);
    EXPECT_EQ(color, base);

    color.Tint(YColor(0xFFFF0000), true, false, 0);
    EXPECT_EQ(color, YColor(0x7F800000)); // red at the colour's own value 0x80

    // Half alpha: the mean of the colour and the recoloured tint, truncated.
    color = base;
    // Green shows the truncation: 0x60 mixed with 0 gives 0x2F, not 0x30.
    color.Tint(YColor(0x80FF0000), true, false, 0);
    EXPECT_EQ(color, YColor(0x7F5F2F3F));
}

TEST(YColorTests, TintBrightnessModes) {
    // A grey 0x404040 tinted with an opaque colour of value vT keeps the
    // tint's saturation; the resulting value is the largest component.
    struct Case {
        int mode;
        uint32_t tint;
        int value;
    };
    // Mode 0 fits tint value + (own value - 128) / 2, as in 192 - 32 = 160. Mode 1 fits own value
    // + tint value - 128, and 64 + 16 - 128 is held at 0. Grey has saturation 0, so mode 2 leaves
    // 64.
    for (const Case& c : {Case{0, 0xFF400000, 32}, Case{0, 0xFFC00000, 160}, Case{1, 0xFFC00000, 128},
                          Case{1, 0xFF100000, 0}, Case{2, 0xFFFF0000, 64}, Case{7, 0xFFFF0000, 64}}) {
        YColor color(0x20404040);
        color.Tint(YColor(c.tint), true, true, c.mode);
        EXPECT_EQ(color.GetAlpha(), 0x20) << c.mode;
        EXPECT_EQ(int(color.GetRed()), c.value) << c.mode << " " << std::hex << c.tint;
    }
    // Mode 2 moves by the colour's own saturation: a saturated colour brightens.
    YColor saturated(0xFF800000);
    saturated.Tint(YColor(0xFFFF0000), true, true, 2);
    EXPECT_EQ(saturated.GetRed(), 0xFF);
}

TEST(YColorTests, CategoryNamesMatchWholeThenContained) {
    struct Case {
        const char* name;
        uint32_t word;
    };
    // The category word is sought inside the name, not the reverse, so "Dynamic" finds nothing
    // although "DYNAMICS" is known.
    for (const Case& c :
         {Case{"DYNAMICS", 0xFF7F5D00}, Case{"stereo", 0xFF007F7D}, Case{"Stereo Delay", 0xFF727F00},
          Case{"Room Reverb FX", 0xFF727F00}, Case{"Stomps FX", 0xFF7F5D00}, Case{"Stomps Main", 0xFF007F1B},
          Case{"Parametric eq", 0xFF007F1B}, Case{"Special FX", 0xFF7F0000}, Case{"Synthesis", 0xFF7F2A6E},
          Case{"Dynamic", YColor::kNoCategory}, Case{"", YColor::kNoCategory}})
        EXPECT_EQ(YColor::FromCategoryName(YString::Static(c.name)), YColor(c.word)) << c.name;
    // Whole names fold accents as well as case.
    EXPECT_EQ(YColor::FromCategoryName(YString(u"St\u00e9r\u00e9o")), YColor(0xFF007F7D));
}
