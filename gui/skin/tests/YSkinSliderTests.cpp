/*
 * Tests how a skin slider works out its size, orientation, handle place and value bar from XML
 * attributes and images. The bench registers a 20 x 10 handle and a 30 x 120 background, and its
 * Read builds a slider on a range of 0 to 1 and stores any thrown message. The tests then check
 * the slider's fields, its handle rectangle or the pixels it paints.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/YException.h"
#include "graphics/YFont.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindowsModule.h"
#include "gui/skin/YSkinSlider.h"
#include "gui/skin/tests/YSkinTestSupport.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace SkinSliderTests {

// A slider made by Read has the bench's panel as its parent, so the bench is declared before the
// sliders in each test and outlives them.
struct YSliderBench {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    YImageRegistry registry;
    std::unique_ptr<YControl> panel;
    YSliderBench() {
        YFont::InitializeLibrary();
        module.InitializeGUI();
        panel = std::make_unique<YControl>(module.GetContextControl(), YString("panel"));
        Add("handle", 20, 10, 0xFFFFFFFF);
        Add("bg", 30, 120, 0xFF404040);
    }
    void Add(const char* name, int32_t w, int32_t h, uint32_t colour) {
        auto entry = std::make_unique<YImageEntry>();
        entry->loaded = true;
        entry->bitmap.Create(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) entry->bitmap.At(x, y) = colour;
        // release() ends the unique_ptr's ownership: from here on the registry holds the entry and
        // this function must not delete it.
        registry.Set(YString::FromUtf8(name), entry.release());
    }
    // The slider read from the attributes, or the message it threw.
    std::unique_ptr<YSkinSlider> Read(std::initializer_list<std::pair<const char*, const char*>> attributes,
                                      std::string& error, double value = 0) {
        // The slider is returned even when ReadSkin threw, so a caller has to look at the error
        // before relying on its fields.
        auto slider = std::make_unique<YSkinSlider>(panel.get(), YString("s"),
                                                    new YValue(YValueCell<double>(value), 0, 1), true);
        YXMLItem parent;
        YXMLItem& element = parent.AddSubItem(YString("slider"));
        for (const auto& [k, v] : attributes) YSkinTest::SetText(element, k, v);
        // Cleared first, because callers reuse one string and an old message would look like a new
        // failure.
        error.clear();
        try {
            slider->ReadSkin(element, &registry);
        } catch (const YException& e) {
            error = e.GetMessage().ToUtf8();
        }
        return slider;
    }
};

} // namespace SkinSliderTests

using namespace SkinSliderTests;

TEST(YSkinSliderTests, SizeAndOrientationFromTheElementOrItsImages) {
    YSliderBench bench;
    // A size alone decides the orientation: 40 x 200 is vertical and 200 x 40 horizontal. Without
    // one, the images supply what they can: the handle gives its width of 20 to a vertical slider
    // and its height of 10 to a horizontal one, and a background gives both extents. The missing
    // length is an error when vertical, but when horizontal the width is simply 0.
    const struct {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> attributes;
        bool vertical;
        YPoint size;
        std::string error;
    } cases[] = {
        {"tall size", {{"size", "40,200"}}, true, {40, 200}, ""},
        {"wide size", {{"size", "200;40"}}, false, {200, 40}, ""},
        {"handle and height", {{"image", "handle"}, {"height", "100"}}, true, {20, 100}, ""},
        {"handle without height",
         {{"image", "handle"}},
         true,
         {},
         "Could not find required attribute (height)."},
        {"background", {{"image", "handle"}, {"imagebg", "bg"}}, true, {30, 120}, ""},
        {"horizontal without width", {{"image", "handle"}, {"vertical", "0"}}, false, {0, 10}, ""},
        {"nothing", {{"vertical", "1"}}, true, {}, "Slider requires size if there are no images."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto slider = bench.Read(c.attributes, error);
        EXPECT_EQ(error, c.error);
        if (!c.error.empty()) continue;
        EXPECT_EQ(slider->vertical, c.vertical);
        EXPECT_EQ(slider->size, c.size);
    }
}

TEST(YSkinSliderTests, TheHandleKeepsTheBorderFreeAndFollowsThePath) {
    YSliderBench bench;
    std::string error;
    // "border" counts only with a background or highlight image.
    auto plain = bench.Read({{"image", "handle"}, {"size", "20,100"}, {"border", "4"}}, error);
    EXPECT_EQ(plain->border, 0);
    // The handle is 10 high and 4 rows stay free at each end. At value 0 its top is 100 - 4 - 10 =
    // 86 and its last row 95, as the bottom edge is inclusive; at value 1 it covers rows 4 to 13.
    // Larger values therefore lie higher.
    for (const auto& [value, top, bottom] : {std::tuple{0.0, 86.0, 95.0}, {1.0, 4.0, 13.0}}) {
        auto slider = bench.Read(
            {{"image", "handle"}, {"imagebg", "bg"}, {"size", "20,100"}, {"border", "4"}}, error, value);
        ASSERT_EQ(error, "");
        const YRectF r = slider->GetHandleRect();
        EXPECT_DOUBLE_EQ(r.y1, top) << value;
        EXPECT_DOUBLE_EQ(r.y2, bottom) << value;
    }
    // The path points are places for the centre of the handle. Three points divide the range into
    // two halves, so 0.5 falls exactly on pos1 and 1.0 on pos2.
    for (const auto& [value, x, y] : {std::tuple{0.5, 50.0, 20.0}, {1.0, 90.0, 5.0}}) {
        auto slider = bench.Read(
            {{"image", "handle"}, {"size", "100,40"}, {"pos0", "10,30"}, {"pos1", "50,20"}, {"pos2", "90,5"}},
            error, value);
        const YRectF r = slider->GetHandleRect();
        // Adding half of the 20 x 10 handle turns its top left corner into its centre: at 0.5 the
        // corner is (40, 15) and the centre (50, 20).
        EXPECT_DOUBLE_EQ(r.x1 + 10, x) << value;
        EXPECT_DOUBLE_EQ(r.y1 + 5, y) << value;
    }
}

TEST(YSkinSliderTests, TheValueBarRisesFromTheBottom) {
    YSliderBench bench;
    std::string error;
    auto slider = bench.Read({{"size", "20,100"}, {"color", "FF0000"}}, error, 0.25);
    ASSERT_EQ(error, "");
    YBitmap target;
    target.Create(20, 100);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 20; ++x) target.At(x, y) = 0xFF000000;
    YDrawerToYBitmap drawer(&target);
    slider->Paint(drawer);
    // L = 99: the bar covers rows 99 - rint(0.25 x 99) = 74 to 99.
    EXPECT_EQ(target.At(10, 73) & 0xFFFFFF, 0u);
    EXPECT_EQ(target.At(10, 74) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(target.At(0, 99) & 0xFFFFFF, 0xFF0000u);
}
