#pragma once
#include <cstdint>

#include "core/YString.h"

struct YXMLStore;
class YRangedParameter;

// The value-store operations of settings that have a default: an attribute
// is written only when the value differs from the default (reals by 1e-10
// or more) and a missing attribute reads as the default. Writing never
// removes an attribute that the item already holds. Used by multiparameters,
// links, controllers and the arpeggiator.
// Threads: the thread that stores or loads the owner's state (UI thread).

void StoreBoolValue(YXMLStore& store, const YString& key, bool& value, bool defaultValue);
void StoreIntValue(YXMLStore& store, const YString& key, int32_t& value, int32_t defaultValue);
// Writes the parameter's stored form (ToStoredValue); reading converts back,
// clamps into the range (a text that is not a number gives the maximum) and
// makes the result value and current value, both marked set, without
// telling listeners or the host.
void StoreRealValue(YXMLStore& store, const YString& key, YRangedParameter& parameter, double defaultValue);
