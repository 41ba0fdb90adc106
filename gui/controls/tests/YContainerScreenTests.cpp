/*
 * Runs tab sets, a splitter and a combo edit in a window on an X server, with mouse and key input
 * sent through the host. SetUp builds the same window for both tests, with its controls at fixed
 * places, and waits for the first layout. Input takes effect while the host pumps, so a test acts,
 * pumps with the expected state as its condition, and then checks that state. Click points are
 * worked out from the controls' laid-out positions.
 */
#include <gtest/gtest.h>

#include <array>

#include "graphics/YBitmap.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YComboEdit.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/YSplitter.h"
#include "gui/controls/YStaticControls.h"
#include "gui/controls/YTabSet.h"
#include "testing/YControlsTestSupport.h"
#include "platform/X11Display.h"
#include "platform/X11Window.h"

using namespace YControlsTest;

namespace YContainerScreenTestsDetail {

constexpr unsigned long kLeft = 0xff51, kRight = 0xff53;
namespace yc = YControlConstants;

// An owner that shows the page of the selected tab and hides the others.
struct Pages : YEventReceiver {
    YTabSet* tabs = nullptr;
    std::array<YControl*, 3> pages{};
    void Show(YControlRecord*) {
        // One pass both shows the chosen page and hides the other two, which lie at the same
        // place. The parent is then invalidated, as its area lies under all of them.
        for (int32_t i = 0; i < 3; ++i) pages[size_t(i)]->SetVisible(i == tabs->GetSelected());
        tabs->GetParent()->InvalidateControl();
    }
};

YPoint CentreOf(YControl& control, const YRect& r) {
    // The rectangle is relative to its control, so the control's total position is added to give a
    // point in the window. A tab from 100 to 180 has its middle at 140.
    return {control.totalPosition.x + (r.x1 + r.x2) / 2, control.totalPosition.y + (r.y1 + r.y2) / 2};
}

class YContainerScreenTests : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so neither the steps below
        // nor the tests go on without a display.
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        window = std::make_unique<YEmbeddedWindow>(host, YPoint{420, 300});
        YControl* root = window->root;
        tabs = window->Place(new YTabSet(root, YString::Static("tabs"), true), {10, 10}, {400, 24});
        for (const char* name : {"Input", "Output", "Sidechain"})
            tabs->AddTab(YLabelRef(YString::FromUtf8(name), yc::kSingleLineText));
        pages.tabs = tabs;
        const char* texts[] = {"Input page", "Output page", "Sidechain page"};
        for (int32_t i = 0; i < 3; ++i) {
            pages.pages[size_t(i)] =
                window->Place(new YStatic(root, YString::FromInteger(i),
                                          YLabelRef(YString::FromUtf8(texts[i]), yc::kSingleLineText), false),
                              {14, 38}, {200, 20});
            // The handler is connected further down and hasn't run yet, so the first state is set
            // by hand: page 0 visible, the others hidden.
            pages.pages[size_t(i)]->SetVisible(i == 0);
        }
        tabs->controlEvents[YControl::kChangeEvent].ConnectHandler(&pages, &Pages::Show);

        scrolling =
            window->Place(new YTabSet(root, YString::Static("scrolling"), false), {10, 66}, {200, 24});
        for (const char* name : {"Attack", "Release", "Threshold", "Ratio", "Knee", "Makeup"})
            scrolling->AddTab(YLabelRef(YString::FromUtf8(name), yc::kSingleLineText));

        splitter = window->Place(new YSplitter(root, YString::Static("splitter")), {10, 100}, {400, 60});
        splitter->SetGridSize(2, 1);
        for (int32_t c = 0; c < 2; ++c) {
            auto* cell =
                new YStatic(splitter, YString::FromInteger(c),
                            YLabelRef(YString::FromUtf8(c ? "Right" : "Left"), yc::kSingleLineText), false);
            // This minimum is what stops the splitter's bar later: a column can't be dragged
            // narrower than its cell allows.
            cell->minimalClientSize = {60, 20};
            splitter->SetCellControl(c, 0, cell);
        }
        splitter->GetColumn(0).size.Set(100);
        splitter->GetColumn(1).size.Set(100);

        combo = window->Place(new YComboEdit(root, YString::Static("combo"), YString::Static("medium")),
                              {10, 180}, {200, 24});
        combo->SetItems({YString::Static("fast"), YString::Static("slow"), YString::Static("medium")});
        ASSERT_TRUE(window->Show());
        // The tests take their click points from tab and column positions, so both controls must
        // have been laid out before a test starts.
        host.Pump(2000, [&] { return tabs->GetTab(0).width > 0 && splitter->GetColumnSpan(1).x > 0; });
    }

    // Declared before the window, so it is destroyed after the window that was built on it.
    YX11TestHost host{420, 300};
    std::unique_ptr<YEmbeddedWindow> window;
    Pages pages;
    YTabSet* tabs = nullptr;
    YTabSet* scrolling = nullptr;
    YSplitter* splitter = nullptr;
    YComboEdit* combo = nullptr;
};

TEST_F(YContainerScreenTests, TabsSwitchPagesByClickAndKeysAndTheSplitterStopsAtItsMinimum) {
    // A click on the second tab shows its page.
    const YPoint second = CentreOf(*tabs, tabs->GetTabRect(1));
    host.Click(second.x, second.y);
    host.Pump(2000, [&] { return pages.pages[1]->Has(YControlFlag::Visible); });
    EXPECT_EQ(tabs->GetSelected(), 1);
    EXPECT_FALSE(pages.pages[0]->Has(YControlFlag::Visible));
    EXPECT_TRUE(pages.pages[1]->Has(YControlFlag::Visible));

    // The arrows move on from there, and stop at the last tab.
    tabs->SetFocus();
    for (int32_t i = 0; i < 2; ++i) host.Key(kRight);
    host.Pump(2000, [&] { return pages.pages[2]->Has(YControlFlag::Visible); });
    EXPECT_EQ(tabs->GetSelected(), 2);
    EXPECT_FALSE(pages.pages[1]->Has(YControlFlag::Visible));
    host.Key(kLeft);
    host.Pump(2000, [&] { return pages.pages[1]->Has(YControlFlag::Visible); });
    EXPECT_EQ(tabs->GetSelected(), 1);
    EXPECT_TRUE(pages.pages[1]->Has(YControlFlag::Visible));

    // The scrolling set shows its arrows; selecting its last tab scrolls it in.
    EXPECT_TRUE(scrolling->GetRightButton()->Has(YControlFlag::Visible));
    scrolling->SelectTab(5, true);
    host.Pump(300);
    EXPECT_GT(scrolling->GetScrollOffset(), 0);
    EXPECT_EQ(scrolling->GetTabRect(5).x2, scrolling->clientRect.x2);

    // The splitter's bar dragged by 30 pixels, then far beyond the right
    // column's minimum.
    const YPoint left = splitter->GetColumnSpan(0);
    // A column span holds the start in x and the width in y, so their sum is where column 0 ends;
    // 4 pixels more lands on the bar.
    const int32_t barX = splitter->totalPosition.x + splitter->clientRect.x1 + left.x + left.y + 4;
    const int32_t barY = splitter->totalPosition.y + 30;
    const double before = splitter->GetColumn(0).size.Get();
    host.MoveTo(barX, barY);
    host.Pump(100);
    host.Button(1, true);
    // The drag has to be under way before the pointer moves on, so that the whole 30 pixels count
    // towards the column.
    host.Pump(1000, [&] { return splitter->GetDraggedColumnBar() == 0; });
    host.MoveTo(barX + 30, barY);
    host.Pump(2000, [&] { return splitter->GetColumn(0).size.Get() == before + 30; });
    EXPECT_DOUBLE_EQ(splitter->GetColumn(0).size.Get(), before + 30);
    EXPECT_EQ(splitter->GetCellControl(1, 0)->position.x, splitter->GetColumnSpan(1).x);
    // The splitter ends at x 410, so 415 would leave the right column no width at all without its
    // minimum.
    host.MoveTo(415, barY);
    host.Pump(2000, [&] { return splitter->GetColumn(1).size.Get() == splitter->GetColumn(1).minimal; });
    host.Button(1, false);
    host.Pump(1000, [&] { return splitter->GetDraggedColumnBar() < 0; });
    EXPECT_EQ(splitter->GetColumn(1).size.Get(), splitter->GetColumn(1).minimal);
    EXPECT_GE(splitter->GetColumn(1).minimal, 61);
    host.Pump(200);
    host.SaveScreenshot(host.Capture(), "Containers");
}

TEST_F(YContainerScreenTests, TheComboEditsListIsChosenFromAndTypedPast) {
    YButton* button = combo->GetMenuButton();
    ASSERT_GT(button->size.x, 0);
    host.Click(button->totalPosition.x + button->size.x / 2, button->totalPosition.y + button->size.y / 2);
    YMenu& list = combo->GetList();
    host.Pump(2000, [&] { return list.Has(YControlFlag::Shown) && list.size.y > 20; });
    ASSERT_TRUE(list.Has(YControlFlag::Shown));
    int32_t first = -1, last = -1;
    // Finds the entry at index 1, "slow", by asking the list about each pixel row: first keeps the
    // first hit and last the latest. Hits from 22 to 41 would put the click at (22 + 41) / 2 = 31.
    for (int32_t y = 0; y < list.size.y; ++y)
        if (list.HitTest({list.clientRect.x1 + 20, y}) == 1) {
            if (first < 0) first = y;
            last = y;
        }
    ASSERT_GE(first, 0);
    host.Pump(100);
    host.Click(list.position.x + list.clientRect.x1 + 30, list.position.y + (first + last) / 2);
    host.Pump(2000, [&] { return combo->GetText().ToUtf8() == "slow"; });
    EXPECT_EQ(combo->GetText().ToUtf8(), "slow");
    EXPECT_FALSE(list.Has(YControlFlag::Shown));

    // Typed text that no entry holds stays in the field (after the list's
    // pointer grab has gone).
    host.Pump(300);
    host.Click(combo->totalPosition.x + 30, combo->totalPosition.y + combo->size.y / 2);
    host.Pump(1000, [&] { return combo->HasFocus(); });
    ASSERT_TRUE(combo->HasFocus());
    // The click above may have put the cursor inside the word; this key moves it behind the last
    // letter, so the x is appended and "slow" becomes "slowx".
    host.Key(0xff57); // End
    host.Key('x');
    host.Pump(2000, [&] { return combo->GetText().ToUtf8() == "slowx"; });
    EXPECT_EQ(combo->GetText().ToUtf8(), "slowx");
    host.Pump(200);
    host.SaveScreenshot(host.Capture(), "ComboEdit");
}

} // namespace YContainerScreenTestsDetail
