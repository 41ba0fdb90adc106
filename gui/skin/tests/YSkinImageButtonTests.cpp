/*
 * Reads an image button from skin attributes and paints it into a bitmap to check its three
 * layers: the image, the highlight bar over it and the text on top. A first button without value
 * or image covers the default highlight colour. The layers use distinct colours, so any pixel
 * tells which layer it came from.
 */
#include <gtest/gtest.h>

#include <memory>

#include "graphics/YFont.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindowsModule.h"
#include "gui/skin/YSkinImageButton.h"
#include "gui/skin/tests/YSkinTestSupport.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

TEST(YSkinImageButtonTests, TheImageTheBarFromTheOriginAndTheText) {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YFont::InitializeLibrary();
    YWindowsModule module;
    module.InitializeGUI();
    YImageRegistry registry;
    auto entry = std::make_unique<YImageEntry>();
    entry->loaded = true;
    entry->bitmap.Create(60, 20);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 60; ++x) entry->bitmap.At(x, y) = 0xFF204060;
    registry.Set(YString("field"), entry.release());
    YControl panel(module.GetContextControl(), YString("panel"));

    {
        // "hl" without "hlcolor": the text colour at alpha 52, or "hlalpha".
        YSkinImageButton plain(&panel, YString("b"), nullptr, false);
        YXMLItem parent;
        YXMLItem& element = parent.AddSubItem(YString("units"));
        YSkinTest::SetText(element, "hl", "1");
        YSkinTest::SetText(element, "color", "FFFFFF");
        plain.ReadSkin(element, &registry);
        // 0x34 is 52, the default alpha, in front of the white of the text colour.
        EXPECT_EQ(plain.hlColor, 0x34FFFFFFu);
        // Neither an image nor a size was given, and the read accepts that with an empty size.
        EXPECT_EQ(plain.size, (YPoint{0, 0}));
        YSkinTest::SetText(element, "hlalpha", "255");
        // Reading the same element again replaces the earlier colour: alpha 255 gives 0xFF in the
        // top byte.
        plain.ReadSkin(element, &registry);
        EXPECT_EQ(plain.hlColor, 0xFFFFFFFFu);
    }

    auto* value = new YValue(YValueCell<double>(0.5), 0, 1);
    YSkinImageButton button(&panel, YString("gain"), value, true);
    YXMLItem parent;
    YXMLItem& element = parent.AddSubItem(YString("units"));
    YSkinTest::SetText(element, "image", "field");
    YSkinTest::SetText(element, "hl", "1");
    YSkinTest::SetText(element, "hlcolor", "FF0000");
    YSkinTest::SetText(element, "color", "FFFFFF");
    YSkinTest::SetText(element, "fontheight", "10");
    button.ReadSkin(element, &registry);
    ASSERT_EQ(button.size, (YPoint{60, 20}));
    YBitmap target;
    target.Create(60, 20);
    YDrawerToYBitmap drawer(&target);
    // The target is not filled first, since the image is as large as the target and covers it.
    button.Paint(drawer);
    // The bar runs from the origin 0 to nearest(0.5 x 59) = 30; the text
    // sits in the middle, clear of the top and bottom rows.
    for (int32_t y : {0, 1, 18, 19}) {
        EXPECT_EQ(target.At(0, y) & 0xFFFFFF, 0xFF0000u) << y;
        // Columns 30 and 31 are the two sides of the bar's end: 0.5 x 59 = 29.5 rounds up to 30,
        // which still belongs to the bar.
        EXPECT_EQ(target.At(30, y) & 0xFFFFFF, 0xFF0000u) << y;
        EXPECT_EQ(target.At(31, y) & 0xFFFFFF, 0x204060u) << y;
        EXPECT_EQ(target.At(59, y) & 0xFFFFFF, 0x204060u) << y;
    }
    int32_t text = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 60; ++x) {
            const uint32_t c = target.At(x, y) & 0xFFFFFF;
            // Counts what is neither bar nor image, which leaves the text with its smoothed edges.
            text += c != 0xFF0000 && c != 0x204060;
        }
    EXPECT_GT(text, 20);
}
