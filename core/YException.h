#pragma once
#include <exception>

#include "core/YString.h"

class YFormatter;

// The one exception type of the system, thrown by value and caught by
// reference. Throws leave the context empty; the message carries the
// information and the code names the failure family.
class YException {
public:
    enum Code : int32_t {
        kGeneral = 0,
        kNotImplemented = 1,
        kBadArgument = 2,
        kData = 256,
        kOpen = 257,
        kNotSetUp = 258,
        kNetwork = 512,
        kHTTP = 513,
        kGraphics = 768,
    };

    YException(const YString& context, const YString& message, int32_t code = kGeneral);
    YException(const YException& other) = default;
    YException& operator=(const YException& other) = default;
    virtual ~YException() = default;

    // The formatter's result text becomes the message.
    static YException FromFormatter(const YString& context, YFormatter& formatter, int32_t code = kGeneral);

    const YString& GetContext() const noexcept { return context; }
    const YString& GetMessage() const noexcept { return message; }
    int32_t GetCode() const noexcept { return code; }

private:
    YString context;
    YString message;
    int32_t code;
};

// Throws YException(empty context, message, code).
[[noreturn]] void ThrowYException(const YString& message, int32_t code = YException::kGeneral);

// The framework's empty function: the report hook of the border pattern and
// the body of empty callbacks.
template <typename... A> inline void YNoOp(A&&...) noexcept {}

// Builds the "SYSTEM EXCEPTION! {0}" text and hands it to the report hook;
// never throws. Tests can observe the text through SetSystemExceptionHook.
void ReportSystemException(const char* context) noexcept;
using YSystemExceptionHook = void (*)(const YString& text);
// Replaces the report hook (YNoOp by default); returns the previous one.
YSystemExceptionHook SetSystemExceptionHook(YSystemExceptionHook hook) noexcept;

// The border pattern: runs body; a YException is dropped quietly, any other
// exception becomes "SYSTEM EXCEPTION! <context>" for the report hook, and
// the border returns failureResult. Every function reachable from outside
// (host entries, timers, event handlers, tasks) wraps its body in it.
template <typename R, typename Body>
R GuardBorder(const char* context, R failureResult, Body&& body) noexcept {
    try {
        return body();
    } catch (const YException&) {
    } catch (...) {
        ReportSystemException(context);
    }
    return failureResult;
}

template <typename Body> void GuardBorder(const char* context, Body&& body) noexcept {
    try {
        body();
    } catch (const YException&) {
    } catch (...) {
        ReportSystemException(context);
    }
}

// The pattern of the readers of outside bytes (documents, resource
// libraries): runs body; a YException passes on as it is, any other
// std::exception (std::bad_alloc above all) becomes YException(message,
// code), so that a reader fails the one documented way whatever went wrong
// inside it. message must be a static text.
template <typename Body> decltype(auto) GuardLoad(const char* message, int32_t code, Body&& body) {
    try {
        return body();
    } catch (const std::exception&) {
        ThrowYException(YString::Static(message), code);
    }
}
