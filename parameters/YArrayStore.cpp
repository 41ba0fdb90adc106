#include "parameters/YArrayStore.h"

#include <algorithm>
#include <string>

#include "core/YHashedString.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

int32_t ParseStoredInt(const YString& text) noexcept {
    const int32_t length = text.Length();
    int32_t at = 0;
    const bool negative = length > 0 && text[0] == u'-';
    if (negative) ++at;
    int64_t value = 0;
    for (; at < length && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        // Hostile runs of digits stop growing beyond 32 bits.
        value = std::min<int64_t>(value * 10 + (text[at] - u'0'), int64_t(INT32_MAX) + 1);
    }
    if (negative) value = -value;
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

void StoreIntArray(YXMLStore& store, int32_t* values, int32_t count, const YString& prefix, int32_t first,
                   int32_t defaultValue) {
    if (!store.item) return;
    YXMLItem& item = *store.item;
    for (int32_t i = 0; i < count; ++i) {
        YString key = prefix;
        key.Append(YString::FromInteger(int64_t(first) + i));
        const YHashedString name = YHashedString::Of(key);
        if (store.IsWriting()) {
            if (values[i] == defaultValue) continue;
            YVariant v;
            v.SetInt(values[i]);
            item.SetAttribute(name, v);
            continue;
        }
        if (const YXMLItem* sub = item.FindSubItem(key)) {
            values[i] = ParseStoredInt(sub->GetAttributeText(YHashedString("value"), YString()));
        } else if (const YXMLAttribute* attribute = item.FindAttribute(name)) {
            values[i] = ParseStoredInt(attribute->GetValue().GetString());
        } else {
            values[i] = defaultValue;
        }
    }
}
