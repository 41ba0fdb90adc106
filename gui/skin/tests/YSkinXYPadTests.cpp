/*
 * Paints skinned XY pads into bitmaps and reads the pixels back to check where the handle lies and
 * how lines and points are drawn. The bench sets up the GUI, a panel and two square handle images,
 * and makes pads by passing attributes through ReadSkin and then placing them by hand. Painting
 * changes the pad: the insets behind GetPadRect are zero until the first Paint, so the tests ask
 * for the area only after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <memory>

#include "core/YException.h"
#include "graphics/YFont.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindowsModule.h"
#include "gui/skin/YSkinXYPad.h"
#include "gui/skin/tests/YSkinTestSupport.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace SkinXYPadTests {

// Both are without alpha, so painted pixels are masked with 0xFFFFFF before they are compared. The
// background has to match the "colorbg" text that Make writes.
constexpr uint32_t kPadBackground = 0x102030, kPadHandle = 0xFF0000;

// The member order matters: the user folders are built on the temporary folder, and the panel,
// declared last, is destroyed first, while the registry and the module still exist.
struct YPadBench {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    YImageRegistry registry;
    std::unique_ptr<YControl> panel;
    YPadBench() {
        YFont::InitializeLibrary();
        module.InitializeGUI();
        panel = std::make_unique<YControl>(module.GetContextControl(), YString("panel"));
        panel->size = {200, 200};
        AddHandle("h20", 20);
        AddHandle("h40", 40);
    }
    void AddHandle(const char* name, int32_t side) {
        auto entry = std::make_unique<YImageEntry>();
        // Marked as loaded by hand, since the bitmap is filled here and not read from an image
        // file.
        entry->loaded = true;
        entry->bitmap.Create(side, side);
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x) entry->bitmap.At(x, y) = 0xFF000000u | kPadHandle;
        registry.Set(YString::FromUtf8(name), entry.release());
    }
    // A pad of 100 x 100 with the values at the top left of its area.
    YSkinXYPad* Make(std::initializer_list<std::pair<const char*, const char*>> attributes,
                     int32_t points = 4) {
        auto* pad = new YSkinXYPad(panel.get(), YString("pad"), new YValue(YValueCell<double>(0), 0, 1),
                                   new YValue(YValueCell<double>(1), 0, 1), true, true);
        // The count is set before the skin is read, and a "circle" attribute then decides over the
        // shape the count gives: three points with "circle" 0 make a square pad.
        pad->SetPointCount(points);
        YXMLItem parent;
        YXMLItem& element = parent.AddSubItem(YString("xypad"));
        YSkinTest::SetText(element, "size", "100,100");
        YSkinTest::SetText(element, "colorbg", "102030");
        for (const auto& [k, v] : attributes) YSkinTest::SetText(element, k, v);
        pad->ReadSkin(element, &registry);
        pad->position = {0, 0};
        // No layout runs here, so the rectangle is set directly. Its ends are inclusive: a size of
        // 100 gives 0 to 99.
        pad->clientRect = {0, 0, pad->size.x - 1, pad->size.y - 1};
        return pad;
    }
};

// The handle's painted box: the first and last rows and columns of its
// colour.
YRect HandleBox(const YBitmap& b) {
    // Starts inside out, so the first matching pixel sets all four sides. Without a match it stays
    // that way and equals no expected box.
    YRect r{b.GetWidth(), b.GetHeight(), -1, -1};
    for (int32_t y = 0; y < b.GetHeight(); ++y)
        for (int32_t x = 0; x < b.GetWidth(); ++x)
            if ((b.At(x, y) & 0xFFFFFF) == kPadHandle) {
                r.x1 = std::min(r.x1, x);
                r.y1 = std::min(r.y1, y);
                r.x2 = std::max(r.x2, x);
                r.y2 = std::max(r.y2, y);
            }
    return r;
}

} // namespace SkinXYPadTests

using namespace SkinXYPadTests;

TEST(YSkinXYPadTests, TheHandleStaysInsideByTheBorderAndHalfItsSize) {
    YPadBench bench;
    struct Case {
        const char* name;
        // The list refers to an array that lives as long as the cases declared below; a copy of a
        // Case kept beyond them would point to nothing.
        std::initializer_list<std::pair<const char*, const char*>> attributes;
        YSkinPair inset;
        YRect handle;
    };
    // The inset is the border plus half the handle: 5 + 20 / 2 = 15, and the image then covers 15
    // - 10 = 5 to 24. A "handlesize" of 10 lowers the inset to 5 + 5 = 10, but the image is still
    // painted 40 wide, from 10 - 20 = -10 to 29. With "resize" 0.5 the image is 10 wide, so the
    // inset is 5 and the box 0 to 9.
    const Case cases[] = {
        {"border and the image's size", {{"image", "h20"}, {"border", "5,5"}}, {15, 15}, {5, 5, 24, 24}},
        {"handlesize smaller than the image",
         {{"image", "h40"}, {"border", "5,5"}, {"handlesize", "10"}},
         {10, 10},
         {-10, -10, 29, 29}},
        {"resize halves image and inset", {{"image", "h20"}, {"resize", "0.5"}}, {5, 5}, {0, 0, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YSkinXYPad* pad = bench.Make(c.attributes);
        EXPECT_EQ(pad->padInset, (YSkinPair{0, 0}));
        YBitmap target;
        target.Create(100, 100);
        YDrawerToYBitmap drawer(&target);
        pad->Paint(drawer);
        EXPECT_EQ(pad->padInset, c.inset);
        EXPECT_EQ(pad->GetPadRect(), (YRect{c.inset.x, c.inset.y, 99 - c.inset.x, 99 - c.inset.y}));
        // The handle is centred on the area's corner; the first paint
        // placed it by the insets it had then, the second by the new ones.
        target.Create(100, 100);
        YDrawerToYBitmap again(&target);
        pad->Paint(again);
        // The bitmap shows nothing left of or above 0, so a box that begins at -10 is found from
        // 0.
        const YRect expected{std::max(0, c.handle.x1), std::max(0, c.handle.y1), c.handle.x2, c.handle.y2};
        EXPECT_EQ(HandleBox(target), expected);
        EXPECT_EQ(target.At(99, 99) & 0xFFFFFF, kPadBackground);
        delete pad;
    }
}

TEST(YSkinXYPadTests, PointCountsCircleAndMissingAttributes) {
    YPadBench bench;
    const auto round = [](const YSkinXYPad* p) { return (p->modeFlags & YXYPad::kCircular) != 0; };
    YSkinXYPad* square = bench.Make({{"image", "h20"}}, 4);
    EXPECT_FALSE(round(square));
    EXPECT_EQ(square->GetPointCount(), 4);
    square->SetPointCount(4);
    EXPECT_FALSE(round(square));
    // Other counts than four, here three and five, make the pad round unless "circle" says
    // otherwise. These pads are not deleted here; they go with the panel.
    EXPECT_TRUE(round(bench.Make({{"image", "h20"}}, 3)));
    EXPECT_TRUE(round(bench.Make({{"image", "h20"}}, 5)));
    EXPECT_FALSE(round(bench.Make({{"image", "h20"}, {"circle", "0"}}, 3)));
    EXPECT_TRUE(round(bench.Make({{"image", "h20"}, {"circle", "1"}}, 4)));

    // Returns the text of the exception that ReadSkin throws for the given attributes. It is
    // caught inside so that the pad is deleted on this path too.
    const auto message = [&](std::initializer_list<std::pair<const char*, const char*>> attributes) {
        auto* pad = new YSkinXYPad(bench.panel.get(), YString("pad"), nullptr, nullptr, false, false);
        YXMLItem parent;
        YXMLItem& element = parent.AddSubItem(YString("xypad"));
        for (const auto& [k, v] : attributes) YSkinTest::SetText(element, k, v);
        try {
            pad->ReadSkin(element, &bench.registry);
        } catch (const YException& e) {
            delete pad;
            return e.GetMessage();
        }
        delete pad;
        return YString();
    };
    EXPECT_EQ(message({{"size", "100,100"}}), YString("No images are available for an XY pad."));
    EXPECT_EQ(message({{"image", "h20"}}), YString("Could not find required attribute (size)."));
}

TEST(YSkinXYPadTests, ARoundPadPaintsItsLinesOnlyWhenAsked) {
    YPadBench bench;
    const auto lines = [&](const char* paint) {
        YSkinXYPad* pad = bench.Make(
            {{"image", "h20"}, {"paintlines", paint}, {"colorlines", "00FF00"}, {"coloredlines", "0"}}, 3);
        YBitmap target;
        target.Create(100, 100);
        YDrawerToYBitmap drawer(&target);
        pad->Paint(drawer);
        int32_t n = 0;
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 100; ++x) {
                // Lines are smoothed: count the clearly green pixels.
                const uint32_t c = target.At(x, y);
                // Background and handle both fail this test: 0x102030 has a green of only 0x20,
                // and 0xFF0000 has none. The comparison adds 1 or 0 to the count.
                n += ((c >> 8) & 0xFF) > 0x80 && ((c >> 16) & 0xFF) < 0x40;
            }
        delete pad;
        return n;
    };
    EXPECT_EQ(lines("0"), 0);
    EXPECT_GT(lines("1"), 50);
}

// The round pad's points are marked by discs in the line colour, and the
// pad shows hovering.
TEST(YSkinXYPadTests, ARoundPadMarksItsPointsAndShowsHovering) {
    YPadBench bench;
    YSkinXYPad* pad = bench.Make(
        {{"image", "h20"}, {"paintlines", "1"}, {"colorlines", "00FF00"}, {"coloredlines", "0"}}, 3);
    YBitmap target;
    target.Create(100, 100);
    YDrawerToYBitmap drawer(&target);
    pad->Paint(drawer);
    // Read after the paint, which sets the insets; before it the area would still be the whole 100
    // x 100 pad.
    const YRect area = pad->GetPadRect();
    YPointF positions[YXYPad::kMaxPoints];
    // The positions are fractions of the pad's area, turned into pixels below by scaling with its
    // extent and adding its top left corner.
    ComputeMorphPointPositions(3, positions);
    for (int32_t i = 0; i < 3; ++i) {
        const YPoint p{area.x1 + int32_t(std::lround(positions[i].x * area.Width())),
                       area.y1 + int32_t(std::lround(positions[i].y * area.Height()))};
        // A disc of radius 6 around the point, clear of the handle.
        int32_t green = 0;
        // The 7 x 7 square lies well inside the disc, its corners being about 4.2 pixels from the
        // centre. More than 30 of its 49 samples must have exactly the line colour, which leaves
        // room for some that differ.
        for (int32_t dy = -3; dy <= 3; ++dy)
            for (int32_t dx = -3; dx <= 3; ++dx) {
                // Keeps the samples within the bitmap for a point near its edge, where one pixel
                // may then be counted more than once.
                const int32_t x = std::clamp(p.x + dx, 0, 99), y = std::clamp(p.y + dy, 0, 99);
                green += (target.At(x, y) & 0xFFFFFF) == 0x00FF00 ? 1 : 0;
            }
        EXPECT_GT(green, 30) << "point " << i;
    }
    EXPECT_TRUE(pad->Has(YControlFlag::RepaintOnPress));
    delete pad;
}
