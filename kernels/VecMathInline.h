#pragma once
#include <cstddef>
#include <cstdint>
#include <immintrin.h>
#include <type_traits>

// Vector helpers and the vector logarithm, exponential, power, sine and
// cosine that the AVX2 and AVX-512 builds of the curve and waveform kernels
// use instead of calling the C library per element. Included only by kernel
// bodies: everything lives in the namespace of the build being compiled, so
// each build gets its own copy for its own instruction set.
// The functions take GCC vectors of any width (and, where it makes sense,
// single floats or doubles).
//
// The approximations are the Cephes polynomials with a Taylor-series
// exponential; their special values and range limits differ from the C
// library's:
// - VecLog: negative x and -inf give NaN with payload 0x101, +-0 and
//   subnormals give -inf, +inf gives +inf, NaN stays; log(1) is exactly 0.
// - VecExp: |y| >= 87.3 (float) or 708.39 (double) gives +inf or 0 by the
//   sign of y, NaN stays; exp(0) is exactly 1; no result is subnormal.
// - VecPow(x, e) = VecExp(e * VecLog(x)): a negative base gives NaN even for
//   integer exponents, pow(0, 0) is NaN, pow(1, e) is exactly 1.
// - VecSin, VecCos: a finite |u| with |u| * 4/pi >= 2^31 gives +-0 (cosine:
//   1); inf and NaN give NaN, except (float only) in a vector that also holds
//   such a large finite value, where they give +-0 (1) too.
// Threads: pure functions, any thread.

// The helpers pass vectors wider than the build's registers only between
// always-inlined functions, never across a call boundary, so the warning
// about their calling convention does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace YKernels::YKERNEL_BUILD {

#define YVEC_INLINE inline __attribute__((always_inline))

template <typename T, int N> struct VecOf { typedef T type __attribute__((vector_size(N * sizeof(T)))); };
template <int N> using VecF = typename VecOf<float, N>::type;
template <int N> using VecD = typename VecOf<double, N>::type;

// Element type, lane count and same-sized integer types of a vector or a
// scalar, so one formula serves vectors of every width and single elements.
template <typename V> struct VecInfo {
    using Element = std::remove_cvref_t<decltype(V{}[0])>;
    static constexpr int lanes = int(sizeof(V) / sizeof(Element));
    using IntElement = std::conditional_t<sizeof(Element) == 4, int32_t, int64_t>;
    using UIntElement = std::conditional_t<sizeof(Element) == 4, uint32_t, uint64_t>;
    using Int = typename VecOf<IntElement, lanes>::type;
    using UInt = typename VecOf<UIntElement, lanes>::type;
    using Int32 = typename VecOf<int32_t, lanes>::type;
};
template <> struct VecInfo<float> {
    using Element = float;
    static constexpr int lanes = 1;
    using Int32 = int32_t;
};
template <> struct VecInfo<double> {
    using Element = double;
    static constexpr int lanes = 1;
    using Int32 = int32_t;
};

template <typename V> constexpr bool kIsScalar = std::is_arithmetic_v<V>;

// Bytes of the build's widest vector register.
#if defined(__AVX512F__)
inline constexpr size_t kRegisterBytes = 64;
#elif defined(__AVX__)
inline constexpr size_t kRegisterBytes = 32;
#else
inline constexpr size_t kRegisterBytes = 16;
#endif

// Keeps a vector that fills one register (16 bytes at least) in a
// register, so that a value several operations read is loaded once where
// the compiler would fold a load into each of them. Registers 16 to 31
// ("v") exist only with AVX-512, and clang takes "x" only for 16 bytes or more.
template <typename V> YVEC_INLINE void KeepInRegister(V& v) {
    if constexpr (!kIsScalar<V> && sizeof(V) >= 16 && sizeof(V) <= kRegisterBytes) {
#if defined(__AVX512F__)
        asm("" : "+v"(v));
#else
        asm("" : "+x"(v));
#endif
    }
}

template <typename V, typename E> YVEC_INLINE V Load(const E* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof(V));
    return v;
}

template <typename E, typename V> YVEC_INLINE void Store(E* p, V v) {
    __builtin_memcpy(p, &v, sizeof(V));
}

template <typename V> YVEC_INLINE V Splat(typename VecInfo<V>::Element s) {
    if constexpr (kIsScalar<V>) {
        return s;
    } else {
        // Broadcast of the bit pattern: V{} + s would turn -0 into +0.
        typename VecInfo<V>::UIntElement bits;
        __builtin_memcpy(&bits, &s, sizeof bits);
        return (V)(typename VecInfo<V>::UInt{} + bits);
    }
}

// A scalar broadcast to V's lanes, or V itself.
template <typename V, typename S> YVEC_INLINE V AsVec(S s) {
    if constexpr (std::is_same_v<V, S>)
        return s;
    else
        return Splat<V>(typename VecInfo<V>::Element(s));
}

// a * b + c rounded once where the build has fused multiply-add (the AVX2
// and AVX-512 builds), else the product and the sum each rounded, as the
// baseline build computes. Scalar arguments are broadcast to the vector's
// lanes; with only scalars it is a scalar operation.
template <typename A, typename B, typename C> YVEC_INLINE auto Fma(A a, B b, C c) {
    using V = decltype(a * b + c);
    const V x = AsVec<V>(a), y = AsVec<V>(b), z = AsVec<V>(c);
#if defined(__FMA__)
    constexpr bool isFloat = std::is_same_v<typename VecInfo<V>::Element, float>;
    if constexpr (kIsScalar<V>) {
        if constexpr (isFloat)
            return __builtin_fmaf(x, y, z);
        else
            return __builtin_fma(x, y, z);
    } else if constexpr (sizeof(V) == 16) {
        if constexpr (isFloat)
            return (V)_mm_fmadd_ps((__m128)x, (__m128)y, (__m128)z);
        else
            return (V)_mm_fmadd_pd((__m128d)x, (__m128d)y, (__m128d)z);
    } else if constexpr (sizeof(V) == 32) {
        if constexpr (isFloat)
            return (V)_mm256_fmadd_ps((__m256)x, (__m256)y, (__m256)z);
        else
            return (V)_mm256_fmadd_pd((__m256d)x, (__m256d)y, (__m256d)z);
    }
#if defined(__AVX512F__)
    else if constexpr (sizeof(V) == 64) {
        if constexpr (isFloat)
            return (V)_mm512_fmadd_ps((__m512)x, (__m512)y, (__m512)z);
        else
            return (V)_mm512_fmadd_pd((__m512d)x, (__m512d)y, (__m512d)z);
    }
#endif
    else {
        return x * y + z;
    }
#else
    return x * y + z;
#endif
}

// 0, 1, 2, ... in the lanes.
template <typename V> YVEC_INLINE V Iota() {
    V v{};
    for (int k = 0; k < VecInfo<V>::lanes; ++k) v[k] = typename VecInfo<V>::Element(k);
    return v;
}

// Lane-wise conversion (double to float rounds, float to int truncates).
template <typename To, typename From> YVEC_INLINE To Convert(From v) {
    if constexpr (std::is_same_v<To, From>)
        return v;
    else if constexpr (kIsScalar<From>)
        return To(v);
    else
        return __builtin_convertvector(v, To);
}

template <typename V> YVEC_INLINE V Abs(V x) {
    if constexpr (std::is_same_v<V, float>) {
        return __builtin_fabsf(x);
    } else if constexpr (kIsScalar<V>) {
        return __builtin_fabs(x);
    } else {
        using U = typename VecInfo<V>::UInt;
        using UE = typename VecInfo<V>::UIntElement;
        return (V)((U)x & ~(UE(1) << (sizeof(UE) * 8 - 1)));
    }
}

// Truncation toward zero to a signed 32-bit integer; values out of range
// (and NaN) give -2147483648, as the processor's conversion does.
template <typename V> YVEC_INLINE typename VecInfo<V>::Int32 TruncToInt32(V x) {
    if constexpr (std::is_same_v<V, float>)
        return _mm_cvttss_si32(_mm_set_ss(x));
    else if constexpr (std::is_same_v<V, double>)
        return _mm_cvttsd_si32(_mm_set_sd(x));
    else
        return __builtin_convertvector(x, typename VecInfo<V>::Int32);
}

// Mask (of V's lane size) of the lanes whose 32-bit integer is odd.
template <typename V, typename I> YVEC_INLINE auto OddMask(I k) {
    if constexpr (kIsScalar<V>)
        return (k & 1) != 0;
    else
        return __builtin_convertvector(k & 1, typename VecInfo<V>::Int) != 0;
}

// True when any lane of a comparison mask is set.
template <typename M> YVEC_INLINE bool AnyLane(M m) {
#if defined(__AVX512F__)
    if constexpr (sizeof(M) == 64) return _mm512_test_epi32_mask((__m512i)m, (__m512i)m) != 0;
#endif
#if defined(__AVX__)
    if constexpr (sizeof(M) == 32) return !_mm256_testz_si256((__m256i)m, (__m256i)m);
#endif
    if constexpr (sizeof(M) == 16) {
        return _mm_movemask_epi8((__m128i)m) != 0;
    } else {
        bool any = false;
        for (int k = 0; k < int(sizeof(M) / sizeof(m[0])); ++k) any |= m[k] != 0;
        return any;
    }
}

// Rounding to an integral value by the processor's rounding instruction
// where the build has one, else by adding and removing 2^23 (2^52).
template <int Mode, typename V> YVEC_INLINE V RoundIntegral(V x) {
    using E = typename VecInfo<V>::Element;
    constexpr bool isFloat = std::is_same_v<E, float>;
    [[maybe_unused]] constexpr int imm = Mode | _MM_FROUND_NO_EXC;
#if defined(__AVX512F__)
    // The masked forms with x as pass-through: the unmasked ones start from
    // an undefined register that g++ 12 reports as uninitialised.
    if constexpr (sizeof(V) == 64) {
        if constexpr (isFloat)
            return (V)_mm512_mask_roundscale_ps((__m512)x, __mmask16(0xFFFF), (__m512)x, imm);
        else
            return (V)_mm512_mask_roundscale_pd((__m512d)x, __mmask8(0xFF), (__m512d)x, imm);
    }
#endif
#if defined(__AVX__)
    if constexpr (sizeof(V) == 32) {
        if constexpr (isFloat)
            return (V)_mm256_round_ps((__m256)x, imm);
        else
            return (V)_mm256_round_pd((__m256d)x, imm);
    }
#endif
#if defined(__SSE4_1__)
    if constexpr (sizeof(V) == 16) {
        if constexpr (isFloat)
            return (V)_mm_round_ps((__m128)x, imm);
        else
            return (V)_mm_round_pd((__m128d)x, imm);
    }
#endif
    // Beyond 2^23 (2^52) every value is integral already; the magic number
    // takes the sign of x so that the addition rounds in the right binade.
    using U = typename VecInfo<V>::UInt;
    const V big = Splat<V>(isFloat ? E(8388608.0) : E(4503599627370496.0));
    const V magic = (V)((U)big | ((U)x & (U)Splat<V>(E(-0.0))));
    const V rounded = (x + magic) - magic;
    V result = Abs(x) < big ? rounded : x;
    if constexpr (Mode == _MM_FROUND_TO_NEG_INF) result = result > x ? result - E(1) : result;
    return result;
}

// Floor of every lane (floorf and floor for single elements).
template <typename V> YVEC_INLINE V Floor(V x) {
    if constexpr (std::is_same_v<V, float>)
        return __builtin_floorf(x);
    else if constexpr (kIsScalar<V>)
        return __builtin_floor(x);
    else
        return RoundIntegral<_MM_FROUND_TO_NEG_INF>(x);
}

template <typename V> YVEC_INLINE V Sqrt(V x) {
    static_assert(std::is_same_v<typename VecInfo<V>::Element, double>, "square roots of doubles only");
    if constexpr (kIsScalar<V>) {
        return __builtin_sqrt(x);
    } else {
#if defined(__AVX512F__)
        if constexpr (sizeof(V) == 64) return (V)_mm512_mask_sqrt_pd((__m512d)x, __mmask8(0xFF), (__m512d)x);
#endif
#if defined(__AVX__)
        if constexpr (sizeof(V) == 32) return (V)_mm256_sqrt_pd((__m256d)x);
#endif
        if constexpr (sizeof(V) == 16) {
            return (V)_mm_sqrt_pd((__m128d)x);
        } else {
            V r;
            for (int k = 0; k < VecInfo<V>::lanes; ++k) r[k] = __builtin_sqrt(x[k]);
            return r;
        }
    }
}

// Natural logarithm (Cephes logf and log): x = 2^e * (1 + t) with 1 + t in
// (sqrt(1/2), sqrt(2)], ln 2 split into 0.693359375 and a small correction.
template <typename V> YVEC_INLINE V VecLog(V x) {
    using E = typename VecInfo<V>::Element;
    using I = typename VecInfo<V>::Int;
    constexpr bool isFloat = std::is_same_v<E, float>;
    const I bits = (I)x;
    V e, t;
    if constexpr (isFloat) {
        e = Convert<V>(((bits >> 23) & 0xff) - 127);
        const V m = (V)((bits & 0x007FFFFF) | 0x3F000000); // the significand in [0.5, 1)
        const auto above = m > 0.70710677f;
        e = above ? e + 1.0f : e;
        t = above ? m - 1.0f : m + m - 1.0f;
    } else {
        // 2^52 + the exponent field, read as a double, minus 2^52 + 1023.
        e = (V)(((bits >> 52) & 0x7ff) | 0x4330000000000000) - 4503599627371519.0;
        const V m = (V)((bits & 0x000FFFFFFFFFFFFF) | 0x3FE0000000000000);
        const auto above = m > 0.7071067811865476;
        e = above ? e + 1.0 : e;
        t = above ? m - 1.0 : m + m - 1.0;
    }
    const V z = t * t;
    V y;
    if constexpr (isFloat) {
        V p = Fma(7.0376836292e-2f, t, -1.1514610310e-1f);
        p = Fma(p, t, 1.1676998740e-1f);
        p = Fma(p, t, -1.2420140846e-1f);
        p = Fma(p, t, 1.4249322787e-1f);
        p = Fma(p, t, -1.6668057665e-1f);
        p = Fma(p, t, 2.0000714765e-1f);
        p = Fma(p, t, -2.4999993993e-1f);
        p = Fma(p, t, 3.3333331174e-1f);
        y = t * z * p;
    } else {
        V p = Fma(1.01875663804580931796e-4, t, 4.97494994976747001425e-1);
        p = Fma(p, t, 4.70579119878881725854e0);
        p = Fma(p, t, 1.44989225341610930846e1);
        p = Fma(p, t, 1.79368678507819816313e1);
        p = Fma(p, t, 7.70838733755885391666e0);
        V q = t + 1.12873587189167450590e1;
        q = Fma(q, t, 4.52279145837532221105e1);
        q = Fma(q, t, 8.29875266912776603211e1);
        q = Fma(q, t, 7.11544750618563894466e1);
        q = Fma(q, t, 2.31251620126765340583e1);
        y = t * (z * p / q);
    }
    y = Fma(e, E(-2.121944400546905827679e-4), y);
    y = Fma(E(-0.5), z, y);
    V r = t + y;
    r = Fma(e, E(0.693359375), r);

    // Special values, in this order: everything below the smallest normal
    // number gets the NaN 0x101, then zeros and subnormals -inf, then inf and
    // NaN pass unchanged, then -inf gets the NaN 0x101 again.
    const E smallestNormal = isFloat ? E(1.17549435e-38) : E(2.2250738585072014e-308);
    const I absBits = (I)Abs(x);
    const I minNormalBits = (I)Splat<V>(smallestNormal);
    const I infBits = (I)Splat<V>(E(__builtin_inf()));
    V nan;
    if constexpr (isFloat)
        nan = (V)(I{} + int32_t(0x7FC00101));
    else
        nan = (V)(I{} + int64_t(0x7FF8000000000101));
    r = x < smallestNormal ? nan : r;
    r = absBits < minNormalBits ? Splat<V>(-E(__builtin_inf())) : r;
    r = absBits >= infBits ? x : r;
    r = x == -E(__builtin_inf()) ? nan : r;
    return r;
}

// Exponential: y = n ln 2 + t with n rounded to nearest (ties to even), a
// Taylor series for e^t (through t^7 in float, t^13 in double) and 2^n placed
// directly in the exponent field.
template <typename V> YVEC_INLINE V VecExp(V y) {
    using E = typename VecInfo<V>::Element;
    using I = typename VecInfo<V>::Int;
    using U = typename VecInfo<V>::UInt;
    constexpr bool isFloat = std::is_same_v<E, float>;
    V n, t, z, powerOfTwo;
    if constexpr (isFloat) {
        n = RoundIntegral<_MM_FROUND_TO_NEAREST_INT>(y * 1.442695f);
        t = Fma(n, -0.693359375f, y);
        t = Fma(n, 2.12194440e-4f, t);
        const V t2 = t * t;
        const V c23 = Fma(t, 1.0f / 6.0f, 0.5f);
        const V c45 = Fma(t, 1.0f / 120.0f, 1.0f / 24.0f);
        const V c67 = Fma(t, 1.0f / 5040.0f, 1.0f / 720.0f);
        z = Fma(t2, Fma(t2, Fma(t2, c67, c45), c23), t);
        // 2^23 + 127 + n holds 127 + n in its low mantissa bits.
        powerOfTwo = (V)((U)(n + 8388735.0f) << 23);
    } else {
        n = RoundIntegral<_MM_FROUND_TO_NEAREST_INT>(y * 1.4426950408889634);
        t = Fma(n, -0.693145751953125, y);
        t = Fma(n, -1.42860682030941723212e-6, t);
        V p = Fma(t, 1.0 / 6227020800.0, 1.0 / 479001600.0);
        p = Fma(p, t, 1.0 / 39916800.0);
        p = Fma(p, t, 1.0 / 3628800.0);
        p = Fma(p, t, 1.0 / 362880.0);
        p = Fma(p, t, 1.0 / 40320.0);
        p = Fma(p, t, 1.0 / 5040.0);
        p = Fma(p, t, 1.0 / 720.0);
        p = Fma(p, t, 1.0 / 120.0);
        p = Fma(p, t, 1.0 / 24.0);
        p = Fma(p, t, 1.0 / 6.0);
        p = Fma(p, t, 0.5);
        z = Fma(t * t, p, t);
        powerOfTwo = (V)((U)(n + 4503599627371519.0) << 52);
    }
    V r = Fma(z, powerOfTwo, powerOfTwo);

    const E limit = isFloat ? E(87.3) : E(708.39);
    const V overflow = (I)y < 0 ? V{} : Splat<V>(E(__builtin_inf()));
    r = Abs(y) < limit ? r : overflow;
    r = y != y ? y : r;
    return r;
}

template <typename V> YVEC_INLINE V VecPow(V x, typename VecInfo<V>::Element exponent) {
    return VecExp(exponent * VecLog(x));
}

// Sine and cosine (Cephes sinf, cosf and sin): octant q from |u| * 4/pi as a
// signed 32-bit integer rounded up to even, |u| reduced by q * pi/4 in three
// parts, then the sine or cosine polynomial by bit 1 of q. The sine takes its
// sign from bit 2 of q and the sign of u, the cosine from bit 2 of q + 2, so
// sin(-u) = -sin(u) and cos(-u) = cos(u) bit for bit.
template <bool Cosine, typename V> YVEC_INLINE V VecSinOrCos(V u) {
    using E = typename VecInfo<V>::Element;
    using I = typename VecInfo<V>::Int;
    using I32 = typename VecInfo<V>::Int32;
    constexpr bool isFloat = std::is_same_v<E, float>;
    const V a = Abs(u);
    I32 q32 = TruncToInt32(a * (isFloat ? E(1.2732395f) : E(1.2732395447351628)));
    q32 = (q32 + 1) & ~1;
    const V y = Convert<V>(q32);
    const I q = Convert<I>(q32);
    V r, s, c;
    if constexpr (isFloat) {
        r = Fma(y, -0.78515625f, a);
        r = Fma(y, -2.4187564849853515625e-4f, r);
        r = Fma(y, -3.77489497744594108e-8f, r);
        const V z = r * r;
        const V sp = Fma(Fma(-1.9515295891e-4f, z, 8.3321608736e-3f), z, -1.6666654611e-1f);
        const V cp = Fma(Fma(2.443315711809948e-5f, z, -1.388731625493765e-3f), z, 4.166664568298827e-2f);
        s = Fma(r * z, sp, r);
        c = Fma(z * z, cp, Fma(-0.5f, z, 1.0f));
    } else {
        r = Fma(y, -7.853981554508209228515625e-1, a);
        r = Fma(y, -7.94662735614792836714e-9, r);
        r = Fma(y, -3.06161699786838294307e-17, r);
        const V z = r * r;
        V sp = Fma(1.58962301576546568060e-10, z, -2.50507477628578072866e-8);
        sp = Fma(sp, z, 2.75573136213857245213e-6);
        sp = Fma(sp, z, -1.98412698295895385996e-4);
        sp = Fma(sp, z, 8.33333333332211858878e-3);
        sp = Fma(sp, z, -1.66666666666666307295e-1);
        V cp = Fma(-1.13585365213876817300e-11, z, 2.08757008419747316778e-9);
        cp = Fma(cp, z, -2.75573141792967388112e-7);
        cp = Fma(cp, z, 2.48015872888517045348e-5);
        cp = Fma(cp, z, -1.38888888888730564116e-3);
        cp = Fma(cp, z, 4.16666666666665929218e-2);
        s = Fma(r * z, sp, r);
        c = Fma(z * z, cp, Fma(-0.5, z, 1.0));
    }

    // An octant beyond the integer range (q negative) counts as a zero phase
    // for finite u. The float form applies this to every such lane of the
    // vector as soon as one of them is finite, so inf and NaN next to a huge
    // finite phase give +-0 as well; otherwise inf and NaN give NaN.
    const auto overflow = q < 0;
    const auto finite = Abs(u) <= Splat<V>(isFloat ? E(3.40282347e38f) : E(1.7976931348623157e308));
    auto zeroPhase = overflow & finite;
    if constexpr (isFloat)
        if (AnyLane(zeroPhase)) zeroPhase = overflow;
    s = zeroPhase ? V{} : s;
    c = zeroPhase ? Splat<V>(E(1)) : c;
    V result = (q & 2) != 0 ? (Cosine ? s : c) : (Cosine ? c : s);
    result = (finite | zeroPhase) != 0 ? result : u - u;
    using U = typename VecInfo<V>::UInt;
    constexpr int bit2ToSign = int(sizeof(E) * 8) - 3;
    const U flip = Cosine ? ((U)(q + 2) << bit2ToSign) & (U)Splat<V>(E(-0.0))
                          : (((U)q << bit2ToSign) ^ (U)u) & (U)Splat<V>(E(-0.0));
    return (V)((U)result ^ flip);
}

template <typename V> YVEC_INLINE V VecSin(V u) {
    return VecSinOrCos<false>(u);
}

// The cosine: a huge finite |u| gives 1, inf and NaN give NaN (float: also
// 1 in a vector that holds such a huge finite value).
template <typename V> YVEC_INLINE V VecCos(V u) {
    return VecSinOrCos<true>(u);
}

} // namespace YKernels::YKERNEL_BUILD
