#include <gtest/gtest.h>

#include <vector>

#include "core/YLabelRef.h"
#include "gui/core/YControl.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindows.h"
#include "testing/YGUITestRooms.h"
#include "testing/YRecordingWindowSystem.h"

namespace {

// A control that records the notifications it is given.
class Listener : public YControl {
public:
    Listener(YControl* parent, const char* name, std::vector<const YControl*>* hiddenLog = nullptr)
        : YControl(parent, YString::Static(name)), hiddenLog(hiddenLog) {
        size = {40, 20};
        Clear(YControlFlag::GrowToMinimal);
    }
    int32_t OnEvent(YInputEvent& event) override {
        if (event.Type == kHidden && hiddenLog) hiddenLog->push_back(this);
        if (event.Type == kFocusIn) ++focusIns;
        if (event.Type == kFocusOut) ++focusOuts;
        return YControl::OnEvent(event);
    }
    std::vector<const YControl*>* hiddenLog;
    int32_t focusIns = 0, focusOuts = 0;
};

// A window of 400 by 300 on the recording window system, shown.
class YControlStateTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        window->OpenWindow(nullptr, YString::Static("W"), true, {100, 100}, {400, 300}, false);
        window->Clear(YControlFlag::GrowToMinimal);
        a = new Listener(window, "a");
        b = new Listener(window, "b");
        c = new Listener(window, "c");
        b->position = {50, 0};
        c->position = {100, 0};
        window->ShowWindow();
    }
    void TearDown() override { delete window; }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    Listener *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(YControlStateTests, OnlyAControlThatCanTakeTheFocusGetsIt) {
    a->SetFocus();
    ASSERT_EQ(window->focusControl, a);
    EXPECT_EQ(window->focusChild, a);
    EXPECT_EQ(a->focusIns, 1);
    struct Case {
        const char* what;
        YControlFlag cleared;
    };
    for (const Case& k : {Case{"disabled", YControlFlag::Enabled}, Case{"no tab stop", YControlFlag::TabStop},
                          Case{"hidden", YControlFlag::Visible}}) {
        b->Clear(k.cleared);
        b->SetFocus();
        EXPECT_EQ(window->focusControl, a) << k.what;
        b->Set(k.cleared);
    }
    b->SetFocus();
    EXPECT_EQ(window->focusControl, b);
    EXPECT_EQ(a->focusOuts, 1);
    // A window not on screen yet lets a hidden control take the focus.
    gui.system->Hide(*window);
    c->Clear(YControlFlag::Visible);
    EXPECT_TRUE(c->CanTakeFocus());
}

TEST_F(YControlStateTests, DisablingTheFocusedControlMovesTheFocusOn) {
    b->SetFocus();
    b->SetEnabled(false);
    EXPECT_EQ(window->focusControl, c);
    // With nowhere to go the focus stays on the disabled control.
    a->SetEnabled(false);
    b->SetEnabled(true);
    b->Clear(YControlFlag::TabStop);
    c->SetEnabled(false);
    EXPECT_EQ(window->focusControl, c);
    // Enabling what is enabled already repaints nothing. The window keeps
    // rectangles per control once its first (whole) paint is done.
    window->Clear(YControlFlag::RepaintWholeWindow);
    for (YControl* k : {a, b}) {
        k->invalidPending = false;
        k->pendingInvalidRect = YRect{};
    }
    b->SetEnabled(true);
    EXPECT_FALSE(b->invalidPending);
    a->SetEnabled(true);
    EXPECT_TRUE(a->invalidPending);
}

TEST_F(YControlStateTests, HidingTellsTheControlAndItsVisibleDescendants) {
    std::vector<const YControl*> log;
    auto* panel = new Listener(window, "panel", &log);
    auto* inner = new Listener(panel, "inner", &log);
    auto* hiddenInner = new Listener(panel, "hidden", &log);
    auto* deep = new Listener(inner, "deep", &log);
    hiddenInner->Clear(YControlFlag::Visible);
    EXPECT_FALSE(panel->SetVisible(true));
    EXPECT_TRUE(panel->SetVisible(false));
    EXPECT_EQ(log, (std::vector<const YControl*>{panel, inner, deep}));
    EXPECT_FALSE(panel->SetVisible(false));
    panel->Clear(YControlFlag::ShowAllowed);
    EXPECT_FALSE(panel->SetVisible(true));
    EXPECT_FALSE(panel->Has(YControlFlag::Visible));
}

TEST_F(YControlStateTests, AControlAndItsLabelGoTogether) {
    a->linkedLabel = b;
    a->SetEnabled(false);
    EXPECT_FALSE(b->Has(YControlFlag::Enabled));
    a->SetVisible(false);
    EXPECT_FALSE(b->Has(YControlFlag::Visible));
    a->SetVisible(true);
    a->SetEnabled(true);
    EXPECT_TRUE(b->Has(YControlFlag::Visible));
    EXPECT_TRUE(b->Has(YControlFlag::Enabled));
    // A label that goes is forgotten.
    delete b;
    EXPECT_EQ(a->linkedLabel, nullptr);
}

TEST_F(YControlStateTests, CollapsingGivesBackTheHeightThatExpandingTook) {
    // A panel in a column that is 100 pixels taller than its caption band.
    auto* column = MakeStackLayout(window, 1);
    auto* panel = new YControl(window, YString::Static("panel"));
    panel->Clear(YControlFlag::AutoMinimalWidth);
    panel->Clear(YControlFlag::AutoMinimalHeight);
    panel->minimalSize = {100, 100 + YStyleBase::kNeutralCaptionHeight};
    panel->layoutRatio = {100, 0};
    panel->Set(YControlFlag::CollapseHeight);
    column->Add(*panel);
    window->Set(YControlFlag::GrowToMinimal);
    window->size = {400, 120};
    window->Clear(YControlFlag::MinimalSizeValid);
    window->Relayout();
    ASSERT_EQ(window->size.y, 120);
    panel->SetCollapsed({true, nullptr, true});
    EXPECT_TRUE(panel->IsCollapsed());
    EXPECT_EQ(window->size.y, 20);
    panel->SetCollapsed({true, nullptr, true});
    EXPECT_EQ(window->size.y, 20);
    // Expanding grows the window again and remembers that it did.
    panel->SetCollapsed({false, nullptr, true});
    EXPECT_EQ(window->size.y, 120);
    EXPECT_TRUE(panel->Has(YControlFlag::CollapseHeight));

    // One member of a collapse group collapses all.
    bool shared = false;
    b->collapsed.current = &shared;
    c->collapsed.current = &shared;
    b->groupNext = c;
    c->groupNext = b;
    b->SetCollapsed({true, nullptr, true});
    EXPECT_TRUE(c->IsCollapsed());
    c->ToggleCollapsed();
    EXPECT_FALSE(b->IsCollapsed());
}

TEST_F(YControlStateTests, SizesRespectTheMinimalSizeAndTheWorkArea) {
    // The same size does nothing, not even a repaint.
    window->repaintPending = false;
    a->SetSize(a->size.x, a->size.y);
    EXPECT_FALSE(window->repaintPending);
    a->minimalSize = {50, 20};
    a->Resize(10, 10);
    EXPECT_EQ(a->size, (YPoint{50, 20}));
    a->Resize(70, 30);
    a->Resize(0, 5);
    EXPECT_EQ(a->size, (YPoint{50, 20}));
    // A collapsed control keeps its size.
    a->collapsed.own = true;
    a->Resize(90, 90);
    EXPECT_EQ(a->size, (YPoint{50, 20}));
    a->collapsed.own = false;
    // A window larger than its monitor's work area gets the work area's size.
    window->SetSize(3000, 2000);
    EXPECT_EQ(window->size, (YPoint{1920, 1080}));
    // A fixed size is the minimal size and no direction is resizable.
    b->SetFixedSize(200, 100);
    EXPECT_EQ(b->size, (YPoint{200, 100}));
    EXPECT_EQ(b->minimalSize, (YPoint{200, 100}));
    EXPECT_FALSE(b->IsResizable(false));
    b->ComputeMinimalSize();
    EXPECT_EQ(b->minimalSize, (YPoint{200, 100}));
}

TEST_F(YControlStateTests, ABorderDragKeepsTheFrameWithinTheLimits) {
    window->position = {500, 400};
    window->size = {300, 200};
    window->minimalSize = {100, 50};
    window->maximalSize = {400, YControl::kNoBound};
    window->Set(YControlFlag::ResizableX);
    window->Set(YControlFlag::ResizableY);
    window->resizeDragBorders = 0x01;
    struct Case {
        int32_t mouseX;
        int32_t x, width;
    };
    // Left border: at 250 only the minimal width is left and the right edge
    // stays; at -50 it grows to 350 (the maximal width is 400).
    for (const Case& k : {Case{250, 700, 100}, Case{-50, 450, 350}, Case{-200, 300, 400}}) {
        window->ComputeDragFrame({k.mouseX, 100});
        EXPECT_EQ(window->resizeDragFrame.x, k.x) << k.mouseX;
        EXPECT_EQ(window->resizeDragFrame.width, k.width) << k.mouseX;
        EXPECT_EQ(window->resizeDragFrame.height, 200) << k.mouseX;
    }
    // A direction that may not be resized keeps its minimal length.
    window->Clear(YControlFlag::ResizableY);
    window->resizeDragBorders = 0x08;
    window->BeginResizeDrag({150, 190}, 0x08);
    window->ComputeDragFrame({150, 250});
    EXPECT_EQ(window->resizeDragFrame.height, 50);
    window->EndWindowDrag({150, 250});
    // On a maximized window the drag keeps nothing but the grab.
    gui.system->Maximize(*window);
    window->BeginResizeDrag({295, 100}, 0x02);
    EXPECT_EQ(window->resizeDragBorders, 0);
    EXPECT_FALSE(window->Has(YControlFlag::WindowDragActive));
}

TEST_F(YControlStateTests, DraggingTheBorderResizesTheWindowLive) {
    window->Set(YControlFlag::ResizableX);
    window->Set(YControlFlag::ResizableY);
    window->Clear(YControlFlag::DragOnlyOnCaption);
    window->minimalSize = {200, 100};
    YInputEvent press;
    press.Control = window;
    press.Type = kLeftDown;
    press.X = 399;
    press.Y = 299;
    gui.system->pointer = {399, 299};
    EXPECT_EQ(window->DispatchEvent(press), 1);
    EXPECT_EQ(window->resizeDragBorders, 0x0A);
    YInputEvent move = press;
    move.Type = kMouseMove;
    move.X = 449;
    move.Y = 279;
    window->DispatchEvent(move);
    EXPECT_EQ(window->size, (YPoint{450, 280}));
    EXPECT_EQ(gui.system->GetWindowRect(*window).x2, window->position.x + 450 - 1);
    // The frame never goes below the minimal size.
    move.X = 10;
    move.Y = 10;
    window->DispatchEvent(move);
    EXPECT_EQ(window->size, (YPoint{200, 100}));
    YInputEvent release = move;
    release.Type = kLeftUp;
    window->DispatchEvent(release);
    EXPECT_EQ(window->resizeDragBorders, 0);
    EXPECT_FALSE(window->Has(YControlFlag::WindowDragActive));
}

TEST_F(YControlStateTests, AMoveFollowsThePointerWithTheGrabPointFixed) {
    window->Clear(YControlFlag::DragOnlyOnCaption);
    YInputEvent press;
    press.Control = window;
    press.Type = kLeftDown;
    press.X = 200;
    press.Y = 150;
    gui.system->screenPointer = {300, 250};
    window->DispatchEvent(press);
    ASSERT_TRUE(window->Has(YControlFlag::WindowMoveActive));
    gui.system->screenPointer = {350, 260};
    YInputEvent move = press;
    move.Type = kMouseMove;
    window->DispatchEvent(move);
    EXPECT_EQ(window->position, (YPoint{150, 110}));
    YInputEvent release = move;
    release.Type = kLeftUp;
    window->DispatchEvent(release);
    EXPECT_FALSE(window->Has(YControlFlag::WindowMoveActive));
    // In a host's window nothing moves; nor on a maximized one.
    window->Set(YControlFlag::HostAttached);
    window->DispatchEvent(press);
    EXPECT_FALSE(window->Has(YControlFlag::WindowMoveActive));
    window->Clear(YControlFlag::HostAttached);
    gui.system->Maximize(*window);
    window->DispatchEvent(press);
    EXPECT_FALSE(window->Has(YControlFlag::WindowMoveActive));
}

TEST_F(YControlStateTests, RelayoutPlacesTheWindowOnceAndKeepsItInTheWorkArea) {
    // Centred on the primary work area the first time only.
    auto* dialog = new YControl(gui.Context(), YString::Static("dialog"));
    dialog->OpenWindow(nullptr, YString::Static("D"), true, {}, {}, false);
    dialog->size = {400, 300};
    dialog->Clear(YControlFlag::GrowToMinimal);
    dialog->Relayout();
    EXPECT_EQ(dialog->position, (YPoint{959 - 200, 539 - 150}));
    gui.system->SetPosition(*dialog, {10, 10});
    dialog->Relayout();
    EXPECT_EQ(dialog->position, (YPoint{10, 10}));
    // A window wider than the work area is moved and cut to it; one that
    // fits but lies partly outside stays.
    gui.system->workAreas = {{0, 0, 799, 599}};
    dialog->position = {300, 500};
    dialog->ApplyWindowGeometry();
    EXPECT_EQ(gui.system->GetWindowRect(*dialog), (YRect{300, 500, 699, 799}));
    dialog->size = {1000, 300};
    dialog->ApplyWindowGeometry();
    EXPECT_EQ(gui.system->GetWindowRect(*dialog), (YRect{0, 300, 799, 599}));
    EXPECT_EQ(dialog->size, (YPoint{800, 300}));
    // With a size step of 8 the native size goes up to its multiples.
    YWindows::Get()->windowSizeStep = 8;
    dialog->size = {101, 100};
    dialog->position = {0, 0};
    dialog->ApplyWindowGeometry();
    EXPECT_EQ(dialog->size, (YPoint{104, 104}));
    YWindows::Get()->windowSizeStep = 1;
    delete dialog;
}

TEST_F(YControlStateTests, ACaptionOfTheSameTextOnlyDropsTheCachedLabel) {
    window->SetCaption(YString::Static("Presets"), 2);
    const YLabelRef label = window->GetCaptionLabel();
    EXPECT_TRUE(label.GetContent().IsCaption());
    EXPECT_EQ(window->GetCaptionLabel().GetReferenceCount(), 3);
    window->Clear(YControlFlag::MinimalSizeValid);
    window->Set(YControlFlag::MinimalSizeValid);
    window->SetCaption(YString::Static("PRESETS"), 2);
    EXPECT_EQ(window->caption, "Presets");
    // The cache went: the old label is alone now.
    EXPECT_EQ(label.GetReferenceCount(), 1);
    window->SetCaption(YString::Static("Other"), 3);
    EXPECT_EQ(window->captionType, 3);
}

TEST_F(YControlStateTests, ShowingWindowsActivatesAndModalWindowsBlockTheirOwners) {
    a->SetFocus();
    auto* dialog = new YControl(gui.Context(), YString::Static("dialog"));
    dialog->OpenWindow(window, YString::Static("D"), true, {200, 200}, {100, 100}, false);
    auto* field = new Listener(dialog, "field");
    (void)field;
    // The first control that can take the focus gets it.
    dialog->ShowModeless();
    EXPECT_EQ(dialog->focusControl, field);
    EXPECT_EQ(gui.system->focused, dialog);
    EXPECT_TRUE(window->AcceptsInput());
    // Shown modal, it blocks its owner: activating the owner focuses it.
    dialog->Clear(YControlFlag::Modeless);
    EXPECT_FALSE(window->AcceptsInput());
    EXPECT_TRUE(dialog->AcceptsInput());
    window->ActivateWindow();
    EXPECT_EQ(gui.system->focused, dialog);
    // Closed with a result while modal, the window system gets it.
    dialog->CloseWithResult(2);
    EXPECT_EQ(dialog->modalResult, 2);
    // A modeless window stores the result and hides.
    dialog->modalResult = 0;
    dialog->Set(YControlFlag::Modeless);
    dialog->CloseWithResult(1);
    EXPECT_EQ(dialog->modalResult, 1);
    EXPECT_FALSE(gui.system->IsVisible(*dialog));
    // The owner's focus is where it was.
    EXPECT_EQ(window->focusControl, a);
    // Owned windows that were shown come back with their owner.
    dialog->Set(YControlFlag::Shown);
    window->HideWindow();
    window->ShowWindow();
    EXPECT_TRUE(gui.system->IsVisible(*dialog));
    delete dialog;
}

TEST_F(YControlStateTests, APopupThatLosesTheFocusClosesUnlessItOwnsAModalWindow) {
    auto* popup = new YControl(gui.Context(), YString::Static("popup"));
    popup->OpenWindow(window, YString(), true, {200, 200}, {100, 100}, false);
    popup->Clear(YControlFlag::GrowToMinimal);
    popup->Set(YControlFlag::CloseOnDeactivate);
    popup->ShowModeless();
    popup->Clear(YControlFlag::Modeless);
    auto* question = new YControl(gui.Context(), YString::Static("question"));
    question->OpenWindow(popup, YString(), true, {220, 220}, {50, 50}, false);
    question->Clear(YControlFlag::GrowToMinimal);
    question->ShowModeless();
    question->Clear(YControlFlag::Modeless);
    // Showing the question took the focus from the popup while it was not
    // modal yet: the popup begins again.
    popup->modalResult = 0;
    YInputEvent lost;
    lost.Control = popup;
    lost.Type = kFocusChange;
    lost.FocusGained = false;
    EXPECT_EQ(popup->FindModalOwnedWindow(), question);
    popup->DispatchEvent(lost);
    EXPECT_EQ(popup->modalResult, 0);
    question->HideWindow();
    popup->DispatchEvent(lost);
    EXPECT_EQ(popup->modalResult, 2);
    delete question;
    delete popup;
}

TEST_F(YControlStateTests, MinimizeLeavesAWindowInAHostAlone) {
    window->Set(YControlFlag::HostAttached);
    window->MinimizeWindow();
    EXPECT_TRUE(gui.system->IsVisible(*window));
    EXPECT_FALSE(window->CanMinimize());
    window->Clear(YControlFlag::HostAttached);
    EXPECT_TRUE(window->CanMinimize());
}

TEST_F(YControlStateTests, TheResizeDirectionsComeFromTheClientAndTheLayouts) {
    struct Resizable : YControl {
        using YControl::YControl;
        uint8_t GetResizable() override { return 3; }
    };
    auto* client = new Resizable(window, YString::Static("client"));
    auto* row = MakeStackLayout(window, 0);
    row->Add(*a);
    a->layoutRatio = {0, 0};
    EXPECT_EQ(window->GetResizable(), 0);
    window->SetClientLayoutControl(client);
    EXPECT_EQ(window->GetResizable(), 3);
}

TEST_F(YControlStateTests, ThePlasticAdaptSizeNeverLowersWhatItIsGiven) {
    struct Paragraph : YControl {
        using YControl::YControl;
        int32_t ComputePlasticSize(int32_t, int32_t offered) override {
            return 120000 / std::max(offered, 1);
        }
    };
    Paragraph text(nullptr, YString::Static("text"));
    for (YPoint given : {YPoint{10, 10}, YPoint{1000, 20}, YPoint{5000, 4000}}) {
        int32_t w = given.x, h = given.y;
        text.AdaptPlasticSize(w, h);
        EXPECT_GE(w, given.x);
        EXPECT_GE(h, given.y);
        EXPECT_FALSE(text.Has(YControlFlag::Plastic));
    }
}

} // namespace
