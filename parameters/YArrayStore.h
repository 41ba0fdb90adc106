#pragma once
#include <cstdint>

#include "core/YString.h"

struct YXMLStore;

// A fixed array of integers as numbered attributes: the key of values[i] is
// prefix followed by first + i ("Types0", "Types1", ...). Writing leaves out
// values equal to the default; reading takes a sub-item of that name (its
// "value" attribute) before an attribute, else the default. Texts read as
// an optional '-' and the digits up to the first other character (none: 0),
// held to 32 bits (YIntegerValue::ReadDecimalPrefix).
// Threads: whoever owns the array and the tree.
void StoreIntArray(YXMLStore& store, int32_t* values, int32_t count, const YString& prefix, int32_t first,
                   int32_t defaultValue);
