#pragma once
#include <cstdint>

#include "core/YString.h"

// Which characters a text field takes, and which key groups an on-screen
// keyboard offers for it (GetCharacterClasses). The filters are shared.
class YCharacterFilter {
public:
    virtual ~YCharacterFilter() = default;
    virtual bool Accept(char16_t c) const = 0;
    virtual uint8_t GetCharacterClasses() const = 0;

    // Every character.
    static const YCharacterFilter& Any();
    // 'A'-'Z', 'a'-'z', '0'-'9'.
    static const YCharacterFilter& LettersAndDigits();
    // "int": digits and '-'.
    static const YCharacterFilter& Integer();
    // "float": digits, ',', '-', '.'.
    static const YCharacterFilter& Float();
    // "int" and "float" (any case) select those; any other name, Any.
    static const YCharacterFilter& ByName(const YString& name);
};
