/*
 * Checks single Gauss kernels and the bank that lays out several of them by width. Process is
 * compared with a plain double-precision circular convolution, on the direct path and on the FFT
 * path, while Apply and ApplyFast are checked for how they treat peaks, constants and the two ends
 * of a block. For the bank, Configure must choose the widths and reuse kernels, and a position
 * curve then picks a blend of two neighbouring kernels for each point.
 */
#include "dsp/YSmoothingBank.h"

#include "parameters/envelope/YEnvelope.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

TEST(YSmoothingBankTests, ConfigureBuildsQuadraticWidths) {
    struct Case {
        double lo, hi;
        std::vector<double> widths;
    };
    // Widths grow with the square of the index: from 51.2 to 512 the span is 460.8, so kernel 1
    // gets 51.2 + 460.8 / 16 = 80 and kernel 2 gets 51.2 + 460.8 / 4 = 166.4. Reversed limits
    // leave one kernel of the first width, and ranges starting at 0 or 0.5 give none.
    for (const Case& c :
         {Case{0, 0, {}}, Case{10.24, 10.24, {10.24}}, Case{51.2, 512, {51.2, 80, 166.4, 310.4, 512}},
          Case{2048, 1024, {2048}}, Case{0.5, 1, {}}}) {
        YSmoothingBank bank;
        bank.Configure(c.lo, c.hi);
        ASSERT_EQ(bank.GetKernelCount(), int32_t(c.widths.size())) << c.lo << " " << c.hi;
        for (size_t i = 0; i < c.widths.size(); i++)
            EXPECT_NEAR(bank.GetKernel(int32_t(i)).width, c.widths[i], 1e-9) << c.lo << " " << i;
    }
}

TEST(YSmoothingBankTests, SameWidthsChangeNothingAndShrinkingKeepsTheFirstKernel) {
    YSmoothingBank bank;
    bank.Configure(51.2, 512);
    const uint32_t version = bank.GetLayoutVersion();
    YGaussKernel* first = &bank.GetKernel(0);
    // A difference of 1e-12 counts as the same width, so rounding in a caller's arithmetic does
    // not bump the layout version.
    bank.Configure(51.2 + 1e-12, 512);
    EXPECT_EQ(bank.GetLayoutVersion(), version);
    bank.Configure(10.24, 10.24);
    ASSERT_EQ(bank.GetKernelCount(), 1);
    // The kernel object stays at its address while its width and taps are replaced. The 23 taps
    // are 2 * 11 + 1, with 10.24 rounded up to a half-length of 11.
    EXPECT_EQ(&bank.GetKernel(0), first);
    EXPECT_NEAR(bank.GetKernel(0).width, 10.24, 1e-12);
    EXPECT_EQ(bank.GetKernel(0).taps.Count(), 23);
}

TEST(YSmoothingBankTests, KernelTapsAreNormalisedGaussOrBox) {
    YGaussKernel unit(1.0);
    ASSERT_EQ(unit.taps.Count(), 3);
    // Before scaling, the taps are e^-4 = 0.0183, 1 and 0.0183, which add up to 1.0366. Dividing
    // by that sum gives the 0.0177 and 0.9647 below.
    EXPECT_NEAR(unit.tapSum, 1.0366, 1e-4);
    EXPECT_NEAR(unit.taps[0], 0.0177, 1e-4);
    EXPECT_NEAR(unit.taps[1], 0.9647, 1e-4);
    EXPECT_FLOAT_EQ(unit.taps[2], unit.taps[0]);
    YGaussKernel box(1.0);
    // With 1.0 as the second argument the taps are flat. Width 3.5 rounds up to a half-length of
    // 4, hence 9 taps of 1/9 each.
    box.Set(3.5, 1.0);
    ASSERT_EQ(box.taps.Count(), 9);
    for (int32_t i = 0; i < 9; i++) EXPECT_NEAR(box.taps[i], 1.0 / 9, 1e-6);
    // A huge width is held so that the taps stay a sane size.
    YGaussKernel huge(1.0);
    huge.Set(1e12, 0.0);
    EXPECT_LE(huge.taps.Count(), 2 * 4096 + 1);
}

namespace YSmoothingBankTestsDetail {

// The circular convolution in double precision, centred on the middle tap.
std::vector<double> Reference(const YGaussKernel& kernel, const std::vector<float>& x) {
    const int32_t a = int32_t(x.size()), n = kernel.halfLength;
    std::vector<double> y(x.size(), 0.0);
    // The double modulo is needed because % keeps the sign of a negative index, and one added turn
    // is not enough when the kernel outgrows the block. With a = 30 and n = 40, the first index is
    // -40: -40 % 30 = -10, then 20.
    for (int32_t k = 0; k < a; ++k)
        for (int32_t i = 0; i <= 2 * n; ++i)
            y[size_t(k)] += kernel.taps[i] * double(x[size_t(((k + i - n) % a + a) % a)]);
    return y;
}

} // namespace YSmoothingBankTestsDetail

TEST(YSmoothingBankTests, ProcessIsTheCircularConvolutionOnBothPaths) {
    struct Case {
        double width;
        int32_t a;
        bool fft;
    };
    // Half-lengths 30 and 31 on either side of the switch to the FFT, the
    // widest kernel on the generator's table, and blocks shorter than the kernel.
    const Case cases[] = {{30, 8192, true}, {31, 8192, true}, {31, 8192, false}, {256, 8192, true},
                          {5, 300, false},  {40, 100, true},  {40, 30, false},   {3, 1, true}};
    for (const Case& c : cases) {
        YGaussKernel kernel(c.width);
        std::vector<float> x(size_t(c.a));
        // The unit pulses on every seventh sample add content across the spectrum, which a lone
        // sine would not test.
        for (size_t i = 0; i < x.size(); ++i) x[i] = float(std::sin(0.37 * double(i)) + (i % 7 == 0 ? 1 : 0));
        const std::vector<double> expected = YSmoothingBankTestsDetail::Reference(kernel, x);
        std::vector<float> y(x.size());
        kernel.Process(y.data(), x.data(), c.a, c.fft);
        // Input and output may be the same buffer. Exact equality fails as soon as a sample is
        // overwritten before its last read.
        std::vector<float> inPlace = x;
        kernel.Process(inPlace.data(), inPlace.data(), c.a, c.fft);
        for (size_t k = 0; k < x.size(); ++k) {
            ASSERT_NEAR(y[k], expected[k], 1e-5) << c.width << " " << c.a << " at " << k;
            ASSERT_EQ(inPlace[k], y[k]) << c.width << " " << c.a << " at " << k;
        }
        if (c.fft && c.width >= 31) {
            // The transform must hold the block plus a half-length on each side, rounded up to a
            // power of two: 8192 + 62 = 8254 gives 16384, and 100 + 80 = 180 gives 256.
            EXPECT_EQ(kernel.fftSize, int32_t(std::bit_ceil(uint32_t(c.a + 2 * kernel.halfLength))));
        }
    }
}

TEST(YSmoothingBankTests, AnImpulseWrapsAroundAndAConstantStays) {
    for (bool fft : {false, true}) {
        YGaussKernel kernel(40);
        const int32_t a = 512, n = kernel.halfLength;
        std::vector<float> x(size_t(a), 0.0f);
        std::vector<float> y(size_t(a), 0.0f);
        x[0] = 1;
        kernel.Process(y.data(), x.data(), a, fft);
        // Output k reads input k + i - n through tap i, so the impulse at 0 meets tap n - k. The
        // outputs before it wrap to the end of the block and meet tap n + m. With n = 40 and 512
        // samples, outputs 41 to 471 see nothing.
        for (int32_t k = 0; k <= n; ++k)
            EXPECT_NEAR(y[size_t(k)], kernel.taps[n - k], 1e-6) << fft << " " << k;
        for (int32_t m = 1; m <= n; ++m)
            EXPECT_NEAR(y[size_t(a - m)], kernel.taps[n + m], 1e-6) << fft << " " << m;
        for (int32_t k = n + 1; k < a - n; ++k) EXPECT_NEAR(y[size_t(k)], 0, 1e-6) << fft << " " << k;
        std::fill(x.begin(), x.end(), 0.75f);
        kernel.Process(y.data(), x.data(), a, fft);
        for (float v : y) EXPECT_NEAR(v, 0.75f, 1e-5) << fft;
    }
    YGaussKernel narrow(1.0);
    float block[3] = {1, 2, 3}, out[3] = {};
    narrow.Process(out, block, 3, true);
    EXPECT_EQ(out[2], 3) << "a half-length of 1 copies";
}

TEST(YSmoothingBankTests, EdgeExtendedKernelsKeepPeaksOrEnergyAndConstants) {
    // Apply traces a lone peak at its height, ApplyFast keeps the unit sum
    // (1 / tapSum at the peak); a constant stays constant up to both ends,
    // which a circular convolution would not give for a ramp.
    for (double width : {1.0, 8.0, 40.0}) {
        YGaussKernel kernel(width);
        std::vector<float> x(1024, 0.0f), y(1024, 0.0f);
        // Sample 500 lies further from both ends than the widest half-length, 40, so edge
        // extension cannot affect the peak.
        x[500] = 1;
        kernel.Apply(x.data(), y.data(), 1024);
        EXPECT_NEAR(y[500], 1.0f, 1e-5) << width;
        for (bool fft : {false, true}) {
            kernel.ApplyFast(x.data(), y.data(), 1024, fft);
            // A half-length of 1 or less is copied, so its peak stays at 1. Otherwise the peak
            // takes the middle tap, which is 1 before it is divided by tapSum.
            const double expected = kernel.halfLength <= 1 ? 1.0 : 1.0 / kernel.tapSum;
            EXPECT_NEAR(y[500], expected, 1e-5) << width << " " << fft;
        }
        std::fill(x.begin(), x.end(), 0.25f);
        kernel.ApplyFast(x.data(), x.data(), 1024, true);
        for (float v : x) EXPECT_NEAR(v, 0.25f, 1e-6) << width;
        // A step: the ends see their own values repeated, not the other end.
        for (int32_t i = 0; i < 1024; ++i) x[size_t(i)] = i < 512 ? 0.0f : 1.0f;
        kernel.ApplyFast(x.data(), y.data(), 1024, true);
        EXPECT_NEAR(y[0], 0.0f, 1e-6) << width;
        EXPECT_NEAR(y[1023], 1.0f, 1e-6) << width;
    }
}

TEST(YSmoothingBankTests, ThePositionCurveChoosesTheKernelPerPoint) {
    YSmoothingBank bank;
    bank.Configure(2, 64);
    const int32_t k = bank.GetKernelCount();
    // With more than two kernels, a quarter of the way is a position of its own, apart from both
    // ends.
    ASSERT_GT(k, 2);
    std::vector<float> x(1024, 0.0f), y(1024, 0.0f), out(1024, 0.0f);
    for (int32_t i = 0; i < 1024; i += 100) x[size_t(i)] = 1;
    struct Case {
        double value;
        double position;
    };
    // e^2 (K - 1): 0 takes kernel 0, 1 the widest, 0.5 a quarter of the way.
    for (Case c : {Case{0.0, 0.0}, Case{1.0, double(k - 1)}, Case{0.5, 0.25 * (k - 1)}}) {
        YEnvelope curve;
        curve.SetLine(c.value, c.value);
        bank.SetPositionCurve(&curve);
        bank.Apply(x.data(), y.data(), 1024);
        // The position splits into a kernel index and a fraction. With K = 6, a value of 0.5 gives
        // 0.25 * 5 = 1.25: kernel 1 blended a quarter of the way towards kernel 2.
        const int32_t w = int32_t(c.position);
        const float t = float(c.position - w);
        std::vector<float> a(1024), b(1024);
        bank.GetKernel(w).ApplyFast(x.data(), a.data(), 1024, true);
        // At the widest kernel w + 1 would run past the bank. The clamp is harmless there because
        // t is 0.
        bank.GetKernel(std::min(w + 1, k - 1)).ApplyFast(x.data(), b.data(), 1024, true);
        // Points 0 and 300 sit on peaks, 350 lies midway between two, and 1023 is the last sample,
        // where edge extension matters.
        for (int32_t i : {0, 300, 350, 1023})
            EXPECT_NEAR(y[size_t(i)], a[size_t(i)] + t * (b[size_t(i)] - a[size_t(i)]), 1e-6)
                << c.value << " " << i;
        bank.ApplyMaximized(x.data(), out.data(), 1024);
        if (c.value == 0.0) {
            EXPECT_NEAR(out[300], 1.0f, 1e-5) << "the maximized bank keeps a peak's height";
        }
    }
    // Each curve lives for one pass of the loop and the bank is given its address. Null removes
    // the last of those addresses.
    bank.SetPositionCurve(nullptr);
}
