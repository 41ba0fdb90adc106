#pragma once
#include <cstdint>

#include "core/YString.h"

// Decides which characters a text may hold: edit fields ask it for
// every typed or pasted character, the on-screen keyboard asks which key
// panels to offer, and names made from user-given names go through the
// alphanumeric filter. Exactly four filters exist, process-wide constants.
// Threads: any; the filters hold no data.
class YTextInputFilter {
public:
    // Bits of the panel set: letters, numbers; 4 and 16 are carried in the
    // values but nothing reads them.
    static constexpr uint8_t kLettersPanel = 1;
    static constexpr uint8_t kNumbersPanel = 2;

    virtual bool IsAllowed(char16_t character) const = 0;
    virtual uint8_t GetKeyboardPanels() const = 0;

    // Every character; panels 23.
    static const YTextInputFilter& AnyText() noexcept;
    // '0'-'9', 'A'-'Z', 'a'-'z'; panels 3.
    static const YTextInputFilter& Alphanumeric() noexcept;
    // '-' and '0'-'9'; panels 2.
    static const YTextInputFilter& Integer() noexcept;
    // ',', '-', '.' and '0'-'9'; panels 6.
    static const YTextInputFilter& RealNumber() noexcept;
    // The filter an edit field's "filter" attribute names: "int" the integer
    // filter, "float" the real-number one, anything else the any-text one
    // (compared without case or accents).
    static const YTextInputFilter& ForAttribute(const YString& value) noexcept;

protected:
    constexpr YTextInputFilter() noexcept = default;
    ~YTextInputFilter() = default;
};

// Keeps only the characters of text that filter accepts, in order (edit-field
// paste, settings element names).
void FilterCharacters(YString& text, const YTextInputFilter& filter);
