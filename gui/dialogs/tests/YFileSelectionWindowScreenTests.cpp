/*
 * Drives the file, folder and edit dialogs on an X server with pointer and key input and checks
 * what they leave on disk, in the calling controls and in the chosen path. The calls that open a
 * dialog block in its modal loop, so a test first hands a list of steps to a driver, then opens
 * the window, and the steps run while that loop is active. Steps alternate between waiting for a
 * state and acting on it, and copy what they see into locals that the test checks after the window
 * has closed. The fixture gives the tests a caller window, a small folder tree and a recorder for
 * error boxes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YRandom.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YMenu.h"
#include "gui/core/YDialogServices.h"
#include "gui/dialogs/YDirectoryOperations.h"
#include "gui/dialogs/YDirectoryTree.h"
#include "gui/dialogs/YEditorDialog.h"
#include "gui/dialogs/YFileList.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/dialogs/YPathEditPanel.h"
#include "gui/dialogs/YPathSelectionWindow.h"
#include "platform/X11TestInput.h"
#include "runtime/YFile.h"
#include "testing/YDialogTestSupport.h"
#include "testing/YTestDeadline.h"

namespace YFileSelectionWindowScreenTestsDetail {

using namespace YDialogTest;
namespace fs = std::filesystem;

// Takes a file whose first bytes are "RIFF"; anything else is refused as
// an audio reader refuses a damaged file.
class RiffTarget : public YAudioFileTarget {
public:
    // Reads exactly four bytes, so a file shorter than that sets the stream's fail state and is
    // refused too. "RIFF....WAVE" passes, while "damaged" yields "dama" and throws. The path is
    // stored last, so a refused file leaves the earlier value in place, which the audio test
    // relies on.
    void Load(const YString& path) override {
        std::ifstream in(path.ToUtf8(), std::ios::binary);
        char head[4] = {};
        in.read(head, 4);
        if (!in || std::string(head, 4) != "RIFF") ThrowYException(YString::Static("Unsupported file."));
        loaded = path.ToUtf8();
    }
    // Path of the last file that was accepted, empty until there is one.
    std::string loaded;
};

// Stands in for the installed dialog services while it lives, so an error box becomes an entry in
// a list and no extra window interrupts the steps of a driver.
class RecordingErrors : public YDialogServices {
public:
    // The initializer of previous runs before this body, so the value stored here is the one that
    // stays and that the destructor puts back.
    RecordingErrors() { previous = Install(this); }
    ~RecordingErrors() override { Install(previous); }
    void ShowErrorBox(YControl&, const YString& text) override { errors.push_back(text.ToUtf8()); }
    std::vector<std::string> errors;
    YDialogServices* previous = nullptr;
};

// Shared setup for the tests. Members are destroyed in reverse order, so the error recorder is
// uninstalled first, then the caller window goes, and the X connection it was made with goes last.
class YFileSelectionWindowScreenTests : public ::testing::Test {
protected:
    // A failed ASSERT here ends the setup, and the test body is then not run, so the tests can use
    // window and root without checking them.
    void SetUp() override {
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        window = std::make_unique<CallerWindow>(host, YPoint{300, 200});
        ASSERT_TRUE(window->Show());
        // The tree lies inside the temporary folder of the window's own GUI fixture, so the tests
        // don't touch folders of the real user.
        root = window->gui.folder.Path() + "/root";
        // The call makes missing parents too, so root itself comes into being here.
        fs::create_directories(root + "/samples");
        fs::create_directories(root + "/other");
        // The temporary streams close at the end of their statements, so the files are complete
        // before a window lists them. With a wav filter this folder lists two files, as notes.txt
        // drops out; the counts awaited below build on that.
        std::ofstream(root + "/samples/kick.wav", std::ios::binary) << "RIFF....WAVE";
        std::ofstream(root + "/samples/broken.wav", std::ios::binary) << "damaged";
        std::ofstream(root + "/samples/notes.txt", std::ios::binary) << "not listed";
    }
    YString Root() const { return YString::FromUtf8(root.c_str()); }
    // Presses at the middle of a rectangle of a control (control coordinates).
    void PointAt(YControl& control, const YRect& r) {
        YControl& w = *control.GetRoot();
        // The pointer is moved in screen coordinates: window position, plus the control's offset
        // in the window, plus the middle of the rectangle. Bounds are inclusive, hence the size
        // minus one at the callers. A 200 by 24 control at offset 10,10 in a window at 100,100 has
        // the rectangle 0,0,199,23 and is hit at 209,121.
        X11TestInput::MoveTo(host.Display(), host.Display().Root(),
                             w.position.x + control.totalPosition.x + (r.x1 + r.x2) / 2,
                             w.position.y + control.totalPosition.y + (r.y1 + r.y2) / 2);
        // Lets the window handle the motion before a press follows, so that the press meets the
        // control under the new position.
        host.Pump(30);
    }
    // Clicks wherever the pointer is, so PointAt has to come first. Nothing is pumped here, which
    // lets two calls in a row form a double click.
    void Press() {
        host.Button(1, true);
        host.Button(1, false);
    }
    // Sends one key per byte. For printable ASCII the X keysym equals the character code, so the
    // byte can be passed on as it is; a multi-byte UTF-8 character would arrive as several wrong
    // keys. The cast through unsigned char prevents sign extension.
    void TypeText(const char* text) {
        for (const char* c = text; *c; ++c) host.Key((unsigned long)(unsigned char)*c);
    }
    // Rows are looked up by name when they are needed, because the index depends on the sort order
    // and the filter of the listing.
    static int32_t RowOf(YFileList& list, const char* name) {
        return list.FindEntry(YString::FromUtf8(name));
    }

    YX11TestHost host{300, 200};
    std::unique_ptr<CallerWindow> window;
    std::string root;
    RecordingErrors errors;
};

// The audio window under its default caption and id: a path typed into the
// field with Return lists that folder, a double click on a file accepts it
// and loads it; a damaged file shows the error and gives false.
TEST_F(YFileSelectionWindowScreenTests, TypedPathAndDoubleClickLoadAnAudioFile) {
    using Driver = DialogDriver<YFileSelectionWindow>;
    // Pointer positions are computed from control sizes and offsets, so the steps wait for the
    // layout before they point at anything.
    const auto layout = [](YFileSelectionWindow& w) { return w.Has(YControlFlag::LaidOut); };
    const auto typePath = [&](YFileSelectionWindow& w) {
        host.Pump(150);
        YEdit& field = w.GetPathField();
        PointAt(field, {0, 0, field.size.x - 1, field.size.y - 1});
        Press();
        host.Pump(50);
        TypeText("samples");
        host.Key(kReturn);
    };
    // Two entries are kick.wav and broken.wav. The root holds no files of its own, so this count
    // shows that the samples folder is listed.
    const auto listed = [](YFileSelectionWindow& w) { return w.GetSelector().GetList().Count() == 2; };
    std::string caption, windowId, pathText;
    std::vector<std::string> labels;
    // Builds a step that records the window's texts and then double-clicks a row. The name is
    // captured by value because the parameter is gone when the step runs; the recorded strings are
    // captured by reference because they outlive the modal call.
    const auto doubleClick = [&](const char* name) {
        return [&, name](YFileSelectionWindow& w) {
            caption = w.GetCaptionLabel().GetText().ToUtf8();
            windowId = w.GetId().ToUtf8();
            pathText = w.GetPathField().GetText().ToUtf8();
            YFileList& list = w.GetSelector().GetList();
            host.Pump(100);
            // Taken in the first run only, so the second run, which clicks another file, does not
            // write a picture under the same name.
            if (std::string(name) == "kick.wav")
                host.SaveScreenshot(CaptureWindow(host, w), "FileSelectionWindow-open");
            // The rectangle comes from the list itself, so the click follows the row wherever
            // sorting or scrolling has put it.
            PointAt(list, list.GetItemRect(RowOf(list, name)));
            Press();
            Press();
        };
    };

    RiffTarget target;
    YString chosen;
    {
        // The driver must exist before the next line, because that call does not return until the
        // window has closed. The order of the steps matters: the double click needs the listing
        // that the typed path brings.
        Driver driver({Driver::WaitFor(layout), typePath, Driver::WaitFor(listed), doubleClick("kick.wav")});
        EXPECT_TRUE(LoadAudioFileWithDialog(*window->root, target, YString(), YString(), &chosen, Root()));
        EXPECT_FALSE(driver.gaveUp);
    }
    EXPECT_EQ(caption, "Load audio file");
    EXPECT_EQ(windowId, "File_LoadAudio");
    EXPECT_EQ(pathText, "samples");
    EXPECT_EQ(target.loaded, root + "/samples/kick.wav");
    EXPECT_EQ(chosen.ToUtf8(), root + "/samples/kick.wav");
    EXPECT_TRUE(errors.errors.empty());

    // The window reopens in the remembered folder.
    {
        // No path is typed this time. The wait for two files can be met only if the window comes
        // up in the samples folder by itself.
        Driver driver({Driver::WaitFor(layout), Driver::WaitFor(listed), doubleClick("broken.wav")});
        EXPECT_FALSE(LoadAudioFileWithDialog(*window->root, target, YString(), YString(), &chosen, Root()));
        EXPECT_FALSE(driver.gaveUp);
    }
    EXPECT_EQ(chosen.ToUtf8(), root + "/samples/broken.wav") << "the path is given before loading";
    EXPECT_EQ(target.loaded, root + "/samples/kick.wav") << "a damaged file changes nothing";
    ASSERT_EQ(errors.errors.size(), 1u);
    // The box names the file by its full path; the reader's own text, "Unsupported file.", does
    // not appear in it.
    EXPECT_EQ(errors.errors[0], "Error loading file \"" + root + "/samples/broken.wav\".");
}

// Save mode with two filters: the screenshot shows the name row and the
// Filter button; Cancel gives the empty path.
TEST_F(YFileSelectionWindowScreenTests, TheSaveWindowShowsItsNameRowAndFilterAndCancelGivesNothing) {
    using Driver = DialogDriver<YFileSelectionWindow>;
    YFileTypeFilterList filters;
    filters.Add(YString::Static("Audio files"), YString::Static("wav"));
    filters.Add(YString::Static("Text files"), YString::Static("txt"));
    // Starts as false, so the check after the dialog also fails when the step that sets it never
    // ran.
    bool hadFilter = false;
    // The last step waits for something that never becomes true. It keeps the driver occupied
    // after Escape, so that a window which stays open shows up as the driver giving up.
    Driver driver({Driver::WaitFor([](YFileSelectionWindow& w) { return w.Has(YControlFlag::LaidOut); }),
                   [&](YFileSelectionWindow& w) {
                       w.GoToPath(YString::Static("samples"), false);
                       hadFilter = w.GetFilterButton() && w.GetFileNameField();
                       host.Pump(150);
                       host.SaveScreenshot(CaptureWindow(host, w), "FileSelectionWindow-save");
                       host.Key(kEscape);
                   },
                   Driver::WaitFor([](YFileSelectionWindow&) { return false; })});
    EXPECT_TRUE(ShowNativeFileDialog(*window->root, true, YString::Static("Save"), &filters).IsEmpty());
    EXPECT_TRUE(hadFilter);
    EXPECT_FALSE(driver.gaveUp) << "Escape closes the window";
}

// The path selector opens the folder window at its field's folder; Ok
// writes the chosen folder relative to the root and posts one change,
// Cancel changes nothing.
TEST_F(YFileSelectionWindowScreenTests, ThePathSelectorWritesTheChosenFolderBelowItsRoot) {
    using Driver = DialogDriver<YPathSelectionWindow>;
    auto* selector = window->Place(new YPathSelector(window->root, YString::Static("Folder"), Root()),
                                   {10, 10}, {200, 24});
    window->root->Relayout();
    selector->SetText(YString::Static("samples"));
    int32_t changes = 0;
    struct Counter : YEventReceiver {
        int32_t* count;
        void On(YControlRecord*) { ++*count; }
    } counter;
    // Must be set before the handler is connected, since On follows the pointer without a check.
    counter.count = &changes;
    selector->controlEvents[YControl::kChangeEvent].ConnectHandler(&counter, &Counter::On);
    // Setting the text above may have posted a change of its own. Running the queue and then
    // zeroing the count leaves only what the dialog causes.
    YPendingEventQueue::Global().ExecuteAll();
    changes = 0;

    std::string shownAt, windowId;
    {
        Driver driver({Driver::WaitFor([](YPathSelectionWindow& w) { return w.Has(YControlFlag::LaidOut); }),
                       [&](YPathSelectionWindow& w) {
                           windowId = w.GetId().ToUtf8();
                           // Read before the selection moves, so it holds the folder the window
                           // opened at and not the one chosen next.
                           shownAt = w.GetChosenPath().ToUtf8();
                           w.GetTree().SelectFullPath(YString::FromUtf8((root + "/other").c_str()), false);
                           host.Pump(150);
                           host.SaveScreenshot(CaptureWindow(host, w), "PathSelectionWindow");
                           // Result 1 stands for Ok and 2 for Cancel in these windows, so closing
                           // with a result takes the same way out as the buttons without needing a
                           // click.
                           w.CloseWithResult(1);
                       }});
        selector->OnSelect();
        EXPECT_FALSE(driver.gaveUp);
    }
    // The change is posted and not delivered at once, so the count stays at zero until the queue
    // has run.
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(windowId, "Directory_Folder");
    EXPECT_EQ(shownAt, root + "/samples");
    // The chosen folder is the root plus "/other"; without the root and its separator, "other"
    // remains.
    EXPECT_EQ(selector->GetText().ToUtf8(), "other");
    EXPECT_EQ(changes, 1);

    changes = 0;
    {
        Driver driver({Driver::WaitFor([](YPathSelectionWindow& w) { return w.Has(YControlFlag::LaidOut); }),
                       [&](YPathSelectionWindow& w) {
                           // Selects a folder other than the field's before cancelling. If Cancel
                           // wrote the selection anyway, the text would no longer be "other".
                           w.GetTree().SelectFullPath(Root(), false);
                           w.CloseWithResult(2);
                       }});
        selector->OnSelect();
        EXPECT_FALSE(driver.gaveUp);
    }
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(selector->GetText().ToUtf8(), "other");
    EXPECT_EQ(changes, 0);
}

// Searches depth first, testing the control itself before its children, and gives the first match
// or null. Ids can repeat within a window, so the caller narrows the search by the control it
// starts from.
YControl* FindById(YControl& control, const char* id) {
    if (control.GetId().ToUtf8() == id) return &control;
    for (int32_t i = 0; i < control.GetChildCount(); ++i)
        if (YControl* found = FindById(*control.GetChild(i), id)) return found;
    return nullptr;
}

// Rename and Create ask in the edit dialog: the typed names reach the disk.
TEST_F(YFileSelectionWindowScreenTests, RenameAndCreateAskInTheEditDialog) {
    using Driver = DialogDriver<YControl>;
    YFileTypeFilterList wave;
    wave.Add(YString::Static("Wave files"), YString::Static("wav"));
    // Gives null while another window, such as the edit dialog, is the one handed to the step.
    // Waits that test it therefore also wait for the file window to be back.
    const auto files = [](YControl& w) { return dynamic_cast<YFileSelectionWindow*>(&w); };
    const auto dialog = [](YControl& w) { return dynamic_cast<YEditorDialog*>(&w) != nullptr; };
    // The list's and the tree's buttons share their ids: each is looked for
    // below its own control.
    const auto click = [&](bool inList, const char* id) {
        return [&, inList, id](YControl& w) {
            host.Pump(150);
            // The cast result is used unchecked, so a click step has to follow a wait that has
            // seen the file window.
            YFileSelector& selector = files(w)->GetSelector();
            YControl* button = inList ? FindById(selector.GetList(), id) : FindById(selector.GetTree(), id);
            // ASSERT returns from this step alone and not from the test, so later steps and checks
            // can still run after a failure.
            ASSERT_NE(button, nullptr) << id;
            PointAt(*button, {0, 0, button->size.x - 1, button->size.y - 1});
            Press();
        };
    };
    // The text is typed without clearing the dialog's field first. Getting snare.wav from "snare"
    // thus also shows that the old name is replaced by typing, and that the extension of the
    // single filter is added.
    const auto answer = [&](const char* text) {
        return [&, text](YControl&) {
            host.Pump(100);
            TypeText(text);
            host.Key(kReturn);
        };
    };
    // The waits after each answer look at the disk as well as at the window, so the next click
    // does not start before the rename or the new folder has taken effect. The folder is created
    // below samples because the steps went there first.
    Driver driver(
        {Driver::WaitFor([&](YControl& w) { return files(w) && w.Has(YControlFlag::LaidOut); }),
         [&](YControl& w) {
             files(w)->GoToPath(YString::Static("samples"), false);
             files(w)->SelectFileName(YString::Static("kick.wav"), false);
         },
         click(true, "rename"), Driver::WaitFor(dialog), answer("snare"),
         Driver::WaitFor([&](YControl& w) { return files(w) && fs::exists(root + "/samples/snare.wav"); }),
         click(false, "create"), Driver::WaitFor(dialog), answer("drums"),
         Driver::WaitFor([&](YControl& w) { return files(w) && fs::is_directory(root + "/samples/drums"); }),
         [](YControl& w) { w.CloseWithResult(2); }});
    // This local hides the fixture's member of the same name, which is why the caller window is
    // reached through this.
    auto window = OpenFileDialogWindow(*this->window->root, YString::Static("Rename"), 0,
                                       YString::Static("Files"), &wave, Root(), 62);
    EXPECT_EQ(window->ShowModal(), 2);
    // The directory's contents are gathered only for the failure message, which tells how far the
    // steps got and what was on disk by then.
    std::string listing;
    for (const auto& e : fs::directory_iterator(root + "/samples"))
        listing += e.path().filename().string() + " ";
    EXPECT_FALSE(driver.gaveUp) << "stopped at step " << driver.next << ": " << listing;
    // The old name has to be gone as well, which tells a rename from a copy.
    EXPECT_FALSE(fs::exists(root + "/samples/kick.wav"));
    EXPECT_TRUE(fs::exists(root + "/samples/snare.wav"));
    EXPECT_TRUE(fs::is_directory(root + "/samples/drums"));
    EXPECT_TRUE(errors.errors.empty());
}

// The Filter button's menu lists each filter; a choice re-lists and keeps
// the selected file when the new filter still shows it.
TEST_F(YFileSelectionWindowScreenTests, AFilterChosenFromTheMenuRelistsAndKeepsTheSelectedFile) {
    using Driver = DialogDriver<YControl>;
    YFileTypeFilterList filters;
    filters.Add(YString::Static("Wave files"), YString::Static("wav"));
    filters.Add(YString::Static("Waves and texts"), YString::Static("wav;txt"));
    // The menu is a window of its own, and its steps receive that one. The file window is
    // remembered here so that later steps can still reach it and recognise its return.
    YFileSelectionWindow* shown = nullptr;
    std::vector<std::string> rows;
    int32_t listedBefore = 0, listedAfter = 0;
    std::string selectedAfter, caption;
    Driver driver({Driver::WaitFor([](YControl& w) {
                       return dynamic_cast<YFileSelectionWindow*>(&w) && w.Has(YControlFlag::LaidOut);
                   }),
                   [&](YControl& w) {
                       shown = dynamic_cast<YFileSelectionWindow*>(&w);
                       shown->GoToPath(YString::Static("samples"), false);
                       shown->SelectFileName(YString::Static("kick.wav"), false);
                       listedBefore = shown->GetSelector().GetList().Count();
                       host.Pump(150);
                       YButton& filter = *shown->GetFilterButton();
                       PointAt(filter, {0, 0, filter.size.x - 1, filter.size.y - 1});
                       Press();
                   },
                   Driver::WaitFor(
                       [](YControl& w) { return dynamic_cast<YMenu*>(&w) && w.Has(YControlFlag::LaidOut); }),
                   [&](YControl& w) {
                       auto& menu = dynamic_cast<YMenu&>(w);
                       host.Pump(150);
                       host.SaveScreenshot(CaptureWindow(host, *shown), "FileSelectionWindow-filtermenu");
                       // Rows count from zero, so 1 is the second filter, the one that takes both
                       // wav and txt.
                       PointAt(menu, menu.GetItemRect(1));
                       Press();
                   },
                   Driver::WaitFor([&](YControl& w) { return &w == shown && shown->GetFilterIndex() == 1; }),
                   [&](YControl& w) {
                       // Read only after the wait has seen filter 1 in force. The two wav files
                       // and notes.txt make three.
                       listedAfter = shown->GetSelector().GetList().Count();
                       selectedAfter = shown->GetSelector().GetList().GetSelectedFileName().ToUtf8();
                       caption = shown->GetFilterButton()->GetLabelRef()->GetText().ToUtf8();
                       w.CloseWithResult(2);
                   }});
    auto window = OpenFileDialogWindow(*this->window->root, YString::Static("Filters"), 0,
                                       YString::Static("Files"), &filters, Root(), 62);
    window->ShowModal();
    EXPECT_FALSE(driver.gaveUp) << "stopped at step " << driver.next;
    EXPECT_EQ(listedBefore, 2);
    EXPECT_EQ(listedAfter, 3);
    EXPECT_EQ(selectedAfter, "kick.wav");
    // The button lists the extensions in a different order from the one they were added in:
    // "wav;txt" is shown as "txt;wav".
    EXPECT_EQ(caption, "Waves and texts (txt;wav)");
}

// A file dropped by another program's XDND drag over the list selects its
// folder and the file; the name is percent-decoded.
TEST_F(YFileSelectionWindowScreenTests, ADroppedFileSelectsItsFolderAndTheFile) {
    using Driver = DialogDriver<YFileSelectionWindow>;
    // The file exists before the window opens, and its name has a space so that decoding "%20"
    // makes a visible difference.
    std::ofstream(root + "/other/my kick.wav", std::ios::binary) << "RIFF";
    std::string folderShown, fileShown, pathField;
    bool finished = false, succeeded = false;
    Driver driver({Driver::WaitFor([](YFileSelectionWindow& w) { return w.Has(YControlFlag::LaidOut); }),
                   [&](YFileSelectionWindow& w) {
                       host.Pump(150);
                       // The drop lands where the pointer is: over the list.
                       YFileList& list = w.GetSelector().GetList();
                       PointAt(list, {0, 0, list.size.x - 1, list.size.y - 1});
                       X11TestDragSource source;
                       ASSERT_TRUE(source.IsReady());
                       source.Begin(YGUIBasics::InstalledWindowSystem()->GetHandle(w),
                                    w.position.x + list.totalPosition.x + list.size.x / 2,
                                    w.position.y + list.totalPosition.y + list.size.y / 2,
                                    "file://" + root + "/other/my%20kick.wav\r\n", true);
                       // Source and target share this thread, so the loop serves both in turn;
                       // neither could answer the other's messages if one of them were waited for
                       // alone. The deadline ends the loop when no acceptance comes, and the
                       // checks after the window then report it.
                       for (const YTestDeadline deadline(5); !source.accepted && !deadline.Passed();) {
                           host.Pump(10);
                           source.Pump();
                       }
                       source.Drop();
                       for (const YTestDeadline deadline(5); !source.finished && !deadline.Passed();) {
                           host.Pump(10);
                           source.Pump();
                       }
                       // The drag source is destroyed when this step ends, so its outcome is
                       // copied out for the checks that follow the modal loop.
                       finished = source.finished;
                       succeeded = source.succeeded;
                       host.Pump(50);
                       YDirectoryTree& tree = w.GetSelector().GetTree();
                       folderShown = tree.GetRelativePath(tree.GetCurrentNode()).ToUtf8();
                       fileShown = list.GetSelectedFileName().ToUtf8();
                       pathField = w.GetPathField().GetText().ToUtf8();
                       w.CloseWithResult(2);
                   }});
    auto window = OpenFileDialogWindow(*this->window->root, YString::Static("Drops"), 0,
                                       YString::Static("Files"), nullptr, Root(), 62);
    window->ShowModal();
    EXPECT_FALSE(driver.gaveUp);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(folderShown, "other");
    EXPECT_EQ(fileShown, "my kick.wav");
    EXPECT_EQ(pathField, "other");
}

// A window of the whole machine with the stepping buttons: a quick root
// re-roots the tree and lists that folder (the root is kept under the
// window's id), and Previous, Random (seeded) and Next pick a file of the
// list and accept it, stopping at the ends.
TEST_F(YFileSelectionWindowScreenTests, QuickRootsAndTheSteppingButtonsPickAndAcceptAFile) {
    using Driver = DialogDriver<YFileSelectionWindow>;
    const std::string home = window->gui.users.Home();
    // Created out of order on purpose: by natural order they list as 1, 2, 10, where plain text
    // order would put "take 10" before "take 2".
    for (const char* name : {"take 10.wav", "take 2.wav", "take 1.wav"})
        std::ofstream(home + "/" + name, std::ios::binary) << "RIFF";
    const auto laidOut = [](YFileSelectionWindow& w) { return w.Has(YControlFlag::LaidOut); };
    const auto click = [&](const char* id) {
        return [&, id](YFileSelectionWindow& w) {
            host.Pump(100);
            YControl* button = FindById(w, id);
            ASSERT_NE(button, nullptr) << id;
            PointAt(*button, {0, 0, button->size.x - 1, button->size.y - 1});
            Press();
        };
    };
    // The tree rooted at path and its list holding that many files.
    const auto rootIs = [](const std::string& path, int32_t files) {
        return [path, files](YFileSelectionWindow& w) {
            YDirectoryTree& tree = w.GetSelector().GetTree();
            YFileList& list = w.GetSelector().GetList();
            int32_t listed = 0;
            // Home also holds folders, such as Documents, so directories are left out of the
            // count.
            for (int32_t i = 0; i < list.Count(); ++i) listed += list.GetEntry(i)->IsDirectory() ? 0 : 1;
            // Both conditions are needed: a re-rooted tree alone would not show that the list
            // holds the new folder's files, and the next click works on that list.
            return tree.GetItemPath(tree.GetRootNode()).ToUtf8() == path && listed == files;
        };
    };
    constexpr uint16_t kFlags = 62 | YFileSelector::kStepButtons;
    // Opens the window, runs the steps and gives the accepted file's name
    // (empty when the window was not accepted).
    const auto run = [&](std::vector<Driver::Step> steps) {
        Driver driver(std::move(steps));
        auto w = OpenFileDialogWindow(*window->root, YString::Static("Steps"), 0, YString::Static("Files"),
                                      &GetAudioFileFilterList(), YString(), kFlags);
        const int32_t result = w->ShowModal();
        EXPECT_FALSE(driver.gaveUp);
        const std::string chosen = w->GetChosenPath().ToUtf8();
        // The rfind from position 0 is a test for a prefix. With home "/home/u", the path
        // "/home/u/take 2.wav" gives "take 2.wav". An accepted path outside home gives the empty
        // string too.
        return result == 1 && chosen.rfind(home + "/", 0) == 0 ? chosen.substr(home.size() + 1)
                                                               : std::string();
    };

    const std::string documents = YDirectoryOperations::GetQuickRootPath(3).ToUtf8();
    // Stops the test before it creates a folder or file anywhere but below the test's own home.
    ASSERT_EQ(documents.rfind(home + "/", 0), 0u);
    fs::create_directories(documents);
    std::ofstream(documents + "/score.wav", std::ios::binary) << "RIFF";
    // The start values differ from the expected ones, so a step that never ran cannot pass for a
    // correct result.
    std::string pathField = "unset";
    int32_t current = -1;
    EXPECT_EQ(run({Driver::WaitFor(laidOut),
                   [&](YFileSelectionWindow& w) {
                       const YStringArray& roots = w.GetSelector().GetTree().GetQuickRootPaths();
                       // The count is asserted before the array is indexed.
                       ASSERT_EQ(roots.Count(), 5);
                       EXPECT_EQ(roots[1].ToUtf8(), home);
                   },
                   click("Documents"), Driver::WaitFor(rootIs(documents, 1)), click("Home"),
                   Driver::WaitFor(rootIs(home, 3)),
                   [&](YFileSelectionWindow& w) {
                       pathField = w.GetPathField().GetText().ToUtf8();
                       current = w.GetSelector().GetList().GetCurrentIndex();
                       host.Pump(200);
                       host.SaveScreenshot(CaptureWindow(host, w), "FileSelectionWindow-quickroots");
                   },
                   click("Next")}),
              "take 2.wav")
        << "a new listing starts on its first file (natural order, files first)";
    EXPECT_EQ(current, 0);
    EXPECT_EQ(pathField, "") << "the new root itself is shown";
    // The root came back with the window; each run starts at the file it
    // accepted.
    EXPECT_EQ(run({Driver::WaitFor(laidOut), Driver::WaitFor(rootIs(home, 3)), click("Next")}),
              "take 10.wav");
    EXPECT_EQ(run({Driver::WaitFor(laidOut), Driver::WaitFor(rootIs(home, 3)), click("Next")}), "take 10.wav")
        << "Next stays on the last entry";
    // These runs depend on their order, since each takes up the file accepted before it: from take
    // 10 back to take 2, then to take 1, where it stays.
    EXPECT_EQ(run({Driver::WaitFor(laidOut), Driver::WaitFor(rootIs(home, 3)), click("Previous")}),
              "take 2.wav");
    EXPECT_EQ(run({Driver::WaitFor(laidOut), Driver::WaitFor(rootIs(home, 3)), click("Previous")}),
              "take 1.wav");
    EXPECT_EQ(run({Driver::WaitFor(laidOut), Driver::WaitFor(rootIs(home, 3)), click("Previous")}),
              "take 1.wav")
        << "Previous stays on the first entry";
    // Random: a seed whose pick is one of the three files (listed before
    // the folders).
    const char* names[] = {"take 1.wav", "take 2.wav", "take 10.wav"};
    uint32_t pick = 0;
    const std::string picked = run({Driver::WaitFor(laidOut), Driver::WaitFor(rootIs(home, 3)),
                                    [&](YFileSelectionWindow& w) {
                                        const uint32_t n = uint32_t(w.GetSelector().GetList().Count());
                                        // Tries seeds on a throwaway generator until the first
                                        // draw lands on a file. With five rows, a draw of 14 gives
                                        // row 4, a folder, and is skipped; a draw of 11 gives row
                                        // 1, take 2.wav. The prediction holds as long as the
                                        // button takes the first draw after seeding and reduces it
                                        // by the same row count.
                                        for (uint64_t seed = 1;; ++seed) {
                                            YRandom copy;
                                            copy.Seed(seed);
                                            pick = copy.NextRaw() % n;
                                            if (pick >= 3) continue;
                                            GlobalRandom.Seed(seed);
                                            break;
                                        }
                                    },
                                    click("Random")});
    EXPECT_EQ(picked, names[pick]);
    // Back to the whole machine: the quick root "Root".
    EXPECT_EQ(run({Driver::WaitFor(laidOut), click("Root"), Driver::WaitFor([](YFileSelectionWindow& w) {
                       // Cancelling gives the empty result whatever the tree shows, so it is this
                       // wait, through the driver's gaveUp flag, that checks the new root.
                       YDirectoryTree& tree = w.GetSelector().GetTree();
                       return tree.GetItemPath(tree.GetRootNode()).IsEmpty();
                   }),
                   [](YFileSelectionWindow& w) { w.CloseWithResult(2); }}),
              "");
}

// The path panel's "select" button chooses a file in the file window rooted
// at the panel's base folder: the edit takes it relative to that folder and
// the panel posts its change; Cancel changes nothing.
TEST_F(YFileSelectionWindowScreenTests, ThePathPanelsSelectButtonWritesTheChosenFile) {
    using Driver = DialogDriver<YFileSelectionWindow>;
    auto* panel = window->Place(new YPathEditPanel(window->root, YString::Static("panel"), Root()), {10, 10},
                                {280, 24});
    window->root->Relayout();
    host.Pump(100);
    int32_t changes = 0;
    struct Counter : YEventReceiver {
        int32_t* count = nullptr;
        void OnChange(YControlRecord*) { ++*count; }
    } counter;
    counter.count = &changes;
    // Connected before the edit's text is set, and the count is not reset afterwards. The single
    // change expected below therefore also means that setting the text counted none.
    panel->controlEvents[YControl::kChangeEvent].ConnectHandler(&counter, &Counter::OnChange);
    // A name that differs only by an accent is another file: the chosen
    // one replaces it.
    panel->GetEdit().SetText(YString::FromUtf8("samples/k\u00edck.wav"));
    std::string windowId, shownRoot;
    // The button's click runs the window's modal loop.
    const auto pressSelect = [&] { panel->GetSelectButton().Click(); };
    {
        Driver driver({Driver::WaitFor([](YFileSelectionWindow& w) { return w.Has(YControlFlag::LaidOut); }),
                       [&](YFileSelectionWindow& w) {
                           windowId = w.GetId().ToUtf8();
                           YDirectoryTree& tree = w.GetSelector().GetTree();
                           shownRoot = tree.GetItemPath(tree.GetRootNode()).ToUtf8();
                           w.GoToPath(YString::Static("samples"), false);
                           YFileList& list = w.GetSelector().GetList();
                           list.SelectIndex(RowOf(list, "kick.wav"), false);
                           w.OnOk();
                       }});
        pressSelect();
        // Returns once all steps have run and the window is gone, so that neither the driver nor
        // the checks meet a window that is still closing. The first argument bounds the wait.
        host.Pump(10000,
                  [&] { return driver.next == driver.steps.size() && !ShownWindow<YFileSelectionWindow>(); });
        EXPECT_FALSE(driver.gaveUp);
    }
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(windowId, "File_PathEdit");
    EXPECT_EQ(shownRoot, root);
    EXPECT_EQ(panel->GetEdit().GetText().ToUtf8(), "samples/kick.wav");
    EXPECT_EQ(changes, 1);
    {
        Driver driver({Driver::WaitFor([](YFileSelectionWindow& w) { return w.Has(YControlFlag::LaidOut); }),
                       [](YFileSelectionWindow& w) { w.CloseWithResult(2); }});
        pressSelect();
        host.Pump(10000,
                  [&] { return driver.next == driver.steps.size() && !ShownWindow<YFileSelectionWindow>(); });
        EXPECT_FALSE(driver.gaveUp);
    }
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(panel->GetEdit().GetText().ToUtf8(), "samples/kick.wav");
    EXPECT_EQ(changes, 1) << "Cancel changes nothing";
}

// A window without a root folder takes an absolute path typed into its path
// field with Return, as a direct GoToPath does.
TEST_F(YFileSelectionWindowScreenTests, AnAbsolutePathTypedWithoutARootListsThatFolder) {
    using Driver = DialogDriver<YFileSelectionWindow>;
    const std::string target = root + "/samples";
    std::string shown = "unset";
    // Looks at the folder the tree has selected and not at the field, which would show the typed
    // text even if nothing had been opened.
    const auto listed = [&](YFileSelectionWindow& w) {
        YDirectoryTree& tree = w.GetSelector().GetTree();
        return tree.GetSelectedPath(tree.GetCurrentNode()).ToUtf8() == target;
    };
    Driver driver({Driver::WaitFor([](YFileSelectionWindow& w) { return w.Has(YControlFlag::LaidOut); }),
                   [&](YFileSelectionWindow& w) {
                       host.Pump(150);
                       YEdit& field = w.GetPathField();
                       PointAt(field, {0, 0, field.size.x - 1, field.size.y - 1});
                       Press();
                       host.Pump(50);
                       // The field's old text goes first.
                       constexpr unsigned long kEnd = 0xff57, kBackSpace = 0xff08;
                       // BackSpace deletes to the left, so the caret has to be at the end first.
                       // The loop takes the length once, before the text shrinks: four characters
                       // get four BackSpaces.
                       host.Key(kEnd);
                       for (int32_t i = field.GetText().Length(); i > 0; --i) host.Key(kBackSpace);
                       TypeText(target.c_str());
                       host.Key(kReturn);
                   },
                   Driver::WaitFor(listed),
                   [&](YFileSelectionWindow& w) {
                       shown = w.GetPathField().GetText().ToUtf8();
                       w.CloseWithResult(2);
                   }});
    auto w = OpenFileDialogWindow(*window->root, YString::Static("NoRoot"), 0, YString::Static("Files"),
                                  &GetAudioFileFilterList(), YString(), 62);
    w->ShowModal();
    EXPECT_FALSE(driver.gaveUp) << "the typed path was not opened";
    EXPECT_EQ(shown, target);
}

// The native dialog's stand-in treats the filter's extension as a default:
// "shot" comes back as "shot.png" (the path its overwrite question asks
// about), while "shot.jpg" must not come back as "shot.jpg.png". The file
// window itself appends the filter's extension to any other one.
TEST_F(YFileSelectionWindowScreenTests, TheNativeSaveDialogGivesTheExtensionOnlyToANameWithout) {
    using Driver = DialogDriver<YFileSelectionWindow>;
    YFileTypeFilterList filters;
    filters.Add(YString::Static("PNG files"), YString::Static("png"));
    // None of the names typed below exists in this folder, so no question about overwriting comes
    // between the steps.
    const std::string folder = root + "/samples";
    // Makes a new driver for each window with the same steps. The typed name is captured by value,
    // as the parameter ends with this call, and the returned driver is built directly in the
    // caller's variable.
    const auto save = [&](const char* typed) {
        return Driver({Driver::WaitFor([](YFileSelectionWindow& w) { return w.Has(YControlFlag::LaidOut); }),
                       [&, typed](YFileSelectionWindow& w) {
                           w.GoToPath(YString::FromUtf8(folder.c_str()), false);
                           ASSERT_NE(w.GetFileNameField(), nullptr);
                           w.GetFileNameField()->SetText(YString::FromUtf8(typed));
                           w.OnOk();
                       },
                       Driver::WaitFor([](YFileSelectionWindow&) { return false; })});
    };
    struct Case {
        const char* typed;
        const char* native;
        const char* window;
    };
    // The three cases are no extension, a foreign one, and the filter's own in capitals. Only the
    // foreign one tells the two dialogs apart: "shot.jpg" stays as it is in the first and becomes
    // "shot.jpg.png" in the second. "shot.PNG" gets nothing added, so case does not count in the
    // comparison.
    for (const Case& c : {Case{"shot", "shot.png", "shot.png"}, Case{"shot.jpg", "shot.jpg", "shot.jpg.png"},
                          Case{"shot.PNG", "shot.PNG", "shot.PNG"}}) {
        {
            // The inner block ends this driver's life before the second one is made, so two
            // drivers never act on the same window.
            Driver driver = save(c.typed);
            EXPECT_EQ(ShowNativeFileDialog(*window->root, true, YString::Static("Save screenshot"), &filters)
                          .ToUtf8(),
                      folder + "/" + c.native);
            EXPECT_FALSE(driver.gaveUp) << c.typed;
        }
        Driver driver = save(c.typed);
        // Opened with 1 where the other tests pass 0; the step relies on this for the file name
        // field that it asserts.
        auto w = OpenFileDialogWindow(*window->root, YString::Static("Shots"), 1, YString::Static("Save"),
                                      &filters, YString(), 62);
        EXPECT_EQ(w->ShowModal(), 1) << c.typed;
        EXPECT_EQ(w->GetChosenPath().ToUtf8(), folder + "/" + c.window);
        EXPECT_FALSE(driver.gaveUp) << c.typed;
    }
}

} // namespace YFileSelectionWindowScreenTestsDetail
