#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/YString.h"

// Turns a stored setting or attribute text into the index of the matching
// keyword of a fixed list, ignoring case and accents; the index is the
// enumeration value, and writers store keywords[value]. Each list has one
// table, a static shared by all its readers:
//     static const char* const kModes[] = {"off", "on", "grayed"};
//     static YKeywordTable<3> modes(kModes);
//     int32_t mode = modes.Find(text); // -1: the reader's own default
// The first lookup builds a small chained hash over a prefix of the keywords;
// later lookups hash that prefix of the text and compare whole texts along
// one short chain. Neither allocates.
// Keywords: static, zero-terminated, non-empty 7-bit ASCII, no two equal
// without regard to case; the order is the enumeration order.
// Threads: any number of threads may look up at once, the first lookups
// included (the build runs once, and the others wait for it).
template <int32_t N> class YKeywordTable {
public:
    static_assert(N >= 1, "a keyword table needs keywords");

    constexpr explicit YKeywordTable(const char* const (&keywords)[N]) noexcept : keywords(keywords) {}
    YKeywordTable(const YKeywordTable&) = delete;
    YKeywordTable& operator=(const YKeywordTable&) = delete;

    // Index 0 to N - 1 of the keyword equal to the text, or -1.
    template <int Capacity> int32_t Find(const YBasicString<Capacity>& text) {
        return FindText(text.StaticText(), text.Units(), text.Length());
    }

    // The keyword that names an enumeration value (0 to N - 1).
    const char* Keyword(int32_t index) const noexcept { return keywords[index]; }

    // The built hash, for tests and diagnostics: slot s holds keyword Slot(s),
    // followed in its chain by slot Next(s), or N at the chain's end.
    bool IsBuilt() const noexcept { return built.load(std::memory_order_acquire); }
    int32_t PrefixLength() const noexcept { return prefixLength; }
    int32_t Slot(int32_t s) const noexcept { return slot[s]; }
    int32_t Next(int32_t s) const noexcept { return next[s]; }

private:
    // The text is either 8-bit (bytes) or UTF-16 (units).
    int32_t FindText(const char* bytes, const char16_t* units, int32_t length);
    void Build() noexcept;

    const char* const* keywords;
    int32_t slot[N] = {};
    int32_t next[N] = {};
    int32_t prefixLength = 0;
    std::atomic<bool> built{false};
    std::once_flag buildOnce;
};

// Built for these keyword counts; another count needs its line in YKeywordTable.cpp.
extern template class YKeywordTable<2>;
extern template class YKeywordTable<3>;
extern template class YKeywordTable<4>;
extern template class YKeywordTable<5>;
extern template class YKeywordTable<6>;
extern template class YKeywordTable<7>;
extern template class YKeywordTable<8>;
extern template class YKeywordTable<9>;
extern template class YKeywordTable<10>;
extern template class YKeywordTable<11>;
extern template class YKeywordTable<12>;
extern template class YKeywordTable<13>;
extern template class YKeywordTable<14>;
extern template class YKeywordTable<15>;
extern template class YKeywordTable<19>;
extern template class YKeywordTable<25>;
extern template class YKeywordTable<27>;
extern template class YKeywordTable<31>;
extern template class YKeywordTable<33>;
extern template class YKeywordTable<50>;
extern template class YKeywordTable<138>;
extern template class YKeywordTable<142>;
extern template class YKeywordTable<241>;
