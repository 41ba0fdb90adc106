#pragma once
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

#include "core/YHashedString.h"
#include "gui/description/YGUIElementRegistry.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

using YAttributes = std::initializer_list<std::pair<const char*, const char*>>;

// Sets text attributes on an element and answers it.
inline YXMLItem& WithAttributes(YXMLItem& item, YAttributes attributes) {
    for (const auto& [name, text] : attributes) {
        YVariant value;
        value.SetText(YString::ConstructAnsi(text));
        item.SetAttribute(YHashedString::Copied(name), value);
    }
    return item;
}

// A "value" element of the type with the attributes.
inline std::unique_ptr<YXMLItem> ValueElement(const char* type, YAttributes attributes = {}) {
    auto item = std::make_unique<YXMLItem>(YString("value"));
    WithAttributes(*item, {{"type", type}});
    WithAttributes(*item, attributes);
    return item;
}

// The value the registry makes of such an element.
inline std::unique_ptr<YValueBase> MakeValue(const char* type, YAttributes attributes = {}) {
    return YGUIElementRegistry::Get().CreateValue(*ValueElement(type, attributes));
}

// The text of the attribute, or "(absent)".
inline std::string AttributeText(YXMLItem& item, const char* name) {
    if (!item.HasAttribute(YHashedString::Copied(name))) return "(absent)";
    return item.GetAttribute().GetString().ToUtf8();
}

inline void StoreValue(YValueBase& value, YXMLItem& item, bool writing) {
    YXMLStore store{writing ? YXMLStore::kWriting : uint8_t(0), &item};
    value.Store(store);
}

// The element tree of an XML text.
inline std::unique_ptr<YXMLItem> ParseDescription(const char* text) {
    auto item = std::make_unique<YXMLItem>();
    YMemoryStream stream(const_cast<char*>(text), int64_t(std::strlen(text)));
    YXMLDocument::LoadStrict(*item, stream);
    return item;
}
