/*
 * Drives the controls of a file parameter through a real X server and checks that the parameter's
 * value and the controls agree. The fixture opens a native root window inside a test host, fills a
 * temporary folder with small sample files and bases one parameter on it. A test calls Make and
 * then creates the control, mostly through Show, before it sends clicks, keys, drops or menu
 * choices. Many effects arrive through the event loop, so tests pump the host until the expected
 * value appears and only then assert. The favourites menu runs a modal loop of its own, so a timer
 * started beforehand makes the choice from inside it.
 */
#include "editor/presets/YFileParameterControls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/YLabelRef.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YMenu.h"
#include "gui/core/ControlTimer.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindowsModule.h"
#include "gui/dialogs/YDirectoryTree.h"
#include "gui/dialogs/YFileList.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/style/YTexturedStyle.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLItem.h"
#include "platform/X11TestInput.h"
#include "platform/X11Window.h"
#include "presets/YFavouriteDirectories.h"
#include "presets/YFileParameter.h"
#include "runtime/YEvent.h"
#include "runtime/YFile.h"
#include "testing/YBuiltInStylePack.h"
#include "testing/YControlsTestSupport.h"
#include "testing/YDialogTestSupport.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestDeadline.h"

using namespace YControlsTest;

namespace YFileParameterControlsTestsDetail {

// The expected menu rows below spell this value out as "10000"; favourites carry their index in
// the stored list, from 0 up.
constexpr int64_t kAction = YFavouriteDirectories::kMenuAction;
constexpr unsigned long kBackSpace = 0xff08, kEnd = 0xff57;

YString T(const std::string& text) {
    return YString::FromUtf8(text.c_str());
}

// The extension is compared without its dot, hence the bare "wav". Of the four files the fixture
// puts in kit, three pass.
class WavesOnly final : public YFileNameFilter {
public:
    bool Accept(const YString& name) const override { return YFile::GetExtension(name).ToUtf8() == "wav"; }
};

// Two handlers share one counter: On counts each change event, while OnAutomate counts automate
// records alone, so other kinds of host record do not raise the number.
struct Counter : YEventReceiver {
    int32_t count = 0;
    void On(YParameterEventRecord*) { ++count; }
    void OnAutomate(YParameterHostRecord* record) {
        if (record->kind == YParameterHostRecord::kAutomate) ++count;
    }
};

// Chooses the row with a value in the menu that opens next, inside its
// modal loop (no such row: dismisses it); gives up after its deadline.
// rows: the values shown, "-" for a separator.
class MenuChooser : public ControlTimer {
public:
    MenuChooser(YFileParameterSelector& selector, int64_t value) : selector(selector), value(value) {}
    void OnTimer() override {
        // Asked for anew on every tick: the timer starts before the menu opens, so the pointer may
        // still be null or the menu not yet visible.
        YMenu* menu = selector.GetFavouritesMenu();
        // Updated ahead of the visibility check, so a tick past the deadline is recorded even
        // while no menu is visible.
        late = deadline.Passed();
        if (!menu || !menu->IsWindowVisible()) return;
        if (late) {
            menu->CloseWithResult(2);
            return;
        }
        // With onShown set the menu is scanned on two ticks; without clearing, each row would be
        // listed twice.
        rows.clear();
        int32_t chosen = -1;
        for (int32_t i = 0; i < menu->Count(); ++i) {
            const YListItem* item = menu->GetItem(i);
            rows.push_back(item->enabled ? std::to_string(item->value) : "-");
            // The first enabled match wins. A separator is a disabled row and cannot be chosen,
            // even if its value happens to be the one wanted.
            if (item->enabled && item->value == value && chosen < 0) chosen = i;
        }
        if (onShown) {
            // Clearing the hook afterwards lets the next tick go on to the choice. Left in place,
            // it would run on every tick until the deadline closed the menu.
            onShown(*menu);
            onShown = nullptr;
            return;
        }
        if (chosen < 0) {
            menu->CloseWithResult(2);
            return;
        }
        // ChooseCurrentItem takes no index, so the row has to be made current first.
        menu->SetCurrent(chosen);
        menu->ChooseCurrentItem();
    }
    YFileParameterSelector& selector;
    int64_t value;
    std::vector<std::string> rows;
    // ChooseFavourite's failure message quotes these 5 s; change both together.
    YTestDeadline deadline{5.0};
    bool late = false;
    // Runs once on the shown menu, a tick before the choice.
    std::function<void(YMenu&)> onShown;
};

class YFileParameterControlsTests : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        // Only the names matter. In kit, a.wav is the first accepted file and c.wav the last,
        // which the tests use as normalised 0.0 and 1.0; l.wav is alone in loops/slow, so choosing
        // that folder has to end at it.
        for (const char* name : {"kit/a.wav", "kit/b.wav", "kit/c.wav", "kit/notes.txt", "loops/slow/l.wav"})
            files.WriteFile(name, "x");
        YFont::InitializeLibrary();
        auto* style = new YTexturedStyle;
        auto library = LoadBuiltInStylePack();
        style->SetResources(std::move(library));
        style->LoadSettings(YXMLItem());
        module.InitializeGUI(nullptr, style);
        root = new YBackdrop(module.GetContextControl(), {kWidth, kHeight});
        root->CreateNativeWindow(YString::Static("editor"), false, {}, root->size, nullptr, true);
        // The root becomes a child of the host's window, which lets ClickAt use positions within
        // the root as host coordinates.
        ASSERT_TRUE(root->SetHostParent(host.Window()));
        root->ShowWindow();
        // Waits for the first paint, so that no test sends input to a window that has not been
        // drawn yet.
        host.Pump(3000, [&] { return root->paints > 0; });
    }
    // gtest calls this even after a fatal failure in SetUp, when root may still be null, which
    // delete accepts. Deleting here rather than in a destructor makes the window go while module
    // and the other members still exist.
    void TearDown() override { delete root; }

    // Call once per test, before the control is created. The value is a path relative to the base
    // folder in the file modes and plain text in kTextEdit. The filter and both counters are
    // handed over by address.
    void Make(int32_t mode, const std::string& value) {
        YFileParameter::Setup(parameter, nullptr, T("Sample"), T("Smp"), T("The sample played."), T(value),
                              mode, &waves);
        parameter.SetBaseFolder(files.Text());
        parameter.changePosted.ConnectHandler(&posted, &Counter::On);
        parameter.host.ConnectHandler(&edits, &Counter::OnAutomate);
    }
    // Creates the parameter's control filling the window and lays it out.
    YControl* Show(int32_t& layoutFlags) {
        YControl* control = CreateFileParameterControl(parameter, *root, layoutFlags);
        // Null is a valid result: for a client-area parameter the edit has already been installed
        // as the root's client layout control, and there is nothing left to place.
        if (control) root->SetClientLayoutControl(control);
        root->InvalidateMinimalSize();
        host.Pump(200);
        return control;
    }
    // Usable only once the control of a kFileSelector parameter exists, because the result of the
    // cast is dereferenced unchecked.
    YFileParameterSelector& Selector() {
        return *dynamic_cast<YFileParameterSelector*>(GetFileParameterControl(parameter));
    }
    std::string SelectedFolder() {
        YDirectoryTree& tree = Selector().GetTree();
        return tree.GetRelativePath(tree.GetCurrentNode()).ToUtf8();
    }
    std::string SelectedFile() { return Selector().GetList().GetSelectedFileName().ToUtf8(); }
    // Takes a point in the control's own coordinates. A control at totalPosition (200, 10) clicked
    // at (5, 5) gets the host click at (205, 15).
    void ClickAt(const YControl& control, YPoint at) {
        host.Click(control.totalPosition.x + at.x, control.totalPosition.y + at.y);
    }
    // For printable ASCII the X keysym equals the character code, so no table is needed. The cast
    // through unsigned char keeps a byte above 127 from being sign-extended.
    void Type(const std::string& text) {
        for (char c : text) host.Key((unsigned long)(unsigned char)c);
    }
    // Runs the favourites menu, choosing the row with this value; the rows it showed.
    std::vector<std::string> ChooseFavourite(int64_t value, std::function<void(YMenu&)> onShown = {}) {
        MenuChooser chooser(Selector(), value);
        chooser.onShown = std::move(onShown);
        // Has to run before ShowFavouritesMenu, which does not return until the menu is closed.
        chooser.Start(20);
        Selector().ShowFavouritesMenu();
        // Stopped before the results are read and the loop is pumped again, so no further tick can
        // alter late or rows.
        chooser.Stop();
        EXPECT_FALSE(chooser.late) << "the menu did not close within 5 s";
        host.Pump(100);
        return chooser.rows;
    }

    static constexpr int32_t kWidth = 560, kHeight = 340;
    YX11TestHost host{kWidth, kHeight};
    YTemporaryFolder users, files, outside;
    // Built from users, so it must stay declared after it. Standing before module, it is also
    // destroyed after module.
    YScopedUserFolders scoped{users};
    YWindowsModule module;
    YBackdrop* root = nullptr;
    WavesOnly waves;
    Counter posted, edits;
    // Declared last, so it is destroyed before the filter and the counters whose addresses Make
    // gives it.
    YFileParameter parameter;
};

TEST_F(YFileParameterControlsTests, TheSelectorShowsTheValueAndAClickChoosesAnotherFile) {
    Make(YFileParameter::kFileSelector, "kit/b.wav");
    // Starts at a value the call is not expected to return, so the check on flags proves that it
    // was written.
    int32_t flags = -1;
    YControl* control = Show(flags);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(flags, 3);
    EXPECT_EQ(control, GetFileParameterControl(parameter));
    EXPECT_GE(control->minimalClientSize.x, 400);
    EXPECT_EQ(control->help, T("The sample played."));
    EXPECT_TRUE(control->Has(YControlFlag::AcceptsFiles));
    EXPECT_TRUE(root->Has(YControlFlag::AcceptsFiles));
    EXPECT_EQ(SelectedFolder(), "kit");
    EXPECT_EQ(SelectedFile(), "b.wav");
    // The filter keeps the text file out of the list.
    YFileList& list = Selector().GetList();
    EXPECT_EQ(list.Count(), 3);
    host.SaveScreenshot(host.Capture(), "FileParameterSelector");

    // The check box and the button sit below the tree and the list.
    EXPECT_GT(Selector().GetCustomPathBox().position.y, list.position.y + list.size.y - 1);
    EXPECT_EQ(Selector().GetFavouritesButton().GetParent(), control);

    // Taken just before the click, so that records sent while the control was being set up cannot
    // satisfy the later check.
    const int32_t before = edits.count;
    const YRect row = list.GetItemRect(list.FindEntry(T("c.wav")));
    ClickAt(list, {(row.x1 + row.x2) / 2, (row.y1 + row.y2) / 2});
    host.Pump(2000, [&] { return parameter.GetValue() == T("kit/c.wav"); });
    EXPECT_EQ(parameter.GetValue().ToUtf8(), "kit/c.wav");
    EXPECT_GT(edits.count, before) << "the host hears of the user's choice";
    // c.wav is the last accepted file and so sits at the top of the range. It would not be last if
    // notes.txt were counted.
    EXPECT_DOUBLE_EQ(parameter.GetNormalized(), 1.0);
}

TEST_F(YFileParameterControlsTests, AHostStepAndTheCustomPathBoxShowInTheSelector) {
    Make(YFileParameter::kFileSelector, "kit/c.wav");
    int32_t flags = 0;
    Show(flags);
    // Plays the host's part: 0.0 stands for the first accepted file, kit/a.wav. The selector
    // follows through the event loop, hence the wait.
    EXPECT_TRUE(parameter.SetNormalizedChecked(0.0));
    host.Pump(2000, [&] { return SelectedFile() == "a.wav"; });
    EXPECT_EQ(SelectedFile(), "a.wav");

    // Switching to a custom path keeps the chosen file: the value becomes
    // absolute, and back relative.
    YCheckBox& box = Selector().GetCustomPathBox();
    // Half the height in both directions gives a point near the left end, whatever the control's
    // width: a box 20 high is clicked at (10, 10).
    ClickAt(box, {box.size.y / 2, box.size.y / 2});
    host.Pump(2000, [&] { return parameter.IsCustomPath(); });
    ASSERT_TRUE(parameter.IsCustomPath());
    EXPECT_EQ(parameter.GetValue(), YFile::CombinePath(files.Text(), T("kit/a.wav")));
    EXPECT_EQ(SelectedFile(), "a.wav");
    EXPECT_EQ(box.GetState(), 1);
    ClickAt(box, {box.size.y / 2, box.size.y / 2});
    host.Pump(2000, [&] { return !parameter.IsCustomPath(); });
    EXPECT_FALSE(parameter.IsCustomPath());
    EXPECT_EQ(parameter.GetValue().ToUtf8(), "kit/a.wav");
    EXPECT_EQ(SelectedFolder(), "kit");
}

TEST_F(YFileParameterControlsTests, DroppedPathsBecomeTheValue) {
    Make(YFileParameter::kFileSelector, "kit/b.wav");
    int32_t flags = 0;
    Show(flags);
    outside.WriteFile("far/x.wav", "x");
    const std::string base = files.Path();
    // An accepted path is expected relative to the base folder when custom is false and absolute
    // when it is true. For a refused drop value is not compared; the parameter must keep
    // "kit/b.wav".
    struct Case {
        std::string dropped;
        bool taken;
        std::string value;
        bool custom;
    } cases[] = {
        {base + "/loops/slow", true, "loops/slow", false},
        {base + "/kit/a.wav", true, "kit/a.wav", false},
        {outside.PathOf("far"), true, outside.PathOf("far"), true},
        // Above the base folder: a prefix of it counts as inside.
        {YFile::GetDirectory(files.Text()).ToUtf8(), true, "..", false},
        {base + "/missing", false, "", false},
        {base + "/kit/notes.txt", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dropped);
        // Every case starts from the same state, whatever folder or custom path the one before
        // left. UpdateLayout brings the selector in line with a value that was set directly.
        parameter.SetValue(T("kit/b.wav"));
        parameter.SetCustomPath(false);
        Selector().UpdateLayout();
        YStringArray dropped;
        dropped.Add(T(c.dropped));
        // Through the window, to the control under the pointer.
        host.MoveTo(kWidth / 2, kHeight / 3);
        host.Pump(100);
        EXPECT_EQ(root->DropFiles(dropped), c.taken);
        // Checked before the loop runs again: a dropped folder is itself the value at this point,
        // and the pump below lets the selector replace it with a file.
        EXPECT_EQ(parameter.GetValue().ToUtf8(), c.taken ? c.value : "kit/b.wav");
        EXPECT_EQ(parameter.IsCustomPath(), c.custom);
        host.Pump(200);
        if (c.dropped == base + "/loops/slow") {
            // The selector shows the folder; its change makes the folder's
            // first file the value.
            EXPECT_EQ(SelectedFolder(), "loops/slow");
            EXPECT_EQ(parameter.GetValue().ToUtf8(), "loops/slow/l.wav");
        }
        if (c.dropped == base + "/kit/a.wav") {
            EXPECT_EQ(SelectedFile(), "a.wav");
            EXPECT_EQ(parameter.GetValue().ToUtf8(), "kit/a.wav");
        }
    }
}

TEST_F(YFileParameterControlsTests, TheFavouritesMenuStoresJumpsToAndRemovesDirectories) {
    Make(YFileParameter::kFileSelector, "kit");
    int32_t flags = 0;
    Show(flags);
    const YString favourites = users.TextOf("favourites/FavoriteDirectories.xml");
    Selector().favouritesPath = favourites;
    // No file: only the action, no separator; choosing it creates the file.
    EXPECT_EQ(ChooseFavourite(kAction), (std::vector<std::string>{"10000"}));
    ASSERT_TRUE(YFile::Exists(favourites));

    // A hand-written entry in the text form, and the empty path.
    users.WriteFile("favourites/FavoriteDirectories.xml",
                    "<FavoriteDirectories><Dir Path=\"kit\" Global=\"0\"/><Dir>loops/slow</Dir>"
                    "<Dir Path=\"\"/><Dir Path=\"kit\"/></FavoriteDirectories>");
    host.MoveTo(40, 60);
    host.Pump(100);
    // Reads the display's root window instead of the host's capture, so the picture holds whatever
    // is on screen there, the menu included.
    const auto shoot = [&](YMenu& menu) {
        menu.RepaintNow();
        YBitmap shot;
        shot.Create(kWidth, kHeight);
        X11Window::ReadPixels(host.Display(), host.Display().Root(), 0, 0, kWidth, kHeight, shot.GetPixels());
        host.SaveScreenshot(shot, "FileParameterFavouritesMenu");
    };
    // The values follow the order in the file: 0 is kit, 1 loops/slow, 2 the empty path and 3 kit
    // again. Choosing 1 therefore jumps to loops/slow. The separator appears now that there are
    // entries above the action.
    EXPECT_EQ(ChooseFavourite(1, shoot), (std::vector<std::string>{"0", "1", "2", "3", "-", "10000"}));
    // The selector shows the folder; its change then takes the folder's
    // current file.
    EXPECT_EQ(SelectedFolder(), "loops/slow");
    EXPECT_EQ(parameter.GetValue().ToUtf8(), "loops/slow/l.wav");

    // The value twice among the favourites: only the later one goes.
    parameter.SetValue(T("kit"));
    Selector().UpdateLayout();
    // The action works as a toggle. Without a favourites file it stored the value; now kit is
    // stored as entries 0 and 3, so it removes entry 3.
    ChooseFavourite(kAction);
    // A fresh object loads the file, so the check covers what reached the disk.
    YFavouriteDirectories stored(favourites);
    stored.Load();
    std::vector<std::string> left;
    for (const auto& entry : stored.GetEntries()) left.push_back(entry.path.ToUtf8());
    EXPECT_EQ(left, (std::vector<std::string>{"kit", "loops/slow", ""}));

    // A dismissed menu changes nothing.
    const std::string file = users.ReadFile("favourites/FavoriteDirectories.xml");
    // No row has the value -7, so the chooser dismisses the menu.
    ChooseFavourite(-7);
    EXPECT_EQ(users.ReadFile("favourites/FavoriteDirectories.xml"), file);
    EXPECT_EQ(parameter.GetValue().ToUtf8(), "kit");
}

TEST_F(YFileParameterControlsTests, AFavouritesFileThatCannotBeWrittenShowsAnErrorBox) {
    Make(YFileParameter::kFileSelector, "kit");
    int32_t flags = 0;
    Show(flags);
    // The file's folder is a file: creating the favourite fails.
    users.WriteFile("blocker", "x");
    Selector().favouritesPath = users.TextOf("blocker/FavoriteDirectories.xml");
    std::string message;
    // Set up before the menu opens, because the box comes up while ChooseFavourite is still
    // running. The text is copied out before the close request, while the window still exists.
    YDialogTest::DialogDriver<YMessageWindow> box({[&](YMessageWindow& shown) {
        message = shown.GetMessageControl()->GetLabelRef()->GetText().ToUtf8();
        X11TestInput::RequestClose(host.Display(), YGUIBasics::InstalledWindowSystem()->GetHandle(shown));
    }});
    ChooseFavourite(kAction);
    EXPECT_FALSE(box.gaveUp) << "no error box within 8 s";
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(parameter.GetValue().ToUtf8(), "kit");
    EXPECT_EQ(users.ReadFile("blocker"), "x");
}

TEST_F(YFileParameterControlsTests, ThePathPanelTakesATypedPath) {
    Make(YFileParameter::kPathEdit, "kit/a.wav");
    int32_t flags = -1;
    YControl* control = Show(flags);
    auto* panel = dynamic_cast<YFileParameterPathPanel*>(control);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(flags, 2);
    YEdit& edit = panel->GetEdit();
    EXPECT_EQ(edit.GetText().ToUtf8(), "kit/a.wav");
    host.SaveScreenshot(host.Capture(), "FileParameterPathPanel");

    ClickAt(edit, {edit.size.x / 2, edit.size.y / 2});
    // The click may leave the caret anywhere in the text, so End comes first. Five backspaces then
    // cut "kit/a.wav" to "kit/", and typing "b.wav" completes the new path.
    host.Key(kEnd);
    for (int i = 0; i < 5; ++i) host.Key(kBackSpace);
    Type("b.wav");
    // The typed text is relative, yet the value becomes the absolute path, joined with the base
    // folder.
    host.Pump(2000, [&] { return parameter.GetValue() == YFile::CombinePath(files.Text(), T("kit/b.wav")); });
    EXPECT_EQ(parameter.GetValue(), YFile::CombinePath(files.Text(), T("kit/b.wav")));
    EXPECT_GT(edits.count, 0);
    // The edit keeps showing the path relative to the base folder.
    root->Relayout();
    EXPECT_EQ(edit.GetText().ToUtf8(), "kit/b.wav");

    // An absolute path stays absolute.
    edit.SetText(YString());
    ClickAt(edit, {edit.size.x / 2, edit.size.y / 2});
    Type("/tmp/x.wav");
    host.Pump(2000, [&] { return parameter.GetValue() == T("/tmp/x.wav"); });
    EXPECT_EQ(parameter.GetValue().ToUtf8(), "/tmp/x.wav");
}

TEST_F(YFileParameterControlsTests, AClientAreaEditFillsItsParentAndTakesTheText) {
    Make(YFileParameter::kTextEdit, "x + 1");
    parameter.SetClientArea(true);
    int32_t flags = -1;
    EXPECT_EQ(Show(flags), nullptr);
    EXPECT_EQ(flags, 0);
    auto* edit = dynamic_cast<YFileParameterEdit*>(GetFileParameterControl(parameter));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(root->clientLayoutControl, edit);
    EXPECT_EQ(edit->caption.ToUtf8(), "Smp");
    EXPECT_EQ(edit->GetText().ToUtf8(), "x + 1");
    // More than 280 of the window's 560 shows that the edit was stretched to its parent.
    EXPECT_GT(edit->size.x, kWidth / 2);

    ClickAt(*edit, {edit->size.x / 2, edit->size.y / 2});
    // Puts the caret behind "x + 1", so that the typed 2 gives "x + 12".
    host.Key(kEnd);
    Type("2");
    host.Pump(2000, [&] { return parameter.GetValue() == T("x + 12"); });
    EXPECT_EQ(parameter.GetValue().ToUtf8(), "x + 12");
    host.SaveScreenshot(host.Capture(), "FileParameterEdit");

    // A value set from elsewhere shows when its change arrives.
    parameter.SetValue(T("y"));
    parameter.PostChange();
    host.Pump(2000, [&] { return edit->GetText() == T("y"); });
    EXPECT_EQ(edit->GetText().ToUtf8(), "y");
}

TEST_F(YFileParameterControlsTests, AControlAndItsParameterMayGoInEitherOrder) {
    Make(YFileParameter::kTextEdit, "a");
    int32_t flags = 0;
    YControl* control = CreateFileParameterControl(parameter, *root, flags);
    ASSERT_NE(control, nullptr);
    delete control;
    EXPECT_EQ(GetFileParameterControl(parameter), nullptr);
    // Posted after the control is gone: delivering the change must not reach the deleted object,
    // and the pump gives it time to be delivered.
    parameter.PostChange();
    host.Pump(100);

    // Held on the heap so that it can be destroyed while its panel lives on. The panel must then
    // report a null parameter and still survive a layout and its own deletion.
    auto early = std::make_unique<YFileParameter>();
    YFileParameter::Setup(*early, nullptr, T("Other"), T("Oth"), YString(), T("b"), YFileParameter::kPathEdit,
                          nullptr);
    auto* panel = dynamic_cast<YFileParameterPathPanel*>(CreateFileParameterControl(*early, *root, flags));
    ASSERT_NE(panel, nullptr);
    early.reset();
    EXPECT_EQ(panel->GetParameter(), nullptr);
    root->Relayout();
    delete panel;
}

} // namespace YFileParameterControlsTestsDetail
