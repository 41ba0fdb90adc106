/*
 * Writes an attribute of a test's XML item, from UTF-8 text, under its hashed key.
 */
#pragma once

#include "core/YHashedString.h"
#include "io/xml/YXMLItem.h"

namespace YSkinTest {

inline void SetText(YXMLItem& item, const char* key, const char* text) {
    YVariant v;
    v.SetText(YString::FromUtf8(text));
    item.SetAttribute(YHashedString(key), v);
}

} // namespace YSkinTest
