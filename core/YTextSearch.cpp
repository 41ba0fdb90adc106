#include "core/YTextSearch.h"

#include <type_traits>

namespace YTextSearchDetail {

inline char16_t LowerAscii(char16_t c) noexcept {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// A text character as the pattern was prepared: accents folded (UTF-16 texts
// only; a static 8-bit text is not folded), then 'A' to 'Z' lowered unless
// the search is case-sensitive.
template <bool Lower, bool Fold, typename Unit> inline char16_t Transform(Unit unit) noexcept {
    char16_t c = char16_t(std::make_unsigned_t<Unit>(unit));
    if constexpr (Fold)
        if (c >= 192) c = FoldAccent(c);
    if constexpr (Lower) c = LowerAscii(c);
    return c;
}

} // namespace YTextSearchDetail

YTextSearch::YTextSearch(const YString& text, bool caseSensitive) : caseSensitive(caseSensitive) {
    YString prepared = text;
    prepared.FoldAccents();
    if (!caseSensitive) prepared.MakeLower();
    const int32_t n = prepared.Length();
    pattern.Resize(n);
    uint8_t* bytes = pattern.GetData();
    for (int32_t i = 0; i < n; ++i) {
        const char16_t c = prepared[i];
        // FoldAccents has already given every unit its base letter where it has one.
        if (c > 0xFF) neverMatches = true;
        bytes[i] = uint8_t(c);
    }
    for (int32_t& entry : shift) entry = n + 1;
    for (int32_t i = 0; i < n; ++i) shift[bytes[i]] = n - i;
}

template <bool Lower, bool Fold, typename Unit>
int32_t YTextSearch::Scan(const Unit* text, int32_t length, int32_t start) const noexcept {
    using YTextSearchDetail::Transform;
    const uint8_t* bytes = pattern.GetData();
    const int32_t n = int32_t(pattern.GetSize());
    const int32_t last = length - n;
    int32_t index = start;
    while (index <= last) {
        int32_t i = 0;
        while (i < n && char16_t(bytes[i]) == Transform<Lower, Fold>(text[index + i])) ++i;
        if (i == n) return index;
        // The character just after the window; the terminating zero at the end.
        const int32_t next = index + n;
        const char16_t after = next < length ? Transform<Lower, Fold>(text[next]) : char16_t(0);
        index += shift[uint8_t(after)];
    }
    return -1;
}

int32_t YTextSearch::FindInWide(const char16_t* units, int32_t length, int32_t start) const noexcept {
    if (start < 0) start = 0;
    const int32_t n = int32_t(pattern.GetSize());
    if (start > length - n) return -1;
    if (n == 0) return start;
    if (neverMatches) return -1;
    return caseSensitive ? Scan<false, true>(units, length, start) : Scan<true, true>(units, length, start);
}

int32_t YTextSearch::Find(const YString& text, int32_t start) const noexcept {
    const char* bytes = text.StaticText();
    if (bytes == nullptr) return FindInWide(text.Units(), text.Length(), start);
    if (start < 0) start = 0;
    const int32_t length = text.Length(), n = int32_t(pattern.GetSize());
    if (start > length - n) return -1;
    if (n == 0) return start;
    if (neverMatches) return -1;
    return caseSensitive ? Scan<false, false>(bytes, length, start) : Scan<true, false>(bytes, length, start);
}
