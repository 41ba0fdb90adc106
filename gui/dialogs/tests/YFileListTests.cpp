#include "gui/dialogs/YFileList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/YPNGImage.h"
#include "graphics/fileicons/YFileIconBitmaps.h"
#include "gui/controls/YButton.h"
#include "gui/core/YDialogServices.h"
#include "io/resources/YFileTypeFilter.h"
#include "runtime/YFile.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTemporaryFolder.h"

namespace YFileListTestsDetail {

// Answers questions as told and keeps what was asked and reported.
class RecordingDialogs : public YDialogServices {
public:
    RecordingDialogs() { previous = Install(this); }
    ~RecordingDialogs() override { Install(previous); }
    bool ShowQuestionBox(YControl&, const YString& text, int32_t defaultChoice) override {
        questions.push_back(text.ToUtf8());
        defaults.push_back(defaultChoice);
        return answer;
    }
    void ShowErrorBox(YControl&, const YString& text) override { errors.push_back(text.ToUtf8()); }
    bool answer = false;
    std::vector<std::string> questions, errors;
    std::vector<int32_t> defaults;
    YDialogServices* previous = nullptr;
};

// Answers the rename dialog with a fixed text, or cancels.
class RenamingList : public YFileList {
public:
    using YFileList::YFileList;
    bool AskNewName(const YString& title, YString& text) override {
        titles.push_back(title.ToUtf8());
        if (cancel) return false;
        text = YString::FromUtf8(typed.c_str());
        return true;
    }
    std::string typed;
    bool cancel = false;
    std::vector<std::string> titles;
};

class YFileListTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        window->Clear(YControlFlag::GrowToMinimal);
        list = new RenamingList(window, YString::Static("files"), false, false);
        list->Clear(YControlFlag::GrowToMinimal);
        list->size = {300, 200};
        window->OpenWindow(nullptr, YString::Static("W"), true, {100, 100}, {400, 300}, false);
        window->ShowWindow();
        window->Relayout();
    }
    void TearDown() override { delete window; }
    YString Dir() const { return YString::FromUtf8(folder.Path().c_str()); }
    std::vector<std::string> Labels() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list->Count(); ++i) out.push_back(list->GetEntry(i)->GetLabelText().ToUtf8());
        return out;
    }
    bool OnDisk(const char* name) const { return std::filesystem::exists(folder.PathOf(name)); }

    // Made before the GUI's user folders move the temporary folder.
    YTemporaryFolder folder;
    YRecordingGUIFixture gui;
    RecordingDialogs dialogs;
    YControl* window = nullptr;
    RenamingList* list = nullptr;
};

TEST_F(YFileListTests, ListsInNaturalOrderFilesBeforeDirectoriesAndLabelsBySingleExtension) {
    for (const char* name : {"2 kick.wav", "10 kick.wav", "1 Kick.wav", "notes.txt", "take.aif"})
        folder.WriteFile(name, "x");
    std::filesystem::create_directory(folder.PathOf("Drums"));
    std::filesystem::create_directory(folder.PathOf("amb"));
    YFileTypeFilterList one, two;
    one.Add(YString::Static("Wave"), YString::Static("wav"));
    two.Add(YString::Static("Audio"), YString::Static("wav;aif"));
    const struct {
        const YFileTypeFilterList* filters;
        bool directories;
        std::vector<std::string> labels;
    } cases[] = {
        {&one, false, {"1 Kick", "2 kick", "10 kick"}},
        {&two, false, {"1 Kick.wav", "2 kick.wav", "10 kick.wav", "take.aif"}},
        {nullptr, true, {"1 Kick.wav", "2 kick.wav", "10 kick.wav", "notes.txt", "take.aif", "amb", "Drums"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labels.size());
        auto* fresh = new YFileList(window, YString::Static("fresh"), c.directories, false);
        fresh->SetDirectory(Dir(), c.filters);
        std::vector<std::string> labels;
        for (int32_t i = 0; i < fresh->Count(); ++i)
            labels.push_back(fresh->GetEntry(i)->GetLabelText().ToUtf8());
        EXPECT_EQ(labels, c.labels);
        // Directory entries have no file name or path.
        fresh->SelectIndex(fresh->Count() - 1, false);
        EXPECT_EQ(fresh->GetSelectedFilePath().IsEmpty(), c.directories);
        delete fresh;
    }
    list->SetDirectory(Dir(), &one);
    list->SelectIndex(2, false);
    EXPECT_EQ(list->GetSelectedFileName().ToUtf8(), "10 kick.wav");
    EXPECT_EQ(list->GetSelectedFilePath().ToUtf8(), folder.PathOf("10 kick.wav"));
    // An icon list has rows at least 18 high.
    EXPECT_GE(YFileList(window, YString(), false, true).itemHeight, 18);
}

// Folders show the pictures GetFileIcon gives each of them (its own, or the
// nearest one above it), with the folders above looked at once for the
// listing; without icons no picture is looked for, and each folder shows
// the style's own icon.
TEST_F(YFileListTests, FoldersShowTheirPicturesOnlyWithIcons) {
    std::filesystem::create_directory(folder.PathOf("own"));
    for (const char* picture : {".directoryicon", "own/.directoryicon"}) {
        YBitmap bitmap(16, 16);
        SaveBitmapAsPNG(bitmap, YString::FromUtf8(folder.PathOf(picture).c_str()));
    }
    std::filesystem::create_directory(folder.PathOf("plain"));
    for (const bool icons : {false, true}) {
        SCOPED_TRACE(icons);
        auto* fresh = new YFileList(window, YString::Static("fresh"), true, icons);
        fresh->SetDirectory(Dir(), nullptr);
        int32_t folders = 0;
        for (int32_t i = 0; i < fresh->Count(); ++i) {
            const YFileListItem& entry = *fresh->GetEntry(i);
            if (!entry.IsDirectory()) continue;
            ++folders;
            const YString path = YFile::CombinePath(Dir(), entry.GetName());
            EXPECT_EQ(entry.GetFileIcon(), icons ? GetFileIcon(path) : nullptr) << entry.GetName().ToUtf8();
            EXPECT_NE(GetFileIcon(path), nullptr);
        }
        EXPECT_EQ(folders, 2);
        delete fresh;
    }
    EXPECT_NE(GetFileIcon(folder.TextOf("own")), GetFileIcon(folder.TextOf("plain")));
}

// Numbers inside names order by value, as the list's own example has it;
// a name is found exactly before one that only compares equal.
TEST_F(YFileListTests, NumbersInsideNamesOrderByValueAndNamesAreFoundExactly) {
    for (const char* name : {"file2", "file10", "File1", "take 9.wav", "take 10.wav", "v1.10", "v1.9",
                             "A.wav", "a.wav", "take02.aif"})
        folder.WriteFile(name, "x");
    list->SetDirectory(Dir(), nullptr);
    const std::vector<std::string> labels = Labels();
    const std::vector<std::pair<std::string, std::string>> before = {
        {"File1", "file2"}, {"file2", "file10"}, {"take 9.wav", "take 10.wav"}, {"v1.9", "v1.10"}};
    for (const auto& [first, second] : before) {
        const auto at = [&](const std::string& name) {
            return std::find(labels.begin(), labels.end(), name);
        };
        EXPECT_LT(at(first), at(second)) << first << " before " << second;
    }
    for (const char* name : {"a.wav", "A.wav"}) {
        const int32_t found = list->FindEntry(YString::FromUtf8(name));
        ASSERT_GE(found, 0) << name;
        EXPECT_EQ(list->GetEntry(found)->GetName().ToUtf8(), name);
    }
    // Without the exact name, one of the same value.
    const int32_t found = list->FindEntry(YString::Static("take2.aif"));
    ASSERT_GE(found, 0);
    EXPECT_EQ(list->GetEntry(found)->GetName().ToUtf8(), "take02.aif");
}

TEST_F(YFileListTests, RenameTrimsAppendsTheSingleExtensionAndRefusesUnsafeNames) {
    folder.WriteFile("a.wav", "x");
    folder.WriteFile("c.wav", "x");
    YFileTypeFilterList one;
    one.Add(YString::Static("Wave"), YString::Static("wav"));
    list->SetDirectory(Dir(), &one);
    list->SelectIndex(0, false);
    list->typed = "  b  ";
    list->OnRename();
    EXPECT_EQ(list->titles.back(), "Rename file \"a\" to");
    EXPECT_TRUE(OnDisk("b.wav"));
    EXPECT_FALSE(OnDisk("a.wav"));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(list->GetSelectedFileName().ToUtf8(), "b.wav");

    // Names that would leave the directory or make nested ones are refused
    // with a message, and nothing on disk changes.
    for (const char* bad : {"", "  ", ".", "..", "../up", "sub/b", "tab\tname"}) {
        SCOPED_TRACE(bad);
        list->typed = bad;
        dialogs.errors.clear();
        list->OnRename();
        ASSERT_EQ(dialogs.errors.size(), 1u);
        EXPECT_NE(dialogs.errors[0].find("cannot be a file name"), std::string::npos);
        EXPECT_TRUE(OnDisk("b.wav"));
    }
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("../up.wav")));
    // An existing name is not replaced; Cancel does nothing.
    list->typed = "c";
    dialogs.errors.clear();
    list->OnRename();
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(OnDisk("b.wav"));
    list->cancel = true;
    list->OnRename();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"b", "c"}));
}

// "Cafe" and "Café" are two names on the disk: the rename happens, and a
// fresh listing shows what the list showed.
TEST_F(YFileListTests, ARenameThatChangesOnlyAccentsRenamesOnTheDisk) {
    folder.WriteFile("Cafe.wav", "x");
    YFileTypeFilterList one;
    one.Add(YString::Static("Wave"), YString::Static("wav"));
    list->SetDirectory(Dir(), &one);
    list->SelectIndex(0, false);
    list->typed = "Caf\xC3\xA9";
    list->OnRename();
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_TRUE(OnDisk("Caf\xC3\xA9.wav"));
    EXPECT_FALSE(OnDisk("Cafe.wav"));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Caf\xC3\xA9"}));
    list->SetDirectory(Dir(), &one);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Caf\xC3\xA9"}));
}

TEST_F(YFileListTests, DeleteAsksWithNoAsTheDefaultAndTheKeyDoesTheSame) {
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) folder.WriteFile(name, "x");
    list->SetDirectory(Dir(), nullptr);
    ASSERT_EQ(Labels(), (std::vector<std::string>{"one.txt", "three.txt", "two.txt"}));
    list->SelectIndex(1, false);
    dialogs.answer = false;
    list->DeleteSelected();
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_NE(dialogs.questions[0].find("<cred>three.txt</cred>"), std::string::npos);
    EXPECT_EQ(dialogs.defaults[0], 1);
    EXPECT_TRUE(OnDisk("three.txt"));
    // Yes through the Delete key: the file goes, the selection keeps its
    // number and so falls on the next entry.
    dialogs.answer = true;
    YInputEvent key;
    key.Type = kKeyDown;
    key.KeyCode = 46;
    EXPECT_EQ(list->OnEvent(key), 1);
    EXPECT_FALSE(OnDisk("three.txt"));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"one.txt", "two.txt"}));
    EXPECT_EQ(list->GetSelectedFileName().ToUtf8(), "two.txt");
    // The list gets its Rename and Delete buttons, not tab stops.
    list->AddRenameDeleteButtons(nullptr, false);
    YButton* button = nullptr;
    for (int32_t i = 0; i < list->GetChildCount(); ++i)
        if (list->GetChild(i)->GetId().ToUtf8() == "delete")
            button = dynamic_cast<YButton*>(list->GetChild(i));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->Has(YControlFlag::TabStop));
    // A file gone behind the list's back gives an error box; the list stays.
    std::filesystem::remove(folder.PathOf("two.txt"));
    list->DeleteSelected();
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(list->Count(), 2);
}

// A name put into the question's markup shows as it is written.
TEST_F(YFileListTests, TheDeleteQuestionShowsTheNameAsItIs) {
    folder.WriteFile("Drums & Bass <1>.wav", "x");
    list->SetDirectory(Dir(), nullptr);
    list->SelectIndex(0, false);
    dialogs.answer = false;
    list->DeleteSelected();
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_NE(dialogs.questions[0].find("<cred>Drums &amp; Bass &lt;1&gt;.wav</cred>"), std::string::npos)
        << dialogs.questions[0];
}

} // namespace YFileListTestsDetail
