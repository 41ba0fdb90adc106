// Bodies of the AlphaBlend pixel kernels, compiled once per processor build
// (the namespace YKernels::YKERNEL_BUILD names the build). Callers reach
// them through the kernel pointers of kernels/VecPixelBlend.h.
// A vector holds 4, 8 or 16 pixels; its bytes widen to 16-bit lanes, where
// d * (255 - a) + s * a never exceeds 65025, and narrow again after the
// shift. The alpha lane is weighted 256 for d and 0 for s, so it comes back
// unchanged. The two ends of the mix are selected, not computed. Rows end
// with single pixels in the SSE2 and AVX2 builds and with a masked vector in
// the AVX-512 build.
// Threads: any; the kernels keep no state and take no lock.
#include "kernels/VecPixelBlend.h"

#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace YKernels::YKERNEL_BUILD {

namespace {

// Selects the alpha byte of a pixel. Its complement selects blue, green and red together, which is
// how the blends keep the destination's alpha apart from the colour.
constexpr uint32_t kAlphaBits = 0xFF000000u;

// One pixel, as the drawer's formula has it.
inline uint32_t MixPixel(uint32_t d, uint32_t s, uint32_t a) noexcept {
    // The formula alone cannot reach s: with a = 255 and s = 255 it gives 65025 >> 8 = 254, so
    // full weight is a case of its own.
    if (a == 255) return (d & kAlphaBits) | (s & ~kAlphaBits);
    // Likewise the formula would darken an untouched pixel: d = 200 at a = 0 gives 200 * 255 >> 8
    // = 199.
    if (a == 0) return d;
    const uint32_t inverse = 255 - a;
    // Blue and red share one multiplication, 16 bits apart. Each sum is at most 65025, so blue
    // never carries into red and red stays within 32 bits; the mask drops the fraction bits of red
    // that the shift moves down next to blue.
    const uint32_t rb = (((d & 0x00FF00FFu) * inverse + (s & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu;
    // Green is computed in place at bits 8 to 15, so its sum ends below bit 24 and the mask
    // removes only its fraction.
    const uint32_t g = (((d & 0x0000FF00u) * inverse + (s & 0x0000FF00u) * a) >> 8) & 0x0000FF00u;
    return (d & kAlphaBits) | rb | g;
}

inline uint32_t ScaledAlpha(uint32_t alpha, uint32_t factor) noexcept {
    // The + 1 makes an alpha of 255 pass the factor through unchanged (256 * factor >> 8), while
    // an alpha of 0 gives 0 for factors up to 255. The arguments are not interchangeable: (127,
    // 128) gives 64 but (128, 127) gives 63.
    return ((alpha + 1) * factor) >> 8;
}

// The words line[columns[k]] and line[columns[k] + 1] of four columns:
// each pair in one 64-bit load, then split. Faster than gathers here, whose
// cost some processors' microcode multiplies.
inline void Pairs4(const uint32_t* line, const int32_t* columns, __m128i& left, __m128i& right) noexcept {
    // Reads eight bytes, so the word after each column must be readable even where its weight is
    // 0.
    const auto pair = [&](int k) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + columns[k]));
    };
    // The casts only relabel the bits for the float shuffle. first holds left 0, right 0, left 1,
    // right 1 and second the same for columns 2 and 3; the even words then form left and the odd
    // words right, in column order.
    const __m128 first = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(0), pair(1)));
    const __m128 second = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(2), pair(3)));
    left = _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
    right = _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
}

// The operations of one build on its native register.
#if YKERNEL_BUILD_Avx512
struct Ops {
    using R = __m512i;
    using M = __mmask16;
    static constexpr int kPixels = 16;
    // The unmasked intrinsics pass an undefined vector through, which
    // GCC 12 reports as uninitialised; the masked forms with every lane do not.
    static constexpr M kAll = 0xFFFF;
    static R Load(const uint32_t* p) noexcept { return _mm512_loadu_si512(p); }
    // Lanes outside the mask read as 0 and their memory is not accessed, so the end of a row can
    // be loaded without touching what follows it.
    static R LoadPart(const uint32_t* p, M m) noexcept { return _mm512_maskz_loadu_epi32(m, p); }
    static void Store(uint32_t* p, R v) noexcept { _mm512_storeu_si512(p, v); }
    // Memory outside the mask keeps its content; together with LoadPart this lets a row end in one
    // partial vector.
    static void StorePart(uint32_t* p, M m, R v) noexcept { _mm512_mask_storeu_epi32(p, m, v); }
    // Coverage bytes of kPixels pixels, one to each 32-bit lane.
    static R Coverage(const uint8_t* p) noexcept {
        return _mm512_maskz_cvtepu8_epi32(kAll, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    static R CoveragePart(const uint8_t* p, M m) noexcept {
        return _mm512_maskz_cvtepu8_epi32(kAll, _mm_maskz_loadu_epi8(m, p));
    }
    static R Splat(uint32_t v) noexcept { return _mm512_set1_epi32(int32_t(v)); }
    static R Splat64(uint64_t v) noexcept { return _mm512_set1_epi64(int64_t(v)); }
    static R Zero() noexcept { return _mm512_setzero_si512(); }
    static R Or(R a, R b) noexcept { return _mm512_or_si512(a, b); }
    static R And(R a, R b) noexcept { return _mm512_and_si512(a, b); }
    // The first operand is the complemented one, as in the andnot intrinsics of the other builds;
    // MixVector depends on that order.
    static R AndNot(R a, R b) noexcept { return ~a & b; }
    static R ShiftLeft32(R a, int n) noexcept { return R(__v16su(a) << n); }
    // The unsigned lane type makes this a logical shift. With signed lanes an alpha of 128 or more
    // would drag copies of its top bit down.
    static R ShiftRight32(R a, int n) noexcept { return R(__v16su(a) >> n); }
    static R ShiftRight16(R a, int n) noexcept { return _mm512_srli_epi16(a, unsigned(n)); }
    static R Add32(R a, R b) noexcept { return _mm512_add_epi32(a, b); }
    static R Add16(R a, R b) noexcept { return _mm512_add_epi16(a, b); }
    static R Sub16(R a, R b) noexcept { return _mm512_sub_epi16(a, b); }
    static R Mul16(R a, R b) noexcept { return _mm512_mullo_epi16(a, b); }
    // Interleaves within each 128-bit quarter, not across the register: Low8 takes pixels 0, 1, 4,
    // 5 and so on, High8 pixels 2, 3, 6, 7 and so on. Pack16 works by quarters too, so packing the
    // two results restores the pixel order without a permutation.
    static R Low8(R a, R b) noexcept { return _mm512_unpacklo_epi8(a, b); }
    static R High8(R a, R b) noexcept { return _mm512_unpackhi_epi8(a, b); }
    // Saturates signed 16-bit lanes to bytes. Its inputs here have been shifted right by 8, so
    // they are at most 255 and pass unchanged.
    static R Pack16(R a, R b) noexcept { return _mm512_packus_epi16(a, b); }
    static M Equal32(R a, R b) noexcept { return _mm512_cmpeq_epi32_mask(a, b); }
    // The intrinsic takes the value for clear mask bits first, hence the swapped arguments.
    static R Select(M m, R ifSet, R ifClear) noexcept { return _mm512_mask_blend_epi32(m, ifClear, ifSet); }
    // One mask bit for each of the first n lanes: n = 3 gives 0b111. The callers pass 1 to 15, the
    // pixels left after the whole vectors.
    static M FirstLanes(int n) noexcept { return M((1u << n) - 1); }
    static R Low32(R a, R b) noexcept { return _mm512_maskz_unpacklo_epi32(kAll, a, b); }
    static R High32(R a, R b) noexcept { return _mm512_maskz_unpackhi_epi32(kAll, a, b); }
    // Pairs4 of kPixels columns.
    static void Pairs(const uint32_t* line, const int32_t* columns, R& left, R& right) noexcept {
        __m128i l[4], r[4];
        for (int q = 0; q < 4; ++q) Pairs4(line, columns + 4 * q, l[q], r[q]);
        // Masked broadcasts: the plain inserts pass an undefined vector.
        const auto join = [](const __m128i* p) {
            // Each broadcast repeats one group of four words in all quarters and the mask keeps a
            // single quarter, so 0x0F00 places columns 8 to 11 in lanes 8 to 11. This first one
            // also zeroes the lanes the next three fill.
            R v = _mm512_maskz_broadcast_i32x4(0x000F, p[0]);
            v = _mm512_mask_broadcast_i32x4(v, 0x00F0, p[1]);
            v = _mm512_mask_broadcast_i32x4(v, 0x0F00, p[2]);
            return _mm512_mask_broadcast_i32x4(v, 0xF000, p[3]);
        };
        left = join(l);
        right = join(r);
    }
};
#elif YKERNEL_BUILD_Avx2
// Same operations on 8 pixels. A mask is an ordinary vector here, all ones or all zeros in each
// 32-bit lane, and there are no partial loads or stores, so the kernels finish rows pixel by
// pixel.
struct Ops {
    using R = __m256i;
    using M = __m256i;
    static constexpr int kPixels = 8;
    static R Load(const uint32_t* p) noexcept {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void Store(uint32_t* p, R v) noexcept { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static R Coverage(const uint8_t* p) noexcept {
        // Loads exactly eight bytes, one per pixel, so nothing beyond the vector's own coverage is
        // read.
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
    static R Splat(uint32_t v) noexcept { return _mm256_set1_epi32(int32_t(v)); }
    static R Splat64(uint64_t v) noexcept { return _mm256_set1_epi64x(int64_t(v)); }
    static R Zero() noexcept { return _mm256_setzero_si256(); }
    static R Or(R a, R b) noexcept { return _mm256_or_si256(a, b); }
    static R And(R a, R b) noexcept { return _mm256_and_si256(a, b); }
    static R AndNot(R a, R b) noexcept { return _mm256_andnot_si256(a, b); }
    static R ShiftLeft32(R a, int n) noexcept { return _mm256_slli_epi32(a, n); }
    static R ShiftRight32(R a, int n) noexcept { return _mm256_srli_epi32(a, n); }
    static R ShiftRight16(R a, int n) noexcept { return _mm256_srli_epi16(a, n); }
    static R Add32(R a, R b) noexcept { return _mm256_add_epi32(a, b); }
    static R Add16(R a, R b) noexcept { return _mm256_add_epi16(a, b); }
    static R Sub16(R a, R b) noexcept { return _mm256_sub_epi16(a, b); }
    static R Mul16(R a, R b) noexcept { return _mm256_mullo_epi16(a, b); }
    // Works within each 128-bit half: pixels 0, 1, 4, 5 come from Low8 and 2, 3, 6, 7 from High8,
    // an order that Pack16 undoes.
    static R Low8(R a, R b) noexcept { return _mm256_unpacklo_epi8(a, b); }
    static R High8(R a, R b) noexcept { return _mm256_unpackhi_epi8(a, b); }
    static R Pack16(R a, R b) noexcept { return _mm256_packus_epi16(a, b); }
    static M Equal32(R a, R b) noexcept { return _mm256_cmpeq_epi32(a, b); }
    // Chooses byte by byte from the top bit of each mask byte, so whole pixels are selected only
    // with masks such as Equal32 makes.
    static R Select(M m, R ifSet, R ifClear) noexcept { return _mm256_blendv_epi8(ifClear, ifSet, m); }
    static R Low32(R a, R b) noexcept { return _mm256_unpacklo_epi32(a, b); }
    static R High32(R a, R b) noexcept { return _mm256_unpackhi_epi32(a, b); }
    static void Pairs(const uint32_t* line, const int32_t* columns, R& left, R& right) noexcept {
        __m128i l[2], r[2];
        for (int q = 0; q < 2; ++q) Pairs4(line, columns + 4 * q, l[q], r[q]);
        // The cast leaves the upper half undefined; the insertion then fills it with columns 4 to
        // 7.
        left = _mm256_inserti128_si256(_mm256_castsi128_si256(l[0]), l[1], 1);
        right = _mm256_inserti128_si256(_mm256_castsi128_si256(r[0]), r[1], 1);
    }
};
#else
// The same operations on 4 pixels, using nothing beyond SSE2. Masks are vectors, as in the AVX2
// build.
struct Ops {
    using R = __m128i;
    using M = __m128i;
    static constexpr int kPixels = 4;
    static R Load(const uint32_t* p) noexcept { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(uint32_t* p, R v) noexcept { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static R Coverage(const uint8_t* p) noexcept {
        int32_t bytes;
        // Copies just the four coverage bytes, which may lie at any alignment.
        std::memcpy(&bytes, p, 4);
        const __m128i zero = _mm_setzero_si128();
        // Interleaving with zero twice widens bytes to 16 and then 32 bits, since SSE2 has no
        // widening instruction for this.
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
    }
    static R Splat(uint32_t v) noexcept { return _mm_set1_epi32(int32_t(v)); }
    static R Splat64(uint64_t v) noexcept { return _mm_set1_epi64x(int64_t(v)); }
    static R Zero() noexcept { return _mm_setzero_si128(); }
    static R Or(R a, R b) noexcept { return _mm_or_si128(a, b); }
    static R And(R a, R b) noexcept { return _mm_and_si128(a, b); }
    static R AndNot(R a, R b) noexcept { return _mm_andnot_si128(a, b); }
    static R ShiftLeft32(R a, int n) noexcept { return _mm_slli_epi32(a, n); }
    static R ShiftRight32(R a, int n) noexcept { return _mm_srli_epi32(a, n); }
    static R ShiftRight16(R a, int n) noexcept { return _mm_srli_epi16(a, n); }
    static R Add32(R a, R b) noexcept { return _mm_add_epi32(a, b); }
    static R Add16(R a, R b) noexcept { return _mm_add_epi16(a, b); }
    static R Sub16(R a, R b) noexcept { return _mm_sub_epi16(a, b); }
    static R Mul16(R a, R b) noexcept { return _mm_mullo_epi16(a, b); }
    static R Low8(R a, R b) noexcept { return _mm_unpacklo_epi8(a, b); }
    static R High8(R a, R b) noexcept { return _mm_unpackhi_epi8(a, b); }
    static R Pack16(R a, R b) noexcept { return _mm_packus_epi16(a, b); }
    static M Equal32(R a, R b) noexcept { return _mm_cmpeq_epi32(a, b); }
    static R Select(M m, R ifSet, R ifClear) noexcept {
        // A bitwise choice, because SSE2 has no blend instruction; it needs lanes that are
        // entirely ones or entirely zeros.
        return _mm_or_si128(_mm_and_si128(m, ifSet), _mm_andnot_si128(m, ifClear));
    }
    static R Low32(R a, R b) noexcept { return _mm_unpacklo_epi32(a, b); }
    static R High32(R a, R b) noexcept { return _mm_unpackhi_epi32(a, b); }
    // Each column's two neighbours in one 64-bit load, then split.
    static void Pairs(const uint32_t* line, const int32_t* columns, R& left, R& right) noexcept {
        const auto pair = [&](int k) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + columns[k]));
        };
        const __m128 first = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(0), pair(1)));
        const __m128 second = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(2), pair(3)));
        left = _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
        right = _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
    }
};
#endif

using R = Ops::R;

// 16-bit lanes 255, 255, 255, 256 for blue, green, red and alpha: the
// weights of d are these minus a, and a is 0 in the alpha lane.
constexpr uint64_t kWeightBase = 0x010000FF00FF00FFull;

// mix(d, s, a) of every pixel, a being 0 to 255 in each 32-bit lane.
inline R MixVector(R d, R s, R a) noexcept {
    // One 64-bit element of base covers the four 16-bit channel lanes of one widened pixel.
    const R zero = Ops::Zero(), base = Ops::Splat64(kWeightBase);
    // Copies a into the three colour bytes and leaves the alpha byte 0: a = 0x80 becomes
    // 0x00808080. This requires the upper 24 bits of every lane of a to be 0.
    const R spread = Ops::Or(Ops::Or(a, Ops::ShiftLeft32(a, 8)), Ops::ShiftLeft32(a, 16));
    const R aLow = Ops::Low8(spread, zero), aHigh = Ops::High8(spread, zero);
    // For d = 200, s = 100 and a = 64 a lane holds 200 * 191 + 100 * 64 = 44600, and the shift
    // gives 174. Such sums pass 32767, so the lanes must be treated as unsigned and the shift must
    // be logical.
    const R low = Ops::ShiftRight16(Ops::Add16(Ops::Mul16(Ops::Low8(d, zero), Ops::Sub16(base, aLow)),
                                               Ops::Mul16(Ops::Low8(s, zero), aLow)),
                                    8);
    const R high = Ops::ShiftRight16(Ops::Add16(Ops::Mul16(Ops::High8(d, zero), Ops::Sub16(base, aHigh)),
                                                Ops::Mul16(Ops::High8(s, zero), aHigh)),
                                     8);
    const R alpha = Ops::Splat(kAlphaBits);
    // The result for a = 255: colour from s, alpha byte from d.
    const R replaced = Ops::Or(Ops::And(d, alpha), Ops::AndNot(alpha, s));
    // All candidates are computed for every pixel and the comparisons pick one, matching the two
    // early returns of MixPixel. The comparisons look at the full 32-bit lane, so stray high bits
    // in a would defeat them.
    const R mixed = Ops::Select(Ops::Equal32(a, Ops::Splat(255)), replaced, Ops::Pack16(low, high));
    return Ops::Select(Ops::Equal32(a, zero), d, mixed);
}

// ((alpha + 1) * factor) >> 8 in each 32-bit lane; the product fits the
// lane's low 16 bits, and the high halves multiply 0 by 0.
inline R ScaledAlphaVector(R alphaPlusOne, R factor) noexcept {
    // The largest product is 256 * 255 = 65280. A factor of 256 with an alpha of 255 would wrap to
    // 0, so the factors are held to a byte by the callers.
    return Ops::ShiftRight32(Ops::Mul16(alphaPlusOne, factor), 8);
}

// Per channel (a x wa + b x wb) >> 8, the weights in 16-bit lanes laid out
// as Low8 and High8 lay out the pixels.
inline R MixWeighted(R a, R b, R waLow, R waHigh, R wbLow, R wbHigh) noexcept {
    const R zero = Ops::Zero();
    // With weights summing to at most 256 a lane reaches at most 255 * 256 = 65280 and cannot
    // wrap. For example 100 and 200 weighted 64 and 192 give 44800 >> 8 = 175.
    const R low = Ops::ShiftRight16(
        Ops::Add16(Ops::Mul16(Ops::Low8(a, zero), waLow), Ops::Mul16(Ops::Low8(b, zero), wbLow)), 8);
    const R high = Ops::ShiftRight16(
        Ops::Add16(Ops::Mul16(Ops::High8(a, zero), waHigh), Ops::Mul16(Ops::High8(b, zero), wbHigh)), 8);
    return Ops::Pack16(low, high);
}

inline uint32_t MixWeightedPixel(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb) noexcept {
    // Two channels per multiplication, as in MixPixel, but alpha is mixed as well.
    const uint32_t low = (((a & 0x00FF00FFu) * wa + (b & 0x00FF00FFu) * wb) >> 8) & 0x00FF00FFu;
    // Green and alpha move down by 8 before the multiplication, because alpha times its weight
    // would otherwise run out of the 32-bit word.
    const uint32_t high =
        ((((a >> 8) & 0x00FF00FFu) * wa + ((b >> 8) & 0x00FF00FFu) * wb) >> 8) & 0x00FF00FFu;
    return low | high << 8;
}

} // namespace

// Blends two rows with one pair of weights for the entire row. A count of 0 or less enters neither
// loop.
void VecMixPixelRows(uint32_t* out, const uint32_t* top, const uint32_t* bottom, int32_t count,
                     uint32_t topWeight, uint32_t bottomWeight) {
    // The multiplication copies a weight into both 16-bit halves: 192 becomes 0x00C000C0. Every
    // channel lane then holds the same weight, so one vector serves both the low and the high
    // pixels.
    const R wa = Ops::Splat(topWeight * 0x00010001u), wb = Ops::Splat(bottomWeight * 0x00010001u);
    int32_t k = 0;
    for (; k + Ops::kPixels <= count; k += Ops::kPixels)
        Ops::Store(out + k, MixWeighted(Ops::Load(top + k), Ops::Load(bottom + k), wa, wa, wb, wb));
    // Up to kPixels - 1 words remain and are mixed singly in every build, AVX-512 included;
    // MixWeightedPixel gives the same bits as the vector form.
    for (; k < count; ++k) out[k] = MixWeightedPixel(top[k], bottom[k], topWeight, bottomWeight);
}

// Like VecMixPixelRows, but each output word has its own pair of neighbours and its own weights,
// so the weights must be spread over the channels pixel by pixel.
void VecMixPixelPairs(uint32_t* out, const uint32_t* line, const int32_t* columns, const uint32_t* weights,
                      int32_t count) {
    const R lowHalf = Ops::Splat(0xFFFFu);
    int32_t k = 0;
    for (; k + Ops::kPixels <= count; k += Ops::kPixels) {
        R left, right;
        Ops::Pairs(line, columns + k, left, right);
        const R w = Ops::Load(weights + k);
        const R wa = Ops::And(w, lowHalf), wb = Ops::ShiftRight32(w, 16);
        // Repeats each weight in both halves of its 32-bit lane, which covers two of the pixel's
        // four channels.
        const R waPair = Ops::Or(wa, Ops::ShiftLeft32(wa, 16)),
                wbPair = Ops::Or(wb, Ops::ShiftLeft32(wb, 16));
        // Interleaving a vector with itself doubles every lane: w0, w1, w2, w3 become w0, w0, w1,
        // w1 in the low part. Each pixel thus gets four equal 16-bit weights, in the same order in
        // which Low8 and High8 place its channels.
        Ops::Store(out + k, MixWeighted(left, right, Ops::Low32(waPair, waPair), Ops::High32(waPair, waPair),
                                        Ops::Low32(wbPair, wbPair), Ops::High32(wbPair, wbPair)));
    }
    for (; k < count; ++k)
        out[k] =
            MixWeightedPixel(line[columns[k]], line[columns[k] + 1], weights[k] & 0xFFFFu, weights[k] >> 16);
}

// Rewrites only the alpha byte and copies the colour as it is; nothing is blended with the old
// pixels.
void VecScaleAlphaCopy(uint32_t* pixels, const uint32_t* source, int32_t count, uint32_t opacity) {
    // Only the low byte counts, which keeps the 16-bit products of ScaledAlphaVector from
    // wrapping.
    opacity &= 255;
    const R one = Ops::Splat(1), factor = Ops::Splat(opacity), colour = Ops::Splat(~kAlphaBits);
    int32_t k = 0;
    for (; k + Ops::kPixels <= count; k += Ops::kPixels) {
        // The whole vector is read before the store to the same index, which is what permits
        // pixels to equal source.
        const R s = Ops::Load(source + k);
        // The shift leaves the alpha alone in its lane. An alpha of 127 with opacity 128 gives 128
        // * 128 >> 8 = 64.
        const R a = ScaledAlphaVector(Ops::Add32(Ops::ShiftRight32(s, 24), one), factor);
        Ops::Store(pixels + k, Ops::Or(Ops::And(s, colour), Ops::ShiftLeft32(a, 24)));
    }
    for (; k < count; ++k)
        pixels[k] = (source[k] & ~kAlphaBits) | ScaledAlpha(source[k] >> 24, opacity) << 24;
}

// Handles both ends of the mix before the general loop. There a is 1 to 254, so the vectors need
// none of the selections that MixVector makes.
void VecAlphaBlendFill(uint32_t* pixels, int32_t pitch, int32_t width, int32_t height, uint32_t colour) {
    const uint32_t a = colour >> 24;
    if (width <= 0 || height <= 0 || a == 0) return;
    // Widened so that y * stride is a 64-bit product; 32768 rows of pitch 65536 would already
    // overflow 32 bits. A negative pitch steps backwards through memory.
    const int64_t stride = pitch;
    if (a == 255) {
        const uint32_t rgb = colour & ~kAlphaBits;
        for (int32_t y = 0; y < height; ++y) {
            uint32_t* row = pixels + y * stride;
            // The colour replaces the pixel's own, but the destination's alpha byte is kept.
            for (int32_t x = 0; x < width; ++x) row[x] = (row[x] & kAlphaBits) | rgb;
        }
        return;
    }
    // One weight for every pixel: the colour's share is a constant term.
    const R zero = Ops::Zero();
    // The top byte stays 0, so the alpha lane gets weight 256 for d and no share of the colour.
    const R spread = Ops::Splat(a * 0x00010101u);
    // All pixels have the same weight, so the low half of the interleaving stands for the high
    // half too; the same holds for term.
    const R weight = Ops::Sub16(Ops::Splat64(kWeightBase), Ops::Low8(spread, zero));
    // The product s * a is computed once, leaving one multiplication per half vector in the loop.
    const R term = Ops::Mul16(Ops::Low8(Ops::Splat(colour & ~kAlphaBits), zero), Ops::Low8(spread, zero));
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = pixels + y * stride;
        int32_t x = 0;
        for (; x + Ops::kPixels <= width; x += Ops::kPixels) {
            const R d = Ops::Load(row + x);
            const R low = Ops::ShiftRight16(Ops::Add16(Ops::Mul16(Ops::Low8(d, zero), weight), term), 8);
            const R high = Ops::ShiftRight16(Ops::Add16(Ops::Mul16(Ops::High8(d, zero), weight), term), 8);
            Ops::Store(row + x, Ops::Pack16(low, high));
        }
        for (; x < width; ++x) row[x] = MixPixel(row[x], colour, a);
    }
}

// Takes a separate weight from each source pixel, so all three cases of the mix can occur within
// one vector and MixVector does the choosing.
void VecAlphaBlendBlit(uint32_t* pixels, int32_t pitch, const uint32_t* source, int32_t sourcePitch,
                       int32_t width, int32_t height, uint32_t opacity) {
    opacity &= 255;
    // With opacity 0 every scaled alpha is 0 and no pixel would change.
    if (width <= 0 || height <= 0 || opacity == 0) return;
    const R one = Ops::Splat(1), factor = Ops::Splat(opacity);
    const auto blend = [&](R d, R s) {
        // An opaque source pixel at opacity 255 gives 256 * 255 >> 8 = 255, which MixVector turns
        // into an exact copy of the colour.
        return MixVector(d, s, ScaledAlphaVector(Ops::Add32(Ops::ShiftRight32(s, 24), one), factor));
    };
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = pixels + int64_t(y) * pitch;
        const uint32_t* from = source + int64_t(y) * sourcePitch;
        int32_t x = 0;
        for (; x + Ops::kPixels <= width; x += Ops::kPixels)
            Ops::Store(row + x, blend(Ops::Load(row + x), Ops::Load(from + x)));
#if YKERNEL_BUILD_Avx512
        if (x < width) {
            // For a width of 20, x stops at 16 and the mask covers the last four pixels.
            const Ops::M part = Ops::FirstLanes(width - x);
            // Lanes outside the mask are blended as zeros, but the result is never stored.
            Ops::StorePart(row + x, part, blend(Ops::LoadPart(row + x, part), Ops::LoadPart(from + x, part)));
        }
#else
        for (; x < width; ++x) row[x] = MixPixel(row[x], from[x], ScaledAlpha(from[x] >> 24, opacity));
#endif
    }
}

// Paints one colour through a byte mask: the coverage varies from pixel to pixel and the colour's
// alpha is the constant part of the weight.
void VecAlphaBlendMask(uint32_t* pixels, int32_t pitch, const uint8_t* coverage, int32_t coveragePitch,
                       int32_t width, int32_t height, uint32_t colour) {
    const uint32_t alpha = colour >> 24;
    if (width <= 0 || height <= 0 || alpha == 0) return;
    // s still carries the colour's alpha byte, which does no harm because MixVector gives that
    // lane of s the weight 0.
    const R s = Ops::Splat(colour), alphaPlusOne = Ops::Splat(alpha + 1);
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = pixels + int64_t(y) * pitch;
        const uint8_t* bytes = coverage + int64_t(y) * coveragePitch;
        int32_t x = 0;
        for (; x + Ops::kPixels <= width; x += Ops::kPixels) {
            // Glyph masks are mostly empty: a run of zero coverage is left alone.
            uint64_t run[2] = {0, 0};
            // Copies 4, 8 or 16 bytes depending on the build; the part of run beyond them keeps
            // its initial zeros and does not affect the test.
            std::memcpy(run, bytes + x, size_t(Ops::kPixels));
            // Only a shortcut: zero coverage gives a = 0, which leaves d as it is. The loop's
            // increment still runs, so x moves on by a whole vector.
            if ((run[0] | run[1]) == 0) continue;
            // The + 1 belongs to the colour's alpha, not to the coverage: alpha 128 under full
            // coverage gives 129 * 255 >> 8 = 128.
            const R a = ScaledAlphaVector(Ops::Coverage(bytes + x), alphaPlusOne);
            Ops::Store(row + x, MixVector(Ops::Load(row + x), s, a));
        }
#if YKERNEL_BUILD_Avx512
        if (x < width) {
            const Ops::M part = Ops::FirstLanes(width - x);
            // Coverage beyond the row's end is not read and counts as 0.
            const R a = ScaledAlphaVector(Ops::CoveragePart(bytes + x, part), alphaPlusOne);
            Ops::StorePart(row + x, part, MixVector(Ops::LoadPart(row + x, part), s, a));
        }
#else
        // The coverage is the factor and must stay the second argument to match the vector path
        // bit for bit.
        for (; x < width; ++x) row[x] = MixPixel(row[x], colour, ScaledAlpha(alpha, bytes[x]));
#endif
    }
}

} // namespace YKernels::YKERNEL_BUILD
