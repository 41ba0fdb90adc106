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

YTextSearch::YTextSearch(const YString& text, bool caseSensitive)
    : caseSensitive(caseSensitive), pattern(text) {
    pattern.FoldAccents();
    if (!caseSensitive) pattern.MakeLower();
    const int32_t n = pattern.Length();
    // Widened here, so that Scan reads units and never widens (it allocates nothing).
    const char16_t* units = pattern.c_str();
    for (int32_t& entry : shift) entry = n + 1;
    for (int32_t i = 0; i < n; ++i) shift[uint8_t(units[i])] = n - i;
}

template <bool Lower, bool Fold, typename Unit>
int32_t YTextSearch::Scan(const Unit* text, int32_t length, int32_t start) const noexcept {
    using YTextSearchDetail::Transform;
    const char16_t* units = pattern.Units();
    const int32_t n = pattern.Length();
    const int32_t last = length - n;
    int32_t index = start;
    while (index <= last) {
        int32_t i = 0;
        while (i < n && units[i] == Transform<Lower, Fold>(text[index + i])) ++i;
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
    const int32_t n = pattern.Length();
    if (start > length - n) return -1;
    if (n == 0) return start;
    return caseSensitive ? Scan<false, true>(units, length, start) : Scan<true, true>(units, length, start);
}

int32_t YTextSearch::Find(const YString& text, int32_t start) const noexcept {
    const char* bytes = text.StaticText();
    if (bytes == nullptr) return FindInWide(text.Units(), text.Length(), start);
    if (start < 0) start = 0;
    const int32_t length = text.Length(), n = pattern.Length();
    if (start > length - n) return -1;
    if (n == 0) return start;
    return caseSensitive ? Scan<false, false>(bytes, length, start) : Scan<true, false>(bytes, length, start);
}
