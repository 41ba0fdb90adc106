#include "dsp/YSpectralSplitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace YSpectralSplitterTestsDetail {

constexpr double kLoud = 20 * 48000.0 / 1024, kQuiet = 100 * 48000.0 / 1024;

// Runs a mono signal through the splitter; returns the bands.
std::vector<std::vector<float>> Split(YSpectralSplitter& splitter, const std::vector<float>& input,
                                      int32_t block) {
    const int32_t bands = splitter.GetSettings().bands;
    std::vector<std::vector<float>> out(std::size_t(bands), std::vector<float>(input.size()));
    for (std::size_t at = 0; at < input.size(); at += std::size_t(block)) {
        const int32_t n = int32_t(std::min<std::size_t>(std::size_t(block), input.size() - at));
        const float* inputs[1] = {input.data() + at};
        for (int32_t b = 0; b < bands; ++b) {
            float* outputs[1] = {out[std::size_t(b)].data() + at};
            splitter.ProcessBand(b, inputs, outputs, n);
        }
    }
    return out;
}

// Two tones, one loud and one quiet, each at a bin centre of N = 1024 so
// that the window spreads them over three bins only: every bin lies far from
// a level edge between them.
std::vector<float> TwoTones(int32_t length) {
    std::vector<float> x(static_cast<std::size_t>(length));
    for (int32_t i = 0; i < length; ++i)
        x[std::size_t(i)] = float(0.5 * std::sin(2 * M_PI * kLoud * i / 48000.0) +
                                  0.005 * std::sin(2 * M_PI * kQuiet * i / 48000.0));
    return x;
}

YSpectralSplitterSettings Settings(int32_t mode, int32_t bands, std::vector<double> edges, double sharpness) {
    YSpectralSplitterSettings s;
    s.mode = mode;
    s.bands = bands;
    s.frameSize = 1024;
    s.edgeLevels = std::move(edges);
    s.sharpness = sharpness;
    return s;
}

// The gain of a bin at level x in band j by the membership rule.
double Membership(double x, int32_t j, const std::vector<double>& edges, double a) {
    double m = 0.0;
    for (std::size_t e = 0; e < edges.size(); ++e) {
        if (int32_t(e) < j)
            m += std::min(x - (edges[e] + 6 / a), 0.0);
        else
            m += std::min(edges[e] - 6 / a - x, 0.0);
    }
    return std::pow(10.0, a * m / 20.0);
}

// The amplitude of one frequency in a stretch of signal.
double Amplitude(const std::vector<float>& x, std::size_t from, std::size_t to, double hertz) {
    double re = 0, im = 0;
    for (std::size_t i = from; i < to; ++i) {
        re += x[i] * std::cos(2 * M_PI * hertz * double(i) / 48000.0);
        im += x[i] * std::sin(2 * M_PI * hertz * double(i) / 48000.0);
    }
    return 2 * std::hypot(re, im) / double(to - from);
}

} // namespace YSpectralSplitterTestsDetail

TEST(YSpectralSplitterTests, BandsSumBackToTheDelayedInput) {
    using namespace YSpectralSplitterTestsDetail;
    // With one band every bin passes at 0 dB: the input delayed by N.
    YSpectralSplitter one;
    one.Configure(Settings(0, 1, {}, 1.0));
    one.Reset();
    const std::vector<float> input = TwoTones(12000);
    const auto single = Split(one, input, 300);
    for (std::size_t i = 0; i < 1024; ++i) ASSERT_NEAR(single[0][i], 0.0f, 1e-6) << i;
    for (std::size_t i = 2048; i < input.size(); ++i) ASSERT_NEAR(single[0][i], input[i - 1024], 2e-3) << i;

    // Two bands far from the edge: the loud tone goes up, the quiet one down,
    // and their sum is the input again.
    YSpectralSplitter two;
    two.Configure(Settings(0, 2, {-10.0}, 6.0));
    two.Reset();
    const auto bands = Split(two, input, 256);
    for (std::size_t i = 2048; i < input.size(); ++i)
        ASSERT_NEAR(bands[0][i] + bands[1][i], input[i - 1024], 1e-3) << i;
    // 6144 samples hold whole periods of both tones, so neither leaks into
    // the other's measurement.
    EXPECT_NEAR(Amplitude(bands[1], 4800, 4800 + 6144, kLoud), 0.5, 0.01);
    EXPECT_LT(Amplitude(bands[0], 4800, 4800 + 6144, kLoud), 1e-4);
    EXPECT_NEAR(Amplitude(bands[0], 4800, 4800 + 6144, kQuiet), 0.005, 0.001);
    EXPECT_LT(Amplitude(bands[1], 4800, 4800 + 6144, kQuiet), 1e-5);
}

TEST(YSpectralSplitterTests, MembershipFollowsTheEdgeRule) {
    using namespace YSpectralSplitterTestsDetail;
    // A rectangular-free check of the gain rule itself on the named levels.
    struct Case {
        double level;
        int32_t band;
        double gain;
    };
    const std::vector<double> edges{-30.0};
    for (const Case& c : {Case{-30, 0, 0.501}, Case{-30, 1, 0.501}, Case{-24, 1, 1.0}, Case{-24, 0, 0.251}})
        EXPECT_NEAR(Membership(c.level, c.band, edges, 1.0), c.gain, 1e-3) << c.level << " " << c.band;

    // The splitter gives a steady tone exactly at the edge about -6 dB in each band.
    std::vector<float> tone(16000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(std::sin(2 * M_PI * 1500.0 * double(i) / 48000.0));
    // The measure of a bin is |X| / sqrt(N); a full-scale tone's bin under the
    // Hann window has |X| of about N / 4.
    const double level = 20 * std::log10(1024.0 / 4.0 / std::sqrt(1024.0));
    YSpectralSplitter s;
    s.Configure(Settings(0, 2, {level}, 1.0));
    s.Reset();
    const auto bands = Split(s, tone, 512);
    EXPECT_NEAR(Amplitude(bands[0], 4800, 14400, 1500), 0.501, 0.02);
    EXPECT_NEAR(Amplitude(bands[1], 4800, 14400, 1500), 0.501, 0.02);
}

TEST(YSpectralSplitterTests, ZeroSharpnessAndBadInputStayFinite) {
    using namespace YSpectralSplitterTestsDetail;
    for (double sharpness : {0.0, -0.0, 1e-300}) {
        YSpectralSplitter s;
        s.Configure(Settings(0, 3, {-60.0, -20.0}, sharpness));
        s.Reset();
        std::vector<float> input = TwoTones(4096);
        const auto bands = Split(s, input, 512);
        for (const auto& band : bands)
            for (float v : band) ASSERT_TRUE(std::isfinite(v)) << sharpness;
    }
    YSpectralSplitter s;
    s.Configure(Settings(1, 2, {0.5}, 1.0));
    s.Reset();
    std::vector<float> input = TwoTones(8192);
    input[100] = std::numeric_limits<float>::quiet_NaN();
    input[101] = std::numeric_limits<float>::infinity();
    Split(s, input, 512);
    const auto later = Split(s, TwoTones(8192), 512);
    for (std::size_t i = 4096; i < later[0].size(); ++i) {
        ASSERT_TRUE(std::isfinite(later[0][i])) << i;
        ASSERT_TRUE(std::isfinite(later[1][i])) << i;
    }
}

TEST(YSpectralSplitterTests, TransientModeSendsAnOnsetUpAndASteadyToneDown) {
    using namespace YSpectralSplitterTestsDetail;
    YSpectralSplitterSettings settings = Settings(1, 2, {-12.0}, 1.0);
    settings.transientWindow = 0.05;
    settings.transientRelease = 0.05;
    YSpectralSplitter s;
    s.Configure(settings);
    s.Reset();
    std::vector<float> input(48000, 0.0f);
    for (std::size_t i = 12000; i < input.size(); ++i)
        input[i] = float(0.5 * std::sin(2 * M_PI * 1000.0 * double(i) / 48000.0));
    const auto bands = Split(s, input, 256);
    // Just after the onset (delayed by N) the upper band carries it; long
    // after, the steady tone has moved to the lower band.
    const double onsetUpper = Amplitude(bands[1], 13024, 13024 + 960, 1000);
    const double steadyUpper = Amplitude(bands[1], 40000, 48000, 1000);
    const double steadyLower = Amplitude(bands[0], 40000, 48000, 1000);
    EXPECT_GT(onsetUpper, 0.1);
    EXPECT_LT(steadyUpper, 0.01);
    EXPECT_NEAR(steadyLower, 0.5, 0.02);
}

TEST(YSpectralSplitterTests, FrameSizeBelowTwoWritesNoBands) {
    using namespace YSpectralSplitterTestsDetail;
    YSpectralSplitterSettings settings = Settings(1, 2, {-30.0}, 1.0);
    settings.frameSize = 1;
    YSpectralSplitter s;
    s.Configure(settings);
    s.Reset();
    std::vector<float> input(64, 0.5f);
    const auto bands = Split(s, input, 64);
    for (const auto& band : bands)
        for (float v : band) ASSERT_EQ(v, 0.0f);
}

// A block beyond the promised size would need new band buffers on the audio
// thread: it comes out silent, and the promised size still works after it.
TEST(YSpectralSplitterTests, BlockLongerThanPromisedComesOutSilent) {
    using namespace YSpectralSplitterTestsDetail;
    YSpectralSplitterSettings settings = Settings(0, 2, {-30.0}, 1.0);
    settings.maxBlockSize = 256;
    YSpectralSplitter s;
    s.Configure(settings);
    s.Reset();
    const std::vector<float> input = TwoTones(8192);
    auto bands = Split(s, std::vector<float>(input.begin(), input.begin() + 512), 512);
    for (const auto& band : bands)
        for (float v : band) ASSERT_EQ(v, 0.0f);
    bands = Split(s, input, 256);
    double energy = 0.0;
    for (const auto& band : bands)
        for (float v : band) energy += double(v) * v;
    EXPECT_GT(energy, 100.0);
}
