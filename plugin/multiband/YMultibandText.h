#pragma once
#include <cstdint>
#include <string>

#include "core/YString.h"

// The names of the multiband module's parameters and stored keys, made from
// ASCII texts and numbers.
namespace YMultibandText {

inline YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

inline YString Numbered(const char* text, int32_t number) {
    return Text((std::string(text) + std::to_string(number)).c_str());
}

} // namespace YMultibandText
