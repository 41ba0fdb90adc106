#include <gtest/gtest.h>

#include "core/YLabelRef.h"
#include "graphics/YBitmap.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YEventStatic.h"
#include "testing/YTextStyleDrawer.h"

// A label control whose label is markup paints its styles, not the tags.
TEST(YRichTextCallersTests, AMarkupLabelControlPaintsThroughItsDocument) {
    YControl root(nullptr, YString::Static("root"));
    auto* label = new YLabel(&root, YString::Static("Label"), YString());
    YLabelRef markup(YString(), 24);
    YLabelContent::WritableOf(markup).SetRichText(YString::Static("<cred>red</cred> text"));
    label->SetLabel(markup);
    label->size = {120, 30};
    label->clientRect = {0, 0, 119, 29};
    YBitmap bitmap(120, 30);
    const uint32_t black = 0xFF000000u;
    bitmap.Fill(&black);
    YTextStyleDrawer drawer(&bitmap);
    label->Paint(drawer);
    int32_t red = 0, light = 0;
    for (int64_t i = 0; i < bitmap.GetPixelCount(); ++i) {
        red += bitmap.GetPixels()[i] == 0xFFFF0000u;
        // The rest of the text in the label's own colour.
        const uint32_t p = bitmap.GetPixels()[i];
        light += p != black && p != 0xFFFF0000u && (p & 0xFF) > 0x80;
    }
    EXPECT_GT(red, 5);
    EXPECT_GT(light, 5);
}
