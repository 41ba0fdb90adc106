/*
 * Checks the paths by which a control gets its contents: attributes and child elements read from
 * XML, a help page gathered from a control tree, a row of dialog buttons, and a label put beside a
 * field. It also covers the way back, where a control tree is dumped as XML, and the difference
 * between events that fire at once and notices that wait in the pending queue. Most descriptions
 * are built in memory, filled by With and handed to ReadAttributes, and dumps are read back
 * through Attribute. The tests share a fixture that supplies a recording window system and one
 * bare window as the parent for their controls.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YHashedString.h"
#include "gui/controls/YButton.h"
#include "gui/core/YControl.h"
#include "gui/core/YControlHelp.h"
#include "gui/core/YControlLayout.h"
#include "gui/core/YMarkupTagSets.h"
#include "gui/core/YSwitchItem.h"
#include "gui/layouts/YGridLayout.h"
#include "gui/layouts/YObjectLayout.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YFile.h"
#include "testing/YRecordingWindowSystem.h"

namespace {

// Stores each value as text, so turning "5" or "FF8000" into a number is left to the code under
// test. It returns the item it was given, which lets a named item or the result of AddSubItem be
// filled inside a larger call. A temporary cannot be passed, because the parameter is a non-const
// reference.
YXMLItem& With(YXMLItem& item, std::initializer_list<std::pair<const char*, const char*>> attributes) {
    for (const auto& [name, value] : attributes) {
        YVariant v;
        v.SetText(YString::ConstructAnsi(value));
        item.SetAttribute(YHashedString(name), v);
    }
    return item;
}

// A missing attribute gives "(none)" instead of an empty string, so a test can tell "not written"
// from "written but empty".
YString Attribute(const YXMLItem& item, const char* name) {
    const YXMLAttribute* a = item.FindAttribute(YHashedString(name));
    return a ? a->GetValue().GetString() : YString::Static("(none)");
}

// The member order matters: window is initialized from gui.Context(), so gui has to be declared
// first. TearDown runs before the members are destroyed, so the window is deleted while gui still
// exists.
class YControlDescriptionTests : public ::testing::Test {
protected:
    YRecordingGUIFixture gui;
    YControl* window = new YControl(gui.Context(), YString::Static("window"));
    void TearDown() override { delete window; }
};

TEST_F(YControlDescriptionTests, AttributesFillTheControlInTheirOrder) {
    auto* c = new YControl(window, YString::Static("c"));
    // An element without attributes only sets ShowHelp again.
    c->helpFlags = 0;
    // helpFlags was zeroed just before, so finding kShowHelp afterwards proves that reading set
    // it. The id stays "c" because the element names none.
    YXMLItem empty(YString::Static("control"));
    c->ReadAttributes(empty);
    EXPECT_EQ(c->helpFlags, YControl::kShowHelp);
    EXPECT_EQ(c->GetId(), "c");

    // The pointer to member lets one table check different integer fields of the same control.
    struct Case {
        const char* attribute;
        const char* value;
        int32_t YControl::*field;
        int32_t expected;
    };
    // All cases read into the same control, so the second value of each pair also has to replace
    // what the first one left: fontIndex goes from 5 to 0 and captionType from 3 to 0.
    for (const Case& k :
         {Case{"controltype", "knob", &YControl::controlType, 14},
          Case{"controltype", "lever", &YControl::controlType, 2},
          Case{"font", "LARGE2", &YControl::fontIndex, 5}, Case{"font", "huge", &YControl::fontIndex, 0},
          Case{"captiontype", "large", &YControl::captionType, 3},
          Case{"captiontype", "tall", &YControl::captionType, 0}}) {
        YXMLItem e(YString::Static("control"));
        c->ReadAttributes(With(e, {{k.attribute, k.value}}));
        EXPECT_EQ(c->*k.field, k.expected) << k.attribute << "=" << k.value;
    }
    // The order shows that a placement is replaced and not merged: after 10, "xxx" must give
    // exactly 7, where combining the bits would give 15, and "nowhere" must then bring it back to
    // 0.
    for (const auto& [value, placement] :
         {std::pair{"right,bottom", 10}, std::pair{"xxx", 7}, std::pair{"nowhere", 0}}) {
        YXMLItem e(YString::Static("control"));
        c->ReadAttributes(With(e, {{"layoutplacement", value}}));
        EXPECT_EQ(c->layoutPlacement, placement) << value;
    }
    YXMLItem geometry(YString::Static("control"));
    c->ReadAttributes(With(geometry, {{"id", "knob"},
                                      {"posx", "5"},
                                      {"sizey", "40"},
                                      {"autodetectminimalsize", "0"},
                                      {"layoutratiox", "0"},
                                      {"colorize", "FF8000"},
                                      {"caption", "Level"},
                                      {"captiontype", "large"}}));
    EXPECT_EQ(c->GetId(), "knob");
    EXPECT_EQ(c->position.x, 5);
    EXPECT_EQ(c->size.y, 40);
    // One attribute governs both axes: "autodetectminimalsize" of 0 clears the width flag and the
    // height flag together.
    EXPECT_FALSE(c->Has(YControlFlag::AutoMinimalWidth));
    EXPECT_FALSE(c->Has(YControlFlag::AutoMinimalHeight));
    EXPECT_EQ(c->layoutRatio.x, 0);
    // Six hex digits carry no alpha, and the result is opaque: FF8000 becomes 0xFFFF8000.
    EXPECT_EQ(c->colorize, 0xFFFF8000u);
    EXPECT_EQ(c->caption, "Level");
    EXPECT_EQ(c->captionType, 3);

    // An empty help text clears the text and nothing else.
    c->help = YString::Static("old");
    c->Set(YControlFlag::UseParentHelp);
    c->helpFlags = 0;
    YXMLItem help(YString::Static("control"));
    // The explicit "showhelp" of 0 is needed here, since an element without it turns kShowHelp
    // back on, as the empty element at the start of this test did.
    c->ReadAttributes(With(help, {{"help", ""}, {"showhelp", "0"}}));
    EXPECT_TRUE(c->help.IsEmpty());
    EXPECT_TRUE(c->Has(YControlFlag::UseParentHelp));
    EXPECT_EQ(c->helpFlags, 0);
}

TEST_F(YControlDescriptionTests, TheLastClientLayoutChildWins) {
    auto* first = new YControl(window, YString::Static("first"));
    auto* second = new YControl(window, YString::Static("second"));
    // The controls are read in order, so second claims the window's client place while first
    // already holds it.
    for (YControl* k : {first, second}) {
        YXMLItem e(YString::Static("control"));
        k->ReadAttributes(With(e, {{"clientlayout", "1"}}));
    }
    EXPECT_EQ(window->clientLayoutControl, second);
    // Being displaced also costs first its LayoutManaged flag; it must not keep the flag once the
    // window points to another control.
    EXPECT_FALSE(first->Has(YControlFlag::LayoutManaged));
    EXPECT_TRUE(second->Has(YControlFlag::LayoutManaged));
}

TEST_F(YControlDescriptionTests, ChildElementsBuildLayoutsAndControls) {
    YXMLItem description(YString::Static("window"));
    YXMLItem& top = description.AddSubItem(YString::Static("top"));
    With(top, {{"layoutspace", "2"}});
    With(top.AddSubItem(YString::Static("control")), {{"id", "first"}, {"space", "7"}});
    // The capital letter is deliberate: this element must build a control just like "control"
    // does, which the band's count of 2 confirms.
    With(top.AddSubItem(YString::Static("Control")), {{"id", "second"}});
    // An element name that is not recognized must add neither a control nor a layout, even though
    // it carries an id.
    With(description.AddSubItem(YString::Static("unknown")), {{"id", "nothing"}});
    YXMLItem& grid = description.AddSubItem(YString::Static("grid"));
    With(grid, {{"columns", "2"}});
    With(grid.AddSubItem(YString::Static("control")), {{"id", "wide"}, {"hspan", "2"}});
    With(description.AddSubItem(YString::Static("control")), {{"id", "client"}, {"clientlayout", "1"}});
    // This single call on the window builds the whole tree, nested elements included.
    window->ReadAttributes(description);

    // One layout comes from "top" and one from "grid"; the client control adds none.
    ASSERT_EQ(window->GetLayoutCount(), 2);
    auto* band = dynamic_cast<YSideLayout*>(window->GetLayout(0));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->direction, 2);
    EXPECT_EQ(band->space, 2);
    ASSERT_EQ(band->GetControlCount(), 2);
    EXPECT_EQ(band->GetControl(0)->GetId(), "first");
    // The "space" of a control inside the band ends up in its layoutValue, while "layoutspace" on
    // the band element sets the band's own space.
    EXPECT_EQ(band->GetControl(0)->layoutValue, 7);
    auto* columns = dynamic_cast<YGridLayout*>(window->GetLayout(1));
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(YGridLayout::ColumnSpan(*columns->CellAt(0, 0)), 2);
    // A control outside a layout element with "clientlayout" fills the rest.
    ASSERT_NE(window->clientLayoutControl, nullptr);
    EXPECT_EQ(window->clientLayoutControl->GetId(), "client");
    // The four are first, second, wide and client. Controls described inside a layout element are
    // still children of the window itself.
    EXPECT_EQ(window->GetChildCount(), 4);

    // The structure dump lists the layouts' controls, each with ", ".
    YXMLItem dump(YString::Static("ControlStructure"));
    window->DumpStructure(dump);
    EXPECT_EQ(Attribute(dump, "ID"), "window");
    EXPECT_EQ(Attribute(dump, "SUBCONTROLS"), "4");
    EXPECT_EQ(Attribute(dump, "ClientLayout"), "client");
    const YXMLItem* layout = dump.FindSubItem(YString::Static("layout"));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetValue().GetString(), "first, second, ");
    // A visible, enabled leaf of size 0 is not on screen.
    const YXMLItem* leaf = dump.FindSubItem(YString::Static("control"));
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(Attribute(*leaf, "Visible"), "0");
    // "(none)" means that the dump leaves this attribute out altogether, unlike "Visible", which
    // is written as 0.
    EXPECT_EQ(Attribute(*leaf, "VisibleControl"), "(none)");
    EXPECT_EQ(Attribute(*leaf, "Pos"), "0,0");
}

TEST_F(YControlDescriptionTests, TheStructureDumpGoesToTheTemporaryFolder) {
    // The slash would act as a folder separator in a file name, so the dump drops it:
    // "Main/Window" gives ControlStructure_MainWindow.xml.
    window->SetId(YString::Static("Main/Window"));
    window->DumpControlStructure();
    const YString path = GetTempFolderFilePath(YString::Static("ControlStructure_MainWindow.xml"));
    ASSERT_TRUE(YFile::Exists(path));
    EXPECT_EQ(YFile::GetDirectory(path), YFile::GetSystemFolder(YFile::kScratchFolder));
    new YControl(window, YString::Static("added"));
    // The second dump goes to the same path with one child more. Reading back a count of 1 shows
    // that it replaced the first, which was written when the window had no children.
    window->DumpControlStructure();
    YXMLItem read;
    YXMLDocument::LoadFileStrict(read, path);
    EXPECT_EQ(Attribute(read, "SUBCONTROLS"), "1");
}

TEST_F(YControlDescriptionTests, AHelpPageGathersTheControlsOwnHelpAndItsList) {
    const YString hint = YString::Static("press F1 to get detailed info");
    auto* panel = new YControl(window, YString::Static("panel"));
    panel->SetHelp(YString::Static("The panel."));
    auto* knob = new YControl(panel, YString::Static("knob"));
    // The knob has no help text of its own; this flag makes BuildHelpPage use the panel's page for
    // it.
    knob->Set(YControlFlag::UseParentHelp);
    auto* listed = new YControl(panel, YString::Static("listed"));
    listed->SetHelp(YString::Static("Listed one."));
    auto* group = new YControl(panel, YString::Static("group"));
    // On the panel's page this flag keeps out the group's own text, but not that of its child:
    // "Inner one." must still appear.
    group->Set(YControlFlag::HelpRoot);
    group->SetHelp(YString::Static("Not on the page."));
    auto* inner = new YControl(group, YString::Static("inner"));
    inner->SetHelp(YString::Static("Inner one."));
    auto* item = new YSwitchItem(YString::Static("meters"), YString(), nullptr, false);
    item->help = YString::Static("Shows the meters.");
    panel->AttachItem(item);

    // Borrowed help: the page is the ancestor's, with its list and hint.
    const YString page = BuildHelpPage(nullptr, 0, *knob);
    // It opens with the rich-text document's own tag sets.
    EXPECT_EQ(page.Mid(0, DefaultMarkupTagSets().Length()), DefaultMarkupTagSets());
    EXPECT_NE(page.FindNoCase(YString::Static("<tagset name=\"name\"><l1><cred></tagset>"), 0), -1);
    EXPECT_NE(page.FindNoCase(YString::Static("<p><s/>The panel."), 0), -1);
    // The attached item comes before the child controls, although it was attached after they were
    // created.
    EXPECT_NE(page.FindNoCase(YString::Static("<p><s/><left>Shows the meters.<p><s/><left>Listed one."), 0),
              -1);
    EXPECT_NE(page.FindNoCase(YString::Static("<p><s/><left>Inner one."), 0), -1);
    EXPECT_EQ(page.FindNoCase(YString::Static("Not on the page."), 0), -1);
    EXPECT_NE(page.FindNoCase(hint, 0), -1);
    // Only its own text, no list: no hint.
    EXPECT_EQ(BuildHelpPage(nullptr, 0, *listed).FindNoCase(hint, 0), -1);
    // Nothing at all: no page.
    EXPECT_TRUE(BuildHelpPage(nullptr, 0, *new YControl(window, YString::Static("mute"))).IsEmpty());
    // An empty help keeps the flags.
    knob->SetHelp(YString());
    EXPECT_TRUE(knob->Has(YControlFlag::UseParentHelp));
}

TEST_F(YControlDescriptionTests, ButtonRowsComeFirstAndMarkTheirDefault) {
    struct Case {
        int32_t choice;
        bool okDefault, cancelDefault;
    };
    // Choice 0 makes Ok the default and 1 makes Cancel the default, while 5 leaves the dialog
    // without one. Each case needs its own dialog, because the call adds a row to it.
    for (const Case& k : {Case{0, true, false}, Case{1, false, true}, Case{5, false, false}}) {
        auto* dialog = new YControl(gui.Context(), YString::Static("dialog"));
        // This layout exists before the buttons are added, so the row has to be inserted ahead of
        // it and not appended.
        auto* existing = new YObjectLayout(dialog, 1);
        YButton* ok = nullptr;
        // Cancel is the return value, while Ok comes back through the pointer argument.
        YButton* cancel = dialog->AddOkCancelButtons(k.choice, &ok, nullptr, nullptr);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ((ok->buttonFlags & YButton::kDefault) != 0, k.okDefault) << k.choice;
        EXPECT_EQ(ok->fontIndex == 1, k.okDefault) << k.choice;
        EXPECT_EQ((cancel->buttonFlags & YButton::kDefault) != 0, k.cancelDefault) << k.choice;
        EXPECT_EQ(dialog->defaultButtons.Count(), k.okDefault || k.cancelDefault ? 1 : 0);
        // The result values belong to the buttons and do not depend on which one is the default.
        EXPECT_EQ(ok->resultValue, 1);
        EXPECT_EQ(cancel->resultValue, 2);
        EXPECT_EQ(ok->minimalClientSize.y, 24);
        // The row is the first layout, the others keep their order behind.
        ASSERT_EQ(dialog->GetLayoutCount(), 2);
        EXPECT_EQ(dialog->GetLayout(1), existing);
        auto* row = dynamic_cast<YSideLayout*>(dialog->GetLayout(0));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->direction, 3);
        EXPECT_EQ(row->GetControlCount(), 2);
        delete dialog;
    }
}

TEST_F(YControlDescriptionTests, EventSourcesAndChangeNotices) {
    YEventStatic source(window, YString::Static("source"));
    // With no handler connected FireEvent returns false; the same call returns true once
    // valueEvent has one, and that handler has run by the time it returns.
    EXPECT_FALSE(source.FireEvent(5));
    struct Listener : YEventReceiver {
        void OnValue(YValueRecord* r) { value = r->value; }
        void OnChange(YControlRecord* r) { changed = r->control; }
        void OnEnable(YControlRecord*) { ++enabled; }
        int64_t value = 0;
        YControl* changed = nullptr;
        int32_t enabled = 0;
    } listener;
    source.valueEvent.ConnectMethod(&listener, &Listener::OnValue);
    EXPECT_TRUE(source.FireEvent(42));
    EXPECT_EQ(listener.value, 42);
    source.enableEvent.ConnectMethod(&listener, &Listener::OnEnable);
    source.ExpandAndEnable();
    EXPECT_EQ(listener.enabled, 1);
    // A change notice runs at the next tick, not at once.
    source.controlEvents[YControl::kChangeEvent].ConnectMethod(&listener, &Listener::OnChange);
    EXPECT_TRUE(PostOwnerEventA(source));
    EXPECT_EQ(listener.changed, nullptr);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(listener.changed, &source);
}

TEST_F(YControlDescriptionTests, ALabelGoesBeforeItsControlInATwoColumnGrid) {
    auto* field = new YControl(window, YString::Static("Gain"));
    // Starting from 0 makes sure that the 100 expected below is set by CreateControlLabel.
    field->layoutRatio.x = 0;
    // The window has no layout yet, so the call has to create the two-column grid itself and place
    // both controls in its first row.
    YLabel* label = CreateControlLabel(window, YString::Static("Gain"), field);
    EXPECT_EQ(label->GetId(), "GainLabel");
    EXPECT_EQ(label->controlType, 7);
    EXPECT_EQ(label->layoutRatio, (YPoint{0, 0}));
    EXPECT_EQ(field->layoutRatio.x, 100);
    EXPECT_EQ(field->linkedLabel, label);
    ASSERT_EQ(window->GetLayoutCount(), 1);
    auto* grid = dynamic_cast<YGridLayout*>(window->GetLayout(0));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetColumns(), 2);
    EXPECT_EQ(grid->CellAt(0, 0), label);
    EXPECT_EQ(grid->CellAt(0, 1), field);
}

} // namespace
