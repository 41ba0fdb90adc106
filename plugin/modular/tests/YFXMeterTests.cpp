#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plugin/modular/tests/YFXTestPlugins.h"

namespace YFXMeterTestsDetail {

using YFXTestPlugins::Chain;
using YFXTestPlugins::Member;

constexpr double kRate = 48000;
constexpr int32_t kBlock = 480;

// A chain of one member at 48 kHz driven through the test host, its meters
// read as an open editor reads them.
struct Rig {
    Rig() {
        chain = new Chain;
        member = &chain->Add("FX");
        // The meters are watched through silence, which would put the chain to sleep.
        chain->SetSleepRequested(false);
        host.Start(chain, kRate, 2, 2, kBlock);
        chain->GetChildren().AttachMeterReader();
    }
    Chain::FX& Entry() { return chain->GetEntry(0); }
    // Blocks of kBlock samples holding value on both channels.
    void Run(float value, int32_t blocks) {
        for (int32_t c = 0; c < 2; ++c) std::fill(host.Input(c).begin(), host.Input(c).end(), value);
        for (int32_t b = 0; b < blocks; ++b) host.Process(kBlock);
    }
    // Silence for ten seconds, well past every meter's fall.
    void Quiet() { Run(0, int32_t(10 * kRate) / kBlock); }

    YTestHostAdapter host;
    Chain* chain = nullptr;
    Member* member = nullptr;
};

std::vector<std::string> ListedRows(const YAudioPlugin& plugin) {
    std::vector<std::string> rows;
    const YHostParameterTable& table = plugin.GetHostTable();
    for (int32_t i = 0; i < table.GetTableSize(); ++i) {
        const std::string row = table.GetParameterRowName(i).ToUtf8();
        if (row.find("Meters") != std::string::npos) rows.push_back(row);
    }
    return rows;
}

} // namespace YFXMeterTestsDetail

using namespace YFXMeterTestsDetail;

TEST(YFXMeterTests, MetersStartAtTheirCreationValues) {
    Chain chain;
    chain.Add("FX");
    Chain::FX& entry = chain.GetEntry(0);
    struct Case {
        YRangedParameter* meter;
        const char* name;
        double value, low, high;
    };
    for (const Case& c : {Case{&entry.meterIn, "Meters - In", 1.0, 0, 1},
                          Case{&entry.meterInDb, "Meters - In dB", -80, -80, 0},
                          Case{&entry.meterOut, "Meters - Out", 1.0, 0, 1},
                          Case{&entry.meterOutDb, "Meters - Out dB", -80, -80, 0},
                          Case{&entry.meterGainReduction, "Meters - Gain reduction", 0, -40, 0},
                          Case{&entry.meterLevelDetector, "Meters - Level detector", 1.0, 0, 1}}) {
        EXPECT_EQ(c.meter->GetName().ToUtf8(), c.name);
        EXPECT_EQ(c.meter->GetValue(), c.value) << c.name;
        EXPECT_EQ(c.meter->GetCurrentValue(), c.value) << c.name;
        EXPECT_EQ(c.meter->Member().GetMin(), c.low) << c.name;
        EXPECT_EQ(c.meter->Member().GetMax(), c.high) << c.name;
    }
}

TEST(YFXMeterTests, PeaksRaiseTheMetersAtOnce) {
    struct Case {
        float peak;
        double linear, decibels;
    };
    for (const Case& c : {Case{0.25f, 0.5, -12.0412}, Case{1.0f, 1.0, 0.0}, Case{2.0f, 1.0, 0.0},
                          Case{-0.25f, 0.5, -12.0412}}) {
        Rig rig;
        rig.Quiet();
        rig.Run(c.peak, 1);
        Chain::FX& entry = rig.Entry();
        EXPECT_NEAR(entry.meterIn.GetValue(), c.linear, 1e-4) << c.peak;
        EXPECT_NEAR(entry.meterInDb.GetValue(), c.decibels, 1e-3) << c.peak;
        // The member's gain is 1: the output sees the same peak (clamped at 100000).
        EXPECT_NEAR(entry.meterOut.GetValue(), c.linear, 1e-4) << c.peak;
        EXPECT_NEAR(entry.meterOutDb.GetValue(), c.decibels, 1e-3) << c.peak;
    }
}

// A single peak sample wherever it falls in the block: the block peak
// works in groups of eight with a remainder.
TEST(YFXMeterTests, TheBlockPeakFindsASingleSampleAnywhere) {
    struct Case {
        int32_t length, position;
    };
    for (const Case& c :
         {Case{kBlock, 0}, Case{kBlock, 7}, Case{kBlock - 3, 13}, Case{kBlock - 3, kBlock - 4}}) {
        Rig rig;
        rig.Quiet();
        for (int32_t ch = 0; ch < 2; ++ch) {
            std::fill(rig.host.Input(ch).begin(), rig.host.Input(ch).end(), 0.01f);
            rig.host.Input(ch)[size_t(c.position)] = ch == 1 ? -0.25f : 0.1f;
        }
        rig.host.Process(c.length);
        EXPECT_NEAR(rig.Entry().meterIn.GetValue(), 0.5, 1e-4) << c.length << "," << c.position;
    }
}

// Nobody reads the meters: blocks leave them as they are. A reader that
// attaches finds each fallen through the time nobody read it, as it would
// have fallen through silence, and the next block's peak on top.
TEST(YFXMeterTests, MetersNobodyReadsStandAndCatchUpWhenAReaderAttaches) {
    Rig rig;
    // As in the product: the host sees the multiparameters, not the meters.
    rig.chain->GetOptions().optionFlagsH |= YPluginOptions::H::kHostSeesMultiParameters;
    Chain::FX& entry = rig.Entry();
    std::vector<float> gains(kBlock, 0.5f);
    rig.member->publishGains = true;
    rig.member->gains[0] = rig.member->gains[1] = gains.data();
    rig.Run(1.0f, 1);
    EXPECT_NEAR(entry.meterInDb.GetValue(), 0.0, 1e-9);
    EXPECT_NEAR(entry.meterGainReduction.GetValue(), -6.0206, 1e-3);

    rig.chain->GetChildren().DetachMeterReader();
    rig.Run(0.5f, 50);
    EXPECT_NEAR(entry.meterInDb.GetValue(), 0.0, 1e-9) << "not followed";
    EXPECT_NEAR(entry.meterIn.GetValue(), 1.0, 1e-9);

    // Half a second unread: the fall of half a second, then this block's.
    std::fill(gains.begin(), gains.end(), 1.0f);
    rig.chain->GetChildren().AttachMeterReader();
    rig.Run(0.01f, 1);
    EXPECT_NEAR(entry.meterInDb.GetValue(), -20.0 - 0.4, 1e-6);
    EXPECT_NEAR(entry.meterIn.GetValue(), std::exp(-0.51), 1e-6);
    EXPECT_GT(entry.meterGainReduction.GetValue(), -6.0206 + 1e-3) << "recovering";
    EXPECT_LT(entry.meterGainReduction.GetValue(), 0.0);
}

TEST(YFXMeterTests, SilenceLetsTheMetersFallAtTheMembersRate) {
    Rig rig;
    rig.member->gain.SetCurrentValue(0.0);
    rig.Run(1.0f, 1);
    Chain::FX& entry = rig.Entry();
    EXPECT_NEAR(entry.meterIn.GetValue(), 1.0, 1e-9);
    EXPECT_NEAR(entry.meterInDb.GetValue(), 0.0, 1e-9);
    // The member silences its output: the output meters fall from their start.
    rig.Run(0, 50); // half a second
    EXPECT_NEAR(entry.meterIn.GetValue(), std::exp(-0.5), 1e-6);
    EXPECT_NEAR(entry.meterInDb.GetValue(), -20.0, 1e-6);
    rig.Run(0, 50);
    EXPECT_NEAR(entry.meterIn.GetValue(), std::exp(-1.0), 1e-6);
    EXPECT_NEAR(entry.meterInDb.GetValue(), -40.0, 1e-6);
    rig.Run(0, 200);
    EXPECT_EQ(entry.meterInDb.GetValue(), -80.0) << "the dB meter stops at its floor";
    EXPECT_EQ(entry.meterOutDb.GetValue(), -80.0);
    // 301 blocks of 10 ms from its creation value.
    EXPECT_NEAR(entry.meterOut.GetValue(), std::exp(-3.01), 1e-6);
}

// The meters take every block's value, but post it to the host only when
// the display would show it differently: 0.0001 for the linear meters, 0.01
// for the dB meters.
TEST(YFXMeterTests, MetersPostOnlyValuesTheDisplayShowsDifferently) {
    struct PostCounter : YEventReceiver {
        void On(YParameterEventRecord*) {}
    };
    struct Step {
        const char* what;
        float level;
        bool linearPosted, decibelsPosted;
    };
    Rig rig;
    Chain::FX& entry = rig.Entry();
    PostCounter counter;
    for (YRangedParameter* meter : {&entry.meterIn, &entry.meterInDb})
        meter->changePosted.ConnectMethod(&counter, &PostCounter::On);
    rig.Quiet();
    for (const Step& s :
         {Step{"a new peak", 0.25f, true, true}, Step{"the same peak held", 0.25f, false, false},
          Step{"below the display steps", 0.25002f, false, false}, Step{"beyond them", 0.3f, true, true}}) {
        for (YRangedParameter* meter : {&entry.meterIn, &entry.meterInDb})
            meter->changePosted.CancelPending();
        rig.Run(s.level, 1);
        EXPECT_NEAR(entry.meterIn.GetValue(), std::sqrt(double(s.level)), 1e-9) << s.what;
        EXPECT_NEAR(entry.meterInDb.GetValue(), 20 * std::log10(double(s.level)), 1e-9) << s.what;
        EXPECT_EQ(entry.meterIn.changePosted.PendingCount(), s.linearPosted ? 1 : 0) << s.what;
        EXPECT_EQ(entry.meterInDb.changePosted.PendingCount(), s.decibelsPosted ? 1 : 0) << s.what;
    }
    for (YRangedParameter* meter : {&entry.meterIn, &entry.meterInDb}) meter->changePosted.CancelPending();

    // A dB value written from elsewhere is where the meter falls from: a
    // lower peak than the one held before raises it again at once.
    rig.member->GetBlockGain().SetMeterValue(entry.meterInDb, -20.0);
    rig.Run(0.25f, 1);
    EXPECT_NEAR(entry.meterInDb.GetValue(), 20 * std::log10(0.25), 1e-9);
}

TEST(YFXMeterTests, GainReductionJumpsDownAndRecoversSlowly) {
    std::vector<float> gains(kBlock, 1.0f);
    std::vector<float> low(kBlock, 1.0f);
    low[7] = 0.5f;
    std::vector<float> zero(kBlock, 0.0f);
    struct Step {
        const char* name;
        const float* first;
        const float* second;
        double expected;
    };
    Rig rig;
    Member& member = *rig.member;
    member.publishGains = true;
    const double recovered = 20 * std::log10(1 - 0.5 * std::exp(-double(kBlock) / kRate));
    for (const Step& s : {Step{"smallest gain 0.5", gains.data(), low.data(), -6.0206},
                          Step{"gains of 1 let it decay", gains.data(), gains.data(), recovered},
                          Step{"a gain of 0 pins it", zero.data(), gains.data(), -40.0},
                          Step{"missing first channel", nullptr, low.data(), -6.0206}}) {
        if (!s.first) {
            // Two seconds of unity gain first: the reduction falls below a half.
            member.gains[0] = member.gains[1] = gains.data();
            rig.Run(0, 200);
        }
        member.gains[0] = s.first;
        member.gains[1] = s.second;
        rig.Run(0.5f, 1);
        EXPECT_NEAR(rig.Entry().meterGainReduction.GetValue(), s.expected, 1e-3) << s.name;
    }
}

TEST(YFXMeterTests, DetectorMeterHoldsTheBlockPeakWithoutDisplayShape) {
    Rig rig;
    std::vector<float> levels(kBlock, 0.1f);
    levels[3] = -0.36f;
    rig.member->publishLevels = true;
    rig.member->gains[0] = nullptr;
    rig.member->gains[1] = levels.data();
    rig.Quiet();
    rig.Run(0.5f, 1);
    EXPECT_NEAR(rig.Entry().meterLevelDetector.GetValue(), 0.36, 1e-6);
}

TEST(YFXMeterTests, MetersOffStopsOnlyTheInputAndOutputMeters) {
    Rig rig;
    rig.chain->SetFxOption(Chain::FxOptions::kMetersOn, false);
    std::vector<float> gains(kBlock, 0.5f);
    rig.member->publishGains = true;
    rig.member->gains[0] = gains.data();
    rig.Run(0.25f, 1);
    Chain::FX& entry = rig.Entry();
    EXPECT_EQ(entry.meterIn.GetValue(), 1.0);
    EXPECT_EQ(entry.meterOutDb.GetValue(), -80.0);
    EXPECT_NEAR(entry.meterGainReduction.GetValue(), -6.0206, 1e-3);
}

TEST(YFXMeterTests, TheOwnersTableListsTheMetersTheMemberReports) {
    struct Case {
        const char* name;
        bool metersOn, embedded;
        uint8_t memberOptions;
        std::vector<std::string> rows;
    };
    const std::vector<std::string> four = {"FX 1 - Meters - In", "FX 1 - Meters - In dB",
                                           "FX 1 - Meters - Out", "FX 1 - Meters - Out dB"};
    std::vector<std::string> all = four;
    all.push_back("FX 1 - Meters - Gain reduction");
    all.push_back("FX 1 - Meters - Level detector");
    std::vector<std::string> withReduction = four;
    withReduction.push_back("FX 1 - Meters - Gain reduction");
    using O = YPluginMembership::Options;
    for (const Case& c :
         {Case{"levels only", true, false, 0, four},
          Case{"all", true, false, uint8_t(O::kGainReductionOutput | O::kLevelDetectorOutput), all},
          Case{"gain reduction", true, false, O::kGainReductionOutput, withReduction},
          Case{"meters off", false, false, O::kGainReductionOutput, {}},
          Case{"embedded owner", true, true, O::kGainReductionOutput, {}}}) {
        YTestHostAdapter host;
        auto* chain = new Chain;
        if (c.embedded) chain->Embed();
        chain->SetFxOption(Chain::FxOptions::kMetersOn, c.metersOn);
        Member& member = chain->Add("FX");
        member.GetMembership().SetOption(c.memberOptions, true);
        ASSERT_TRUE(host.Start(chain, kRate, 2, 2, kBlock));
        chain->RebuildParameterList(true);
        EXPECT_EQ(ListedRows(*chain), c.rows) << c.name;
        EXPECT_EQ(chain->GetEntry(0).meterIn.GetName().ToUtf8().empty(), c.embedded) << c.name;
    }
}

TEST(YFXMeterTests, HiddenMemberParametersLoseTheirAutomatableFlag) {
    for (bool hide : {false, true}) {
        YTestHostAdapter host;
        auto* chain = new Chain;
        chain->SetFxOption(Chain::FxOptions::kHideMemberParameters, hide);
        Member& member = chain->Add("FX");
        ASSERT_TRUE(host.Start(chain, kRate, 2, 2, kBlock));
        chain->RebuildParameterList(true);
        const YHostParameterTable& table = chain->GetHostTable();
        bool found = false;
        for (int32_t i = 0; i < table.GetTableSize(); ++i) {
            if (table.GetParameterRowName(i).ToUtf8() != "FX 1 - Gain") continue;
            found = true;
            EXPECT_EQ(table.GetEntry(i)->parameter, &member.gain);
        }
        EXPECT_TRUE(found) << hide;
        EXPECT_EQ(member.gain.HasOption(YParameterFlags::kAutomatable), !hide) << hide;
    }
}

// A member whose display feed is on hands each processed block to the
// chain as its display samples (here input 1 times the member's gain: a
// gain curve), whose smallest value moves the member's gain-reduction
// meter; its display levels move the detector meter. Nothing moves while
// nobody reads the meters, and the chain's own block still reaches its own
// display buffers, not overwritten by the member's.
TEST(YFXMeterTests, AMembersDisplayFeedMovesItsMeters) {
    struct Case {
        const char* what;
        double gain;
        bool read;
        double reduction;
    };
    std::vector<float> high(kBlock, 0.1f), low(kBlock, 0.1f);
    low[5] = -0.36f;
    for (const Case& c : {Case{"half gain", 0.5, true, -6.0206}, Case{"unity gain", 1.0, true, 0.0},
                          Case{"quarter gain", 0.25, true, -12.0412}, Case{"not read", 0.5, false, 0.0}}) {
        Rig rig;
        // As in the product: the host sees the multiparameters, not the meters.
        rig.chain->GetOptions().optionFlagsH |= YPluginOptions::H::kHostSeesMultiParameters;
        rig.chain->SetDisplayFeed(2, kBlock);
        rig.member->SetDisplayFeed(2, kBlock);
        rig.member->gain.SetCurrentValue(c.gain);
        rig.member->forwardLevels = true;
        rig.member->gains[0] = high.data();
        rig.member->gains[1] = low.data();
        if (!c.read) rig.chain->GetChildren().DetachMeterReader();
        Chain::FX& entry = rig.Entry();
        rig.member->GetBlockGain().SetMeterValue(entry.meterLevelDetector, 0.0);
        rig.Run(1.0f, 1);
        EXPECT_NEAR(entry.meterGainReduction.GetValue(), c.reduction, 1e-3) << c.what;
        EXPECT_NEAR(entry.meterLevelDetector.GetValue(), c.read ? 0.36 : 0.0, 1e-3) << c.what;
        YDisplaySamples& own = rig.chain->GetDisplaySamples();
        ASSERT_TRUE(own.TakeLatest()) << c.what;
        EXPECT_FLOAT_EQ(own.ReadChannel(0)[0], float(c.gain)) << c.what;
    }
}
