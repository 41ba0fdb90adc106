/*
 * Runs element-by-element arithmetic over float and double arrays, and switches how the calling
 * thread's SSE unit treats denormal numbers. Most array functions only supply a lambda to Map or
 * Map2, which check the arguments and run the loop; the in-place variants pass one array as both
 * source and destination. Functions that reduce an array to a value, or need three inputs, call
 * Check and loop themselves. Failure shows only in the returned status, and outputs are then
 * untouched. The mode functions share no data but the thread's MXCSR register.
 */
#include "platform/Ipp.h"

#include <cfloat>
#include <cmath>
#include <xmmintrin.h>

// Named, not anonymous: the platform library is built as a unity build.
namespace IppDetail {

// These are masks for MXCSR: 0x8000 writes zero in place of a denormal result, 0x0040 reads
// denormal operands as zero, and 0x0800 masks the underflow exception.
constexpr unsigned flushToZeroBit = 1u << 15;
constexpr unsigned denormalsAreZeroBit = 1u << 6;
constexpr unsigned underflowMaskBit = 1u << 11;

// The checks every array operation starts with.
template <typename... P> IppStatus Check(int len, const P*... arrays) {
    // Null is tested before the length, so a call with both wrong reports ippStsNullPtrErr.
    if (((arrays == nullptr) || ...)) return ippStsNullPtrErr;
    if (len <= 0) return ippStsSizeErr;
    return ippStsNoErr;
}

// dst[i] = f(src[i]); dst may be src.
template <typename S, typename D, typename F> IppStatus Map(const S* src, D* dst, int len, F f) {
    const IppStatus status = Check(len, src, dst);
    if (status != ippStsNoErr) return status;
    // Each element is read before its own slot is written, so dst may equal src exactly. A shifted
    // overlap does not work: copying {1, 2, 3} to src + 1 yields 1, 1, 1.
    for (int i = 0; i < len; ++i) dst[i] = f(src[i]);
    return ippStsNoErr;
}

// dst[i] = f(a[i], b[i]); dst may be a or b.
template <typename T, typename F> IppStatus Map2(const T* a, const T* b, T* dst, int len, F f) {
    const IppStatus status = Check(len, a, b, dst);
    if (status != ippStsNoErr) return status;
    for (int i = 0; i < len; ++i) dst[i] = f(a[i], b[i]);
    return ippStsNoErr;
}

// Changes one bit and writes the rest back, keeping rounding mode and exception masks: 0x1F80 with
// bit 15 turned on becomes 0x9F80.
void SetMxcsrBit(unsigned bit, bool on) {
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(on ? (csr | bit) : (csr & ~bit));
}

} // namespace IppDetail

IppStatus ippInit() {
    return ippStsNoErr;
}

IppStatus ippSetFlushToZero(int value, unsigned int* umask) {
    // The mask bit is only reported, never changed here; a null umask skips the report.
    if (umask) *umask = (_mm_getcsr() & IppDetail::underflowMaskBit) ? 1 : 0;
    IppDetail::SetMxcsrBit(IppDetail::flushToZeroBit, value != 0);
    return ippStsNoErr;
}

IppStatus ippSetDenormAreZeros(int value) {
    IppDetail::SetMxcsrBit(IppDetail::denormalsAreZeroBit, value != 0);
    return ippStsNoErr;
}

// Keeps the old register first, then sets both bits: 0x1F80 becomes 0x9FC0. Nested scopes work
// because each one restores what it found.
FlushDenormalsScope::FlushDenormalsScope() noexcept : saved(_mm_getcsr()) {
    _mm_setcsr(saved | IppDetail::flushToZeroBit | IppDetail::denormalsAreZeroBit);
}

FlushDenormalsScope::~FlushDenormalsScope() {
    // Must run on the thread that built the scope, since MXCSR belongs to a thread. Mode changes
    // made inside the scope, and exception flags raised there, are dropped as well.
    _mm_setcsr(saved);
}

IppStatus ippsCopy_32f(const Ipp32f* src, Ipp32f* dst, int len) {
    return IppDetail::Map(src, dst, len, [](Ipp32f x) { return x; });
}

IppStatus ippsCopy_64f(const Ipp64f* src, Ipp64f* dst, int len) {
    return IppDetail::Map(src, dst, len, [](Ipp64f x) { return x; });
}

// Passes dst as its own source, so Check needs just the one pointer; the lambda ignores the old
// element.
IppStatus ippsSet_32f(Ipp32f value, Ipp32f* dst, int len) {
    return IppDetail::Map(dst, dst, len, [value](Ipp32f) { return value; });
}

IppStatus ippsSet_64f(Ipp64f value, Ipp64f* dst, int len) {
    return IppDetail::Map(dst, dst, len, [value](Ipp64f) { return value; });
}

IppStatus ippsZero_32f(Ipp32f* dst, int len) {
    return ippsSet_32f(0.0f, dst, len);
}

IppStatus ippsZero_64f(Ipp64f* dst, int len) {
    return ippsSet_64f(0.0, dst, len);
}

IppStatus ippsAdd_32f(const Ipp32f* src1, const Ipp32f* src2, Ipp32f* dst, int len) {
    return IppDetail::Map2(src1, src2, dst, len, [](Ipp32f a, Ipp32f b) { return a + b; });
}

// Relies on Map2 allowing its second operand to be the destination.
IppStatus ippsAdd_32f_I(const Ipp32f* src, Ipp32f* srcDst, int len) {
    return ippsAdd_32f(src, srcDst, srcDst, len);
}

IppStatus ippsMul_32f(const Ipp32f* src1, const Ipp32f* src2, Ipp32f* dst, int len) {
    return IppDetail::Map2(src1, src2, dst, len, [](Ipp32f a, Ipp32f b) { return a * b; });
}

IppStatus ippsMul_32f_I(const Ipp32f* src, Ipp32f* srcDst, int len) {
    return ippsMul_32f(src, srcDst, srcDst, len);
}

IppStatus ippsMulC_32f(const Ipp32f* src, Ipp32f value, Ipp32f* dst, int len) {
    return IppDetail::Map(src, dst, len, [value](Ipp32f x) { return x * value; });
}

// The factor comes first here but second in ippsMulC_32f, so the arguments are reordered.
IppStatus ippsMulC_32f_I(Ipp32f value, Ipp32f* srcDst, int len) {
    return ippsMulC_32f(srcDst, value, srcDst, len);
}

IppStatus ippsMulC_64f_I(Ipp64f value, Ipp64f* srcDst, int len) {
    return IppDetail::Map(srcDst, srcDst, len, [value](Ipp64f x) { return x * value; });
}

IppStatus ippsSqr_32f(const Ipp32f* src, Ipp32f* dst, int len) {
    return IppDetail::Map(src, dst, len, [](Ipp32f x) { return x * x; });
}

IppStatus ippsSqr_32f_I(Ipp32f* srcDst, int len) {
    return ippsSqr_32f(srcDst, srcDst, len);
}

IppStatus ippsSqr_64f_I(Ipp64f* srcDst, int len) {
    return IppDetail::Map(srcDst, srcDst, len, [](Ipp64f x) { return x * x; });
}

// Has its own loop because srcDst is a third input as well as the output: 2 and 3 added onto 10
// leave 16.
IppStatus ippsAddProduct_32f(const Ipp32f* src1, const Ipp32f* src2, Ipp32f* srcDst, int len) {
    const IppStatus status = IppDetail::Check(len, src1, src2, srcDst);
    if (status != ippStsNoErr) return status;
    for (int i = 0; i < len; ++i) {
        const Ipp32f product = src1[i] * src2[i];
        srcDst[i] += product;
    }
    return ippStsNoErr;
}

IppStatus ippsSum_32f(const Ipp32f* src, int len, Ipp32f* sum, IppHintAlgorithm) {
    const IppStatus status = IppDetail::Check(len, src, sum);
    if (status != ippStsNoErr) return status;
    // A float total loses small terms once it is large: {16777216, 1, 1} would stay at 16777216,
    // while the double total reaches 16777218.
    double total = 0.0;
    for (int i = 0; i < len; ++i) total += src[i];
    *sum = Ipp32f(total);
    return ippStsNoErr;
}

IppStatus ippsMinMax_32f(const Ipp32f* src, int len, Ipp32f* min, Ipp32f* max) {
    const IppStatus status = IppDetail::Check(len, src, min, max);
    if (status != ippStsNoErr) return status;
    // Seeding from the first element needs the length of at least one that Check has ensured.
    // Comparisons with NaN are false, so a later NaN is skipped, but one in src[0] stays as both
    // results.
    Ipp32f low = src[0], high = src[0];
    for (int i = 1; i < len; ++i) {
        low = src[i] < low ? src[i] : low;
        high = src[i] > high ? src[i] : high;
    }
    *min = low;
    *max = high;
    return ippStsNoErr;
}

IppStatus ippsThreshold_LT_32f_I(Ipp32f* srcDst, int len, Ipp32f level) {
    // A NaN element compares false and is kept. With level 0, {-1, 0.5} becomes {0, 0.5}.
    return IppDetail::Map(srcDst, srcDst, len, [level](Ipp32f x) { return x < level ? level : x; });
}

// The two buffers must not overlap: writing the 8-byte dst[0] over src would destroy src[1] before
// it is read.
IppStatus ippsConvert_32f64f(const Ipp32f* src, Ipp64f* dst, int len) {
    return IppDetail::Map(src, dst, len, [](Ipp32f x) { return Ipp64f(x); });
}

IppStatus ippsConvert_64f32f(const Ipp64f* src, Ipp32f* dst, int len) {
    return IppDetail::Map(src, dst, len, [](Ipp64f x) {
        // Clamping comes before the cast, so 1e39 and infinity both give FLT_MAX. NaN fails both
        // tests and stays NaN.
        if (x > FLT_MAX) return FLT_MAX;
        if (x < -FLT_MAX) return -FLT_MAX;
        return Ipp32f(x);
    });
}

// A negative element gives NaN, and the status is still ippStsNoErr.
IppStatus ippsSqrt_32f(const Ipp32f* src, Ipp32f* dst, int len) {
    return IppDetail::Map(src, dst, len, [](Ipp32f x) { return std::sqrt(x); });
}

IppStatus ippsSqrt_32f_I(Ipp32f* srcDst, int len) {
    return ippsSqrt_32f(srcDst, srcDst, len);
}

// Overflow is not reported either: 88 still fits in a float result, 89 gives infinity.
IppStatus ippsExp_32f(const Ipp32f* src, Ipp32f* dst, int len) {
    return IppDetail::Map(src, dst, len, [](Ipp32f x) { return std::exp(x); });
}

IppStatus ippsExp_32f_I(Ipp32f* srcDst, int len) {
    return ippsExp_32f(srcDst, srcDst, len);
}

IppStatus ippsExp_64f_I(Ipp64f* srcDst, int len) {
    return IppDetail::Map(srcDst, srcDst, len, [](Ipp64f x) { return std::exp(x); });
}

IppStatus ippsSin_64f_A53(const Ipp64f* src, Ipp64f* dst, int len) {
    return IppDetail::Map(src, dst, len, [](Ipp64f x) { return std::sin(x); });
}

IppStatus ippsCos_64f_A53(const Ipp64f* src, Ipp64f* dst, int len) {
    return IppDetail::Map(src, dst, len, [](Ipp64f x) { return std::cos(x); });
}

// Zero gives minus infinity and a negative element NaN, both with ippStsNoErr, so callers that
// need finite values must limit the input first.
IppStatus ippsLn_32f(const Ipp32f* src, Ipp32f* dst, int len) {
    return IppDetail::Map(src, dst, len, [](Ipp32f x) { return std::log(x); });
}

IppStatus ippsLn_32f_I(Ipp32f* srcDst, int len) {
    return ippsLn_32f(srcDst, srcDst, len);
}
