/*
 * Tests an order control that shows items in a permuted sequence, with the items given either as
 * text or as frames of an image strip. The bench supplies a GUI module, a parent panel and a
 * registered strip, and its Read turns a list of attributes into an XML element and a thrown
 * message into a string. The tests first check which item lists are accepted, then paint the
 * control and compare the colour at each place with the item that the permutation puts there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/YColor.h"
#include "core/YException.h"
#include "graphics/YFont.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindowsModule.h"
#include "gui/skin/YSkinOrder.h"
#include "gui/skin/tests/YSkinTestSupport.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace SkinOrderTests {

// One opaque colour for each strip frame, all different, so that a painted pixel tells which item
// lies under it.
constexpr uint32_t kItemColours[4] = {0xFF800000, 0xFF008000, 0xFF000080, 0xFF808000};

// The members depend on those above them: the user folders use the temporary folder, and the panel
// hangs on the module's context control. Reverse destruction therefore removes the panel first and
// the folder last.
struct YOrderBench {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    YImageRegistry registry;
    std::unique_ptr<YControl> panel;
    YOrderBench() {
        YFont::InitializeLibrary();
        module.InitializeGUI();
        panel = std::make_unique<YControl>(module.GetContextControl(), YString("panel"));
        auto entry = std::make_unique<YImageEntry>();
        entry->loaded = true;
        entry->bitmap.Create(20, 80);
        // Four frames of 20 rows lie one above the other: row 45 gives 45 / 20 = 2, the third
        // colour.
        for (int32_t y = 0; y < 80; ++y)
            for (int32_t x = 0; x < 20; ++x) entry->bitmap.At(x, y) = kItemColours[y / 20];
        registry.Set(YString("stages"), entry.release());
    }
    // Returns the exception's message, or an empty string on success. The XML tree is local, so it
    // no longer exists when the caller arranges or paints the control.
    std::string Read(YSkinOrder& order,
                     std::initializer_list<std::pair<const char*, const char*>> attributes) {
        YXMLItem parent;
        YXMLItem& element = parent.AddSubItem(YString("order"));
        for (const auto& [k, v] : attributes) YSkinTest::SetText(element, k, v);
        try {
            order.ReadSkin(element, &registry);
        } catch (const YException& e) {
            return e.GetMessage().ToUtf8();
        }
        return {};
    }
};

} // namespace SkinOrderTests

using namespace SkinOrderTests;

TEST(YSkinOrderTests, ItemsTheirColoursAndTheirCounts) {
    YOrderBench bench;
    const std::string unusable = "Unusable number of items for order control.";
    const struct {
        std::initializer_list<std::pair<const char*, const char*>> attributes;
        std::string error;
        int32_t items;
    } cases[] = {
        {{{"size", "90,20"}, {"items", "Low;Mid;High"}}, "", 3},
        {{{"size", "90,20"}, {"items", "A^B;C"}}, "", 2},
        {{{"size", "90,20"}, {"items", "One"}}, unusable, 0},
        {{{"size", "90,20"}, {"items", "1;2;3;4;5;6;7;8;9;10;11;12;13"}}, unusable, 0},
        {{{"size", "90,20"}, {"items", "A;B;C"}, {"itemcolors", "FF0000;00FF00"}},
         "Incorrect number of item colors for order control.",
         0},
        {{{"size", "80,20"}, {"image", "stages"}, {"count", "4"}}, "", 4},
        // A strip of one item, or none, cannot be ordered.
        {{{"size", "80,20"}, {"image", "stages"}, {"count", "1"}}, unusable, 0},
        {{{"size", "80,20"}, {"image", "stages"}, {"count", "0"}}, unusable, 0},
        {{{"size", "80,20"}, {"image", "stages"}, {"count", "13"}}, unusable, 0},
        {{{"items", "A;B"}}, "Could not find required attribute (size).", 0},
    };
    // A new control for each case is needed because a control that already has items keeps them on
    // a later reading. A refused reading must leave the item count at 0. In "A^B;C" only the
    // semicolon separates items, hence 2.
    for (const auto& c : cases) {
        YSkinOrder order(bench.panel.get(), YString("order"), nullptr);
        EXPECT_EQ(bench.Read(order, c.attributes), c.error);
        EXPECT_EQ(order.GetItemCount(), c.items);
    }
}

TEST(YSkinOrderTests, TheStripFollowsTheOrderFromAnyStoredIndex) {
    YOrderBench bench;
    YValue value(YValueCell<double>(1.0), 0, 1);
    YSkinOrder order(bench.panel.get(), YString("order"), &value);
    ASSERT_EQ(bench.Read(order, {{"size", "80,20"}, {"image", "stages"}, {"count", "4"}}), "");
    // The largest index, far beyond 4!: only its value modulo 24 counts.
    const int32_t* positions = order.Permutation().order;
    std::vector<int32_t> seen(positions, positions + 4);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3}));
    // The target takes its dimensions from the control, so the layout has to be finished before
    // the bitmap is created.
    order.Clear(YControlFlag::GrowToMinimal);
    order.Arrange();
    YBitmap target;
    target.Create(order.size.x, order.size.y);
    YDrawerToYBitmap drawer(&target);
    order.Paint(drawer);
    for (int32_t p = 0; p < 4; ++p) {
        const YRect r = order.GetItemRect(p);
        ASSERT_FALSE(r.IsEmpty());
        // The frame is stretched over the item: filtering may move a channel
        // by a step or two.
        const uint32_t got = target.At((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2),
                       want = kItemColours[positions[p]];
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(double((got >> shift) & 0xFF), double((want >> shift) & 0xFF), 3) << p;
    }
    // A second reading keeps the items and the order.
    const std::vector<int32_t> before(positions, positions + 4);
    ASSERT_EQ(bench.Read(order, {{"size", "80,20"}, {"image", "stages"}, {"count", "2"}}), "");
    EXPECT_EQ(order.GetItemCount(), 4);
    EXPECT_EQ(std::vector<int32_t>(positions, positions + 4), before);
}

TEST(YSkinOrderTests, DefaultColoursStepTheHue) {
    YOrderBench bench;
    YSkinOrder order(bench.panel.get(), YString("order"), nullptr);
    // Both alphas are 255 so that the black beneath takes no part in the colours compared below.
    ASSERT_EQ(
        bench.Read(
            order,
            {{"size", "90,20"}, {"items", "Low;Mid;High"}, {"bgalpha", "255"}, {"bgalphaselected", "255"}}),
        "");
    order.Clear(YControlFlag::GrowToMinimal);
    order.Arrange();
    YBitmap target;
    target.Create(order.size.x, order.size.y);
    for (int32_t y = 0; y < order.size.y; ++y)
        for (int32_t x = 0; x < order.size.x; ++x) target.At(x, y) = 0xFF000000;
    YDrawerToYBitmap drawer(&target);
    order.Paint(drawer);
    const int32_t* positions = order.Permutation().order;
    for (int32_t p = 0; p < 3; ++p) {
        YColor expected(0xFF000000u);
        // The hue depends on the item, not on the place where it is shown: items 0, 1 and 2 have
        // hues 255, 208 and 161.
        expected.FromHSV(uint8_t(255 - 47 * positions[p]), 128, 128);
        const YRect r = order.GetItemRect(p);
        // The sample is taken at mid-width, two rows below the item's top edge, where the plain
        // background colour is expected.
        const uint32_t got = target.At((r.x1 + r.x2) / 2, r.y1 + 2);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(double((got >> shift) & 0xFF), double((expected.GetValue() >> shift) & 0xFF), 1) << p;
    }
}
