/*
 * Reads and writes single settings as XML attributes, with one call for both directions chosen by
 * store.IsWriting(). Writing leaves out a value that equals its default, and reading puts the
 * default back when the attribute is missing, so both calls must name the same default. Ranges are
 * applied on reading only; the Held forms differ from the plain ones in how they treat infinities.
 */
#include "dsp/YAttributeStore.h"

#include <algorithm>
#include <cmath>

#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace YAttributeStore {

YHashedString Key(const YString& name) {
    return YHashedString::Of(name);
}

YHashedString Key(const char* name) {
    return Key(YString::Static(name));
}

const YVariant* Find(const YXMLItem& item, const char* name) {
    const YXMLAttribute* attribute = item.FindAttribute(Key(name));
    return attribute ? &attribute->GetValue() : nullptr;
}

const YVariant* FindElement(YXMLItem& item, const YString& name) {
    // The sub-item wins when both forms exist, and one without a "value" attribute does not fall
    // back to the plain attribute.
    if (YXMLItem* sub = item.FindSubItem(name)) return &sub->GetRequiredAttribute(Key("value"));
    const YXMLAttribute* attribute = item.FindAttribute(Key(name));
    return attribute ? &attribute->GetValue() : nullptr;
}

YVariant IntValue(int32_t number) {
    YVariant v;
    v.SetInt(number);
    return v;
}

YVariant RealValue(double number) {
    YVariant v;
    v.SetDouble(number);
    return v;
}

YVariant BoolValue(bool on) {
    YVariant v;
    v.SetInt8(on ? 1 : 0);
    return v;
}

YVariant TextValue(const YString& text) {
    YVariant v;
    v.SetText(text);
    return v;
}

void Set(YXMLItem& item, const char* name, const YVariant& value) {
    item.SetAttribute(Key(name), value);
}

void Real(YXMLStore& store, const char* name, double& value, double defaultValue) {
    if (store.IsWriting()) {
        // A difference below the tolerance is lost: 1.00000000001 with default 1 is not written
        // and reads back as exactly 1. NaN fails the comparison too, so it is never written.
        if (std::fabs(value - defaultValue) >= 1e-10) Set(*store.item, name, RealValue(value));
        return;
    }
    const YVariant* stored = Find(*store.item, name);
    const double number = stored ? stored->GetDouble() : defaultValue;
    value = std::isfinite(number) ? number : defaultValue;
}

void Real(YXMLStore& store, const char* name, double& value, double defaultValue, double low, double high) {
    if (store.IsWriting()) {
        Real(store, name, value, defaultValue);
        return;
    }
    const YVariant* stored = Find(*store.item, name);
    const double number = stored ? stored->GetDouble() : defaultValue;
    // The finite test comes first because clamp would turn an infinity into a bound and let NaN
    // through. The default itself is not clamped here.
    value = std::isfinite(number) ? std::clamp(number, low, high) : defaultValue;
}

void Bool(YXMLStore& store, const char* name, bool& value, bool defaultValue) {
    if (store.IsWriting()) {
        if (value != defaultValue) Set(*store.item, name, BoolValue(value));
        return;
    }
    const YVariant* stored = Find(*store.item, name);
    value = stored ? stored->GetBool() : defaultValue;
}

void Int(YXMLStore& store, const char* name, int32_t& value, int32_t defaultValue, int32_t low,
         int32_t high) {
    if (store.IsWriting()) {
        if (value != defaultValue) Set(*store.item, name, IntValue(value));
        return;
    }
    const YVariant* stored = Find(*store.item, name);
    // Unlike the ranged Real, this clamps the default as well, so a missing key still gives a
    // value within low..high.
    value = std::clamp(stored ? stored->GetInt() : defaultValue, low, high);
}

void HeldReal(YXMLStore& store, const char* name, double& value, double defaultValue, double low,
              double high) {
    const YHashedString key = YHashedString::Copied(name);
    if (store.IsWriting()) {
        if (std::fabs(value - defaultValue) >= 1e-10) store.item->SetAttribute(key, RealValue(value));
        return;
    }
    const YXMLAttribute* attribute = store.item->FindAttribute(key);
    const double number = attribute ? attribute->GetValue().GetDouble() : defaultValue;
    // An infinity passes the NaN test and clamps to a bound: with the default range, plus infinity
    // loads as 1e300.
    value = std::isnan(number) ? defaultValue : std::clamp(number, low, high);
}

void HeldInt(YXMLStore& store, const char* name, int32_t& value, int32_t defaultValue, int32_t low,
             int32_t high) {
    const YHashedString key = YHashedString::Copied(name);
    if (store.IsWriting()) {
        if (value != defaultValue) store.item->SetAttribute(key, IntValue(value));
        return;
    }
    const YXMLAttribute* attribute = store.item->FindAttribute(key);
    if (!attribute) {
        value = defaultValue;
        return;
    }
    // Reading as a real and clamping before the cast keeps huge numbers from overflowing int32_t:
    // 1e12 with high = 64 gives 64. The cast cuts toward zero, so 2.9 gives 2 and -2.9 gives -2.
    const double number = attribute->GetValue().GetDouble();
    value = std::isnan(number) ? defaultValue : int32_t(std::clamp(number, double(low), double(high)));
}

} // namespace YAttributeStore
