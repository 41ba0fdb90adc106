/*
 * Checks the array functions by their results and status codes, and the switches for denormal
 * numbers by both the mode bits and the arithmetic they change. Those modes live in the MXCSR
 * register of the thread, which the tests share, so a test that switches them holds a guard that
 * puts the register back.
 */
#include "platform/Ipp.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>
#include <xmmintrin.h>

namespace IppTestsDetail {

// Restores the thread's MXCSR when a test ends, whatever it switched.
class MxcsrGuard {
public:
    MxcsrGuard() : saved(_mm_getcsr()) {}
    ~MxcsrGuard() { _mm_setcsr(saved); }

private:
    // The whole register: rounding mode, exception masks and raised flags as well as the two
    // denormal modes.
    unsigned saved;
};

// Keeps the compiler from folding the arithmetic at build time.
float Opaque(float x) {
    // A volatile has to be really written and read, so the compiler cannot assume the value.
    volatile float v = x;
    return v;
}

} // namespace IppTestsDetail

TEST(IppTests, FlushToZeroAndDenormalsAreZeroSwitchTheThreadsModes) {
    IppTestsDetail::MxcsrGuard guard;
    const float tiny = std::numeric_limits<float>::min(); // smallest normal
    // 2^-126 / 4 = 2^-128, too small for a normal float but still exact, so multiplying it by 4
    // gives tiny back without loss.
    const float denormal = tiny / 4.0f;

    ippSetDenormAreZeros(0);
    ippSetFlushToZero(0, nullptr);
    EXPECT_NE(IppTestsDetail::Opaque(tiny) / 4.0f, 0.0f) << "gradual underflow when both are off";
    EXPECT_EQ(IppTestsDetail::Opaque(denormal) * 4.0f, tiny);

    // Neither 0 nor 1, so the check below shows that the call wrote it.
    unsigned umask = 7;
    EXPECT_EQ(ippSetFlushToZero(1, &umask), ippStsNoErr);
    EXPECT_EQ(umask, 1u) << "underflow exceptions are masked by default";
    // Bit 15 of MXCSR is flush-to-zero, bit 6 denormals-are-zero.
    EXPECT_TRUE(_mm_getcsr() & (1u << 15));
    EXPECT_EQ(IppTestsDetail::Opaque(tiny) / 4.0f, 0.0f) << "a denormal result is flushed";

    EXPECT_EQ(ippSetDenormAreZeros(1), ippStsNoErr);
    EXPECT_TRUE(_mm_getcsr() & (1u << 6));
    // The true product is tiny, a normal number that flush-to-zero would leave alone, so this zero
    // can come only from the treatment of the input.
    EXPECT_EQ(IppTestsDetail::Opaque(denormal) * 4.0f, 0.0f) << "a denormal input counts as zero";

    ippSetFlushToZero(0, nullptr);
    ippSetDenormAreZeros(0);
    EXPECT_FALSE(_mm_getcsr() & ((1u << 15) | (1u << 6)));
}

TEST(IppTests, TheFlushScopeGivesBackTheWholeModeWordAlsoWhenAnExceptionLeavesIt) {
    IppTestsDetail::MxcsrGuard guard;
    constexpr unsigned kBoth = (1u << 15) | (1u << 6);
    // Rounding toward zero, which the scope does not touch.
    const unsigned host = (_mm_getcsr() & ~kBoth) | (3u << 13);
    // Leaves the scope once by its end and once by an exception.
    for (bool throws : {false, true}) {
        _mm_setcsr(host);
        unsigned inside = 0;
        try {
            FlushDenormalsScope scope;
            inside = _mm_getcsr();
            // Raises the underflow and precision flags, which go with the scope.
            EXPECT_EQ(IppTestsDetail::Opaque(std::numeric_limits<float>::min()) / 4.0f, 0.0f);
            if (throws) throw 1;
        } catch (int) {
        }
        const unsigned after = _mm_getcsr();
        EXPECT_EQ(inside & kBoth, kBoth) << throws;
        // Read before the division raised any flag, so all bits but the two must still equal the
        // host's.
        EXPECT_EQ(inside & ~kBoth, host) << throws;
        // Compares the full word: putting back only the two mode bits would leave the flags of the
        // division behind and fail here.
        EXPECT_EQ(after, host) << throws;
    }
}

TEST(IppTests, LengthZeroOrNegativeAndMissingArraysTouchNothing) {
    float data[3] = {1, 2, 3};
    for (int len : {0, -5}) {
        EXPECT_EQ(ippsSet_32f(9.0f, data, len), ippStsSizeErr);
        EXPECT_EQ(ippsMulC_32f_I(2.0f, data, len), ippStsSizeErr);
        EXPECT_EQ(ippsAddProduct_32f(data, data, data, len), ippStsSizeErr);
        // A mark that no sum has written over; the refused call must leave it.
        float sum = -1.0f;
        EXPECT_EQ(ippsSum_32f(data, len, &sum, ippAlgHintAccurate), ippStsSizeErr);
        EXPECT_EQ(sum, -1.0f);
    }
    EXPECT_EQ(ippsCopy_32f(nullptr, data, 3), ippStsNullPtrErr);
    EXPECT_EQ(ippsAdd_32f_I(data, nullptr, 3), ippStsNullPtrErr);
    // The refused calls above had this array as their target, so it must still hold its first
    // values.
    EXPECT_EQ(data[0], 1.0f);
    EXPECT_EQ(data[1], 2.0f);
    EXPECT_EQ(data[2], 3.0f);
}

TEST(IppTests, ArrayOperationsComputeElementByElement) {
    const std::vector<float> a = {1.5f, -2.0f, 3.0f, 0.25f, -0.5f};
    const std::vector<float> b = {2.0f, 4.0f, -1.0f, 8.0f, 0.0f};
    const int n = int(a.size());
    std::vector<float> d(a.size());

    ippsAdd_32f(a.data(), b.data(), d.data(), n);
    // The inputs are small binary fractions whose sums and products fit a float exactly, so
    // comparing without a tolerance is right here and below.
    for (int i = 0; i < n; ++i) EXPECT_EQ(d[i], a[i] + b[i]) << i;
    ippsMul_32f(a.data(), b.data(), d.data(), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(d[i], a[i] * b[i]) << i;
    ippsSqr_32f(a.data(), d.data(), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(d[i], a[i] * a[i]) << i;

    // The products are added to what the target holds, so it starts as b. First element: 2 + 1.5 *
    // 1.5 = 4.25, and 2.125 after the halving.
    d = b;
    ippsAddProduct_32f(a.data(), a.data(), d.data(), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(d[i], b[i] + a[i] * a[i]) << i;
    ippsMulC_32f_I(0.5f, d.data(), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(d[i], (b[i] + a[i] * a[i]) * 0.5f) << i;

    d = a;
    ippsThreshold_LT_32f_I(d.data(), n, 0.0f);
    EXPECT_EQ(d, (std::vector<float>{1.5f, 0.0f, 3.0f, 0.25f, 0.0f}));

    float low = 0, high = 0;
    ippsMinMax_32f(a.data(), n, &low, &high);
    EXPECT_EQ(low, -2.0f);
    EXPECT_EQ(high, 3.0f);
}

TEST(IppTests, SumAccumulatesInDoublePrecision) {
    // In float, 1e8 + 1 + 1 ... loses every 1; in double they all count.
    std::vector<float> values(1001, 1.0f);
    values[0] = 1e8f;
    float sum = 0;
    EXPECT_EQ(ippsSum_32f(values.data(), int(values.size()), &sum, ippAlgHintAccurate), ippStsNoErr);
    // Floats near 1e8 are 8 apart, and 100001000 is a multiple of 8, so the expected sum is exact.
    EXPECT_EQ(sum, float(1e8 + 1000.0));
}

TEST(IppTests, DoubleToFloatConversionSaturates) {
    const double src[] = {1e300, -1e300, 0.1, -0.0, HUGE_VAL};
    float dst[5] = {};
    ippsConvert_64f32f(src, dst, 5);
    EXPECT_EQ(dst[0], FLT_MAX);
    EXPECT_EQ(dst[1], -FLT_MAX);
    EXPECT_EQ(dst[2], 0.1f);
    // -0.0 compares equal to 0.0; only the sign bit tells them apart.
    EXPECT_TRUE(std::signbit(dst[3]));
    // Infinity is limited like any other value that is too large.
    EXPECT_EQ(dst[4], FLT_MAX);
    // NaN is not limited but passed on. It equals nothing, itself included, hence isnan.
    EXPECT_TRUE(std::isnan([] {
        const double nan = std::nan("");
        float out = 0;
        ippsConvert_64f32f(&nan, &out, 1);
        return out;
    }()));
}
