#pragma once
#include "core/YHashedString.h"

// The attribute keys of index trees, made once.
namespace YPresetKeys {
const YHashedString& Name();
const YHashedString& Info();
const YHashedString& Compressed();
const YHashedString& Favourite();
const YHashedString& ExchangeIndex();
} // namespace YPresetKeys
