#include "io/xml/XMLEntityTable.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include <string>
#include <string_view>

namespace XMLEntityTableDetail {

// Constant-initialised, so readers and writers on any thread see it complete.
constexpr XMLEntityTable::Entry kEntries[XMLEntityTable::kEntityCount] = {
    {u'&', u"amp", 3, u"&amp;", 5},    {u'<', u"lt", 2, u"&lt;", 4},     {u'>', u"gt", 2, u"&gt;", 4},
    {u'\'', u"apos", 4, u"&apos;", 6}, {u'"', u"quot", 4, u"&quot;", 6}, {u'\n', u"#10", 3, u"&#10;", 5},
};

// Calls body(units, length) with the text's characters as 8-bit or UTF-16 units.
template <typename Body> auto WithUnits(const YString& text, Body&& body) {
    if (const char* bytes = text.StaticText())
        return body(reinterpret_cast<const unsigned char*>(bytes), text.Length());
    return body(text.Units(), text.Length());
}

int32_t EntityIndex(char16_t c) noexcept {
    for (int32_t k = 0; k < XMLEntityTable::kEntityCount; ++k)
        if (kEntries[k].character == c) return k;
    return -1;
}

// Copies units to a new text, replacing each character for which indexOf
// gives an entry by that entry's replacement. Returns the text itself when
// nothing needs replacing.
template <typename Unit, typename IndexOf>
YString EscapeUnits(const YString& text, const Unit* units, int32_t length, IndexOf&& indexOf) {
    int32_t first = 0;
    while (first < length && indexOf(char16_t(units[first])) < 0) ++first;
    if (first == length) return text;
    std::u16string out;
    out.reserve(size_t(length) + 16);
    out.append(units, units + first);
    for (int32_t i = first; i < length; ++i) {
        const char16_t c = char16_t(units[i]);
        const int32_t index = indexOf(c);
        if (index < 0)
            out.push_back(c);
        else
            out.append(kEntries[index].replacement, size_t(kEntries[index].replacementLength));
    }
    return YString(std::u16string_view(out));
}

char16_t FoldNameCharacter(char16_t c) noexcept {
    // No letter below U+00C0 has an accent to fold.
    if (c >= 0xC0) c = FoldAccent(c);
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// The entry whose name, exactly as the table spells it, and ';' follow the
// '&' at units[at], or -1. The first letter sorts out all but one or two.
template <typename Unit> int32_t MatchExactEntity(const Unit* units, int32_t length, int32_t at) noexcept {
    if (at + 1 >= length) return -1;
    const char16_t first = char16_t(units[at + 1]);
    for (int32_t k = 0; k < XMLEntityTable::kEntityCount; ++k) {
        const XMLEntityTable::Entry& entry = kEntries[k];
        const int32_t end = at + 1 + entry.nameLength;
        if (entry.name[0] != first || end >= length || units[end] != ';') continue;
        if (std::equal(entry.name, entry.name + entry.nameLength, units + at + 1,
                       [](char16_t a, Unit b) { return a == char16_t(b); }))
            return k;
    }
    return -1;
}

// The entry whose name and ';' follow the '&' at units[at], or -1.
template <typename Unit> int32_t MatchEntity(const Unit* units, int32_t length, int32_t at) noexcept {
    // The usual spelling first: a name spelled exactly is no other entry's
    // name folded (the names are distinct and fold to themselves).
    if (const int32_t exact = MatchExactEntity(units, length, at); exact >= 0) return exact;
    for (int32_t k = 0; k < XMLEntityTable::kEntityCount; ++k) {
        const XMLEntityTable::Entry& entry = kEntries[k];
        const int32_t end = at + 1 + entry.nameLength;
        if (end >= length || units[end] != ';') continue;
        // Mostly written as the entry names it; otherwise compared folded.
        if (std::equal(entry.name, entry.name + entry.nameLength, units + at + 1,
                       [](char16_t a, Unit b) { return a == char16_t(b); }))
            return k;
        int32_t i = 0;
        while (i < entry.nameLength && FoldNameCharacter(char16_t(units[at + 1 + i])) == entry.name[i]) ++i;
        if (i == entry.nameLength) return k;
    }
    return -1;
}

constexpr bool Names(int32_t index, std::u16string_view name) {
    return std::u16string_view(kEntries[index].name, size_t(kEntries[index].nameLength)) == name;
}
static_assert(Names(0, u"amp") && Names(1, u"lt") && Names(2, u"gt") && Names(3, u"apos") &&
                  Names(4, u"quot") && Names(5, u"#10"),
              "MatchAsciiEntity spells the table's names");

// MatchEntity for ASCII units: the names as the table spells them by their
// first letter, then the folded compare.
inline int32_t MatchAsciiEntity(const unsigned char* units, int32_t length, int32_t at) noexcept {
    const auto spelled = [&](const char* name, int32_t size) {
        return at + 1 + size < length && std::memcmp(units + at + 1, name, size_t(size)) == 0 &&
               units[at + 1 + size] == ';';
    };
    switch (at + 1 < length ? units[at + 1] : 0) {
    case 'a':
        if (spelled("amp", 3)) return 0;
        if (spelled("apos", 4)) return 3;
        break;
    case 'l':
        if (spelled("lt", 2)) return 1;
        break;
    case 'g':
        if (spelled("gt", 2)) return 2;
        break;
    case 'q':
        if (spelled("quot", 4)) return 4;
        break;
    case '#':
        if (spelled("#10", 3)) return 5;
        break;
    default:
        break;
    }
    return MatchEntity(units, length, at);
}

// Writes the units to out (room for length units) with each matched entity
// replaced by its character; the runs between '&'s are copied whole.
// Returns the count written.
template <typename Unit> size_t DecodeUnits(const Unit* units, int32_t length, char16_t* out) noexcept {
    // One pass, unit by unit: the runs between entities are short (names and values).
    char16_t* const start = out;
    int32_t i = 0;
    while (i < length) {
        const char16_t c = char16_t(units[i]);
        if (c != u'&') {
            *out++ = c;
            ++i;
            continue;
        }
        const int32_t index = MatchEntity(units, length, i);
        if (index < 0) {
            *out++ = u'&';
            ++i;
        } else {
            *out++ = kEntries[index].character;
            i += 2 + kEntries[index].nameLength;
        }
    }
    return size_t(out - start);
}

} // namespace XMLEntityTableDetail

const XMLEntityTable::Entry& XMLEntityTable::GetEntry(int32_t index) noexcept {
    return XMLEntityTableDetail::kEntries[index];
}

void XMLEntityTable::BuildLookup() {
    lookup = std::make_unique<uint8_t[]>(256);
    for (int32_t k = 0; k < kEntityCount; ++k)
        lookup[XMLEntityTableDetail::kEntries[k].character] = uint8_t(k + 1);
}

YString XMLEntityTable::Escape(const YString& text) const {
    if (lookup) return EscapeWithLookup(text);
    return XMLEntityTableDetail::WithUnits(text, [&](const auto* units, int32_t length) {
        return XMLEntityTableDetail::EscapeUnits(text, units, length, XMLEntityTableDetail::EntityIndex);
    });
}

YString XMLEntityTable::EscapeWithLookup(const YString& text) const {
    if (!lookup) return Escape(text);
    const uint8_t* table = lookup.get();
    return XMLEntityTableDetail::WithUnits(text, [&](const auto* units, int32_t length) {
        return XMLEntityTableDetail::EscapeUnits(text, units, length,
                                                 [table](char16_t c) { return c < 256 ? table[c] - 1 : -1; });
    });
}

YString XMLEntityTable::Decode(const YString& text) {
    return XMLEntityTableDetail::WithUnits(text, [&](const auto* units, int32_t length) {
        int32_t first = 0;
        while (first < length && units[first] != '&') ++first;
        if (first == length) return text;
        std::u16string out(size_t(length), u'\0');
        out.resize(XMLEntityTableDetail::DecodeUnits(units, length, out.data()));
        return YString(std::u16string_view(out));
    });
}

void XMLEntityTable::DecodeInto(std::u16string_view text, std::u16string& out) {
    // Decoding never lengthens a text.
    const size_t old = out.size();
    out.resize(old + text.size());
    out.resize(old + XMLEntityTableDetail::DecodeUnits(text.data(), int32_t(text.size()), out.data() + old));
}

void XMLEntityTable::DecodeAsciiInto(std::string_view text, std::string& out) {
    const size_t old = out.size();
    out.resize(old + text.size() + kDecodeRoom);
    out.resize(old + DecodeAscii(text, out.data() + old));
}

namespace XMLEntityTableDetail {

// XMLEntityTable::DecodeAscii; padded: a vector step may be read from
// anywhere in the text, so that the last run is found and copied as the others.
template <bool padded> size_t DecodeAsciiUnits(std::string_view text, char* out) noexcept {
    const auto* units = reinterpret_cast<const unsigned char*>(text.data());
    const int32_t length = int32_t(text.size());
    char* written = out;
    const __m128i marks = _mm_set1_epi8('&');
    int32_t i = 0;
    while (i < length) {
        // The runs between '&'s are short: a step at a time, copied whole.
        if (padded || length - i >= 16) {
            const __m128i step = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(written), step);
            uint32_t found = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(step, marks)));
            if (padded && length - i < 16) found |= 1u << (length - i);
            const int32_t run = found ? int32_t(__builtin_ctz(found)) : 16;
            written += run;
            i += run;
            if (run == 16 || i == length) continue;
        } else {
            const void* mark = std::memchr(units + i, '&', size_t(length - i));
            const int32_t next = mark ? int32_t(static_cast<const unsigned char*>(mark) - units) : length;
            std::memcpy(written, units + i, size_t(next - i));
            written += next - i;
            i = next;
            if (i == length) break;
        }
        const int32_t index = MatchAsciiEntity(units, length, i);
        if (index < 0) {
            *written++ = '&';
            ++i;
        } else {
            *written++ = char(kEntries[index].character);
            i += 2 + kEntries[index].nameLength;
        }
    }
    return size_t(written - out);
}

} // namespace XMLEntityTableDetail

size_t XMLEntityTable::DecodeAscii(std::string_view text, char* out) noexcept {
    return XMLEntityTableDetail::DecodeAsciiUnits<false>(text, out);
}

size_t XMLEntityTable::DecodeAsciiPadded(std::string_view text, char* out) noexcept {
    return XMLEntityTableDetail::DecodeAsciiUnits<true>(text, out);
}
