/*
 * Checks the path functions of YFile in two groups: text operations, compared in tables of input
 * and expected output, and calls that look at or create real folders. GetAbsolutePath stands
 * between them, as relative input depends on the process's current folder, which
 * ScopedCurrentFolder changes and puts back. Paths may mix slashes and backslashes, and the
 * functions differ in how they treat the two, so the tables fix the rules separately.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "core/YException.h"
#include "runtime/YFile.h"
#include "testing/YTemporaryFolder.h"

namespace YFilePathsTestsDetail {

// Runs in a given current folder and goes back to the old one afterwards.
class ScopedCurrentFolder {
public:
    // old is read in the initializer, before the body changes the folder. If the change throws, no
    // destructor runs, and none is needed because the folder is still the old one.
    explicit ScopedCurrentFolder(const std::string& folder) : old(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentFolder() { std::filesystem::current_path(old); }

private:
    std::filesystem::path old;
};

} // namespace YFilePathsTestsDetail

using namespace YFilePathsTestsDetail;

TEST(YFilePathsTests, AbsolutePathsAreCanonical) {
    struct Case {
        const char* path;
        const char* absolute;
    };
    // Backslashes become slashes and one trailing slash goes, not all of them: /a// keeps one. The
    // double slash that starts //server/share stays, yet // alone is the root. Empty text stays
    // empty instead of becoming the current folder.
    for (const Case& c : {Case{"", ""}, Case{"/", "/"}, Case{"//", "/"}, Case{"/a/", "/a"},
                          Case{"/a//", "/a/"}, Case{"\\\\server\\share\\", "//server/share"},
                          Case{"/Audio\\x.wav", "/Audio/x.wav"}, Case{"\\a", "/a"}})
        EXPECT_EQ(YFile::GetAbsolutePath(YString::FromUtf8(c.path)), YString::FromUtf8(c.absolute)) << c.path;
}

TEST(YFilePathsTests, RelativePathsJoinTheCurrentFolder) {
    YTemporaryFolder folder;
    folder.MakeFolder("work");
    {
        ScopedCurrentFolder current(folder.PathOf("work"));
        // A Windows drive path is a relative name on this system.
        for (const char* relative : {"a/b/", "a\\b", "C:/a/b"}) {
            YString expected = folder.TextOf("work/");
            expected.Append(YString::FromUtf8(relative));
            expected.ReplaceChar(u'\\', u'/');
            if (expected[expected.Length() - 1] == u'/') expected = expected.Mid(0, expected.Length() - 1);
            EXPECT_EQ(YFile::GetAbsolutePath(YString::FromUtf8(relative)), expected) << relative;
        }
    }
    // The root already ends in a slash, so joining must not add a second one and give //etc.
    ScopedCurrentFolder root("/");
    EXPECT_EQ(YFile::GetAbsolutePath(YString::FromUtf8("etc")), "/etc");
}

TEST(YFilePathsTests, CombinePathJoinsAndClimbs) {
    struct Case {
        const char* base;
        const char* relative;
        const char* joined;
    };
    // A .. drops one component of the base: C:/a/b with ../c becomes C:/a and then C:/a/c. A .. in
    // the base cannot be dropped, so .. with .. gives ../.., and climbing past the drive leaves
    // just c. One leading slash of the relative part is skipped, but a leading backslash before a
    // name is kept, as in C:/a/\b.
    for (const Case& c :
         {Case{"C:/a/b", "c.txt", "C:/a/b/c.txt"}, Case{"C:/a/b", "../c", "C:/a/c"},
          Case{"C:/a/b", "..", "C:/a/"}, Case{"..", "..", "../.."}, Case{"", "x", "x"},
          Case{"C:/a", "../../c", "c"}, Case{"C:\\dir", "f", "C:\\dir/f"}, Case{"\\", "x", "x"},
          Case{"C:/a", "/", "C:/a"}, Case{"C:/a", "\\", "C:/a"}, Case{"C:/a", "", "C:/a"},
          Case{"C:/a", "/b", "C:/a/b"}, Case{"C:/a", "\\b", "C:/a/\\b"}, Case{"a", "../x", "x"},
          Case{"../x", "../y", "../y"}, Case{"C:/a/b", "../../..", ""},
          Case{"/home/u", "../v/f", "/home/v/f"}, Case{"/home/", "x", "/home/x"},
          // The root is a folder here, not an empty base.
          Case{"/", "x", "/x"}, Case{"/", "/x", "/x"}, Case{"/", "", "/"}})
        EXPECT_EQ(YFile::CombinePath(YString::FromUtf8(c.base), YString::FromUtf8(c.relative)),
                  YString::FromUtf8(c.joined))
            << c.base << " + " << c.relative;
}

TEST(YFilePathsTests, RelativePathFollowsCommonComponents) {
    struct Case {
        const char* target;
        const char* base;
        const char* relative;
    };
    // Shared leading components are dropped, then each one left in the base becomes a .. step. For
    // C:/a/b/c.txt from C:/a/d/e, C:/a is shared, d and e give ../.., and b/c.txt follows. Without
    // a common drive the target comes back unchanged, which also holds for C: against c: because
    // case counts.
    for (const Case& c :
         {Case{"C:/a/b/c.txt", "C:/a/d/e", "../../b/c.txt"}, Case{"C:/a/b", "C:/a", "b"},
          Case{"C:/a", "C:/a/b", ".."}, Case{"D:/x", "C:/x", "D:/x"}, Case{"C:/a/b/c", "C:/a", "b/c"},
          // Names differing in case are other folders.
          Case{"/t/Foo/a.wav", "/t/foo", "../Foo/a.wav"}, Case{"/t/A", "/t/a", "../A"},
          Case{"C:/A/b", "c:/a/B", "C:/A/b"}, Case{"x", "", "x"}, Case{"/home/u/a", "/home/u", "a"},
          Case{"/opt/x", "/home/u", "../../opt/x"}, Case{"/home/u/", "/home/u", ""}})
        EXPECT_EQ(YFile::GetRelativePath(YString::FromUtf8(c.target), YString::FromUtf8(c.base)),
                  YString::FromUtf8(c.relative))
            << c.target << " from " << c.base;
}

TEST(YFilePathsTests, NamePartsSplitAtTheLastSeparator) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
        const char* extension;
        const char* stem;
    };
    // A backslash takes precedence as separator even when a slash comes later: C:\a\b/c splits
    // into C:\a and b/c. The slash splits only paths without a backslash. The extension starts
    // after the last dot of the name, so .cfg has extension cfg and an empty stem. For /x the
    // directory is empty, not the root.
    for (const Case& c :
         {Case{"file.txt", "", "file.txt", "txt", "file"}, Case{"C:\\a\\b/c", "C:\\a", "b/c", "", "b/c"},
          Case{"C:\\dir/f.txt", "C:", "dir/f.txt", "txt", "dir/f"}, Case{"/x", "", "x", "", "x"},
          Case{"/a/b/", "/a/b", "", "", ""}, Case{"a/b.tar.gz", "a", "b.tar.gz", "gz", "b.tar"},
          Case{".cfg", "", ".cfg", "cfg", ""}, Case{"dir.d/noext", "dir.d", "noext", "", "noext"},
          Case{"archive.tar.gz", "", "archive.tar.gz", "gz", "archive.tar"}}) {
        EXPECT_EQ(YFile::GetDirectory(YString::FromUtf8(c.path)), YString::FromUtf8(c.directory)) << c.path;
        EXPECT_EQ(YFile::GetFileName(YString::FromUtf8(c.path)), YString::FromUtf8(c.name)) << c.path;
        EXPECT_EQ(YFile::GetExtension(YString::FromUtf8(c.path)), YString::FromUtf8(c.extension)) << c.path;
        EXPECT_EQ(YFile::GetFileNameWithoutExtension(YString::FromUtf8(c.path)), YString::FromUtf8(c.stem))
            << c.path;
    }
}

TEST(YFilePathsTests, ChangeExtensionReplacesOnlyTheFileNamesExtension) {
    struct Case {
        const char* path;
        const char* changed;
    };
    // The new extension is given without its dot. Only a dot after the last separator is cut, so
    // C:/a.b/c gains .yrf, and a trailing dot is replaced rather than doubled.
    for (const Case& c : {Case{"C:/a/b.dll", "C:/a/b.yrf"}, Case{"C:/a.b/c", "C:/a.b/c.yrf"},
                          Case{"C:/a/b.", "C:/a/b.yrf"}, Case{"C:/a/b", "C:/a/b.yrf"}, Case{"", ".yrf"},
                          Case{"/usr/lib/x.so", "/usr/lib/x.yrf"}, Case{"a.b\\c", "a.b\\c.yrf"}})
        EXPECT_EQ(YFile::ChangeExtension(YString::FromUtf8(c.path), YString("yrf")),
                  YString::FromUtf8(c.changed))
            << c.path;
}

TEST(YFilePathsTests, KindsOfRealPaths) {
    YTemporaryFolder folder;
    folder.WriteFile("file", "x");
    folder.MakeFolder("dir");
    folder.MakeLink(folder.PathOf("dir"), "linkToDir");
    folder.MakeLink(folder.PathOf("file"), "linkToFile");
    folder.MakeLink(folder.PathOf("gone"), "dangling");
    struct Case {
        const char* name;
        bool exists, isDirectory, isFile;
    };
    // Links are followed to tell folders from files, but a link whose target is gone still exists
    // and counts as a file.
    for (const Case& c : {Case{"file", true, false, true}, Case{"dir", true, true, false},
                          Case{"linkToDir", true, true, false}, Case{"linkToFile", true, false, true},
                          Case{"dangling", true, false, true}, Case{"missing", false, false, false}}) {
        const YString path = folder.TextOf(c.name);
        EXPECT_EQ(YFile::Exists(path), c.exists) << c.name;
        EXPECT_EQ(YFile::IsDirectory(path), c.isDirectory) << c.name;
        EXPECT_EQ(YFile::IsFile(path), c.isFile) << c.name;
    }
    // The empty path is the listing of everything: it exists and is a directory.
    EXPECT_TRUE(YFile::Exists(YString()));
    EXPECT_TRUE(YFile::IsDirectory(YString()));
    EXPECT_FALSE(YFile::IsFile(YString()));
    // A drive letter is no directory here unless there is one of that name.
    EXPECT_FALSE(YFile::IsDirectory(YString::FromUtf8("Q:")));
    EXPECT_TRUE(YFile::IsDirectory(YString::FromUtf8("/")));
    // A zero unit would end the path early and name another file.
    YString withZero = folder.TextOf("file");
    withZero.Append(char16_t(0));
    withZero.Append(u'x');
    EXPECT_FALSE(YFile::Exists(withZero));
}

TEST(YFilePathsTests, CreatePathMakesEveryMissingLevel) {
    YTemporaryFolder folder;
    const YString deeper = folder.TextOf("new/deeper/still");
    YFile::CreatePath(deeper);
    EXPECT_TRUE(std::filesystem::is_directory(folder.PathOf("new/deeper/still")));
    // Repeating the call on a folder that exists must not throw, and neither must CreateDirectory.
    YFile::CreatePath(deeper);
    YFile::CreateDirectory(deeper);
    // A trailing separator names the same folder.
    YFile::CreatePath(folder.TextOf("other/"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.PathOf("other")));
}

TEST(YFilePathsTests, CreatePathNamesTheLevelThatFailed) {
    YTemporaryFolder folder;
    folder.WriteFile("file", "x");
    try {
        YFile::CreatePath(folder.TextOf("file/sub/deeper"));
        FAIL() << "no exception";
    } catch (const YException& e) {
        const std::string message = e.GetMessage().ToUtf8();
        // file is a plain file, so nothing can be made below it: the message names that level, not
        // the whole path asked for.
        const std::string expected = "Could not create path \"" + folder.PathOf("file") + "\". ";
        EXPECT_EQ(message.substr(0, expected.size()), expected);
        EXPECT_GT(message.size(), expected.size()) << "the system's reason follows";
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_TRUE(e.GetContext().IsEmpty());
    }
    // CreateDirectory makes one level only, so a missing parent is an error, unlike in CreatePath.
    EXPECT_THROW(YFile::CreateDirectory(folder.TextOf("missing/one")), YException);
}
