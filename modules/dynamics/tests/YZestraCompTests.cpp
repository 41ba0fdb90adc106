#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "modules/dynamics/tests/YZestraCompTestHost.h"

namespace {

using YZestraCompTestHost::Choose;
using YZestraCompTestHost::Host;
using YZestraCompTestHost::Set;

constexpr double kRate = 48000.0;

double Db(double level) {
    return 20 * std::log10(level);
}

// The gain a processor (threshold t, ratio r, no knee) gives a steady level
// a; the threshold's value is the square root of its level.
double CurveGain(double a, double t, double r) {
    const double x = Db(a), threshold = Db(t * t);
    const double y = x <= threshold ? x : threshold + (x - threshold) / r;
    return std::pow(10.0, (y - x) / 20);
}

// A square wave of amplitude a on both main channels.
void FillSquare(Host& host, int32_t n, float a) {
    for (auto& channel : host.in)
        for (int32_t i = 0; i < n; ++i) channel[size_t(i)] = i % 2 ? -a : a;
}

TEST(YZestraCompTests, StaticCurveFollowsTheProcessorFormula) {
    struct Case {
        int32_t mode; // 1 "Squared": exact at the curve's corners; 2 "Logarithmic": exact between them
        double amplitude;
        double ratio;
    };
    const Case cases[] = {
        {1, 0.25, 4.0},
        {1, 1.0, 4.0},
        {1, 0.1, 4.0},
        {2, 0.5, 4.0},
        {2, 0.8, 2.5},
        {2, 0.2, 4.0},
        // 20 is a 20:1 slope here, not an unbounded ratio.
        {1, 1.0, 20.0},
        {2, 0.7, 20.0},
        // Only 100 is unbounded: full scale comes out at the threshold level.
        {1, 1.0, 100.0},
    };
    for (const Case& c : cases) {
        Host host;
        Choose(host.M().Parameters().shapeMode, c.mode);
        Set(host.M().Parameters().processorParameters[0].ratio, c.ratio);
        FillSquare(host, 512, float(c.amplitude));
        host.Process(512);
        const double expected = c.ratio == 100.0 ? 0.25 : c.amplitude * CurveGain(c.amplitude, 0.5, c.ratio);
        EXPECT_NEAR(std::fabs(host.out[0][511]), expected, 1e-4 * expected)
            << c.mode << " " << c.amplitude << " " << c.ratio;
        EXPECT_NEAR(host.out[1][510], -host.out[0][511], 1e-6);
    }
}

TEST(YZestraCompTests, FollowerOneAttacksAndReleasesAsOnePoles) {
    Host host;
    FollowerParameters& f = host.M().Parameters().followerParameters[0];
    Set(f.attack, 0.01);
    Set(f.release, 0.1);
    const double attack = std::exp(-1 / (0.01 * kRate)), release = std::exp(-1 / (0.1 * kRate));
    Host::Fill(host.in, 1024, 1.0f);
    host.Process(1024);
    for (int32_t i : {0, 100, 479, 1023})
        EXPECT_NEAR(host.Level(0, i), 1 - std::pow(attack, i + 1), 1e-5) << i;
    // The release falls in the log domain toward the detector's floor.
    const double top = std::log(host.Level(0, 1023)), floor = std::log(double(1e-15f));
    Host::Fill(host.in, 1024, 0.0f);
    host.Process(1024);
    for (int32_t i : {0, 100, 1023}) {
        const double k = std::pow(release, i + 1);
        EXPECT_NEAR(std::log(host.Level(0, i)), k * top + (1 - k) * floor, 1e-4) << i;
    }
}

TEST(YZestraCompTests, LookAheadDelaysTheAudioAndTheReductionArrivesWithIt) {
    Host host;
    Set(host.M().Parameters().lookAhead, 0.001);
    const int32_t transient = 100, ahead = 48;
    // The look-ahead set after set-up gets its room from the UI thread's update.
    Host::Fill(host.in, 1024, 0.0f);
    host.Process(64);
    host.M().ProcessUpdate();
    Host::Fill(host.in, 1024, 0.0f);
    for (auto& channel : host.in) std::fill(channel.begin() + transient, channel.begin() + 1024, 1.0f);
    host.Process(1024);
    EXPECT_EQ(host.M().GetProcessingLatency(), ahead);
    // The tail covers the held-back audio too.
    EXPECT_EQ(host.M().GetTailLength(), ahead + 1024);
    EXPECT_EQ(host.out[0][transient + ahead - 1], 0.0f);
    const float reduced = float(CurveGain(1.0, 0.5, 4.0));
    EXPECT_NEAR(host.out[0][transient + ahead], reduced, 1e-4);
    EXPECT_NEAR(host.out[1][1023], reduced, 1e-4);
}

TEST(YZestraCompTests, ChannelLinkMixesTheChannelsLevels) {
    for (double link : {0.0, 0.5, 1.0}) {
        Host host;
        Set(host.M().Parameters().followerParameters[0].linkChannels, link);
        std::fill_n(host.in[0].begin(), 256, 1.0f);
        std::fill_n(host.in[1].begin(), 256, 0.0f);
        host.Process(256);
        EXPECT_NEAR(host.Level(0, 255), std::sqrt(1 - link / 2), 1e-6) << link;
        EXPECT_NEAR(host.Level(1, 255), std::sqrt(link / 2), 1e-6) << link;
    }
}

TEST(YZestraCompTests, OperationsCombineTheSecondFollowerIntoTheEnvelope) {
    // Follower 1 hears the main input, follower 2 the side-chain (level 0.8), depth 0.5.
    struct Case {
        int32_t operation;
        float main;
        bool unplugged;
        double level;
    };
    const Case cases[] = {
        {0, 0.5f, false, 0.65},
        {1, 0.5f, false, 0.9},
        {2, 0.5f, false, 0.45},
        {3, 0.5f, false, 0.1},
        {3, 0.3f, false, 1e-15},
        {4, 0.5f, false, 0.5625},
        {4, 0.9f, false, 0.95},
        {5, 0.5f, false, 0.65},
        {6, 0.5f, false, 0.5},
        // Without a side-chain bus the side-chain follower hears silence.
        {1, 0.5f, true, 0.5},
    };
    for (const Case& c : cases) {
        Host host;
        FollowerParameters& second = host.M().Parameters().followerParameters[1];
        YZestraCompTestHost::SetFollower(second, true);
        second.sideChain.SetOn(true);
        Choose(second.operation, c.operation);
        Set(second.depth, 0.5);
        Host::Fill(host.in, 256, c.main);
        Host::Fill(host.side, 256, 0.8f);
        host.unplugged = c.unplugged;
        host.Process(256);
        EXPECT_NEAR(host.Level(0, 255), c.level, 1e-6) << c.operation;
        EXPECT_NEAR(host.Level(1, 255), c.level, 1e-6) << c.operation;
    }
}

TEST(YZestraCompTests, BadInputLeavesNoTraceAfterASecond) {
    Host hit, clean;
    for (Host* host : {&hit, &clean}) {
        YZestraComp& m = host->M();
        Set(m.Parameters().lookAhead, 0.005);
        Set(m.Parameters().followerParameters[0].linkChannels, 0.5);
        YZestraCompTestHost::SetFollower(m.Parameters().followerParameters[1], true);
        Set(m.Parameters().followerParameters[1].rmsLength, 0.01);
        Set(m.Parameters().followerParameters[1].delay, 0.002);
        Choose(m.Parameters().followerParameters[1].operation, 5);
    }
    const int32_t n = 480;
    int32_t position = 0;
    auto sine = [&](Host& host, int32_t start) {
        for (auto& channel : host.in)
            for (int32_t i = 0; i < n; ++i) channel[size_t(i)] = float(0.9 * std::sin(0.0576 * (start + i)));
    };
    auto both = [&](int32_t blocks) {
        for (int32_t b = 0; b < blocks; ++b, position += n)
            for (Host* host : {&hit, &clean}) {
                sine(*host, position);
                host->Process(n);
            }
    };
    both(24);
    const float bad[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 1e-40f};
    for (auto& channel : hit.in)
        for (int32_t i = 0; i < n; ++i) channel[size_t(i)] = bad[i % 6];
    Host::Fill(clean.in, n, 0.0f);
    for (Host* host : {&hit, &clean}) host->Process(n);
    for (const auto& channel : hit.out)
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_TRUE(std::isfinite(channel[size_t(i)])) << i;
            ASSERT_LE(std::fabs(channel[size_t(i)]), 1e5f) << i;
        }
    position += n;
    both(100);
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < n; ++i)
            ASSERT_NEAR(hit.out[size_t(ch)][size_t(i)], clean.out[size_t(ch)][size_t(i)], 1e-3);
}

TEST(YZestraCompTests, IsIdleWaitsForTheReleaseToFinish) {
    Host host;
    Set(host.M().Parameters().followerParameters[0].release, 0.5);
    EXPECT_TRUE(host.M().IsIdle());
    Host::Fill(host.in, 480, 1.0f);
    host.Process(480);
    // Rising or steady counts as settled; the release after it does not.
    EXPECT_TRUE(host.M().IsIdle());
    Host::Fill(host.in, 480, 0.0f);
    host.Process(480);
    EXPECT_FALSE(host.M().IsIdle());
    for (int32_t b = 0; b < 2000; ++b) host.Process(480);
    EXPECT_TRUE(host.M().IsIdle());
}

// Set-up reserves the look-ahead the settings ask for; a longer one never
// grows the lines on the audio thread: blocks use the reserved room (and
// report it as the latency) until the UI thread's update makes room.
TEST(YZestraCompTests, LookAheadGrowsOnlyOnTheUIThread) {
    Host host;
    EXPECT_EQ(host.M().GetProcessingLatency(), 0);
    Set(host.M().Parameters().lookAhead, 0.01);
    Host::Fill(host.in, 256, 0.0f);
    host.Process(256);
    EXPECT_LE(host.M().GetProcessingLatency(), 1);
    host.M().ProcessUpdate();
    host.Process(256);
    EXPECT_EQ(host.M().GetProcessingLatency(), 480);
    host.M().Setup();
    EXPECT_EQ(host.M().GetProcessingLatency(), 480) << "a set-up reserves what the setting asks";
}

// A delay longer than set-up reserved never grows its line on the audio
// thread: blocks use the reserved room until the UI thread's update makes
// room, then the whole delay.
TEST(YZestraCompTests, FollowerDelayGrowsOnlyOnTheUIThread) {
    Host host;
    Set(host.M().Parameters().followerParameters[0].delay, 0.5);
    Host::Fill(host.in, 256, 0.0f);
    host.Process(256);
    const YDelayLine& line = host.M().Slot(0).delays[0];
    EXPECT_LT(line.GetReservedLength(), 24000);
    EXPECT_LE(line.GetLength(), std::max(line.GetReservedLength(), 1));
    host.M().ProcessUpdate();
    host.Process(256);
    EXPECT_EQ(line.GetLength(), 24000);
}

} // namespace

// A point parameter of a follower's transformation moves the curve the
// follower runs through: flattening the output transformation at full
// scale takes the compression away.
TEST(YZestraCompTests, TransformationPointParametersMoveTheCurveTheFollowerUses) {
    Host host;
    host.M().Slot(0).transformOutEnabled = true;
    YHostParameterTable& table = host.M().GetHostTable();
    table.Clear();
    table.AddSetParameters();
    YAutomatable* pointY = nullptr;
    for (int32_t row = 0; row < table.GetTableSize(); row++)
        if (table.GetEntry(row)->idName.ToUtf8() == "Follower 1 - Transformation - Point 2 Y")
            pointY = table.GetParameter(row);
    ASSERT_NE(pointY, nullptr);
    FillSquare(host, 512, 1.0f);
    host.Process(512);
    EXPECT_NEAR(std::fabs(host.out[0][511]), CurveGain(1.0, 0.5, 4.0), 1e-4);
    pointY->SetNormalized(0.0);
    host.Process(512);
    EXPECT_NEAR(std::fabs(host.out[0][511]), 1.0, 1e-4);
}

// The engine's analyzer is set up for the engine's rate once an editor
// shows it, and then hears the input on its first input and the output on
// its second; without an editor the blocks feed nothing.
TEST(YZestraCompTests, AnalyzerHearsInputAndOutputWhileShown) {
    for (int32_t editors : {0, 1}) {
        Host host;
        YSpectrumAnalyzer& analyzer = host.M().Analyzer();
        EXPECT_EQ(analyzer.GetSignalRoute(), 3);
        if (editors) analyzer.AttachEditor();
        EXPECT_EQ(analyzer.GetFFTSize(), editors ? 4096 : 0);
        for (int32_t block = 0; block < 24; ++block) {
            for (auto& channel : host.in)
                for (int32_t i = 0; i < 2048; ++i)
                    channel[size_t(i)] =
                        float(0.5 * std::sin(2 * M_PI * 1000.0 * (block * 2048 + i) / kRate));
            host.Process(2048);
        }
        for (int32_t input = 0; input < 2; ++input) {
            YAnalyzerInput& in = analyzer.GetInput(input);
            if (editors == 0) {
                EXPECT_EQ(in.GetFrameCount(), 0u) << input;
                continue;
            }
            ASSERT_GT(in.GetFrameCount(), 10u) << input;
            // The curve a graph shows: the tone at its display point, the
            // input at half its amplitude (Hann window).
            std::vector<float> curve(1024);
            analyzer.ComputeSpectrum(in, curve.data(), 0, analyzer.display.deharmonize);
            const auto top = std::max_element(curve.begin(), curve.end());
            EXPECT_NEAR(analyzer.GetBinMap(0).grid.frequencies[int32_t(top - curve.begin())], 1000.0, 15.0)
                << input;
            if (input == 0) {
                EXPECT_NEAR(20 * std::log10(*top / 0.25), 0.0, 1.0);
            }
        }
    }
}
