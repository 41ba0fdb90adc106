#pragma once
#include <bit>
#include <cstdint>
#include <emmintrin.h>
#include <type_traits>

// The run of kernels/VecTextRun.h in 16-byte vectors, inline. It is the
// SSE2 build of those kernels and the short-text form of the wider builds;
// text ordering runs it directly on short texts, which one or two vectors
// mostly decide in fewer steps than a kernel call takes.
// Threads: any.
// Each source that includes this gets its own copies (internal linkage): the
// kernel builds compile it with different instruction sets, and one shared
// copy of a helper that is not inlined could run AVX2 code in the SSE2 build.
namespace YTextRunInline {
namespace {

inline uint16_t Unit(char c) noexcept {
    return uint8_t(c);
}
inline uint16_t Unit(char16_t c) noexcept {
    return c;
}

// 'A' to 'Z' lowered, one unit at a time as the vector passes below lower them.
inline uint16_t LowerAsciiCode(uint16_t c) noexcept {
    return uint16_t(c + (uint16_t(c - u'A') < 26 ? 32 : 0));
}

// The passes over equal runs compare 16 units a vector (SSE2, the baseline
// of every x86-64 processor): a byte a unit, zero where the run ends, that is
// where the units differ (after lowering 'A' to 'Z' in both texts when
// kLower) or the first text holds a terminator.

inline __m128i LoadVector(const void* p) noexcept {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

inline __m128i LoadHalfVector(const void* p) noexcept {
    return _mm_loadl_epi64(static_cast<const __m128i*>(p));
}

// A vector that two instructions read. The SSE2 forms overwrite an operand,
// and the compiler would rather load the vector again than copy it; the empty
// asm hides where the value came from, so it is copied, and the passes make
// two loads a pair of vectors instead of three.
inline __m128i LoadVectorOnce(const void* p) noexcept {
    __m128i v = LoadVector(p);
    asm("" : "+x"(v));
    return v;
}

inline __m128i LowerBytes(__m128i v) noexcept {
    // 'A' to 'Z' moved to the bottom of the signed range, so one compare finds them.
    const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(char(0x80 - 'A')));
    const __m128i upper = _mm_cmplt_epi8(shifted, _mm_set1_epi8(char(0x80 + 26)));
    return _mm_add_epi8(v, _mm_and_si128(upper, _mm_set1_epi8(32)));
}

inline __m128i LowerUnits(__m128i v) noexcept {
    const __m128i shifted = _mm_add_epi16(v, _mm_set1_epi16(int16_t(0x8000 - 'A')));
    const __m128i upper = _mm_cmplt_epi16(shifted, _mm_set1_epi16(int16_t(0x8000 + 26)));
    return _mm_add_epi16(v, _mm_and_si128(upper, _mm_set1_epi16(32)));
}

// Eight 16-bit units of each text: a's unit where the units agree, else 0.
template <bool kLower> inline __m128i AgreeingUnits(__m128i a, __m128i b) noexcept {
    if constexpr (kLower) {
        a = LowerUnits(a);
        b = LowerUnits(b);
    }
    return _mm_and_si128(a, _mm_cmpeq_epi16(a, b));
}

// Sixteen bytes of each text: a's byte where the bytes agree, else 0, so
// 0 exactly where the run ends.
template <bool kLower> inline __m128i AgreeingBytes(__m128i a, __m128i b) noexcept {
    if constexpr (kLower) {
        a = LowerBytes(a);
        b = LowerBytes(b);
    }
    return _mm_min_epu8(a, _mm_cmpeq_epi8(a, b));
}

// Eight units at p as 16-bit lanes.
inline __m128i EightUnits(const char* p) noexcept {
    return _mm_unpacklo_epi8(LoadHalfVector(p), _mm_setzero_si128());
}
inline __m128i EightUnits(const char16_t* p) noexcept {
    return LoadVectorOnce(p);
}

// The run bytes of 16 units from first and second.
template <bool kLower, typename A, typename B>
inline __m128i RunBytes16(const A* first, const B* second) noexcept {
    if constexpr (std::is_same_v<A, char> && std::is_same_v<B, char>) {
        return AgreeingBytes<kLower>(LoadVectorOnce(first), LoadVector(second));
    } else {
        // Packing with signed saturation keeps every non-zero unit non-zero.
        return _mm_packs_epi16(AgreeingUnits<kLower>(EightUnits(first), EightUnits(second)),
                               AgreeingUnits<kLower>(EightUnits(first + 8), EightUnits(second + 8)));
    }
}

// The same for 8 units, in the low half.
template <bool kLower, typename A, typename B>
inline __m128i RunBytes8(const A* first, const B* second) noexcept {
    if constexpr (std::is_same_v<A, char> && std::is_same_v<B, char>) {
        return AgreeingBytes<kLower>(LoadHalfVector(first), LoadHalfVector(second));
    } else {
        const __m128i agreeing = AgreeingUnits<kLower>(EightUnits(first), EightUnits(second));
        return _mm_packs_epi16(agreeing, agreeing);
    }
}

// One bit a unit, set where the run ends.
inline uint32_t RunEnds(__m128i runBytes) noexcept {
    return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(runBytes, _mm_setzero_si128())));
}

// The number of leading units within limit (>= 0) where both texts agree and
// the first holds no terminator.
template <bool kLower, typename A, typename B>
inline __attribute__((always_inline)) int32_t RunLength(const A* first, const B* second,
                                                        int32_t limit) noexcept {
    int32_t i = 0;
    if (limit >= 64) {
        // Long runs: the first 16 units, then from where the first text's
        // vectors are 16-byte aligned, so that none of them spans two cache lines.
        if (const uint32_t ends = RunEnds(RunBytes16<kLower>(first, second))) return std::countr_zero(ends);
        i = int32_t((16 - (reinterpret_cast<uintptr_t>(first) & 15)) & 15) / int32_t(sizeof(A));
        // 64 units a round while the run goes on; the 16-unit steps find its end.
        for (; i + 64 <= limit; i += 64) {
            const __m128i low = _mm_min_epu8(RunBytes16<kLower>(first + i, second + i),
                                             RunBytes16<kLower>(first + i + 16, second + i + 16));
            const __m128i high = _mm_min_epu8(RunBytes16<kLower>(first + i + 32, second + i + 32),
                                              RunBytes16<kLower>(first + i + 48, second + i + 48));
            if (RunEnds(_mm_min_epu8(low, high)) != 0) break;
        }
    }
    for (; i + 16 <= limit; i += 16)
        if (const uint32_t ends = RunEnds(RunBytes16<kLower>(first + i, second + i)))
            return i + std::countr_zero(ends);
    if (i == limit) return limit;
    // The last units in one vector that ends at limit; its units before i agree.
    if (limit >= 16) {
        const uint32_t ends = RunEnds(RunBytes16<kLower>(first + limit - 16, second + limit - 16));
        return ends ? limit - 16 + std::countr_zero(ends) : limit;
    }
    if (limit >= 8) {
        uint32_t ends = RunEnds(RunBytes8<kLower>(first, second)) & 0xFF;
        if (ends) return std::countr_zero(ends);
        ends = RunEnds(RunBytes8<kLower>(first + limit - 8, second + limit - 8)) & 0xFF;
        return ends ? limit - 8 + std::countr_zero(ends) : limit;
    }
    for (; i < limit; ++i) {
        const uint16_t a = Unit(first[i]), b = Unit(second[i]);
        if (a == 0 || (kLower ? LowerAsciiCode(a) != LowerAsciiCode(b) : a != b)) break;
    }
    return i;
}

} // namespace
} // namespace YTextRunInline
