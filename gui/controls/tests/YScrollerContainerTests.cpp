/*
 * Checks how a scrolling container lays out its two bars and its inner control, and how the wheel
 * reaches them. The fixture sets the content's minimal size and lays the window out again; the
 * container then derives each bar's range, page and enabled state from the content and the
 * viewport. In the other direction, a change of a bar's position shows up as a negative offset of
 * the inner control.
 */
#include <gtest/gtest.h>

#include "gui/controls/YScrollBar.h"
#include "gui/controls/YScrollerContainer.h"
#include "gui/core/YControl.h"
#include "io/xml/YXMLItem.h"
#include "testing/YRecordingWindowSystem.h"

namespace YScrollerContainerTestsDetail {

// A 200 by 100 container at the origin of a laid-out window; its bars are 16
// pixels thick with the layout's gap of 4, so the viewport is 180 by 80.
class YScrollerContainerTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        window->Clear(YControlFlag::GrowToMinimal);
        scroller = new YScrollerContainer(window, YString::Static("scroller"), 3, 3);
        // Keeps the container at 200 by 100 when the content is larger; otherwise nothing would
        // need to scroll.
        scroller->Clear(YControlFlag::GrowToMinimal);
        scroller->size = {200, 100};
        window->OpenWindow(nullptr, YString::Static("W"), true, {100, 100}, {400, 300}, false);
        window->ShowWindow();
    }
    void TearDown() override { delete window; }
    void Content(YPoint extent) {
        scroller->GetInner()->minimalClientSize = extent;
        // The new extent takes effect through the next layout, so the minimal size is invalidated
        // first and the window laid out after that.
        scroller->GetInner()->InvalidateMinimalSize();
        window->Relayout();
    }
    // Sends one wheel step towards the end. The result is 1 if the container used the event and 0
    // if it left it for others.
    int32_t Wheel(uint8_t modifiers) {
        YInputEvent e;
        e.Type = kMouseWheel;
        e.WheelDelta = -120;
        e.Modifiers = modifiers;
        return scroller->OnEvent(e);
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YScrollerContainer* scroller = nullptr;
};

TEST_F(YScrollerContainerTests, BarsCoverTheContentOrResetAndStretchIt) {
    const struct {
        YPoint content;
        bool hEnabled, vEnabled;
        int32_t hMax, vMax;
        YPoint innerSize;
    } cases[] = {
        {{500, 300}, true, true, 499, 299, {500, 300}},
        {{100, 50}, false, false, 100, 100, {180, 80}},
        {{100, 300}, false, true, 100, 299, {180, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.content.x) + "x" + std::to_string(c.content.y));
        Content(c.content);
        YScrollBar& h = *scroller->GetHorizontalBar();
        YScrollBar& v = *scroller->GetVerticalBar();
        EXPECT_EQ(h.size.y, 16);
        EXPECT_EQ(v.size.x, 16);
        EXPECT_EQ(h.Has(YControlFlag::Enabled), c.hEnabled);
        EXPECT_EQ(v.Has(YControlFlag::Enabled), c.vEnabled);
        EXPECT_EQ(h.GetMax(), c.hMax);
        EXPECT_EQ(v.GetMax(), c.vMax);
        if (c.hEnabled) {
            EXPECT_EQ(h.GetPageSize(), 180);
        }
        if (c.vEnabled) {
            EXPECT_EQ(v.GetPageSize(), 80);
        }
        EXPECT_EQ(scroller->GetInner()->size, c.innerSize);
    }
    // Moving a bar moves the content.
    Content({500, 300});
    scroller->GetVerticalBar()->SetPosition(50, true);
    // 400 is beyond the last position, 499 - 180 + 1 = 320, so the content stops at -320.
    scroller->GetHorizontalBar()->SetPosition(400, true);
    EXPECT_EQ(scroller->GetInner()->position, (YPoint{-320, -50}));
}

TEST_F(YScrollerContainerTests, TheWheelScrollsOnlyWithAModifierOrByTheMode) {
    Content({500, 300});
    YScrollBar& v = *scroller->GetVerticalBar();
    EXPECT_EQ(Wheel(0), 0);
    EXPECT_EQ(v.GetPosition(), 0);
    EXPECT_EQ(Wheel(kModifierShift), 1);
    EXPECT_EQ(v.GetPosition(), 5); // a line of a page of 80
    // The flag is added to the mode and replaces nothing, so both axes go on scrolling. The plain
    // wheel then adds a second line of 5 to the position.
    scroller->mode |= YScrollerContainer::kWheelWithoutModifier;
    EXPECT_EQ(Wheel(0), 1);
    EXPECT_EQ(v.GetPosition(), 10);
    EXPECT_EQ(scroller->GetInner()->position.y, -10);
}

TEST_F(YScrollerContainerTests, AHiddenBarComesBackWithTheNextArrange) {
    Content({500, 300});
    YXMLItem element(YString::Static("scroller"));
    YVariant off;
    off.SetInt(0);
    element.SetAttribute(YHashedString("vscrollbar"), off);
    // As while a description is read: the window is not laid out yet.
    window->Clear(YControlFlag::LaidOut);
    scroller->ReadAttributes(element);
    EXPECT_FALSE(scroller->GetVerticalBar()->Has(YControlFlag::Visible));
    // The attribute hides the bar just until the next layout, because the mode still asks for
    // vertical scrolling and the layout follows the mode.
    window->Relayout();
    EXPECT_TRUE(scroller->GetVerticalBar()->Has(YControlFlag::Visible));
    // Without scrolling the content fills the container and no bar shows.
    scroller->mode = 0;
    window->Relayout();
    EXPECT_FALSE(scroller->GetVerticalBar()->Has(YControlFlag::Visible));
    EXPECT_EQ(scroller->GetInner()->position, (YPoint{0, 0}));
    EXPECT_EQ(scroller->GetInner()->size, (YPoint{200, 100}));
}

} // namespace YScrollerContainerTestsDetail
