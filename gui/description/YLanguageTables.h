#pragma once
#include <cstdint>

// The names of the "language" and "country" values of GUI descriptions:
// English words without blanks, index = value, each list starting with
// "Default". They carry no codes.
constexpr int32_t kLanguageCount = 142;
constexpr int32_t kCountryCount = 241;
// The value of an empty or unknown language name.
constexpr int32_t kEnglishLanguage = 31;

extern const char* const kLanguageNames[kLanguageCount];
extern const char* const kCountryNames[kCountryCount];
