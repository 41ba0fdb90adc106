/*
 * Checks how a splitter shares its length among columns and rows, lets a bar be dragged, and saves
 * and restores its sizes. The first test calls the static Distribute on plain entries, without a
 * window. The others build a splitter under the GUI fixture's window, feed it events, XML
 * attributes or stored state, and read the sizes back. A size acts as a weight until an
 * arrangement turns it into pixels, so the values expected after Make differ from the ones passed
 * in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gui/controls/YControlConstants.h"
#include "gui/controls/YSplitter.h"
#include "gui/controls/tests/YContainerTestSupport.h"

namespace YSplitterTestsDetail {

using namespace YContainerTest;
namespace yc = YControlConstants;

std::vector<YSplitter::Entry> Entries(std::initializer_list<std::pair<double, int32_t>> sizes) {
    std::vector<YSplitter::Entry> entries;
    for (const auto& [size, minimal] : sizes) {
        YSplitter::Entry e;
        e.size.Set(size);
        e.minimal = minimal;
        entries.push_back(e);
    }
    return entries;
}

// The last three cases pin the edges. When both entries fall short of their minimum, the scaled
// shares stand. A negative length still leaves each entry 1. NaN counts as the entry's minimum, so
// 5 and 20 share 50 as 10 and 40.
TEST(YSplitterDistributionTests, SizesActAsWeightsAndTheRichGiveToThoseBelowTheirMinimum) {
    struct Case {
        const char* what;
        std::vector<YSplitter::Entry> entries;
        int32_t available;
        std::vector<double> sizes;
    };
    // A size below its minimum is first raised to it, then all are scaled: 280 and 20 become 280
    // and 50, sum 330, which gives 254.55 and 45.45 of 300. The second is then set to 50, and only
    // the whole part of its shortfall of 4.55 is taken from the first, leaving 250.55. With three
    // entries the shortfall of 13.62 costs the first one 13 and the second nothing.
    const Case cases[] = {
        {"equal weights", Entries({{100, 1}, {100, 1}}), 300, {150, 150}},
        {"a minimum lifted first", Entries({{280, 50}, {20, 50}}), 300, {300 * 280.0 / 330 - 4, 50}},
        {"earlier entries give first",
         Entries({{100, 1}, {100, 1}, {1, 60}}),
         201,
         {201 * 100 / 260.0 - 13, 201 * 100 / 260.0, 60}},
        {"nothing to give", Entries({{10, 80}, {10, 80}}), 100, {50, 50}},
        {"no room at all", Entries({{10, 1}, {30, 1}}), -5, {1, 1}},
        {"not a number", Entries({{NAN, 5}, {20, 5}}), 50, {10, 40}},
    };
    for (const Case& c : cases) {
        // Distribute rewrites the entries in place and the cases are const, so each run works on a
        // copy.
        std::vector<YSplitter::Entry> entries = c.entries;
        YSplitter::Distribute(entries, c.available);
        for (size_t i = 0; i < entries.size(); ++i)
            EXPECT_NEAR(entries[i].size.Get(), c.sizes[i], 0.01) << c.what << " " << i;
    }
}

class YSplitterTests : public ::testing::Test {
protected:
    // Two columns of the sizes, each cell holding a control of the minimal width.
    YSplitter& Make(double first, double second, int32_t minimal = 20) {
        auto* splitter = new YSplitter(gui.window, YString::Static("split"));
        splitter->SetGridSize(2, 1);
        for (int32_t c = 0; c < 2; ++c) {
            auto* cell = new YControl(splitter, YString::FromInteger(c));
            cell->minimalSize = {minimal, 10};
            splitter->SetCellControl(c, 0, cell);
        }
        splitter->GetColumn(0).size.Set(first);
        splitter->GetColumn(1).size.Set(second);
        splitter->Clear(YControlFlag::GrowToMinimal);
        splitter->size = {310, 50};
        // Arrange comes last because it shares out the width set above: 310 less a bar of 10
        // leaves 300, so weights of 100 and 100 become 150 each.
        splitter->Arrange();
        return *splitter;
    }
    YMetricsGUI gui;
};

TEST_F(YSplitterTests, ColumnsAreSharedOutAndTheirBarIsDraggedWithinTheMinima) {
    YSplitter& s = Make(100, 100);
    ASSERT_EQ(s.clientRect.x2, 309);
    EXPECT_DOUBLE_EQ(s.GetColumn(0).size.Get(), 150);
    // A span is a start and a length, not two ends: column 0 covers 0 to 149, the bar 150 to 159,
    // and column 1 starts at 160.
    EXPECT_EQ(s.GetColumnSpan(0), (YPoint{0, 150}));
    EXPECT_EQ(s.GetColumnSpan(1), (YPoint{160, 150}));
    EXPECT_EQ(s.GetCellControl(1, 0)->position.x, 160);
    EXPECT_EQ(s.GetCellControl(1, 0)->size.x, 150);
    const YBitmap* custom = nullptr;
    EXPECT_EQ(s.GetMouseCursor({155, 10}, custom), yc::kCursorArrowLeftRight);
    EXPECT_NE(s.GetMouseCursor({100, 10}, custom), yc::kCursorArrowLeftRight);

    YInputEvent press = Event(kLeftDown, 152, 10);
    EXPECT_EQ(s.OnEvent(press), 1);
    EXPECT_EQ(s.GetDraggedColumnBar(), 0);
    // Sizes follow the distance from the press at 152: 182 is 30 to the right, so 150 and 150
    // become 180 and 120. At 400 and -50 the drag stops with the shrinking column at 21, for cells
    // of minimal width 20, and the pair still adds up to 300. Returning to 152 gives 150 again, so
    // being stopped at a limit leaves no offset behind.
    struct Step {
        int32_t x;
        double first, second;
    } steps[] = {{182, 180, 120}, {400, 279, 21}, {-50, 21, 279}, {152, 150, 150}};
    for (const Step& step : steps) {
        YInputEvent move = Event(kMouseMove, step.x, 10);
        s.OnEvent(move);
        EXPECT_DOUBLE_EQ(s.GetColumn(0).size.Get(), step.first) << step.x;
        EXPECT_DOUBLE_EQ(s.GetColumn(1).size.Get(), step.second) << step.x;
    }
    YInputEvent release = Event(kLeftUp, 152, 10);
    s.OnEvent(release);
    EXPECT_EQ(s.GetDraggedColumnBar(), -1);
    // A press beside the bars drags nothing.
    YInputEvent beside = Event(kLeftDown, 20, 10);
    s.OnEvent(beside);
    YInputEvent move = Event(kMouseMove, 90, 10);
    s.OnEvent(move);
    // Had the press at 20 taken hold of the bar, the move by 70 would have changed this size.
    EXPECT_DOUBLE_EQ(s.GetColumn(0).size.Get(), 150);
}

TEST_F(YSplitterTests, TheWindowStateRestoresOnlyFiniteSizesThatItHolds) {
    YSplitter& s = Make(100, 100);
    // Adding a row keeps the column sizes from Make, which is why column 0 is still expected at
    // 150 below.
    s.SetGridSize(2, 2);
    s.GetRow(0).size.Set(30);
    s.GetRow(1).size.Set(20);
    YXMLItem written;
    EXPECT_TRUE(s.WriteWindowState(written));
    for (const char* key : {"row0", "row1", "columns0", "columns1"})
        EXPECT_NE(written.FindAttribute(YHashedString(key)), nullptr) << key;
    // Two of the four keys are given; a size whose key is absent has to stay as it is.
    s.RestoreWindowState(*Parse(R"(<s row0="120" columns1="80"/>)"));
    EXPECT_DOUBLE_EQ(s.GetRow(0).size.Get(), 120);
    EXPECT_DOUBLE_EQ(s.GetRow(1).size.Get(), 20);
    EXPECT_DOUBLE_EQ(s.GetColumn(0).size.Get(), 150);
    EXPECT_DOUBLE_EQ(s.GetColumn(1).size.Get(), 80);
    // Stored reals that are no sizes keep the current ones.
    YXMLItem hostile;
    // NAN and INFINITY are floats, and the casts give the pairs the one common type that the
    // braced list needs. The -4 covers a value that is finite but negative.
    for (const auto& [key, value] : {std::pair{"row0", double(NAN)}, std::pair{"row1", double(INFINITY)},
                                     std::pair{"columns0", -4.0}, std::pair{"columns1", double(-INFINITY)}}) {
        YVariant v;
        v.SetDouble(value);
        hostile.SetAttribute(YHashedString(key), v);
    }
    s.RestoreWindowState(hostile);
    EXPECT_DOUBLE_EQ(s.GetRow(0).size.Get(), 120);
    EXPECT_DOUBLE_EQ(s.GetRow(1).size.Get(), 20);
    EXPECT_DOUBLE_EQ(s.GetColumn(0).size.Get(), 150);
    EXPECT_DOUBLE_EQ(s.GetColumn(1).size.Get(), 80);
}

TEST_F(YSplitterTests, TheElementFillsTheCellsRowByRowWithTheChildrenItHas) {
    auto* s = new YSplitter(gui.window, YString::Static("split"));
    // Three children meet a grid of two cells, so the last one gets no cell. The ratios 10, 20 and
    // 30 differ so that each column's size shows which child it came from.
    for (int32_t i = 0; i < 3; ++i) {
        auto* child = new YControl(s, YString::FromInteger(i));
        child->layoutRatio = {10 * (i + 1), 100};
    }
    s->ReadAttributes(*Parse(R"(<splitter columns="2" rows="1" background="1"/>)"));
    EXPECT_EQ(s->controlType, 4);
    ASSERT_EQ(s->GetColumnCount(), 2);
    EXPECT_EQ(s->GetCellControl(0, 0), s->GetChild(0));
    EXPECT_EQ(s->GetCellControl(1, 0), s->GetChild(1));
    // Empty sizes come from the controls' layout ratios.
    EXPECT_DOUBLE_EQ(s->GetColumn(0).size.Get(), 10);
    EXPECT_DOUBLE_EQ(s->GetColumn(1).size.Get(), 20);
    EXPECT_EQ(s->GetResizable(), 3);
    // A child deleted on its own leaves its cell empty.
    delete s->GetChild(1);
    // The splitter has to notice the deletion itself, or the cell would keep a dangling pointer.
    EXPECT_EQ(s->GetCellControl(1, 0), nullptr);
    // A described grid of absurd size stays bounded.
    s->ReadAttributes(*Parse(R"(<splitter columns="2000000000" rows="2000000000"/>)"));
    // The product is taken in 64 bits: two billion squared is 4e18, which fits int64_t but would
    // overflow int32_t.
    EXPECT_LE(int64_t(s->GetColumnCount()) * s->GetRowCount(), 4096);
    // The second element names no background, so the type set by the first one has to persist.
    EXPECT_EQ(s->controlType, 4);
}

} // namespace YSplitterTestsDetail
