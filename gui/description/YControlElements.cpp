// The 37 control elements of GUI descriptions. Each builds one control in
// the control whose element holds it, with an empty id and its element
// type's starting settings, lets the control read its element (attributes,
// then child elements) and, inside a layout element, hands it to the
// parent's last layout, which then reads the control's own layout
// attributes ("space", "hspan", "target", ...).

#include <memory>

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
#include "gui/core/YControl.h"
#include "gui/core/YControlLayout.h"
#include "gui/description/YEnumeration.h"
#include "gui/description/YGUIElementRegistry.h"
#include "gui/description/YPlaceholderControl.h"
#include "gui/dialogs/YColorBox.h"
#include "gui/dialogs/YColorButton.h"
#include "gui/dialogs/YDirectoryTree.h"
#include "gui/dialogs/YFileList.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/dialogs/YVectorEditor.h"
#include "gui/graph/YEnvelopeEditorGraph.h"
#include "io/xml/YXMLItem.h"

namespace {

using ControlMaker = YControl* (*)(YControl& parent);

template <ControlMaker Make> class YControlElementCreator final : public YGUIElementCreator {
public:
    using YGUIElementCreator::YGUIElementCreator;

    void Create(YControl& parent, YXMLItem& element, bool inLayout) const override {
        // From here on the parent owns the control, also when reading fails.
        YControl* control = Make(parent);
        control->ReadAttributes(element);
        if (!inLayout || parent.clientLayoutControl == control) return;
        // Layout elements append their layout before their children, so there is one.
        if (YControlLayout* layout = parent.GetLastLayout()) {
            layout->Add(*control);
            layout->ReadControlAttributes(*control, element);
        }
    }
};

template <ControlMaker Make> void Add(YGUIElementRegistry& registry, const char* name) {
    registry.Register(std::make_unique<YControlElementCreator<Make>>(YString::Static(name)));
}

// The label text formats: one line centred vertically, and wrapped lines.
constexpr uint8_t kSingleLineText = 24;
constexpr uint8_t kWrappedText = 8;

int32_t TypeOf(const char* name) {
    return YEnumerations::ControlTypes().Find(YString::Static(name));
}

// The settings of the starting-settings tables.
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
void StaticText(YControl& c) {
    NoTabStop(c);
    Passive(c);
    NoUpperCase(c);
    c.controlType = TypeOf("static");
}

YPlaceholderControl* Placeholder(YControl& parent, const char* placeholderFor) {
    return new YPlaceholderControl(&parent, placeholderFor);
}

// --- Controls of the control core ---

YControl* Control(YControl& parent) {
    return new YControl(&parent, YString());
}
YControl* Display(YControl& parent) {
    YControl* control = Control(parent);
    control->controlType = TypeOf("display");
    return control;
}
YControl* Editor(YControl& parent) {
    YControl* control = Control(parent);
    control->controlType = TypeOf("editor");
    return control;
}

// --- Texts and buttons ---

YControl* Static(YControl& parent) {
    return new YStatic(&parent, YString(), YLabelRef(YString(), kSingleLineText), false);
}
YControl* Label(YControl& parent) {
    return new YLabel(&parent, YString(), YLabelRef(YString(), kSingleLineText));
}
YControl* MultilineStatic(YControl& parent) {
    auto* control = new YStaticBase(&parent, YString(), YLabelRef(YString(), kWrappedText));
    StaticText(*control);
    control->textAlpha = 180;
    return control;
}
YControl* Button(YControl& parent) {
    return YButton::ConstructWithHandler(&parent, YString(), YLabelRef(YString(), kSingleLineText), nullptr);
}
YControl* RepeaterButton(YControl& parent) {
    return new YRepeatButton(&parent, YString(), YLabelRef(YString(), kSingleLineText));
}
// With its own state, off until "check" sets it.
YControl* CheckBox(YControl& parent) {
    return new YCheckBox(&parent, YString(), YLabelRef(YString(), kSingleLineText));
}

// --- Panels ---

YControl* Panel(YControl& parent) {
    return new YPanel(&parent, YString(), true);
}
// The manual generator's container mark has no flag in the control base yet.
YControl* Container(YControl& parent) {
    return new YPanel(&parent, YString(), false);
}
// Without background; its children fill the cells once it read its grid.
YControl* Splitter(YControl& parent) {
    YControl* control = new YSplitter(&parent, YString());
    control->Clear(YControlFlag::ChildrenExtent);
    return control;
}

// --- Text entry, lists and menus ---

YControl* Edit(YControl& parent) {
    return new YEdit(&parent, YString(), YString(), true);
}
YControl* MultilineEdit(YControl& parent) {
    auto* control = new YEdit(&parent, YString(), YString(), true);
    control->options |= YEdit::kMultiLine;
    control->layoutRatio.y = 100;
    control->rowCount = 5;
    return control;
}
YControl* ComboEdit(YControl& parent) {
    return new YComboEdit(&parent, YString(), YString());
}
// Fitting all its tabs until "fitallbuttons" says otherwise.
YControl* TabSet(YControl& parent) {
    return new YTabSet(&parent, YString(), true);
}
// Its rows come from its "item" elements.
YControl* ListBox(YControl& parent) {
    return new YDescribedListControl(&parent, YString());
}
// Its nodes come from its "item" elements, nested.
YControl* TreeControl(YControl& parent) {
    return new YTreeControl(&parent, YString());
}
YControl* MenuBar(YControl& parent) {
    YControl* control = new YMenuBar(&parent, YString());
    PressFeedback(*control);
    return control;
}
// Over 0 to 100.
YControl* ProgressBar(YControl& parent) {
    YControl* control = new YProgressBar(&parent, YString());
    Passive(*control);
    return control;
}
// Vertical, 0 to 100 with a page of 10.
YControl* ScrollBar(YControl& parent) {
    return new YScrollBar(&parent, YString(), 2, 0, 100, 0, 10);
}
// Vertical over 0 to 1, the minimum span 0.1; the element remakes the
// children in its own orientation.
YControl* Zoomer(YControl& parent) {
    return new YZoomer(&parent, YString(), 2, 0, 1, YZoomer::kAllButtons, 0.1);
}

// --- Value controls ---

YControl* Tracker(YControl& parent) {
    return new YTracker(&parent, YString(), nullptr, false);
}
YControl* VTracker(YControl& parent) {
    return new YVTracker(&parent, YString(), nullptr, false);
}
YControl* Knob(YControl& parent) {
    return new YKnob(&parent, YString(), nullptr, false);
}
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
// Its items come from its value or its "item" elements.
YControl* Selector(YControl& parent) {
    return new YSelector(&parent, YString(), nullptr, false, true);
}

// --- Files, colours and editors ---

// The whole machine, decorated (so with tall rows).
YControl* DirectoryTree(YControl& parent) {
    return new YDirectoryTree(&parent, YString(), YString(), false, true);
}
// Without directories, with file icons (so with tall rows).
YControl* FileListBox(YControl& parent) {
    return new YFileList(&parent, YString(), false, true);
}
// The whole machine, every file, with folder and file operations and icons.
YControl* FileSelector(YControl& parent) {
    constexpr uint16_t kDescribedFlags = 62;
    return new YFileSelector(&parent, YString(), YString(), nullptr, kDescribedFlags);
}
// With its own colour, opaque white until "color" sets it.
YControl* ColorEditor(YControl& parent) {
    return new YColorBox(&parent, YString(), YValueLink<uint32_t>());
}
// With its own colour; a click opens the colour editor.
YControl* ColorSelectButton(YControl& parent) {
    return new YColorSelectButton(&parent, YString());
}
// The envelope editor control over a line envelope of its own, captioned
// "0" until "caption" names it.
YControl* GraphEditor(YControl& parent) {
    auto* control = new YEnvelopeEditorGraph(&parent, YString(), nullptr, YString::FromInteger(0), 0, 0);
    control->SetEnabled(true);
    control->GetEnvelope()->SetLine(0, 1);
    return control;
}
// A placeholder: YSignalGeneratorEditor holds a generator, which lives above
// the GUI; InstallGeneratorEditorElements (editor/generator), which the
// plug-in editor runs, puts the real editor in its place.
YControl* SignalGeneratorEditor(YControl& parent) {
    return Placeholder(parent, "YSignalGeneratorEditor");
}
// With its own vector, (0, 0) until "value" sets it.
YControl* VectorEditor(YControl& parent) {
    return new YVectorEditor(&parent, YString());
}

} // namespace

void RegisterControlElements(YGUIElementRegistry& registry) {
    Add<Control>(registry, "control");
    Add<Panel>(registry, "panel");
    Add<Display>(registry, "display");
    Add<Editor>(registry, "editor");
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
    Add<DirectoryTree>(registry, "directorytree");
    Add<ColorEditor>(registry, "coloreditor");
    Add<ColorSelectButton>(registry, "colorselectbutton");
    Add<FileListBox>(registry, "filelistbox");
    Add<FileSelector>(registry, "fileselector");
    Add<GraphEditor>(registry, "grapheditor");
    Add<SignalGeneratorEditor>(registry, "signalgeneratoreditor");
    Add<VectorEditor>(registry, "vector2deditor");
}
