/*
 * Exercises the file system functions on real files: path inspection, renames, directory listing,
 * temporary files, copying, file times and the lookup of user folders. The fixture gives each test
 * a folder of its own, so names such as "file" and "missing" recur without one test meeting
 * another's files. Where a failure has a known cause, errno is compared straight after the failing
 * call, because a call placed between the two could overwrite it. The folder tests touch no real
 * home folder: they set HOME and the XDG variables and look only at the text that comes back.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "platform/FileSystem.h"
#include "testing/YScopedEnvironment.h"
#include "testing/YTemporaryFolder.h"

namespace FileSystemTestsDetail {

// Real files in a fresh temporary folder.
class FileSystemTests : public testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return folder.PathOf(name); }
    void WriteFile(const std::string& name, const std::string& bytes) const { folder.WriteFile(name, bytes); }

    // GoogleTest builds a new fixture object for each test, so this member is a new folder each
    // time.
    YTemporaryFolder folder;
};

} // namespace FileSystemTestsDetail

using namespace FileSystemTestsDetail;

TEST_F(FileSystemTests, InspectTellsLinksFromWhatTheyPointAt) {
    WriteFile("file", "x");
    std::filesystem::create_directory(PathOf("dir"));
    std::filesystem::create_symlink(PathOf("dir"), PathOf("link"));
    std::filesystem::create_symlink(PathOf("gone"), PathOf("dangling"));
    struct Case {
        const char* name;
        // The kind expected when links are resolved, and the kind of the name itself.
        PathKind followed, itself;
    };
    // "dangling" points at "gone", which is never created: following it gives Missing, while the
    // name itself is still a Link. "missing" has no entry at all and gives Missing both ways.
    for (const Case& c :
         {Case{"file", PathKind::File, PathKind::File}, Case{"dir", PathKind::Directory, PathKind::Directory},
          Case{"link", PathKind::Directory, PathKind::Link},
          Case{"dangling", PathKind::Missing, PathKind::Link},
          Case{"missing", PathKind::Missing, PathKind::Missing}}) {
        PathStatus followed, itself;
        InspectPath(PathOf(c.name), true, followed);
        InspectPath(PathOf(c.name), false, itself);
        EXPECT_EQ(followed.kind, c.followed) << c.name;
        EXPECT_EQ(itself.kind, c.itself) << c.name;
    }
    PathStatus viaLink, direct;
    ASSERT_TRUE(InspectPath(PathOf("link"), true, viaLink));
    ASSERT_TRUE(InspectPath(PathOf("dir"), true, direct));
    // Device and inode together identify a file, so equal pairs show that the link led to the
    // directory itself and not merely to something of the same kind.
    EXPECT_EQ(viaLink.inode, direct.inode);
    EXPECT_EQ(viaLink.device, direct.device);

    PathStatus status;
    // As a C string this path would end at the null byte and name the existing "file". The EINVAL
    // shows that the whole string is looked at and not a shortened one.
    EXPECT_FALSE(InspectPath(PathOf("file") + std::string(1, '\0') + "x", true, status));
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(FileSystemTests, RenameWithoutReplaceKeepsAnExistingTarget) {
    WriteFile("a", "first");
    WriteFile("b", "second");
    EXPECT_FALSE(RenamePathNoReplace(PathOf("a"), PathOf("b")));
    EXPECT_EQ(errno, EEXIST);
    std::ifstream in(PathOf("b"));
    std::string content;
    in >> content;
    EXPECT_EQ(content, "second");
    EXPECT_TRUE(RenamePathNoReplace(PathOf("a"), PathOf("c")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("a")));
    // Unlike the rename above, this one may overwrite.
    EXPECT_TRUE(ReplacePath(PathOf("c"), PathOf("b")));
    // "first" has 5 bytes and "second" has 6, so a size of 5 proves that the content of a, moved
    // by way of c, took the place of b.
    EXPECT_EQ(std::filesystem::file_size(PathOf("b")), 5u);
}

TEST_F(FileSystemTests, DirectoryReaderListsEntriesWithTheirKinds) {
    WriteFile("file", "x");
    WriteFile(".hidden", "x");
    std::filesystem::create_directory(PathOf("dir"));
    std::filesystem::create_symlink(PathOf("dir"), PathOf("dirLink"));
    std::filesystem::create_symlink(PathOf("file"), PathOf("fileLink"));
    DirectoryReader reader;
    ASSERT_TRUE(reader.Open(folder.Path()));
    std::set<std::string> seen;
    // One entry serves the whole loop, so Next has to set both flags each time; a value left from
    // the entry before would fail the checks below.
    DirectoryReader::Entry entry;
    while (reader.Next(entry)) {
        seen.insert(entry.name);
        // A link to a directory carries both flags: isDirectory speaks of the target,
        // isSymbolicLink of the entry itself.
        const bool directory = entry.name == "dir" || entry.name == "dirLink";
        const bool link = entry.name == "dirLink" || entry.name == "fileLink";
        EXPECT_EQ(entry.isDirectory, directory) << entry.name;
        EXPECT_EQ(entry.isSymbolicLink, link) << entry.name;
    }
    // The Next that finds no more entries also closes the reader, and calling it again just gives
    // false.
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.Next(entry));
    // The system promises no order for a listing, hence the set. Hidden files are listed; "." and
    // ".." are not.
    EXPECT_EQ(seen, (std::set<std::string>{".hidden", "dir", "dirLink", "file", "fileLink"}));
    EXPECT_FALSE(reader.Open(PathOf("missing")));
}

TEST_F(FileSystemTests, TemporaryFilesAreNewAndBesideTheirTarget) {
    const std::string target = PathOf("settings.cfg");
    std::string first, second;
    const int a = CreateTemporaryFileBeside(target, first);
    // The first file still exists here, so the same target has to yield another name.
    const int b = CreateTemporaryFileBeside(target, second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(first, second);
    // A rename works only within one file system, so a file that is to replace its target has to
    // lie in the same folder.
    EXPECT_EQ(std::filesystem::path(first).parent_path(), std::filesystem::path(folder.Path()));
    EXPECT_TRUE(WriteFileDescriptor(a, "abc", 3));
    // This ends the life of the descriptor; it must not be closed again.
    EXPECT_TRUE(SyncAndCloseFile(a));
    EXPECT_TRUE(SyncAndCloseFile(b));
    EXPECT_EQ(std::filesystem::file_size(first), 3u);
    // The umask decides the rights, as for any new file.
    const mode_t mask = umask(0);
    // The mask can be read only by setting one, so the old value goes back at once. It belongs to
    // the whole process, and files made in between would get wider rights.
    umask(mask);
    struct stat information;
    ASSERT_EQ(stat(first.c_str(), &information), 0);
    // With a mask of 022 this is 0666 & ~022 = 0644.
    EXPECT_EQ(information.st_mode & 0777, 0666u & ~mask);

    std::string none;
    // The target's folder does not exist: the call gives a negative descriptor and leaves the name
    // empty.
    EXPECT_LT(CreateTemporaryFileBeside(PathOf("missing/x.cfg"), none), 0);
    EXPECT_TRUE(none.empty());
}

TEST_F(FileSystemTests, OnlyRegularFilesOpenForCopying) {
    WriteFile("file", "12345");
    std::filesystem::create_directory(PathOf("dir"));
    ASSERT_EQ(mkfifo(PathOf("pipe").c_str(), 0600), 0);
    const int file = OpenRegularFileForReading(PathOf("file"));
    ASSERT_GE(file, 0);
    int64_t size = 0;
    EXPECT_TRUE(GetFileDescriptorSize(file, size));
    EXPECT_EQ(size, 5);
    char buffer[16];
    // The buffer holds 16 bytes and the file 5: the first read gives the 5 there are, the next
    // gives 0 for the end of the file.
    EXPECT_EQ(ReadFileDescriptor(file, buffer, sizeof buffer), 5);
    EXPECT_EQ(ReadFileDescriptor(file, buffer, sizeof buffer), 0);
    close(file);
    // A pipe without a writer would block the reader for ever.
    EXPECT_LT(OpenRegularFileForReading(PathOf("pipe")), 0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_LT(OpenRegularFileForReading(PathOf("dir")), 0);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_LT(OpenRegularFileForReading(PathOf("missing")), 0);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FileSystemTests, FileTimesAreSecondsSince1970) {
    WriteFile("file", "x");
    // 2024-02-29 07:05:09 UTC for the last write, a day later for the last access.
    const timespec times[2] = {{1709190309 + 86400, 500}, {1709190309, 999999999}};
    // utimensat takes the access time first and the write time second.
    ASSERT_EQ(utimensat(AT_FDCWD, PathOf("file").c_str(), times, 0), 0);
    FileTimes read;
    // Starts as true so that the false below proves that a successful call sets it.
    bool openFailed = true;
    ASSERT_TRUE(ReadFileTimes(PathOf("file"), read, openFailed));
    EXPECT_FALSE(openFailed);
    // The write time was set with 999999999 nanoseconds: the fraction is cut off, not rounded up
    // to the next second.
    EXPECT_EQ(read.lastWrite, 1709190309);
    EXPECT_EQ(read.lastAccess, 1709190309 + 86400);
    // utimensat cannot set a creation time, so no exact value can be expected.
    EXPECT_GT(read.creation, 0);

    EXPECT_FALSE(ReadFileTimes(PathOf("missing"), read, openFailed));
    EXPECT_TRUE(openFailed);
}

TEST_F(FileSystemTests, UserFoldersComeFromTheVariableThenUserDirsThenTheHomeFolder) {
    YScopedEnvironment home("HOME", "/home/tester");
    // Makes the test folder the configuration folder, so that the user-dirs.dirs written below is
    // the one that is read.
    YScopedEnvironment config("XDG_CONFIG_HOME", PathOf(""));
    YScopedEnvironment documents("XDG_DOCUMENTS_DIR", std::nullopt);
    // Neither the variable nor the file exists yet, which leaves the home folder with the given
    // default name.
    EXPECT_EQ(XdgUserFolder("XDG_DOCUMENTS_DIR", "Documents"), "/home/tester/Documents");
    WriteFile("user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n"
                                "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    // $HOME in the file is replaced by the variable's value; the comment line and the desktop
    // entry are passed over.
    EXPECT_EQ(XdgUserFolder("XDG_DOCUMENTS_DIR", "Documents"), "/home/tester/Papers");
    WriteFile("user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/data/docs\"\nXDG_MUSIC_DIR=\"relative\"\n");
    // The new content counts at once, so the file has to be read again on each call and not
    // remembered.
    EXPECT_EQ(XdgUserFolder("XDG_DOCUMENTS_DIR", "Documents"), "/data/docs");
    // A relative entry is ignored as if it were absent, which gives the default name under the
    // home folder.
    EXPECT_EQ(XdgUserFolder("XDG_MUSIC_DIR", "Music"), "/home/tester/Music");
    YScopedEnvironment set("XDG_DOCUMENTS_DIR", "/srv/documents");
    // The file still says /data/docs: the variable goes before it.
    EXPECT_EQ(XdgUserFolder("XDG_DOCUMENTS_DIR", "Documents"), "/srv/documents");
}

TEST_F(FileSystemTests, XdgFoldersTakeAbsoluteVariablesElseTheHomeFolder) {
    YScopedEnvironment home("HOME", "/home/tester");
    {
        YScopedEnvironment config("XDG_CONFIG_HOME", "/srv/config");
        EXPECT_EQ(XdgFolder("XDG_CONFIG_HOME", ".config"), "/srv/config");
    }
    {
        // Relative values are to be ignored.
        YScopedEnvironment config("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ(XdgFolder("XDG_CONFIG_HOME", ".config"), "/home/tester/.config");
    }
    YScopedEnvironment config("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(XdgFolder("XDG_CONFIG_HOME", ".config"), "/home/tester/.config");
    EXPECT_EQ(HomeFolder(), "/home/tester");
    {
        YScopedEnvironment root("HOME", "/");
        // A home folder of "/" must not lead to a doubled slash.
        EXPECT_EQ(XdgFolder("XDG_CONFIG_HOME", ".config"), "/.config");
    }
    {
        YScopedEnvironment temporary("TMPDIR", "/var/tmp");
        EXPECT_EQ(SystemTemporaryFolder(), "/var/tmp");
    }
    YScopedEnvironment temporary("TMPDIR", "tmp");
    // A relative TMPDIR is ignored too, and /tmp takes its place.
    EXPECT_EQ(SystemTemporaryFolder(), "/tmp");
}
