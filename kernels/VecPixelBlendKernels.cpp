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

constexpr uint32_t kAlphaBits = 0xFF000000u;

// One pixel, as the drawer's formula has it.
inline uint32_t MixPixel(uint32_t d, uint32_t s, uint32_t a) noexcept {
    if (a == 255) return (d & kAlphaBits) | (s & ~kAlphaBits);
    if (a == 0) return d;
    const uint32_t inverse = 255 - a;
    const uint32_t rb = (((d & 0x00FF00FFu) * inverse + (s & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu;
    const uint32_t g = (((d & 0x0000FF00u) * inverse + (s & 0x0000FF00u) * a) >> 8) & 0x0000FF00u;
    return (d & kAlphaBits) | rb | g;
}

[[maybe_unused]] inline uint32_t ScaledAlpha(uint32_t alpha, uint32_t factor) noexcept {
    return ((alpha + 1) * factor) >> 8;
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
    static R LoadPart(const uint32_t* p, M m) noexcept { return _mm512_maskz_loadu_epi32(m, p); }
    static void Store(uint32_t* p, R v) noexcept { _mm512_storeu_si512(p, v); }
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
    static R AndNot(R a, R b) noexcept { return ~a & b; }
    static R ShiftLeft32(R a, int n) noexcept { return R(__v16su(a) << n); }
    static R ShiftRight32(R a, int n) noexcept { return R(__v16su(a) >> n); }
    static R ShiftRight16(R a, int n) noexcept { return _mm512_srli_epi16(a, unsigned(n)); }
    static R Add32(R a, R b) noexcept { return _mm512_add_epi32(a, b); }
    static R Add16(R a, R b) noexcept { return _mm512_add_epi16(a, b); }
    static R Sub16(R a, R b) noexcept { return _mm512_sub_epi16(a, b); }
    static R Mul16(R a, R b) noexcept { return _mm512_mullo_epi16(a, b); }
    static R Low8(R a, R b) noexcept { return _mm512_unpacklo_epi8(a, b); }
    static R High8(R a, R b) noexcept { return _mm512_unpackhi_epi8(a, b); }
    static R Pack16(R a, R b) noexcept { return _mm512_packus_epi16(a, b); }
    static M Equal32(R a, R b) noexcept { return _mm512_cmpeq_epi32_mask(a, b); }
    static R Select(M m, R ifSet, R ifClear) noexcept { return _mm512_mask_blend_epi32(m, ifClear, ifSet); }
    static M FirstLanes(int n) noexcept { return M((1u << n) - 1); }
};
#elif YKERNEL_BUILD_Avx2
struct Ops {
    using R = __m256i;
    using M = __m256i;
    static constexpr int kPixels = 8;
    static R Load(const uint32_t* p) noexcept {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void Store(uint32_t* p, R v) noexcept { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static R Coverage(const uint8_t* p) noexcept {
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
    static R Low8(R a, R b) noexcept { return _mm256_unpacklo_epi8(a, b); }
    static R High8(R a, R b) noexcept { return _mm256_unpackhi_epi8(a, b); }
    static R Pack16(R a, R b) noexcept { return _mm256_packus_epi16(a, b); }
    static M Equal32(R a, R b) noexcept { return _mm256_cmpeq_epi32(a, b); }
    static R Select(M m, R ifSet, R ifClear) noexcept { return _mm256_blendv_epi8(ifClear, ifSet, m); }
};
#else
struct Ops {
    using R = __m128i;
    using M = __m128i;
    static constexpr int kPixels = 4;
    static R Load(const uint32_t* p) noexcept { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(uint32_t* p, R v) noexcept { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static R Coverage(const uint8_t* p) noexcept {
        int32_t bytes;
        std::memcpy(&bytes, p, 4);
        const __m128i zero = _mm_setzero_si128();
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
        return _mm_or_si128(_mm_and_si128(m, ifSet), _mm_andnot_si128(m, ifClear));
    }
};
#endif

using R = Ops::R;

// 16-bit lanes 255, 255, 255, 256 for blue, green, red and alpha: the
// weights of d are these minus a, and a is 0 in the alpha lane.
constexpr uint64_t kWeightBase = 0x010000FF00FF00FFull;

// mix(d, s, a) of every pixel, a being 0 to 255 in each 32-bit lane.
inline R MixVector(R d, R s, R a) noexcept {
    const R zero = Ops::Zero(), base = Ops::Splat64(kWeightBase);
    const R spread = Ops::Or(Ops::Or(a, Ops::ShiftLeft32(a, 8)), Ops::ShiftLeft32(a, 16));
    const R aLow = Ops::Low8(spread, zero), aHigh = Ops::High8(spread, zero);
    const R low = Ops::ShiftRight16(Ops::Add16(Ops::Mul16(Ops::Low8(d, zero), Ops::Sub16(base, aLow)),
                                               Ops::Mul16(Ops::Low8(s, zero), aLow)),
                                    8);
    const R high = Ops::ShiftRight16(Ops::Add16(Ops::Mul16(Ops::High8(d, zero), Ops::Sub16(base, aHigh)),
                                                Ops::Mul16(Ops::High8(s, zero), aHigh)),
                                     8);
    const R alpha = Ops::Splat(kAlphaBits);
    const R replaced = Ops::Or(Ops::And(d, alpha), Ops::AndNot(alpha, s));
    const R mixed = Ops::Select(Ops::Equal32(a, Ops::Splat(255)), replaced, Ops::Pack16(low, high));
    return Ops::Select(Ops::Equal32(a, zero), d, mixed);
}

// ((alpha + 1) * factor) >> 8 in each 32-bit lane; the product fits the
// lane's low 16 bits, and the high halves multiply 0 by 0.
inline R ScaledAlphaVector(R alphaPlusOne, R factor) noexcept {
    return Ops::ShiftRight32(Ops::Mul16(alphaPlusOne, factor), 8);
}

} // namespace

void VecAlphaBlendFill(uint32_t* pixels, int32_t pitch, int32_t width, int32_t height, uint32_t colour) {
    const uint32_t a = colour >> 24;
    if (width <= 0 || height <= 0 || a == 0) return;
    const int64_t stride = pitch;
    if (a == 255) {
        const uint32_t rgb = colour & ~kAlphaBits;
        for (int32_t y = 0; y < height; ++y) {
            uint32_t* row = pixels + y * stride;
            for (int32_t x = 0; x < width; ++x) row[x] = (row[x] & kAlphaBits) | rgb;
        }
        return;
    }
    // One weight for every pixel: the colour's share is a constant term.
    const R zero = Ops::Zero();
    const R spread = Ops::Splat(a * 0x00010101u);
    const R weight = Ops::Sub16(Ops::Splat64(kWeightBase), Ops::Low8(spread, zero));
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

void VecAlphaBlendBlit(uint32_t* pixels, int32_t pitch, const uint32_t* source, int32_t sourcePitch,
                       int32_t width, int32_t height, uint32_t opacity) {
    opacity &= 255;
    if (width <= 0 || height <= 0 || opacity == 0) return;
    const R one = Ops::Splat(1), factor = Ops::Splat(opacity);
    const auto blend = [&](R d, R s) {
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
            const Ops::M part = Ops::FirstLanes(width - x);
            Ops::StorePart(row + x, part, blend(Ops::LoadPart(row + x, part), Ops::LoadPart(from + x, part)));
        }
#else
        for (; x < width; ++x) row[x] = MixPixel(row[x], from[x], ScaledAlpha(from[x] >> 24, opacity));
#endif
    }
}

void VecAlphaBlendMask(uint32_t* pixels, int32_t pitch, const uint8_t* coverage, int32_t coveragePitch,
                       int32_t width, int32_t height, uint32_t colour) {
    const uint32_t alpha = colour >> 24;
    if (width <= 0 || height <= 0 || alpha == 0) return;
    const R s = Ops::Splat(colour), alphaPlusOne = Ops::Splat(alpha + 1);
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = pixels + int64_t(y) * pitch;
        const uint8_t* bytes = coverage + int64_t(y) * coveragePitch;
        int32_t x = 0;
        for (; x + Ops::kPixels <= width; x += Ops::kPixels) {
            // Glyph masks are mostly empty: a run of zero coverage is left alone.
            uint64_t run[2] = {0, 0};
            std::memcpy(run, bytes + x, size_t(Ops::kPixels));
            if ((run[0] | run[1]) == 0) continue;
            const R a = ScaledAlphaVector(Ops::Coverage(bytes + x), alphaPlusOne);
            Ops::Store(row + x, MixVector(Ops::Load(row + x), s, a));
        }
#if YKERNEL_BUILD_Avx512
        if (x < width) {
            const Ops::M part = Ops::FirstLanes(width - x);
            const R a = ScaledAlphaVector(Ops::CoveragePart(bytes + x, part), alphaPlusOne);
            Ops::StorePart(row + x, part, MixVector(Ops::LoadPart(row + x, part), s, a));
        }
#else
        for (; x < width; ++x) row[x] = MixPixel(row[x], colour, ScaledAlpha(alpha, bytes[x]));
#endif
    }
}

} // namespace YKernels::YKERNEL_BUILD
