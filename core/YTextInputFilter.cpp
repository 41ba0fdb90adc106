/*
 * Implements four stateless character filters as constant objects behind one interface, and
 * applies a filter to a whole string. The static accessors return references to these shared
 * objects, so callers never own a filter. FilterCharacters wraps the given filter in a predicate
 * and passes that to the string's own Filter.
 */
#include "core/YTextInputFilter.h"

#include "core/YTextCompare.h"

namespace YTextInputFilterDetail {

constexpr bool IsDigit(char16_t c) noexcept {
    return c >= u'0' && c <= u'9';
}

class AnyTextFilter final : public YTextInputFilter {
public:
    bool IsAllowed(char16_t) const override { return true; }
    // 23 is 1 + 2 + 4 + 16, so both named panels are included.
    uint8_t GetKeyboardPanels() const override { return 23; }
};

class AlphanumericFilter final : public YTextInputFilter {
public:
    bool IsAllowed(char16_t c) const override {
        return IsDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    }
    uint8_t GetKeyboardPanels() const override { return kLettersPanel | kNumbersPanel; }
};

class IntegerFilter final : public YTextInputFilter {
public:
    // Sees one character without its position, so "1-2" passes whole.
    bool IsAllowed(char16_t c) const override { return c == u'-' || IsDigit(c); }
    uint8_t GetKeyboardPanels() const override { return kNumbersPanel; }
};

class RealNumberFilter final : public YTextInputFilter {
public:
    // Exponent letters are refused: "1e5" filters down to "15".
    bool IsAllowed(char16_t c) const override { return c == u',' || c == u'-' || c == u'.' || IsDigit(c); }
    uint8_t GetKeyboardPanels() const override { return kNumbersPanel | 4; }
};

// Constant-initialised and never destroyed, so static objects may use them
// while the library loads and unloads.
constinit const AnyTextFilter anyText;
constinit const AlphanumericFilter alphanumeric;
constinit const IntegerFilter integer;
constinit const RealNumberFilter realNumber;

class FilterPredicate final : public YCharPredicate {
public:
    explicit FilterPredicate(const YTextInputFilter& filter) : filter(filter) {}
    bool Test(char16_t c) const override { return filter.IsAllowed(c); }

private:
    // Held by reference, so the filter must outlive the predicate; FilterCharacters uses the
    // predicate only as a temporary within one call.
    const YTextInputFilter& filter;
};

} // namespace YTextInputFilterDetail

const YTextInputFilter& YTextInputFilter::AnyText() noexcept {
    return YTextInputFilterDetail::anyText;
}
const YTextInputFilter& YTextInputFilter::Alphanumeric() noexcept {
    return YTextInputFilterDetail::alphanumeric;
}
const YTextInputFilter& YTextInputFilter::Integer() noexcept {
    return YTextInputFilterDetail::integer;
}
const YTextInputFilter& YTextInputFilter::RealNumber() noexcept {
    return YTextInputFilterDetail::realNumber;
}

const YTextInputFilter& YTextInputFilter::ForAttribute(const YString& value) noexcept {
    // "INT" matches here too, while an empty value matches neither name and gets the any-text
    // filter.
    if (CompareTextNoCase(value, YString("int")) == 0) return Integer();
    if (CompareTextNoCase(value, YString("float")) == 0) return RealNumber();
    return AnyText();
}

void FilterCharacters(YString& text, const YTextInputFilter& filter) {
    text.Filter(YTextInputFilterDetail::FilterPredicate(filter));
}
