#include "dsp/YMeanLevelRatio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "testing/YKernelBuildScope.h"

namespace YMeanLevelRatioTestsDetail {

// The same signal sample by sample: each window fed through
// YRMSWindow::Process, then floor, quotient and clamp per sample.
void SampleBySample(YRMSWindow& inputWindow, YRMSWindow& outputWindow, const float* input, float gain,
                    const float* output, float* ratio, int32_t n) {
    std::vector<float> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        a[size_t(i)] = std::fabs(input[i]) * gain;
        b[size_t(i)] = std::fabs(output[i]);
    }
    inputWindow.Process(a.data(), a.data(), n);
    outputWindow.Process(b.data(), b.data(), n);
    for (int32_t i = 0; i < n; ++i) {
        const float floored = std::max(a[size_t(i)], YMeanLevelRatio::kFloor);
        ratio[i] = std::clamp(std::max(b[size_t(i)], YMeanLevelRatio::kFloor) / floored, 0.0f, 1.0f);
    }
}

enum class LevelRatioFeed { Shaped, LoudThenSilent, NaNInput, InfiniteOutput };

// Input a wobbling tone, output the same softly clipped; the other kinds
// change it at sample 300.
void Make(LevelRatioFeed kind, int32_t at, float& in, float& out) {
    const double x = 0.9 * std::sin(0.031 * at) + 0.3 * std::sin(0.7 * at);
    in = float(x);
    out = float(std::tanh(2.0 * x) * 0.4);
    if (kind == LevelRatioFeed::LoudThenSilent && at >= 300) in = out = 0.0f;
    if (kind == LevelRatioFeed::NaNInput && at == 300) in = std::numeric_limits<float>::quiet_NaN();
    if (kind == LevelRatioFeed::InfiniteOutput && at == 300) out = std::numeric_limits<float>::infinity();
}

} // namespace YMeanLevelRatioTestsDetail

using namespace YMeanLevelRatioTestsDetail;

// The pass over whole blocks gives what the sample-by-sample form gives, but
// for the double sum's rounding, in every kernel build: windows that wrap
// inside one block and across blocks, blocks longer than one run, silence
// after a loud signal, and a NaN or an infinity that resets a window.
TEST(YMeanLevelRatioTests, MatchesTheSampleBySampleForm) {
    struct Case {
        const char* name;
        int32_t length;
        std::vector<int32_t> blocks;
        LevelRatioFeed feed;
    };
    const Case cases[] = {
        {"short window wraps inside blocks", 5, {1, 3, 7, 64, 13, 2}, LevelRatioFeed::Shaped},
        {"window wraps across blocks", 100, {64, 64, 64, 37, 1, 1024}, LevelRatioFeed::Shaped},
        {"meter window at 48 kHz, runs over 1024",
         4800,
         {1024, 2048, 1024, 3000, 17},
         LevelRatioFeed::Shaped},
        {"silence after a loud signal", 64, {256, 256, 512, 100}, LevelRatioFeed::LoudThenSilent},
        {"NaN input resets the input window", 50, {128, 256, 256}, LevelRatioFeed::NaNInput},
        {"infinite output resets the output window", 50, {200, 200, 200}, LevelRatioFeed::InfiniteOutput},
    };
    constexpr float kGain = 1.5f;
    for (const Case& c : cases) {
        ForEachKernelBuild(
            [&](YKernels::Build) {
                YRMSWindow fastIn, fastOut, slowIn, slowOut;
                for (YRMSWindow* w : {&fastIn, &fastOut, &slowIn, &slowOut}) w->SetLength(c.length);
                int32_t at = 0;
                for (int32_t n : c.blocks) {
                    const size_t size = static_cast<size_t>(n);
                    std::vector<float> in(size), out(size), fast(size), slow(size);
                    for (int32_t i = 0; i < n; ++i) Make(c.feed, at + i, in[size_t(i)], out[size_t(i)]);
                    YMeanLevelRatio::Process(fastIn, fastOut, in.data(), kGain, out.data(), fast.data(), n);
                    // The sample-by-sample form takes runs as long as the pass's.
                    for (int32_t done = 0; done < n; done += YMeanLevelRatio::kRun)
                        SampleBySample(slowIn, slowOut, in.data() + done, kGain, out.data() + done,
                                       slow.data() + done, std::min(YMeanLevelRatio::kRun, n - done));
                    for (int32_t i = 0; i < n; ++i) {
                        const float f = fast[size_t(i)], s = slow[size_t(i)];
                        ASSERT_TRUE(f >= 0.0f && f <= 1.0f) << c.name << " sample " << at + i << ": " << f;
                        ASSERT_NEAR(f, s, 1e-6f) << c.name << " sample " << at + i;
                    }
                    at += n;
                }
                EXPECT_NEAR(fastIn.GetSum(), slowIn.GetSum(), 1e-9 * (1.0 + std::fabs(slowIn.GetSum())))
                    << c.name;
                EXPECT_NEAR(fastOut.GetSum(), slowOut.GetSum(), 1e-9 * (1.0 + std::fabs(slowOut.GetSum())))
                    << c.name;
                EXPECT_EQ(fastIn.Position(), slowIn.Position()) << c.name;
            },
            YKernelFamily::LevelRatio);
    }
}
