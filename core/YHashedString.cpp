#include "core/YHashedString.h"

#include "core/YTextCompare.h"

#include <cassert>
#include <cstring>

YHashedString::YHashedString(const char* staticName) noexcept
    : hash(YNameHash(staticName, int32_t(std::strlen(staticName)))), text(YShortString::Static(staticName)) {}

YHashedString::YHashedString(const char* staticName, int32_t length, uint32_t precomputedHash) noexcept
    : hash(precomputedHash), text(YShortString::Static(staticName, length)) {
    assert(hash == YNameHash(staticName, length));
}

int32_t YHashedString::Compare(const YHashedString& other) const noexcept {
    if (hash != other.hash) return int32_t(hash - other.hash);
    return CompareTextNoCase(text, other.text);
}
