#pragma once

// The array operations and processor-mode controls that the system calls
// under their IPP names and argument orders, written as plain loops that the
// compiler vectorises. Every operation does nothing and reports
// ippStsSizeErr for a length of zero or less, and ippStsNullPtrErr for a
// missing array.
// Threads: every function is re-entrant; the mode controls change only the
// calling thread's MXCSR.

using Ipp32f = float;
using Ipp64f = double;

enum IppStatus : int {
    ippStsNullPtrErr = -8,
    ippStsSizeErr = -6,
    ippStsNoErr = 0,
};

// How ippsSum_32f adds up; every hint sums in double precision here.
enum IppHintAlgorithm : int { ippAlgHintNone, ippAlgHintFast, ippAlgHintAccurate };

// Library start-up; there is nothing to prepare.
IppStatus ippInit();

// Flush-to-zero (MXCSR bit 15) on for a non-zero value, off for zero. When
// umask is given it receives the previous underflow exception mask bit (1 when
// underflow exceptions were masked).
IppStatus ippSetFlushToZero(int value, unsigned int* umask);
// Denormals-are-zero (MXCSR bit 6) on for a non-zero value, off for zero.
IppStatus ippSetDenormAreZeros(int value);

// Flush-to-zero and denormals-are-zero on for the calling thread while the
// scope lives; at its end the thread gets back the whole MXCSR it had, so
// that a host's audio thread keeps its own modes between blocks.
class FlushDenormalsScope {
public:
    FlushDenormalsScope() noexcept;
    ~FlushDenormalsScope();
    FlushDenormalsScope(const FlushDenormalsScope&) = delete;
    FlushDenormalsScope& operator=(const FlushDenormalsScope&) = delete;

private:
    unsigned saved;
};

IppStatus ippsCopy_32f(const Ipp32f* src, Ipp32f* dst, int len);
IppStatus ippsCopy_64f(const Ipp64f* src, Ipp64f* dst, int len);
IppStatus ippsSet_32f(Ipp32f value, Ipp32f* dst, int len);
IppStatus ippsSet_64f(Ipp64f value, Ipp64f* dst, int len);
IppStatus ippsZero_32f(Ipp32f* dst, int len);
IppStatus ippsZero_64f(Ipp64f* dst, int len);

IppStatus ippsAdd_32f(const Ipp32f* src1, const Ipp32f* src2, Ipp32f* dst, int len);
IppStatus ippsAdd_32f_I(const Ipp32f* src, Ipp32f* srcDst, int len);
IppStatus ippsMul_32f(const Ipp32f* src1, const Ipp32f* src2, Ipp32f* dst, int len);
IppStatus ippsMul_32f_I(const Ipp32f* src, Ipp32f* srcDst, int len);
IppStatus ippsMulC_32f(const Ipp32f* src, Ipp32f value, Ipp32f* dst, int len);
IppStatus ippsMulC_32f_I(Ipp32f value, Ipp32f* srcDst, int len);
IppStatus ippsMulC_64f_I(Ipp64f value, Ipp64f* srcDst, int len);
IppStatus ippsSqr_32f(const Ipp32f* src, Ipp32f* dst, int len);
IppStatus ippsSqr_32f_I(Ipp32f* srcDst, int len);
IppStatus ippsSqr_64f_I(Ipp64f* srcDst, int len);
// srcDst[i] += src1[i] x src2[i], the product rounded before the addition.
IppStatus ippsAddProduct_32f(const Ipp32f* src1, const Ipp32f* src2, Ipp32f* srcDst, int len);

// The sum of len elements, accumulated in double and rounded to float once.
IppStatus ippsSum_32f(const Ipp32f* src, int len, Ipp32f* sum, IppHintAlgorithm hint);
IppStatus ippsMinMax_32f(const Ipp32f* src, int len, Ipp32f* min, Ipp32f* max);
// Elements below level become level.
IppStatus ippsThreshold_LT_32f_I(Ipp32f* srcDst, int len, Ipp32f level);

IppStatus ippsConvert_32f64f(const Ipp32f* src, Ipp64f* dst, int len);
// Saturates at the float range: values beyond it become -FLT_MAX or FLT_MAX.
IppStatus ippsConvert_64f32f(const Ipp64f* src, Ipp32f* dst, int len);

IppStatus ippsSqrt_32f(const Ipp32f* src, Ipp32f* dst, int len);
IppStatus ippsSqrt_32f_I(Ipp32f* srcDst, int len);
IppStatus ippsExp_32f(const Ipp32f* src, Ipp32f* dst, int len);
IppStatus ippsExp_32f_I(Ipp32f* srcDst, int len);
IppStatus ippsExp_64f_I(Ipp64f* srcDst, int len);
// Sine and cosine of each element (radians), to the accuracy of std::sin and std::cos.
IppStatus ippsSin_64f_A53(const Ipp64f* src, Ipp64f* dst, int len);
IppStatus ippsCos_64f_A53(const Ipp64f* src, Ipp64f* dst, int len);
IppStatus ippsLn_32f(const Ipp32f* src, Ipp32f* dst, int len);
IppStatus ippsLn_32f_I(Ipp32f* srcDst, int len);
