/*
 * Turns attributes of a description element into lower-case text, integers and points. An absent
 * attribute yields a default instead of an error, and Fail is there for callers that must reject
 * one.
 */
#pragma once
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "graphics/YGeometry.h"
#include "io/xml/YXMLItem.h"

// How the editor reads the attributes of its GUI description's elements.
namespace YDescriptionAttributes {

inline std::string Lower(const YString& text) {
    std::string s = text.ToUtf8();
    // Taking unsigned char keeps tolower defined for UTF-8 bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

inline YString Text(const YXMLItem& element, const char* name) {
    return element.GetAttributeText(YHashedString(name), YString());
}

inline int32_t IntOr(const YXMLItem& element, const char* name, int32_t fallback) {
    const YXMLAttribute* a = element.FindAttribute(YHashedString(name));
    // The fallback covers only an absent attribute.
    return a ? a->GetValue().GetInt() : fallback;
}

// "x,y" or "x;y"; missing numbers are 0.
inline YPoint ParsePair(const YString& text) {
    const std::string s = text.ToUtf8();
    int x = 0, y = 0;
    if (std::sscanf(s.c_str(), "%d,%d", &x, &y) != 2) {
        // For "10;20" the first scan has already stored 10 in x, so both start again from 0.
        x = y = 0;
        if (std::sscanf(s.c_str(), "%d;%d", &x, &y) != 2 && std::sscanf(s.c_str(), "%d", &x) != 1) x = 0;
    }
    return {int32_t(x), int32_t(y)};
}

[[noreturn]] inline void Fail(const std::string& message) {
    ThrowYException(YString::FromUtf8(message), 0);
}

} // namespace YDescriptionAttributes
