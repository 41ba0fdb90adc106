/*
 * Paints a colour button into a bitmap and feeds it colour texts, checking single pixels and the
 * packed value behind it. The value may live in the button or in a variable of the owner; texts
 * are rrggbb or rrggbbaa, while the packed form has alpha on top.
 */
#include "gui/dialogs/YColorButton.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/YHashedString.h"
#include "graphics/YPNGImage.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "io/xml/YXMLItem.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTestPaths.h"

namespace YColorButtonTestsDetail {

// Builds the element a description would hold and lets the button read it, so the text goes
// through the same parsing as a real description.
void Read(YColorButton& button, const char* color) {
    YXMLItem element(YString("colorselectbutton"));
    YVariant text;
    text.SetText(YString::FromUtf8(color));
    element.SetAttribute(YHashedString("color"), text);
    button.ReadAttributes(element);
}

} // namespace YColorButtonTestsDetail

using namespace YColorButtonTestsDetail;

// The outline inset 4 pixels in style colour 1, the swatch inset 5 in the
// colour's channels at that colour's alpha: alpha 0 still shows.
TEST(YColorButtonTests, PaintsTheInsetOutlineAndAnOpaqueSwatch) {
    YTestGUIFixture gui;
    YColorButton button(gui.module.GetContextControl(), YString("swatch"));
    button.size = {32, 16};
    button.SetColor(0x00C08040u);
    YBitmap shot(32, 16);
    // A background that is neither the outline nor the swatch colour shows which pixels the button
    // left alone, such as (3, 3).
    for (int32_t y = 0; y < 16; y++)
        for (int32_t x = 0; x < 32; x++) shot.At(x, y) = 0xFF102030u;
    YDrawerToYBitmap drawer(&shot);
    drawer.SetClipRect({0, 0, 31, 15});
    button.Paint(drawer);
    SaveBitmapAsPNG(shot, YString::FromUtf8(YTestScreenshotPath("ColorButton.png")));
    const uint32_t c = button.GetStyleColor(1);
    // The outline pixels are compared exactly below, which needs an opaque style colour: a
    // translucent one would mix with the background.
    ASSERT_EQ(c >> 24, 0xFFu);
    EXPECT_EQ(shot.At(3, 3), 0xFF102030u);
    // With 32 x 16 pixels and an inset of 4 the outline runs from 4 to 27 across and from 4 to 11
    // down; the swatch inside it spans 5 to 26 and 5 to 10.
    for (const YPoint p : {YPoint{4, 4}, YPoint{27, 4}, YPoint{4, 11}, YPoint{27, 11}, YPoint{15, 4}})
        EXPECT_EQ(shot.At(p.x, p.y), c) << p.x << "," << p.y;
    for (const YPoint p : {YPoint{5, 5}, YPoint{26, 10}, YPoint{15, 8}})
        EXPECT_EQ(shot.At(p.x, p.y), 0xFFC08040u) << p.x << "," << p.y;
}

TEST(YColorButtonTests, ColourTextsAndState) {
    YTestGUIFixture gui;
    uint32_t outside = 0xFF000000u;
    YColorButton button(gui.module.GetContextControl(), YString("swatch"), &outside);
    Read(button, "00ff00");
    EXPECT_EQ(outside, 0xFF00FF00u);
    Read(button, "ff000080");
    EXPECT_EQ(outside, 0x80FF0000u);
    EXPECT_TRUE(button.valueSet);
    YXMLItem state(YString("state"));
    ASSERT_TRUE(button.WriteWindowState(state));
    EXPECT_EQ(state.FindAttribute(YHashedString("color"))->GetValue().GetString().ToUtf8(), "ff000080");
    // Cleared first, so that the old colour can only come back from the saved state.
    outside = 0;
    button.RestoreWindowState(state);
    EXPECT_EQ(outside, 0x80FF0000u);
    YColorButton own(gui.module.GetContextControl(), YString("own"));
    EXPECT_EQ(own.GetColor(), 0xFFFFFFFFu);
    EXPECT_FALSE(own.valueSet);
}
