/*
 * Moves single values between a processor's fields and the attributes of one XML item, in the
 * direction fixed when the object is built, so that callers list a key once for both directions.
 * Because a number or switch equal to its default is left out, writing and reading must be given
 * the same default.
 */
#include "plugin/modular/YModularKeyStore.h"

#include <cmath>

#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace YModularKeyStoreDetail {

// A real differs from its default by this much or more.
constexpr double kRealTolerance = 1e-10;

} // namespace YModularKeyStoreDetail

YModularKeyStore::YModularKeyStore(YXMLStore& store) : item(*store.item), writing(store.IsWriting()) {}

void YModularKeyStore::Bool(const YHashedString& key, bool& value, bool defaultValue) {
    if (writing) {
        if (value == defaultValue) return;
        YVariant v;
        v.SetInt8(value ? 1 : 0);
        item.SetAttribute(key, v);
        return;
    }
    const YXMLAttribute* a = item.FindAttribute(key);
    value = a ? a->GetValue().GetBool() : defaultValue;
}

void YModularKeyStore::Int(const YHashedString& key, int32_t& value, int32_t defaultValue) {
    if (writing) {
        if (value == defaultValue) return;
        YVariant v;
        v.SetInt(value);
        item.SetAttribute(key, v);
        return;
    }
    // The number is returned as stored, without a range check; callers such as
    // YModularNoteSelection clamp it afterwards.
    const YXMLAttribute* a = item.FindAttribute(key);
    value = a ? a->GetValue().GetInt() : defaultValue;
}

void YModularKeyStore::Mask(const YHashedString& key, uint64_t& value, uint64_t defaultValue) {
    if (writing) {
        if (value == defaultValue) return;
        YVariant v;
        // The cast keeps all 64 bits, so a mask with bit 63 set comes back unchanged through the
        // opposite cast below.
        v.SetInt64(int64_t(value));
        item.SetAttribute(key, v);
        return;
    }
    const YXMLAttribute* a = item.FindAttribute(key);
    value = a ? uint64_t(a->GetValue().GetInt64()) : defaultValue;
}

void YModularKeyStore::Real(const YHashedString& key, double& value, double defaultValue) {
    if (writing) {
        // With default 1, a value of 1.00000000005 is left out and reads back as 1. A NaN fails
        // this comparison and is written.
        if (std::fabs(value - defaultValue) < YModularKeyStoreDetail::kRealTolerance) return;
        YVariant v;
        v.SetDouble(value);
        item.SetAttribute(key, v);
        return;
    }
    const YXMLAttribute* a = item.FindAttribute(key);
    value = a ? a->GetValue().GetDouble() : defaultValue;
    if (!std::isfinite(value)) value = defaultValue;
}

void YModularKeyStore::Text(const YHashedString& key, YString& value, bool keep) {
    if (writing) {
        // With keep, even an empty text has to be written, since a missing key would leave the
        // reader's old text in place.
        if (!keep && value.IsEmpty()) return;
        YVariant v;
        v.SetText(value);
        item.SetAttribute(key, v);
        return;
    }
    const YXMLAttribute* a = item.FindAttribute(key);
    if (a)
        value = a->GetValue().GetString();
    else if (!keep)
        value = YString();
}

YHashedString YModularKeyStore::Numbered(const char* base, int32_t index) {
    YString text = YString::ConstructAnsi(base);
    text.Append(YString::FromInteger(index));
    return YHashedString().Assign(text);
}
