// The control elements of GUI descriptions whose controls are the standard
// controls: statics, buttons, edits, lists, bars, value controls.

#include "core/YLabelRef.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YComboEdit.h"
#include "gui/controls/YDescribedListControl.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YEventStatic.h"
#include "gui/controls/YKnob.h"
#include "gui/controls/YMenuBar.h"
#include "gui/controls/YProgressBar.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YSelector.h"
#include "gui/controls/YSplitter.h"
#include "gui/controls/YStaticControls.h"
#include "gui/controls/YTabSet.h"
#include "gui/controls/YTracker.h"
#include "gui/controls/YTreeControl.h"
#include "gui/controls/YZoomer.h"
#include "gui/description/YControlElementCreator.h"

namespace YStandardControlElementsDetail {

using namespace YControlElements;

// The YStatic and YLabel constructors clear this flag themselves, so only the creator of a bare
// YStaticBase needs this helper, through StaticText.
void NoTabStop(YControl& c) {
    c.Clear(YControlFlag::TabStop);
}
// The mouse cursor from the parent, no repaints on focus changes or presses.
void Passive(YControl& c) {
    c.Set(YControlFlag::CursorFromParent);
}
// Repaints after mouse button events.
void PressFeedback(YControl& c) {
    c.Set(YControlFlag::RepaintOnPress);
}
// The first style bit of the sixth flag byte lets the style upper-case the
// control's texts.
void NoUpperCase(YControl& c) {
    c.Clear(YControlFlag::StyleBit01);
}
// Gives a bare YStaticBase the three flag settings that YStatic and YLabel make in their own
// constructors. A flag added there for static texts has to be added here too, or multiline statics
// will behave differently. The type is looked up by name instead of being written as a number.
void StaticText(YControl& c) {
    NoTabStop(c);
    Passive(c);
    NoUpperCase(c);
    c.controlType = TypeOf("static");
}

YControl* Static(YControl& parent) {
    // The final false sets the horizontal layout ratio to 0. The label starts empty;
    // YStaticBase::ReadAttributes can fill it from the element.
    return new YStatic(&parent, YString(), YLabelRef(YString(), kSingleLineText), false);
}
YControl* Label(YControl& parent) {
    return new YLabel(&parent, YString(), YLabelRef(YString(), kSingleLineText));
}
YControl* MultilineStatic(YControl& parent) {
    // Wrapped text uses the base class directly, so unlike YStatic with stretch off it keeps the
    // layout ratio it was constructed with.
    auto* control = new YStaticBase(&parent, YString(), YLabelRef(YString(), kWrappedText));
    StaticText(*control);
    // Replaces the base's default of 255, so the text is painted at about 71 percent (180 / 255).
    // It is a separate literal: a change to kStaticTextAlpha, which YStatic and YLabel use, does
    // not reach this control.
    control->textAlpha = 180;
    return control;
}
YControl* Button(YControl& parent) {
    return YButton::ConstructWithHandler(&parent, YString(), YLabelRef(YString(), kSingleLineText), nullptr);
}
YControl* RepeaterButton(YControl& parent) {
    return new YRepeatButton(&parent, YString(), YLabelRef(YString(), kSingleLineText));
}
YControl* CheckBox(YControl& parent) {
    return new YCheckBox(&parent, YString(), YLabelRef(YString(), kSingleLineText));
}
YControl* Panel(YControl& parent) {
    // True gives the panel type 3. Container uses the same class with false, which gives type 0
    // and the parent's help.
    return new YPanel(&parent, YString(), true);
}
YControl* Container(YControl& parent) {
    return new YPanel(&parent, YString(), false);
}
YControl* Splitter(YControl& parent) {
    YControl* control = new YSplitter(&parent, YString());
    control->Clear(YControlFlag::ChildrenExtent);
    return control;
}
YControl* Edit(YControl& parent) {
    return new YEdit(&parent, YString(), YString(), true);
}
YControl* MultilineEdit(YControl& parent) {
    auto* control = new YEdit(&parent, YString(), YString(), true);
    // Or-ing keeps the option bits the constructor has set; an assignment would drop them.
    control->options |= YEdit::kMultiLine;
    control->layoutRatio.y = 100;
    control->rowCount = 5;
    return control;
}
YControl* ComboEdit(YControl& parent) {
    return new YComboEdit(&parent, YString(), YString());
}
YControl* TabSet(YControl& parent) {
    return new YTabSet(&parent, YString(), true);
}
YControl* ListBox(YControl& parent) {
    return new YDescribedListControl(&parent, YString());
}
YControl* TreeControl(YControl& parent) {
    return new YTreeControl(&parent, YString());
}
YControl* MenuBar(YControl& parent) {
    YControl* control = new YMenuBar(&parent, YString());
    PressFeedback(*control);
    return control;
}
YControl* ProgressBar(YControl& parent) {
    YControl* control = new YProgressBar(&parent, YString());
    Passive(*control);
    return control;
}
YControl* ScrollBar(YControl& parent) {
    return new YScrollBar(&parent, YString(), 2, 0, 100, 0, 10);
}
YControl* Zoomer(YControl& parent) {
    return new YZoomer(&parent, YString(), 2, 0, 1, YZoomer::kAllButtons, 0.1);
}
YControl* Tracker(YControl& parent) {
    return new YTracker(&parent, YString(), nullptr, false);
}
YControl* VTracker(YControl& parent) {
    return new YVTracker(&parent, YString(), nullptr, false);
}
YControl* Knob(YControl& parent) {
    return new YKnob(&parent, YString(), nullptr, false);
}
// Goes through the Knob creator, so a rotator is a YKnob with another type and font. Both are
// overwritten after construction, so the YKnob constructor does not see the rotator's type.
YControl* Rotator(YControl& parent) {
    YControl* control = Knob(parent);
    control->controlType = TypeOf("rotator");
    control->fontIndex = YEnumerations::StandardFonts().Find(YString::Static("large1"));
    return control;
}
YControl* ValueButton(YControl& parent) {
    return new YValueButton(&parent, YString(), nullptr, false);
}
YControl* Switcher(YControl& parent) {
    return new YSwitcher(&parent, YString(), nullptr, false, true);
}
YControl* Selector(YControl& parent) {
    return new YSelector(&parent, YString(), nullptr, false, true);
}

// Binds each element name to its creator, which is passed as a template argument and so fixed at
// compile time. The strings are what descriptions spell: renaming one makes existing descriptions
// miss the element, while the C++ function names can change freely. A new control needs both a
// creator above and a line here.
void RegisterStandardControlElements(YGUIElementRegistry& registry) {
    Add<Panel>(registry, "panel");
    Add<Container>(registry, "container");
    Add<Static>(registry, "static");
    Add<Label>(registry, "label");
    Add<MultilineStatic>(registry, "multilinestatic");
    Add<Button>(registry, "button");
    Add<RepeaterButton>(registry, "repeaterbutton");
    Add<CheckBox>(registry, "checkbox");
    Add<ComboEdit>(registry, "comboedit");
    Add<Edit>(registry, "edit");
    Add<MultilineEdit>(registry, "multilineedit");
    Add<TabSet>(registry, "tabset");
    Add<ListBox>(registry, "listbox");
    Add<TreeControl>(registry, "treecontrol");
    Add<MenuBar>(registry, "menubar");
    Add<ProgressBar>(registry, "progressbar");
    Add<ScrollBar>(registry, "scrollbar");
    Add<Tracker>(registry, "tracker");
    Add<VTracker>(registry, "vtracker");
    Add<Rotator>(registry, "rotator");
    Add<Knob>(registry, "knob");
    Add<ValueButton>(registry, "valuebutton");
    Add<Zoomer>(registry, "zoomer");
    Add<Splitter>(registry, "splitter");
    Add<Switcher>(registry, "switcher");
    Add<Selector>(registry, "selector");
}

} // namespace YStandardControlElementsDetail

// Every binary that links the GUI pulls this definition in (the library asks
// the linker for the symbol), so that descriptions find these elements.
extern "C" const bool ylibStandardControlElementsInstalled = [] {
    // Runs while globals are being initialized, so it must not count on globals of other source
    // files being ready. The returned true merely gives the symbol a value.
    YGUIElementRegistry::InstallRoom(&YStandardControlElementsDetail::RegisterStandardControlElements);
    return true;
}();
