// Bodies of the text run kernels, compiled once per processor build. Callers
// reach them through the kernel pointers of kernels/VecTextRun.h.
// The SSE2 build is the inline run of VecTextRunInline.h; the wider builds
// pass over long runs in 32- or 64-byte vectors and leave runs shorter than
// one vector to narrower steps.
// Threads: any; the kernels keep no state.
#include "kernels/VecTextRun.h"

#include <bit>
#include <cstdint>
#include <immintrin.h>
#include <type_traits>

#include "kernels/VecTextRunInline.h"

namespace YKernels::YKERNEL_BUILD {

namespace {

// Both texts of bytes compare a byte a lane; any other pairing widens the
// bytes and compares 16-bit lanes.
template <typename A, typename B>
constexpr bool kByteLanes = std::is_same_v<A, char>&& std::is_same_v<B, char>;

#if YKERNEL_BUILD_Avx512

// Units of a text in lanes of a 64-byte vector.
template <bool kBytes> inline __m512i Lanes(const char* p) noexcept {
    if constexpr (kBytes)
        return _mm512_loadu_si512(p);
    else
        return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}
template <bool kBytes> inline __m512i Lanes(const char16_t* p) noexcept {
    return _mm512_loadu_si512(p);
}

// The same for the lanes of mask only; the others read as 0 and their memory
// is not touched, so a run shorter than a vector reads nothing past its end.
template <bool kBytes> inline __m512i MaskedLanes(const char* p, uint64_t mask) noexcept {
    if constexpr (kBytes)
        return _mm512_maskz_loadu_epi8(mask, p);
    else
        return _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(__mmask32(mask), p));
}
template <bool kBytes> inline __m512i MaskedLanes(const char16_t* p, uint64_t mask) noexcept {
    return _mm512_maskz_loadu_epi16(__mmask32(mask), p);
}

template <bool kBytes> inline __m512i Lower(__m512i v) noexcept {
    if constexpr (kBytes) {
        const __mmask64 upper =
            _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8('A')), _mm512_set1_epi8(26));
        return _mm512_mask_add_epi8(v, upper, v, _mm512_set1_epi8(32));
    } else {
        const __mmask32 upper =
            _mm512_cmplt_epu16_mask(_mm512_sub_epi16(v, _mm512_set1_epi16('A')), _mm512_set1_epi16(26));
        return _mm512_mask_add_epi16(v, upper, v, _mm512_set1_epi16(32));
    }
}

// One bit a unit, set where the run ends: the units differ or a's is 0.
template <bool kLower, bool kBytes> inline uint64_t RunEnds(__m512i a, __m512i b) noexcept {
    if constexpr (kLower) {
        a = Lower<kBytes>(a);
        b = Lower<kBytes>(b);
    }
    if constexpr (kBytes)
        return _mm512_cmpneq_epi8_mask(a, b) | _mm512_testn_epi8_mask(a, a);
    else
        return _mm512_cmpneq_epi16_mask(a, b) | _mm512_testn_epi16_mask(a, a);
}

template <bool kLower, typename A, typename B>
inline uint64_t RunEndsAt(const A* first, const B* second) noexcept {
    constexpr bool kBytes = kByteLanes<A, B>;
    return RunEnds<kLower, kBytes>(Lanes<kBytes>(first), Lanes<kBytes>(second));
}

// A round of four vectors gathers their differences in one vector and their
// least units of first in another; two operations a vector keep it as fast as
// the loads. Lowering first keeps a zero unit zero.
template <bool kLower, typename A, typename B>
inline bool RoundGoesOn(const A* first, const B* second, int32_t units) noexcept {
    constexpr bool kBytes = kByteLanes<A, B>;
    __m512i differences = _mm512_setzero_si512(), least = _mm512_set1_epi8(-1);
    for (int32_t v = 0; v < 4; ++v) {
        __m512i a = Lanes<kBytes>(first + v * units), b = Lanes<kBytes>(second + v * units);
        // Two operations read a: the empty asm keeps the compiler from loading it twice.
        asm("" : "+v"(a));
        if constexpr (kLower) {
            a = Lower<kBytes>(a);
            b = Lower<kBytes>(b);
        }
        // differences | (a ^ b)
        differences = _mm512_ternarylogic_epi64(differences, a, b, 0xF6);
        least = kBytes ? _mm512_min_epu8(least, a) : _mm512_min_epu16(least, a);
    }
    const uint64_t zeros =
        kBytes ? _mm512_testn_epi8_mask(least, least) : _mm512_testn_epi16_mask(least, least);
    return (_mm512_test_epi64_mask(differences, differences) | zeros) == 0;
}

template <bool kLower, typename A, typename B>
int32_t Run(const A* first, const B* second, int32_t limit) noexcept {
    constexpr bool kBytes = kByteLanes<A, B>;
    constexpr int32_t kUnits = kBytes ? 64 : 32;
    if (limit < kUnits) {
        const uint64_t valid = (uint64_t(1) << limit) - 1;
        const uint64_t ends =
            RunEnds<kLower, kBytes>(MaskedLanes<kBytes>(first, valid), MaskedLanes<kBytes>(second, valid));
        return (ends & valid) ? std::countr_zero(ends & valid) : limit;
    }
    // The first vector, then from where the first text's vectors are
    // aligned, so that none of them spans two cache lines.
    if (const uint64_t ends = RunEndsAt<kLower>(first, second)) return std::countr_zero(ends);
    constexpr uintptr_t kSpan = uintptr_t(kUnits) * sizeof(A);
    int32_t i = int32_t((kSpan - (reinterpret_cast<uintptr_t>(first) & (kSpan - 1))) & (kSpan - 1)) /
                int32_t(sizeof(A));
    for (; i + 4 * kUnits <= limit; i += 4 * kUnits)
        if (!RoundGoesOn<kLower>(first + i, second + i, kUnits)) break;
    for (; i + kUnits <= limit; i += kUnits)
        if (const uint64_t ends = RunEndsAt<kLower>(first + i, second + i)) return i + std::countr_zero(ends);
    if (i == limit) return limit;
    // The last units in one vector that ends at limit; its units before i agree.
    const uint64_t ends = RunEndsAt<kLower>(first + limit - kUnits, second + limit - kUnits);
    return ends ? limit - kUnits + std::countr_zero(ends) : limit;
}

#elif YKERNEL_BUILD_Avx2

template <bool kBytes> inline __m256i Lanes(const char* p) noexcept {
    if constexpr (kBytes)
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    else
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
template <bool kBytes> inline __m256i Lanes(const char16_t* p) noexcept {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

template <bool kBytes> inline __m256i Lower(__m256i v) noexcept {
    // 'A' to 'Z' moved to the bottom of the signed range, so one compare finds them.
    if constexpr (kBytes) {
        const __m256i shifted = _mm256_add_epi8(v, _mm256_set1_epi8(char(0x80 - 'A')));
        const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(char(0x80 + 26)), shifted);
        return _mm256_add_epi8(v, _mm256_and_si256(upper, _mm256_set1_epi8(32)));
    } else {
        const __m256i shifted = _mm256_add_epi16(v, _mm256_set1_epi16(int16_t(0x8000 - 'A')));
        const __m256i upper = _mm256_cmpgt_epi16(_mm256_set1_epi16(int16_t(0x8000 + 26)), shifted);
        return _mm256_add_epi16(v, _mm256_and_si256(upper, _mm256_set1_epi16(32)));
    }
}

// A lane for each unit: first's unit where the two agree, else 0, so 0
// exactly where the run ends.
template <bool kLower, typename A, typename B>
inline __m256i RunLanes(const A* first, const B* second) noexcept {
    constexpr bool kBytes = kByteLanes<A, B>;
    __m256i a = Lanes<kBytes>(first), b = Lanes<kBytes>(second);
    if constexpr (kLower) {
        a = Lower<kBytes>(a);
        b = Lower<kBytes>(b);
    }
    return _mm256_and_si256(a, kBytes ? _mm256_cmpeq_epi8(a, b) : _mm256_cmpeq_epi16(a, b));
}

// A bit a byte, set in the zero lanes; a 16-bit lane sets two.
template <bool kBytes> inline uint32_t ZeroLanes(__m256i run) noexcept {
    const __m256i zero = _mm256_setzero_si256();
    return uint32_t(
        _mm256_movemask_epi8(kBytes ? _mm256_cmpeq_epi8(run, zero) : _mm256_cmpeq_epi16(run, zero)));
}

template <bool kBytes> inline __m256i Least(__m256i a, __m256i b) noexcept {
    return kBytes ? _mm256_min_epu8(a, b) : _mm256_min_epu16(a, b);
}

template <bool kLower, typename A, typename B>
int32_t Run(const A* first, const B* second, int32_t limit) noexcept {
    constexpr bool kBytes = kByteLanes<A, B>;
    constexpr int32_t kUnits = kBytes ? 32 : 16;
    constexpr int kBitsPerUnit = kBytes ? 0 : 1;
    if (limit < kUnits) return YTextRunInline::RunLength<kLower>(first, second, limit);
    // The first vector, then from where the first text's vectors are
    // aligned, so that none of them spans two cache lines.
    if (const uint32_t ends = ZeroLanes<kBytes>(RunLanes<kLower>(first, second)))
        return std::countr_zero(ends) >> kBitsPerUnit;
    constexpr uintptr_t kSpan = uintptr_t(kUnits) * sizeof(A);
    int32_t i = int32_t((kSpan - (reinterpret_cast<uintptr_t>(first) & (kSpan - 1))) & (kSpan - 1)) /
                int32_t(sizeof(A));
    // Four vectors a round while the run goes on; single vectors find its end.
    for (; i + 4 * kUnits <= limit; i += 4 * kUnits) {
        const __m256i low = Least<kBytes>(RunLanes<kLower>(first + i, second + i),
                                          RunLanes<kLower>(first + i + kUnits, second + i + kUnits));
        const __m256i high = Least<kBytes>(RunLanes<kLower>(first + i + 2 * kUnits, second + i + 2 * kUnits),
                                           RunLanes<kLower>(first + i + 3 * kUnits, second + i + 3 * kUnits));
        if (ZeroLanes<kBytes>(Least<kBytes>(low, high)) != 0) break;
    }
    for (; i + kUnits <= limit; i += kUnits)
        if (const uint32_t ends = ZeroLanes<kBytes>(RunLanes<kLower>(first + i, second + i)))
            return i + (std::countr_zero(ends) >> kBitsPerUnit);
    if (i == limit) return limit;
    // The last units in one vector that ends at limit; its units before i agree.
    const uint32_t ends =
        ZeroLanes<kBytes>(RunLanes<kLower>(first + limit - kUnits, second + limit - kUnits));
    return ends ? limit - kUnits + (std::countr_zero(ends) >> kBitsPerUnit) : limit;
}

#else

template <bool kLower, typename A, typename B>
int32_t Run(const A* first, const B* second, int32_t limit) noexcept {
    return YTextRunInline::RunLength<kLower>(first, second, limit);
}

#endif

template <typename A, typename B>
int32_t RunOfEither(const A* first, const B* second, int32_t limit, bool lower) {
    return lower ? Run<true>(first, second, limit) : Run<false>(first, second, limit);
}

} // namespace

int32_t VecTextRunLatin1(const char* first, const char* second, int32_t limit, bool lower) {
    return RunOfEither(first, second, limit, lower);
}
int32_t VecTextRunLatin1Utf16(const char* first, const char16_t* second, int32_t limit, bool lower) {
    return RunOfEither(first, second, limit, lower);
}
int32_t VecTextRunUtf16Latin1(const char16_t* first, const char* second, int32_t limit, bool lower) {
    return RunOfEither(first, second, limit, lower);
}
int32_t VecTextRunUtf16(const char16_t* first, const char16_t* second, int32_t limit, bool lower) {
    return RunOfEither(first, second, limit, lower);
}

} // namespace YKernels::YKERNEL_BUILD
