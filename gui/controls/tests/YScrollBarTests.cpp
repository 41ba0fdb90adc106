/*
 * Checks the scroll bar's arithmetic and input handling without a real display. The fixture opens
 * a window on a recording window system, and each test asks it for bars whose change events land
 * in one shared listener. Positions count units from the minimum, and the last valid position is
 * max - page + 1, so that the final page ends on the maximum. Mouse tests must call UpdateThumb
 * before they press, because the thumb's pixels decide what a press means.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "gui/controls/YScrollBar.h"
#include "gui/core/YControl.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YEvent.h"
#include "testing/YRecordingWindowSystem.h"

namespace YScrollBarTestsDetail {

// Records the position at the time of each event, so tests can check how often events fire as well
// as what they report.
struct Listener : YEventReceiver {
    std::vector<int32_t> positions;
    void Changed(YControlRecord* record) {
        positions.push_back(static_cast<YScrollBar*>(record->control)->GetPosition());
    }
};

// A window on the recording window system holding one bar at its origin.
class YScrollBarTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        window->Clear(YControlFlag::GrowToMinimal);
        window->OpenWindow(nullptr, YString::Static("W"), true, {100, 100}, {400, 300}, false);
        window->ShowWindow();
    }
    // The fixture's members outlive this call, so the listener and the window system still exist
    // while the window goes down.
    void TearDown() override { delete window; }
    YScrollBar* Bar(int32_t orientation, int32_t length, int32_t min, int32_t max, int32_t position,
                    int32_t page) {
        // Orientation 1 is horizontal and 2 is vertical; the size below puts the length on the
        // matching axis.
        auto* bar = new YScrollBar(window, YString::Static("bar"), orientation, min, max, position, page);
        bar->Clear(YControlFlag::GrowToMinimal);
        bar->position = {};
        // No layout pass places the bar, so its position in the window is set by hand. That makes
        // an event's Y equal to the pixel along the bar.
        bar->totalPosition = {};
        bar->size = orientation == 1 ? YPoint{length, 16} : YPoint{16, length};
        bar->controlEvents[YControl::kChangeEvent].ConnectHandler(&listener, &Listener::Changed);
        return bar;
    }
    // A pointer event at coordinate c along a vertical bar.
    static YInputEvent At(int32_t type, int32_t c) {
        YInputEvent e;
        e.Type = type;
        e.Y = c;
        return e;
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    Listener listener;
};

TEST_F(YScrollBarTests, SetValuesKeepsThePageInsideTheRangeAndThePositionAtLeastTheMinimum) {
    struct Case {
        int32_t min, max, position, page;
        int32_t wantPage, wantPosition;
        bool enabled;
    } cases[] = {
        {0, 99, 95, 10, 10, 90, true},
        {0, 5, 3, 10, 6, 0, false},
        {0, 99, -20, 0, 1, 0, true},
        {10, 5, 7, 4, 1, 10, false}, // inverted range
        {INT_MIN, INT_MAX, INT_MAX, 1000, 1000, INT_MAX - 999, true},
        {INT_MIN, INT_MAX, 0, INT_MAX, INT_MAX, 0, true},
    };
    YScrollBar* bar = Bar(2, 100, 0, 100, 0, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max) + " page " +
                     std::to_string(c.page));
        bar->SetValues(c.min, c.max, c.position, c.page, false);
        EXPECT_EQ(bar->GetPageSize(), c.wantPage);
        EXPECT_EQ(bar->GetPosition(), c.wantPosition);
        EXPECT_EQ(bar->Has(YControlFlag::Enabled), c.enabled);
    }
    EXPECT_TRUE(listener.positions.empty());
    // With the last argument true, the event fires even when nothing changed: the second,
    // identical call reports 5 again.
    bar->SetValues(0, 99, 5, 10, true);
    bar->SetValues(0, 99, 5, 10, true);
    EXPECT_EQ(listener.positions, (std::vector<int32_t>{5, 5}));
}

TEST_F(YScrollBarTests, APageLargerThanTheRangeClampsToTheMinimum) {
    // The constructor and the description keep such a page as given.
    YScrollBar* bar = Bar(2, 100, 0, 5, 3, 10);
    EXPECT_EQ(bar->GetPosition(), 0);
    for (int32_t target : {-5, 0, 3, 5, 100}) EXPECT_EQ(bar->Clamp(target), 0) << target;
    bar->ScrollToEnd(false);
    EXPECT_EQ(bar->GetPosition(), 0);
}

TEST_F(YScrollBarTests, StepsScrollIntoViewAndTheirEvents) {
    YScrollBar* bar = Bar(2, 100, 0, 99, 0, 10);
    // A page of 10 at position 0 shows 0 to 9. Showing 12 to 15 scrolls just far enough for the
    // end: 15 - 10 + 1 = 6. The span 20 to 40 is longer than the page, so its start is what gets
    // aligned.
    const struct { int32_t first, last, want; } views[] = {{5, 9, 0}, {12, 15, 6}, {20, 40, 20}, {0, 0, 0}};
    for (const auto& v : views) {
        bar->SetPosition(0, false);
        bar->ScrollIntoView(v.first, v.last, true);
        EXPECT_EQ(bar->GetPosition(), v.want) << v.first << ".." << v.last;
    }
    // Resetting to 0 is silent, and the two views already visible cause no move, so two events
    // remain.
    EXPECT_EQ(listener.positions, (std::vector<int32_t>{6, 20}));
    // A row of 16 pixels at index 3 seen through a page of 40 pixels.
    bar->SetValues(0, 999, 0, 40, false);
    bar->ScrollIntoView(48, 63, false);
    EXPECT_EQ(bar->GetPosition(), 24);

    // The line step is a sixteenth of the page, rounded down and at least 1: 40 gives 2, and a
    // page of 1 still moves by 1.
    const struct { int32_t page, line; } lines[] = {{40, 2}, {20, 1}, {1, 1}, {160, 10}};
    for (const auto& l : lines) {
        bar->SetValues(0, 999, 0, l.page, false);
        EXPECT_EQ(bar->GetLineStep(), l.line) << l.page;
    }
}

TEST_F(YScrollBarTests, WheelAndKeysStepByLinesAndPages) {
    YScrollBar* bar = Bar(2, 100, 0, 999, 500, 160); // line step 10
    const struct {
        int32_t type, code, wheel, want;
    } cases[] = {
        {kMouseWheel, 0, -60, 510}, {kMouseWheel, 0, -240, 520}, {kMouseWheel, 0, 180, 485},
        {kMouseWheel, 0, 0, 500},   {kKeyDown, 33, 0, 340},      {kKeyDown, 34, 0, 660},
        {kKeyDown, 36, 0, 0},       {kKeyDown, 35, 0, 840},      {kKeyDown, 38, 0, 490},
        {kKeyDown, 39, 0, 510},
    };
    for (const auto& c : cases) {
        bar->SetPosition(500, false);
        YInputEvent e;
        e.Type = c.type;
        e.KeyCode = c.code;
        e.WheelDelta = c.wheel;
        EXPECT_EQ(bar->OnEvent(e), 1);
        EXPECT_EQ(bar->GetPosition(), c.want) << c.type << " " << c.code << " " << c.wheel;
    }
    YInputEvent up;
    up.Type = kKeyUp;
    up.KeyCode = 34;
    EXPECT_EQ(bar->OnEvent(up), 1);
    // A horizontal bar moves the other way for the same wheel.
    YScrollBar* across = Bar(1, 100, 0, 999, 500, 160);
    YInputEvent wheel;
    wheel.Type = kMouseWheel;
    wheel.WheelDelta = 120;
    across->OnEvent(wheel);
    EXPECT_EQ(across->GetPosition(), 510);
}

TEST_F(YScrollBarTests, TheThumbSpansItsShareOfTheTrackAndNeverTurnsNegative) {
    const struct {
        int32_t length, arrow, minimal, min, max, position, page;
        int32_t first, last;
    } cases[] = {
        {100, 16, 12, 0, 1000, 0, 10, 16, 27},
        {100, 16, 12, 0, 1000, 991, 10, 72, 83},
        {120, 10, 4, 0, 99, 50, 50, 60, 109},
        {120, 10, 4, 5, 1, 0, 1, 10, 109}, // inverted: the whole track
        // No longer than its arrows: an empty track at the arrow's end.
        {20, 16, 12, 0, 1000, 500, 10, 16, 16},
        {0, 16, 12, 0, 1000, 500, 10, 16, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " px, position " + std::to_string(c.position));
        YScrollBar* bar = Bar(2, c.length, c.min, c.max, c.position, c.page);
        bar->UpdateThumb(c.arrow, c.minimal);
        EXPECT_EQ(bar->GetThumbFirst(), c.first);
        EXPECT_EQ(bar->GetThumbLast(), c.last);
        EXPECT_GE(bar->GetThumbLast(), bar->GetThumbFirst());
        delete bar;
    }
}

TEST_F(YScrollBarTests, DraggingTheThumbMapsPixelsToUnitsIn64Bits) {
    const struct {
        const char* name;
        int32_t length, arrow, min, max, position, page;
        int32_t grab, to, want;
    } cases[] = {
        {"thumb's first pixel to 60", 120, 10, 10, 109, 10, 10, 12, 62, 60},
        {"to the track's end", 120, 10, 10, 109, 10, 10, 12, 119, 100},
        {"before the track", 120, 10, 10, 109, 50, 10, 52, 0, 10},
        // (c - a - grab) * 2^30 overflows 32 bits.
        {"a range of 2^30", 1010, 5, 0, (1 << 30) - 1, 0, 1 << 20, 6, 506, 536870912},
        // No track between the arrows: nothing to map, no division by zero.
        {"an empty track", 20, 10, 0, 99, 40, 10, 10, 15, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        listener.positions.clear();
        YScrollBar* bar = Bar(2, c.length, c.min, c.max, c.position, c.page);
        bar->UpdateThumb(c.arrow, 4);
        const int32_t grab = c.grab;
        // A press outside the thumb would page or step and never start a drag, so a wrong grab
        // point ends the test here.
        ASSERT_GE(grab, bar->GetThumbFirst());
        ASSERT_LE(grab, bar->GetThumbLast());
        bar->HandleMouse(c.arrow, At(kLeftDown, grab));
        EXPECT_TRUE(bar->IsDragging());
        bar->HandleMouse(c.arrow, At(kMouseMove, c.to));
        bar->HandleMouse(c.arrow, At(kLeftUp, c.to));
        EXPECT_FALSE(bar->IsDragging());
        EXPECT_EQ(bar->GetPosition(), c.want);
        // The move reports the change once and the release adds nothing; a drag that ends where it
        // began reports nothing.
        EXPECT_EQ(listener.positions.size(), size_t(c.want != c.position));
        delete bar;
    }
}

TEST_F(YScrollBarTests, ArrowsAndTrackMoveOncePerPress) {
    YScrollBar* bar = Bar(2, 120, 0, 99, 40, 16); // line 1, thumb 46..64
    bar->UpdateThumb(10, 4);
    // Pixels 3 and 115 hit the arrows and move one line; 20 and 110 hit the track on either side
    // of the thumb and move a page of 16. Pixel 110 still pages: 40 + 16 = 56.
    const struct { int32_t at, want; } presses[] = {{3, 39}, {115, 41}, {20, 24}, {110, 56}};
    for (const auto& p : presses) {
        bar->SetPosition(40, false);
        bar->UpdateThumb(10, 4);
        bar->HandleMouse(10, At(kLeftDown, p.at));
        // A move and a release at the same point must not repeat the step.
        bar->HandleMouse(10, At(kMouseMove, p.at));
        bar->HandleMouse(10, At(kLeftUp, p.at));
        EXPECT_EQ(bar->GetPosition(), p.want) << p.at;
    }
    YPoint above{8, 20};
    const YBitmap* custom = nullptr;
    EXPECT_EQ(bar->GetMouseCursor({8, 5}, custom), 4); // "link"
    EXPECT_EQ(bar->GetMouseCursor(above, custom), 0);
}

TEST_F(YScrollBarTests, TheWindowStateRestoresAndHostileValuesStaySane) {
    YScrollBar* bar = Bar(2, 100, 0, 999, 300, 50);
    YXMLItem saved(YString::Static("bar"));
    ASSERT_TRUE(bar->WriteWindowState(saved));
    bar->SetValues(0, 10, 0, 5, false);
    // The saved position 300 lies outside the current range 0 to 10, so it survives only if the
    // restored range is in force when the position is limited.
    bar->RestoreWindowState(saved);
    EXPECT_EQ(bar->GetMax(), 999);
    EXPECT_EQ(bar->GetPosition(), 300);
    EXPECT_EQ(bar->GetPageSize(), 50);

    const struct {
        const char *min, *max, *pos, *page;
        int32_t wantPos, wantPage;
    } hostile[] = {
        {"500", "10", "-7", "3", 500, 1},
        {"-2147483648", "2147483647", "2147483647", "-5", INT_MAX, 1},
        {"0", "99", "nan", "inf", 0, 1},
    };
    for (const auto& h : hostile) {
        YXMLItem item(YString::Static("bar"));
        for (auto [name, text] :
             {std::pair{"mmin", h.min}, {"mmax", h.max}, {"pos", h.pos}, {"pagesize", h.page}}) {
            YVariant v;
            v.SetText(YString::FromUtf8(text));
            item.SetAttribute(YHashedString(name), v);
        }
        bar->RestoreWindowState(item);
        EXPECT_EQ(bar->GetPosition(), h.wantPos) << h.min << " " << h.max;
        EXPECT_EQ(bar->GetPageSize(), h.wantPage) << h.min << " " << h.max;
        EXPECT_GE(bar->GetPosition(), bar->GetMin());
    }
}

} // namespace YScrollBarTestsDetail
