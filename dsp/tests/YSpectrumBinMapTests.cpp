#include "dsp/YSpectrumBinMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace YSpectrumBinMapTestsDetail {

struct Mapped {
    YSpectrumBinMap map;
    std::vector<float> out;

    Mapped(int32_t fftSize, double rate, const std::vector<float>& magnitudes, bool peak, bool linear) {
        map.Setup(fftSize, 1024, rate, 20.0, 20000.0);
        out.assign(1024, -1.0f);
        std::vector<float> work(size_t(map.interpolationBins));
        map.Apply(magnitudes.data(), out.data(), peak, linear, work.data());
    }
};

// The Catmull-Rom cubic through p0 .. p3 at t between p1 and p2.
double CatmullRom(double p0, double p1, double p2, double p3, double t) {
    return 0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                  (3 * p1 - p0 - 3 * p2 + p3) * t * t * t);
}

} // namespace YSpectrumBinMapTestsDetail

using YSpectrumBinMapTestsDetail::Mapped;

TEST(YSpectrumBinMapTests, AFlatSpectrumStaysFlatOnEveryPoint) {
    struct Case {
        int32_t fftSize;
        bool peak, linear;
    };
    for (const Case& c : {Case{4096, true, false}, Case{4096, false, false}, Case{4096, true, true},
                          Case{16384, false, true}, Case{64, true, false}}) {
        const Mapped m(c.fftSize, 48000, std::vector<float>(size_t(c.fftSize / 2), 0.5f), c.peak, c.linear);
        ASSERT_GT(m.map.splitIndex, 0);
        for (int32_t v = 0; v < 1024; v++)
            ASSERT_NEAR(m.out[size_t(v)], 0.5f, 1e-5f) << c.fftSize << " point " << v;
    }
}

TEST(YSpectrumBinMapTests, InterpolationIsGeometricBetweenBinsAndCurvesThroughAPeak) {
    const int32_t n = 4096;
    const int32_t h = n / 2;
    {
        // Rising by an octave per bin: no local peak, so a point at bin
        // position P reads 2^P, and linearly 2^D (1 + d).
        std::vector<float> rising(static_cast<size_t>(h));
        for (int32_t i = 0; i < h; i++) rising[size_t(i)] = std::ldexp(1e-10f, std::min(i, 100));
        const Mapped log(n, 48000, rising, true, false);
        const Mapped linear(n, 48000, rising, true, true);
        for (int32_t v = 0; v < log.map.splitIndex; v++) {
            const double p = log.map.positions[v];
            if (p > 98) break;
            const double d = p - std::floor(p);
            EXPECT_NEAR(std::log2(log.out[size_t(v)] / 1e-10), p, 1e-3) << v;
            EXPECT_NEAR(linear.out[size_t(v)] / std::ldexp(1e-10, int(p)), 1 + d, 1e-4) << v;
        }
    }
    {
        // A lone peak at bin 50 among bins at 1e-3: the points beside it
        // follow the cubic through the log levels, the others stay at 1e-3.
        std::vector<float> lone(size_t(h), 1e-3f);
        lone[50] = 1.0f;
        const Mapped m(n, 48000, lone, true, false);
        const double a = std::log(1e-3 + 1e-15), top = std::log(1.0 + 1e-15);
        int32_t near = 0;
        for (int32_t v = 0; v < m.map.splitIndex; v++) {
            const double p = m.map.positions[v];
            const int32_t bin = int32_t(p);
            const double d = p - bin;
            double expected = a;
            if (bin == 49) expected = YSpectrumBinMapTestsDetail::CatmullRom(a, a, top, a, d);
            if (bin == 50) expected = YSpectrumBinMapTestsDetail::CatmullRom(a, top, a, a, d);
            if (bin == 49 || bin == 50) near++;
            EXPECT_NEAR(std::log(m.out[size_t(v)]), expected, 1e-3) << v << " at bin " << p;
        }
        EXPECT_GT(near, 4);
    }
}

TEST(YSpectrumBinMapTests, WidePointsTakeTheirRangesPeakOrMeanAndNothingAboveTheHighestBin) {
    // Every other bin on: where a point spans several bins the peak is 1
    // and the mean about half.
    const int32_t n = 16384;
    std::vector<float> comb(size_t(n / 2));
    for (size_t i = 0; i < comb.size(); i += 2) comb[i] = 1.0f;
    const Mapped peak(n, 48000, comb, true, false);
    const Mapped mean(n, 48000, comb, false, false);
    for (int32_t v = 924; v < 1024; v++) {
        EXPECT_EQ(peak.out[size_t(v)], 1.0f) << v;
        EXPECT_NEAR(mean.out[size_t(v)], 0.5f, 0.15f) << v;
    }
    // A 64-point FFT at 40 kHz interpolates every point, the last ones
    // between its highest bin and the Nyquist bin, which holds nothing: they
    // fall towards 0 without reading past the 32 magnitudes.
    const Mapped small(64, 40000, std::vector<float>(32, 0.5f), true, false);
    ASSERT_EQ(small.map.splitIndex, 1024);
    ASSERT_GT(small.map.interpolationBins, 32);
    EXPECT_NEAR(small.out[0], 0.5f, 1e-5f);
    EXPECT_LT(small.out[1023], 1e-3f);
    for (float v : small.out) EXPECT_TRUE(v >= 0.0f && v <= 0.5f + 1e-5f) << v;
    // At 32 kHz the points from 16 kHz up all sit one hertz below Nyquist:
    // their ranges are empty and they read 0.
    const Mapped high(1024, 32000, std::vector<float>(512, 0.5f), true, false);
    for (int32_t v = 0; v < 1024; v++) {
        const float frequency = high.map.grid.frequencies[v];
        if (frequency < 15000) {
            EXPECT_NEAR(high.out[size_t(v)], 0.5f, 1e-5f) << v;
        } else if (frequency >= 16200) {
            EXPECT_EQ(high.out[size_t(v)], 0.0f) << v;
        }
    }
}
