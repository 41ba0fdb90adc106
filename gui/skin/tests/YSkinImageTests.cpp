/*
 * Covers two skin controls painted into bitmaps: a plain picture, whose size comes from its image
 * and which fades when disabled, and a needle, which turns about a centre as its value changes.
 * Both are read from XML attributes under a panel that has no window. The needle's end point is
 * checked by geometry first, and then one pixel shows that the line is really drawn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/YException.h"
#include "graphics/YFont.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindowsModule.h"
#include "gui/skin/YSkinImage.h"
#include "gui/skin/tests/YSkinTestSupport.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

TEST(YSkinImageTests, ThePictureItsSizeAndItsDisabledStrength) {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YFont::InitializeLibrary();
    YWindowsModule module;
    module.InitializeGUI();
    YImageRegistry registry;
    auto entry = std::make_unique<YImageEntry>();
    entry->loaded = true;
    entry->bitmap.Create(16, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x) entry->bitmap.At(x, y) = 0xFFFFFFFF;
    registry.Set(YString("logo"), entry.release());
    YControl panel(module.GetContextControl(), YString("panel"));

    YSkinImage missing(&panel, YString("m"));
    YXMLItem parent;
    YXMLItem& element = parent.AddSubItem(YString("image"));
    YSkinTest::SetText(element, "image", "nothing");
    // A name that is not in the registry is no error here: the control just keeps an empty size.
    missing.ReadSkin(element, &registry);
    EXPECT_EQ(missing.size, (YPoint{0, 0}));

    YSkinImage picture(&panel, YString("p"));
    // Sets the attribute anew on the same element, so this read finds the registered image.
    YSkinTest::SetText(element, "image", "logo");
    picture.ReadSkin(element, &registry);
    ASSERT_EQ(picture.size, (YPoint{16, 8}));
    for (bool enabled : {true, false}) {
        picture.SetEnabled(enabled);
        YBitmap target;
        target.Create(16, 8);
        // Filled with black each time, because the disabled picture is blended with what lies
        // beneath it.
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 16; ++x) target.At(x, y) = 0xFF000000;
        YDrawerToYBitmap drawer(&target);
        picture.Paint(drawer);
        // Disabled: white at ((255 + 1) x 30) >> 8 = 30 over black.
        const uint32_t expected = enabled ? 0xFFFFFFu : 0x1E1E1Eu;
        // One byte is enough, as white over black gives a grey with equal channels. The tolerance
        // of 1 leaves room for rounding in the blend.
        EXPECT_NEAR(double(target.At(5, 5) & 0xFF), double(expected & 0xFF), 1) << enabled;
    }
}

TEST(YSkinImageTests, TheNeedleKeepsTheLengthOfItsMinVector) {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YFont::InitializeLibrary();
    YWindowsModule module;
    module.InitializeGUI();
    YControl panel(module.GetContextControl(), YString("panel"));
    YValue value(YValueCell<double>(0.5), 0, 1);
    YSkinShape needle(&panel, YString("n"), &value);
    needle.position = {0, 0};
    YXMLItem parent;
    YXMLItem& element = parent.AddSubItem(YString("needle"));
    YSkinTest::SetText(element, "center", "50,50");
    YSkinTest::SetText(element, "min", "10,90");
    YSkinTest::SetText(element, "max", "90,90");
    // The three points alone are not enough: the needle throws until it also has a size.
    EXPECT_THROW(needle.ReadSkin(element), YException);
    YSkinTest::SetText(element, "size", "120,120");
    YSkinTest::SetText(element, "linewidth", "0");
    needle.ReadSkin(element);
    EXPECT_EQ(needle.lineWidth, 0);
    YPointF end = needle.EndPoint();
    EXPECT_NEAR(end.x, 50, 1e-9);
    // The minimum lies at (-40, 40) from the centre, a length of 40 x sqrt(2), about 56.57.
    // Halfway to the maximum the needle points straight down, so it ends at (50, 106.57), below
    // the line that joins the two ends.
    EXPECT_NEAR(end.y, 50 + 40 * std::sqrt(2.0), 1e-9);
    // At 0 the end is the minimum point itself. The value stays there for the painting below.
    value.SetNormalized(0);
    end = needle.EndPoint();
    EXPECT_NEAR(end.x, 10, 1e-9);
    EXPECT_NEAR(end.y, 90, 1e-9);
    YSkinShape still(&panel, YString("s"), nullptr);
    still.ReadSkin(element);
    // Without a value the needle rests at its minimum.
    EXPECT_NEAR(still.EndPoint().x, 10, 1e-9);
    // Width 0 still draws a line of one pixel.
    YBitmap target;
    target.Create(120, 120);
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 120; ++x) target.At(x, y) = 0xFFFFFFFF;
    YDrawerToYBitmap drawer(&target);
    needle.Paint(drawer);
    // (30, 70) is the middle of the line from (50, 50) to (10, 90). Any colour but the white of
    // the background will do.
    EXPECT_NE(target.At(30, 70) & 0xFFFFFF, 0xFFFFFFu);
}
