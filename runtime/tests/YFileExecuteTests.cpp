/*
 * Checks how YFile starts programs and opens documents, folders, web addresses and mail, by
 * watching which arguments reach xdg-open. The fixture puts its own opener script ahead of the
 * rest of PATH and names the log through an environment variable that the script reads. Calls that
 * wait are followed by Opened, while ExecuteWWW and ExecuteMail need OpenedSoon, which polls. The
 * log grows over a whole test, so expected lists hold the earlier lines too.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "runtime/YFile.h"
#include "testing/YScopedEnvironment.h"
#include "testing/YTemporaryFolder.h"

namespace YFileExecuteTestsDetail {

// A stand-in for the desktop's opener, first in PATH: it writes each of its
// arguments on a line of its own to a log, so the tests see exactly what
// would have been opened.
class YFileExecuteTests : public testing::Test {
protected:
    void SetUp() override {
        // The variable's name goes into the script, not its value, so the shell looks up the log
        // path when the script runs. Appending with >> keeps the lines of earlier starts.
        folder.WriteFile("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$" +
                                             std::string(kLogVariable) + "\"\n");
        std::filesystem::permissions(folder.PathOf("bin/xdg-open"), std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        environment.Set("PATH", folder.PathOf("bin") + ":" + (path ? path : "/usr/bin:/bin"));
        environment.Set(kLogVariable, folder.PathOf("opened.log"));
    }

    std::vector<std::string> Opened() const {
        std::istringstream lines(folder.ReadFile("opened.log"));
        std::vector<std::string> opened;
        for (std::string line; std::getline(lines, line);) opened.push_back(line);
        return opened;
    }
    // For starts that do not wait: the log once it has count lines, or as it
    // is after a generous while.
    std::vector<std::string> OpenedSoon(size_t count) const {
        // At most 1000 waits of 10 ms, so about ten seconds plus the reads. count is a number of
        // lines, not of starts, and a timeout shows up as a short list rather than an error.
        for (int attempt = 0; attempt < 1000 && Opened().size() < count; ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Opened();
    }

    static constexpr const char* kLogVariable = "YFILE_TEST_OPENER_LOG";
    YTemporaryFolder folder;
    YScopedEnvironment environment;
};

// Gives the exception's message, or an empty string when nothing was thrown, so comparing with ""
// tests for a throw and a non-empty message at once.
std::string ExecuteFailureMessage(const YString& file, const YString& folder) {
    try {
        YFile::Execute(file, nullptr, folder, true, false);
    } catch (const YException& e) {
        return e.GetMessage().ToUtf8();
    }
    return std::string();
}

} // namespace YFileExecuteTestsDetail

using namespace YFileExecuteTestsDetail;

TEST_F(YFileExecuteTests, ProgramsRunInTheirOwnWorkingFolder) {
    const auto before = std::filesystem::current_path();
    YStringArray arguments;
    arguments.Add(YString::FromUtf8("made here"));
    // Passed through a shell, this argument would end the first command and create a file named
    // injected; as a plain argument it is one odd file name.
    arguments.Add(YString::FromUtf8("x; touch injected"));
    EXPECT_EQ(YFile::Execute(YString::FromUtf8("touch"), &arguments, folder.Text(), true, false), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.PathOf("made here")));
    EXPECT_TRUE(std::filesystem::exists(folder.PathOf("x; touch injected")));
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("injected")));
    EXPECT_EQ(std::filesystem::current_path(), before);
    EXPECT_EQ(YFile::Execute(YString::FromUtf8("false"), nullptr, YString(), true, false), 1);
    EXPECT_EQ(YFile::Execute(YString::FromUtf8("true"), nullptr, YString(), false, false), 0);
    EXPECT_TRUE(Opened().empty());
}

TEST_F(YFileExecuteTests, WhatCannotStartOrOpenThrows) {
    const std::string message = ExecuteFailureMessage(YString::FromUtf8("no-such-program-here"), YString());
    EXPECT_EQ(message.rfind("Could not execute file \"no-such-program-here\". ", 0), 0u) << message;
    EXPECT_NE(ExecuteFailureMessage(YString::FromUtf8("file:///etc/passwd"), YString()), "");
    EXPECT_NE(ExecuteFailureMessage(YString(), YString()), "");
    // Without an opener an address cannot be opened.
    environment.Set("PATH", folder.PathOf("nothing"));
    EXPECT_NE(ExecuteFailureMessage(YString::FromUtf8("https://example.com/"), YString()), "");
    EXPECT_TRUE(Opened().empty());
}

TEST_F(YFileExecuteTests, DocumentsAndFoldersGoToTheOpener) {
    folder.WriteFile("notes.txt", "text");
    folder.WriteFile("-rf", "text");
    EXPECT_EQ(YFile::Execute(folder.TextOf("notes.txt"), nullptr, YString(), true, false), 0);
    EXPECT_EQ(YFile::Execute(folder.Text(), nullptr, YString(), true, false), 0);
    // A name that looks like an option stays a name.
    EXPECT_EQ(YFile::Execute(YString::FromUtf8("-rf"), nullptr, folder.Text(), true, false), 0);
    // Shell only: even a program is opened, not run.
    EXPECT_EQ(YFile::Execute(YString::FromUtf8("touch"), nullptr, folder.Text(), true, true), 0);
    // The calls waited, so the log is complete here. Absolute paths arrive unchanged, while -rf
    // gets ./ in front so that the opener cannot take it for an option.
    EXPECT_EQ(Opened(),
              (std::vector<std::string>{folder.PathOf("notes.txt"), folder.Path(), "./-rf", "touch"}));
}

TEST_F(YFileExecuteTests, AddressesAreNeverStartedAsPrograms) {
    // A program that the address would name as a relative path.
    folder.WriteFile("https:/x.example", "#!/bin/sh\ntouch ran\n");
    std::filesystem::permissions(folder.PathOf("https:/x.example"), std::filesystem::perms::owner_all);
    EXPECT_EQ(YFile::Execute(YString::FromUtf8("https://x.example"), nullptr, folder.Text(), true, false), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("ran")));
    EXPECT_EQ(Opened(), (std::vector<std::string>{"https://x.example"}));
}

TEST_F(YFileExecuteTests, WebPagesOpenOnlyAsHttp) {
    // Refusal is silent: a throw from any of these calls would fail the test. An address without a
    // scheme is refused, not completed.
    for (const char* refused : {"www.example.com", "file:///etc/passwd", "javascript:alert(1)", "touch"})
        YFile::ExecuteWWW(YString::FromUtf8(refused));
    YFile::ExecuteWWW(YString());
    YFile::ExecuteWWW(YString::FromUtf8("https://quorvane.example/help?a=1&b=2"));
    EXPECT_EQ(OpenedSoon(1), (std::vector<std::string>{"https://quorvane.example/help?a=1&b=2"}));
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("touch")));
}

TEST_F(YFileExecuteTests, MailSubjectsArePercentEncoded) {
    YFile::ExecuteMail(YString::FromUtf8("support@quorvane.example"),
                       YString::FromUtf8("Bug report: \xC3\xA4 & more?"));
    // Waiting for each line before the next call keeps the log in call order.
    ASSERT_EQ(OpenedSoon(1).size(), 1u);
    YFile::ExecuteMail(YString::FromUtf8("support@quorvane.example"), YString());
    ASSERT_EQ(OpenedSoon(2).size(), 2u);
    // The address cannot smuggle in header fields of its own.
    YFile::ExecuteMail(YString::FromUtf8("a@b.example?attach=/etc/passwd"), YString());
    // The subject's two UTF-8 bytes C3 A4 become %C3%A4. An empty subject leaves out ?subject=
    // altogether, and in the address @ stays while ?, = and / are encoded.
    EXPECT_EQ(OpenedSoon(3),
              (std::vector<std::string>{
                  "mailto:support@quorvane.example?subject=Bug%20report%3A%20%C3%A4%20%26%20more%3F",
                  "mailto:support@quorvane.example", "mailto:a@b.example%3Fattach%3D%2Fetc%2Fpasswd"}));
}
