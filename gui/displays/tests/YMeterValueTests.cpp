/*
 * Checks two sides of YMeterValue: the static adjustment of a colour to its background, and an
 * instance's way through Store and ApplyStyle. The second test is one sequence in which later
 * steps rely on earlier ones: values written to an XML item are read into a second object, which
 * then fills a style.
 */
#include <gtest/gtest.h>

#include "gui/displays/YMeterValue.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

TEST(YMeterValueTests, ColoursMeetTheBackgroundsBrightness) {
    struct Case {
        uint32_t colour, background, adjusted;
    };
    // In the second case the background's brightest channel is 200, so 150 becomes 200 and the
    // others scale alike, cut down to whole numbers: 50 * 200 / 150 gives 66 (0x42), 100 gives 133
    // (0x85). Alpha 0x80 stays.
    const Case cases[] = {
        // A bright background: the brightest channel becomes its 200.
        {0xFF640000u, 0xFFC8C8C8u, 0xFFC80000u},
        {0x80326496u, 0xFF00C800u, 0x804285C8u},
        // A dark one: the colour's brightest, at most 128.
        {0xFFFF8000u, 0xFF202020u, 0xFF804000u},
        {0xFF402010u, 0xFF000000u, 0xFF402010u},
        // Black takes the target in every channel.
        {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YMeterValue::AdjustToBackground(c.colour, c.background), c.adjusted)
            << std::hex << c.colour;
}

TEST(YMeterValueTests, StoreWritesOnlyWhatDiffersAndStyleFollowsTheMeters) {
    YMeterValue value(YString::FromUtf8("Level"));
    YXMLItem item(YString::FromUtf8("Value"));
    YXMLStore writing{YXMLStore::kWriting, &item};
    value.Store(writing);
    EXPECT_EQ(item.GetAttributeCount(), 0);
    value.shown = false;
    value.alpha = 0.25;
    value.hasColour = true;
    value.colour = 0xFF102030u;
    value.Store(writing);
    YMeterValue read(YString::FromUtf8("Level"));
    read.hasColour = true;
    YXMLStore reading{0, &item};
    read.Store(reading);
    EXPECT_FALSE(read.shown);
    EXPECT_DOUBLE_EQ(read.alpha, 0.25);
    EXPECT_EQ(read.colour, 0xFF102030u);

    YMeterValueStyle style;
    // Differs from the 0.25 that read holds, so an unwanted overwrite would show.
    style.alpha = 9;
    read.ApplyStyle(style, false, nullptr);
    EXPECT_FALSE(style.active);
    EXPECT_EQ(style.alpha, 9) << "meters off: only active changes";
    read.shown = true;
    read.markRadius = 3;
    read.ApplyStyle(style, true, nullptr);
    EXPECT_TRUE(style.active);
    EXPECT_DOUBLE_EQ(style.alpha, 0.25);
    EXPECT_TRUE(style.marks);
    EXPECT_EQ(style.colour, 0xFF102030u);
}
