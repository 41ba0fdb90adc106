/*
 * Checks the colour picking field: a 256 x 256 area and a strip beside it that together cover hue,
 * saturation and value. The mode decides which component the strip shows, and the area takes the
 * other two. Both pictures are cached, so a test that sets the components directly calls the
 * update methods before it looks, whereas a mouse press refreshes them itself.
 */
#include "gui/dialogs/YColorField.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/YColor.h"
#include "graphics/YPNGImage.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YInputEvent.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTestPaths.h"

namespace YColorFieldTestsDetail {

// Gives the expected opaque colour for components that each run from 0 to 255, the hue included.
uint32_t HSV(int32_t h, int32_t s, int32_t v) {
    YColor c(0xFF000000u);
    c.FromHSV(uint8_t(h), uint8_t(s), uint8_t(v));
    return c.GetValue();
}

struct Field {
    YTestGUIFixture gui;
    YColorField field{gui.module.GetContextControl(), YString("field")};
    YBitmap shot{312, 256};
    Field() { field.size = {312, 256}; }
    // Starts from a grey background, so a pixel the control did not paint can be told from one it
    // did.
    void Paint() {
        for (int32_t y = 0; y < 256; y++)
            for (int32_t x = 0; x < 312; x++) shot.At(x, y) = 0xFF808080u;
        YDrawerToYBitmap drawer(&shot);
        drawer.SetClipRect({0, 0, 311, 255});
        field.Paint(drawer);
    }
    void Press(int32_t x, int32_t y) {
        YInputEvent event;
        event.Control = &field;
        event.Type = kLeftDown;
        event.X = x;
        event.Y = y;
        field.OnEvent(event);
    }
};

} // namespace YColorFieldTestsDetail

using namespace YColorFieldTestsDetail;

TEST(YColorFieldTests, StripAndAreaFollowTheMode) {
    Field f;
    f.field.hue = 40;
    f.field.saturation = 200;
    f.field.value = 150;
    struct Case {
        int32_t mode;
        // Strip row 255 - j and area pixel (x, y).
        int32_t j;
        uint32_t strip;
        int32_t x, y;
        uint32_t area;
    };
    // In mode 0 the area runs saturation across and value upwards: (10, 20) is saturation 10 and
    // value 255 - 20 = 235 at hue 40. Mode 1 puts hue across and value upwards, and mode 2 hue
    // across and saturation upwards. The strip shows hue at full strength in mode 0, but in the
    // others keeps the two remaining components of the field.
    for (const Case& c : std::vector<Case>{{0, 0, HSV(0, 255, 255), 10, 20, HSV(40, 10, 235)},
                                           {0, 255, HSV(255, 255, 255), 255, 0, HSV(40, 255, 255)},
                                           {1, 100, HSV(40, 100, 150), 30, 200, HSV(30, 200, 55)},
                                           {2, 70, HSV(40, 200, 70), 128, 255, HSV(128, 0, 150)}}) {
        f.field.mode = c.mode;
        f.field.UpdateStrip();
        f.field.UpdateArea();
        for (int32_t x : {0, 23}) EXPECT_EQ(f.field.GetStrip().At(x, 255 - c.j), c.strip) << c.mode;
        EXPECT_EQ(f.field.GetArea().At(c.x, c.y), c.area) << c.mode;
    }
}

// The marker is a circle of radius 4 at the colour's point, white on a dark
// pixel and black on a light one; the strip's marks are lines in colour 1.
TEST(YColorFieldTests, MarkerAndStripMarks) {
    Field f;
    f.field.saturation = 255;
    f.field.value = 40; // dark: a white marker
    f.field.hue = 100;
    f.field.UpdateStrip();
    f.field.UpdateArea();
    f.Paint();
    // The marker sits at (saturation, 255 - value), here 255 - 40 = 215. Its circle of radius 4
    // passes through x = 251 and y = 211, and (250, 200) lies outside it, so the plain area shows
    // there.
    EXPECT_EQ(f.field.GetMarker(), (YPoint{255, 215}));
    EXPECT_EQ(f.shot.At(251, 215), 0xFFFFFFFFu);
    EXPECT_EQ(f.shot.At(255, 211), 0xFFFFFFFFu);
    EXPECT_EQ(f.shot.At(250, 200), f.field.GetArea().At(250, 200));
    // The strip at x 272..295 and its marks at the hue's row.
    EXPECT_EQ(f.shot.At(280, 0), HSV(255, 255, 255));
    EXPECT_EQ(f.shot.At(266, 255 - 100), 0xFF000000u);
    EXPECT_EQ(f.shot.At(300, 255 - 100), 0xFF000000u);
    EXPECT_EQ(f.shot.At(266, 0), 0xFF808080u);

    f.field.value = 250; // light: a black marker
    f.field.saturation = 0;
    f.field.UpdateArea();
    f.Paint();
    SaveBitmapAsPNG(f.shot, YString::FromUtf8(YTestScreenshotPath("ColorField.png")));
    // The marker's centre is now (0, 5), so its left half falls outside the control and the
    // rightmost point of the circle, at x = 4, is checked.
    EXPECT_EQ(f.shot.At(4, 5), 0xFF000000u);
}

TEST(YColorFieldTests, PicksInTheAreaOrTheStrip) {
    Field f;
    // Rows count downwards and components upwards, so y = 55 gives value 255 - 55 = 200.
    f.Press(100, 55);
    EXPECT_EQ(f.field.saturation, 100);
    EXPECT_EQ(f.field.value, 200);
    f.Press(-20, 999); // held to the area
    EXPECT_EQ(f.field.saturation, 0);
    EXPECT_EQ(f.field.value, 0);
    // x = 264 is past the area's last column, 255, so the press goes to the strip and sets the hue
    // to 255 - 55 = 200. The area must be redrawn for that hue at once.
    f.Press(264, 55); // the strip's marks and strip
    EXPECT_EQ(f.field.hue, 200);
    EXPECT_EQ(f.field.GetArea().At(255, 0), HSV(200, 255, 255));
    f.field.mode = YColorField::kValueMode;
    f.Press(10, 5);
    EXPECT_EQ(f.field.hue, 10);
    EXPECT_EQ(f.field.saturation, 250);
    EXPECT_EQ(f.field.GetStrip().At(0, 0), HSV(10, 250, 255));
}
