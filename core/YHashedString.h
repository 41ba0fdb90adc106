#pragma once
#include "core/YString.h"

#include <cstdint>
#include <type_traits>

// The name hash of keys and hash-map buckets: Jenkins' one-at-a-time hash
// over the character codes with 'A' to 'Z' lowered (other letters, accented
// ones included, keep their codes). An 8-bit text's bytes count as their
// Latin-1 codes, so a literal and its UTF-16 copy hash alike; the empty text
// hashes to 0. Constant-evaluable, so keys of literals can carry their hash
// from compile time.
template <typename Unit> constexpr uint32_t YNameHash(const Unit* text, int32_t length) noexcept {
    uint32_t h = 0;
    for (int32_t i = 0; i < length; i++) {
        uint32_t c = uint32_t(std::make_unsigned_t<Unit>(text[i]));
        if (c >= 'A' && c <= 'Z') c += 32;
        h += c;
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}

template <int Capacity> uint32_t YNameHash(const YBasicString<Capacity>& text) noexcept {
    if (const char* bytes = text.StaticText()) return YNameHash(bytes, text.Length());
    return YNameHash(text.Units(), text.Length());
}

// A name key: the name and its precomputed name hash. XML attributes are
// found by these keys, hash first.
// Threads: a value type; one key is not safe for two threads when either changes it.
class YHashedString {
public:
    YHashedString() noexcept = default;
    // Refers to a static zero-terminated 8-bit name without copying; the hash is computed here.
    explicit YHashedString(const char* staticName) noexcept;
    // Refers to a static 8-bit name of the given length whose name hash the
    // caller computed in advance (for instance with YNameHash at compile time).
    YHashedString(const char* staticName, int32_t length, uint32_t hash) noexcept;

    // Takes a copy of text (a short text goes inline) and computes its hash.
    template <int Capacity> YHashedString& Assign(const YBasicString<Capacity>& name) {
        text = name;
        hash = YNameHash(text);
        return *this;
    }
    // The key of name, as Assign makes it.
    static YHashedString Of(const YString& name) {
        YHashedString key;
        key.Assign(name);
        return key;
    }
    // The key of an 8-bit name copied into the key, so that it may outlive
    // the caller's buffer (a numbered name built on the stack, above all).
    static YHashedString Copied(const char* name) { return Of(YString::ConstructAnsi(name)); }

    // Zero when the keys are equal: the hashes decide first (their wrapping
    // difference), then the names compared without case or accents. The sign
    // is no ordering.
    int32_t Compare(const YHashedString& other) const noexcept;

    uint32_t Hash() const noexcept { return hash; }
    const YShortString& Text() const noexcept { return text; }

private:
    uint32_t hash = 0;
    YShortString text;
};
