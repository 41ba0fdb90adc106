/*
 * Runs small system programs and checks what reaches them, how their end is reported and which
 * addresses count as web or mail. A process that started is either waited for, which yields its
 * exit code, or released, which gives up the code but still has to leave no zombie. A failure to
 * start shows as -1 from the start call itself, with the reason in errno.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "testing/YTemporaryFolder.h"

namespace ProcessTestsDetail {

// Programs run in a fresh temporary folder.
class ProcessTests : public testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return folder.PathOf(name); }

    YTemporaryFolder folder;
};

// Polls until the process has been collected (no zombie left), for at most
// a generous while.
bool IsCollectedSoon(int processId) {
    // 1000 rounds of 10 ms, about 10 seconds.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        ReleaseProgram(0);
        // WNOHANG keeps the call from blocking while the program runs. ECHILD means that this
        // process has no such child left to wait for.
        if (waitpid(processId, nullptr, WNOHANG) < 0 && errno == ECHILD) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace ProcessTestsDetail

using namespace ProcessTestsDetail;

TEST_F(ProcessTests, ProgramsGetTheirArgumentsWordForWord) {
    // No shell: the text with a semicolon names one file.
    const int processId = StartProgram("touch", {"plain", "a b; touch c", "$(touch d)"}, folder.Path());
    ASSERT_GT(processId, 0);
    EXPECT_EQ(WaitForProgram(processId), 0);
    // touch makes one file for each argument, so the file names show how the arguments arrived.
    for (const char* name : {"plain", "a b; touch c", "$(touch d)"})
        EXPECT_TRUE(std::filesystem::exists(PathOf(name))) << name;
    // A shell would have run the commands inside the texts and made these two files.
    EXPECT_FALSE(std::filesystem::exists(PathOf("c")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("d")));
}

TEST_F(ProcessTests, WorkingFolderIsTheProgramsOnly) {
    const std::string before = CurrentDirectory();
    const int processId = StartProgram("touch", {"marker"}, folder.Path());
    ASSERT_GT(processId, 0);
    EXPECT_EQ(WaitForProgram(processId), 0);
    EXPECT_TRUE(std::filesystem::exists(PathOf("marker")));
    // The current directory belongs to the whole process, so starting a program elsewhere must not
    // move it.
    EXPECT_EQ(CurrentDirectory(), before);

    // The program exists but its folder does not, which is enough for the start to fail.
    EXPECT_EQ(StartProgram("touch", {"x"}, PathOf("missing")), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(ProcessTests, ExitCodesAndFailuresToStart) {
    EXPECT_EQ(WaitForProgram(StartProgram("true", {}, "")), 0);
    EXPECT_EQ(WaitForProgram(StartProgram("false", {}, "")), 1);
    const int sleeper = StartProgram("sleep", {"30"}, "");
    ASSERT_GT(sleeper, 0);
    kill(sleeper, SIGKILL);
    // An end by signal is reported as 128 plus its number, as shells do: 128 + 9 = 137.
    EXPECT_EQ(WaitForProgram(sleeper), 128 + SIGKILL);

    EXPECT_EQ(StartProgram("no-such-program-here", {}, ""), -1);
    EXPECT_EQ(errno, ENOENT);
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // start. It has no execute right, hence EACCES.
    std::ofstream(PathOf("data.txt")) << "not a program";
    EXPECT_EQ(StartProgram(PathOf("data.txt"), {}, ""), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(StartProgram("", {}, ""), -1);
}

TEST_F(ProcessTests, ReleasedProgramsAreCollected) {
    const int processId = StartProgram("true", {}, "");
    ASSERT_GT(processId, 0);
    ReleaseProgram(processId);
    EXPECT_TRUE(IsCollectedSoon(processId));
}

TEST(ProcessSchemeTests, SchemesAreRecognised) {
    struct Case {
        const char* text;
        AddressScheme scheme;
    };
    // A scheme needs a colon, a letter in front and no slash before the colon, and its case does
    // not matter. A single letter, as in "C:/x", counts as a drive and not as a scheme.
    for (const Case& c :
         {Case{"http://example.com", AddressScheme::Web}, Case{"HTTPS://x", AddressScheme::Web},
          Case{"mailto:a@b.c", AddressScheme::Mail}, Case{"file:///etc/passwd", AddressScheme::Other},
          Case{"javascript:alert(1)", AddressScheme::Other}, Case{"C:/x", AddressScheme::None},
          Case{"/usr/bin/true", AddressScheme::None}, Case{"www.example.com", AddressScheme::None},
          Case{"relative/a:b", AddressScheme::None}, Case{"", AddressScheme::None},
          Case{"1http://x", AddressScheme::None}, Case{"http", AddressScheme::None}})
        EXPECT_EQ(SchemeOf(c.text), c.scheme) << c.text;
}

TEST_F(ProcessTests, DesktopOpenerRefusesOtherSchemes) {
    // Only web and mail addresses are meant to reach the desktop; "file:" is Other in the table
    // above and is refused with EINVAL.
    EXPECT_EQ(OpenWithDesktop("file:///etc/passwd", ""), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(OpenWithDesktop("smb://server/share", ""), -1);
}
