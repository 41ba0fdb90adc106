/*
 * Runs a callable and turns a missing or different YException into a test failure at the caller's
 * source location. Both ExpectThrows overloads share one checker, while CaughtYException hands the
 * exception back for further checks. Exceptions of other types pass through to the caller.
 */
#include "testing/YExpectThrows.h"

#include <gtest/gtest.h>

#include <string>

#include "core/YException.h"

namespace {

void CheckThrown(const std::function<void()>& body, std::optional<std::string_view> message,
                 std::optional<int32_t> code, const std::source_location& where) {
    // Failures inside this helper would otherwise show only its own lines, not the calling test's.
    const testing::ScopedTrace trace(where.file_name(), int(where.line()), "ExpectThrows");
    try {
        body();
    } catch (const YException& e) {
        if (message) {
            EXPECT_EQ(e.GetMessage().ToUtf8(), *message);
        }
        if (code) {
            EXPECT_EQ(e.GetCode(), *code) << e.GetMessage().ToUtf8();
        }
        EXPECT_TRUE(e.GetContext().IsEmpty()) << e.GetContext().ToUtf8();
        return;
    }
    // Without a message the code must be set, as the overload taking only a code ensures;
    // otherwise *code would read an empty optional.
    if (message)
        ADD_FAILURE() << "no exception, expected " << *message;
    else
        ADD_FAILURE() << "no exception, expected code " << *code;
}

} // namespace

void ExpectThrows(const std::function<void()>& body, std::string_view message, std::optional<int32_t> code,
                  std::source_location where) {
    CheckThrown(body, message, code, where);
}

void ExpectThrows(const std::function<void()>& body, int32_t code, std::source_location where) {
    CheckThrown(body, std::nullopt, code, where);
}

YException CaughtYException(const std::function<void()>& body, std::source_location where) {
    try {
        body();
    } catch (const YException& e) {
        return e;
    }
    ADD_FAILURE_AT(where.file_name(), int(where.line())) << "no exception";
    // The failure above does not end the test, so the caller still needs an object: empty texts
    // and code -1.
    return YException(YString(), YString(), -1);
}
