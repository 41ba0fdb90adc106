/*
 * Each operation works in both directions: the store's mode decides whether the caller's setting
 * is written to the item or replaced from it. A store without an item leaves the setting as it is,
 * so not even the default is applied. On loading, HasAttribute must run just before GetAttribute,
 * which takes no key of its own.
 */
#include "plugin/midi/YValueStore.h"

#include <algorithm>
#include <cmath>

#include "core/YHashedString.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YParameterKinds.h"

void StoreBoolValue(YXMLStore& store, const YString& key, bool& value, bool defaultValue) {
    if (!store.item) return;
    const YHashedString hashed = YHashedString::Of(key);
    if (store.IsWriting()) {
        if (value == defaultValue) return;
        YVariant stored;
        stored.SetInt8(value ? 1 : 0);
        store.item->SetAttribute(hashed, stored);
        return;
    }
    value = store.item->HasAttribute(hashed) ? store.item->GetAttribute().GetBool() : defaultValue;
}

void StoreIntValue(YXMLStore& store, const YString& key, int32_t& value, int32_t defaultValue) {
    if (!store.item) return;
    const YHashedString hashed = YHashedString::Of(key);
    if (store.IsWriting()) {
        if (value == defaultValue) return;
        YVariant stored;
        stored.SetInt(value);
        store.item->SetAttribute(hashed, stored);
        return;
    }
    value = store.item->HasAttribute(hashed) ? store.item->GetAttribute().GetInt() : defaultValue;
}

void StoreRealValue(YXMLStore& store, const YString& key, YRangedParameter& parameter, double defaultValue) {
    if (!store.item) return;
    const YHashedString hashed = YHashedString::Of(key);
    YValue& member = parameter.Member();
    if (store.IsWriting()) {
        // The comparison is made on the member's own value, not on its stored form, so
        // defaultValue must be given in the member's units. A NaN value fails the test and is
        // therefore written.
        if (std::fabs(member.GetValue() - defaultValue) < 1e-10) return;
        YVariant stored;
        stored.SetDouble(parameter.ToStoredValue(member.GetValue()));
        store.item->SetAttribute(hashed, stored);
        return;
    }
    // The default is already in the member's units and skips FromStoredValue, but it still passes
    // through the clamp below.
    double number = defaultValue;
    if (store.item->HasAttribute(hashed))
        number = parameter.FromStoredValue(store.item->GetAttribute().GetDouble());
    // std::min keeps its first argument for a NaN second, so NaN loads as the maximum.
    number = std::max(member.GetMin(), std::min(member.GetMax(), number));
    parameter.SetCurrentValue(number);
    member.SetValue(number);
}
