#include "core/YKeywordTable.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/YTextCompare.h"

namespace YKeywordTableDetail {

// Hash of the first prefixLength characters: capitals 'A' to 'Z' lowered,
// every other character enters with its low 8 bits, so that a byte and a
// UTF-16 unit with the same low 8 bits hash alike. Bytes count as signed.
template <typename Char>
uint32_t KeywordHash(const Char* text, int32_t length, int32_t prefixLength) noexcept {
    const int32_t count = std::min(prefixLength, length);
    uint32_t hash = 1;
    for (int32_t i = 0; i < count; ++i) {
        int32_t c = sizeof(Char) == 1 ? int32_t(static_cast<signed char>(text[i])) : int32_t(text[i]);
        if (c >= 'A' && c <= 'Z') c += 32;
        const int32_t low = int8_t(uint8_t(c & 0xFF));
        hash ^= uint32_t(low) * uint32_t(i + 5);
    }
    return hash;
}

} // namespace YKeywordTableDetail

template <int32_t N> void YKeywordTable<N>::Build() noexcept {
    using YKeywordTableDetail::KeywordHash;
    int32_t lengths[N];
    int32_t maxLength = 0;
    for (int32_t k = 0; k < N; ++k) {
        lengths[k] = int32_t(std::strlen(keywords[k]));
        maxLength = std::max(maxLength, lengths[k]);
    }
    int32_t home[N];
    auto placeHomes = [&](int32_t length) {
        for (int32_t k = 0; k < N; ++k)
            home[k] = int32_t(KeywordHash(keywords[k], lengths[k], length) % uint32_t(N));
    };

    // Search the shortest prefix whose chains are short: a length ends the
    // search when it beats the best score by its whole length and no slot is
    // home to more than two keywords; otherwise the best length found wins.
    prefixLength = 1;
    int32_t bestScore = INT32_MAX;
    int32_t bestLength = 1;
    bool found = false;
    for (int32_t trial = 1; trial <= maxLength && !found; ++trial) {
        placeHomes(trial);
        int32_t count[N] = {};
        for (int32_t k = 0; k < N; ++k) ++count[home[k]];
        int32_t largest = 0;
        int32_t homeless = -N;
        for (int32_t s = 0; s < N; ++s) {
            largest = std::max(largest, count[s]);
            homeless += std::max(count[s], 1);
        }
        const int32_t cost = homeless * largest;
        if (cost + trial < bestScore) {
            if (largest <= 2) {
                found = true;
                break;
            }
            bestScore = cost + trial / 4;
            bestLength = trial;
        }
        prefixLength = trial + 1;
    }
    if (!found) {
        prefixLength = bestLength;
        placeHomes(bestLength);
    }

    // Keywords take their home slots in index order; the others then take the
    // free slots from the front, each linked directly behind its home slot.
    bool used[N] = {};
    for (int32_t s = 0; s < N; ++s) next[s] = N;
    bool waiting[N] = {};
    for (int32_t k = 0; k < N; ++k) {
        if (used[home[k]]) {
            waiting[k] = true;
            continue;
        }
        slot[home[k]] = k;
        used[home[k]] = true;
    }
    int32_t cursor = 0;
    for (int32_t k = 0; k < N; ++k) {
        if (!waiting[k]) continue;
        while (used[cursor]) ++cursor;
        const int32_t free = cursor;
        next[free] = next[home[k]];
        next[home[k]] = free;
        slot[free] = k;
        used[free] = true;
        cursor = free + 1;
    }
}

template <int32_t N>
int32_t YKeywordTable<N>::FindText(const char* bytes, const char16_t* units, int32_t length) {
    using YKeywordTableDetail::KeywordHash;
    if (!built.load(std::memory_order_acquire)) {
        std::call_once(buildOnce, [this] {
            Build();
            built.store(true, std::memory_order_release);
        });
    }
    const uint32_t hash =
        bytes ? KeywordHash(bytes, length, prefixLength) : KeywordHash(units, length, prefixLength);
    int32_t s = int32_t(hash % uint32_t(N));
    // Every chain ends in N; the step limit only guards against a damaged table.
    for (int32_t step = 0; step < N; ++step) {
        const int32_t k = slot[s];
        const char* keyword = keywords[k];
        // Equal texts have equal lengths; comparing exactly that many
        // characters also keeps a text with an embedded zero from matching.
        if (int32_t(std::strlen(keyword)) == length &&
            (bytes ? CompareTextNoCase(bytes, keyword, length) : CompareTextNoCase(units, keyword, length)) ==
                0)
            return k;
        s = next[s];
        if (s == N) break;
    }
    return -1;
}

template class YKeywordTable<2>;
template class YKeywordTable<3>;
template class YKeywordTable<4>;
template class YKeywordTable<5>;
template class YKeywordTable<6>;
template class YKeywordTable<7>;
template class YKeywordTable<8>;
template class YKeywordTable<9>;
template class YKeywordTable<10>;
template class YKeywordTable<11>;
template class YKeywordTable<12>;
template class YKeywordTable<13>;
template class YKeywordTable<14>;
template class YKeywordTable<15>;
template class YKeywordTable<19>;
template class YKeywordTable<25>;
template class YKeywordTable<27>;
template class YKeywordTable<31>;
template class YKeywordTable<33>;
template class YKeywordTable<50>;
template class YKeywordTable<138>;
template class YKeywordTable<142>;
template class YKeywordTable<241>;
