/*
 * The tests open the choosers of a value control and check that a choice reaches the value. In the
 * fixture tests the step menu is shown and left open, the test sends it a key and then runs the
 * pending event queue, which delivers the choice. The screen tests need an X server: there
 * ShowStepChooser returns only after its popup has closed, so a timer started beforehand finds the
 * popup and clicks a button in it. The values refer to a plain int of the test, where the chosen
 * step can be read. That int and the step names must outlive whatever still reads them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YKnob.h"
#include "gui/controls/YMenu.h"
#include "gui/controls/YStaticControls.h"
#include "gui/controls/YValueControl.h"
#include "gui/core/ControlTimer.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YPopupWindow.h"
#include "gui/core/YWindowSystem.h"
#include "parameters/YValue.h"
#include "runtime/YEvent.h"
#include "testing/YControlsTestSupport.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTestDeadline.h"

namespace YValueControlPopupTestsDetail {

class Counter : public YEventReceiver {
public:
    // Counts the change notices, so a test can tell one notice from none or from two.
    void OnChange(YControlRecord*) { ++changes; }
    int32_t changes = 0;
};

// Remembers what the dialog would show.
class RecordingOpener : public YValueEntryOpener {
public:
    // Opens nothing and returns at once. The tests play the user's part by calling OnValueEntered
    // themselves.
    void Open(YValueControl& control, const YString& shownTitle, const YString& shownText,
              bool max) override {
        opened = &control;
        title = shownTitle;
        text = shownText;
        ofMaximum = max;
    }
    YValueControl* opened = nullptr;
    YString title, text;
    bool ofMaximum = false;
};

// Names "S0".. "Sn-1"; the steps listed in blank have empty names.
struct StepNames {
    // The blanks are cleared before the pointers are taken, and the pointers come after the last
    // text is added, since a growing vector moves its strings and would leave earlier pointers
    // dangling.
    StepNames(int32_t count, std::vector<int32_t> blank = {}) {
        for (int32_t i = 0; i < count; ++i) texts.push_back("S" + std::to_string(i));
        for (int32_t i : blank) texts[size_t(i)].clear();
        for (const std::string& t : texts) pointers.push_back(t.c_str());
        first = pointers.data();
    }
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
    // The values are given the address of this member, not the array itself, so a test can
    // exchange the names and set it anew. The object must stay where it is while a control uses
    // it, and a copy would still point into the strings of the first.
    const char* const* first = nullptr;
};

class YValueControlPopupTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {300, 200});
        // Controls left for TearDown refer to names and an index that were locals of the test and
        // no longer exist by then. With state saving off, closing the window has no reason to read
        // them.
        window->Clear(YControlFlag::AutoSaveState);
        // The opener is one setting for all value controls, so the former one is kept for
        // TearDown.
        previous = YValueControl::InstallValueEntryOpener(&opener);
    }
    void TearDown() override {
        // Put back first, as the installed opener is a member of this fixture and ends with it.
        YValueControl::InstallValueEntryOpener(previous);
        delete window;
    }
    // The value works directly on the caller's index: a choice changes that int, and the int must
    // live as long as the control.
    YValueControl* ListControl(StepNames& names, int32_t& index) {
        auto* control = new YValueControl(
            window, YString::Static("mode"),
            new YChoiceValue(YValueCell<int32_t>::Refer(index), &names.first, int32_t(names.texts.size())),
            true);
        control->controlEvents[YControl::kChangeEvent].ConnectMethod(&counter, &Counter::OnChange);
        return control;
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    Counter counter;
    RecordingOpener opener;
    YValueEntryOpener* previous = nullptr;
};

TEST_F(YValueControlPopupTests, TheStepMenuListsTheNamedStepsAndAChoiceSelectsOne) {
    struct Case {
        int32_t steps;
        std::vector<int32_t> blank;
        int32_t rows;
        int32_t columns;
    };
    // Six steps less the blank 1 and 4 leave four rows. Forty rows need just one column, while
    // seventy must be split into at least two.
    const Case cases[] = {{6, {1, 4}, 4, 1}, {40, {}, 40, 1}, {70, {}, 70, 2}};
    for (const Case& c : cases) {
        StepNames names(c.steps, c.blank);
        int32_t index = 2;
        YValueControl* control = ListControl(names, index);
        control->ShowStepChooser();
        YMenu* menu = control->GetStepMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->Count(), c.rows) << c.steps;
        EXPECT_GE(menu->columnCount, c.columns) << c.steps;
        EXPECT_TRUE(gui.system->IsVisible(*menu));
        // The rows keep their own step indexes past the blank names.
        const int32_t last = menu->Count() - 1;
        // With the blanks 1 and 4 the rows stand for steps 0, 2, 3 and 5, so row 3 carries the
        // value 5.
        EXPECT_EQ(menu->GetItem(last)->value, c.steps - 1);
        menu->SetCurrent(last);
        YInputEvent enter;
        enter.Type = kKeyDown;
        enter.KeyCode = 13;
        // The counter is shared by the cases of the loop, so each one compares with its own
        // starting count.
        const int32_t before = counter.changes;
        menu->OnEvent(enter);
        // The choice travels through the queue; the index and the counter are read after it has
        // run.
        YPendingEventQueue::Global().ExecuteAll();
        EXPECT_EQ(index, c.steps - 1) << c.steps;
        EXPECT_EQ(counter.changes, before + 1);
        // The names and the index end with this pass of the loop, so the control must go before
        // them.
        delete control;
    }
}

// A step whose label is a picture without text is no empty step: it stays
// in the list with its picture.
TEST_F(YValueControlPopupTests, AStepShownAsAPictureStaysInTheList) {
    // Replaces the label of step 1 alone; the others keep the label made from their name.
    struct PictureSteps : YChoiceValue {
        using YChoiceValue::YChoiceValue;
        YLabelRef GetStepLabel(int32_t index) const override {
            if (index != 1) return YChoiceValue::GetStepLabel(index);
            YLabelRef picture(YString(), 0);
            YLabelContent::WritableOf(picture).SetIcon(8);
            return picture;
        }
    };
    // Step 1 also has an empty name, so it is nothing but the picture that can keep it in the
    // list.
    StepNames names(3, {1});
    int32_t index = 2;
    auto* control = new YValueControl(
        window, YString::Static("shape"),
        new PictureSteps(YValueCell<int32_t>::Refer(index), &names.first, int32_t(names.texts.size())), true);
    control->ShowStepChooser();
    YMenu* menu = control->GetStepMenu();
    ASSERT_NE(menu, nullptr);
    // Three rows, where the same names without the picture would give two.
    ASSERT_EQ(menu->Count(), 3);
    EXPECT_EQ(menu->GetItem(1)->value, 1);
    EXPECT_FALSE(YLabelContent::Of(menu->GetItem(1)->label).IsPlainText());
    delete control;
}

TEST_F(YValueControlPopupTests, AStepMenuClosedWithoutAChoiceChangesNothing) {
    StepNames names(3);
    int32_t index = 1;
    YValueControl* control = ListControl(names, index);
    control->ShowStepChooser();
    YInputEvent escape;
    // Key 27 is escape. The queue is run afterwards too, so a late choice would still be noticed.
    escape.Type = kKeyDown;
    escape.KeyCode = 27;
    control->GetStepMenu()->OnEvent(escape);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(index, 1);
    EXPECT_EQ(counter.changes, 0);
    // Without the flag there is no chooser.
    control->valueFlags &= uint8_t(~YValueControl::kListEntryChooses);
    control->ShowStepChooser();
    // The menu object from the first opening still exists, so it is its visibility that tells
    // whether the second call did anything.
    EXPECT_FALSE(gui.system->IsVisible(*control->GetStepMenu()));
}

TEST_F(YValueControlPopupTests, TheValueEntryIsTitledWithTheCaptionAndItsTextIsClamped) {
    auto* control =
        new YValueControl(window, YString::Static("gain"), new YValue(YValueCell<double>(0.5), 0, 1), true);
    control->controlEvents[YControl::kChangeEvent].ConnectMethod(&counter, &Counter::OnChange);
    // The argument selects which end of an interval is edited: false the value, true the maximum.
    // Without a linked label the title is the bare prompt.
    control->EnterValueDialog(false);
    ASSERT_EQ(opener.opened, control);
    EXPECT_EQ(opener.title, YString::Static("Enter new value"));
    EXPECT_EQ(opener.text, control->GetValue()->GetDisplayText());
    auto* caption =
        new YStatic(window, YString::Static("caption"), YLabelRef(YString::Static("Gain"), 24), false);
    control->linkedLabel = caption;
    control->EnterValueDialog(false);
    EXPECT_EQ(opener.title, YString::Static("Enter new value : Gain"));
    // No maximum: no entry for it.
    opener.opened = nullptr;
    // The control was made without a maximum. The opener must not be called, so the pointer
    // cleared above stays null.
    control->EnterValueDialog(true);
    EXPECT_EQ(opener.opened, nullptr);

    // The range is 0 to 1, so 7 is held to 1, while 0.25 below lies inside and is taken as it is.
    control->OnValueEntered(YString::Static("7"), false);
    EXPECT_DOUBLE_EQ(control->GetValue()->GetNormalized(), 1.0);
    control->OnValueEntered(YString::Static("0.25"), false);
    EXPECT_DOUBLE_EQ(control->GetValue()->GetNormalized(), 0.25);
    // One notice for each accepted text; opening the entry gave none.
    EXPECT_EQ(counter.changes, 2);
    // The window deletes both controls in TearDown. Unlinked, this one holds no pointer to a
    // caption that may already be gone.
    control->linkedLabel = nullptr;
}

// A list whose chooser is a grid of three steps a row.
class GridChoice : public YChoiceValue {
public:
    using YChoiceValue::YChoiceValue;
    // Six steps then fill two rows: 0 to 2 and 3 to 5.
    int32_t GetChooserColumns() const override { return 3; }
};

TEST(YValueControlPopupScreenTests, AGridValueOffersRowsOfButtonsAndAClickSelectsItsStep) {
    YX11TestHost host(300, 200);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    // The names outlive the window, which saves the value when it closes.
    StepNames names(6);
    int32_t index = 0;
    YControlsTest::YEmbeddedWindow w(host, {300, 200});
    auto* knob = w.Place(new YKnob(w.root, YString::Static("mode"),
                                   new GridChoice(YValueCell<int32_t>::Refer(index), &names.first, 6), true),
                         {20, 20}, {60, 60});
    ASSERT_TRUE(w.Show());
    // The pointer rests inside the knob, which covers 20 to 80 in both directions.
    host.MoveTo(40, 40);
    host.Pump(100);
    // Works while ShowStepChooser has not returned yet. The tick finds the popup among the windows
    // owned by the root, waits until it has the focus and clicks once.
    struct Driver : ControlTimer {
        YControl* window = nullptr;
        YX11TestHost* host = nullptr;
        YPopupWindow* popup = nullptr;
        std::vector<int32_t> rowOf;
        YTestDeadline deadline{8.0};
        bool clicked = false;
        void OnTimer() override {
            // Closing the popup lets ShowStepChooser return, so a popup that never takes the click
            // ends in failed expectations and not in a test that hangs.
            if (deadline.Passed()) {
                if (popup) popup->CloseWithResult(2);
                Stop();
                return;
            }
            if (!popup)
                for (YControl* owned : window->ownedWindows)
                    if (auto* p = dynamic_cast<YPopupWindow*>(owned);
                        p && YGUIBasics::InstalledWindowSystem()->IsVisible(*p))
                        popup = p;
            // Clicked once it takes input, however long a busy machine takes to map it.
            if (!popup || clicked || !YX11TestHost::HasFocus(*popup)) return;
            YButton* fifth = nullptr;
            for (int32_t i = 0; i < popup->GetChildCount(); ++i)
                if (auto* b = dynamic_cast<YButton*>(popup->GetChild(i))) {
                    // The y of every button is kept in child order; the test derives the rows of
                    // the grid from it.
                    rowOf.push_back(b->totalPosition.y);
                    // The result 104 belongs to the fifth button, whose click leaves the index at
                    // 4.
                    if (b->resultValue == 104) fifth = b;
                }
            if (!fifth) return;
            // Set before the click, so that later ticks neither click again nor add to rowOf.
            clicked = true;
            // The button's position counts from the popup and the click from the screen, so the
            // two are added, plus half the size to hit the middle.
            host->Click(popup->position.x + fifth->totalPosition.x + fifth->size.x / 2,
                        popup->position.y + fifth->totalPosition.y + fifth->size.y / 2);
        }
    } driver;
    // The timer function follows these pointers, so they are set before it starts.
    driver.window = w.root;
    driver.host = &host;
    driver.Start(20);
    knob->ShowStepChooser();
    driver.Stop();
    EXPECT_TRUE(driver.clicked);
    EXPECT_EQ(index, 4);
    ASSERT_EQ(driver.rowOf.size(), 6u);
    // The same y for steps 0 and 2, and for 3 and 5, means two rows of three; the last check puts
    // the second row below the first.
    EXPECT_EQ(driver.rowOf[0], driver.rowOf[2]);
    EXPECT_EQ(driver.rowOf[3], driver.rowOf[5]);
    EXPECT_LT(driver.rowOf[0], driver.rowOf[3]);
}

// Shows the steps' chooser of a list of the names and reads what the
// grouped popup holds (headings and button texts in child order), then
// clicks the button with the caption pick.
struct GroupedRun {
    std::vector<std::string> headings, buttons;
    bool popupShown = false;
    int32_t index = 0;
};

// Without a display or a shown window the result comes back with popupShown false, which callers
// must check before they read the lists. The run is declared before the window, since the value
// refers to its index until the window is gone.
GroupedRun RunGrouped(const std::vector<std::string>& labels, const char* pick) {
    GroupedRun run;
    YX11TestHost host(300, 200);
    if (!host.IsReady()) return run;
    StepNames names(int32_t(labels.size()));
    names.texts = labels;
    // The constructor's pointers belong to the names just replaced, so they are collected again
    // and first is set to the new array.
    names.pointers.clear();
    for (const std::string& t : names.texts) names.pointers.push_back(t.c_str());
    names.first = names.pointers.data();
    YControlsTest::YEmbeddedWindow w(host, {300, 200});
    auto* knob = w.Place(new YKnob(w.root, YString::Static("mode"),
                                   new YChoiceValue(YValueCell<int32_t>::Refer(run.index), &names.first,
                                                    int32_t(labels.size())),
                                   true),
                         {20, 20}, {60, 60});
    if (!w.Show()) return run;
    host.MoveTo(10, 10);
    host.Pump(100);
    struct Driver : ControlTimer {
        YControl* window = nullptr;
        YX11TestHost* host = nullptr;
        GroupedRun* run = nullptr;
        const char* pick = nullptr;
        YPopupWindow* popup = nullptr;
        YTestDeadline deadline{8.0};
        void OnTimer() override {
            if (deadline.Passed()) {
                if (popup) popup->CloseWithResult(2);
                Stop();
                return;
            }
            if (!popup)
                for (YControl* owned : window->ownedWindows)
                    if (auto* p = dynamic_cast<YPopupWindow*>(owned);
                        p && YGUIBasics::InstalledWindowSystem()->IsVisible(*p))
                        popup = p;
            if (!popup || !YX11TestHost::HasFocus(*popup) || run->popupShown) return;
            // The lists are filled in one tick; this flag keeps later ticks from adding the same
            // captions again.
            run->popupShown = true;
            YButton* target = nullptr;
            for (int32_t i = 0; i < popup->GetChildCount(); ++i) {
                YControl* child = popup->GetChild(i);
                if (auto* b = dynamic_cast<YButton*>(child)) {
                    run->buttons.push_back(b->GetLabel().GetText().ToUtf8());
                    // The first match wins. The bare number "3" appears under both Saw and Square,
                    // and the one under Saw, step 2, is taken.
                    if (!target && run->buttons.back() == pick) target = b;
                } else if (auto* heading = dynamic_cast<YStatic*>(child)) {
                    run->headings.push_back(heading->GetLabel().GetText().ToUtf8());
                }
            }
            // A caption that is missing closes the popup at once, without waiting for the
            // deadline.
            if (!target) {
                popup->CloseWithResult(2);
                return;
            }
            host->Click(popup->position.x + target->totalPosition.x + target->size.x / 2,
                        popup->position.y + target->totalPosition.y + target->size.y / 2);
        }
    } driver;
    driver.window = w.root;
    driver.host = &host;
    driver.run = &run;
    driver.pick = pick;
    driver.Start(20);
    knob->ShowStepChooser();
    driver.Stop();
    return run;
}

TEST(YValueControlPopupScreenTests, LongListsWithGroupsAndGroupMarksOpenTheGroupedPopup) {
    {
        // Tells a missing display apart from a popup that did not open. The block ends the probe
        // before RunGrouped makes its own host.
        YX11TestHost probe(10, 10);
        ASSERT_TRUE(probe.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    }
    // Saw 1..5 and Square 1..15: the headings and the bare numbers.
    std::vector<std::string> waves;
    // 5 + 15 = 20 steps. The buttons run on through the groups, so number 19 is the last Square,
    // captioned "15".
    for (int32_t i = 1; i <= 5; ++i) waves.push_back("Saw " + std::to_string(i));
    for (int32_t i = 1; i <= 15; ++i) waves.push_back("Square " + std::to_string(i));
    GroupedRun run = RunGrouped(waves, "3");
    ASSERT_TRUE(run.popupShown);
    EXPECT_EQ(run.headings, (std::vector<std::string>{"Saw", "Square"}));
    ASSERT_EQ(run.buttons.size(), 20u);
    EXPECT_EQ(run.buttons[0], "1");
    EXPECT_EQ(run.buttons[19], "15");
    EXPECT_EQ(run.index, 2);

    // Group marks: one heading a group, the item names on the buttons.
    std::vector<std::string> marked;
    // "Bass # Item 1" is split at the mark: "Bass" becomes the heading and "Item 1" the button.
    // Three groups of eight give 24 buttons.
    for (const char* group : {"Bass", "Lead", "Pad"})
        for (int32_t i = 1; i <= 8; ++i)
            marked.push_back(std::string(group) + " # Item " + std::to_string(i));
    run = RunGrouped(marked, "Item 2");
    ASSERT_TRUE(run.popupShown);
    EXPECT_EQ(run.headings, (std::vector<std::string>{"Bass", "Lead", "Pad"}));
    ASSERT_EQ(run.buttons.size(), 24u);
    EXPECT_EQ(run.buttons[0], "Item 1");
    // "Item 2" occurs in all three groups; the first, under Bass, is step 1.
    EXPECT_EQ(run.index, 1);
}

// The counterpart to the twenty steps of the Saw and Square list above: one step fewer, again in
// two groups, and the plain menu is used.
TEST_F(YValueControlPopupTests, NineteenGroupedStepsStayAListMenu) {
    StepNames names(19);
    for (int32_t i = 0; i < 19; ++i)
        names.texts[size_t(i)] = (i < 5 ? "Saw " : "Square ") + std::to_string(i);
    // The texts were changed after construction, so the pointers must be renewed before a control
    // reads the names.
    names.pointers.clear();
    for (const std::string& t : names.texts) names.pointers.push_back(t.c_str());
    names.first = names.pointers.data();
    int32_t index = 0;
    YValueControl* control = ListControl(names, index);
    control->ShowStepChooser();
    ASSERT_NE(control->GetStepMenu(), nullptr);
    EXPECT_EQ(control->GetStepMenu()->Count(), 19);
}

} // namespace YValueControlPopupTestsDetail
