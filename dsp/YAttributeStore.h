#pragma once
#include <cstdint>

#include "core/YHashedString.h"
#include "core/YString.h"
#include "io/xml/YVariant.h"

class YXMLItem;
struct YXMLStore;

// Small helpers of the DSP settings stores: attribute keys, lookups and the
// "written when not the default, read as the default when missing" rule.
// Values read that are not finite take the default.
// Threads: the thread that stores the owner's settings.
namespace YAttributeStore {

YHashedString Key(const char* name);
YHashedString Key(const YString& name);
// The attribute's value, or null.
const YVariant* Find(const YXMLItem& item, const char* name);
// An element of a numbered list (its name with the index): a sub-item of
// that name gives its "value" attribute (a YException when it has none),
// else the attribute of that name; null when neither is there.
const YVariant* FindElement(YXMLItem& item, const YString& name);

YVariant IntValue(int32_t number);
YVariant RealValue(double number);
YVariant BoolValue(bool on);
YVariant TextValue(const YString& text);
void Set(YXMLItem& item, const char* name, const YVariant& value);

// Written when 1e-10 or more away from the default.
void Real(YXMLStore& store, const char* name, double& value, double defaultValue);
// Written when 1e-10 or more away from the default; read held to low..high.
void Real(YXMLStore& store, const char* name, double& value, double defaultValue, double low, double high);
// Written when it differs from the default.
void Bool(YXMLStore& store, const char* name, bool& value, bool defaultValue);
// Written when it differs from the default; read held to low..high.
void Int(YXMLStore& store, const char* name, int32_t& value, int32_t defaultValue, int32_t low, int32_t high);

// The signal generator's forms, whose reads take only NaN as the default:
// an infinity reads as the nearer bound. The name is copied into the key,
// so that it may be a numbered name built on the stack.
// Written when 1e-10 or more away from the default; read held to low..high.
void HeldReal(YXMLStore& store, const char* name, double& value, double defaultValue, double low = -1e300,
              double high = 1e300);
// Written when it differs from the default; read as a real held to
// low..high and cut to an integer.
void HeldInt(YXMLStore& store, const char* name, int32_t& value, int32_t defaultValue, int32_t low,
             int32_t high);

} // namespace YAttributeStore
