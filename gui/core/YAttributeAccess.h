#pragma once
#include "core/YHashedString.h"
#include "core/YString.h"
#include "io/xml/YXMLItem.h"

// The attribute reads and writes of GUI descriptions, window states and
// structure dumps.
namespace YAttributeAccess {

// The value of the attribute, or null when the element has none.
inline const YVariant* Find(const YXMLItem& element, const char* name) {
    const YXMLAttribute* attribute = element.FindAttribute(YHashedString(name));
    return attribute ? &attribute->GetValue() : nullptr;
}

inline void SetText(YXMLItem& element, const char* name, const YString& text) {
    YVariant value;
    value.SetText(text);
    element.SetAttribute(YHashedString(name), value);
}

inline void SetBool(YXMLItem& element, const char* name, bool on) {
    YVariant value;
    value.SetInt8(on ? 1 : 0);
    element.SetAttribute(YHashedString(name), value);
}

} // namespace YAttributeAccess
