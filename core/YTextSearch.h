#pragma once
#include <cstdint>

#include "core/YString.h"

// A substring search prepared once for one pattern and then run over many
// texts (each term of a preset search query is one). Accents are always
// folded; letter case ('A' to 'Z') is ignored unless caseSensitive. The
// pattern keeps its 16-bit units, with Sunday's quick-search shift table
// indexed by a unit's low byte (units that share one take the smaller shift,
// which never skips a match), so a Find allocates nothing and skips up to
// n + 1 characters per step.
// Threads: a prepared search is only read; several threads may run Find at once.
class YTextSearch {
public:
    YTextSearch(const YString& pattern, bool caseSensitive);

    // Index of the first occurrence that begins at or after start (a negative
    // start counts as 0), or -1. An empty pattern is found at start while
    // start is not beyond the text's length.
    int32_t Find(const YString& text, int32_t start) const noexcept;
    // The loop of Find over length UTF-16 units.
    int32_t FindInWide(const char16_t* units, int32_t length, int32_t start) const noexcept;

private:
    template <bool Lower, bool Fold, typename Unit>
    int32_t Scan(const Unit* text, int32_t length, int32_t start) const noexcept;

    bool caseSensitive;
    // The folded pattern, its units as they compare.
    YString pattern;
    int32_t shift[256];
};
