/*
 * Tests how check boxes toggle, how odd values become valid states, how a group keeps one box on,
 * and how a right click resets a box. Mouse events go to the window, while Toggle,
 * RestoreWindowState and the state link act on the box directly. A state is 0, 1 or 2, and the
 * tests read it back with GetState. The fixture counts the boxes' change events, so a test can
 * tell one change from several.
 */
#include <gtest/gtest.h>

#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/controls/YCheckBox.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "io/xml/YXMLItem.h"
#include "testing/YExpectThrows.h"
#include "testing/YRecordingWindowSystem.h"

namespace CheckBoxTests {

class Changes : public YEventReceiver {
public:
    void OnChange(YControlRecord*) { ++count; }
    int32_t count = 0;
};

class YCheckBoxTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {300, 200});
        window->Clear(YControlFlag::AutoSaveState);
    }
    void TearDown() override { delete window; }
    YCheckBox* Box(int32_t index, const YValueLink<int8_t>& link = YValueLink<int8_t>()) {
        // The index sets the row: box 0 takes y 10 to 34 and box 1 starts at 40, so the boxes
        // don't overlap and (20, 20) hits box 0. Each box reports to the one shared counter.
        auto* box =
            new YCheckBox(window, YString::Static("box"), YLabelRef(YString::Static("Box"), 24), link);
        box->position = {10, 10 + 30 * index};
        box->size = {100, 24};
        box->Clear(YControlFlag::GrowToMinimal);
        box->controlEvents[YControl::kChangeEvent].ConnectMethod(&changes, &Changes::OnChange);
        return box;
    }
    int32_t Send(int32_t type, YPoint at, uint8_t modifiers = 0) {
        YInputEvent e;
        e.Control = window;
        e.Type = type;
        e.X = at.x;
        e.Y = at.y;
        e.Modifiers = modifiers;
        gui.system->pointer = at;
        return window->DispatchEvent(e);
    }
    // Paints the box into a bitmap; painting reads the state as it is.
    void Paint(YCheckBox& box) {
        YBitmap image(100, 24);
        YDrawerToYBitmap target(&image);
        PaintContextDrawer drawer(&target, &box, {}, 100, 24);
        drawer.SetClipRect({0, 0, 99, 23});
        box.clientRect = {0, 0, 99, 23};
        box.Paint(drawer);
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    Changes changes;
};

TEST_F(YCheckBoxTests, AThreeStateBoxCyclesOnGrayedOffWithOneChangeEachClick) {
    YCheckBox* box = Box(0);
    box->kindFlags |= YCheckBox::kThreeState;
    window->ShowWindow();
    for (int32_t expected : {1, 2, 0}) {
        Send(kLeftDown, {20, 20});
        Send(kLeftUp, {20, 20});
        EXPECT_EQ(box->GetState(), expected);
    }
    EXPECT_EQ(changes.count, 3);
    // The second press of a double click goes to the base: one toggle.
    Send(kLeftDown, {20, 20});
    Send(kLeftUp, {20, 20});
    Send(kLeftDoubleClick, {20, 20});
    Send(kLeftUp, {20, 20});
    // The first click takes the box from 0 to 1; had the double click toggled it as well, the
    // state would be 2.
    EXPECT_EQ(box->GetState(), 1);
}

TEST_F(YCheckBoxTests, EveryPathIntoTheStateNormalisesItAndPaintingNeverThrows) {
    struct Case {
        const char* path;
        int32_t written, state;
    };
    // Values above 2 become 2 and negative ones become 1, so 5 gives 2 and -3 gives 1, while a
    // valid 1 stays as it is.
    for (const Case& c :
         {Case{"constructor", 5, 2}, Case{"constructor", -3, 1}, Case{"constructor", 1, 1},
          Case{"restore", 7, 2}, Case{"restore", -1, 1}, Case{"link", 9, 2}, Case{"owner's char", 100, 2}}) {
        int8_t owned = 0;
        const std::string path = c.path;
        if (path == "constructor") owned = int8_t(c.written);
        // The link points at owned, so the constructor case has to store its value before this
        // line. The last case writes it afterwards without telling the box, so GetState has to
        // read the owner's value anew.
        YCheckBox* box = Box(0, YValueLink<int8_t>::To(&owned));
        if (path == "restore") {
            YXMLItem state(YString("state"));
            YVariant v;
            v.SetInt(c.written);
            state.SetAttribute(YHashedString("check"), v);
            box->RestoreWindowState(state);
        } else if (path == "link") {
            box->SetStateLink(YValueLink<int8_t>(int8_t(c.written), true));
        } else if (path == "owner's char") {
            owned = int8_t(c.written);
        }
        EXPECT_EQ(box->GetState(), c.state) << c.path << " " << c.written;
        EXPECT_NO_THROW(Paint(*box)) << c.path;
        delete box;
    }
    // A restored state without "check" is the default.
    YCheckBox* box = Box(0, YValueLink<int8_t>(1, true));
    // Moves the box off its starting state, so that the 1 expected below has to come from the
    // restore.
    box->Toggle();
    YXMLItem empty(YString("state"));
    box->RestoreWindowState(empty);
    EXPECT_EQ(box->GetState(), 1);
    ExpectThrows([&] { box->GetStateImage(3); }, "Invalid checkbox state to get image to.");
}

TEST_F(YCheckBoxTests, AGroupKeepsOneBoxOnAndABoxLeavesItsGroupWhenDestroyed) {
    YCheckBoxGroup group;
    YCheckBox* boxes[3] = {Box(0), Box(1, YValueLink<int8_t>(1, true)), Box(2)};
    // Box 1 is already on when it joins; the group has no selected member yet and so takes it as
    // the selected one.
    for (YCheckBox* b : boxes) group.Add(*b);
    EXPECT_EQ(group.selected, boxes[1]);
    boxes[0]->Toggle();
    EXPECT_EQ(boxes[0]->GetState(), 1);
    EXPECT_EQ(boxes[1]->GetState(), 0);
    // A second toggle of the selected box leaves it on, so the group can't be emptied this way.
    boxes[0]->Toggle();
    EXPECT_EQ(boxes[0]->GetState(), 1);
    // A box that is on joins a group with a selected member switched off.
    YCheckBox* late = Box(3, YValueLink<int8_t>(1, true));
    group.Add(*late);
    EXPECT_EQ(late->GetState(), 0);
    // A destroyed box is no member any more: the group walks only the living.
    delete boxes[0];
    // Four boxes had joined. The deleted one was the selected one, so the selection becomes null
    // instead of pointing at it.
    EXPECT_EQ(group.Count(), 3);
    EXPECT_EQ(group.selected, nullptr);
    boxes[2]->Toggle();
    EXPECT_EQ(boxes[2]->GetState(), 1);
    EXPECT_EQ(boxes[1]->GetState(), 0);
    // A group that goes first leaves its boxes without one.
    {
        YCheckBoxGroup brief;
        brief.Add(*late);
    }
    EXPECT_EQ(late->GetGroup(), nullptr);
    late->Toggle();
}

TEST_F(YCheckBoxTests, CtrlAndARightClickResetToTheDefaultState) {
    YCheckBox* box = Box(0);
    window->ShowWindow();
    box->Toggle();
    // Drops the change from the toggle above, so the count at the end covers the right clicks
    // alone: none for Ctrl with Shift and one for Ctrl.
    changes.count = 0;
    Send(kRightDown, {20, 20}, kModifierCtrl | kModifierShift);
    Send(kRightUp, {20, 20}, kModifierCtrl | kModifierShift);
    EXPECT_EQ(box->GetState(), 1);
    Send(kRightDown, {20, 20}, kModifierCtrl);
    Send(kRightUp, {20, 20}, kModifierCtrl);
    EXPECT_EQ(box->GetState(), 0);
    EXPECT_EQ(changes.count, 1);
    // At the default already: nothing to reset.
    EXPECT_FALSE(box->ResetToDefault(nullptr));
}

} // namespace CheckBoxTests
