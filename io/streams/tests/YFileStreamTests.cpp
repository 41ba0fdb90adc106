/*
 * Runs the file, mapped-file and console streams against real files in a temporary folder.
 * Operating-system errors are compared word for word, with helpers that build the longer messages
 * from path and error text. Results are read back through the standard library rather than the
 * stream under test, so a stream must be closed, or its scope ended, before its bytes are
 * compared. The console test runs in a child process, because it replaces the standard streams.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <sys/stat.h>

#include "core/YException.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMappedFileStream.h"
#include "testing/YCallDeadline.h"
#include "testing/YExpectThrows.h"
#include "testing/YTemporaryFolder.h"

namespace YFileStreamTestsDetail {

std::string OpenedMessage(const std::string& path, const char* error) {
    return "File \"" + path + "\" could not be opened. Make sure that it exists.\nError: \"" + error + "\".";
}

std::string NotRegularMessage(const std::string& path) {
    return "File \"" + path + "\" is not a regular file and is not read.";
}

std::string CreatedMessage(const std::string& path, const char* error) {
    return "File \"" + path +
           "\" could not be created. Make sure there is no write-protected file already existing.\nError: "
           "\"" +
           error + "\".";
}

// Real files in a fresh temporary folder.
class YFileStreamTests : public testing::Test {
protected:
    std::string PathOf(const char* name) const { return folder.PathOf(name); }
    void WriteFile(const std::string& path, const std::string& bytes) const {
        // The temporary closes at the end of the statement, so the bytes are written out before a
        // stream under test opens the file.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Gives an empty string for a missing file too, so comparing with "" would not prove that the
    // file exists.
    std::string ReadFile(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // gtest builds a new fixture for each test, so names such as pipe.bin can recur without
    // clashing.
    YTemporaryFolder folder;
};

TEST_F(YFileStreamTests, FailedOpensNameTheFileAndLeaveTheStreamClosed) {
    const std::string existing = PathOf("existing.bin");
    WriteFile(existing, "data");
    const std::string missing = PathOf("missing.bin");
    const std::string inMissingFolder = PathOf("nowhere/new.bin");
    // Neither may block the open or feed a reader for ever.
    const std::string zeroLink = PathOf("zero.bin"), pipe = PathOf("pipe.bin");
    std::filesystem::create_symlink("/dev/zero", zeroLink);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string path;
        int32_t flags;
        std::string message;
    };
    // In these cases bit 4 selects the "created" wording. Of bits 1 and 2 at least one has to be
    // set, so 0 and 4 fail as invalid. Flags 5 do not make the missing file, whereas 6 does when
    // the folder exists. A link is judged by its target, so zeroLink is refused like /dev/zero
    // itself.
    const Case cases[] = {
        {missing, 1, OpenedMessage(missing, "No such file or directory")},
        {missing, 2, OpenedMessage(missing, "No such file or directory")},
        {inMissingFolder, 6, CreatedMessage(inMissingFolder, "No such file or directory")},
        {missing, 5, CreatedMessage(missing, "No such file or directory")},
        {existing, 0, OpenedMessage(existing, "Invalid argument")},
        {existing, 4, CreatedMessage(existing, "Invalid argument")},
        {folder.Path(), 1, OpenedMessage(folder.Path(), "Is a directory")},
        {"/dev/zero", 1, NotRegularMessage("/dev/zero")},
        {zeroLink, 1, NotRegularMessage(zeroLink)},
        {pipe, 1, NotRegularMessage(pipe)},
    };
    for (const Case& c : cases) {
        // Opening a pipe for reading normally waits for a writer, and none comes here. The object
        // lives through both attempts of a case, Open and the constructor.
        const YCallDeadline deadline(10, "opening a file stream");
        YFileStream s;
        ExpectThrows([&] { s.Open(YString::FromUtf8(c.path), c.flags); }, c.message, 257);
        EXPECT_FALSE(s.IsOpen()) << c.path;
        // The name stays after a failure, although the stream is closed.
        EXPECT_EQ(s.GetName().ToUtf8(), c.path);
        ExpectThrows([&] { YFileStream constructed(YString::FromUtf8(c.path), c.flags); }, c.message, 257);
    }
    // The rejected flags 0 and 4 must not have cut or replaced the file.
    EXPECT_EQ(ReadFile(existing), "data");
}

TEST_F(YFileStreamTests, EmptyNameReopensThePreviousFile) {
    YFileStream fresh;
    // With no earlier name there is nothing to reopen. This carries code 0, unlike the 257 of a
    // file that fails to open.
    ExpectThrows([&] { fresh.Open(YString(), 1); },
                 "Empty filename cannot be created. This is an internal error.", 0);
    ExpectThrows([&] { YFileStream constructed(YString(), 6); },
                 "Empty filename cannot be created. This is an internal error.", 0);

    const std::string path = PathOf("reopen.bin");
    YFileStream s(YString::FromUtf8(path), 6);
    s.Write("0123456789", 10);
    // The stream is still open with 10 bytes written. They must reach the file before it is opened
    // again, or the returned size would fall short.
    EXPECT_EQ(s.Open(YString(), 1), 10);
    EXPECT_EQ(s.GetName().ToUtf8(), path);
    char buffer[16] = {};
    EXPECT_EQ(s.Read(buffer, 16), 10);
    EXPECT_STREQ(buffer, "0123456789");

    // Created anew, the reopened name is deleted first: another name of the
    // old file keeps its bytes.
    const std::string other = PathOf("other name.bin");
    std::filesystem::create_hard_link(path, other);
    // A hard link is a second name for the same file, so cutting the file in place would have
    // emptied other as well.
    EXPECT_EQ(s.Open(YString(), 6), 0);
    s.Write("new", 3);
    s.Close();
    EXPECT_EQ(ReadFile(other), "0123456789");
    EXPECT_EQ(ReadFile(path), "new");
}

TEST_F(YFileStreamTests, CreatedFileGrowsWhileTheEndTestKeepsTheSizeAtOpen) {
    const std::string path = PathOf("created.bin");
    YFileStream s(YString::FromUtf8(path), 6);
    EXPECT_EQ(s.GetSizeAtOpen(), 0);
    s.Write("0123456789", 10);
    EXPECT_EQ(s.GetSize(), 10);
    EXPECT_EQ(s.GetPosition(), 10);
    // IsEnd goes by the size at open, here 0, so it is true at 0, 5 and 10 alike. A loop that runs
    // until IsEnd would read nothing from a file just created; the count from Read shows the real
    // end.
    for (int64_t position : {0, 5, 10}) {
        s.Seek(position, 0);
        EXPECT_TRUE(s.IsEnd()) << position;
    }
    s.Seek(0, 0);
    char buffer[32] = {};
    EXPECT_EQ(s.Read(buffer, 25), 10);
    EXPECT_EQ(s.Read(buffer, 25), 0);
    s.Close();
    EXPECT_EQ(ReadFile(path), "0123456789");

    YFileStream reader(YString::FromUtf8(path), 1);
    EXPECT_EQ(reader.GetSizeAtOpen(), 10);
    EXPECT_FALSE(reader.IsEnd());
    // Returns 0 for success, not the new position, which is 10 - 2 = 8.
    EXPECT_EQ(reader.Seek(-2, 2), 0);
    EXPECT_EQ(reader.GetPosition(), 8);
    EXPECT_FALSE(reader.IsEnd());
    reader.Seek(2, 1);
    EXPECT_TRUE(reader.IsEnd());
}

TEST_F(YFileStreamTests, OpenFlagsChooseKeepReplaceOrRead) {
    const std::string path = PathOf("flags.bin");
    WriteFile(path, "original");
    {
        YFileStream s(YString::FromUtf8(path), 2);
        // Flag 2 keeps the contents and starts at position 0, so the one byte written replaces the
        // first letter.
        EXPECT_EQ(s.GetSizeAtOpen(), 8);
        s.Write("O", 1);
    }
    EXPECT_EQ(ReadFile(path), "Original");

    // A read-only file can still be replaced: on POSIX, deleting a name needs write permission on
    // the folder, not on the file.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    {
        YFileStream s(YString::FromUtf8(path), 6);
        EXPECT_EQ(s.GetSizeAtOpen(), 0);
        s.Write("new", 3);
    }
    EXPECT_EQ(ReadFile(path), "new");

    YFileStream reader(YString::FromUtf8(path), 1);
    ExpectThrows([&] { reader.Write("x", 1); },
                 "Error writing to file \"" + path + "\", error \"Bad file descriptor\".", 256);
}

TEST_F(YFileStreamTests, ReadingAndWritingOneFileMayAlternate) {
    const std::string path = PathOf("alternate.bin");
    YFileStream s(YString::FromUtf8(path), 6);
    s.Write("abcd", 4);
    s.Seek(0, 0);
    char byte = 0;
    EXPECT_EQ(s.Read(&byte, 1), 1);
    EXPECT_EQ(byte, 'a');
    // No Seek comes between the read and this write. The position is 1 after reading 'a', so X
    // replaces b, the next read gives c and Y replaces d.
    s.Write("X", 1);
    EXPECT_EQ(s.Read(&byte, 1), 1);
    EXPECT_EQ(byte, 'c');
    s.Write("Y", 1);
    s.Close();
    EXPECT_EQ(ReadFile(path), "aXcY");
}

TEST_F(YFileStreamTests, TruncateCutsAtThePosition) {
    const std::string path = PathOf("truncate.bin");
    YFileStream s(YString::FromUtf8(path), 6);
    s.Write("0123456789", 10);
    // Truncate takes no length, so this seek alone decides that four bytes remain.
    s.Seek(4, 0);
    s.Truncate();
    EXPECT_EQ(s.GetSize(), 4);
    s.Close();
    EXPECT_EQ(ReadFile(path), "0123");
}

TEST_F(YFileStreamTests, BadSeeksAndSizesFail) {
    const std::string path = PathOf("seek.bin");
    YFileStream s(YString::FromUtf8(path), 6);
    s.Write("abc", 3);
    const std::string seekError = "Error performing seek \"" + path + "\", error \"Invalid argument\".";
    ExpectThrows([&] { s.Seek(-1, 0); }, seekError, 256);
    ExpectThrows([&] { s.Seek(0, 3); }, seekError, 256);
    // A refused seek must leave the position where the write had put it.
    EXPECT_EQ(s.GetPosition(), 3);
    char buffer[4];
    ExpectThrows([&] { s.Read(buffer, -1); }, "Trying to read a block of negative size.", 0);
    EXPECT_EQ(s.Read(buffer, 0), 0);
    // A negative write size is passed over in silence, whereas a negative read size throws.
    s.Write("x", -3);
    EXPECT_EQ(s.GetSize(), 3);
}

TEST_F(YFileStreamTests, TextLinesAreUtf8WithCarriageReturnLineFeed) {
    const std::string path = PathOf("lines.txt");
    {
        YFileStream s(YString::FromUtf8(path), 6);
        s.WriteLine(YString());
        s.WriteLine(YString::FromUtf8("Grüße"));
        s.WriteText(YString("x"));
    }
    // The literal is split because a hex escape takes in every hex digit that follows, and the e
    // after \x9F is one. The empty line leaves a bare CR LF, and WriteText adds no line end.
    EXPECT_EQ(ReadFile(path), "\r\nGr\xC3\xBC\xC3\x9F"
                              "e\r\nx");
}

TEST_F(YFileStreamTests, ClosedStreamRefusesEveryOperation) {
    YFileStream s;
    char byte = 0;
    const std::function<void()> calls[] = {
        [&] { s.Write(&byte, 1); }, [&] { s.Read(&byte, 1); }, [&] { s.Seek(0, 0); },
        [&] { s.GetPosition(); },   [&] { s.Flush(); },        [&] { s.IsEnd(); },
        [&] { s.Truncate(); },      [&] { s.GetSize(); },      [&] { s.CheckOpen(); },
    };
    for (const auto& call : calls) ExpectThrows(call, "File stream is not initialized.", 258);
    EXPECT_FALSE(s.IsOpen());
    // Closing a stream that was never opened is allowed, unlike the calls above.
    s.Close();
    EXPECT_FALSE(s.IsOpen());
}

TEST_F(YFileStreamTests, FlushReportsBytesThatCannotBeWritten) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    YFileStream s(YString("/dev/full"), 2);
    // The three bytes stay in a buffer, so this call succeeds and the lack of space comes to light
    // at Flush. Success of Write alone does not mean that the bytes were stored.
    s.Write("abc", 3);
    ExpectThrows([&] { s.Flush(); },
                 "Error writing to file \"/dev/full\", error \"No space left on device\".", 256);
}

TEST_F(YFileStreamTests, MappedFileReadsTheWholeFile) {
    const std::string path = PathOf("mapped.bin");
    WriteFile(path, "0123456789");
    YMappedFileStream s;
    EXPECT_FALSE(s.IsOpen());
    s.Open(YString::FromUtf8(path));
    EXPECT_TRUE(s.IsOpen());
    EXPECT_EQ(s.GetName().ToUtf8(), path);
    EXPECT_EQ(s.GetSize(), 10);
    char buffer[16] = {};
    EXPECT_EQ(s.Read(buffer, 4), 4);
    EXPECT_STREQ(buffer, "0123");
    // Here Seek returns the new position, 10 - 3 = 7, unlike YFileStream, which returns 0.
    EXPECT_EQ(s.Seek(-3, 2), 7);
    EXPECT_EQ(s.Read(buffer, 16), 3);
    EXPECT_TRUE(s.IsEnd());
    EXPECT_EQ(s.Read(buffer, 16), 0);
    // Targets outside the file are moved to its nearer end, 0 or 10, where YFileStream refuses a
    // negative one.
    EXPECT_EQ(s.Seek(-100, 1), 0);
    EXPECT_EQ(s.Seek(100, 0), 10);
    ExpectThrows([&] { s.Read(buffer, -1); }, "Trying to read a block of negative size.", 0);
    ExpectThrows([&] { s.Seek(0, 5); }, "Invalid seek origin.", 2);
    ExpectThrows([&] { s.Write("x", 1); }, "Service \"write to stream\" is not implemented.", 1);
    s.Close();
    EXPECT_FALSE(s.IsOpen());
    EXPECT_TRUE(s.GetName().IsEmpty());
}

TEST_F(YFileStreamTests, MappingFailuresNameTheStep) {
    const std::string empty = PathOf("empty.bin");
    WriteFile(empty, "");
    const std::string missing = PathOf("missing.bin");
    const std::string pipe = PathOf("pipe.bin");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string path, message;
    };
    // An empty file can be opened but not mapped, as mmap refuses a length of zero. Its message
    // therefore names the mapping step, while the others name the open.
    const Case cases[] = {
        {missing, "Could not open file " + missing + " for mapping. Error: No such file or directory"},
        {folder.Path(), "Could not open file " + folder.Path() + " for mapping. Error: Is a directory"},
        {empty, "Could not create file mapping for " + empty + ". Error: Invalid argument"},
        {pipe, "Could not open file " + pipe + " for mapping. Error: No such device"},
    };
    for (const Case& c : cases) {
        const YCallDeadline deadline(10, "opening a mapped file stream");
        YMappedFileStream s;
        ExpectThrows([&] { s.Open(YString::FromUtf8(c.path)); }, c.message, 0);
        EXPECT_FALSE(s.IsOpen());
        EXPECT_EQ(s.GetName().ToUtf8(), c.path);
        char byte;
        // After a failed open, Read gives 0 and does not throw, whereas a closed YFileStream
        // throws 258.
        EXPECT_EQ(s.Read(&byte, 1), 0);
    }
}

// The console stream works on the process's standard streams, so each test
// redirects them in a child process and reports through its exit code.
TEST_F(YFileStreamTests, ConsoleReadsStandardInputAndWritesStandardOutput) {
    const std::string input = PathOf("input.txt");
    const std::string output = PathOf("output.txt");
    WriteFile(input, "first\r\nsecond line\nabcdef");
    // Exit code 2 means that redirecting failed, 1 that a check failed, 0 that all passed.
    const auto child = [&] {
        if (!std::freopen(input.c_str(), "rb", stdin) || !std::freopen(output.c_str(), "wb", stdout))
            std::exit(2);
        bool ok = true;
        {
            YConsoleStream console;
            char line[8];
            // The buffer takes 7 characters and a terminator, so "second line" comes in two calls,
            // "second " and "line", without its line end. The &= evaluates its right side up to
            // the first false part even when ok is already false, so each call still consumes its
            // input.
            ok &= console.ReadLine(line, sizeof line) == 0 && std::strcmp(line, "first") == 0;
            ok &= console.ReadLine(line, sizeof line) == 0 && std::strcmp(line, "second ") == 0;
            ok &= console.ReadLine(line, sizeof line) == 0 && std::strcmp(line, "line") == 0;
            char bytes[16] = {};
            ok &= console.Read(bytes, 4) == 4 && std::strcmp(bytes, "abcd") == 0;
            ok &= console.Read(bytes, 16) == 2;
            // The two bytes before this, "ef", were the last; ReadLine answers 2 at the end of
            // input and 0 for a line or part of one.
            ok &= console.ReadLine(line, sizeof line) == 2;
            console.Write("raw", 3);
            // The single character 0xE9 leaves as the two UTF-8 bytes C3 A9.
            console.WriteText(YString("\xE9"));
            console.WriteLine(YString::FromUtf8("€"));
            console.Flush();
        }
        // The standard streams stay usable after the console stream is gone.
        ok &= std::fputs("!", stdout) >= 0 && std::fflush(stdout) == 0;
        std::exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
    // On the console WriteLine ends with a bare line feed, while on a file it writes CR LF.
    // EXPECT_EXIT waits for the child to end, so the output is complete when the parent reads it.
    EXPECT_EQ(ReadFile(output), "raw\xC3\xA9\xE2\x82\xAC\n!");
}

} // namespace YFileStreamTestsDetail
