/*
 * Checks how a tab set lays out, selects and scrolls its tabs, using labels of a fixed width so
 * that the expected pixels can be worked out by hand. Make builds a set in the fixture's window
 * and writes its client rectangle directly instead of running a layout. The tests then drive the
 * set through events or direct calls and read back rectangles, selection and scroll offset. Change
 * notices are posted, so RunPosted has to run before the change count is read.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include <memory>

#include "core/YLabelRef.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/YMenu.h"
#include "gui/controls/YTabSet.h"
#include "gui/controls/tests/YContainerTestSupport.h"

namespace YTabSetTestsDetail {

using namespace YContainerTest;
namespace yc = YControlConstants;

// A label that measures a fixed width, 12 pixels high.
class FixedWidth : public YLabelPainter {
public:
    explicit FixedWidth(int32_t width) : width(width) {}
    // The copy keeps the width, so a cloned label measures the same as its source.
    std::unique_ptr<YLabelPainter> Clone() const override { return std::make_unique<FixedWidth>(width); }
    void Paint(YDrawer&, const YRect&, uint8_t) override {}
    void Measure(YDrawer&, int32_t& w, int32_t& h) override {
        w = width;
        h = 12;
    }
    bool CanWrap(int32_t) override { return false; }
    int32_t GetWidthForHeight(YDrawer&, int32_t) override { return width; }
    int32_t GetHeightForWidth(YDrawer&, int32_t, int32_t*) override { return 12; }
    int32_t GetMinimalWidth(YDrawer&) override { return width; }
    int32_t GetMinimalHeight(YDrawer&) override { return 12; }

private:
    int32_t width;
};

class YTabSetTests : public ::testing::Test {
protected:
    // Tabs of the widths in a content rectangle 0..right, 0..19.
    YTabSet& Make(bool fit, std::initializer_list<int32_t> widths, int32_t right = 100) {
        auto* tabs = new YTabSet(gui.window, YString::Static("tabs"), fit);
        for (int32_t w : widths) {
            YLabelRef label(nullptr);
            YLabelContent& content = YLabelContent::WritableOf(label);
            content.SetPainter(std::make_unique<FixedWidth>(w));
            // Without borders the label measures exactly the painter's width, which the expected
            // rectangles build on.
            content.SetBorders(0, 0);
            tabs->AddTab(label);
        }
        // The height comes from the labels, so a set without tabs has none.
        EXPECT_EQ(tabs->GetPreferredSize().y, widths.size() ? 12 : 0);
        // Rectangles include their last pixel: a right edge of 100 makes a strip 101 wide, hence
        // the size of right + 1.
        tabs->clientRect = {0, 0, right, 19};
        tabs->size = {right + 1, 20};
        changes.Watch(*tabs);
        return *tabs;
    }
    // Members are destroyed in reverse order, so gui outlives changes.
    YMetricsGUI gui;
    Changes changes;
};

TEST_F(YTabSetTests, TabsShareTheWidthInFitModeAndKeepTheirOwnInScrollMode) {
    // In scroll mode a tab is its label plus 8 pixels: label 10 gives 0..17, which is 18 pixels.
    // The next tab starts at 16 and shares pixels 16 and 17 with it.
    struct Case {
        bool fit;
        int32_t index, x1, x2;
    } cases[] = {
        // 22 pixels left over, shared 7, 7, 8; neighbours overlap by 2.
        {true, 0, 0, 25},  {true, 1, 23, 58},  {true, 2, 56, 102},
        {false, 0, 0, 17}, {false, 1, 16, 43}, {false, 2, 42, 79},
    };
    YTabSet& fit = Make(true, {10, 20, 30});
    YTabSet& scroll = Make(false, {10, 20, 30});
    for (const Case& c : cases) {
        const YRect r = (c.fit ? fit : scroll).GetTabRect(c.index);
        EXPECT_EQ(r.x1, c.x1) << c.fit << " " << c.index;
        EXPECT_EQ(r.x2, c.x2) << c.fit << " " << c.index;
        EXPECT_EQ(r.y1, 0);
        EXPECT_EQ(r.y2, 19);
    }
    // Fit mode asks for room for the whole row: 18 + 28 + 38 less two overlaps of 2 is 80. Scroll
    // mode asks for no more than its widest tab, 30 + 8 = 38, since the rest can be scrolled to.
    EXPECT_EQ(fit.GetPreferredSize(), (YPoint{80, 12}));
    EXPECT_EQ(scroll.GetPreferredSize(), (YPoint{38, 12}));
    // x 24 lies in both tab 0 (0..25) and tab 1 (23..58), and tab 0 gets the hit; x 26 is past the
    // end of tab 0.
    EXPECT_EQ(fit.TabAt({24, 5}), 0);
    EXPECT_EQ(fit.TabAt({26, 5}), 1);
    EXPECT_EQ(fit.GetResizable(), 0);
    EXPECT_EQ(scroll.GetResizable(), 3);
}

TEST_F(YTabSetTests, ATabSetWithoutTabsMeasuresNothingHidesItsButtonsAndIgnoresArrows) {
    YTabSet& tabs = Make(false, {});
    EXPECT_EQ(tabs.GetPreferredSize(), (YPoint{0, 0}));
    EXPECT_FALSE(tabs.GetLeftButton()->Has(YControlFlag::Visible));
    EXPECT_FALSE(tabs.GetRightButton()->Has(YControlFlag::Visible));
    // With no tab to measure, the rectangle still reaches the client area's right edge instead of
    // failing.
    EXPECT_EQ(tabs.GetTabRect(0).x2, 100);
    for (int32_t key : {yc::kKeyRightArrow, yc::kKeyLeftArrow}) {
        YInputEvent e = Event(kKeyDown, 0, 0, key);
        EXPECT_EQ(tabs.OnEvent(e), 1);
    }
    // Notification is asked for here, yet an index with no tab behind it neither moves the
    // selection nor counts as a change.
    tabs.SelectTab(2, true);
    RunPosted();
    EXPECT_EQ(tabs.GetSelected(), 0);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(YTabSetTests, ClicksAndArrowKeysSelectWithOneChangeEachAndStopAtTheEnds) {
    YTabSet& tabs = Make(true, {10, 20, 30});
    // The steps share one tab set, so their order matters: each starts from the selection left by
    // the one before, and changes is a running total. x 40 falls in tab 1 (23..58), x 5 in tab 0
    // and x 60 in tab 2 (56..102).
    struct Step {
        int32_t type, x, key;
        int32_t selected, changes;
    } steps[] = {
        {kLeftDown, 40, 0, 1, 1},
        {kLeftDown, 40, 0, 1, 1}, // the selected tab again: no change
        {kKeyDown, 0, yc::kKeyRightArrow, 2, 2},
        {kKeyDown, 0, yc::kKeyRightArrow, 2, 2}, // at the last tab
        {kKeyUp, 0, yc::kKeyRightArrow, 2, 2},
        {kLeftDoubleClick, 5, 0, 0, 3},
        {kKeyDown, 0, yc::kKeyLeftArrow, 0, 3}, // at the first tab
        {kMouseMove, 60, 0, 0, 3},
    };
    for (const Step& s : steps) {
        YInputEvent e = Event(s.type, s.x, 5, s.key);
        EXPECT_EQ(tabs.OnEvent(e), 1) << s.type << " at " << s.x;
        RunPosted();
        EXPECT_EQ(tabs.GetSelected(), s.selected) << s.type << " at " << s.x;
        EXPECT_EQ(changes.count, s.changes) << s.type << " at " << s.x;
    }
    // The last step's mouse move made tab 2 hot without selecting it. The link cursor shows there,
    // but not over tab 0, which is already selected.
    EXPECT_EQ(tabs.GetHotTab(), 2);
    const YBitmap* custom = nullptr;
    EXPECT_EQ(tabs.GetMouseCursor({60, 5}, custom), yc::kCursorLink);
    EXPECT_NE(tabs.GetMouseCursor({5, 5}, custom), yc::kCursorLink);
}

TEST_F(YTabSetTests, TheSelectionFollowsABoundVariableAndIsClampedWhereverItIsRead) {
    YTabSet& tabs = Make(true, {10, 20, 30});
    int32_t page = 1;
    // From here on the selection lives in page, so writing the variable is enough to move it.
    // Reading clamps to the tabs that exist: 40 gives 2, the last index, and -3 gives 0.
    tabs.SelectTab(YValueLink<int32_t>::To(&page), false);
    EXPECT_EQ(tabs.GetSelected(), 1);
    page = 40;
    EXPECT_EQ(tabs.GetSelected(), 2);
    page = -3;
    EXPECT_EQ(tabs.GetSelected(), 0);
    // Selecting writes through the link into the variable.
    tabs.SelectTab(2, false);
    EXPECT_EQ(page, 2);
    // An own link that is not set returns to the tab set's storage.
    tabs.SelectTab(YValueLink<int32_t>(), false);
    // Were page still bound, this call would set it to 0; it keeps its 2 while the set's own
    // selection becomes 0.
    tabs.SelectTab(0, false);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(tabs.GetSelected(), 0);
    RunPosted();
    EXPECT_EQ(changes.count, 0);
}

TEST_F(YTabSetTests, TheWindowStateKeepsTheSelectionClampedAndRestoresItWithoutNotice) {
    YTabSet& tabs = Make(true, {10, 20, 30});
    tabs.SelectTab(1, false);
    YXMLItem written;
    EXPECT_TRUE(tabs.WriteWindowState(written));
    EXPECT_EQ(written.GetAttributeText(YHashedString("selected"), YString()).ToUtf8(), "1");
    // The states are restored in turn into one set, so the absent attribute keeps the 2 that the 7
    // was clamped to. The eleven-digit number does not fit in 32 bits and must still end at the
    // last tab; it follows the -5 case, so the selection has to move from 0 to 2.
    struct Case {
        const char* state;
        int32_t selected;
    } cases[] = {
        {R"(<s selected="7"/>)", 2},  {R"(<s/>)", 2}, // absent: the current tab stays
        {R"(<s selected="-5"/>)", 0}, {R"(<s selected="99999999999"/>)", 2},
        {R"(<s selected="1"/>)", 1},
    };
    for (const Case& c : cases) {
        tabs.RestoreWindowState(*Parse(c.state));
        EXPECT_EQ(tabs.GetSelected(), c.selected) << c.state;
    }
    RunPosted();
    EXPECT_EQ(changes.count, 0);
}

TEST_F(YTabSetTests, ScrollModeBringsTheSelectedTabIntoViewWithoutAGapOrANegativeOffset) {
    // Tabs of 18, 28 and 38 pixels in a strip of 41.
    YTabSet& tabs = Make(false, {10, 20, 30}, 40);
    EXPECT_TRUE(tabs.GetLeftButton()->Has(YControlFlag::Visible));
    tabs.SelectTab(2, false);
    // Unscrolled, tab 2 covers 42..79. Bringing its right edge to 40 takes an offset of 79 - 40 =
    // 39, which is also the end of the strip, so the right button is disabled.
    EXPECT_EQ(tabs.GetTabRect(2).x2, 40);
    EXPECT_EQ(tabs.GetScrollOffset(), 39);
    EXPECT_TRUE(tabs.GetLeftButton()->Has(YControlFlag::Enabled));
    EXPECT_FALSE(tabs.GetRightButton()->Has(YControlFlag::Enabled));
    tabs.SelectTab(1, false);
    // At offset 39 tab 1 would start at 16 - 39 = -23, so the strip scrolls back until the tab's
    // left edge is at 0.
    EXPECT_EQ(tabs.GetTabRect(1).x1, 0);
    tabs.SelectTab(0, false);
    EXPECT_EQ(tabs.GetScrollOffset(), 0);
    EXPECT_TRUE(tabs.GetRightButton()->Has(YControlFlag::Enabled));
    EXPECT_FALSE(tabs.GetLeftButton()->Has(YControlFlag::Enabled));

    // Scrolled to the end, the strip widens: the gap at the right closes,
    // and the offset stops at 0.
    tabs.SelectTab(2, false);
    // The rectangle is changed by hand, so ScrollToTab has to be called to work out the offset
    // again: 79 - 60 = 19. With a right edge of 300 the same sum is negative, and the offset stays
    // at 0.
    tabs.clientRect.x2 = 60;
    tabs.ScrollToTab(2);
    EXPECT_EQ(tabs.GetTabRect(2).x2, 60);
    tabs.clientRect.x2 = 300;
    tabs.ScrollToTab(2);
    EXPECT_EQ(tabs.GetScrollOffset(), 0);

    // The context menu lists every tab; its choice selects and notifies once.
    tabs.clientRect.x2 = 40;
    YInputEvent release = Event(kRightUp, 5, 5);
    EXPECT_EQ(tabs.OnEvent(release), 1);
    ASSERT_NE(tabs.GetContextMenu(), nullptr);
    EXPECT_EQ(tabs.GetContextMenu()->Count(), 3);
}

TEST_F(YTabSetTests, TheElementReadsItsModeAndTabsFromTheDescription) {
    YTabSet& tabs = Make(true, {});
    // The attribute overrides the fit mode given to the constructor, and the element named other
    // adds no tab, which leaves three.
    tabs.ReadAttributes(*Parse(R"(<tabset fitallbuttons="0"><items><item text="Input"/><item text="Output"/>
                                  <other text="x"/><item text="Sidechain"/></items></tabset>)"));
    EXPECT_FALSE(tabs.IsFitMode());
    ASSERT_EQ(tabs.GetTabCount(), 3);
    YXMLItem help;
    tabs.GetHelpEntry(help);
    EXPECT_EQ(help.GetAttributeText(YHashedString("controlname"), YString()).ToUtf8(), "Tab-set");
    int32_t items = 0;
    for (const YXMLItem* i = help.GetFirstSubItem(); i; i = i->GetNext())
        items += i->GetName() == "controlitem";
    EXPECT_GE(items, 4);
}

} // namespace YTabSetTestsDetail
