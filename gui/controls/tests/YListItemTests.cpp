/*
 * Checks the rows and item sources beneath a list without showing any window. The first part
 * compares the markup built from a title, description and icon, and the state bits and shared
 * label of a YListItem. The second part moves entries within a source and follows ownership: small
 * types count their own destruction, so each block shows by the counter whether a source or item
 * deleted what it held.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/YLabelContent.h"
#include "gui/controls/YListItem.h"
#include "gui/core/YControl.h"

namespace YListItemTestsDetail {

// Turns plain C strings into the exact markup text, so the table below can compare whole rows
// character by character.
std::string Markup(const char* title, const char* description, int32_t icon) {
    return BuildItemMarkup(YString::FromUtf8(title), YString::FromUtf8(description), icon).ToUtf8();
}

TEST(YListItemTests, TheRowMarkupHasAnIconCellAnEscapedBoldTitleAndTheDescription) {
    // Every row opens with the same icon cell, and rows without an icon keep it, empty. A change
    // to the cell's attributes in BuildItemMarkup has to be repeated here.
    const std::string cell = "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX "
                             "fillalpha=50 padding=3><center>";
    const struct {
        const char *title, *description;
        int32_t icon;
        std::string want;
    } cases[] = {
        {"Plain", "", -1,
         cell +
             "</center></td><td valign=center autosize=1><left><b>Plain</b><p><alpha value=128></td></tr>"},
        {"a<b & c", "<b>bold</b>", -1,
         cell + "</center></td><td valign=center autosize=1><left><b>a&lt;b &amp; c</b><p><alpha "
                "value=128><b>bold</b></td></tr>"},
        {"Left", "", 0,
         cell + "<img icon=left align=center valign=center></center></td><td valign=center "
                "autosize=1><left><b>Left</b><p><alpha value=128></td></tr>"},
        {"Unknown icon", "", 100000,
         cell + "</center></td><td valign=center autosize=1><left><b>Unknown icon</b><p><alpha "
                "value=128></td></tr>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Markup(c.title, c.description, c.icon), c.want) << c.title;
}

TEST(YListItemTests, AFreshItemIsEnabledWithACheckBoxAndSharesItsRichTextLabel) {
    YListItem item(YString::Static("Title"), YString::Static("More"), -1, 42);
    uint8_t state = 0;
    item.GetState(state);
    // 36 is 4 for enabled plus 32 for the check box. Below, the check state 2 and the selection
    // bit 8 are added and 4 drops out: 2 + 8 + 32.
    EXPECT_EQ(state, 36);
    item.SetCheckState(2);
    item.SetSelected(true);
    item.SetEnabled(false);
    item.GetState(state);
    EXPECT_EQ(state, 2 + 8 + 32);
    EXPECT_EQ(item.value, 42);
    EXPECT_TRUE(YLabelContent::Of(item.label).contentFlags & YLabelContent::kRichText);
    YControl list(nullptr, YString::Static("list"));
    YLabelRef shown(nullptr);
    item.GetLabel(shown, list, state);
    // Compares addresses: the row hands out its own label content and not a copy, so a change to
    // it shows wherever the label is used.
    EXPECT_EQ(&shown.GetContent(), &item.label.GetContent());
    // No window painter to measure with.
    EXPECT_EQ(item.GetHeight(list, 100, false), 0);
}

// A row that counts its destruction.
struct Counted : YListItemInterface {
    explicit Counted(int32_t* gone) : gone(gone) {}
    ~Counted() override { ++*gone; }
    void GetState(uint8_t& s) override { s = 0; }
    bool HasCheckBox() override { return false; }
    void SetHasCheckBox(bool) override {}
    int32_t GetCheckState() override { return 0; }
    void SetCheckState(int32_t) override {}
    bool IsEnabled() override { return true; }
    void SetEnabled(bool) override {}
    bool IsSelected() override { return false; }
    void SetSelected(bool) override {}
    int32_t GetHeight(YControl&, int32_t, bool) override { return 0; }
    void GetLabel(YLabelRef&, YControl&, uint8_t) override {}
    int32_t* gone;
};

// Indexes outside the three rows are clamped before the move: 0 to 5 becomes 0 to 2 and gives 1,
// 2, 0, while 7 to -1 becomes 2 to 0 and gives 2, 0, 1. Moving a row onto itself changes nothing
// and still returns true.
TEST(YListItemTests, SourcesMoveEntriesWithClampedIndexesAndOwnWhatTheyAreGiven) {
    const struct {
        int32_t from, to;
        std::vector<int64_t> want;
    } moves[] = {
        {0, 5, {1, 2, 0}}, {2, 0, {2, 0, 1}}, {-3, 1, {1, 0, 2}}, {1, 1, {0, 1, 2}}, {7, -1, {2, 0, 1}},
    };
    for (const auto& m : moves) {
        auto* entries = new YArray<YListItem*>;
        // The value field numbers the rows, as their texts are all the same.
        for (int64_t v = 0; v < 3; ++v)
            entries->Add(new YListItem(YString::Static("row"), YString(), -1, v));
        YListItemArray source(entries, true);
        EXPECT_TRUE(source.MoveItem(m.from, m.to));
        std::vector<int64_t> order;
        for (int32_t i = 0; i < source.Count(); ++i)
            order.push_back(static_cast<YListItem*>(source.GetItem(i))->value);
        EXPECT_EQ(order, m.want) << m.from << " to " << m.to;
    }

    int32_t gone = 0;
    YArray<YListItemInterface*> kept;
    kept.Add(new Counted(&gone));
    kept.Add(new Counted(&gone));
    YListItem stranger(YString::Static("other"), YString(), -1, 0);
    {
        // A source that does not own its array leaves both the array and the rows alone when the
        // block ends, so the counter stays at 0.
        YListInterfaceArray borrowed(&kept, false);
        EXPECT_EQ(borrowed.IndexOf(kept[1]), 1);
        EXPECT_EQ(borrowed.IndexOf(&stranger), -1);
        // A source may have no array at all: it counts no rows, and a move does nothing but still
        // reports true.
        YListItemArray empty(nullptr, false);
        EXPECT_EQ(empty.Count(), 0);
        EXPECT_TRUE(empty.MoveItem(0, 1));
    }
    EXPECT_EQ(gone, 0);
    {
        // An owning source deletes the array too, so the row pointers are moved from the local
        // array to one on the heap. The count of 2 afterwards shows each row destroyed once.
        auto* owned = new YArray<YListItemInterface*>(std::move(kept));
        YListInterfaceArray source(owned, true);
    }
    EXPECT_EQ(gone, 2);

    // An owned submenu goes with its item.
    struct Menu : YControl {
        Menu(int32_t* gone) : YControl(nullptr, YString::Static("menu")), gone(gone) {}
        ~Menu() override { ++*gone; }
        int32_t* gone;
    };
    {
        YListItem item(YString::Static("More"), YString(), -1, 0);
        item.submenu = new Menu(&gone);
        // With this flag set the item deletes its submenu. The counter goes from 2 to 3.
        item.ownsSubmenu = true;
    }
    EXPECT_EQ(gone, 3);
}

} // namespace YListItemTestsDetail
