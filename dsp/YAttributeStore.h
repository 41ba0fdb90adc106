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

} // namespace YAttributeStore
