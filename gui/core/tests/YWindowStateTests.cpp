/*
 * Checks how a control's place, size, collapsed flag and item values go into an XML element and
 * come back, be it directly, through a state file or through a preset, and what a copied control
 * takes from its source. The tests create windows in the fixture's GUI context, whose recording
 * window system supplies the scale, the work areas and the maximized state. They then write or
 * restore an element and compare attributes, rectangles and flags. Child controls are hung below a
 * window by passing it as their parent, and the tests delete just that window. State files are
 * found again through the control's id, so two controls with the same id use the same file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/YHashedString.h"
#include "core/YLabelRef.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YControl.h"
#include "gui/core/YControlLayout.h"
#include "gui/core/YSwitchItem.h"
#include "io/module/YWarningBox.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YFile.h"
#include "testing/YCallDeadline.h"
#include "testing/YGUITestRooms.h"
#include "testing/YHostileFiles.h"
#include "testing/YRecordingWindowSystem.h"

namespace {

// Shared by the whole file because the hook is a plain function and can carry no context. It keeps
// growing until cleared, so a test that counts warnings has to empty it first.
std::vector<std::string> stateWarnings;
void RecordStateWarning(const YString& text) {
    stateWarnings.push_back(text.ToUtf8());
}

// Gives "(none)" for an absent attribute, so that a test can tell an attribute that was not
// written from one with empty text.
YString AttributeText(YXMLItem& item, const char* name) {
    const YXMLAttribute* a = item.FindAttribute(YHashedString(name));
    return a ? a->GetValue().GetString() : YString::Static("(none)");
}

// The value is stored as text, so numbers and pairs such as "40,50" still have to be parsed by the
// restore under test.
void SetAttributeText(YXMLItem& item, const char* name, const char* value) {
    YVariant v;
    v.SetText(YString::ConstructAnsi(value));
    item.SetAttribute(YHashedString(name), v);
}

// A child that counts the default restores it was asked for.
class Remembering : public YControl {
public:
    Remembering(YControl* parent, const char* name) : YControl(parent, YString::Static(name)) {}
    void RestoreDefaultState() override { ++defaults; }
    // Counts and then passes the element on, so the ordinary restore still runs; the default
    // restore above only counts.
    void RestoreWindowState(YXMLItem& element) override {
        ++restores;
        YControl::RestoreWindowState(element);
    }
    int32_t defaults = 0, restores = 0;
};

class YWindowStateTests : public ::testing::Test {
protected:
    // The size is given in unscaled units: at scale 2, {300, 200} becomes a control size of {600,
    // 400}. The two flags are cleared so that neither growing to a minimum nor centring replaces
    // the requested numbers, and the position is set again afterwards for the same reason. The
    // caller has to delete the window.
    YControl* NewWindow(const char* name, YPoint at, YPoint size) {
        auto* window = new YControl(gui.Context(), YString::Static(name));
        window->OpenWindow(nullptr, YString::Static("W"), true, at, size, false);
        window->Clear(YControlFlag::GrowToMinimal);
        window->Clear(YControlFlag::MoveToScreenCenter);
        window->position = at;
        return window;
    }
    YRecordingGUIFixture gui;
};

TEST_F(YWindowStateTests, AWindowWritesItsPlaceInUnscaledUnits) {
    gui.system->scale = 2.0;
    YControl* window = NewWindow("Presets", {100, 200}, {300, 200});
    ASSERT_EQ(window->size, (YPoint{600, 400}));
    YXMLItem state(YString::Static("ControlState"));
    EXPECT_TRUE(window->WriteWindowState(state));
    EXPECT_EQ(AttributeText(state, "WindowPos"), "100,200");
    EXPECT_EQ(AttributeText(state, "WindowSize"), "300,200");
    EXPECT_EQ(AttributeText(state, "maximized"), "(none)");
    gui.system->Maximize(*window);
    // The same element is reused on purpose. After the window is restored, a further write has to
    // remove the "maximized" attribute left by this one, not merely skip it.
    window->WriteWindowState(state);
    EXPECT_EQ(AttributeText(state, "maximized"), "1");
    gui.system->Restore(*window);
    window->WriteWindowState(state);
    EXPECT_EQ(AttributeText(state, "maximized"), "(none)");
    delete window;
}

TEST_F(YWindowStateTests, OnlyChildrenThatWriteSomethingKeepTheirElement) {
    YControl* window = NewWindow("Editor", {10, 10}, {300, 200});
    auto* silent = new YControl(window, YString::Static("silent"));
    auto* anonymous = new YControl(window, YString());
    // The flag makes this child a candidate for saving, but it has no name under which an element
    // could be found again. The count of 2 below stands for "bar" and "folding" alone.
    anonymous->Set(YControlFlag::Collapsable);
    auto* bar = new YControl(window, YString::Static("bar"));
    bool shown = true;
    // The item's name becomes the attribute's name on the element of the control that holds it.
    // The value comes from the linked bool, so restoring later has to write through the same
    // pointer to turn it true again.
    bar->AttachItem(new YSwitchItem(YString::Static("meters"), YString::Static("Meters"), &shown, true));
    bar->AttachItem(new YSwitchItem(YString::Static("unsaved"), YString(), nullptr, false));
    auto* folding = new YControl(window, YString::Static("folding"));
    folding->Set(YControlFlag::Collapsable);
    folding->collapsed.own = true;
    YXMLItem state(YString::Static("ControlState"));
    window->WriteWindowState(state);
    EXPECT_EQ(state.FindSubItem(YString::Static("silent")), nullptr);
    ASSERT_NE(state.FindSubItem(YString::Static("bar")), nullptr);
    EXPECT_EQ(AttributeText(*state.FindSubItem(YString::Static("bar")), "meters"), "1");
    EXPECT_EQ(AttributeText(*state.FindSubItem(YString::Static("bar")), "unsaved"), "(none)");
    EXPECT_EQ(AttributeText(*state.FindSubItem(YString::Static("folding")), "collapsed"), "1");
    EXPECT_EQ(state.GetSubItemCount(), 2);
    (void)silent;
    // The items come back from the element.
    shown = false;
    window->RestoreWindowState(state);
    EXPECT_TRUE(shown);
    delete window;
}

TEST_F(YWindowStateTests, ARestoredPlaceLandsInsideTheWorkArea) {
    // The rectangles include their last pixel: 0 to 1919 is a width of 1920, and the second area
    // starts at 1920.
    gui.system->workAreas = {{0, 0, 1919, 1079}, {1920, 0, 3839, 1079}};
    struct Case {
        const char* what;
        const char* pos;
        const char* size;
        YRect placed;
    };
    // Size is limited first, then the place is moved. "-20,30" keeps the 300 by 200 size and moves
    // to x 0, so it ends at 299,229. A width of 2500 shrinks to 1920, which leaves no room for x
    // 1000 and forces x 0. On the second monitor 3700 + 400 passes the right edge, so x becomes
    // 3840 - 400 = 3440, and likewise y becomes 1080 - 300 = 780.
    for (const Case& c : {Case{"left of the screen", "-20,30", nullptr, {0, 30, 299, 229}},
                          Case{"semicolon", "100;200", nullptr, {100, 200, 399, 399}},
                          Case{"wider than the work area", "1000,50", "2500,100", {0, 50, 1919, 149}},
                          Case{"second monitor", "3700,900", "400,300", {3440, 780, 3839, 1079}}}) {
        YControl* window = NewWindow("State", {500, 500}, {300, 200});
        YXMLItem state(YString::Static("ControlState"));
        SetAttributeText(state, "WindowPos", c.pos);
        // With no size in the element the window keeps the one it was opened with.
        if (c.size) SetAttributeText(state, "WindowSize", c.size);
        window->RestoreWindowState(state);
        EXPECT_EQ(gui.system->GetWindowRect(*window), c.placed) << c.what;
        EXPECT_TRUE(window->Has(YControlFlag::PositionRestored)) << c.what;
        delete window;
    }
    // Without "WindowPos" neither place nor size comes back.
    YControl* window = NewWindow("State", {500, 500}, {300, 200});
    YXMLItem sizeOnly(YString::Static("ControlState"));
    SetAttributeText(sizeOnly, "WindowSize", "800,600");
    window->RestoreWindowState(sizeOnly);
    EXPECT_EQ(window->size, (YPoint{300, 200}));
    EXPECT_FALSE(window->Has(YControlFlag::PositionRestored));
    // A window that may not grow vertically is not maximized again.
    window->Clear(YControlFlag::ResizableY);
    YXMLItem maximized(YString::Static("ControlState"));
    SetAttributeText(maximized, "maximized", "1");
    SetAttributeText(maximized, "WindowPos", "40,50");
    window->RestoreWindowState(maximized);
    EXPECT_FALSE(gui.system->IsMaximized(*window));
    EXPECT_EQ(window->position, (YPoint{40, 50}));
    // The same element now maximizes the window, which shows that the flag alone decided the
    // earlier refusal; the stored place was taken even then.
    window->Set(YControlFlag::ResizableY);
    window->RestoreWindowState(maximized);
    EXPECT_TRUE(gui.system->IsMaximized(*window));
    delete window;
}

// Four cases: an element, even one without attributes, leads to a restore; a named child without
// one gets its defaults; a child without a name, or with EnableSaveState cleared, gets neither
// call. The counters only rise, so a sum of 0 means that both are 0.
TEST_F(YWindowStateTests, ChildrenWithoutAnElementGetTheirDefaults) {
    YControl* window = NewWindow("Editor", {10, 10}, {300, 200});
    auto* mentioned = new Remembering(window, "mentioned");
    auto* missing = new Remembering(window, "missing");
    auto* anonymous = new Remembering(window, "");
    auto* excluded = new Remembering(window, "excluded");
    excluded->Clear(YControlFlag::EnableSaveState);
    YXMLItem state(YString::Static("ControlState"));
    state.AddSubItem(YString::Static("mentioned"));
    window->RestoreWindowState(state);
    EXPECT_EQ(mentioned->restores, 1);
    EXPECT_EQ(missing->defaults, 1);
    EXPECT_EQ(anonymous->defaults + anonymous->restores, 0);
    EXPECT_EQ(excluded->defaults + excluded->restores, 0);
    delete window;
}

TEST_F(YWindowStateTests, TheStateFileComesBackWhenTheWindowIsLaidOutAgain) {
    YControl* window = NewWindow("Presets", {300, 400}, {320, 240});
    window->ShowWindow();
    // Hiding writes the file.
    window->HideWindow();
    const YString path = window->GetWindowStatePath();
    EXPECT_TRUE(YFile::Exists(path));
    EXPECT_EQ(YFile::GetFileName(path), "Window_Presets.winstate");
    delete window;

    // A second control with the same id finds the file of the first. It asks for another place and
    // size, so 300,400 and 320 by 240 can only come from the file. MoveToScreenCenter is not
    // cleared here, and the stored place holds all the same.
    auto* again = new YControl(gui.Context(), YString::Static("Presets"));
    again->OpenWindow(nullptr, YString::Static("W"), true, {}, {100, 100}, false);
    again->Clear(YControlFlag::GrowToMinimal);
    again->ShowWindow();
    EXPECT_EQ(again->position, (YPoint{300, 400}));
    EXPECT_EQ(again->size, (YPoint{320, 240}));
    EXPECT_TRUE(again->Has(YControlFlag::PositionRestored));
    delete again;
}

// A state file that is there but no state that can be read (the zero
// device linked, a pipe that nobody writes, a damaged file ...): the window
// opens at once where it was asked to, as without a file, and one line says
// why.
TEST_F(YWindowStateTests, AStateFileThatCannotBeReadIsRefusedAtOnceInOneLine) {
    // The hook is global to the process, so the previous one is kept and put back after the loop.
    const YWarningBoxHook previous = SetWarningBoxHook(&RecordStateWarning);
    for (const YHostileFiles::Sample& bad : YHostileFiles::All()) {
        SCOPED_TRACE(bad.name);
        auto* window = new YControl(gui.Context(), YString::Static("Hostile"));
        // The path is taken before the window opens, because the bad file has to be in place by
        // the time the window looks for its state.
        const std::string path = window->GetWindowStatePath().ToUtf8();
        // The text is a valid state with a size of 320 by 240. If it were read after all, the size
        // check below would fail. Samples that cannot be made here are passed over.
        if (!YHostileFiles::Make(bad.kind, path,
                                 "<ControlState WindowPos=\"300,400\" WindowSize=\"320,240\"/>")) {
            delete window;
            continue;
        }
        stateWarnings.clear();
        {
            // The inner scope ends the deadline right after opening and showing, so a read that
            // blocks is caught and the checks and cleanup are not timed.
            const YCallDeadline deadline(10, "a window reading its state file");
            window->OpenWindow(nullptr, YString::Static("W"), true, {40, 50}, {100, 100}, false);
            window->Clear(YControlFlag::GrowToMinimal);
            window->Clear(YControlFlag::MoveToScreenCenter);
            window->ShowWindow();
        }
        EXPECT_FALSE(window->Has(YControlFlag::PositionRestored));
        EXPECT_EQ(window->size, (YPoint{100, 100}));
        // An assertion, not an expectation, since the next lines index the first warning.
        ASSERT_EQ(stateWarnings.size(), 1u);
        EXPECT_NE(stateWarnings[0].find(path), std::string::npos) << stateWarnings[0];
        EXPECT_EQ(stateWarnings[0].find('\n'), std::string::npos) << stateWarnings[0];
        delete window;
        // The samples share one path, so each has to be gone before the next is made. This call
        // also removes a directory with contents, and it deletes a link itself, not its target.
        std::filesystem::remove_all(path);
    }
    SetWarningBoxHook(previous);
}

TEST_F(YWindowStateTests, AnIdNamesNoFileOutsideTheDataFolder) {
    YControl* window = NewWindow("../../Evil Id\\x", {10, 10}, {100, 100});
    const YString path = window->GetWindowStatePath();
    // Slashes, the backslash and the space are dropped while dots stay: "../../Evil Id\x" turns
    // into "....EvilIdx". Without separators the dots are just part of a file name and cannot
    // climb out of the folder.
    EXPECT_EQ(YFile::GetFileName(path), "Window_....EvilIdx.winstate");
    std::unique_ptr<YControl> plain(NewWindow("Plain", {0, 0}, {1, 1}));
    EXPECT_EQ(YFile::GetDirectory(path), YFile::GetDirectory(plain->GetWindowStatePath()));
    EXPECT_EQ(window->SaveWindowStateFile(), 0);
    EXPECT_TRUE(YFile::Exists(path));
    delete window;
}

TEST_F(YWindowStateTests, APresetKeepsTheSubControlsButNotThePlace) {
    YControl* window = NewWindow("Editor", {10, 10}, {300, 200});
    window->Set(YControlFlag::Collapsable);
    // Saving a preset has to write the children even with this flag cleared, and must leave the
    // flag cleared afterwards.
    window->Clear(YControlFlag::SaveSubControlState);
    auto* panel = new YControl(window, YString::Static("panel"));
    panel->Set(YControlFlag::Collapsable);
    panel->collapsed.own = true;
    YXMLItem preset(YString::Static("preset"));
    EXPECT_TRUE(window->SavePreset(preset));
    EXPECT_FALSE(window->Has(YControlFlag::SaveSubControlState));
    YXMLItem& state = *preset.FindSubItem(YString::Static("state"));
    EXPECT_EQ(AttributeText(*state.FindSubItem(YString::Static("panel")), "collapsed"), "1");
    // Loading moves nothing and keeps the window's own collapsed state.
    panel->collapsed.own = false;
    // Both attributes are put on the window's own element, where an ordinary restore would use the
    // place. Loading the preset has to pass over them and still reach the element of "panel".
    SetAttributeText(state, "WindowPos", "900,900");
    SetAttributeText(state, "collapsed", "1");
    window->LoadPreset(preset);
    EXPECT_TRUE(panel->IsCollapsed());
    EXPECT_FALSE(window->IsCollapsed());
    EXPECT_EQ(window->position, (YPoint{10, 10}));
    delete window;
}

// Counts its deletions through a reference, so the counter has to outlive the control that owns
// the record.
class CountedRecord : public YControlService {
public:
    explicit CountedRecord(int& deleted) : deleted(deleted) {}
    ~CountedRecord() override { ++deleted; }
    int& deleted;
};

TEST_F(YWindowStateTests, ACopyOwnsNothingOfItsSource) {
    int deleted = 0;
    YControl* source = NewWindow("template", {0, 0}, {100, 100});
    auto* child = new YControl(source, YString::Static("child"));
    auto* row = MakeStackLayout(source, 0);
    row->Add(*child);
    // The second argument states ownership: 2 hands the record to the control, which deletes it,
    // while 1 merely stores the pointer. That is why the address of a plain int will do for the
    // second entry.
    source->InsertService(MakeServiceTag("OWND"), 2, new CountedRecord(deleted));
    source->InsertService(MakeServiceTag("REFD"), 1, &deleted);
    source->auxiliaryRecord = std::make_unique<CountedRecord>(deleted);
    source->SetWindowPainter(std::make_unique<OpenGLWindowPainter>());
    source->SetCaption(YString::Static("caption"), 2);
    const YLabelRef label = source->GetCaptionLabel();
    source->AttachItem(new YSwitchItem(YString::Static("item"), YString(), nullptr, true));
    source->collapsed.own = true;
    {
        // The copy dies at the end of this scope while the source lives on. The checks after it
        // show that its destructor deleted no record of the source and left the source's child and
        // layout in place.
        YControl copy(*source);
        EXPECT_EQ(copy.GetChildCount(), 0);
        EXPECT_EQ(copy.GetLayoutCount(), 0);
        EXPECT_EQ(copy.FindService(MakeServiceTag("OWND")), nullptr);
        EXPECT_EQ(copy.FindService(MakeServiceTag("REFD")), &deleted);
        EXPECT_EQ(copy.auxiliaryRecord, nullptr);
        EXPECT_EQ(copy.GetWindowPainter(), nullptr);
        ASSERT_EQ(copy.GetItemCount(), 1);
        EXPECT_NE(copy.GetItem(0), source->GetItem(0));
        EXPECT_EQ(copy.caption, "caption");
        // Its collapsed state is its own, as the source's was.
        EXPECT_TRUE(copy.IsCollapsed());
        // A plain copy of the pointer to the current value would still point into the source, and
        // this write would then change the source as well.
        copy.collapsed.own = false;
        EXPECT_TRUE(source->IsCollapsed());
    }
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(source->GetChildCount(), 1);
    EXPECT_EQ(child->ownerLayout, row);
    // The two references are the source's caption and the local label; the copy's has been
    // released with it.
    EXPECT_EQ(label.GetReferenceCount(), 2);
    // Following a group, the copy follows the same shared value. A copy
    // refers to its source's parent and window: it goes before them.
    bool shared = true;
    child->collapsed.current = &shared;
    {
        YControl follower(*child);
        EXPECT_EQ(follower.collapsed.current, &shared);
    }
    delete source;
    // One deletion is the owned service record and the other is the auxiliary record, each deleted
    // once and by the source.
    EXPECT_EQ(deleted, 2);
}

} // namespace
