#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "modules/companions/YCompanionMB.h"
#include "modules/companions/YRatio.h"
#include "modules/companions/YRatioMB.h"
#include "modules/companions/YSaturator.h"
#include "modules/companions/YSaturatorMB.h"
#include "modules/companions/tests/YCompanionTestHost.h"
#include "runtime/YEvent.h"

namespace {

using YCompanionTestHost::Choose;
using MBHost = YCompanionTestHost::Host<YSaturatorMB>;

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

double Hz(const YCrossoverLimitParameter& p) {
    return std::pow(10.0, p.Member().GetValue());
}

TEST(YMultibandModulesTests, ANewModuleHasThreeBandsAtTheirDefaultEdges) {
    MBHost host;
    YSaturatorMB& m = host.M();
    EXPECT_EQ(m.GetBandPluginCount(), 6);
    EXPECT_EQ(m.GetBandCount(), 3);
    ASSERT_EQ(m.Parameters().EdgeCount(), 5u);
    EXPECT_NEAR(Hz(m.Parameters().BandEdge(0)), 200.0, 1e-6);
    EXPECT_NEAR(Hz(m.Parameters().BandEdge(1)), 2000.0, 1e-6);
    EXPECT_NEAR(std::pow(10.0, m.Parameters().BandEdge(0).Member().GetDefault()), 440.0, 1e-6);
    EXPECT_EQ(m.Parameters().BandGain(5).GetName(), "Band gain 6");
    EXPECT_EQ(m.Parameters().BandEdge(4).GetName(), "Band limit 5");
}

// Every band bypassed in "Parallel": each band hands its whole input to the sum.
TEST(YMultibandModulesTests, ParallelBandsOfUnityGainSumToThreeTimesTheInput) {
    MBHost host;
    YSaturatorMB& m = host.M();
    Choose(m.Parameters().CrossoverType(), YAudioPluginMB::kParallel);
    for (int32_t b = 0; b < 3; ++b) m.Parameters().BandBypass(size_t(b)).SetOn(true);
    host.SetUp();
    std::fill_n(host.In(0).begin(), 64, 0.25f);
    std::fill_n(host.In(1).begin(), 64, -0.125f);
    host.Process(64);
    EXPECT_NEAR(host.Out(0)[10], 0.75f, 1e-6);
    EXPECT_NEAR(host.Out(1)[63], -0.375f, 1e-6);
}

TEST(YMultibandModulesTests, OneMutedBandSilencesTheOutput) {
    MBHost host;
    YSaturatorMB& m = host.M();
    m.SetBandCount(1);
    m.Parameters().BandMute(0).SetOn(true);
    host.SetUp();
    std::fill_n(host.In(0).begin(), 32, 0.5f);
    host.Process(32);
    EXPECT_EQ(host.Out(0)[31], 0.0f);
}

TEST(YMultibandModulesTests, HostileInputGivesFiniteOutput) {
    MBHost host(4096);
    for (int32_t n : {1, 3, 64, 1000, 4096}) {
        for (int32_t i = 0; i < n; ++i) {
            host.In(0)[size_t(i)] = i % 3 == 0 ? NAN : (i % 3 == 1 ? INFINITY : 1e30f);
            host.In(1)[size_t(i)] = -1e30f;
        }
        host.Process(n);
        for (int32_t i = 0; i < n; ++i) ASSERT_TRUE(std::isfinite(host.Out(0)[size_t(i)])) << n << " " << i;
    }
}

TEST(YMultibandModulesTests, StateRoundTripsAndOldNamesLoad) {
    MBHost host;
    YSaturatorMB& m = host.M();
    Choose(m.Parameters().CrossoverType(), YAudioPluginMB::kHybrid);
    Choose(m.Parameters().AnalogMode(), 5);
    m.SetBandCount(4);
    m.Parameters().BandGain(3).Member().SetValue(-6.5);
    m.Parameters().BandPanorama(2).Member().SetValue(0.25);
    m.Parameters().BandMute(1).SetOn(true);
    YXMLItem tree;
    YXMLStore save{YXMLStore::kWriting, &tree};
    m.Store(save);
    EXPECT_TRUE(tree.FindSubItem(Text("band3")));
    EXPECT_FALSE(tree.FindSubItem(Text("band4")));

    MBHost other;
    YSaturatorMB& o = other.M();
    YXMLStore load{0, &tree};
    o.Store(load);
    EXPECT_EQ(o.GetBandCount(), 4);
    EXPECT_EQ(o.Parameters().CrossoverType().GetIndex(), YAudioPluginMB::kHybrid);
    EXPECT_EQ(o.Parameters().AnalogMode().GetIndex(), 5);
    EXPECT_DOUBLE_EQ(o.Parameters().BandGain(3).Member().GetValue(), -6.5);
    EXPECT_DOUBLE_EQ(o.Parameters().BandPanorama(2).Member().GetValue(), 0.25);
    EXPECT_TRUE(o.Parameters().BandMute(1).IsOn());
    EXPECT_NEAR(Hz(o.Parameters().BandEdge(2)), 5000.0, 1e-6);

    struct Case {
        const char* key;
        const char* value;
        int32_t type;
    };
    const Case cases[] = {{"CrossoverType", "Disabled", YAudioPluginMB::kParallel},
                          {"crossovertype", "HYBRID", YAudioPluginMB::kHybrid},
                          {"CrossoverType", "nonsense", YAudioPluginMB::kAnalog},
                          {"LinearPhaseCrossover", "1", YAudioPluginMB::kLinearPhase},
                          {"CrossoverDisabled", "1", YAudioPluginMB::kParallel}};
    for (const Case& c : cases) {
        YXMLItem old;
        YVariant v;
        v.SetText(Text(c.value));
        old.SetAttribute(YHashedString().Assign(Text(c.key)), v);
        YXMLStore read{0, &old};
        o.Store(read);
        EXPECT_EQ(o.Parameters().CrossoverType().GetIndex(), c.type) << c.key << " " << c.value;
        // Without "band0" one band reads the whole tree.
        EXPECT_EQ(o.GetBandCount(), 1) << c.key;
    }
}

// The multiband saturator is no factory-made module: it holds multiparameters
// and modulators of its own, which reach its bands by their rows ("Band 2 -
// Gain"), move them (a multiparameter at once, a modulator block by block)
// and come back when the module is saved.
TEST(YMultibandModulesTests, OwnMultiparametersAndModulatorsDriveTheBandsAndRoundTrip) {
    MBHost host;
    YSaturatorMB& m = host.M();
    EXPECT_EQ(m.GetOptions().kindFlags1 & YPluginOptions::Kind1::kModule, 0);
    ASSERT_EQ(m.GetMultiParameters().GetCount(), YSaturatorMB::kMultiParameters);
    ASSERT_EQ(m.GetModulatorCount(), YSaturatorMB::kModulators);
    const char xml[] = R"(<SaturatorMB BandCount="2"><band0/><band1/>
        <MultiParameters><MultiParameter3 Name="Drive" Value="0.75" Speed="0">
            <Parameter ParameterName="Band 2 - Gain" Value="0.25" MaxValue="0.75" FullRange="4"/>
        </MultiParameter3></MultiParameters>
        <LFOs><LFO1 Mode="Random" Enabled="1"><Random Speed="3"/>
            <Parameter ParameterName="Band 1 - Dry/Wet" Value="0.5" Range="0.5" FullRange="1"/>
        </LFO1></LFOs></SaturatorMB>)";
    YMemoryStream text;
    text.AttachExternal(reinterpret_cast<uint8_t*>(const_cast<char*>(xml)), int64_t(sizeof(xml) - 1));
    YXMLItem state;
    YXMLDocument::LoadXMLText(state, text);
    YXMLStore load{0, &state};
    ASSERT_TRUE(m.GetStateStore().StoreLock(load));
    auto& band1 = static_cast<YSaturator&>(*m.GetBandPlugin(0));
    auto& band2 = static_cast<YSaturator&>(*m.GetBandPlugin(1));
    YMultiParameter& drive = *m.GetMultiParameters().Get(3);
    EXPECT_EQ(drive.GetParameterLink(0)->GetTarget(), &band2.Parameters().InputGain());
    // Moved as a host moves it: 0.25 + 0.75 x 0.5 of -48 .. 48 dB.
    drive.GetValueParameter().SetNormalized(0.75);
    EXPECT_NEAR(band2.Parameters().InputGain().GetValue(), 12.0, 1e-9);

    // The modulator keeps the mix in its window, and the mix moves.
    double lowest = 1, highest = 0;
    for (int32_t block = 0; block < 200; ++block) {
        std::fill_n(host.In(0).begin(), 256, 0.1f);
        host.Process(256);
        lowest = std::min(lowest, band1.Parameters().DryWet().GetValue());
        highest = std::max(highest, band1.Parameters().DryWet().GetValue());
    }
    EXPECT_GE(lowest, 0.25 - 1e-9);
    EXPECT_LE(highest, 0.75 + 1e-9);
    EXPECT_GT(highest - lowest, 0.05);
    EXPECT_EQ(band2.Parameters().DryWet().GetValue(), 1.0);

    YXMLItem saved;
    YXMLStore save{YXMLStore::kWriting, &saved};
    ASSERT_TRUE(m.GetStateStore().StoreLock(save));
    const YXMLItem* multi = saved.FindSubItem(Text("MultiParameters"));
    ASSERT_NE(multi, nullptr);
    EXPECT_NE(multi->FindSubItem(Text("MultiParameter3")), nullptr);
    const YXMLItem* modulators = saved.FindSubItem(Text("LFOs"));
    ASSERT_NE(modulators, nullptr);
    EXPECT_NE(modulators->FindSubItem(Text("LFO1")), nullptr);
    EXPECT_EQ(modulators->FindSubItem(Text("LFO0")), nullptr);
}

TEST(YMultibandModulesTests, LoadedValuesAreHeldToTheirRanges) {
    MBHost host;
    YSaturatorMB& m = host.M();
    YXMLItem tree;
    auto set = [&](const char* key, const char* text) {
        YVariant v;
        v.SetText(Text(text));
        tree.SetAttribute(YHashedString().Assign(Text(key)), v);
    };
    set("BandCount", "9");
    set("Limit0", "nan");
    set("Gain1", "1e30");
    set("CSSmoothing", "-5");
    tree.GetOrAddSubItem(Text("band0"));
    YXMLStore load{0, &tree};
    m.Store(load);
    EXPECT_EQ(m.GetBandCount(), 6);
    EXPECT_TRUE(std::isfinite(m.Parameters().BandEdge(0).Member().GetValue()));
    EXPECT_DOUBLE_EQ(m.Parameters().BandGain(1).Member().GetValue(), 24.0);
    EXPECT_DOUBLE_EQ(m.Parameters().Smoothing().Member().GetValue(), 0.0);
}

// Each band is a factory-made module of its owner: its item holds only its
// own settings (no state version, no multiparameters or modulators), and it
// takes the wide-range option from its owner rather than raising it itself.
template <typename Module> void ExpectBandItemsHoldOnlyTheirSettings() {
    YCompanionTestHost::Host<Module> host;
    Module& m = host.M();
    m.SetBandCount(3);
    YXMLItem tree;
    YXMLStore save{YXMLStore::kWriting, &tree};
    ASSERT_TRUE(m.GetStateStore().StoreLock(save));
    EXPECT_NE(tree.FindAttribute(YHashedString("Version")), nullptr);
    for (const char* name : {"band0", "band1", "band2"}) {
        const YXMLItem* band = tree.FindSubItem(Text(name));
        ASSERT_NE(band, nullptr) << name;
        EXPECT_EQ(band->FindAttribute(YHashedString("Version")), nullptr) << name;
        EXPECT_EQ(band->FindSubItem(Text("MultiParameters")), nullptr) << name;
        EXPECT_EQ(band->FindSubItem(Text("LFOs")), nullptr) << name;
    }
}

TEST(YMultibandModulesTests, BandsAreModulesOfTheirOwner) {
    ExpectBandItemsHoldOnlyTheirSettings<YSaturatorMB>();
    ExpectBandItemsHoldOnlyTheirSettings<YRatioMB>();

    // An owner that is itself a module, without the option: 24 dB bands.
    for (const bool module : {false, true}) {
        YTestHostAdapter adapter;
        auto* m = static_cast<YSaturatorMB*>(YSaturatorMB::Create(nullptr));
        if (module) m->GetOptions().kindFlags1 |= YPluginOptions::Kind1::kModule;
        ASSERT_TRUE(adapter.Start(m, 48000, 2, 2, 256));
        for (int32_t b = 0; b < YSaturatorMB::kBands; ++b)
            EXPECT_EQ(
                static_cast<YSaturator&>(*m->GetBandPlugin(b)).Parameters().InputGain().Member().GetMax(),
                module ? 24.0 : 48.0)
                << b << (module ? " module" : "");
    }
}

// A crossover switch from the host arrives on the audio thread, which leaves
// it for the next block; on a stopped transport's silence the module sleeps
// and still carries it out, with its latency, and then sleeps again.
TEST(YMultibandModulesTests, ACrossoverSwitchOnSilenceTakesEffectWhileTheModuleSleeps) {
    YTestHostAdapter host;
    auto* m = static_cast<YSaturatorMB*>(YSaturatorMB::Create(nullptr));
    ASSERT_TRUE(host.Start(m, 48000, 2, 2, 256));
    host.Process(256);
    YPendingEventQueue::Global().ExecuteAll();
    host.Process(256);
    ASSERT_TRUE(m->GetSleepTracker().IsAsleep());
    ASSERT_EQ(m->GetCrossoverMode(), YAudioPluginMB::kAnalog);
    for (const int32_t type : {YAudioPluginMB::kLinearPhase, YAudioPluginMB::kAnalog}) {
        {
            YRealtimeEventScope audioThread;
            // As a host's value arrives: at the start of its block.
            YChoiceParameter& crossover = m->Parameters().CrossoverType();
            m->SetParameterFromHost(0, m->GetHostTable().GetParameterIndex(&crossover),
                                    (type + 0.5) / crossover.GetStepCount());
            host.Process(256);
        }
        // The UI tick builds the crossover that the block asked for.
        YPendingEventQueue::Global().ExecuteAll();
        host.Process(256);
        EXPECT_EQ(m->GetCrossoverMode(), type);
        EXPECT_EQ(m->GetProcessingLatency() > 0, type == YAudioPluginMB::kLinearPhase) << type;
        EXPECT_TRUE(m->GetSleepTracker().IsAsleep()) << type;
    }
}

// A band that passes no MIDI on to children of its own.
class DeafBand : public YAudioPlugin {
public:
    explicit DeafBand(const YModuleDescription* description) : YAudioPlugin(description) {
        options.childOptions &= uint8_t(~YPluginOptions::Children::kReceiveMIDI);
    }
};

class DeafBandsMB : public YCompanionMB<DeafBand> {
public:
    DeafBandsMB() : YCompanionMB(nullptr) { CreateCompanionBands(nullptr); }
};

// The owner passes its MIDI on to its bands exactly when its first band
// passes MIDI on: attached bands join its MIDI receivers or not.
TEST(YMultibandModulesTests, TheOwnerPassesMIDIOnAsItsFirstBandDoes) {
    struct Case {
        const char* name;
        YAudioPluginMB* module;
        bool passes;
    };
    for (const Case& c : {Case{"saturator", new YSaturatorMB, true}, Case{"ratio", new YRatioMB, true},
                          Case{"deaf bands", new DeafBandsMB, false}}) {
        YTestHostAdapter adapter;
        const bool own = c.module->GetOptions().childOptions & YPluginOptions::Children::kReceiveMIDI;
        EXPECT_EQ(own, c.passes) << c.name;
        ASSERT_TRUE(adapter.Start(c.module, 48000, 2, 2, 256)) << c.name;
        EXPECT_EQ(c.module->GetChildren().GetMIDIReceivers().size(), c.passes ? 6u : 0u) << c.name;
    }
}

TEST(YMultibandModulesTests, RatioBandsTakeTheSideChain) {
    YCompanionTestHost::Host<YRatioMB> host;
    EXPECT_EQ(host.M().GetConfiguration().inputBusCount, 2);
    EXPECT_EQ(host.M().GetBandPluginCount(), 6);
}

} // namespace

namespace YMultibandModulesSerialTests {

// Every serial band of the ratio module mixes in the module's side-chain,
// so the last band's output is the side-chain, not silence or stale scratch.
TEST(YMultibandModulesTests, SerialBandsHearTheModuleSideChain) {
    YCompanionTestHost::Host<YRatioMB> host;
    YRatioMB& m = host.M();
    m.SetBandCount(2);
    YCompanionTestHost::Choose(m.Parameters().CrossoverType(), YAudioPluginMB::kSerial);
    for (int32_t b = 0; b < 2; ++b) {
        auto& band = static_cast<YRatio&>(*m.GetBandPlugin(b));
        YCompanionTestHost::Set(band.ratio, 1.0);
        YCompanionTestHost::Choose(band.mode, 1);
    }
    host.SetUp();
    for (int32_t c = 0; c < 2; ++c) {
        std::fill_n(host.In(c).begin(), 64, 0.5f);
        std::fill_n(host.SideChain(c).begin(), 64, 0.25f);
    }
    host.Process(64);
    host.Process(64);
    EXPECT_NEAR(host.Out(0)[63], 0.25f, 1e-6);
    EXPECT_NEAR(host.Out(1)[63], 0.25f, 1e-6);
}

} // namespace YMultibandModulesSerialTests
