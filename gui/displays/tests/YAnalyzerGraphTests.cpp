/*
 * Checks the numeric steps that turn a spectrum into a drawable curve: slope and gain, bars,
 * normalisation, levels, sampling, decay, colour blending and peak order. The cases are mostly
 * tables of inputs with the expected result. Settings reach a view or graph through pointers, so
 * the values they point to must outlive its use. Tests that need a graph use
 * YComparisonCurveGraph, which copies its spectrum from a plain array.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "dsp/YSpectrumAnalyzerCore.h"
#include "gui/displays/YAnalyzerGraph.h"
#include "gui/displays/YSpectrumCurveGraph.h"

namespace YAnalyzerGraphTestsDetail {

constexpr int32_t kN = YAnalyzerDisplayView::kPoints;

float Db(float linear) {
    return 20.0f * std::log10(linear);
}
float Linear(double db) {
    return float(std::pow(10.0, db / 20.0));
}

} // namespace YAnalyzerGraphTestsDetail

using namespace YAnalyzerGraphTestsDetail;

TEST(YAnalyzerGraphTests, SlopeAndGainTiltAndLiftTheSpectrum) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    struct Case {
        double slope, gain;
        float rise;   // dB from point 0 to point 1023
        float offset; // dB at point 0
    };
    // 3 dB per octave over 9.966 octaves less a point; a broken value is 0.
    const Case cases[] = {{0, 0, 0, 0},
                          {5e-5, 0, 0, 0},
                          {3, 0, float(3 * 9.965784 * 1023 / 1024), 0},
                          {-6, 6, float(-6 * 9.965784 * 1023 / 1024), 6},
                          {nan, inf, 0, 0}};
    // A flat spectrum lets differences in level show the tilt alone: slope 3 should raise the last
    // point by 29.87 dB. The slope of 5e-5 would add about 0.0005 dB, less than the 2e-3
    // tolerance, so that row passes whether or not it is applied.
    for (const Case& c : cases) {
        YAnalyzerDisplayView view;
        view.slope = &c.slope;
        view.gain = &c.gain;
        std::vector<float> s(kN, 0.5f);
        view.ApplyDisplayChain(s.data());
        EXPECT_NEAR(Db(s[0]) - Db(0.5f), c.offset, 1e-3) << c.slope;
        EXPECT_NEAR(Db(s[kN - 1]) - Db(s[0]), c.rise, 2e-3) << c.slope;
        for (float v : s) EXPECT_TRUE(std::isfinite(v)) << c.slope;
    }
}

TEST(YAnalyzerGraphTests, BarsTakeTheMaximumOfTheirPointsAndTheCountIsBounded) {
    struct Case {
        int32_t viewType, bandCount;
        int32_t bars;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 30},  {2, 0, 10},        {7, 0, 0},
                          {0, 4, 4}, {2, -3, 10}, {0, INT_MAX, 1024}};
    // A positive band count takes precedence over the view type, as {0, 4} gives 4; -3 falls back
    // to the 10 bars of type 2, INT_MAX is held at 1024, and type 7 gives no bars.
    for (const Case& c : cases) {
        YAnalyzerDisplayView view;
        view.viewType = &c.viewType;
        view.bandCount = &c.bandCount;
        EXPECT_EQ(view.GetBarCount(), c.bars) << c.viewType << " " << c.bandCount;
        std::vector<float> s(kN);
        for (int32_t i = 0; i < kN; ++i) s[size_t(i)] = float(i);
        view.ApplyDisplayChain(s.data());
        if (c.bars == 0 || c.bars == kN) {
            for (int32_t i = 0; i < kN; ++i)
                ASSERT_EQ(s[size_t(i)], float(i)) << c.viewType << " " << c.bandCount;
            continue;
        }
        // Bar b ends before 1024 (b + 1) / count: on a ramp each point shows
        // its bar's last point.
        int32_t start = 0;
        for (int32_t b = 0; b < c.bars; ++b) {
            const int32_t end = kN * (b + 1) / c.bars;
            for (int32_t i = start; i < end; ++i) ASSERT_EQ(s[size_t(i)], float(end - 1)) << b;
            start = end;
        }
    }
    // ViewType 1: the first bar covers points 0..33, the last 989..1023.
    std::vector<float> s(kN, 0.0f);
    // The two spikes sit on the inner edges of the first and last bar. Points 34 and 988 staying 0
    // shows that neither leaks into the next bar.
    s[33] = 1;
    s[989] = 2;
    ApplyBars(s.data(), 30);
    EXPECT_EQ(s[0], 1);
    EXPECT_EQ(s[34], 0);
    EXPECT_EQ(s[988], 0);
    EXPECT_EQ(s[1023], 2);
}

TEST(YAnalyzerGraphTests, NormalisationPullsTheReferenceToZeroDecibels) {
    struct Case {
        int8_t normalize, above0; // -1: no pointer
        float maximum;
        int8_t usePeakMax; // -1: no peak pointer
        float peak;
        float expected;
    };
    const Case cases[] = {{0, 1, 2.0f, -1, 0, 1.0f},
                          {0, 1, 0.5f, -1, 0, 0.5f},
                          {1, 1, 0.5f, -1, 0, 1.0f},
                          {1, 0, 2.0f, -1, 0, 1.0f},
                          {0, 0, 2.0f, -1, 0, 2.0f},
                          {-1, -1, 2.0f, -1, 0, 1.0f},
                          {-1, -1, 0.5f, -1, 0, 0.5f},
                          // A shared peak keeps two graphs comparable: 0.5 and 2, both over 2.
                          {0, 1, 0.5f, 1, 2.0f, 0.25f},
                          {0, 1, 2.0f, 1, 2.0f, 1.0f},
                          {0, 1, 2.0f, 0, 4.0f, 1.0f},
                          // A silent spectrum is not blown up beyond 1e-4 of reference.
                          {1, 1, 1e-6f, -1, 0, 1e-2f},
                          {0, 1, 0.5f, 1, std::numeric_limits<float>::infinity(), 0.5f}};
    // With no pointers the expected results match normalising off and above-0 on: 2 drops to 1,
    // 0.5 stays. With a shared peak of 2, 0.5 becomes 0.25. The 1e-6 spectrum is divided by 1e-4,
    // not by itself, which gives 1e-2. An infinite peak is ignored.
    for (const Case& c : cases) {
        YComparisonCurveGraph graph;
        const bool normalize = c.normalize == 1, above = c.above0 == 1, usePeak = c.usePeakMax == 1;
        if (c.normalize >= 0) graph.normalize = &normalize;
        if (c.above0 >= 0) graph.normalizeAbove0 = &above;
        if (c.usePeakMax >= 0) {
            graph.usePeakMax = &usePeak;
            graph.peakMax = &c.peak;
        }
        std::vector<float> s(kN, c.maximum / 4);
        s[100] = c.maximum;
        graph.comparison = s.data();
        // Fills graph.spectrum, so it has to run before NormalizeSpectrum.
        EXPECT_FLOAT_EQ(graph.UpdateSpectrum(), c.maximum);
        graph.NormalizeSpectrum();
        EXPECT_NEAR(graph.spectrum[100], c.expected, 1e-6 * c.expected)
            << int(c.normalize) << int(c.above0) << " " << c.maximum << " " << int(c.usePeakMax);
    }
}

TEST(YAnalyzerGraphTests, LevelsRunFromTheFloorToZeroDecibelsAndAreNeverNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        double floordB;
        float value;
        float level;
    };
    const Case cases[] = {{-60, Linear(-30), 0.5f},
                          {-60, Linear(-60), 0.0f},
                          {-60, Linear(-90), 0.0f},
                          {-60, 1.0f, 1.0f},
                          {-60, 2.0f, 1.0f},
                          {-60, 0.0f, 0.0f},
                          {-60, -1.0f, 0.0f},
                          {-60, nan, 0.0f},
                          {-60, inf, 1.0f},
                          {-60, -inf, 0.0f},
                          {-120, Linear(-30), 0.75f},
                          // A floor that is no floor falls back to -80 dB.
                          {0, Linear(-20), 0.75f},
                          {std::numeric_limits<double>::quiet_NaN(), Linear(-40), 0.5f}};
    YSpectrumAnalyzerCore analyzer;
    // A level is 1 + dB / |floor|, held to 0..1: -30 dB over a floor of -60 gives 0.5, over -120
    // gives 0.75. The fallback of -80 turns -20 dB into 0.75 and -40 dB into 0.5.
    for (const Case& c : cases) {
        YComparisonCurveGraph graph;
        graph.analyzer = &analyzer;
        analyzer.floordB = c.floordB;
        std::vector<float> s(kN, c.value);
        // Written straight into the spectrum so that NaN and infinities reach ComputeLevels
        // unchanged.
        std::copy(s.begin(), s.end(), graph.spectrum);
        graph.ComputeLevels();
        EXPECT_NEAR(graph.levels[0], c.level, 1e-5) << c.floordB << " " << c.value;
        EXPECT_NEAR(graph.levels[kN - 1], c.level, 1e-5) << c.floordB << " " << c.value;
    }
    YComparisonCurveGraph alone;
    EXPECT_EQ(alone.GetFloordB(), -80.0);
}

TEST(YAnalyzerGraphTests, TheSamplerFollowsThePointsPerPixel) {
    struct Case {
        double span;
        int64_t width;
        YAnalyzerGraph::Sampler sampler;
        int32_t halfWidth;
    };
    const Case cases[] = {{1, 1024, SampleSpectrumLinear, -1},
                          {1, 2000, SampleSpectrumLinear, -1},
                          {1, 512, SampleSpectrumPair, 0},
                          {1, 342, SampleSpectrumPair, 0},
                          {1, 200, SampleSpectrumSpan, 2},
                          {1, 128, SampleSpectrumSpan, 4},
                          {0.25, 256, SampleSpectrumLinear, -1},
                          // One pixel, no span, a broken span: each gives a usable sampler.
                          {1, 1, SampleSpectrumSpan, 512},
                          {0, 100, SampleSpectrumLinear, -1},
                          {std::numeric_limits<double>::infinity(), 100, SampleSpectrumLinear, -1}};
    // The expected choice follows 1024 * span / width, the points per pixel: 342 pixels give 2.99
    // and still the pair, 200 give 5.12 and a half width of 2, 128 give 8 and 4. A single pixel
    // takes 1024 points, hence 512.
    for (const Case& c : cases) {
        YComparisonCurveGraph graph;
        graph.ChooseSampler(c.span, c.width);
        EXPECT_EQ(graph.sampler, c.sampler) << c.span << " " << c.width;
        EXPECT_EQ(graph.samplerHalfWidth, c.halfWidth) << c.span << " " << c.width;
    }
    std::vector<float> bins(kN);
    // A sawtooth of 0 to 9 shows by its value which points were read.
    for (int32_t i = 0; i < kN; ++i) bins[size_t(i)] = float(i % 10);
    struct Sample {
        YAnalyzerGraph::Sampler sampler;
        double x;
        int32_t halfWidth;
        double value;
    };
    // Half way between points 15 and 16: linear reading gives (5 + 6) / 2 = 5.5. The span of half
    // width 2 expects 7, the value of point 17, so its centre is point 15.
    const double at15 = 15.5 / 1023.0;
    const Sample samples[] = {
        {SampleSpectrumLinear, at15, -1, 5.5}, {SampleSpectrumLinear, 1.0, -1, 3.0},
        {SampleSpectrumLinear, 0.0, -1, 0.0},  {SampleSpectrumLinear, 2.0, -1, 3.0},
        {SampleSpectrumLinear, -1.0, -1, 0.0}, {SampleSpectrumPair, 19.2 / 1023, 0, 9.0},
        {SampleSpectrumSpan, at15, 4, 9.0},    {SampleSpectrumSpan, at15, 2, 7.0},
        {SampleSpectrumSpan, 0.0, 3, 3.0},     {SampleSpectrumSpan, std::nan(""), 2, 2.0}};
    // Positions outside 0..1 are held to the ends, so 2.0 reads point 1023, whose value is 3. NaN
    // reads as position 0, where half width 2 reaches point 2.
    for (const Sample& s : samples)
        EXPECT_DOUBLE_EQ(s.sampler(bins.data(), s.x, s.halfWidth), s.value) << s.x;
}

TEST(YAnalyzerGraphTests, DecayKeepsALeakySumOfTheSpectra) {
    struct Case {
        double decay;
        float second; // after two updates of 1
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {{0, 1.0f}, {0.25, 1.5f}, {1, 2.0f}, {nan, 1.0f}, {4, 2.0f}};
    // A decay of 0.25 keeps half of the earlier sum: 1 + 0.5 = 1.5. NaN behaves as 0, and 4 as 1.
    for (const Case& c : cases) {
        YComparisonCurveGraph graph;
        graph.decay = &c.decay;
        std::vector<float> s(kN, 1.0f);
        graph.comparison = s.data();
        graph.UpdateSpectrum();
        EXPECT_FLOAT_EQ(graph.UpdateSpectrum(), c.second) << c.decay;
        // A broken frame does not poison the sum.
        s[7] = std::numeric_limits<float>::infinity();
        // With a decay of 1 an infinity taken into the sum would never leave it, so the sum must
        // still be finite after one more good frame.
        graph.UpdateSpectrum();
        s[7] = 1;
        graph.UpdateSpectrum();
        EXPECT_TRUE(std::isfinite(graph.decayed[7])) << c.decay;
    }
}

TEST(YAnalyzerGraphTests, PaletteBlendsNeighbouringColours) {
    const YSpectrumAnalyzerCore analyzer;
    const uint32_t* palette = analyzer.colors;
    struct Case {
        double level;
        uint32_t colour;
    };
    // 0.1: colours 0 and 1 at f 128; 0.45: colours 2 and 3 at f 64.
    const Case cases[] = {{0.0, 0x00000000u},  {-1.0, 0x00000000u}, {0.1, 0x7F0A1E3Cu}, {0.2, 0xFF143C78u},
                          {0.45, 0xFECD8100u}, {0.8, 0xFFFFFFFFu},  {0.9, 0xFFFFFFFFu}, {std::nan(""), 0u}};
    // At 0.1 the level is half way from colour 0 to 1, and 255 * 128 >> 8 gives alpha 0x7F. At
    // 0.45 two opaque colours blend to 0xFE because the weights add up to 255 while the shift
    // divides by 256.
    for (const Case& c : cases) EXPECT_EQ(BlendPalette(palette, c.level), c.colour) << c.level;
}

TEST(YAnalyzerGraphTests, PeaksSortByLevelAndKeepTiesInOrder) {
    // 0.5f + 1e-12f rounds to 0.5f, so points 10 and 30 tie exactly and have to keep their input
    // order.
    std::vector<std::pair<int32_t, float>> peaks = {{10, 0.5f}, {20, 0.9f}, {30, 0.5f + 1e-12f}, {40, 0.7f}};
    SortPeaksByLevel(peaks);
    const int32_t order[] = {20, 40, 10, 30};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(peaks[i].first, order[i]);
}
