/*
 * Checks that the vector editor turns whatever it is given into a direction of length one or zero,
 * and that it draws that direction. Values enter by four routes: the XML attribute, SetVector, a
 * restored window state and mouse clicks. The result is read from the editor, or from the caller's
 * own array when the editor is linked to one. No window is opened; events go straight to OnEvent
 * and painting goes into a bitmap.
 */
#include "gui/dialogs/YVectorEditor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/YHashedString.h"
#include "graphics/YPNGImage.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YInputEvent.h"
#include "io/xml/YXMLItem.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTestPaths.h"

namespace YVectorEditorTestsDetail {

// The gui fixture comes first because the editor is built from its module.
struct Editor {
    YTestGUIFixture gui;
    YVectorEditor editor{gui.module.GetContextControl(), YString("vector")};
    Editor() { editor.size = {64, 64}; }
    // Takes the same path as a layout file: the text is stored in the "value" attribute and the
    // editor parses it itself.
    void Read(const char* value) {
        YXMLItem element(YString("vector2deditor"));
        YVariant text;
        text.SetText(YString::FromUtf8(value));
        element.SetAttribute(YHashedString("value"), text);
        editor.ReadAttributes(element);
    }
    void Press(int32_t x, int32_t y) {
        YInputEvent event;
        event.Control = &editor;
        event.Type = kLeftDown;
        event.X = x;
        event.Y = y;
        editor.OnEvent(event);
    }
};

} // namespace YVectorEditorTestsDetail

using namespace YVectorEditorTestsDetail;

TEST(YVectorEditorTests, ValueTextsAndHostileValues) {
    struct Case {
        const char* value;
        double x, y;
    };
    // (3, 4) has length 5 and becomes (0.6, 0.8); a comma and a semicolon both separate. 1e400
    // does not fit a double, and the whole pair then gives (0, 0), although the 1 is valid. For
    // 3e200 the square would overflow, so the length cannot come from a plain sum of squares.
    for (const Case& c : std::vector<Case>{{"3,4", 0.6, 0.8},
                                           {"3;4", 0.6, 0.8},
                                           {"-5, 0", -1.0, 0.0},
                                           {"0,0", 0.0, 0.0},
                                           {"1e400,1", 0.0, 0.0},
                                           // A square beyond a double's range still gives a direction.
                                           {"3e200,-4e200", 0.6, -0.8},
                                           {"garbage", 0.0, 0.0}}) {
        Editor e;
        e.Read(c.value);
        EXPECT_NEAR(e.editor.GetX(), c.x, 1e-12) << c.value;
        EXPECT_NEAR(e.editor.GetY(), c.y, 1e-12) << c.value;
    }
    // A pair equal to the stored one within 1e-10 is not normalised again.
    double outside[2] = {3.0, 4.0};
    YTestGUIFixture gui;
    // Linked to the caller's array, the editor writes its results there. The constructor leaves
    // (3, 4) as it is, which is why the next call can show that a nearly equal pair is ignored:
    // normalising would have made the 4 into 0.8.
    YVectorEditor linked(gui.module.GetContextControl(), YString("linked"), outside);
    linked.SetVector(3.0, 4.0 + 1e-12);
    EXPECT_EQ(outside[1], 4.0);
    linked.SetVector(0.0, 2.0);
    EXPECT_EQ(outside[1], 1.0);
    linked.SetVector(std::numeric_limits<double>::quiet_NaN(), 1.0);
    EXPECT_EQ(outside[0], 0.0);
    // Stored state: restored through the same guard.
    YXMLItem state(YString("state"));
    ASSERT_TRUE(linked.WriteWindowState(state));
    YVariant broken;
    broken.SetDouble(std::numeric_limits<double>::infinity());
    // Replaces the x just written with infinity and leaves y alone. Restoring must still end at
    // (0, 1).
    state.SetAttribute(YHashedString("x"), broken);
    linked.RestoreWindowState(state);
    EXPECT_EQ(outside[0], 0.0);
    EXPECT_EQ(outside[1], 1.0);
}

TEST(YVectorEditorTests, HelpEntryHoldsTheNameAndTheSentenceApart) {
    Editor e;
    YXMLItem help(YString("help"));
    e.editor.GetHelpEntry(help);
    EXPECT_EQ(help.GetAttributeText(YHashedString("controlname"), YString()).ToUtf8(), "Vector editor");
    EXPECT_EQ(help.GetAttributeText(YHashedString("control"), YString()).ToUtf8(),
              "Vector editor is a simple control used to specify a 2D vector.");
}

TEST(YVectorEditorTests, ClicksPointTheLineAndPaintDrawsIt) {
    Editor e;
    // The centre of a 64 pixel square is (31, 31), and y grows downwards. This click is 29 pixels
    // straight below it, so dividing by the length gives exactly (0, 1).
    e.Press(31, 60);
    EXPECT_EQ(e.editor.GetX(), 0.0);
    EXPECT_EQ(e.editor.GetY(), 1.0);
    e.Press(50, 31);
    EXPECT_EQ(e.editor.GetX(), 1.0);
    EXPECT_EQ(e.editor.GetY(), 0.0);
    // A click on the centre has no direction and gives zero instead of dividing by a zero length.
    e.Press(31, 31);
    EXPECT_EQ(e.editor.GetX(), 0.0);
    // Points right again, so that the painted line runs along row 31.
    e.Press(50, 31);

    YBitmap shot(64, 64);
    for (int32_t y = 0; y < 64; y++)
        for (int32_t x = 0; x < 64; x++) shot.At(x, y) = 0xFFFFFFFFu;
    YDrawerToYBitmap drawer(&shot);
    drawer.SetClipRect({0, 0, 63, 63});
    e.editor.Paint(drawer);
    SaveBitmapAsPNG(shot, YString::FromUtf8(YTestScreenshotPath("VectorEditor.png")));
    // The line in colour 1 (opaque black) from the centre (31, 31) to R = 32.
    for (int32_t x : {35, 45, 60}) EXPECT_EQ(shot.At(x, 31), 0xFF000000u) << x;
    // The centre dot and the circle blend black at alpha 120 over white.
    const uint32_t blended = shot.At(31, 28);
    EXPECT_NE(blended, 0xFFFFFFFFu);
    EXPECT_NE(blended, 0xFF000000u);
    // About 30 pixels from the centre, just within the circle: the inside is not filled.
    EXPECT_EQ(shot.At(10, 10), 0xFFFFFFFFu);
}
