/*
 * Checks the file functions of YFile and the directory listing of YFileFinder against real files.
 * Apart from the hidden-name test, the tests build a small tree in a YTemporaryFolder, make the
 * call and then compare the returned list, the error text or what is left on disk. The helpers at
 * the top turn results into standard strings, vectors and pairs, which can be compared whole.
 * Symbolic links that lead outside the tree or back into it recur in the tests, because listing,
 * walking, deleting and copying must treat a link as an entry and not follow it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/YDateTime.h"
#include "core/YException.h"
#include "runtime/YFile.h"
#include "runtime/YFileFinder.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace YFileTestsDetail {

// Keeps the order of the array, so a comparison with the result checks the sorting as well as the
// contents.
std::vector<std::string> ListedTexts(const YStringArray& array) {
    std::vector<std::string> texts;
    for (const YString& text : array) texts.push_back(text.ToUtf8());
    return texts;
}

// The message and code of what body throws; empty when it throws nothing.
template <typename Body> std::pair<std::string, int32_t> ThrownBy(Body&& body) {
    try {
        body();
    } catch (const YException& e) {
        // Only a YException is turned into a pair; anything else that body throws leaves this
        // function and fails the test.
        return {e.GetMessage().ToUtf8(), e.GetCode()};
    }
    // Gives an empty text and code 0. The code alone does not show that nothing was thrown, since
    // deleting a missing file throws with code 0 too; look at the message.
    return {};
}

// A text shorter than start compares as unequal, and position 0 is valid even in an empty text, so
// this never throws.
bool HasPrefix(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// Accepts the names that end in ".wav".
class WavFilter final : public YFileNameFilter {
public:
    // The extension is expected without its dot: "a.wav" gives "wav" and passes, "b.txt" and ".a"
    // do not.
    bool Accept(const YString& name) const override { return YFile::GetExtension(name) == "wav"; }
};

// Leaves out folders by their last path component, at whatever depth they lie. Returning false
// from Include is expected to drop the folder together with its contents.
class SkipFolder final : public YDirectoryCallback {
public:
    explicit SkipFolder(std::string name) : name(std::move(name)) {}
    bool Include(const YString& directory) override { return YFile::GetFileName(directory).ToUtf8() != name; }

private:
    std::string name;
};

// The paths handed out by WalkTree, in the order of the calls, with true for a directory. The
// order matters, as the walk test compares positions.
struct WalkRecord {
    std::vector<std::pair<std::string, bool>> entries;
};

// user must be the WalkRecord given to WalkTree; the cast does not check it.
void RecordWalk(const YString& path, void* user, bool isDirectory) {
    static_cast<WalkRecord*>(user)->entries.emplace_back(path.ToUtf8(), isDirectory);
}

// Reads the finder to its end, so a new Start is needed before the next call. The names are sorted
// because a directory hands out its entries in no fixed order; bytes are compared, which puts
// ".git" before "a.wav".
std::vector<std::string> ListedNames(YFileFinder& finder) {
    std::vector<std::string> names;
    YFileFinder::Entry entry;
    while (finder.Next(entry)) names.push_back(entry.name.ToUtf8());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace YFileTestsDetail

using namespace YFileTestsDetail;

TEST(YFileSystemFolderTests, FoldersComeFromTheXdgVariables) {
    YTemporaryFolder folder;
    YScopedUserFolders user(folder);
    const std::string home = user.Home();
    struct Case {
        int32_t index;
        std::string path;
    };
    // The pairs tie an index to the path expected while the user folders have their initial
    // settings. Several indexes may share a path, as 3 and 4 do.
    for (const Case& c : {Case{0, "/etc/xdg/QuorvaneDigital"}, Case{1, home + "/.config/QuorvaneDigital"},
                          Case{2, home}, Case{3, home + "/Documents"}, Case{4, home + "/Documents"},
                          Case{12, home + "/Desktop"}, Case{14, "/etc/xdg/QuorvaneDigital/LIB"},
                          Case{16, home + "/Downloads"}, Case{19, home + "/Pictures"},
                          Case{20, folder.PathOf("tmp")}, Case{21, home + "/.config/QuorvaneDigital/!temp"}})
        EXPECT_EQ(YFile::GetSystemFolder(c.index).ToUtf8(), c.path) << c.index;
    // The scratch folder exists once asked for; nothing else is created.
    EXPECT_TRUE(std::filesystem::is_directory(home + "/.config/QuorvaneDigital/!temp"));
    EXPECT_FALSE(std::filesystem::exists(home + "/Documents"));

    // The slash at the end must not be doubled when the subfolder is appended: "config/" has to
    // give "config/QuorvaneDigital".
    user.Set("XDG_CONFIG_HOME", folder.PathOf("config/"));
    user.Set("XDG_DOCUMENTS_DIR", folder.PathOf("papers"));
    EXPECT_EQ(YFile::GetSystemFolder(1).ToUtf8(), folder.PathOf("config/QuorvaneDigital"));
    // Index 2 is expected to be the parent of the documents folder. With documents at "papers" in
    // the temporary folder that is the temporary folder itself, and Downloads is then looked for
    // beside "papers".
    EXPECT_EQ(YFile::GetSystemFolder(2).ToUtf8(), folder.Path());
    EXPECT_EQ(YFile::GetSystemFolder(16).ToUtf8(), folder.PathOf("Downloads"));
    // A relative value is no XDG folder.
    user.Set("XDG_CONFIG_HOME", "relative");
    EXPECT_EQ(YFile::GetSystemFolder(1).ToUtf8(), home + "/.config/QuorvaneDigital");

    // 22 is one past the highest index in the table above and -1 is one below the lowest; both
    // must throw instead of giving an empty path.
    EXPECT_THROW(YFile::GetSystemFolder(22), YException);
    EXPECT_THROW(YFile::GetSystemFolder(-1), YException);
}

TEST(YFileFinderTests, EmptyPathListsTheRootThenTheSpecialFoldersThatExist) {
    YTemporaryFolder folder;
    YScopedUserFolders user(folder);
    // This HOME has a desktop and documents, and a file named Downloads.
    std::filesystem::create_directories(user.Home() + "/Desktop");
    std::filesystem::create_directories(user.Home() + "/Documents");
    // The name exists but is no directory, so the list must leave it out. Pictures was not created
    // and must be missing as well.
    std::ofstream(user.Home() + "/Downloads") << "";
    YFileFinder finder;
    finder.Start(YString(), true, true, nullptr);
    YFileFinder::Entry entry;
    ASSERT_TRUE(finder.Next(entry));
    EXPECT_EQ(entry.name, "/");
    EXPECT_TRUE(entry.isDirectory);
    EXPECT_FALSE(entry.isSpecialFolder);
    // The order is fixed: home first, then the folders in it. The finder's results are compared
    // unsorted here for that reason.
    for (const std::string& expected : {user.Home(), user.Home() + "/Desktop", user.Home() + "/Documents"}) {
        ASSERT_TRUE(finder.Next(entry));
        EXPECT_EQ(entry.name.ToUtf8(), expected);
        EXPECT_TRUE(entry.isDirectory);
        EXPECT_TRUE(entry.isSpecialFolder);
        EXPECT_EQ(entry.priority, 1);
        // A special folder carries its full path in name, so the item has to cut it down to the
        // last component for display.
        const YFileItem item(entry);
        EXPECT_EQ(item.displayName, YFile::GetFileName(entry.name));
    }
    EXPECT_FALSE(finder.Next(entry));
    // Asking again after the end must keep giving false and not start over.
    EXPECT_FALSE(finder.Next(entry));

    // A desktop that is the home folder itself is listed once.
    user.Set("XDG_DESKTOP_DIR", user.Home());
    // Start on a finder that has already run to its end begins a new listing.
    finder.Start(YString(), true, true, nullptr);
    std::vector<std::string> listed;
    while (finder.Next(entry)) listed.push_back(entry.name.ToUtf8());
    EXPECT_EQ(listed, (std::vector<std::string>{"/", user.Home(), user.Home() + "/Documents"}));

    // The second argument asks for directories and the third for files. The root and the special
    // folders are all directories, so asking for files alone leaves nothing.
    finder.Start(YString(), false, true, nullptr);
    EXPECT_FALSE(finder.Next(entry));
}

TEST(YFileFinderTests, ListsOneDirectoryAndFiltersOnlyFiles) {
    YTemporaryFolder folder;
    folder.WriteFile("a.wav", "");
    folder.WriteFile("b.txt", "");
    folder.WriteFile(".git/config", "");
    folder.WriteFile(".a", "");
    folder.MakeFolder("sub.txt");
    YFileFinder finder;
    const WavFilter wavs;
    // The filter would refuse "sub.txt" and ".git", but they are directories and stay in the list.
    // The file ".a" is refused. The entry "config" does not show up, because the finder does not
    // descend.
    finder.Start(folder.Text(), true, true, &wavs);
    EXPECT_EQ(ListedNames(finder), (std::vector<std::string>{".git", "a.wav", "sub.txt"}));
    finder.Start(folder.Text(), false, true, nullptr);
    EXPECT_EQ(ListedNames(finder), (std::vector<std::string>{".a", "a.wav", "b.txt"}));
    finder.Start(folder.Text(), true, false, nullptr);
    EXPECT_EQ(ListedNames(finder), (std::vector<std::string>{".git", "sub.txt"}));
    // An empty directory gives no entries at all, so "." and ".." must be held back.
    finder.Start(folder.TextOf("sub.txt"), true, true, nullptr);
    EXPECT_TRUE(ListedNames(finder).empty());
}

TEST(YFileFinderTests, PathsThatAreNoDirectoryCannotBeListed) {
    YTemporaryFolder folder;
    folder.WriteFile("file", "x");
    // One name exists but is a plain file, the other does not exist. Both must throw from Start,
    // with the same opening words.
    for (const std::string name : {"file", "missing"}) {
        YFileFinder finder;
        const auto [message, code] =
            ThrownBy([&] { finder.Start(folder.TextOf(name), true, true, nullptr); });
        const std::string expected =
            "Could not access path \"" + folder.PathOf(name) + "\" to get file list. ";
        EXPECT_TRUE(HasPrefix(message, expected)) << message;
        EXPECT_GT(message.size(), expected.size()) << "the system's reason follows";
        YFileFinder::Entry entry;
        // After a failed Start the finder must be empty, not left with entries or an open
        // directory to read.
        EXPECT_FALSE(finder.Next(entry));
    }
}

TEST(YFileTests, HiddenNamesStartWithADot) {
    struct Case {
        const char* directory;
        const char* name;
        bool hidden;
    };
    // The dot alone does not decide: ".git" is hidden in "/home" but not directly in "/" or with
    // an empty directory. An empty name counts as hidden.
    for (const Case& c : {Case{"/home", ".git", true}, Case{"/home", ".a", true}, Case{"/home", "", true},
                          Case{"/home", "a.b", false}, Case{"/", ".git", false}, Case{"", ".git", false}})
        EXPECT_EQ(YFile::IsHidden(YString::FromUtf8(c.directory), YString::FromUtf8(c.name)), c.hidden)
            << c.directory << " " << c.name;
}

TEST(YFileTests, FileListsComeInNaturalOrder) {
    YTemporaryFolder folder;
    // Numbers compare by value where a run of digits starts a name or follows a blank.
    for (const char* name : {"Take 10.wav", "Take 2.wav", "take 1.wav", "notes.txt", "sub/Take 3.wav"})
        folder.WriteFile(name, "");
    YStringArray names;
    // The arguments are directories, files, base, path, recursive, result, filter and callback.
    // Paths come out relative to the base. Without recursion "sub" is listed but its file is not.
    // Case is ignored in the order, so "take 1.wav" stands before "Take 2.wav", and 2 comes before
    // 10.
    YFile::GetFileList(true, true, folder.Text(), folder.Text(), false, names, nullptr, nullptr);
    EXPECT_EQ(ListedTexts(names),
              (std::vector<std::string>{"notes.txt", "sub", "take 1.wav", "Take 2.wav", "Take 10.wav"}));

    YStringArray absolute;
    const WavFilter wavs;
    // An empty base gives full paths. The filter does not accept the name "sub", yet the file in
    // it is found, so filtering must not stop the descent.
    YFile::GetFileList(false, true, YString(), folder.Text(), true, absolute, &wavs, nullptr);
    EXPECT_EQ(ListedTexts(absolute),
              (std::vector<std::string>{folder.PathOf("sub/Take 3.wav"), folder.PathOf("take 1.wav"),
                                        folder.PathOf("Take 2.wav"), folder.PathOf("Take 10.wav")}));

    // Recursion without directories still descends; the callback leaves folders out.
    YStringArray files;
    SkipFolder skip("sub");
    // Without the callback "sub/Take 3.wav" would be in this list, as it is in the one above.
    YFile::GetFileList(false, true, folder.Text(), folder.Text(), true, files, nullptr, &skip);
    EXPECT_EQ(ListedTexts(files),
              (std::vector<std::string>{"notes.txt", "take 1.wav", "Take 2.wav", "Take 10.wav"}));

    // A file path lists itself, relative to the base, when the filter takes it.
    YStringArray single;
    // The three calls share one array, so this also shows that results are added and not cleared.
    // The first call adds its file, the second is refused by the filter, and the third names a
    // missing file and adds nothing without throwing.
    YFile::GetFileList(true, true, folder.Text(), folder.TextOf("sub/Take 3.wav"), false, single, &wavs,
                       nullptr);
    YFile::GetFileList(true, true, folder.Text(), folder.TextOf("notes.txt"), false, single, &wavs, nullptr);
    YFile::GetFileList(true, true, folder.Text(), folder.TextOf("missing.wav"), false, single, nullptr,
                       nullptr);
    EXPECT_EQ(ListedTexts(single), (std::vector<std::string>{"sub/Take 3.wav"}));
}

TEST(YFileTests, RecursiveListsDoNotEnterSymbolicLinks) {
    YTemporaryFolder folder;
    folder.WriteFile("tree/a/file", "");
    folder.WriteFile("outside/secret", "");
    // The target comes first and the name of the link second. This link leads back to the top, so
    // following it would give a/loop/a/loop and so on.
    folder.MakeLink(folder.PathOf("tree"), "tree/a/loop");
    folder.MakeLink(folder.PathOf("outside"), "tree/out");
    YStringArray names;
    YFile::GetFileList(true, true, folder.TextOf("tree"), folder.TextOf("tree"), true, names, nullptr,
                       nullptr);
    // Both links appear by name, but nothing behind them does: no "out/secret" and no "a/loop/a".
    EXPECT_EQ(ListedTexts(names), (std::vector<std::string>{"a", "a/file", "a/loop", "out"}));
}

TEST(YFileTests, SizesOfReadableFiles) {
    YTemporaryFolder folder;
    folder.WriteFile("ten", "0123456789");
    folder.WriteFile("empty", "");
    folder.MakeFolder("dir");
    EXPECT_EQ(YFile::GetSize(folder.TextOf("ten")), 10);
    EXPECT_EQ(YFile::GetSize(folder.TextOf("empty")), 0);
    // A directory and a missing path give -1, which keeps them apart from an empty file with size
    // 0.
    EXPECT_EQ(YFile::GetSize(folder.TextOf("dir")), -1);
    EXPECT_EQ(YFile::GetSize(folder.TextOf("missing")), -1);
}

TEST(YFileTests, TimesAreUtcCalendarTimes) {
    YTemporaryFolder folder;
    folder.WriteFile("file", "x");
    // 2024-02-29 07:05:09.75 UTC written, 2024-12-31 23:59:59 UTC read.
    const timespec times[2] = {{1735689599, 0}, {1709190309, 750000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder.PathOf("file").c_str(), times, 0), 0);
    YDateTime written, accessed, created;
    YFile::GetTimes(folder.TextOf("file"), &created, &written, &accessed);
    EXPECT_EQ(written.ToText(), "2024-02-29 07:05:09");
    // The fraction is dropped, not rounded: 07:05:09.75 stays at second 9 with no microseconds.
    EXPECT_EQ(written.microsecond, 0);
    EXPECT_EQ(accessed.ToText(), "2024-12-31 23:59:59");
    // utimensat cannot set the creation time, so the test checks no more than a plausible year.
    EXPECT_GT(created.year, 2000);
    // Null leaves out a time the caller does not want.
    YFile::GetTimes(folder.TextOf("file"), nullptr, &written, nullptr);
    EXPECT_EQ(written.ToText(), "2024-02-29 07:05:09");

    // The file is looked up even when no time is asked for, so a missing one throws all the same.
    const auto [message, code] =
        ThrownBy([&] { YFile::GetTimes(folder.TextOf("missing"), nullptr, nullptr, nullptr); });
    EXPECT_TRUE(HasPrefix(message, "Cannot retrieve file time of  \"" + folder.PathOf("missing") + "\". "))
        << message;
}

TEST(YFileTests, DeleteRenameAndRemove) {
    YTemporaryFolder folder;
    folder.WriteFile("readonly", "x");
    // Removing a name needs write permission on the folder, not on the file, so a read-only file
    // must go without an error.
    std::filesystem::permissions(folder.PathOf("readonly"), std::filesystem::perms::owner_read);
    YFile::Delete(folder.TextOf("readonly"));
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("readonly")));
    const auto [deleteMessage, deleteCode] = ThrownBy([&] { YFile::Delete(folder.TextOf("missing")); });
    EXPECT_EQ(deleteMessage,
              "Could not delete file \"" + folder.PathOf("missing") + "\". " + std::strerror(ENOENT));
    // This failure carries code 0; the reason is found in the message alone.
    EXPECT_EQ(deleteCode, 0);

    // Names that differ only in accents or case are two names.
    folder.WriteFile("cafe", "1");
    // The two escaped bytes are an accented e in UTF-8. Reading the folder back shows that they
    // reach the disk unchanged.
    YFile::Rename(folder.TextOf("cafe"), folder.TextOf("caf\xC3\xA9"));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"caf\xC3\xA9"}));
    YFile::Rename(folder.TextOf("caf\xC3\xA9"), folder.TextOf("cafe"));
    // Renaming a file to its own name must succeed, although the target exists and existing
    // targets are refused otherwise.
    YFile::Rename(folder.TextOf("cafe"), folder.TextOf("cafe"));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"cafe"}));
    YFile::Rename(folder.TextOf("cafe"), folder.TextOf("CAFE"));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"CAFE"}));
    // An existing name is never replaced.
    folder.WriteFile("other", "2");
    const auto [renameMessage, renameCode] =
        ThrownBy([&] { YFile::Rename(folder.TextOf("CAFE"), folder.TextOf("other")); });
    EXPECT_TRUE(HasPrefix(renameMessage, "Could not rename file \"" + folder.PathOf("CAFE") + "\" to \"" +
                                             folder.PathOf("other") + "\". "))
        << renameMessage;
    // POSIX rename replaces an existing target without a word, so the refusal has to come from
    // YFile::Rename. The content shows that the other file was left alone.
    EXPECT_EQ(folder.ReadFile("other"), "2");

    folder.WriteFile("full/x", "");
    // A folder that still holds a file is refused. Once "x" is deleted, the same call succeeds.
    EXPECT_THROW(YFile::RemoveDirectory(folder.TextOf("full")), YException);
    YFile::Delete(folder.TextOf("full/x"));
    YFile::RemoveDirectory(folder.TextOf("full"));
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("full")));
}

TEST(YFileTests, WalkReachesDirectoriesAfterTheirContents) {
    YTemporaryFolder folder;
    folder.WriteFile("top/a/file1", "");
    folder.WriteFile("top/file2", "");
    folder.WriteFile("elsewhere/file3", "");
    folder.MakeLink(folder.PathOf("elsewhere"), "top/link");
    WalkRecord walked;
    // The last argument says whether to leave out the top folder itself; false passes it too.
    YFile::WalkTree(folder.TextOf("top"), RecordWalk, &walked, false);
    // Index at which a path was handed out, or -1 when it never was.
    auto position = [&](const std::string& name) {
        for (size_t i = 0; i < walked.entries.size(); ++i)
            if (walked.entries[i].first == folder.PathOf(name)) return int(i);
        return -1;
    };
    // The five entries are file1, a, file2, link and top. The order among siblings is open, so
    // only a folder's place after its contents is checked.
    ASSERT_EQ(walked.entries.size(), 5u);
    EXPECT_LT(position("top/a/file1"), position("top/a"));
    // Index 4 is the last of five: the top folder comes after everything in it.
    EXPECT_EQ(position("top"), 4);
    EXPECT_TRUE(walked.entries[position("top/a")].second);
    // A link is passed as an entry of its own and never entered.
    EXPECT_FALSE(walked.entries[position("top/link")].second);
    EXPECT_EQ(position("top/link/file3"), -1);

    WalkRecord withoutTop;
    YFile::WalkTree(folder.TextOf("top"), RecordWalk, &withoutTop, true);
    EXPECT_EQ(withoutTop.entries.size(), 4u);
    WalkRecord single;
    // A path that is a plain file is passed as the one entry, marked as no directory.
    YFile::WalkTree(folder.TextOf("top/file2"), RecordWalk, &single, false);
    EXPECT_EQ(single.entries,
              (std::vector<std::pair<std::string, bool>>{{folder.PathOf("top/file2"), false}}));
    WalkRecord none;
    // An empty path must reach nothing; it must not be taken for the current folder or the root.
    YFile::WalkTree(YString(), RecordWalk, &none, false);
    EXPECT_TRUE(none.entries.empty());
}

TEST(YFileTests, DeleteTreeStaysInsideTheTree) {
    YTemporaryFolder folder;
    folder.WriteFile("tree/a/b/file", "x");
    // Hidden files have to be removed as well, since a folder that still holds one cannot be
    // removed.
    folder.WriteFile("tree/.hidden", "x");
    folder.WriteFile("keep/precious", "x");
    // One link leads out of the tree and the next one back to its top. Following the first would
    // delete "precious"; following the second would not end.
    folder.MakeLink(folder.PathOf("keep"), "tree/a/link");
    folder.MakeLink(folder.PathOf("tree"), "tree/a/b/cycle");
    YFile::DeleteTree(folder.TextOf("tree"));
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("tree")));
    EXPECT_EQ(folder.ReadFile("keep/precious"), "x");

    // A link named itself goes alone.
    folder.MakeLink(folder.PathOf("keep"), "alias");
    YFile::DeleteTree(folder.TextOf("alias"));
    // is_symlink looks at the link itself, while exists would follow it and report on "keep".
    EXPECT_FALSE(std::filesystem::is_symlink(folder.PathOf("alias")));
    EXPECT_EQ(folder.ReadFile("keep/precious"), "x");

    YFile::DeleteTree(folder.TextOf("keep/precious"));
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("keep/precious")));
    // An empty path deletes nothing and does not throw.
    YFile::DeleteTree(YString());
    EXPECT_TRUE(std::filesystem::exists(folder.PathOf("keep")));
}

TEST(YFileTests, CopyFileCopiesEveryByte) {
    YTemporaryFolder folder;
    std::string big(200000, '\0');
    // Neighbouring blocks of 256 bytes differ, so a block copied twice or out of place shows up:
    // byte 0 is 0, while byte 256 is 1792 + 1, which is 1 after the cut to eight bits.
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 256);
    // The sizes are 0, 65536 and 200000 bytes: nothing to copy, an exact power of two, and a
    // length that is no multiple of it.
    for (const std::string& content : {std::string(), std::string(65536, 'a'), big}) {
        folder.WriteFile("source", content);
        // Written anew for each round, so the empty source also proves that the 11 old bytes are
        // gone and not left at the end.
        folder.WriteFile("target", "old content");
        YFile::CopyFile(folder.TextOf("source"), folder.TextOf("target"));
        EXPECT_EQ(folder.ReadFile("target"), content) << content.size();
    }
    // The target does not exist this time. The source still holds the bytes of the last round.
    YFile::CopyFile(folder.TextOf("source"), folder.TextOf("new"));
    EXPECT_EQ(folder.ReadFile("new"), big);
    // No temporary file stays behind.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"new", "source", "target"}));
}

TEST(YFileTests, CopyFileOntoItselfKeepsIt) {
    YTemporaryFolder folder;
    folder.WriteFile("file", "content");
    folder.MakeLink(folder.PathOf("file"), "link");
    // The link and the hard link are two more names for the same file. Emptying the target before
    // reading the source would lose the content, so the copy must notice that both are one file,
    // not just compare paths.
    std::filesystem::create_hard_link(folder.PathOf("file"), folder.PathOf("hard"));
    YFile::CopyFile(folder.TextOf("file"), folder.TextOf("file"));
    YFile::CopyFile(folder.TextOf("link"), folder.TextOf("file"));
    YFile::CopyFile(folder.TextOf("file"), folder.TextOf("hard"));
    EXPECT_EQ(folder.ReadFile("file"), "content");
    // The link is still a link; the copy did not turn it into a file.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.PathOf("link")));
}

TEST(YFileTests, FailedCopiesLeaveTheDestinationAlone) {
    YTemporaryFolder folder;
    folder.WriteFile("target", "keep me");
    // The missing source must be noticed before the target is touched, or "keep me" would be lost.
    const auto [openMessage, openCode] =
        ThrownBy([&] { YFile::CopyFile(folder.TextOf("missing"), folder.TextOf("target")); });
    EXPECT_EQ(openMessage, "File \"" + folder.PathOf("missing") +
                               "\" could not be opened. Make sure that it exists.\nError: \"" +
                               std::strerror(ENOENT) + "\".");
    EXPECT_EQ(openCode, YException::kOpen);
    EXPECT_EQ(folder.ReadFile("target"), "keep me");

    folder.WriteFile("source", "x");
    // CopyFile does not create missing folders: "nowhere" does not exist, so the target cannot be
    // created.
    const auto [createMessage, createCode] =
        ThrownBy([&] { YFile::CopyFile(folder.TextOf("source"), folder.TextOf("nowhere/target")); });
    EXPECT_TRUE(
        HasPrefix(createMessage, "File \"" + folder.PathOf("nowhere/target") + "\" could not be created."))
        << createMessage;
    EXPECT_EQ(createCode, YException::kOpen);

    // A folder in the destination's place cannot be replaced by a file.
    folder.MakeFolder("dir");
    // The folder is empty, yet it must neither be removed nor replaced. The list of names below
    // also shows that no partial copy is left beside it.
    EXPECT_THROW(YFile::CopyFile(folder.TextOf("source"), folder.TextOf("dir")), YException);
    EXPECT_TRUE(std::filesystem::is_directory(folder.PathOf("dir")));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"dir", "source", "target"}));
}

TEST(YFileTests, CopyTreeCopiesLinksAsLinks) {
    YTemporaryFolder folder;
    folder.WriteFile("from/a.txt", "a");
    folder.WriteFile("from/sub/b.txt", "b");
    folder.WriteFile("from/sub/deeper/c.txt", "c");
    folder.WriteFile("outside/secret", "s");
    // A relative link is read from the folder it lies in, so the same text in "to/sub" leads to
    // "to/a.txt", inside the copy.
    folder.MakeLink("../a.txt", "from/sub/relative");
    folder.MakeLink(folder.PathOf("outside"), "from/out");
    // This link leads back to the top of the source; entering it would make the copy endless.
    folder.MakeLink(folder.PathOf("from"), "from/sub/cycle");
    YFile::CopyTree(folder.TextOf("from"), folder.TextOf("to"));
    EXPECT_EQ(folder.ReadFile("to/a.txt"), "a");
    EXPECT_EQ(folder.ReadFile("to/sub/deeper/c.txt"), "c");
    // Compares the stored text of the link, not the file it leads to.
    EXPECT_EQ(std::filesystem::read_symlink(folder.PathOf("to/sub/relative")), "../a.txt");
    EXPECT_EQ(folder.ReadFile("to/sub/relative"), "a");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.PathOf("to/out")));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.PathOf("to/sub/cycle")));

    // Copying again replaces files and links in place.
    folder.WriteFile("from/a.txt", "A");
    // The links already exist in the target now. Creating a link over an existing name fails on
    // POSIX, so the copy has to replace the old one.
    YFile::CopyTree(folder.TextOf("from"), folder.TextOf("to"));
    EXPECT_EQ(folder.ReadFile("to/a.txt"), "A");

    // A single file is copied as a file.
    YFile::CopyTree(folder.TextOf("from/sub/b.txt"), folder.TextOf("b-copy.txt"));
    EXPECT_EQ(folder.ReadFile("b-copy.txt"), "b");
}

TEST(YFileTests, CopyTreeIntoItsOwnSourceEnds) {
    YTemporaryFolder folder;
    folder.WriteFile("tree/a.txt", "a");
    folder.WriteFile("tree/sub/b.txt", "b");
    // The target lies inside the source, so the walk could meet the files it has just written and
    // copy them again without end. The copy must leave its own target out, which the check for
    // "copy/copy" shows.
    YFile::CopyTree(folder.TextOf("tree"), folder.TextOf("tree/copy"));
    EXPECT_EQ(folder.ReadFile("tree/copy/a.txt"), "a");
    EXPECT_EQ(folder.ReadFile("tree/copy/sub/b.txt"), "b");
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("tree/copy/copy")));
    // Onto itself everything stays.
    YFile::CopyTree(folder.TextOf("tree"), folder.TextOf("tree"));
    EXPECT_EQ(folder.ReadFile("tree/sub/b.txt"), "b");
}
