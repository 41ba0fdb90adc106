/*
 * Loads and saves graph areas and point lists through XML items, checking defaults, limits and
 * what ends up in the item. One Store method serves both directions: the flag in YXMLStore selects
 * writing, and 0 reads. The sorting of points by x is tested on plain structs, without XML.
 */
#include "dsp/YGraphAreas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dsp/YAttributeStore.h"
#include "dsp/YGraphPointList.h"
#include "dsp/YHarmonics.h"
#include "io/xml/YXMLItem.h"

TEST(YGraphAreasTests, LoadReplacesTheAreasAndEmptyItemsTakeDefaults) {
    YGraphAreas areas;
    // Five areas against three stored ones tell replacement from appending, which would leave
    // eight, and from overwriting in place, which would leave five.
    for (int i = 0; i < 5; i++) areas.Areas().push_back(std::make_unique<YGraphArea>());
    YXMLItem item(YString("Areas"));
    for (int i = 0; i < 3; i++) item.AddSubItem(YString("Item"));
    // A sub-item of another name must not become an area, so the count stays at 3.
    item.AddSubItem(YString("Other"));
    YXMLStore read{0, &item};
    areas.Store(read);
    ASSERT_EQ(areas.Areas().size(), 3u);
    const YGraphArea& area = *areas.Areas()[0];
    EXPECT_EQ(area.name, "Undefined");
    // Frequencies are held as base-10 logarithms, so the default 440 Hz is stored as about 2.643.
    EXPECT_NEAR(std::pow(10.0, area.min.GetValue()), 440.0, 1e-9);
    EXPECT_NEAR(std::pow(10.0, area.max.GetValue()), 440.0, 1e-9);
    EXPECT_EQ(area.row, 0);
    EXPECT_EQ(area.height, 1);
    EXPECT_EQ(area.color, 0x64ff0000u);
    EXPECT_TRUE(area.IsEnabled());
}

TEST(YGraphAreasTests, AreasRoundTripAndDefaultRowSettingsWriteNothing) {
    YGraphAreas areas;
    auto area = std::make_unique<YGraphArea>();
    area->name = YString("Kick");
    area->min.SetValue(1.7);
    area->max.SetValue(2.2);
    area->color = 0x80102030;
    area->row = 2;
    area->height = 3;
    area->SetEnabled(false);
    areas.Areas().push_back(std::move(area));
    YXMLItem item(YString("Areas"));
    YXMLStore write{YXMLStore::kWriting, &item};
    areas.Store(write);
    EXPECT_EQ(item.GetAttributeCount(), 0) << "default row settings";
    ASSERT_EQ(item.GetSubItemCount(), 1);
    EXPECT_EQ(item.GetFirstSubItem()->GetAttributeCount(), 5);
    // The two frequencies go into sub-items of their own; the five attributes carry the name,
    // color, row, height and enabled state.
    EXPECT_EQ(item.GetFirstSubItem()->GetSubItemCount(), 2);

    // Three row settings change while fromTop keeps its default, so the load below must restore
    // the changed ones and leave that one false.
    areas.alpha = 0.25;
    areas.rowHeight = 31;
    areas.invertRows = true;
    YXMLItem again(YString("Areas"));
    YXMLStore writeAgain{YXMLStore::kWriting, &again};
    areas.Store(writeAgain);
    YGraphAreas back;
    YXMLStore read{0, &again};
    back.Store(read);
    ASSERT_EQ(back.Areas().size(), 1u);
    const YGraphArea& a = *back.Areas()[0];
    EXPECT_EQ(a.name, "Kick");
    // Exact equality is intended: the stored text or number must bring back the same double.
    EXPECT_EQ(a.min.GetValue(), 1.7);
    EXPECT_EQ(a.max.GetValue(), 2.2);
    EXPECT_EQ(a.color, 0x80102030u);
    EXPECT_EQ(a.row, 2);
    EXPECT_EQ(a.height, 3);
    EXPECT_FALSE(a.IsEnabled());
    EXPECT_EQ(back.alpha, 0.25);
    EXPECT_EQ(back.rowHeight, 31);
    EXPECT_TRUE(back.invertRows);
    EXPECT_FALSE(back.fromTop);
}

TEST(YGraphAreasTests, LoadedFrequenciesStayInRange) {
    using namespace YAttributeStore;
    // As logarithms these mean 10^9 Hz, 0.001 Hz and no frequency at all. A NaN that got through
    // would fail both comparisons below.
    for (double stored : {9.0, -3.0, std::nan("")}) {
        YXMLItem item(YString("Areas"));
        YXMLItem& entry = item.AddSubItem(YString("Item"));
        Set(entry.AddSubItem(YString("Min")), "value", RealValue(stored));
        YGraphAreas areas;
        YXMLStore read{0, &item};
        areas.Store(read);
        const double min = areas.Areas()[0]->min.GetValue();
        EXPECT_GE(min, kEqMinFrequencyLog) << stored;
        EXPECT_LE(min, kEqMaxFrequencyLog) << stored;
    }
}

TEST(YGraphPointListTests, LoadFillsPointsInOrderAndSwitchesOffTheRest) {
    YHarmonics bands[5];
    YGraphPointList list;
    // The list holds plain pointers to the bands, so the array has to outlive it, and loading
    // writes straight into the array.
    for (YHarmonics& band : bands) list.points.push_back(&band);
    // The limits must be set before loading, because Store holds the coordinates to them: 9
    // becomes 4 and -30 becomes -24.
    list.xMin = 1;
    list.xMax = 4;
    list.yMin = -24;
    list.yMax = 24;
    YXMLItem item(YString("Graph"));
    using namespace YAttributeStore;
    Set(item.AddSubItem(YString("point")), "X", RealValue(9.0));
    Set(item.AddSubItem(YString("point")), "Y", RealValue(-30.0));
    YXMLStore read{0, &item};
    list.Store(read);
    EXPECT_EQ(bands[0].x, 4.0);
    EXPECT_EQ(bands[1].y, -24.0);
    EXPECT_TRUE(bands[0].enabled);
    EXPECT_TRUE(bands[1].enabled);
    // Two stored points switch on bands 0 and 1; bands without a point are switched off but stay
    // in the list.
    for (int i = 2; i < 5; i++) EXPECT_FALSE(bands[i].enabled) << i;

    // Saving replaces whatever the item held by one point per band.
    YXMLStore write{YXMLStore::kWriting, &item};
    list.Store(write);
    // Five, not seven: the two points loaded before are gone. Bands that are switched off are
    // saved too.
    EXPECT_EQ(item.GetSubItemCount(), 5);
}

TEST(YGraphPointListTests, SortByXIsStableWithinTolerance) {
    struct Point {
        double x;
        int tag;
    };
    // The three values near 3 differ by at most 2e-11 and count as equal, so tags 0, 2 and 4 keep
    // their input order. An exact comparison would put tag 4 first.
    Point points[] = {{3, 0}, {1, 1}, {3 + 1e-11, 2}, {2, 3}, {3 - 1e-11, 4}};
    SortPointsByX(points, 5);
    const int expected[] = {1, 3, 0, 2, 4};
    for (int i = 0; i < 5; i++) EXPECT_EQ(points[i].tag, expected[i]) << i;
    std::vector<Point> many;
    // 7919 and 5000 share no factor, so the products modulo 5000 give each value from 0 to 4999
    // once, in scattered order and without ties.
    for (int i = 0; i < 5000; i++) many.push_back({double((i * 7919) % 5000), i});
    SortPointsByX(many.data(), int32_t(many.size()));
    for (size_t i = 1; i < many.size(); i++) ASSERT_LE(many[i - 1].x, many[i].x) << i;
}

TEST(YGraphAreasTests, ALoadedRowAndHeightStayInsideTheRows) {
    struct Case {
        const char* row;
        const char* height;
        int32_t heldRow, heldHeight;
    };
    // A row is held to at least 0 and a height to at least 1; row 4 with height 3 passes
    // unchanged.
    for (const Case& c : {Case{"-3", "0", 0, 1}, Case{"2", "-5", 2, 1}, Case{"4", "3", 4, 3}}) {
        YXMLItem item(YString("Areas"));
        YXMLItem& area = item.AddSubItem(YString("Item"));
        YVariant row, height;
        // The numbers are set as text, so loading has to parse them before it applies the limits.
        row.SetText(YString::FromUtf8(c.row));
        height.SetText(YString::FromUtf8(c.height));
        area.SetAttribute(YHashedString("Row"), row);
        area.SetAttribute(YHashedString("Height"), height);
        YGraphAreas areas;
        YXMLStore read{0, &item};
        areas.Store(read);
        ASSERT_EQ(areas.Areas().size(), 1u);
        EXPECT_EQ(areas.Areas()[0]->row, c.heldRow) << c.row;
        EXPECT_EQ(areas.Areas()[0]->height, c.heldHeight) << c.height;
    }
}
