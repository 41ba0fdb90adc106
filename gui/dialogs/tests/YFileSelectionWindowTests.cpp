/*
 * Drives the file and folder selection windows against a real temporary folder and checks what
 * ends up in their fields, in the chosen path and on disk. The fixture builds the folder, the
 * filters and a caller control, and puts a recording dialog service in place so that questions get
 * a preset answer and messages can be counted. Tests open a window, call its handlers directly and
 * read modalResult, where 0 means still open and 1 means accepted. State tests pass a YXMLItem
 * from one window to the next, or fill one by hand to present values a window would not normally
 * store. Windows are locals of the test body, so they are gone before TearDown deletes the caller.
 */
#include "gui/dialogs/YFileSelectionWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/core/YDialogServices.h"
#include "gui/dialogs/YDirectoryTree.h"
#include "gui/dialogs/YFileList.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/dialogs/YPathSelectionWindow.h"
#include "io/resources/YFileTypeFilter.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YEvent.h"
#include "runtime/YFile.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTemporaryFolder.h"

namespace YFileSelectionWindowTestsDetail {

namespace fs = std::filesystem;

// Answers questions as told and keeps what was asked and shown.
class RecordingDialogs : public YDialogServices {
public:
    // Install hands back the service it replaces. It is kept so that the destructor can restore
    // it, and no later test reaches a destroyed recorder.
    RecordingDialogs() { previous = Install(this); }
    ~RecordingDialogs() override { Install(previous); }
    bool ShowQuestionBox(YControl&, const YString& text, int32_t defaultChoice) override {
        questions.push_back(text.ToUtf8());
        defaults.push_back(defaultChoice);
        // The same answer serves each question until a test changes it, so set it before the call
        // that asks.
        return answer;
    }
    void ShowInformationBox(YControl&, const YString& text, const YString&) override {
        informations.push_back(text.ToUtf8());
    }
    void ShowErrorBox(YControl&, const YString& text) override { errors.push_back(text.ToUtf8()); }
    // False stands for No, so a test that forgets to set it declines.
    bool answer = false;
    std::vector<std::string> questions, informations, errors;
    // Runs parallel to questions: defaults[i] is the default choice offered with questions[i].
    std::vector<int32_t> defaults;
    YDialogServices* previous = nullptr;
};

// root: Presets (a.XML, b.xml, notes.txt), Other
class YFileSelectionWindowTests : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder.PathOf("Presets"));
        fs::create_directories(folder.PathOf("Other"));
        // The upper-case extension tests matching that ignores case, and notes.txt is the file an
        // xml filter has to hide.
        for (const char* file : {"Presets/a.XML", "Presets/b.xml", "Presets/notes.txt"})
            folder.WriteFile(file, "x");
        xml.Add(YString::Static("XML files"), YString::Static("xml"));
        two.Add(YString::Static("XML files"), YString::Static("xml"));
        two.Add(YString::Static("Text files"), YString::Static("txt"));
        // One filter with two extensions, unlike two, which holds two filters of one extension
        // each. Only the latter has a single extension to append.
        both.Add(YString::Static("Both"), YString::Static("xml;txt"));
        caller = new YControl(gui.Context(), YString::Static("caller"));
        gui.OpenWindow(caller, {0, 0}, {300, 200});
    }
    void TearDown() override {
        // The caller goes first, while the GUI fixture still exists. The queue is global, so what
        // is still pending is run here and not during the next test.
        delete caller;
        YPendingEventQueue::Global().ExecuteAll();
    }
    // Mode 1 saves and has a file name field; mode 0 opens and has none. The root is the temporary
    // folder, so paths below it show up relative, such as "Presets".
    std::unique_ptr<YFileSelectionWindow> Open(const char* id, int32_t mode,
                                               const YFileTypeFilterList* filters) {
        auto window = OpenFileDialogWindow(*caller, YString::FromUtf8(id), mode, YString::Static("Files"),
                                           filters, Root(), 62);
        window->Relayout();
        return window;
    }
    YString Root() const { return folder.Text(); }
    static std::string PathField(YFileSelectionWindow& w) { return w.GetPathField().GetText().ToUtf8(); }
    // Needs a window in mode 1, as GetFileNameField returns null in mode 0. It replaces the whole
    // text of the field.
    static void Type(YFileSelectionWindow& w, const char* name) {
        w.GetFileNameField()->SetText(YString::FromUtf8(name));
    }

    // Declared first and so destroyed last: the folder outlives the GUI and the recorder. The
    // recorder in turn goes before the GUI it was used with.
    YTemporaryFolder folder;
    YRecordingGUIFixture gui;
    RecordingDialogs dialogs;
    YFileTypeFilterList xml, two, both;
    // Owned by the fixture through this raw pointer: created in SetUp, deleted in TearDown.
    YControl* caller = nullptr;
};

TEST_F(YFileSelectionWindowTests, TheWindowIsNamedForItsPurposeAndShowsTheFilterButtonOnlyForSeveralFilters) {
    auto single = Open("SaveSettings", 1, &xml);
    EXPECT_EQ(single->GetId().ToUtf8(), "File_SaveSettings");
    EXPECT_EQ(single->GetFilterButton(), nullptr);
    ASSERT_NE(single->GetFileNameField(), nullptr);
    auto several = Open("Export", 0, &two);
    ASSERT_NE(several->GetFilterButton(), nullptr);
    EXPECT_EQ(several->GetFileNameField(), nullptr);
    EXPECT_EQ(several->GetFilterText(0).ToUtf8(), "XML files (xml)");
    // An index past the two entries yields an empty text, not a failure.
    EXPECT_EQ(several->GetFilterText(5).ToUtf8(), "");
    YFileTypeFilterList plain;
    // A filter without extensions shows its bare name, with no empty brackets after it.
    plain.Add(YString::Static("Everything"), YString());
    plain.Add(YString::Static("Audio"), YString::Static("wav;aif"));
    auto named = Open("Plain", 0, &plain);
    EXPECT_EQ(named->GetFilterText(0).ToUtf8(), "Everything");
    // The extensions were entered as "wav;aif" but are expected as "aif;wav", so the label does
    // not keep the order of entry.
    EXPECT_EQ(named->GetFilterText(1).ToUtf8(), "Audio (aif;wav)");
}

TEST_F(YFileSelectionWindowTests, ThePathNameAndFolderFieldsOfferTheOnScreenKeyboard) {
    auto save = Open("Keys", 1, &xml);
    EXPECT_NE(save->GetPathField().GetKeyboardButton(), nullptr);
    ASSERT_NE(save->GetFileNameField(), nullptr);
    EXPECT_NE(save->GetFileNameField()->GetKeyboardButton(), nullptr);
    // The caller owns the selector.
    auto* folderField = new YPathSelector(caller, YString::Static("folder"), Root());
    EXPECT_NE(folderField->GetField().GetKeyboardButton(), nullptr);
}

// The single extension of the current filter is appended only when the
// name lacks it (in any case); two extensions never touch the name.
TEST_F(YFileSelectionWindowTests, SaveNamesGetTheSingleExtensionOnlyWhenItIsMissing) {
    struct Case {
        const YFileTypeFilterList* filters;
        int64_t filter;
        const char* typed;
        const char* name;
    };
    // With xml current, "a.txt" becomes "a.txt.xml", because only the filter's own extension
    // counts as present. "C.XML" already has it and keeps its spelling. An empty name stays empty,
    // so it cannot turn into a file called ".xml". The last two rows show that the current filter
    // decides, not the first one in the list.
    const Case cases[] = {
        {&xml, 0, "a", "a.xml"},
        {&xml, 0, "b.xml", "b.xml"},
        {&xml, 0, "C.XML", "C.XML"},
        {&xml, 0, "b.xml.xml", "b.xml.xml"},
        {&xml, 0, "", ""},
        {&xml, 0, "a.txt", "a.txt.xml"},
        {&both, 0, "a", "a"},
        {&two, 1, "notes", "notes.txt"},
        {&two, 0, "notes", "notes.xml"},
    };
    for (const Case& c : cases) {
        auto window = Open("Names", 1, c.filters);
        window->OnFilterChosen(c.filter);
        Type(*window, c.typed);
        EXPECT_EQ(window->GetFileName().ToUtf8(), c.name) << c.typed;
    }
}

TEST_F(YFileSelectionWindowTests, ChoosingAFileFillsTheNameWithoutTheFiltersExtension) {
    auto window = Open("Pick", 1, &xml);
    window->GoToPath(YString::Static("Presets"), false);
    EXPECT_EQ(PathField(*window), "Presets");
    window->SelectFileName(YString::Static("a.XML"), false);
    EXPECT_EQ(window->GetFileNameField()->GetText().ToUtf8(), "a");
    // The name is put together again from the field and the filter: "a" plus "xml" gives "a.xml",
    // so the upper-case spelling of the listed file is not carried over.
    EXPECT_EQ(window->GetFileName().ToUtf8(), "a.xml");
    // Linux names differ by accents alone: the field takes the chosen name
    // exactly, else Ok would save under the other name.
    folder.WriteFile("Presets/caf\u00e9.xml", "x");
    window->GoToPath(YString::Static("Presets"), false);
    // Puts a name in the field that differs from the next choice by the accent only. A comparison
    // that ignores accents would take the field as already right and leave "cafe" there.
    Type(*window, "cafe");
    window->SelectFileName(YString::FromUtf8("caf\u00e9.xml"), false);
    EXPECT_EQ(window->GetFileNameField()->GetText().ToUtf8(), "caf\u00e9");
    EXPECT_EQ(window->GetFileName().ToUtf8(), "caf\u00e9.xml");
    // Only the part from the last dot on is cut, and a name without a dot comes back unchanged.
    EXPECT_EQ(YFileSelectionWindow::RemoveExtension(YString::Static("x.tar.gz")).ToUtf8(), "x.tar");
    EXPECT_EQ(YFileSelectionWindow::RemoveExtension(YString::Static("plain")).ToUtf8(), "plain");
}

// Ok needs a file: a folder or nothing shows the message and keeps the
// window; an existing file in save mode is asked about with No as the
// default, and No keeps the window.
TEST_F(YFileSelectionWindowTests, OkClosesOnlyWithAFileAndAsksBeforeOverwriting) {
    auto open = Open("Load", 0, &xml);
    open->OnOk();
    EXPECT_EQ(open->modalResult, 0);
    // Stops the test when no message came, since the next line indexes the vector.
    ASSERT_EQ(dialogs.informations.size(), 1u);
    EXPECT_EQ(dialogs.informations[0], "You have to select a file.");
    open->GoToPath(YString::Static("Presets"), false);
    open->SelectFileName(YString::Static("b.xml"), false);
    open->OnOk();
    EXPECT_EQ(open->modalResult, 1);
    EXPECT_EQ(open->GetChosenPath(), YFile::CombinePath(folder.TextOf("Presets"), YString::Static("b.xml")));
    EXPECT_TRUE(dialogs.questions.empty()) << "opening never asks";

    auto save = Open("Save", 1, &xml);
    save->GoToPath(YString::Static("Presets"), false);
    // Ok works on the completed name: "b" becomes "b.xml", which exists in Presets and so triggers
    // the question.
    Type(*save, "b");
    dialogs.answer = false;
    save->OnOk();
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_NE(dialogs.questions[0].find(folder.PathOf("Presets/b.xml")), std::string::npos);
    EXPECT_EQ(dialogs.defaults[0], 1) << "No is the default";
    EXPECT_EQ(save->modalResult, 0);
    dialogs.answer = true;
    save->OnOk();
    EXPECT_EQ(save->modalResult, 1);
    Type(*save, "new");
    // The previous Ok left 1 here. Without the reset the last check would pass even if this Ok did
    // nothing.
    save->modalResult = 0;
    save->OnOk();
    // The two questions are those of the two earlier Oks for "b"; "new.xml" does not exist, so the
    // count stays.
    EXPECT_EQ(dialogs.questions.size(), 2u) << "a new name is not asked about";
    EXPECT_EQ(save->modalResult, 1);
}

// The whole machine's root row is no folder: a typed name there is refused
// instead of landing in the host's current directory.
TEST_F(YFileSelectionWindowTests, TheWholeMachinesRootRowTakesNoFileName) {
    // Opened directly because Open always passes the temporary folder as root. An empty root
    // stands for the whole machine.
    auto window = OpenFileDialogWindow(*caller, YString::Static("Anywhere"), 1, YString::Static("Save"), &xml,
                                       YString(), 62);
    window->Relayout();
    Type(*window, "mix");
    EXPECT_TRUE(window->GetChosenPath().IsEmpty());
    window->OnOk();
    EXPECT_EQ(window->modalResult, 0);
    ASSERT_EQ(dialogs.informations.size(), 1u);
    // There is no root folder to be relative to, so the full path is given. The typed "mix"
    // survives the change of folder and becomes "mix.xml" below it.
    window->GoToPath(folder.TextOf("Other"), false);
    window->OnOk();
    EXPECT_EQ(window->modalResult, 1);
    EXPECT_EQ(window->GetChosenPath(), folder.TextOf("Other/mix.xml"));
}

// A typed relative path is below the tree's root, not the host's current
// directory; an absolute one is taken as it is.
TEST_F(YFileSelectionWindowTests, TypedPathsResolveAgainstTheRoot) {
    auto window = Open("Typed", 0, &xml);
    window->GetPathField().SetText(YString::Static("Presets"));
    YControlRecord record{nullptr, &window->GetPathField(), nullptr};
    // Runs the commit handlers at once, as setting the text is only the first half of an entry.
    // The result can therefore be checked on the next line.
    window->GetPathField().commitEvent.ExecuteImmediately(record);
    EXPECT_EQ(PathField(*window), "Presets");
    window->GetPathField().SetText(folder.TextOf("Other"));
    window->GetPathField().commitEvent.ExecuteImmediately(record);
    // The absolute path was accepted and is then shown relative to the root, in the same form as a
    // typed relative one.
    EXPECT_EQ(PathField(*window), "Other");
}

// The state keeps path, name and filter per window id; a stored filter
// index outside the list (or no number) reads as the first filter.
TEST_F(YFileSelectionWindowTests, TheStateRestoresPathNameAndFilterAndClampsTheFilterIndex) {
    YXMLItem state(YString::Static("state"));
    {
        auto window = Open("Keep", 1, &two);
        // The filter is chosen before the file: with txt current, "notes.txt" fills the field as
        // "notes". Under the xml filter the extension would stay in the name.
        window->OnFilterChosen(1);
        window->GoToPath(YString::Static("Presets"), false);
        window->SelectFileName(YString::Static("notes.txt"), false);
        EXPECT_EQ(window->GetFileNameField()->GetText().ToUtf8(), "notes");
        ASSERT_TRUE(window->WriteWindowState(state));
    }
    auto again = Open("Keep", 1, &two);
    again->RestoreWindowState(state);
    EXPECT_EQ(again->GetFilterIndex(), 1);
    EXPECT_EQ(PathField(*again), "Presets");
    // Depends on two restored values together: the name "notes" and filter 1, which supplies
    // "txt".
    EXPECT_EQ(again->GetFileName().ToUtf8(), "notes.txt");

    // Too high, negative, no number, and too large for 32 bits. All of them fall back to 0 and not
    // to the nearest valid index: 7 gives 0, although the last filter is 1.
    for (const char* stored : {"7", "-3", "x", "99999999999999"}) {
        YXMLItem hostile(YString::Static("state"));
        YVariant v;
        v.SetText(YString::FromUtf8(stored));
        hostile.SetAttribute(YHashedString("filterindex"), v);
        auto window = Open("Hostile", 0, &two);
        window->RestoreWindowState(hostile);
        EXPECT_EQ(window->GetFilterIndex(), 0) << stored;
        // The button must follow the corrected index too, else it would name a filter that is not
        // in force.
        EXPECT_EQ(window->GetFilterButton()->GetLabelRef()->GetText().ToUtf8(), "XML files (xml)") << stored;
    }
}

// A remembered name comes back into "Filename" also when no listed file
// has it, and selects the file that has it.
TEST_F(YFileSelectionWindowTests, TheRememberedNameComesBackAlsoWhenNoListedFileHasIt) {
    struct Case {
        const char* what;
        const char* path;
        const char* name;
        // The expected field text: the name without the current filter's extension. "notes.txt"
        // keeps its ending because the filter is xml.
        const char* shown;
        bool listed;
    };
    for (const Case& c : {Case{"a listed file", "Presets", "b.xml", "b", true},
                          Case{"a file of another folder", "Other", "b.xml", "b", false},
                          Case{"a name typed and cancelled", "Presets", "draft.xml", "draft", false},
                          Case{"a file the filter hides", "Presets", "notes.txt", "notes.txt", false}}) {
        SCOPED_TRACE(c.what);
        YXMLItem state(YString::Static("state"));
        // Writes the attributes by hand, so that path and name can disagree, as with "b.xml"
        // remembered for the folder Other.
        for (const auto& [key, text] : {std::pair{"Path", c.path}, std::pair{"FileName", c.name}}) {
            YVariant v;
            v.SetText(YString::FromUtf8(text));
            state.SetAttribute(YHashedString(key), v);
        }
        auto window = Open("Remembered", 1, &xml);
        window->RestoreWindowState(state);
        EXPECT_EQ(PathField(*window), c.path);
        EXPECT_EQ(window->GetFileNameField()->GetText().ToUtf8(), c.shown);
        YFileList& list = window->GetSelector().GetList();
        const int32_t index = list.GetCurrentIndex();
        // The index is checked at both ends before GetEntry, because the list may have no current
        // entry when the name is not found.
        const bool selected = index >= 0 && index < list.Count() &&
                              list.GetEntry(index)->GetName() == YString::FromUtf8(c.name);
        EXPECT_EQ(selected, c.listed);
    }
}

// A name taken from a file, chosen or remembered, goes with the file when
// the window deletes it; a typed name stays.
TEST_F(YFileSelectionWindowTests, ANameTakenFromAFileGoesWhenTheFileIsDeleted) {
    // A third xml file, since the first part of the test deletes the other two and the restored
    // window needs one of its own.
    folder.WriteFile("Presets/c.xml", "x");
    YXMLItem state(YString::Static("state"));
    {
        auto window = Open("Gone", 1, &xml);
        window->GoToPath(YString::Static("Presets"), false);
        YFileList& list = window->GetSelector().GetList();
        // Answers yes to whatever is asked, so that the deletions go through.
        dialogs.answer = true;
        window->SelectFileName(YString::Static("b.xml"), false);
        ASSERT_EQ(window->GetFileNameField()->GetText().ToUtf8(), "b");
        list.DeleteSelected();
        ASSERT_FALSE(fs::exists(folder.PathOf("Presets/b.xml")));
        EXPECT_EQ(window->GetFileNameField()->GetText().ToUtf8(), "");

        window->SelectFileName(YString::Static("a.XML"), false);
        // Typing changes the field but leaves a.XML selected in the list, so DeleteSelected still
        // removes that file. The field no longer holds a name taken from it and is kept.
        Type(*window, "mine");
        list.DeleteSelected();
        ASSERT_FALSE(fs::exists(folder.PathOf("Presets/a.XML")));
        EXPECT_EQ(window->GetFileNameField()->GetText().ToUtf8(), "mine");

        window->SelectFileName(YString::Static("c.xml"), false);
        ASSERT_TRUE(window->WriteWindowState(state));
    }
    auto again = Open("Gone", 1, &xml);
    again->RestoreWindowState(state);
    ASSERT_EQ(again->GetFileNameField()->GetText().ToUtf8(), "c");
    dialogs.answer = true;
    // Works only if restoring also selected c.xml in the list. The name must then be tied to the
    // file just as if it had been chosen in this window.
    again->GetSelector().GetList().DeleteSelected();
    ASSERT_FALSE(fs::exists(folder.PathOf("Presets/c.xml")));
    EXPECT_EQ(again->GetFileNameField()->GetText().ToUtf8(), "");
}

TEST_F(YFileSelectionWindowTests, TheFolderWindowRemembersRootAndSelection) {
    YXMLItem state(YString::Static("state"));
    {
        auto window = OpenPathSelectionWindow(*caller, YString::Static("Import"),
                                              YString::Static("Select path"), Root(), true);
        EXPECT_EQ(window->GetId().ToUtf8(), "Directory_Import");
        // With nothing selected yet, the root itself is the chosen path.
        EXPECT_EQ(window->GetChosenPath(), Root());
        window->GetTree().SelectFullPath(folder.TextOf("Presets"), false);
        EXPECT_EQ(window->GetChosenPath(), folder.TextOf("Presets"));
        window->WriteWindowState(state);
    }
    auto again = OpenPathSelectionWindow(*caller, YString::Static("Import"), YString::Static("Select path"),
                                         Root(), true);
    again->RestoreWindowState(state);
    EXPECT_EQ(again->GetChosenPath(), folder.TextOf("Presets"));

    // A stored root elsewhere (a damaged state, or the caller's folder
    // moved) never takes the tree out of the caller's root; without a root
    // of the caller's it is taken.
    YXMLItem elsewhere(YString::Static("state"));
    YVariant root;
    // An existing folder outside the caller's root, so it is turned down for its place and not for
    // being absent.
    root.SetText(YString::Static("/"));
    elsewhere.SetAttribute(YHashedString("Root"), root);
    // With the caller's root given, the stored "/" is ignored and the choice stays at that root.
    // With an empty root the stored one applies and "/" is chosen.
    for (const bool given : {true, false}) {
        auto window =
            OpenPathSelectionWindow(*caller, YString::Static("Elsewhere"), YString::Static("Select path"),
                                    given ? Root() : YString(), true);
        window->RestoreWindowState(elsewhere);
        EXPECT_EQ(window->GetChosenPath(), given ? Root() : YString::Static("/")) << given;
    }
}

} // namespace YFileSelectionWindowTestsDetail
