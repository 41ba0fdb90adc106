/*
 * Checks that YException carries its context, message and code through copies, and that
 * GuardBorder keeps exceptions from leaving a call. At the border a YException is swallowed
 * silently, while other exceptions go to the system exception hook. HookScope redirects that hook
 * to RecordReport, which stores the last text and a count in shared variables, so a test that
 * inspects reports has to create the scope first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "core/YException.h"
#include "core/YFormatter.h"

namespace YExceptionTestsDetail {

YString lastReport;
int reports = 0;

void RecordReport(const YString& text) {
    lastReport = text;
    ++reports;
}

// Installs the recording hook for one test and puts the previous one back.
struct HookScope {
    // Setting the hook returns the one it replaces, which the destructor needs to restore it.
    // Clearing the records here keeps an earlier test's reports out of this one.
    HookScope() : previous(SetSystemExceptionHook(&RecordReport)) {
        lastReport = YString();
        reports = 0;
    }
    ~HookScope() { SetSystemExceptionHook(previous); }
    YSystemExceptionHook previous;
};

} // namespace YExceptionTestsDetail

using namespace YExceptionTestsDetail;

TEST(YExceptionTests, CopyKeepsContextMessageAndCode) {
    try {
        try {
            ThrowYException(YString("Invalid seek origin."), YException::kBadArgument);
        } catch (const YException& e) {
            YException copy(e);
            // The first exception is destroyed once its handler is left, so the outer handler sees
            // only what the copy carried over.
            throw copy;
        }
    } catch (const YException& e) {
        EXPECT_TRUE(e.GetContext().IsEmpty());
        EXPECT_EQ(e.GetMessage(), "Invalid seek origin.");
        EXPECT_EQ(e.GetCode(), 2);
    }
}

TEST(YExceptionTests, FromFormatterTakesTheResultText) {
    YFormatter formatter(
        YString("File \"{0}\" could not be opened. Make sure that it exists.\nError: \"{1}\"."));
    formatter.AddText(YString("a.txt")).AddText(YString("No such file"));
    const YException e = YException::FromFormatter(YString(), formatter, YException::kOpen);
    EXPECT_EQ(e.GetMessage(),
              "File \"a.txt\" could not be opened. Make sure that it exists.\nError: \"No such file\".");
    EXPECT_EQ(e.GetCode(), 257);
}

TEST(YExceptionTests, BorderDropsYExceptionQuietly) {
    HookScope hook;
    // The second argument is the result to return when the body throws.
    const int result = GuardBorder("YEvent::ExecutePendingEvent", -1,
                                   []() -> int { ThrowYException(YString("Index out of range.")); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(reports, 0);
}

TEST(YExceptionTests, BorderReportsOtherExceptionsWithItsContext) {
    HookScope hook;
    struct Case {
        const char* context;
        std::function<void()> body;
    };
    // The thrown int has no std::exception base, so the border must also catch types it knows
    // nothing about.
    const Case cases[] = {{"YEvent::ExecutePendingEvent", [] { throw std::bad_alloc(); }},
                          {"YModuleDecRef", [] { throw 42; }},
                          {"YAudioPluginVST3Adapter::setActive", [] { throw std::runtime_error("x"); }}};
    for (const Case& c : cases) {
        GuardBorder(c.context, c.body);
        EXPECT_EQ(lastReport.ToUtf8(), std::string("SYSTEM EXCEPTION! ") + c.context);
    }
    // Checked before the guarded calls below, so that the count covers the three table rows only.
    EXPECT_EQ(reports, 3);
    EXPECT_FALSE(GuardBorder("X::Y", false, []() -> bool { throw std::bad_alloc(); }));
    EXPECT_TRUE(GuardBorder("X::Y", false, [] { return true; }));
}
