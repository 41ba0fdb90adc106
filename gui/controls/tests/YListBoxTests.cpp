/*
 * Checks how a list box turns its number of rows and their height into a scroll range counted in
 * pixels, and how it reads its attributes. The tests set the row height and call the measuring
 * steps by hand, in the order height, range, then the notice that rows were measured. A request to
 * show a row that comes before this is kept until the notice.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gui/controls/YListBox.h"
#include "gui/controls/YScrollBar.h"
#include "gui/core/YControl.h"
#include "io/xml/YXMLItem.h"
#include "testing/YRecordingWindowSystem.h"

namespace YListBoxTestsDetail {

// A 200 by 100 list at the origin of a laid-out window.
class YListBoxTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        window->Clear(YControlFlag::GrowToMinimal);
        list = new YListBox(window, YString::Static("list"));
        list->Clear(YControlFlag::GrowToMinimal);
        list->size = {200, 100};
        window->OpenWindow(nullptr, YString::Static("W"), true, {100, 100}, {400, 300}, false);
        window->ShowWindow();
        // The layout places the scroll bar, so its position can be checked only after this.
        window->Relayout();
    }
    void TearDown() override { delete window; }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YListBox* list = nullptr;
};

TEST_F(YListBoxTests, StartsWithoutChecksMeasuringItsRowsWithTheBarOnTheRight) {
    YScrollBar& bar = *list->GetScrollBar();
    EXPECT_EQ(bar.GetId().ToUtf8(), "VScrollBar");
    EXPECT_FALSE(bar.IsHorizontal());
    // Nothing has been measured yet, so range and page are still the bar's starting values and
    // have nothing to do with rows.
    EXPECT_EQ(bar.GetMax(), 100);
    EXPECT_EQ(bar.GetPageSize(), 10);
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_EQ(bar.position.x + bar.size.x, 200);
    EXPECT_EQ(list->GetRowsHeight(), 100);
    EXPECT_EQ(list->GetResizable(), 0x03);

    using Attributes = std::vector<std::pair<const char*, const char*>>;
    // Missing attributes leave the defaults of 0, 0 and 2. Names match whatever their case, and a
    // negative item height is kept as it was read.
    const struct {
        Attributes attributes;
        uint8_t flags;
        int32_t itemHeight, minVisibleRows;
    } cases[] = {
        {{}, 0, 0, 2},
        {{{"itemchecks", "1"}, {"itemheight", "24"}, {"minvisiblerows", "5"}}, YListBox::kItemChecks, 24, 5},
        {{{"ItemChecks", "0"}, {"ITEMHEIGHT", "-3"}}, 0, -3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes.size());
        // A new list for each case, so that no attribute carries over to the next.
        YListBox fresh(window, YString::Static("fresh"));
        YXMLItem element(YString::Static("listbox"));
        for (const auto& [name, text] : c.attributes) {
            YVariant v;
            v.SetText(YString::FromUtf8(text));
            element.SetAttribute(YHashedString(name), v);
        }
        fresh.ReadAttributes(element);
        EXPECT_EQ(fresh.listFlags, c.flags);
        EXPECT_EQ(fresh.itemHeight, c.itemHeight);
        EXPECT_EQ(fresh.minVisibleRows, c.minVisibleRows);
        EXPECT_EQ(fresh.checkBoxMargin, 4);
    }
}

TEST_F(YListBoxTests, TheBarCountsPixelsOfRowsAndARequestWaitsForTheRowHeight) {
    YScrollBar& bar = *list->GetScrollBar();
    // Asked before the rows were measured: carried out afterwards.
    list->BringRowIntoView(9, false);
    EXPECT_EQ(bar.GetPosition(), 0);
    list->rowHeight = 16;
    list->UpdateScrollRange(20);
    list->OnRowsMeasured();
    // 20 rows of 16 make 320 pixels, and the maximum is the last pixel's index, 319. Row 9 covers
    // 144 to 159, so with 100 visible the smallest scroll that shows it whole is 160 - 100 = 60.
    EXPECT_EQ(bar.GetMax(), 319);
    EXPECT_EQ(bar.GetPageSize(), 100);
    EXPECT_EQ(bar.GetPosition(), 60); // row 9 ends at pixel 159
    EXPECT_TRUE(bar.Has(YControlFlag::Enabled));

    // The product of rows and height is limited before it becomes a range: 100000 times 100000
    // would overflow 32 bits and ends at INT32_MAX - 1. A negative number of rows counts as none,
    // which gives an empty range with a maximum of -1 and a page of 1.
    const struct {
        int32_t rows, rowHeight;
        int32_t max, page, position;
    } cases[] = {
        {10, 16, 159, 100, 60}, // the position stays
        {5, 16, 79, 80, 0},     // shorter than the client: one page, at the top
        {0, 16, -1, 1, 0},      {100000, 100000, INT32_MAX - 1, 100, 60}, {-4, 16, -1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows of " + std::to_string(c.rowHeight));
        // Puts the bar back to position 60 of 319, so each case starts scrolled and not from what
        // the last one left.
        bar.SetValues(0, 319, 60, 100, false);
        list->rowHeight = c.rowHeight;
        list->UpdateScrollRange(c.rows);
        EXPECT_EQ(bar.GetMax(), c.max);
        EXPECT_EQ(bar.GetPageSize(), c.page);
        EXPECT_EQ(bar.GetPosition(), c.position);
        // In an empty range the maximum lies below the minimum, and the position must still not
        // follow it down.
        EXPECT_GE(bar.GetPosition(), bar.GetMin());
    }
}

} // namespace YListBoxTestsDetail
