/*
 * Checks, creates, renames and deletes real folders in a temporary directory through
 * YDirectoryOperations, then looks at the disk for the result. Refusals come as YException, and
 * MessageOf turns one into text so that a test can match part of its wording. Tests that touch the
 * user's folders first set up YScopedUserFolders over the temporary folder, which gives them a
 * home path they know. Each test builds its own folder, so their order does not matter.
 */
#include "gui/dialogs/YDirectoryOperations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/YException.h"
#include "runtime/YFile.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace YDirectoryOperationsTestsDetail {

// Gives an empty string when the call throws nothing, so a search for expected wording then fails.
// Only YException is caught; an exception of another type goes on to the test.
std::string MessageOf(auto&& call) {
    try {
        call();
    } catch (const YException& error) {
        return error.GetMessage().ToUtf8();
    }
    return {};
}

} // namespace YDirectoryOperationsTestsDetail

using namespace YDirectoryOperationsTestsDetail;

TEST(YDirectoryOperationsTests, CheckNameTrimsAndRefusesUnsafeNames) {
    struct Case {
        std::u16string typed;
        // Null means that the typed text must be refused.
        const char* name;
    };
    // Blanks are trimmed before the check, so " .. " is refused as "..", while three dots are an
    // ordinary name. The explicit lengths 3 and 2 keep the embedded and the trailing NUL; built
    // without them, both strings would end at "a" and test nothing.
    for (const Case& test : std::vector<Case>{{u"  Drums  ", "Drums"},
                                              {u"a.b", "a.b"},
                                              {u"...", "..."},
                                              {u"", nullptr},
                                              {u"   ", nullptr},
                                              {u".", nullptr},
                                              {u" .. ", nullptr},
                                              {u"a/b", nullptr},
                                              {u"/", nullptr},
                                              {std::u16string(u"a\0b", 3), nullptr},
                                              {std::u16string(u"a\0", 2), nullptr},
                                              {u"a\tb", nullptr},
                                              {u"a\x7f", nullptr}}) {
        const YString typed(test.typed);
        if (test.name) {
            EXPECT_EQ(YDirectoryOperations::CheckName(typed).ToUtf8(), test.name);
        } else {
            const std::string message = MessageOf([&] { YDirectoryOperations::CheckName(typed); });
            EXPECT_NE(message.find("cannot be a directory name"), std::string::npos) << typed.ToUtf8();
        }
    }
}

TEST(YDirectoryOperationsTests, CreateAndRenameStayInTheParent) {
    YTemporaryFolder folder;
    const YString root = folder.Text();
    // The result is the full path made from the trimmed name, not from the text as typed.
    EXPECT_EQ(YDirectoryOperations::Create(root, YString(" New ")).ToUtf8(), folder.PathOf("New"));
    EXPECT_TRUE(YFile::IsDirectory(folder.TextOf("New")));
    // An existing folder is no error.
    EXPECT_NO_THROW(YDirectoryOperations::Create(root, YString("New")));
    EXPECT_THROW(YDirectoryOperations::Create(root, YString("x/y")), YException);
    EXPECT_THROW(YDirectoryOperations::Create(root, YString("..")), YException);
    // The refusal of "x/y" comes before anything is made: not even its first part is left behind.
    EXPECT_FALSE(YFile::Exists(folder.TextOf("x")));

    // Gives the refused rename below an existing target.
    folder.MakeFolder("Other");
    EXPECT_EQ(YDirectoryOperations::Rename(folder.TextOf("New"), YString("Renamed")).ToUtf8(),
              folder.PathOf("Renamed"));
    EXPECT_TRUE(YFile::IsDirectory(folder.TextOf("Renamed")));
    // Never onto an existing folder, never out of the parent.
    EXPECT_THROW(YDirectoryOperations::Rename(folder.TextOf("Renamed"), YString("Other")), YException);
    EXPECT_THROW(YDirectoryOperations::Rename(folder.TextOf("Renamed"), YString("../Up")), YException);
    // Both refusals must leave the source folder under its old name.
    EXPECT_TRUE(YFile::IsDirectory(folder.TextOf("Renamed")));
    // The same name changes nothing.
    EXPECT_EQ(YDirectoryOperations::Rename(folder.TextOf("Other"), YString("Other")).ToUtf8(),
              folder.PathOf("Other"));
}

// One Yes on the wrong row must not empty a home folder: the tree's root,
// "/", mount points, the user's folders and everything above them are refused.
TEST(YDirectoryOperationsTests, DeleteRefusesRootsAndSystemFolders) {
    YTemporaryFolder folder;
    // Declared after the folder it is built on, so it is destroyed first.
    YScopedUserFolders user(folder);
    const YString home = YString::FromUtf8(user.Home());
    YFile::CreatePath(YFile::CombinePath(home, YString("Sessions/Takes")));
    struct Case {
        YString path;
        // The folder shown as the tree's root. Sessions is refused when it is that root itself and
        // allowed when the root is home, its parent. An empty root adds no refusal of its own, as
        // the last case shows.
        YString treeRoot;
        bool allowed;
    };
    const YString music = YFile::CombinePath(home, YString("Sessions"));
    // Home is listed a second time with a trailing slash, because another spelling of the path
    // must not get round the refusal.
    for (const Case& test :
         std::vector<Case>{{YString(), YString(), false},
                           {YString("/"), YString(), false},
                           {YString("/proc"), YString(), false},
                           {home, YString(), false},
                           {YString::FromUtf8(user.Home() + "/"), YString(), false},
                           {folder.Text(), YString(), false},
                           {YFile::GetDirectory(folder.Text()), YString(), false},
                           {YFile::GetSystemFolder(YFile::kDocumentsFolder), YString(), false},
                           {music, music, false},
                           {music, home, true},
                           {YFile::CombinePath(music, YString("Takes")), YString(), true}}) {
        EXPECT_EQ(YDirectoryOperations::CanDelete(test.path, test.treeRoot), test.allowed)
            << test.path.ToUtf8();
    }
    // Delete refuses by itself, with an exception, and does not rely on the caller having asked
    // CanDelete. The folder inside home must still be there afterwards.
    EXPECT_NE(MessageOf([&] { YDirectoryOperations::Delete(home, YString()); }).find("cannot be deleted"),
              std::string::npos);
    EXPECT_TRUE(YFile::IsDirectory(music));
}

// Delete removes read-only files and never follows a link out of the folder.
TEST(YDirectoryOperationsTests, DeleteRemovesReadOnlyFilesAndNoLinkTargets) {
    YTemporaryFolder folder;
    folder.WriteFile("keep/precious.txt", "keep");
    folder.WriteFile("gone/sub/locked.txt", "x");
    ASSERT_EQ(chmod(folder.PathOf("gone/sub/locked.txt").c_str(), 0444), 0);
    // The link sits inside the folder to be deleted and points at a sibling outside it. Deleting
    // must take away the link and leave precious.txt with its text.
    folder.MakeLink(folder.PathOf("keep"), "gone/link");
    YDirectoryOperations::Delete(folder.TextOf("gone"), folder.Text());
    EXPECT_FALSE(YFile::Exists(folder.TextOf("gone")));
    EXPECT_EQ(folder.ReadFile("keep/precious.txt"), "keep");
}

TEST(YDirectoryOperationsTests, QuickRootsAndDrives) {
    YTemporaryFolder folder;
    YScopedUserFolders user(folder);
    // Index 0 gives the empty path, which YDirectoryTree takes as the whole machine; index 1 is
    // home, and 5 is already out of range.
    EXPECT_TRUE(YDirectoryOperations::GetQuickRootPath(0).IsEmpty());
    EXPECT_EQ(YDirectoryOperations::GetQuickRootPath(1).ToUtf8(), user.Home());
    EXPECT_THROW(YDirectoryOperations::GetQuickRootPath(5), YException);
    YStringArray drives;
    YDirectoryOperations::GetDrives(drives);
    // An assertion, because the next line reads the first entry.
    ASSERT_GE(drives.Count(), 1);
    EXPECT_EQ(drives[0].ToUtf8(), "/");
}
