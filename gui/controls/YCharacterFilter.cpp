/*
 * Supplies shared filters that pair a test for a single character with a set of key group bits.
 * Accept sees no position or neighbours, so the form of a number is not checked here.
 */
#include "gui/controls/YCharacterFilter.h"

#include <string>

namespace YCharacterFilterDetail {

// Stores a plain function pointer, so the lambdas passed in must not capture anything.
class Filter final : public YCharacterFilter {
public:
    using Test = bool (*)(char16_t);
    Filter(Test test, uint8_t classes) : test(test), classes(classes) {}
    bool Accept(char16_t c) const override { return test(c); }
    uint8_t GetCharacterClasses() const override { return classes; }

private:
    Test test;
    uint8_t classes;
};

bool IsDigit(char16_t c) {
    return c >= '0' && c <= '9';
}

} // namespace YCharacterFilterDetail

const YCharacterFilter& YCharacterFilter::Any() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const YCharacterFilterDetail::Filter filter([](char16_t) { return true; }, 0x17);
    return filter;
}

const YCharacterFilter& YCharacterFilter::LettersAndDigits() {
    static const YCharacterFilterDetail::Filter filter(
        [](char16_t c) {
            return YCharacterFilterDetail::IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        },
        0x03);
    return filter;
}

const YCharacterFilter& YCharacterFilter::Integer() {
    static const YCharacterFilterDetail::Filter filter(
        [](char16_t c) { return YCharacterFilterDetail::IsDigit(c) || c == '-'; }, 0x02);
    return filter;
}

const YCharacterFilter& YCharacterFilter::Float() {
    static const YCharacterFilterDetail::Filter filter(
        [](char16_t c) { return YCharacterFilterDetail::IsDigit(c) || c == ',' || c == '-' || c == '.'; },
        0x06);
    return filter;
}

const YCharacterFilter& YCharacterFilter::ByName(const YString& name) {
    const std::string text = name.ToUtf8();
    // Setting bit 0x20 lowers ASCII letters: 'I' (0x49) becomes 'i' (0x69). The wanted word must
    // be lower case, and the length test keeps the index inside it.
    auto is = [&](const char* want) {
        if (text.size() != std::char_traits<char>::length(want)) return false;
        for (size_t i = 0; i < text.size(); ++i)
            if (char(text[i] | 0x20) != want[i]) return false;
        return true;
    };
    if (is("int")) return Integer();
    if (is("float")) return Float();
    return Any();
}
