#include "core/YException.h"

#include <atomic>

#include "core/YFormatter.h"

namespace {

void DefaultHook(const YString& text) {
    YNoOp(text);
}

std::atomic<YSystemExceptionHook> reportHook{&DefaultHook};

} // namespace

YException::YException(const YString& context, const YString& message, int32_t code)
    : context(context), message(message), code(code) {}

YException YException::FromFormatter(const YString& context, YFormatter& formatter, int32_t code) {
    return YException(context, formatter.GetResult(), code);
}

void ThrowYException(const YString& message, int32_t code) {
    throw YException(YString(), message, code);
}

void ReportSystemException(const char* context) noexcept {
    // A failure while building the text is not guarded again, but must not
    // escape a noexcept border either.
    try {
        YFormatter formatter(YString("SYSTEM EXCEPTION! {0}"));
        formatter.AddText(YString::ConstructAnsi(context));
        const YString text = formatter.GetResult();
        reportHook.load()(text);
    } catch (...) {
    }
}

YSystemExceptionHook SetSystemExceptionHook(YSystemExceptionHook hook) noexcept {
    return reportHook.exchange(hook ? hook : &DefaultHook);
}
