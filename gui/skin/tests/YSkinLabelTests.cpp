/*
 * Checks that a skin label takes its text, size and shift from an XML element and paints them into
 * a software bitmap. One label and one element serve the whole test: attributes are added, changed
 * or removed, ReadSkin runs again, and a fresh black bitmap is painted. The ink boxes of two
 * paintings are compared with each other, so the test needs no glyph shapes or absolute positions.
 */
#include <gtest/gtest.h>

#include "core/YException.h"
#include "graphics/YFont.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindowsModule.h"
#include "gui/skin/YSkinLabel.h"
#include "gui/skin/tests/YSkinTestSupport.h"
#include "io/xml/YXMLItem.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace SkinLabelTests {

// The bounding box of the pixels that differ from black.
YRect Ink(const YBitmap& b) {
    // The box starts inverted, so the first lit pixel sets all four sides. With no lit pixel it
    // stays inverted, which the tests need IsEmpty to report as empty. The corners are inclusive:
    // a single pixel at (3, 5) gives 3, 5, 3, 5.
    YRect r{b.GetWidth(), b.GetHeight(), -1, -1};
    for (int32_t y = 0; y < b.GetHeight(); ++y)
        for (int32_t x = 0; x < b.GetWidth(); ++x)
            if (b.At(x, y) & 0xFFFFFF) {
                r.x1 = std::min(r.x1, x);
                r.y1 = std::min(r.y1, y);
                r.x2 = std::max(r.x2, x);
                r.y2 = std::max(r.y2, y);
            }
    return r;
}

YBitmap Black(int32_t w, int32_t h) {
    YBitmap b;
    b.Create(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) b.At(x, y) = 0xFF000000;
    return b;
}

} // namespace SkinLabelTests

using namespace SkinLabelTests;

TEST(YSkinLabelTests, TextSizeShiftAndTheRequiredSize) {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YFont::InitializeLibrary();
    YWindowsModule module;
    module.InitializeGUI();
    YControl panel(module.GetContextControl(), YString("panel"));
    YSkinLabel label(&panel, YString("title"));
    YXMLItem parent;
    YXMLItem& element = parent.AddSubItem(YString("text"));
    YSkinTest::SetText(element, "text", "gain");
    YSkinTest::SetText(element, "uppercase", "1");
    YSkinTest::SetText(element, "color", "FFFFFF");
    YSkinTest::SetText(element, "fontheight", "12");
    // Only the size is missing here. After the throw the same label must still be able to read the
    // completed element.
    EXPECT_THROW(label.ReadSkin(element), YException);
    YSkinTest::SetText(element, "size", "80,30");
    label.ReadSkin(element);
    EXPECT_EQ(label.text.ToUtf8(), "GAIN");
    EXPECT_EQ(label.size, (YPoint{80, 30}));

    YBitmap plain = Black(80, 30);
    YDrawerToYBitmap drawer(&plain);
    label.Paint(drawer);
    const YRect ink = Ink(plain);
    ASSERT_FALSE(ink.IsEmpty());
    // "fontshift" 2,-3 at scale 2 moves the text 4 right and 6 up.
    YSkinTest::SetText(element, "fontshift", "2,-3");
    label.ReadSkin(element);
    // Height 6 at scale 2 is meant to match the height 12 of the first painting, so that only the
    // shift separates the two ink boxes.
    label.imageScaleX = label.imageScaleY = 2;
    YSkinTest::SetText(element, "fontheight", "6");
    label.ReadSkin(element);
    YBitmap shifted = Black(80, 30);
    YDrawerToYBitmap shiftedDrawer(&shifted);
    label.Paint(shiftedDrawer);
    const YRect moved = Ink(shifted);
    EXPECT_EQ(moved.x1 - ink.x1, 4);
    EXPECT_EQ(moved.y1 - ink.y1, -6);

    // No text: nothing painted, the size stays.
    element.RemoveAttribute(YHashedString("text"));
    label.ReadSkin(element);
    YBitmap empty = Black(80, 30);
    YDrawerToYBitmap emptyDrawer(&empty);
    label.Paint(emptyDrawer);
    EXPECT_TRUE(Ink(empty).IsEmpty());
    EXPECT_EQ(label.size, (YPoint{80, 30}));
}
