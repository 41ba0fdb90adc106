#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "testing/YTestHostAdapter.h"

namespace YRoadRecoveryTestsDetail {

constexpr double kRate = 8000.0;
constexpr int32_t kBlock = 64;
// A bad value's position that stands for the last sample of the block.
constexpr int32_t kLast = -1;

// The gain plug-in that can put one bad value into its own output, as a
// module whose arithmetic failed would.
class SpoilingPlugin : public YTestGainPlugin {
public:
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override {
        YTestGainPlugin::ProcessBasicPlugin(inputs, outputs, n);
        if (spoil && outputs[0]) {
            outputs[0][spoilAt == kLast ? n - 1 : std::min(spoilAt, n - 1)] = spoilValue;
            spoil = false;
        }
    }
    bool spoil = false;
    int32_t spoilAt = 0;
    float spoilValue = 0;
};

// What the block passes through besides the plug-in.
struct Road {
    const char* name;
    int32_t oversamplingIndex; // 0: none, 1: 2x
    bool linearPhase, agc, limiter;
};

// A stereo host whose plug-in runs the road at 8 kHz in blocks of 64.
struct Twin {
    explicit Twin(const Road& road) {
        plugin->GetBuiltIns().switches.agc.store(road.agc);
        plugin->GetBuiltIns().switches.limiter.store(road.limiter);
        EXPECT_TRUE(adapter.Start(plugin, kRate, 2, 2, kBlock));
        plugin->GetBuiltIns().hqOversampling.SetNormalizedChecked(road.linearPhase ? 1.0 : 0.0);
        plugin->GetBuiltIns().oversamplingNormal.SetNormalizedChecked(road.oversamplingIndex / 14.0);
        // A gain of 0.5 leaves the automatic gain a level to make up; 1 lets
        // the peaks reach the limiter.
        plugin->gain.SetNormalizedChecked(road.agc ? 0.25 : 0.5);
        plugin->gain.SyncCurrentValue();
        adapter.ApplyChannelCounts(false);
    }
    // The signal's block from sample start on.
    void Fill(const std::vector<float> (&signal)[2], int64_t start) {
        for (int32_t ch = 0; ch < 2; ++ch)
            std::copy_n(signal[ch].begin() + start, kBlock, adapter.Input(ch).begin());
    }
    YTestHostAdapter adapter;
    SpoilingPlugin* plugin = new SpoilingPlugin;
};

std::vector<float> Tones(int32_t channel, int32_t length) {
    std::vector<float> samples(size_t(length), 0.0f);
    for (int32_t i = 0; i < length; ++i) {
        const double t = i / kRate;
        samples[size_t(i)] = float(0.6 * std::sin(2 * std::numbers::pi * 220 * t + channel) +
                                   0.6 * std::sin(2 * std::numbers::pi * 1370 * t));
    }
    return samples;
}

// Runs two equal plug-ins on the same signal, one of them with one bad value
// (from the host or its own processing), for 3 s after the bad block; returns
// the largest difference of their outputs over the last 250 ms.
float DifferenceAfterThreeSeconds(const Road& road, bool fromHost, float value, int32_t at) {
    constexpr int32_t kSettle = int32_t(0.25 * kRate) / kBlock;
    constexpr int32_t kRecover = int32_t(3 * kRate) / kBlock;
    constexpr int32_t kCompare = int32_t(0.25 * kRate) / kBlock;
    // Two tones with peaks above full scale.
    static const std::vector<float> signal[2] = {Tones(0, (kSettle + kRecover + 1) * kBlock),
                                                 Tones(1, (kSettle + kRecover + 1) * kBlock)};
    Twin clean(road), spoilt(road);
    float largest = 0;
    for (int32_t block = 0; block <= kSettle + kRecover; ++block) {
        const int64_t start = int64_t(block) * kBlock;
        clean.Fill(signal, start);
        spoilt.Fill(signal, start);
        if (block == kSettle) {
            if (fromHost) {
                spoilt.adapter.Input(0)[size_t(at == kLast ? kBlock - 1 : at)] = value;
            } else {
                spoilt.plugin->spoil = true;
                spoilt.plugin->spoilAt = at;
                spoilt.plugin->spoilValue = value;
            }
        }
        clean.adapter.Process(kBlock);
        spoilt.adapter.Process(kBlock);
        if (block <= kSettle + kRecover - kCompare) continue;
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < kBlock; ++i) {
                const float a = clean.adapter.Output(ch)[size_t(i)];
                const float b = spoilt.adapter.Output(ch)[size_t(i)];
                // A difference that is not a number counts as the largest.
                largest = std::fabs(a - b) <= largest ? largest : std::fabs(a - b);
            }
    }
    return largest;
}

} // namespace YRoadRecoveryTestsDetail

TEST(YRoadRecoveryTests, OneBadSampleLeavesTheOutputAsIfItHadNotComeAfterThreeSeconds) {
    using namespace YRoadRecoveryTestsDetail;
    const float inf = std::numeric_limits<float>::infinity();
    const Road roads[] = {
        {"plain", 0, false, false, false},        {"2x linear-phase", 1, true, false, false},
        {"2x recursive", 1, false, false, false}, {"AGC", 0, false, true, false},
        {"limiter", 0, false, false, true},       {"2x recursive, AGC and limiter", 1, false, true, true},
    };
    struct Bad {
        bool fromHost;
        float value;
    };
    // A huge finite output of the plug-in itself is no fault of the road's.
    const Bad bads[] = {{true, std::nanf("")},  {true, inf},  {true, -inf}, {true, 1e30f},
                        {false, std::nanf("")}, {false, inf}, {false, -inf}};
    for (const Road& road : roads)
        for (const Bad& bad : bads)
            for (int32_t at : {0, 5, kLast}) {
                const float difference = DifferenceAfterThreeSeconds(road, bad.fromHost, bad.value, at);
                EXPECT_LT(difference, 1e-4f) << road.name << ": " << bad.value << " at " << at << " from the "
                                             << (bad.fromHost ? "host" : "plug-in");
            }
}
