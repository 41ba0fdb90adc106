/*
 * Walks the array once and, for each element, either writes a numbered attribute or fills the
 * value back in, the store's direction deciding which; the defaults one direction leaves out are
 * what the other restores.
 */
#include "parameters/YArrayStore.h"

#include "core/YHashedString.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

void StoreIntArray(YXMLStore& store, int32_t* values, int32_t count, const YString& prefix, int32_t first,
                   int32_t defaultValue) {
    if (!store.item) return;
    YXMLItem& item = *store.item;
    for (int32_t i = 0; i < count; ++i) {
        YString key = prefix;
        // Widened to 64 bits before the addition, so a first near the int32 limit cannot overflow:
        // 2147483647 + 1 gives 2147483648 in the key.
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
            values[i] = YIntegerValue<int32_t>::ReadDecimalPrefix(
                sub->GetAttributeText(YHashedString("value"), YString()));
        } else if (const YXMLAttribute* attribute = item.FindAttribute(name)) {
            values[i] = YIntegerValue<int32_t>::ReadDecimalPrefix(attribute->GetValue().GetString());
        } else {
            values[i] = defaultValue;
        }
    }
}
