/*
 * Checks how a multiparameter and the editor's controls follow each other. A
 * YMultiParameterControlSet registers itself as the view of its multiparameter, and UpdateControls
 * then carries the state to the attached controls and the selector, while selector changes and
 * button clicks travel back into the value. The controls have no parent and no window, so flags
 * and values are compared directly. Other tests cover the arithmetic behind the selector's item
 * and the info text that fills an order control.
 */
#include <gtest/gtest.h>

#include "core/YColor.h"
#include "editor/YMultiParameterControlSet.h"
#include "gui/controls/YOrderControl.h"
#include "gui/core/YControl.h"
#include "plugin/midi/YMultiParameter.h"
#include "testing/YTestHostAdapter.h"

namespace YMultiParameterEditorControlsTestsDetail {

// A parameter from 0 to 1 that registers itself with its owner under the given name, by which a
// link can find it.
struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
        SetOption(YParameterFlags::kImmediate, true);
    }
};

struct EditorPlugin : YTestGainPlugin {
    // Runs after the members are built, so the list can be filled here. Three multiparameters
    // exist, so Multi takes 0 to 2, and it dereferences the result without a check.
    EditorPlugin() { multis.Create(this, 3); }
    YMultiParameter& Multi(int32_t index) { return *multis.Get(index); }
    Real alpha{this, "Alpha"};
    YMultiParameterList multis;
};

// A selector that remembers what it was told to show.
struct RecordingSelector : YMultiParameterSelector {
    int32_t GetSelectedIndex() const override { return chosen; }
    void ShowSelectedIndex(int32_t index) override { shown = index; }
    // No item has the index -7, and "no selection" is -1, so a remaining -7 shows that the
    // selector was not told anything.
    int32_t chosen = 0, shown = -7;
};

} // namespace YMultiParameterEditorControlsTestsDetail

using YMultiParameterEditorControlsTestsDetail::EditorPlugin;
using YMultiParameterEditorControlsTestsDetail::RecordingSelector;

TEST(YMultiParameterEditorControlsTests, TheSelectorsItemFollowsBanksAndSteps) {
    struct Case {
        bool banks;
        int32_t bankCount;
        bool cyclic;
        double value;
        int32_t items;
        double quantised;
        int32_t index;
    };
    // With banks the value is scaled by the bank count when cyclic and by one less otherwise: 1.0
    // of three banks gives 1.0 * 2 = 2, and -0.4 of four gives -1.2, rounded to -1, plus 4 = 3.
    // Without banks the quantised value is scaled by the items less one, so 2/3 of four items
    // gives 2, and no items give -1.
    for (const Case& c : {
             Case{true, 4, false, 0.5, 0, 0, 2},  // nearest(1.5), ties to even
             Case{true, 4, true, 1.0, 0, 0, 0},   // nearest(4) mod 4
             Case{true, 3, false, 1.0, 0, 0, 2},  // the Type switch's last model
             Case{true, 4, false, -0.4, 0, 0, 3}, // a negative remainder is brought into range
             Case{true, 0, false, 0.5, 0, 0, -1}, // no bank: no selection instead of a division by zero
             Case{false, 0, false, 0, 4, 2.0 / 3, 2},
             Case{false, 0, false, 0, 0, 0.5, -1},
         }) {
        EXPECT_EQ(YMultiParameterEditorControls::SelectorIndex(c.banks, c.bankCount, c.cyclic, c.value,
                                                               c.items, c.quantised),
                  c.index)
            << c.banks << " " << c.bankCount << " " << c.value;
    }
}

TEST(YMultiParameterEditorControlsTests, ControlsFollowTheStateUntilTheyAreDetached) {
    EditorPlugin plugin;
    YMultiParameter& multi = plugin.Multi(0);
    // The set keeps plain pointers to these controls, so they are declared before it and outlive
    // it.
    YControl knob(nullptr, YString::Static("knob")), label(nullptr, YString::Static("label"));
    RecordingSelector selector;
    YMultiParameterEditorControls& c = multi.EditorControls();
    YMultiParameterControlSet set(multi, nullptr);
    ASSERT_EQ(c.view, &set);
    set.attached = {&knob, &label};
    c.selector = &selector;
    c.selectorItemCount = 4;

    // Selecting item 2 of four sets the value 2/3, which the selector shows back.
    selector.chosen = 2;
    // The way from the GUI to the value: item 2 of four becomes 2 / (4 - 1). The update after it
    // takes the opposite way and must arrive at item 2 again.
    multi.OnSelectorChanged();
    EXPECT_NEAR(multi.GetValueParameter().GetValue(), 2.0 / 3, 1e-12);
    multi.UpdateControls();
    EXPECT_EQ(selector.shown, 2);
    EXPECT_TRUE(knob.Has(YControlFlag::Enabled));
    EXPECT_TRUE(knob.Has(YControlFlag::Visible));

    // GUIAdvanced hides and disables whatever Enabled and Visible say.
    multi.GetPresentation().advanced = true;
    multi.UpdateControls();
    EXPECT_FALSE(knob.Has(YControlFlag::Enabled));
    EXPECT_FALSE(label.Has(YControlFlag::Visible));
    multi.GetPresentation().advanced = false;

    // Hidden on bypass, back after it.
    c.hideOnBypass = true;
    plugin.GetBuiltIns().bypass.SetOn(true);
    multi.UpdateControls();
    EXPECT_FALSE(knob.Has(YControlFlag::Visible));
    // Bypass takes away only the visibility; the enabled state stays as it was.
    EXPECT_TRUE(knob.Has(YControlFlag::Enabled));
    plugin.GetBuiltIns().bypass.SetOn(false);
    multi.UpdateControls();
    EXPECT_TRUE(knob.Has(YControlFlag::Visible));

    // Disabled while the enabling multiparameter is below one half.
    c.enabling = &plugin.Multi(1);
    // 0.2 is below one half and therefore counts as off.
    plugin.Multi(1).Controls().AssignValue(0.2);
    multi.UpdateControls();
    EXPECT_FALSE(knob.Has(YControlFlag::Enabled));

    // Detaching empties the list and clears the links to the selector and the enabling
    // multiparameter, but leaves the flags of the controls as they are.
    multi.DetachControls();
    EXPECT_TRUE(set.attached.empty());
    EXPECT_EQ(c.selector, nullptr);
    EXPECT_EQ(c.enabling, nullptr);
    // Nothing attached: the update changes no control.
    selector.shown = -7;
    // Would have hidden the knob and the label if they were still attached, as it did above.
    multi.GetPresentation().advanced = true;
    multi.UpdateControls();
    EXPECT_TRUE(knob.Has(YControlFlag::Visible));
    EXPECT_EQ(selector.shown, -7);
}

TEST(YMultiParameterEditorControlsTests, ARandomizerWithoutSwitchTimePulsesAsOneUndoStep) {
    EditorPlugin plugin;
    plugin.Initialize();
    YPluginUndo& undo = plugin.GetAutomation().GetUndo();
    YMultiParameter& multi = plugin.Multi(0);
    multi.SetMode(YMultiParameter::kTrigger);
    multi.SetRandomizer(true);
    YParameterLink& link = multi.AddLink();
    // The link finds its target by name, so the name has to be set before it is resolved.
    link.SetParameterName(YString::Static("Alpha"));
    link.ResolveTarget();
    YControl button(nullptr, YString::Static("button"));
    YMultiParameterControlSet set(multi, nullptr);
    set.attached = {&button};
    multi.Controls().AssignValue(0.0);
    const int32_t stepsBefore = undo.GetHistory().GetCount();

    // The pulse applied a random value, left the trigger at 0 and recorded
    // one step; the second pulse draws again.
    plugin.alpha.SetCurrentValue(0.123456);
    // An odd value is set just before the click, so that a random draw is practically certain to
    // differ from it.
    multi.OnButtonClicked();
    EXPECT_EQ(multi.GetValueParameter().GetValue(), 0.0);
    EXPECT_NE(plugin.alpha.GetValue(), 0.123456);
    EXPECT_FALSE(multi.Motion().IsSwitching());
    EXPECT_EQ(multi.Motion().GetSwitchPhase(), 0.0);
    EXPECT_EQ(undo.GetHistory().GetCount(), stepsBefore + 1);
    // Undo is suppressed at times and must be balanced again after the click; a leftover count
    // would affect recording later on.
    EXPECT_EQ(undo.GetSuppression(), 0);
    const double first = plugin.alpha.GetValue();
    multi.OnButtonClicked();
    EXPECT_NE(plugin.alpha.GetValue(), first);
    EXPECT_EQ(undo.GetSuppression(), 0);

    // With a switch time the click starts the trigger's transition instead.
    multi.Controls().GetSwitchTimeParameter().Member().SetValue(0.1);
    const int32_t steps = undo.GetHistory().GetCount();
    multi.OnButtonClicked();
    EXPECT_EQ(multi.GetValueParameter().GetValue(), 1.0);
    EXPECT_TRUE(multi.Motion().IsSwitching());
    // The trigger is now at 1 and on its way, and the click itself has recorded no undo step,
    // unlike the pulse.
    EXPECT_EQ(undo.GetHistory().GetCount(), steps);
    EXPECT_TRUE(button.Has(YControlFlag::Visible));
}

TEST(YMultiParameterEditorControlsTests, TheButtonTogglesANormalMultiParameter) {
    EditorPlugin plugin;
    YMultiParameter& multi = plugin.Multi(1);
    // 0.2 is below one half, so the first click counts it as off and goes to 1 instead of 0; the
    // second goes to 0. Both jump without a transition.
    multi.Controls().AssignValue(0.2);
    multi.OnButtonClicked();
    EXPECT_EQ(multi.GetValueParameter().GetValue(), 1.0);
    EXPECT_FALSE(multi.Motion().IsSwitching());
    multi.OnButtonClicked();
    EXPECT_EQ(multi.GetValueParameter().GetValue(), 0.0);
}

TEST(YMultiParameterEditorControlsTests, TheInfoTextFillsAnOrderControl) {
    EditorPlugin plugin;
    YMultiParameter& multi = plugin.Multi(0);
    YValue order(YValueCell<double>(0), 0, 1);
    // Sets the info text and parses it into the control. The result is false when the text holds
    // no items, as with the empty one below.
    const auto build = [&](const char* info, YOrderControl& control) {
        multi.Texts().SetInfo(YString::FromUtf8(info));
        return BuildOrderControl(multi, control);
    };

    YOrderControl empty(nullptr, YString::Static("order"), &order);
    EXPECT_FALSE(build("", empty));
    EXPECT_EQ(empty.GetItemCount(), 0);

    YOrderControl control(nullptr, YString::Static("order"), &order);
    // Semicolons separate the items, '#' starts a colour, '*' a multiparameter's number, and the
    // text from the first '<' on becomes the help. Spaces around an item are allowed.
    ASSERT_TRUE(
        build(" Comp#Dynamics*2 ; Gate*3;Zero*0;Minus*-1;Far*4;Plain#00FF00<b>Drag</b> to reorder", control));
    EXPECT_EQ(control.GetItemCount(), 6);
    EXPECT_EQ(control.Permutation().GetCount(), 6);
    EXPECT_EQ(control.help, YString::FromUtf8("<b>Drag</b> to reorder"));
    YColor hue1(0xFF000000u);
    // An item without a colour gets a hue from its index: for "Gate", index 1, that is 47 ^ 255 =
    // 208.
    hue1.FromHSV(uint8_t((1 * 47) ^ 255), 128, 128);
    EXPECT_EQ(control.GetItemColor(0), YColor::FromCategoryName(YString::Static("Dynamics")).GetValue());
    EXPECT_NE(control.GetItemColor(0), YColor::kNoCategory);
    EXPECT_EQ(control.GetItemColor(1), hue1.GetValue());
    EXPECT_EQ(control.GetItemColor(5), YColor::FromHexText(YString::Static("00FF00")).GetValue());
    ASSERT_EQ(control.switches.size(), 6u);
    // The numbers in the text count from one, so "*2" means Multi(1). The numbers 0, -1 and 4 fall
    // outside 1 to 3 and "Plain" has none, so these four items keep their place with a null
    // switch.
    EXPECT_EQ(control.switches[0], &plugin.Multi(1).GetValueParameter());
    EXPECT_EQ(control.switches[1], &plugin.Multi(2).GetValueParameter());
    for (size_t i = 2; i < 6; ++i) EXPECT_EQ(control.switches[i], nullptr) << i;

    // No '*' on the first item: nothing is bound; more than twelve items keep twelve.
    YOrderControl unbound(nullptr, YString::Static("order"), &order);
    // Fourteen items are given and twelve kept. The "*2" on the second item has no effect, because
    // the first item decides whether switches are bound at all.
    ASSERT_TRUE(build("a;b*2;c;d;e;f;g;h;i;j;k;l;m;n", unbound));
    EXPECT_EQ(unbound.GetItemCount(), 12);
    EXPECT_TRUE(unbound.switches.empty());
    EXPECT_TRUE(unbound.help.IsEmpty());
}

TEST(YMultiParameterEditorControlsTests, ASetIsTheMultiParametersViewUntilItGoes) {
    EditorPlugin plugin;
    {
        // The inner scope ends the set before the plug-in. Its destructor must clear the view, or
        // the multiparameter would keep a pointer to a destroyed set.
        YMultiParameterControlSet set(plugin.Multi(0), nullptr);
        EXPECT_EQ(plugin.Multi(0).EditorControls().view, &set);
        EXPECT_EQ(plugin.Multi(1).EditorControls().view, nullptr);
    }
    EXPECT_EQ(plugin.Multi(0).EditorControls().view, nullptr);
}
