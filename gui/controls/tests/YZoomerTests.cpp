/*
 * Exercises a zoomer without a real window system: its zoom steps, the mapping of the view onto
 * the integer scroll bar, the lock, links to the owner's variables, an owner that zooms by itself,
 * and saved state. Make builds a zoomer in the fixture's window and connects the shared listener,
 * which counts change events and can also play the owner. The tests call the zoomer directly and
 * then compare its span and position with its bar, its buttons and the linked variables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "gui/controls/YButton.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YZoomer.h"
#include "gui/core/YControl.h"
#include "gui/core/YControlHelp.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YEvent.h"
#include "testing/YRecordingWindowSystem.h"

namespace YZoomerTestsDetail {

struct Listener : YEventReceiver {
    int32_t changes = 0;
    void Changed(YControlRecord*) { ++changes; }
    // An owner that takes over the zoom: halves the span.
    void HalveSpan(YControlRecord* record) {
        auto* zoomer = static_cast<YZoomer*>(record->control);
        // Only the span changes here; the position is passed back as it was, so any centring seen
        // afterwards is the zoomer's own work. The trailing false raises no change event.
        zoomer->SetRange(zoomer->GetMin(), zoomer->GetMax(), zoomer->GetPosition(), zoomer->GetSpan() / 2,
                         false);
    }
};

class YZoomerTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        window->OpenWindow(nullptr, YString::Static("W"), true, {100, 100}, {400, 300}, false);
    }
    void TearDown() override { delete window; }
    YZoomer* Make(double min, double max, double minimumSpan) {
        auto* z = new YZoomer(window, YString::Static("z"), 1, min, max, YZoomer::kAllButtons, minimumSpan);
        // The handler points into the fixture, whose listener outlives the zoomer's window because
        // TearDown runs first. Zoomers made in one test add to the same count.
        z->controlEvents[YControl::kChangeEvent].ConnectHandler(&listener, &Listener::Changed);
        return z;
    }
    static bool Enabled(YZoomer& z, const char* id) { return z.GetButton(id)->Has(YControlFlag::Enabled); }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    Listener listener;
};

TEST_F(YZoomerTests, ZoomStepsKeepTheCentreOrThePointAndStopAtTheMinimumSpan) {
    YZoomer& z = *Make(0, 1, 0.1);
    EXPECT_EQ(z.GetScrollBar().GetPageSize(), YZoomer::kBarRange);
    EXPECT_TRUE(z.GetScrollBar().Has(YControlFlag::Enabled)); // 2^30 - 1 is below 2^30
    EXPECT_FALSE(Enabled(z, "ZoomOut"));
    EXPECT_FALSE(Enabled(z, "ZoomDefault"));
    z.ZoomIn(true, false);
    // A step multiplies the span by 0.8 around the centre 0.5, so the position becomes 0.5 - 0.4 =
    // 0.1; the next gives 0.64 and 0.5 - 0.32 = 0.18. Zooming out divides by 0.8 and returns to
    // the first step's view.
    EXPECT_DOUBLE_EQ(z.GetSpan(), 0.8);
    EXPECT_DOUBLE_EQ(z.GetPosition(), 0.1);
    z.ZoomIn(true, false);
    EXPECT_DOUBLE_EQ(z.GetSpan(), 0.64);
    EXPECT_DOUBLE_EQ(z.GetPosition(), 0.18);
    z.ZoomOut(true, false);
    EXPECT_DOUBLE_EQ(z.GetSpan(), 0.8);
    EXPECT_DOUBLE_EQ(z.GetPosition(), 0.1);
    EXPECT_EQ(listener.changes, 3);
    // From 0.8 the tenth step would reach about 0.086, so the span is held at the minimum of 0.1
    // and the remaining steps change nothing.
    for (int i = 0; i < 20; ++i) z.ZoomIn(false, false);
    EXPECT_DOUBLE_EQ(z.GetSpan(), 0.1);
    EXPECT_FALSE(Enabled(z, "ZoomIn"));
    EXPECT_TRUE(Enabled(z, "ZoomOut"));

    struct Case {
        double x, position;
    } cases[] = {{0.5, 0.1}, {0, 0}, {1, 0.2}};
    // The point at x keeps its place in the view. From the full view the position is x - 0.8 * x:
    // 0.1 for 0.5, 0 for 0 and 0.2 for 1.
    for (const Case& c : cases) {
        z.SetRange(0, 1, 0, 1, false);
        z.ZoomInAt(c.x, false, false);
        EXPECT_DOUBLE_EQ(z.GetSpan(), 0.8) << c.x;
        EXPECT_NEAR(z.GetPosition(), c.position, 1e-12) << c.x;
    }
}

// The bar runs over 0 to 2^30 - 1; the products stay in doubles and 64 bits.
TEST_F(YZoomerTests, TheViewMapsOntoTheThirtyBitBar) {
    YZoomer& z = *Make(0, 1, 0.01);
    struct Case {
        double min, max, position, span;
        int32_t page, barPosition;
        bool barEnabled;
    } cases[] = {
        {0, 1, 0.5, 0.25, 268435456, 536870911, true},
        {2, 4, 3, 1, 536870912, 536870911, true},
        {0, 1, 0.75, 0.25, 268435456, 805306367, true},
        // A minimum span wider than the range: the page is the whole bar.
        {0, 0.005, 0, 1, 1073741824, 0, false},
    };
    // The page is the span's share of the range times 2^30, and the position's share is taken of
    // 2^30 - 1 and cut to an integer. For 2..4 at 3 with span 1 that is 0.5 * 1073741824 =
    // 536870912 and 0.5 * 1073741823 = 536870911.5, cut to 536870911.
    for (const Case& c : cases) {
        z.SetRange(c.min, c.max, c.position, c.span, false);
        EXPECT_EQ(z.GetScrollBar().GetPageSize(), c.page) << c.min << ".." << c.max;
        EXPECT_EQ(z.GetScrollBar().GetPosition(), c.barPosition) << c.min << ".." << c.max;
        EXPECT_EQ(z.GetScrollBar().Has(YControlFlag::Enabled), c.barEnabled) << c.min << ".." << c.max;
    }
    // Moving the bar moves the view.
    z.SetRange(0, 1, 0, 0.25, false);
    z.GetScrollBar().SetPosition(536870911, true);
    // 536870911 / 1073741823 falls short of 0.5 by about 5e-10, so the tolerance has to allow for
    // the bar's integer steps.
    EXPECT_NEAR(z.GetPosition(), 0.5, 1e-9);
    EXPECT_EQ(listener.changes, 1);
    // Negative amounts scroll towards the range's end, positive ones towards its start, and a
    // scroll far beyond the start stops at 0.
    z.Scroll(-1, true);
    EXPECT_GT(z.GetPosition(), 0.5);
    z.Scroll(1000000, false);
    EXPECT_EQ(z.GetScrollBar().GetPosition(), 0);
}

TEST_F(YZoomerTests, TheLockStopsZoomingUnlessForcedAndIsSharedThroughItsLink) {
    YZoomer& a = *Make(0, 1, 0.1);
    YZoomer& b = *Make(0, 1, 0.1);
    bool shared = false;
    a.SetLockLink(YValueLink<bool>::To(&shared), false);
    b.SetLockLink(YValueLink<bool>::To(&shared), false);
    a.ZoomIn(false, false);
    shared = true;
    // The lock was changed behind the zoomer's back through the variable, so Recompute brings the
    // buttons up to date.
    a.Recompute(false);
    EXPECT_FALSE(Enabled(a, "ZoomIn"));
    EXPECT_FALSE(Enabled(a, "ZoomOut"));
    a.ZoomIn(false, false);
    b.ZoomIn(false, false);
    EXPECT_DOUBLE_EQ(a.GetSpan(), 0.8);
    EXPECT_DOUBLE_EQ(b.GetSpan(), 1);
    // The second argument forces the step through the lock: 0.8 * 0.8 = 0.64.
    a.ZoomIn(false, true);
    EXPECT_DOUBLE_EQ(a.GetSpan(), 0.64);
    EXPECT_TRUE(b.GetButton("ZoomLock")->IsSwitched());

    // The view in the owner's variables.
    double position = 0.25, span = 0.5;
    shared = false;
    b.SetSpanLink(YValueLink<double>::To(&span), false);
    b.SetPositionLink(YValueLink<double>::To(&position), false);
    // The linked variables are the view itself: the step starts from their 0.5, not from the span
    // of 1 seen before, and writes 0.5 / 0.8 = 0.625 back.
    b.ZoomOut(false, false);
    EXPECT_DOUBLE_EQ(span, 0.625);
    EXPECT_DOUBLE_EQ(b.GetPosition(), position);
}

TEST_F(YZoomerTests, AnOwnerThatZoomsKeepsTheCentre) {
    YZoomer& z = *Make(0, 1, 0.01);
    z.ownerZooms = true;
    z.zoomInRequested.ConnectHandler(&listener, &Listener::HalveSpan);
    // The owner's handler replaces the built-in step, so the span halves to 0.5 without a further
    // factor of 0.8. ZoomIn then moves the position from 0 to 0.25 to keep the centre at 0.5.
    z.ZoomIn(false, false);
    EXPECT_DOUBLE_EQ(z.GetSpan(), 0.5);
    EXPECT_DOUBLE_EQ(z.GetPosition(), 0.25);
    z.ZoomInAt(0.25, false, false); // the owner's span, no centring
    EXPECT_DOUBLE_EQ(z.GetSpan(), 0.25);
    EXPECT_DOUBLE_EQ(z.GetPosition(), 0.25);
}

// A stored view with NaN, infinities, a negative span or an inverted range
// keeps the current view; a sound one is taken in.
TEST_F(YZoomerTests, RestoredStateTakesOnlyASoundView) {
    YZoomer& z = *Make(0, 1, 0.1);
    z.SetRange(0, 10, 2, 4, false);
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    // Each row spoils one part of an otherwise acceptable view, except the last, which swaps the
    // two ends of the range.
    struct Case {
        double span, position, max, min;
    } hostile[] = {{nan, 2, 10, 0}, {4, inf, 10, 0}, {4, 2, -inf, 0}, {-3, 2, 10, 0}, {4, 2, 0, 10}};
    for (const Case& c : hostile) {
        YXMLItem state(YString::Static("state"));
        for (auto [name, value] :
             {std::pair{"pagesize", c.span}, {"pos", c.position}, {"mmax", c.max}, {"mmin", c.min}}) {
            YVariant v;
            v.SetDouble(value);
            state.SetAttribute(YHashedString(name), v);
        }
        z.RestoreWindowState(state);
        EXPECT_DOUBLE_EQ(z.GetMin(), 0) << c.span << " " << c.position << " " << c.max;
        EXPECT_DOUBLE_EQ(z.GetMax(), 10) << c.span << " " << c.position << " " << c.max;
        EXPECT_DOUBLE_EQ(z.GetSpan(), 4) << c.span << " " << c.position << " " << c.max;
        EXPECT_DOUBLE_EQ(z.GetPosition(), 2) << c.span << " " << c.position << " " << c.max;
    }
    YXMLItem written(YString::Static("state"));
    z.SetRange(-1, 3, 0.5, 2, false);
    z.WriteWindowState(written);
    // A different view is set between writing and restoring, so that the values checked can only
    // come from the saved state.
    z.SetRange(0, 1, 0, 1, false);
    z.RestoreWindowState(written);
    EXPECT_DOUBLE_EQ(z.GetMin(), -1);
    EXPECT_DOUBLE_EQ(z.GetMax(), 3);
    EXPECT_DOUBLE_EQ(z.GetPosition(), 0.5);
    EXPECT_DOUBLE_EQ(z.GetSpan(), 2);
}

} // namespace YZoomerTestsDetail

namespace YZoomerTestsDetail {

// The zoomer's buttons and bar show the zoomer's help.
TEST_F(YZoomerTests, TheButtonsAndTheBarTakeTheirHelpFromTheZoomer) {
    YZoomer* z = Make(0, 10, 0.1);
    z->SetHelp(YString::Static("Zooms the time axis."));
    for (YControl* part :
         {static_cast<YControl*>(z->GetButton("ZoomIn")), static_cast<YControl*>(z->GetButton("ZoomLock")),
          static_cast<YControl*>(&z->GetScrollBar())}) {
        // A button id that is not found would give null here and must end the test before the part
        // is dereferenced.
        ASSERT_NE(part, nullptr);
        const std::string page = BuildHelpPage(window->GetModule(), 0, *part).ToUtf8();
        EXPECT_NE(page.find("Zooms the time axis."), std::string::npos) << part->GetId().ToUtf8();
    }
}

} // namespace YZoomerTestsDetail
