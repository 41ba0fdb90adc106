/*
 * Feeds descriptions in XML to a root control and checks the tree of controls and layouts that
 * comes out. The registry maps an element name to a creator; layouts are appended to the control
 * being read, and a control inside a layout element joins the layout appended last, so the order
 * of elements matters. The tests go from the registry through layouts, control defaults and values
 * to lists, trees and menus. They also check that missing attributes, runaway nesting and huge
 * grids stop with a given message, while bad numbers are tolerated.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "core/YException.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YComboEdit.h"
#include "gui/controls/YDescribedListControl.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YKnob.h"
#include "gui/controls/YMenuBar.h"
#include "gui/controls/YProgressBar.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YSelector.h"
#include "gui/controls/YSplitter.h"
#include "gui/controls/YTabSet.h"
#include "gui/controls/YTracker.h"
#include "gui/controls/YTreeControl.h"
#include "gui/controls/YZoomer.h"
#include "gui/core/YControl.h"
#include "gui/core/YControlLayout.h"
#include "gui/description/YEnumeration.h"
#include "gui/description/YGUIElementRegistry.h"
#include "gui/description/YNamedValue.h"
#include "gui/description/YPlaceholderControl.h"
#include "testing/YDescriptionTestSupport.h"
#include "gui/dialogs/YColorBox.h"
#include "gui/dialogs/YColorButton.h"
#include "gui/dialogs/YDirectoryTree.h"
#include "gui/dialogs/YFileList.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/dialogs/YVectorEditor.h"
#include "gui/graph/YEnvelopeEditorGraph.h"
#include "gui/layouts/YCornerLayout.h"
#include "gui/layouts/YGridLayout.h"
#include "gui/layouts/YObjectLayout.h"
#include "testing/YExpectThrows.h"

namespace {

// A root control that has read the description.
class Built {
public:
    // An error thrown while reading leaves the constructor, so a test can expect it by merely
    // creating the object. There is then no tree left to look at.
    explicit Built(const char* text) : element(ParseDescription(text)) { root.ReadAttributes(*element); }

    YControl& Root() noexcept { return root; }
    YControl& Child(int32_t index) { return *root.GetChild(index); }
    // The child with the id, or null.
    YControl* Find(const char* id) {
        // Searches the direct children alone. That still reaches controls written inside layout
        // elements, because those become children of the root too, but not the children of a
        // panel.
        for (int32_t i = 0; i < root.GetChildCount(); ++i)
            if (root.GetChild(i)->GetId() == id) return root.GetChild(i);
        return nullptr;
    }
    // Gives null when the layout has another type, so a test asserts the pointer before it reads
    // through it. The index follows the order in which the elements appended their layouts.
    template <typename L> L* Layout(int32_t index) { return dynamic_cast<L*>(root.GetLayout(index)); }

private:
    // Declared before the root, so the element is made first and destroyed last.
    std::unique_ptr<YXMLItem> element;
    YControl root{nullptr, YString("root")};
};

// Puts a space after every id, the last one included, so the expected texts end in a space. The
// order is that in which the controls joined the layout.
std::string Ids(const YControlLayout& layout) {
    std::string ids;
    for (int32_t i = 0; i < layout.GetControlCount(); ++i)
        ids += layout.GetControl(i)->GetId().ToUtf8() + " ";
    return ids;
}

TEST(YDescriptionElementsTests, TheRegistryHoldsEveryElementTypeInSortedBuckets) {
    const YGUIElementRegistry& registry = YGUIElementRegistry::Get();
    // The 47 names are the 37 control elements and the 10 layout elements that tests below go
    // through, so a new element has to be added to this count as well as to one of those tests.
    EXPECT_EQ(registry.GetElementMap().GetCount(), 47);
    EXPECT_EQ(registry.GetValueTypeMap().GetCount(), 30);
    std::string bucket;
    // One bucket with several names pins both the hashing and the order within it: another hash
    // function would spread these four names differently.
    for (const YGUIElementCreator* creator : registry.GetElementMap().GetBucket(17))
        bucket += creator->GetName().ToUtf8() + " ";
    EXPECT_EQ(bucket, "grid menubar occupyborder repeaterbutton ");
    for (int32_t b = 0; b < 32; ++b) {
        const auto& entries = registry.GetElementMap().GetBucket(b);
        // Strictly ascending without regard to case, which also rules out the same name twice in a
        // bucket. Starting at 1 skips buckets with fewer than two entries.
        for (int32_t i = 1; i < entries.Count(); ++i)
            EXPECT_LT(CompareTextNoCase(entries[i - 1]->GetName(), entries[i]->GetName()), 0) << b;
    }
    // Value types are no elements, and elements no value types.
    EXPECT_EQ(registry.FindElement(YString("value")), nullptr);
    EXPECT_EQ(registry.FindElement(YString("int")), nullptr);
    EXPECT_EQ(registry.FindValueType(YString("grid")), nullptr);
    EXPECT_EQ(registry.FindElement(YString()), nullptr);
    // Lookup ignores case: this finds the element registered as "grid", and the next line the one
    // written "vector2deditor" elsewhere.
    EXPECT_NE(registry.FindElement(YString("GRID")), nullptr);
    EXPECT_NE(registry.FindElement(YString("Vector2DEditor")), nullptr);
}

TEST(YDescriptionElementsTests, LayoutElementsAppendTheirLayoutAndReadIt) {
    // Each element appends one layout, so a layout's index below equals the position of its
    // element here: the grid is 0, top to Bottom are 1 to 4 and the margin is 9. "Bottom" is
    // capitalised to go through the lookup that ignores case.
    Built b(R"(<root>
        <grid columns="3" verticalfill="1" layoutspace="6"/>
        <top deflayoutborderx="2" deflayoutbordery="5"/>
        <left/><right/><Bottom/>
        <corner/>
        <vertical/><horizontal/>
        <overlay/>
        <occupyborder x1="1" y1="2" x2="3" y2="4"/>
    </root>)");
    YControl& root = b.Root();
    ASSERT_EQ(root.GetLayoutCount(), 10);
    EXPECT_EQ(root.GetChildCount(), 0);
    ASSERT_NE(b.Layout<YGridLayout>(0), nullptr);
    EXPECT_EQ(b.Layout<YGridLayout>(0)->GetColumns(), 3);
    EXPECT_TRUE(b.Layout<YGridLayout>(0)->verticalFill);
    EXPECT_EQ(b.Layout<YGridLayout>(0)->space, 6);
    // The directions in the order of the elements: top is 2, left 0, right 1 and bottom 3.
    const int32_t sides[] = {2, 0, 1, 3};
    for (int32_t i = 0; i < 4; ++i) {
        ASSERT_NE(b.Layout<YSideLayout>(1 + i), nullptr) << i;
        EXPECT_EQ(b.Layout<YSideLayout>(1 + i)->direction, sides[i]);
    }
    EXPECT_EQ(b.Layout<YSideLayout>(1)->defaultBorderX, 2);
    EXPECT_EQ(b.Layout<YSideLayout>(1)->defaultBorderY, 5);
    // The left side names no border, and -1 marks it as not given, which differs from a border of
    // 0.
    EXPECT_EQ(b.Layout<YSideLayout>(2)->defaultBorderX, -1);
    EXPECT_NE(b.Layout<YCornerLayout>(5), nullptr);
    ASSERT_NE(b.Layout<YObjectLayout>(6), nullptr);
    EXPECT_EQ(b.Layout<YObjectLayout>(6)->direction, 1);
    EXPECT_EQ(b.Layout<YObjectLayout>(7)->direction, 0);
    ASSERT_NE(b.Layout<YOverlayLayout>(8), nullptr);
    EXPECT_TRUE(b.Layout<YOverlayLayout>(8)->measureHidden);
    const auto* border = b.Layout<YOccupyBorderLayout>(9);
    ASSERT_NE(border, nullptr);
    // Packs the four borders into one number with a digit each, so a swapped pair shows at once: 1
    // + 10 * 2 + 100 * 3 + 1000 * 4 = 4321.
    EXPECT_EQ(border->left + 10 * border->top + 100 * border->right + 1000 * border->bottom, 4321);
}

TEST(YDescriptionElementsTests, TheOrderOfElementsDecidesWhichLayoutAControlJoins) {
    // The horizontal element stands inside the vertical one and is closed at once, yet it becomes
    // the root's last layout. The controls after it therefore join it, although the text still
    // nests them under the vertical.
    Built b(R"(<root>
        <vertical layoutspace="1">
            <button id="first" space="7"/>
            <horizontal/>
            <button id="second"/>
            <nothing><button id="lost"/></nothing>
            <label id="third"/>
        </vertical>
        <button id="free"/>
        <occupyborder><control id="margin"/></occupyborder>
        <control id="fill" clientlayout="1"/>
        <vertical><control id="client" clientlayout="1"/><control id="last"/></vertical>
    </root>)");
    YControl& root = b.Root();
    // The outer vertical, the horizontal, the margin and the second vertical, in that order; the
    // unknown element adds none.
    ASSERT_EQ(root.GetLayoutCount(), 4);
    EXPECT_EQ(Ids(*root.GetLayout(0)), "first ");
    EXPECT_EQ(root.GetLayout(0)->space, 1);
    EXPECT_EQ(b.Find("first")->layoutValue, 7);
    // The horizontal layout was the last one when the others came.
    EXPECT_EQ(Ids(*root.GetLayout(1)), "second third ");
    // An unknown element leaves no trace, nor does anything below it.
    EXPECT_EQ(b.Find("lost"), nullptr);
    // All the controls become children of the root, whether or not they join a layout: first,
    // second, third, free, margin, fill, client and last make 8.
    EXPECT_EQ(root.GetChildCount(), 8);
    // A control outside layout elements joins none; a margin's child joins nothing.
    EXPECT_EQ(b.Find("free")->ownerLayout, nullptr);
    EXPECT_EQ(b.Find("margin")->ownerLayout, nullptr);
    EXPECT_EQ(root.GetLayout(2)->GetControlCount(), 0);
    // The client-area control fills the parent and joins no layout.
    EXPECT_EQ(root.clientLayoutControl, b.Find("client"));
    EXPECT_EQ(Ids(*root.GetLayout(3)), "last ");
    // Ids come from the elements; without one the id stays empty.
    Built unnamed("<root><control/></root>");
    EXPECT_EQ(unnamed.Child(0).GetId().ToUtf8(), "");
}

TEST(YDescriptionElementsTests, CornerChildrenNeedAKnownTarget) {
    Built b(R"(<root><corner>
        <control id="a" target="corner1"/>
        <control id="b" target="corner1"/>
        <control id="c" target="left" space="3"/>
    </corner></root>)");
    auto* corner = b.Layout<YCornerLayout>(0);
    ASSERT_NE(corner, nullptr);
    // "a" and "b" both name corner1. A corner holds one control, so the later one replaces the
    // earlier, while an edge such as left is a layout with a count of its own.
    EXPECT_EQ(corner->corners[1], b.Find("b"));
    EXPECT_EQ(corner->leftEdge.GetControlCount(), 1);
    EXPECT_EQ(b.Find("c")->layoutValue, 3);

    // A missing target and an unknown one are told apart by their messages, and both stop the
    // reading.
    ExpectThrows([] { Built("<root><corner><control/></corner></root>"); },
                 "Could not find required attribute (target).");
    ExpectThrows([] { Built(R"(<root><corner><control target="middle"/></corner></root>)"); },
                 "Invalid target for corner layout.");
}

TEST(YDescriptionElementsTests, ControlElementsStartWithTheirTypesSettings) {
    // Names the classes the table expects. Several elements share one: "panel" and "container"
    // both make a YPanel, "rotator" and "knob" both a YKnob, and they differ just in their
    // settings.
    enum Class {
        Plain,
        Placeholder,
        Panel,
        Static,
        MultilineStatic,
        Label,
        Button,
        Repeat,
        CheckBox,
        Knob,
        ValueButton,
        Switcher,
        Progress,
        Tracker,
        VTracker,
        Selector,
        ScrollBar,
        Zoomer,
        Edit,
        Vector,
        MenuBar,
        List,
        Tree,
        FileList,
        DirectoryTree,
        FileSelector,
        ComboEdit,
        TabSet,
        Splitter,
        ColorBox,
        ColorSelect,
        EnvelopeEditor
    };
    // One row per element. The type is the name of the control type and often differs from the
    // element's name, as for "container", whose type is "empty". The flags passive, pressFeedback
    // and parentHelp stand for CursorFromParent, RepaintOnPress and UseParentHelp.
    struct Case {
        const char* element;
        Class kind;
        const char* type;
        bool tabStop, passive, pressFeedback, parentHelp;
        YPoint ratios;
        // Left out in the rows where it is 0; the vertical tracker alone asks for a height, 80.
        int32_t minimalHeight = 0;
    };
    const Case cases[] = {
        {"control", Plain, "control", true, false, false, false, {100, 100}},
        {"panel", Panel, "panel", false, true, false, false, {100, 100}},
        {"display", Plain, "display", true, false, false, false, {100, 100}},
        {"editor", Plain, "editor", true, false, false, false, {100, 100}},
        {"container", Panel, "empty", false, true, false, true, {100, 100}},
        {"static", Static, "static", false, true, false, false, {0, 100}},
        {"label", Label, "static", false, true, false, false, {0, 0}},
        {"multilinestatic", MultilineStatic, "static", false, true, false, false, {100, 100}},
        {"button", Button, "button", true, false, true, false, {100, 100}},
        {"repeaterbutton", Repeat, "button", true, false, true, false, {100, 100}},
        {"checkbox", CheckBox, "checkbox", true, false, true, false, {100, 0}},
        {"comboedit", ComboEdit, "edit", true, false, false, false, {100, 0}},
        {"edit", Edit, "edit", true, false, false, false, {100, 0}},
        {"multilineedit", Edit, "edit", true, false, false, false, {100, 100}},
        {"tabset", TabSet, "tabset", true, false, true, false, {100, 0}},
        {"listbox", List, "control", true, false, false, false, {100, 100}},
        {"treecontrol", Tree, "control", true, false, false, false, {100, 100}},
        {"menubar", MenuBar, "menubar", true, false, true, false, {100, 0}},
        {"progressbar", Progress, "progressbar", false, true, false, false, {100, 0}},
        {"scrollbar", ScrollBar, "vscrollbar", false, false, true, true, {0, 100}},
        {"tracker", Tracker, "tracker", true, false, true, false, {100, 0}},
        {"vtracker", VTracker, "vtracker", true, false, true, false, {0, 100}, 80},
        {"rotator", Knob, "rotator", true, false, true, false, {100, 0}},
        {"knob", Knob, "knob", true, false, true, false, {100, 0}},
        {"valuebutton", ValueButton, "value", true, false, true, false, {100, 0}},
        {"zoomer", Zoomer, "empty", false, false, false, false, {100, 100}},
        {"splitter", Splitter, "nobackground", false, true, true, true, {100, 100}},
        {"switcher", Switcher, "switcher", true, false, false, false, {100, 0}},
        {"selector", Selector, "selector", true, false, true, false, {100, 100}},
        {"directorytree", DirectoryTree, "control", true, false, false, false, {100, 100}},
        {"coloreditor", ColorBox, "panel", false, true, false, false, {100, 100}},
        {"colorselectbutton", ColorSelect, "button", true, false, true, false, {100, 100}},
        {"filelistbox", FileList, "control", true, false, false, false, {100, 100}},
        {"fileselector", FileSelector, "empty", false, true, false, true, {100, 100}},
        {"grapheditor", EnvelopeEditor, "display", true, false, false, false, {100, 100}},
        {"signalgeneratoreditor", Placeholder, "control", true, false, false, false, {100, 100}},
        {"vector2deditor", Vector, "display", true, false, false, false, {0, 0}},
    };
    // Together with the 10 layout elements this makes the 47 entries expected of the registry, so
    // a row dropped from the table is noticed.
    ASSERT_EQ(std::size(cases), 37u);
    for (const Case& c : cases) {
        // The element carries no attributes, so what is checked below are the settings its creator
        // gives it and not values read from the text.
        const std::string text = "<root><" + std::string(c.element) + "/></root>";
        Built b(text.c_str());
        ASSERT_EQ(b.Root().GetChildCount(), 1) << c.element;
        YControl& control = b.Child(0);
        // typeid compares the exact class of the object. A dynamic_cast would also accept a
        // derived class and so miss an element that builds too special a control.
        switch (c.kind) {
        case Plain:
            EXPECT_EQ(typeid(control), typeid(YControl)) << c.element;
            break;
        case Placeholder:
            // "signalgeneratoreditor" is the one row that yields a placeholder; it still counts as
            // a child and carries the settings of a plain control.
            EXPECT_EQ(typeid(control), typeid(YPlaceholderControl)) << c.element;
            break;
        case Panel:
            EXPECT_EQ(typeid(control), typeid(YPanel)) << c.element;
            break;
        case Static:
            EXPECT_EQ(typeid(control), typeid(YStatic)) << c.element;
            break;
        case MultilineStatic:
            EXPECT_EQ(typeid(control), typeid(YStaticBase)) << c.element;
            break;
        case Label:
            EXPECT_EQ(typeid(control), typeid(YLabel)) << c.element;
            break;
        case Button:
            EXPECT_EQ(typeid(control), typeid(YButton)) << c.element;
            break;
        case Repeat:
            EXPECT_EQ(typeid(control), typeid(YRepeatButton)) << c.element;
            break;
        case CheckBox:
            EXPECT_EQ(typeid(control), typeid(YCheckBox)) << c.element;
            break;
        case Knob:
            EXPECT_EQ(typeid(control), typeid(YKnob)) << c.element;
            break;
        case ValueButton:
            EXPECT_EQ(typeid(control), typeid(YValueButton)) << c.element;
            break;
        case Switcher:
            EXPECT_EQ(typeid(control), typeid(YSwitcher)) << c.element;
            break;
        case Progress:
            EXPECT_EQ(typeid(control), typeid(YProgressBar)) << c.element;
            break;
        case Tracker:
            EXPECT_EQ(typeid(control), typeid(YTracker)) << c.element;
            break;
        case VTracker:
            EXPECT_EQ(typeid(control), typeid(YVTracker)) << c.element;
            break;
        case Selector:
            EXPECT_EQ(typeid(control), typeid(YSelector)) << c.element;
            break;
        case ScrollBar:
            EXPECT_EQ(typeid(control), typeid(YScrollBar)) << c.element;
            break;
        case Zoomer:
            EXPECT_EQ(typeid(control), typeid(YZoomer)) << c.element;
            break;
        case List:
            EXPECT_EQ(typeid(control), typeid(YDescribedListControl)) << c.element;
            break;
        case Tree:
            EXPECT_EQ(typeid(control), typeid(YTreeControl)) << c.element;
            break;
        case FileList:
            EXPECT_EQ(typeid(control), typeid(YFileList)) << c.element;
            break;
        case DirectoryTree:
            EXPECT_EQ(typeid(control), typeid(YDirectoryTree)) << c.element;
            break;
        case FileSelector:
            EXPECT_EQ(typeid(control), typeid(YFileSelector)) << c.element;
            break;
        case Edit:
            // "edit" and "multilineedit" give the same class. In this table they differ in the
            // ratios alone: {100, 0} against {100, 100}.
            EXPECT_EQ(typeid(control), typeid(YEdit)) << c.element;
            break;
        case Vector:
            EXPECT_EQ(typeid(control), typeid(YVectorEditor)) << c.element;
            break;
        case MenuBar:
            EXPECT_EQ(typeid(control), typeid(YMenuBar)) << c.element;
            break;
        case ComboEdit:
            EXPECT_EQ(typeid(control), typeid(YComboEdit)) << c.element;
            break;
        case TabSet:
            EXPECT_EQ(typeid(control), typeid(YTabSet)) << c.element;
            break;
        case Splitter:
            EXPECT_EQ(typeid(control), typeid(YSplitter)) << c.element;
            break;
        case ColorBox:
            EXPECT_EQ(typeid(control), typeid(YColorBox)) << c.element;
            break;
        case ColorSelect:
            EXPECT_EQ(typeid(control), typeid(YColorSelectButton)) << c.element;
            break;
        case EnvelopeEditor:
            EXPECT_EQ(typeid(control), typeid(YEnvelopeEditorGraph)) << c.element;
            break;
        }
        // The control stores its type as an index, so the name from the table is looked up in the
        // same enumeration first.
        EXPECT_EQ(control.controlType, YEnumerations::ControlTypes().Find(YString::ConstructAnsi(c.type)))
            << c.element;
        EXPECT_EQ(control.Has(YControlFlag::TabStop), c.tabStop) << c.element;
        EXPECT_EQ(control.Has(YControlFlag::CursorFromParent), c.passive) << c.element;
        EXPECT_EQ(control.Has(YControlFlag::RepaintOnPress), c.pressFeedback) << c.element;
        EXPECT_EQ(control.Has(YControlFlag::UseParentHelp), c.parentHelp) << c.element;
        EXPECT_EQ(control.layoutRatio, c.ratios) << c.element;
        EXPECT_EQ(control.minimalClientSize.y, c.minimalHeight) << c.element;
        EXPECT_EQ(control.GetId().ToUtf8(), "") << c.element;
    }
}

TEST(YDescriptionElementsTests, ControlsKeepTheirFewOwnStartingValues) {
    // Children are numbered in the order written: the rotator is 0, the two graph editors 6 and 7,
    // and the zoomer 11. An element inserted in the middle shifts the indices below.
    Built b(R"(<root><rotator/><knob/><label/><static/><splitter/><scrollbar/><grapheditor/>
                     <grapheditor caption="Curve"/><checkbox/><vector2deditor/><coloreditor/><zoomer/></root>)");
    // The rotator and the knob are the same class, so the font has to come from the element: index
    // 4 for the one and 0 for the other.
    EXPECT_EQ(b.Child(0).fontIndex, 4); // "large1"
    EXPECT_EQ(b.Child(1).fontIndex, 0);
    EXPECT_EQ(b.Child(2).layoutPlacement, 1); // "left,center"
    EXPECT_FALSE(b.Child(3).Has(YControlFlag::StyleBit01));
    EXPECT_FALSE(b.Child(4).Has(YControlFlag::ChildrenExtent));
    EXPECT_EQ(b.Child(5).layoutPlacement, 0); // "center,center"
    // Without a caption attribute the graph's caption is "0"; the second graph shows that the
    // attribute replaces it.
    EXPECT_EQ(b.Child(6).caption.ToUtf8(), "0");
    EXPECT_EQ(b.Child(6).captionType, 1); // "small"
    EXPECT_EQ(b.Child(7).caption.ToUtf8(), "Curve");
    // The element's control edits a line envelope of its own, and is enabled.
    auto& curve = dynamic_cast<YEnvelopeEditorGraph&>(b.Child(6));
    EXPECT_TRUE(curve.Has(YControlFlag::Enabled));
    // Asserted before the points are read: the line runs from 0 at its first point to 1 at its
    // second.
    ASSERT_EQ(curve.GetEnvelope()->GetPointCount(), 2);
    EXPECT_EQ(curve.GetEnvelope()->GetPoint(0).y, 0);
    EXPECT_EQ(curve.GetEnvelope()->GetPoint(1).y, 1);
    const auto& box = dynamic_cast<YCheckBox&>(b.Child(8));
    EXPECT_EQ(box.GetState(), 0);
    const auto& vector = dynamic_cast<YVectorEditor&>(b.Child(9));
    // The pair starts at (0, 0), which is not a unit vector: nothing is normalised until a
    // direction has been set.
    EXPECT_EQ(vector.GetX(), 0);
    EXPECT_EQ(vector.GetY(), 0);
    EXPECT_EQ(dynamic_cast<YColorBox&>(b.Child(10)).GetColor(), 0xFFFFFFFFu);
    const auto& zoomer = dynamic_cast<YZoomer&>(b.Child(11));
    EXPECT_EQ(zoomer.GetMax(), 1);
    EXPECT_EQ(zoomer.GetMinimumSpan(), 0.1);
    EXPECT_FALSE(zoomer.GetScrollBar().IsHorizontal());
}

TEST(YDescriptionElementsTests, ValueControlsOwnTheValuesTheirElementsName) {
    // Covers a value with a range and a format, values that stand for names, a second value for
    // the maximum, and a value type that does not exist.
    Built b(R"(<root>
        <valuebutton id="tempo"><value type="int" min="20" max="300" value="120" format="{0} bpm"/></valuebutton>
        <switcher id="cursor"><value type="stdcursor" value="ibeam"/></switcher>
        <selector id="language"><value type="language"/></selector>
        <tracker id="range"><value type="double"/><maxvalue type="percents" value="0.5"/></tracker>
        <knob id="odd"><value type="quaternion"/></knob>
    </root>)");
    struct Case {
        const char* id;
        const char* text;
    };
    // Null has two meanings here: the id belongs to no value control, or the control holds no
    // value. A test that expects null must first prove that the control is there.
    const auto valueOf = [&](const char* id) -> YValueBase* {
        if (auto* control = dynamic_cast<YValueControl*>(b.Find(id))) return control->GetValue();
        return nullptr;
    };
    // The label text is what the user sees: the format "{0} bpm" turns 120 into "120 bpm", and a
    // value of named entries shows the chosen name.
    for (const Case& c : {Case{"tempo", "120 bpm"}, Case{"cursor", "ibeam"}, Case{"language", "Default"}}) {
        ASSERT_NE(valueOf(c.id), nullptr) << c.id;
        EXPECT_EQ(valueOf(c.id)->GetLabelText().ToUtf8(), c.text) << c.id;
    }
    EXPECT_EQ(dynamic_cast<YNamedValue*>(valueOf("language"))->GetDefaultIndex(), 31);
    auto* range = dynamic_cast<YValueControl*>(b.Find("range"));
    ASSERT_NE(range->GetMaximum(), nullptr);
    // The maximum is a value object of its own type. As percents it is already normalised, so 0.5
    // in the text stays 0.5.
    EXPECT_DOUBLE_EQ(range->GetMaximum()->GetNormalized(), 0.5);
    // An unknown value type is passed over without an error: the knob is built and simply has no
    // value. A value element that lacks its type, tested next, throws instead.
    ASSERT_NE(dynamic_cast<YKnob*>(b.Find("odd")), nullptr);
    EXPECT_EQ(valueOf("odd"), nullptr);

    // A value element without its type stops the reading; the control stays.
    const auto element = ParseDescription(R"(<root><valuebutton id="broken"><value/></valuebutton></root>)");
    // The root is made by hand because Built would vanish with the error, and the point is to see
    // what the root holds afterwards.
    YControl root(nullptr, YString("root"));
    ExpectThrows([&] { root.ReadAttributes(*element); }, "Could not find required attribute (type).");
    ASSERT_EQ(root.GetChildCount(), 1);
    EXPECT_EQ(root.GetChild(0)->GetId().ToUtf8(), "broken");
}

// Reading goes down the tree level by level, and without a limit a deep enough description could
// exhaust the stack. The reading must stop with an error of kind kData instead.
TEST(YDescriptionElementsTests, NestingDeeperThanTheLimitStopsWithAClearError) {
    auto element = std::make_unique<YXMLItem>(YString("root"));
    YXMLItem* inner = element.get();
    // Panels and vertical layouts alternate, so the depth grows through both controls and layouts.
    // The first item is a panel, which is the single child the root keeps after the error.
    for (int32_t i = 0; i < 100000; ++i)
        inner = &inner->AddSubItem(YString::Static(i % 2 ? "vertical" : "panel"));
    YControl root(nullptr, YString("root"));
    ExpectThrows([&] { root.ReadAttributes(*element); },
                 "The GUI description nests its elements deeper than 256 levels.", YException::kData);
    // What was built before stays in the tree.
    EXPECT_EQ(root.GetChildCount(), 1);

    // Just within the limit every level is built.
    auto shallow = std::make_unique<YXMLItem>(YString("root"));
    inner = shallow.get();
    // Uses controls alone, so that each level becomes exactly one child of the level above and can
    // be counted afterwards.
    for (int32_t i = 0; i < YGUIElementRegistry::kMaxNesting; ++i)
        inner = &inner->AddSubItem(YString("control"));
    YControl built(nullptr, YString("root"));
    built.ReadAttributes(*shallow);
    int32_t levels = 0;
    // Follows the first child down from the root and counts the steps. The root itself is not a
    // level, so the count must equal the limit and not one more.
    for (YControl* c = &built; c->GetChildCount() > 0; c = c->GetChild(0)) ++levels;
    EXPECT_EQ(levels, YGUIElementRegistry::kMaxNesting);
}

TEST(YDescriptionElementsTests, HugeGridCountsStopWithAClearError) {
    // Three ways to pass the bound: a huge column count, a huge span in a small grid, and 1048577
    // columns, which is one more than the 1048576 allowed. The error has to come instead of an
    // attempt to create that many cells.
    for (const char* text : {R"(<root><grid columns="2000000000"><control/></grid></root>)",
                             R"(<root><grid columns="3"><control hspan="2000000000"/></grid></root>)",
                             R"(<root><grid columns="1048577"><control/></grid></root>)"})
        ExpectThrows([&] { Built b(text); }, "A grid layout may hold at most 1048576 cells.",
                     YException::kData);
    // Up to the bound a grid is built.
    Built b(R"(<root><grid columns="1024"><control hspan="1024"/><control id="next"/></grid></root>)");
    auto* grid = b.Layout<YGridLayout>(0);
    ASSERT_NE(grid, nullptr);
    // The first control spans all 1024 columns and so fills row 0; the next one can only start in
    // row 1, column 0.
    EXPECT_EQ(grid->CellAt(1, 0), b.Find("next"));
}

// The description language and the control base read the same three
// lists: one definition each.
TEST(YDescriptionElementsTests, ControlTypeCaptionTypeAndFontNamesAreTheControlBasesLists) {
    // Controls store a type, caption type or font as an index into these lists, so a name at
    // another position in one of them would make a description select the wrong entry. Names are
    // therefore compared index by index.
    const struct {
        const YEnumeration& list;
        const char* const* names;
        int32_t count;
    } lists[] = {{YEnumerations::ControlTypes(), YControl::kControlTypeNames, YControl::kControlTypeCount},
                 {YEnumerations::CaptionTypes(), YControl::kCaptionTypeNames, YControl::kCaptionTypeCount},
                 {YEnumerations::StandardFonts(), YControl::kFontNames, YControl::kFontCount}};
    for (const auto& l : lists)
        for (int32_t i = 0; i < l.count; ++i) EXPECT_EQ(l.list.GetName(i), l.names[i]) << l.names[i];
}

} // namespace

TEST(YDescriptionElementsTests, ListsAndTreesReadTheirItemsAndIgnoreBadNumbers) {
    // The attributes mix good and bad input: a selection far beyond the rows, a negative column
    // width, an item without text and one with an empty text. The tree selects an item three
    // levels down.
    Built b(R"(<root>
        <listbox multiselect="1" checkboxes="1" columncount="3" selected="2">
            <item text="Low" check="1"/><item text="Mid" enabled="0"/><item text="High" check="2"/>
        </listbox>
        <listbox selected="2147483647" columnwidth="-20"><item/><item text=""/></listbox>
        <treecontrol showroot="0" checkboxes="1">
            <item text="Presets"><item text="Factory"><item text="Drums" selected="1"/></item><item text="User"/></item>
        </treecontrol>
    </root>)");
    ASSERT_EQ(b.Root().GetChildCount(), 3);
    auto& bands = dynamic_cast<YDescribedListControl&>(b.Child(0));
    ASSERT_EQ(bands.Count(), 3);
    EXPECT_EQ(bands.GetCurrentIndex(), 2);
    // The check attribute is a state and not just on or off: "2" comes through as 2.
    EXPECT_EQ(bands.GetRow(2)->GetCheckState(), 2);
    EXPECT_FALSE(bands.GetRow(1)->IsEnabled());
    EXPECT_EQ(bands.columnCount, 3);
    auto& empty = dynamic_cast<YDescribedListControl&>(b.Child(1));
    // Items without text still make rows, so the row count follows the elements and not their
    // content.
    EXPECT_EQ(empty.Count(), 2);
    // Index 2147483647 does not exist in a list of two rows, and the current row is then the
    // first.
    EXPECT_EQ(empty.GetCurrentIndex(), 0);
    auto& tree = dynamic_cast<YTreeControl&>(b.Child(2));
    ASSERT_NE(tree.GetCurrentNode(), nullptr);
    // The selection is found however deep it lies: "Drums" stands below "Factory", which stands
    // below "Presets".
    EXPECT_EQ(tree.GetCurrentNode()->label.GetText().ToUtf8(), "Drums");
    // The first item is the hidden root.
    EXPECT_EQ(tree.GetRowCount(), 3);
}

TEST(YDescriptionElementsTests, AMenuBarReadsItsEntriesAndMenusAndSurvivesHostileItems) {
    // An id that is no number, an icon name that does not exist, items without text and an id at
    // the top of the 32-bit range must not stop the reading.
    Built b(R"(<root><menubar><item text="File"><item text="Open" id="1"/>
        <item text="Recent" id="x" icon="no such icon"><item/><item><item text="Leaf" id="2147483647"/></item></item>
        </item><item text=""/><item text="Help"/></menubar></root>)");
    auto& bar = dynamic_cast<YMenuBar&>(b.Child(0));
    // Items directly below the bar become its entries, the one with an empty text included, so
    // Help stays at index 2.
    ASSERT_EQ(bar.Count(), 3);
    ASSERT_NE(bar.GetEntry(0)->GetMenu(), nullptr);
    // Counts the direct items, Open and Recent; what is nested below Recent does not add to it.
    EXPECT_EQ(bar.GetEntry(0)->GetMenu()->Count(), 2);
    // An entry gets a menu only when it has items of its own, so code that opens a menu has to
    // allow for null here.
    EXPECT_EQ(bar.GetEntry(1)->GetMenu(), nullptr);
}
