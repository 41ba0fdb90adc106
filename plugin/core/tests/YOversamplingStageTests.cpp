/*
 * Runs a gain plug-in inside a test host and checks what surrounds its processing: oversampling,
 * latency and tail reports, clip level, limiter, bypass, automatic gain, sleep and restart. Most
 * tests build a host, change a switch or choice, set up again where the change needs it, fill the
 * input buffers, process blocks and compare exact output samples. The plug-in counts the samples
 * it is handed, which tells a block that was processed from one that merely passed through. Many
 * expected values follow from the 48 kHz rate and the 768 samples of filter latency.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/YOversampler.h"
#include "testing/YTestHostAdapter.h"

namespace YOversamplingStageTestsDetail {

constexpr double kRate = 48000.0;
constexpr int32_t kMaxBlock = 512;
// The HQ filters' latency at 48 kHz for 2x and 4x: the FIR of 256 x factor
// taps (plus one) and its FFT of twice that give 3 x 256 host samples.
constexpr int32_t kFilterLatency = 768;

// Owns the adapter and starts it with a new plug-in, so a test begins with a host that is ready to
// process.
struct Host {
    explicit Host(int32_t channels = 2, int32_t latency = 0, int32_t routedLimit = 0) {
        // Latency and routing limit must be in place before the start, because starting performs
        // the first set-up, which reads them.
        plugin->processingLatency.store(latency);
        plugin->routedLimit = routedLimit;
        EXPECT_TRUE(adapter.Start(plugin, kRate, channels, channels, kMaxBlock));
    }
    // Selects an oversampling choice index and sets up again.
    void Oversample(int32_t index, bool hq = true) {
        // The filter kind and the factor are both chosen before the set-up, so that a single pass
        // builds the filters for the final combination.
        plugin->GetBuiltIns().hqOversampling.SetNormalizedChecked(hq ? 1.0 : 0.0);
        plugin->GetBuiltIns().oversamplingNormal.SetNormalizedChecked(index / 14.0);
        adapter.ApplyChannelCounts(false);
    }
    // Writes the whole buffer, not just the next block's part, so the same input serves later
    // blocks of any length.
    void Fill(int32_t channel, float value) {
        std::fill(adapter.Input(channel).begin(), adapter.Input(channel).end(), value);
    }
    YTestHostAdapter adapter;
    YTestGainPlugin* plugin = new YTestGainPlugin(2);
};

// There are fifteen choices, index 0 to 14, spread evenly over the normalized range: index 3 is
// 3/14.
double Choice(int32_t index) {
    return index / 14.0;
}

} // namespace YOversamplingStageTestsDetail

TEST(YOversamplingStageTests, FactorFollowsTheChoiceThatApplies) {
    using namespace YOversamplingStageTestsDetail;
    struct Case {
        int32_t normal, offline;
        int32_t playing, rendering;
    };
    // Indices 0 to 7 stand for factors 1 to 8, and from index 8 the factor doubles from 16 up to
    // 1024. While playing, only the normal choice counts. While rendering, each case yields the
    // larger of the two: 3 and 8 give 16, and 8 and 1 also give 16, because the offline choice of
    // 2 is below it.
    for (const Case& c : {Case{3, 8, 4, 16}, Case{8, 1, 16, 16}, Case{0, 0, 1, 1}, Case{14, 0, 1024, 1024}}) {
        YTestGainPlugin plugin;
        plugin.GetBuiltIns().oversamplingNormal.SetNormalizedChecked(Choice(c.normal));
        plugin.GetBuiltIns().oversamplingOffline.SetNormalizedChecked(Choice(c.offline));
        plugin.UpdateOversamplingFactor();
        EXPECT_EQ(plugin.GetOptions().oversamplingFactor, c.playing) << c.normal << " " << c.offline;
        plugin.GetConfiguration().SetRenderingOffline(true);
        // Switching to offline rendering does not itself change the factor in this sequence; it is
        // worked out again here.
        plugin.UpdateOversamplingFactor();
        EXPECT_EQ(plugin.GetOptions().oversamplingFactor, c.rendering) << c.normal << " " << c.offline;
    }
}

TEST(YOversamplingStageTests, SetOversamplingFactorSelectsTheChoiceThatHoldsIt) {
    using namespace YOversamplingStageTestsDetail;
    struct Case {
        int32_t factor, index;
    };
    // A factor between two choices moves up to the next one: 9 and 12 both select index 8, which
    // is 16, and 17 selects index 9, which is 32. Values outside 1 to 1024 select index 0, no
    // oversampling, rather than the nearest end.
    for (const Case& c :
         {Case{-3, 0}, Case{1, 0}, Case{2, 1}, Case{5, 4}, Case{8, 7}, Case{9, 8}, Case{12, 8}, Case{16, 8},
          Case{17, 9}, Case{512, 13}, Case{513, 14}, Case{1024, 14}, Case{2000, 0}}) {
        YTestGainPlugin plugin;
        // Starting from index 3, which no case expects, makes a call that leaves the choice alone
        // show up.
        plugin.GetBuiltIns().oversamplingNormal.SetNormalizedChecked(Choice(3));
        plugin.GetBuiltIns().SetOversamplingFactor(c.factor);
        EXPECT_EQ(plugin.GetBuiltIns().oversamplingNormal.GetIndex(), c.index) << c.factor;
    }
}

TEST(YOversamplingStageTests, LatencyDividesTheProcessingLatencyAndAddsTheFilters) {
    using namespace YOversamplingStageTestsDetail;
    struct Case {
        int32_t raw, index, total;
    };
    // The plug-in's latency is counted at the high rate, so it is divided by the factor and
    // rounded down: 100 at 4x is 25, 1001 at 2x is 500. The filters then add 768 host samples.
    // Index 0 has no filters and leaves the latency as it is.
    for (const Case& c : {Case{100, 3, 25 + kFilterLatency}, Case{1001, 1, 500 + kFilterLatency},
                          Case{100, 0, 100}, Case{0, 0, 0}}) {
        Host host(2, c.raw);
        host.Oversample(c.index);
        EXPECT_EQ(host.plugin->GetLatency(), c.total) << c.raw << " " << c.index;
        EXPECT_EQ(host.plugin->GetBlockRoad().GetReportedLatency(), c.total);
        EXPECT_EQ(host.adapter.GetReportedLatency(), c.total);
        // The dry lines exist exactly when there is a latency to align with.
        EXPECT_EQ(host.plugin->GetBlockRoad().outputStage.HasDryDelayLines(), c.total > 0);
        // Turning reporting off changes only what the host is told. The plug-in's own latency
        // stays, since the dry path is still aligned by it.
        host.plugin->GetBuiltIns().switches.latencyReporting.store(false);
        EXPECT_EQ(host.plugin->GetBlockRoad().GetReportedLatency(), 0);
        EXPECT_EQ(host.plugin->GetLatency(), c.total);
    }
    // The position offset is the up-sampling filter's delay at the high rate.
    Host host;
    host.Oversample(3);
    // Half of the round trip belongs to the up-sampling filter: 768 / 2 = 384 host samples, or
    // 1536 at 4x.
    EXPECT_EQ(host.plugin->GetConfiguration().positionOffset, 4 * kFilterLatency / 2);
    EXPECT_EQ(host.plugin->GetConfiguration().positionMultiplier, 4);
}

TEST(YOversamplingStageTests, TailAddsTheFilterTailUnlessUnknown) {
    using namespace YOversamplingStageTestsDetail;
    struct Case {
        int32_t tail, index;
        bool hq;
        int32_t expected;
    };
    // 513 taps at 2x.
    const int32_t filterTail = 513 / 2;
    // A tail of -1 means unknown and passes through unchanged, with or without filters. Otherwise
    // it is divided by the factor and the filter's tail is added: 1000 at 2x is 500 + 256 = 756.
    // Without the HQ filters a fixed tail takes the place of the FIR's.
    for (const Case& c : {Case{-1, 0, true, -1}, Case{-1, 3, true, -1}, Case{0, 1, true, filterTail},
                          Case{1000, 1, true, 500 + filterTail}, Case{1000, 0, true, 1000},
                          Case{0, 1, false, YOversampler::kRecursiveTail}}) {
        Host host;
        host.plugin->tail = c.tail;
        host.Oversample(c.index, c.hq);
        EXPECT_EQ(host.plugin->GetBlockRoad().GetReportedTailLength(), c.expected)
            << c.tail << " " << c.index;
    }
}

TEST(YOversamplingStageTests, OversampledBlocksRunAtTheHigherRateAndComeBackDelayed) {
    using namespace YOversamplingStageTestsDetail;
    Host host;
    host.Oversample(3);
    std::vector<float> in, out;
    for (int32_t block = 0; block < 32; ++block) {
        for (int32_t i = 0; i < 128; ++i) {
            const double t = double(block * 128 + i) / kRate;
            host.adapter.Input(0)[size_t(i)] = float(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * t));
            host.adapter.Input(1)[size_t(i)] = host.adapter.Input(0)[size_t(i)];
        }
        // Collected block by block, because the next round overwrites the same input buffers.
        in.insert(in.end(), host.adapter.Input(0).begin(), host.adapter.Input(0).begin() + 128);
        host.adapter.Process(128);
        out.insert(out.end(), host.adapter.Output(0).begin(), host.adapter.Output(0).begin() + 128);
        if (block == 0) {
            // 128 host samples at 4x are 512 samples for the plug-in.
            EXPECT_EQ(host.plugin->processedSamples.load(), 512);
        }
    }
    const size_t latency = size_t(host.plugin->GetLatency());
    double worst = 0;
    ASSERT_EQ(latency, size_t(kFilterLatency));
    // The comparison shifts by the reported latency and leaves out 256 more samples, so that the
    // filters' start-up on the sudden beginning of the sine does not count.
    for (size_t i = latency + 256; i < out.size(); ++i)
        worst = std::max(worst, double(std::fabs(out[i] - in[i - latency])));
    EXPECT_LT(worst, 0.01);

    // Host offset 10 lands at 40 plus the position offset, which a block of
    // the largest length reaches.
    Host midi;
    midi.Oversample(3);
    const uint8_t note[4] = {0x90, 60, 100, 0};
    midi.plugin->ScheduleMIDIEvent(10, note);
    // The event is due at 40 + 1536 = 1576, and this block holds 4 x 512 = 2048 high-rate samples.
    // A block of 256 would hold only 1024 and end before the event.
    midi.adapter.Process(kMaxBlock);
    EXPECT_EQ(midi.plugin->processedSamples.load(), 4 * kMaxBlock);
    EXPECT_EQ(midi.plugin->firstMIDIAt.load(), 40 + midi.plugin->GetConfiguration().positionOffset);
}

TEST(YOversamplingStageTests, ClipLevelBoundsTheOversampledOutput) {
    using namespace YOversamplingStageTestsDetail;
    Host host;
    host.Oversample(1);
    host.plugin->gain.SetNormalizedChecked(1.0);
    host.plugin->gain.SyncCurrentValue();
    host.plugin->SetClipLevel(1.0);
    host.Fill(0, 0.8f);
    host.Fill(1, 0.8f);
    float largest = 0;
    // Eight blocks are 2048 samples, well past the 768 of latency, so the amplified signal does
    // reach the output.
    for (int32_t block = 0; block < 8; ++block) {
        host.adapter.Process(256);
        for (int32_t i = 0; i < 256; ++i)
            largest = std::max(largest, std::fabs(host.adapter.Output(0)[size_t(i)]));
    }
    // Equality shows two things at once: nothing exceeds the level, and the gain was high enough
    // to reach it.
    EXPECT_FLOAT_EQ(largest, 1.0f);
}

TEST(YOversamplingStageTests, SafetyLimiterCatchesPeaksAndReleasesOverTenMilliseconds) {
    using namespace YOversamplingStageTestsDetail;
    Host host;
    host.plugin->GetBuiltIns().switches.limiter.store(true);
    host.adapter.ApplyChannelCounts(false);
    host.Fill(0, 0.5f);
    host.adapter.Input(0)[0] = 1.2f;
    host.adapter.Process(480);
    const std::vector<float>& out = host.adapter.Output(0);
    EXPECT_FLOAT_EQ(out[0], float(YOutputStage::kLimiterCeiling));
    // The follower's distance to the signal shrinks by e over 480 samples, which is 10 ms at 48
    // kHz.
    const double release = std::exp(-100.0 / kRate);
    for (int32_t i : {1, 10, 100}) {
        // The follower jumps to the peak of 1.2 at sample 0 and then falls towards the steady 0.5.
        // At sample 100 it is about 0.5 + 0.7 x 0.812 = 1.07.
        const double follower = 0.5 + (1.2 - 0.5) * std::pow(release, i);
        const double expected =
            follower >= YOutputStage::kLimiterCeiling ? 0.5 * YOutputStage::kLimiterCeiling / follower : 0.5;
        EXPECT_NEAR(out[size_t(i)], expected, 1e-6) << i;
    }
    // By now the follower is about 0.5 + 0.7 x 0.369 = 0.76, below the ceiling, so the sample
    // passes without any scaling and must match exactly.
    EXPECT_EQ(out[479], 0.5f);
    // A sample that is not a number leaves the follower usable.
    host.Fill(0, 0.5f);
    host.adapter.Input(0)[5] = std::nanf("");
    host.adapter.Input(0)[0] = 0.5f;
    host.adapter.Process(64);
    host.adapter.Input(0)[0] = 1.5f;
    host.adapter.Process(64);
    // A follower stuck at NaN could not scale the new peak of 1.5 down to the ceiling, so this
    // shows that it still follows the signal.
    EXPECT_FLOAT_EQ(host.adapter.Output(0)[0], float(YOutputStage::kLimiterCeiling));
}

TEST(YOversamplingStageTests, SmartBypassFadesOverFiftyMillisecondsThenStopsProcessing) {
    using namespace YOversamplingStageTestsDetail;
    Host host;
    host.plugin->gain.SetNormalizedChecked(0.0);
    host.plugin->gain.SyncCurrentValue();
    // With the gain at zero the processed signal is silence and the dry one is 1, so each output
    // sample reads directly as the dry signal's share of the crossfade.
    host.Fill(0, 1.0f);
    host.Fill(1, 1.0f);
    host.adapter.Process(480);
    EXPECT_EQ(host.adapter.Output(0)[100], 0.0f);
    host.plugin->SetBypass(true);
    std::vector<float> out;
    // Six blocks make 2880 samples, enough to contain the whole fade of 2400.
    for (int32_t block = 0; block < 6; ++block) {
        host.adapter.Process(480);
        out.insert(out.end(), host.adapter.Output(0).begin(), host.adapter.Output(0).begin() + 480);
    }
    // Processed silence fades into the dry signal over 2400 samples.
    EXPECT_NEAR(out[0], 0.0f, 1e-3);
    EXPECT_NEAR(out[1200], 0.5f, 1e-3);
    EXPECT_EQ(out[2400], 1.0f);
    const int64_t processed = host.plugin->processedSamples.load();
    host.adapter.Process(480);
    // Once the fade is over the plug-in is no longer called and its sample count stands still.
    EXPECT_EQ(host.plugin->processedSamples.load(), processed);
    EXPECT_EQ(host.adapter.Output(0)[0], 1.0f);

    host.plugin->SetBypass(false);
    host.adapter.Process(480);
    EXPECT_NEAR(host.adapter.Output(0)[0], 1.0f, 1e-3);
    // The way back takes the same 2400 samples: after 480 of them a fifth is done, which leaves
    // 0.8 of the dry signal.
    EXPECT_NEAR(host.adapter.Output(0)[479], 0.8f, 1e-3);
    EXPECT_GT(host.plugin->processedSamples.load(), processed);
}

TEST(YOversamplingStageTests, ABypassSetBeforeTheFirstBlockHoldsFromItsFirstSample) {
    using namespace YOversamplingStageTestsDetail;
    // With "SmartBypass" on: no crossfade from a sound that was never heard,
    // with and without the latency's dry lines; a switch while playing fades.
    for (int32_t latency : {0, 100}) {
        Host host(2, latency);
        host.plugin->gain.SetNormalizedChecked(0.0);
        host.plugin->gain.SyncCurrentValue();
        host.plugin->SetBypass(true);
        host.Fill(0, 1.0f);
        host.adapter.Process(480);
        const std::vector<float>& out = host.adapter.Output(0);
        // The first input sample appears at full level exactly one latency later; a crossfade from
        // silence would make it smaller.
        EXPECT_EQ(out[size_t(latency)], 1.0f) << latency;
        EXPECT_EQ(out[479], 1.0f) << latency;
        if (latency == 0) {
            // Without dry lines to keep filled, a bypass from the start means the plug-in is never
            // called.
            EXPECT_EQ(host.plugin->processedSamples.load(), 0);
        }

        host.plugin->SetBypass(false);
        host.adapter.Process(480);
        EXPECT_NEAR(host.adapter.Output(0)[479], 0.8f, 1e-3) << latency;
    }
    // A set-up starts the processing again: the switch holds at once.
    Host host;
    host.plugin->gain.SetNormalizedChecked(0.0);
    host.plugin->gain.SyncCurrentValue();
    host.Fill(0, 1.0f);
    host.adapter.Process(480);
    host.plugin->SetBypass(true);
    // This set-up separates the switch from the sound already played. Without it the next block
    // would fade, as in the previous test.
    host.adapter.ApplyChannelCounts(false);
    host.adapter.Process(480);
    EXPECT_EQ(host.adapter.Output(0)[0], 1.0f);
}

TEST(YOversamplingStageTests, HardBypassPassesTheDrySignalAlignedWithTheLatency) {
    using namespace YOversamplingStageTestsDetail;
    Host host(2, 100);
    host.plugin->GetBuiltIns().switches.smartBypass.store(false);
    host.plugin->SetBypass(true);
    // A rising ramp gives every sample its own value, so the output shows which input sample it
    // came from: 1 at index 100 is input 0, and 100 at index 199 is input 99.
    for (int32_t i = 0; i < 200; ++i) host.adapter.Input(0)[size_t(i)] = float(i + 1);
    host.adapter.Process(200);
    const std::vector<float>& out = host.adapter.Output(0);
    EXPECT_EQ(out[99], 0.0f);
    EXPECT_EQ(out[100], 1.0f);
    EXPECT_EQ(out[199], 100.0f);
    EXPECT_EQ(host.plugin->processedSamples.load(), 0);
}

TEST(YOversamplingStageTests, ChannelsBeyondTheRoutedOnesPassThroughTheLatency) {
    using namespace YOversamplingStageTestsDetail;
    struct Case {
        int32_t latency;
    };
    for (const Case& c : {Case{0}, Case{50}}) {
        Host host(4, c.latency, 2);
        ASSERT_EQ(host.plugin->GetConfiguration().routedChannelCount, 2);
        host.plugin->gain.SetNormalizedChecked(0.0);
        host.plugin->gain.SyncCurrentValue();
        // Each value encodes channel and position, so a swapped channel or a wrong delay is
        // visible. With a latency of 50, channel 2 at index 60 must hold 2000 + 61 - 50 = 2011.
        for (int32_t ch = 0; ch < 4; ++ch)
            for (int32_t i = 0; i < 100; ++i) host.adapter.Input(ch)[size_t(i)] = float(ch * 1000 + i + 1);
        host.adapter.Process(100);
        // The routed channel goes through the zero gain and is silent, while channels 2 and 3 keep
        // their signal.
        EXPECT_EQ(host.adapter.Output(0)[60], 0.0f) << c.latency;
        for (int32_t ch : {2, 3}) {
            EXPECT_EQ(host.adapter.Output(ch)[60], float(ch * 1000 + 61 - c.latency)) << c.latency;
            if (c.latency > 0) {
                EXPECT_EQ(host.adapter.Output(ch)[size_t(c.latency - 1)], 0.0f);
            }
        }
    }
}

TEST(YOversamplingStageTests, AutoGainBringsTheOutputBackToTheInputLevel) {
    using namespace YOversamplingStageTestsDetail;
    Host host;
    host.plugin->GetBuiltIns().switches.agc.store(true);
    host.adapter.ApplyChannelCounts(false);
    host.plugin->gain.SetNormalizedChecked(0.25);
    host.plugin->gain.SyncCurrentValue();
    // A 960 Hz square wave: the loudness weighting takes out DC. The gain
    // may rise only after two seconds.
    for (int32_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < host.adapter.Input(ch).size(); ++i)
            host.adapter.Input(ch)[i] = i % 50 < 25 ? 0.4f : -0.4f;
    // 200 blocks of 500 are 100000 samples, just beyond the 96000 of two seconds. Each block holds
    // ten whole periods of 50 samples, so the repeated buffer joins without a break in the wave.
    for (int32_t block = 0; block < 200; ++block) host.adapter.Process(500);
    // Index 499 is the last sample of a period, in the negative half, hence the minus sign.
    EXPECT_NEAR(host.adapter.Output(0)[499], -0.4f, 1e-3);
    EXPECT_NEAR(host.adapter.Output(1)[499], -0.4f, 1e-3);
}

TEST(YOversamplingStageTests, SleepPermissionFollowsTheRequestAndARefusalWakesThePlugin) {
    using namespace YOversamplingStageTestsDetail;
    Host host;
    YAudioPlugin::Options& options = host.plugin->GetOptions();
    options.optionFlagsI |= YPluginOptions::I::kSleepRequested;
    host.plugin->UpdateSleepPermission();
    EXPECT_TRUE(options.optionFlagsI & YPluginOptions::I::kSleepAllowed);

    // The complement is an int after promotion, so it is cast back to the width of the flags.
    options.optionFlagsI &= uint8_t(~YPluginOptions::I::kSleepRequested);
    host.plugin->UpdateSleepPermission();
    EXPECT_FALSE(options.optionFlagsI & YPluginOptions::I::kSleepAllowed);
    EXPECT_FALSE(host.plugin->GetSleepTracker().IsAsleep());
    // Being refused sleep starts a fresh countdown of 96000 samples, two seconds at 48 kHz.
    EXPECT_EQ(host.plugin->GetSleepTracker().GetWakeCountdown(), 96000);
    EXPECT_FALSE(host.plugin->GetSleepTracker().InTailPhase());
}

TEST(YOversamplingStageTests, ABypassedPluginKeepsProcessingOnlyWithDryDelayLines) {
    using namespace YOversamplingStageTestsDetail;
    // Without latency no line exists; with it, a bypassed plug-in with dry
    // lines keeps processing so that its latency-aligned dry path stays current.
    Host plain;
    plain.plugin->SetBypass(true);
    plain.Fill(0, 0.5f);
    // 5120 samples are more than twice the length of a bypass fade, so the count read afterwards
    // is a settled one.
    for (int32_t block = 0; block < 20; ++block) plain.adapter.Process(256);
    const int64_t settled = plain.plugin->processedSamples.load();
    plain.adapter.Process(256);
    EXPECT_EQ(plain.plugin->processedSamples.load(), settled);

    Host delayed(2, 100);
    delayed.plugin->SetBypass(true);
    delayed.Fill(0, 0.5f);
    for (int32_t block = 0; block < 20; ++block) delayed.adapter.Process(256);
    const int64_t before = delayed.plugin->processedSamples.load();
    delayed.adapter.Process(256);
    // The whole block is still handed to the plug-in although its result is not heard; the output
    // remains the dry 0.5.
    EXPECT_EQ(delayed.plugin->processedSamples.load(), before + 256);
    EXPECT_EQ(delayed.adapter.Output(0)[255], 0.5f);
}

TEST(YOversamplingStageTests, RestartSetsUpAgainAndReportsTheLatency) {
    using namespace YOversamplingStageTestsDetail;
    Host host(2, 40);
    // Starting the host may already have reported a latency, so the test counts from here.
    const int32_t reports = host.adapter.latencyReports.Count();
    host.plugin->processingLatency.store(80);
    // A pending countdown is planted to show that a restart replaces it: the tracker takes the new
    // value at once and its countdown goes to -1.
    host.plugin->GetBlockRoad().latencyTracker.SetCountdown(500);
    host.plugin->Restart();
    ASSERT_EQ(host.adapter.latencyReports.Count(), reports + 1);
    EXPECT_EQ(host.adapter.latencyReports[reports], 80);
    EXPECT_EQ(host.plugin->GetBlockRoad().latencyTracker.GetValue(), 80);
    EXPECT_EQ(host.plugin->GetBlockRoad().latencyTracker.GetCountdown(), -1);
    EXPECT_TRUE(host.plugin->GetHostTable().GetFlags() & YAudioPluginBase::TableFlags::kRampFlushPending);
    // The dry path now follows the new latency.
    host.plugin->GetBuiltIns().switches.smartBypass.store(false);
    host.plugin->SetBypass(true);
    host.adapter.Input(0)[0] = 1.0f;
    host.adapter.Process(100);
    // An impulse at index 0 arrives at index 80, so the dry lines were rebuilt for the new latency
    // and not kept at 40.
    EXPECT_EQ(host.adapter.Output(0)[80], 1.0f);
}

TEST(YOversamplingStageTests, ModeDelayLinesExistForOnePartModesWithLatency) {
    using namespace YOversamplingStageTestsDetail;
    struct Case {
        int32_t latency;
        bool onePart;
        int32_t lines;
    };
    for (const Case& c : {Case{0, true, 0}, Case{30, false, 0}, Case{30, true, 1}}) {
        Host host(2, c.latency);
        host.plugin->onePartMode = c.onePart;
        // The mode was changed after the host had started, and the lines are created only during a
        // set-up.
        host.adapter.ApplyChannelCounts(false);
        EXPECT_EQ(host.plugin->GetBlockRoad().outputStage.GetModeDelayLineCount(), c.lines)
            << c.latency << " " << c.onePart;
    }
    Host host(2, 30);
    host.plugin->onePartMode = true;
    host.adapter.ApplyChannelCounts(false);
    std::vector<float> in(64, 0.0f), out(64);
    in[0] = 1.0f;
    host.plugin->GetBlockRoad().outputStage.RunModeDelayLine(0, in.data(), out.data(), 64);
    // The buffer of 64 is longer than the latency, so the impulse comes out within the same call,
    // delayed by 30.
    EXPECT_EQ(out[30], 1.0f);
}
