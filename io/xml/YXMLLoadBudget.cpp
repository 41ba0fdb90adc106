/*
 * Keeps each thread's load limits and throws the refusals of a budget that has passed its own. A
 * budget copies the limits when it is made, so a scope opened later does not change one already
 * counting.
 */
#include "io/xml/YXMLLoadBudget.h"

#include "core/YException.h"
#include "core/YFormatter.h"

namespace YXMLLoadBudgetDetail {

constinit thread_local YXMLLoadLimits threadLimits{};

} // namespace YXMLLoadBudgetDetail

YXMLLoadLimitsScope::YXMLLoadLimitsScope(const YXMLLoadLimits& limits) noexcept
    : previous(YXMLLoadBudgetDetail::threadLimits) {
    YXMLLoadBudgetDetail::threadLimits = limits;
}

YXMLLoadLimitsScope::~YXMLLoadLimitsScope() {
    // Scopes must end in the reverse order of their making, or an inner one would bring back
    // limits whose scope is over.
    YXMLLoadBudgetDetail::threadLimits = previous;
}

YXMLLoadLimits YXMLLoadLimitsScope::Current() noexcept {
    return YXMLLoadBudgetDetail::threadLimits;
}

void YXMLLoadBudget::Exceed(bool forText) {
    // Set before the throw, so that whoever catches the exception finds WasExceeded true.
    exceeded = true;
    YFormatter formatter(YString::Static(forText
                                             ? "The document holds more than {0} characters of text."
                                             : "The document holds more than {0} elements and attributes."));
    formatter.AddInt(forText ? limits.text : limits.nodes);
    throw YException::FromFormatter(YString(), formatter, YException::kData);
}

void YXMLLoadBudget::ExceedInflated() {
    exceeded = true;
    YFormatter formatter(YString::Static("The document inflates to more than {0} bytes."));
    formatter.AddInt(limits.inflated);
    throw YException::FromFormatter(YString(), formatter, YException::kData);
}

void YXMLLoadBudget::ExceedSize() {
    exceeded = true;
    YFormatter formatter(YString::Static("The document is larger than {0} bytes."));
    // Plain bytes share the inflated limit, 256 MiB by default.
    formatter.AddInt(limits.inflated);
    throw YException::FromFormatter(YString(), formatter, YException::kData);
}
