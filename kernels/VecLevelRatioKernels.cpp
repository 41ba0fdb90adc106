// Bodies of the level-ratio kernels, compiled once per processor build (the
// namespace YKernels::YKERNEL_BUILD names the build). Callers reach them
// through the kernel pointers of kernels/VecLevelRatio.h.
// Threads: any; the kernels keep no state and take no lock.
#include "kernels/VecLevelRatio.h"
#include "kernels/VecMathInline.h"

#include <utility>

namespace YKernels::YKERNEL_BUILD {

namespace {

#if defined(YKERNEL_BUILD_Avx512)
constexpr int kLanes = 16;
constexpr int kSumLanes = 8;
#elif defined(YKERNEL_BUILD_Avx2)
constexpr int kLanes = 8;
constexpr int kSumLanes = 4;
#else
constexpr int kLanes = 4;
constexpr int kSumLanes = 2;
#endif

using Floats = VecF<kLanes>;
using Sums = VecD<kSumLanes>;
using SumFloats = VecF<kSumLanes>;

// v's lanes moved up by s, zeros entering at the bottom.
template <int S, int... I> YVEC_INLINE Sums ShiftUp(Sums v, std::integer_sequence<int, I...>) {
    return __builtin_shufflevector(Sums{}, v, (I < S ? 0 : kSumLanes + I - S)...);
}

// Every lane set to v's top lane.
template <int... I> YVEC_INLINE Sums SpreadTop(Sums v, std::integer_sequence<int, I...>) {
    return __builtin_shufflevector(v, v, (I * 0 + kSumLanes - 1)...);
}

// The inclusive prefix sums of v's lanes, in log2(lanes) steps.
YVEC_INLINE Sums PrefixSums(Sums v) {
    constexpr auto lanes = std::make_integer_sequence<int, kSumLanes>{};
    v += ShiftUp<1>(v, lanes);
    if constexpr (kSumLanes > 2) v += ShiftUp<2>(v, lanes);
    if constexpr (kSumLanes > 4) v += ShiftUp<4>(v, lanes);
    return v;
}

// The largest of x and lo, as the scalar form x < lo ? lo : x (a NaN x stays).
template <typename V> YVEC_INLINE V AtLeast(V x, V lo) {
    return x < lo ? lo : x;
}

} // namespace

void VecMagnitudeScale(float* d, const float* s, int n, float k) {
    int i = 0;
    for (; n - i >= kLanes; i += kLanes) Store(d + i, Abs(Load<Floats>(s + i)) * k);
    for (; i < n; ++i) d[i] = __builtin_fabsf(s[i]) * k;
}

double VecMovingSumStep(float* ring, float* x, int n, double sum) {
    // The sum runs in a register whose lanes all hold it; each group's
    // differences are summed among themselves first, off the dependency
    // chain, which so takes one add per group.
    constexpr auto lanes = std::make_integer_sequence<int, kSumLanes>{};
    Sums running = Splat<Sums>(sum);
    int i = 0;
    for (; n - i >= kSumLanes; i += kSumLanes) {
        const SumFloats entering = Load<SumFloats>(x + i);
        const Sums difference = Convert<Sums>(entering) - Convert<Sums>(Load<SumFloats>(ring + i));
        Store(ring + i, entering);
        const Sums partial = PrefixSums(difference);
        Store(x + i, Convert<SumFloats>(running + partial));
        running += SpreadTop(partial, lanes);
    }
    double last = running[0];
    for (; i < n; ++i) {
        const float entering = x[i];
        last += double(entering) - double(ring[i]);
        ring[i] = entering;
        x[i] = float(last);
    }
    return last;
}

void VecFlooredRatio(float* d, const float* a, const float* b, int n, float lo) {
    int i = 0;
    for (; n - i >= kLanes; i += kLanes) {
        const Floats floor = Splat<Floats>(lo);
        const Floats q = AtLeast(Load<Floats>(b + i), floor) / AtLeast(Load<Floats>(a + i), floor);
        Store(d + i, q > 1.0f ? Splat<Floats>(1.0f) : q);
    }
    for (; i < n; ++i) {
        const float q = AtLeast(b[i], lo) / AtLeast(a[i], lo);
        d[i] = q > 1.0f ? 1.0f : q;
    }
}

} // namespace YKernels::YKERNEL_BUILD
