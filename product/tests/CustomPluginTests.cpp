#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "io/module/YWarningBox.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "modules/companions/YRatio.h"
#include "modules/companions/YSaturator.h"
#include "modules/companions/YSaturatorMB.h"
#include "modules/companions/YUtility.h"
#include "modules/dynamics/YZestraComp.h"
#include "parameters/YValue.h"
#include "plugin/core/YAutomationGroupOptions.h"
#include "plugin/midi/YMultiParameterPlugin.h"
#include "plugin/midi/YParameterLink.h"
#include "plugin/modulators/YLFO.h"
#include "plugin/modulators/YModulatorPlugin.h"
#include "plugin/modulators/YModulatorShape.h"
#include "product/CustomPlugin.h"
#include "product/YProductDescriptions.h"
#include "testing/YTestHostAdapter.h"

namespace {

std::vector<std::string> warnings;
void CaptureWarning(const YString& text) {
    warnings.push_back(text.ToUtf8());
}

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

// A started product on its own test host; warnings are collected. describe,
// when given, changes the first description before the product starts.
struct Product {
    explicit Product(const std::function<void(YXMLItem&)>& describe = {}, int32_t maxBlock = 512) {
        warnings.clear();
        const YWarningBoxHook previous = SetWarningBoxHook(&CaptureWarning);
        YPluginCreationInfo info;
        info.productName = Text("OstrelCompressor");
        info.category = Text("Dynamics");
        plugin = CreateCustomPlugin(info);
        if (describe) {
            describe(plugin->GetDescription().GetTree());
            // As the constructor reads the description it was built with.
            ReadAutomationGroupOptions(plugin->Context().automationGroups,
                                       plugin->GetDescription().GetTree());
        }
        started = host.Start(plugin, 48000, 2, 2, maxBlock);
        SetWarningBoxHook(previous);
    }
    YMultiParameter& Multi(int32_t number) { return *plugin->GetMultiParameters().Get(number - 1); }
    // A multiparameter moved as an edit moves it, its links applied.
    void Set(int32_t number, double v) {
        YMultiParameter& multi = Multi(number);
        multi.GetValueParameter().Member().SetValue(v);
        multi.GetValueParameter().SetCurrentValue(v);
        multi.Refresh();
        multi.ApplyToLinks(false, true);
    }
    YAutomatable& Row(const char* name) {
        const int32_t row = plugin->GetHostTable().LookupParameterName(Text(name));
        EXPECT_GE(row, 0) << name;
        return *plugin->GetHostTable().GetParameter(row);
    }
    // The modular engine's whole contents, the modulators among them.
    std::unique_ptr<YXMLItem> SaveContents() {
        auto contents = std::make_unique<YXMLItem>(Text("YXXXsettings"));
        YXMLStore store{YXMLStore::kWriting, contents.get()};
        EXPECT_TRUE(plugin->StoreContentsLock(store));
        return contents;
    }
    bool LoadContents(YXMLItem& contents) {
        YXMLStore store{0, &contents};
        return plugin->StoreContentsLock(store);
    }
    // The product's state as StoreLock writes it.
    std::unique_ptr<YXMLItem> Save() {
        auto state = std::make_unique<YXMLItem>(Text("State"));
        YXMLStore store{YXMLStore::kWriting, state.get()};
        EXPECT_TRUE(plugin->GetStateStore().StoreLock(store));
        return state;
    }
    bool Load(YXMLItem& state) {
        YXMLStore store{0, &state};
        return plugin->GetStateStore().StoreLock(store);
    }

    YTestHostAdapter host;
    CustomPlugin* plugin = nullptr;
    bool started = false;
};

void SetOption(YXMLItem& description, const char* name, const char* text) {
    YVariant value;
    value.SetText(Text(text));
    description.SetAttribute(YHashedString().Assign(Text(name)), value);
}

std::vector<uint8_t> YBXBytes(const YXMLItem& item) {
    YMemoryStream stream;
    YXMLDocument::Save(item, stream, false);
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

std::vector<uint8_t> XMLBytes(const YXMLItem& item) {
    YMemoryStream stream;
    YXMLDocument::WriteXMLText(item, stream, false, false);
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

} // namespace

// A new instance loads its chain without making a parameter it deletes
// again: each module builds its table in its own load, and no link owner
// makes link ranges or waveform parameters that the chain does not offer.
// Every automatable object counts once when made and once when deleted.
TEST(CustomPluginTests, ANewInstanceDeletesNoParameterItMade) {
    // The first instance of a process also makes texts that the process keeps.
    Product first;
    ASSERT_TRUE(first.started);
    const uint64_t before = YAutomatable::GetLifetimeCount();
    auto second = std::make_unique<Product>();
    ASSERT_TRUE(second->started);
    const uint64_t made = YAutomatable::GetLifetimeCount() - before;
    second.reset();
    const uint64_t deleted = YAutomatable::GetLifetimeCount() - before - made;
    EXPECT_EQ(made, deleted) << (made - deleted) / 2 << " made and deleted again";
}

TEST(CustomPluginTests, InitialisationBuildsTheChainAndResolvesEveryLink) {
    Product p;
    ASSERT_TRUE(p.started);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(p.plugin->Context().replacementLog.ToUtf8(), "");
    EXPECT_EQ(p.plugin->GetStateStore().GetErrorReport().ToUtf8(), "");

    // The chain in processing order, each made by the catalogue's real module.
    ASSERT_EQ(p.plugin->GetProcessorCount(), 5);
    const char* names[] = {"Utility 2", "ZestraComp 1", "Ratio 1", "SaturatorMB 1", "Utility 1"};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(p.plugin->GetProcessor(i)->name.ToUtf8(), names[i]);
    EXPECT_NE(dynamic_cast<YUtility*>(p.plugin->GetProcessor(0)->plugin.get()), nullptr);
    EXPECT_NE(dynamic_cast<YZestraComp*>(p.plugin->GetProcessor(1)->plugin.get()), nullptr);
    EXPECT_NE(dynamic_cast<YRatio*>(p.plugin->GetProcessor(2)->plugin.get()), nullptr);
    EXPECT_NE(dynamic_cast<YSaturatorMB*>(p.plugin->GetProcessor(3)->plugin.get()), nullptr);
    EXPECT_NE(dynamic_cast<YUtility*>(p.plugin->GetProcessor(4)->plugin.get()), nullptr);
    // The saturator has multiparameters and modulators of its own; the
    // dynamics module makes no modulators in the product.
    auto& mb = static_cast<YSaturatorMB&>(*p.plugin->GetProcessor(3)->plugin);
    EXPECT_EQ(mb.GetMultiParameters().GetCount(), 32);
    EXPECT_EQ(mb.GetModulatorCount(), 4);
    EXPECT_EQ(static_cast<YZestraComp&>(*p.plugin->GetProcessor(1)->plugin).GetModulatorCount(), 0);

    // Twelve multiparameters; every link found its target.
    const char* multiNames[] = {"Gain in", "Gain out", "Saturation",   "Recovery", "Type",  "Auto-gain",
                                "Dry/Wet", "Trim",     "Linear Phase", "GR",       "Input", "Output"};
    ASSERT_EQ(p.plugin->GetMultiParameters().GetCount(), 12);
    for (int32_t n = 1; n <= 12; ++n) {
        YMultiParameter& multi = p.Multi(n);
        EXPECT_EQ(multi.Texts().GetName().ToUtf8(), multiNames[n - 1]);
        for (int32_t l = 0; l < multi.GetLinkCount(); ++l)
            EXPECT_NE(multi.GetParameterLink(l)->GetTarget(), nullptr)
                << multi.Texts().GetName().ToUtf8() << " link " << l;
    }
    EXPECT_GT(p.Multi(4).GetLinkCount(), 0);
    // So did every link of the modules' own multiparameters.
    for (int32_t i = 0; i < 5; ++i) {
        auto* module = dynamic_cast<YMultiParameterPlugin*>(p.plugin->GetProcessor(i)->plugin.get());
        if (!module) continue;
        YMultiParameterList& list = module->GetMultiParameters();
        for (int32_t m = 0; m < list.GetCount(); ++m)
            for (int32_t l = 0; l < list.Get(m)->GetLinkCount(); ++l)
                EXPECT_NE(list.Get(m)->GetParameterLink(l)->GetTarget(), nullptr)
                    << names[i] << " " << list.Get(m)->Texts().GetName().ToUtf8() << " link " << l;
    }

    // Hosts see the nine public multiparameters and nothing else.
    const YHostParameterTable& table = p.plugin->GetHostTable();
    ASSERT_EQ(table.GetHostParameterCount(), 9);
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(table.GetParameter(i), &p.Multi(i + 1).GetValueParameter()) << i;
    EXPECT_FALSE(p.plugin->GetBuiltIns().bypass.IsOn());
}

TEST(CustomPluginTests, BanksSetTheDynamicsModuleAsTheDescriptionSays) {
    Product p;
    ASSERT_TRUE(p.started);
    struct Case {
        int32_t multi;
        double value;
        const char* target;
        double expected;
    };
    // Bank 0 of "Recovery" is "Hold"; "Type" at its middle bank is "Model B".
    for (const Case& c : {Case{4, 0.0, "ZestraComp 1 - Follower 1 - Release min", 0.56234132519},
                          Case{4, 0.0, "ZestraComp 1 - Follower 1 - Release", 0.622332977288},
                          Case{4, 1.0, "ZestraComp 1 - Follower 1 - Release", 0.518004012822},
                          Case{5, 0.5, "ZestraComp 1 - Follower 1 - Attack", 0.234034731932},
                          Case{5, 1.0, "ZestraComp 1 - Follower 1 - Attack", 0.203054318487},
                          Case{1, 0.4, "ZestraComp 1 - General parameters - Input gain", 0.44}}) {
        p.Set(c.multi, c.value);
        EXPECT_NEAR(p.Row(c.target).GetNormalized(), c.expected, 1e-6) << c.target << " at " << c.value;
    }
}

// Links with Value and MaxValue run their targets from one to the other; a
// link loaded as a range around Value 0 would hold its target at 0.
TEST(CustomPluginTests, RangeLinksRunTheirTargetsFromValueToMaxValue) {
    Product p;
    ASSERT_TRUE(p.started);
    struct Case {
        int32_t multi;
        double value;
        const char* target;
        double expected;
    };
    for (const Case& c :
         {Case{3, 0.5, "SaturatorMB 1 - Dry/Wet", 0.5},
          Case{3, 1.0, "ZestraComp 1 - Input saturator - Dry/Wet", 0.036},
          Case{7, 0.25, "Ratio 1 - Ratio", 0.25}, Case{8, 0.75, "Utility 2 - Basic - Volume", 0.75}}) {
        p.Set(c.multi, c.value);
        EXPECT_NEAR(p.Row(c.target).GetNormalized(), c.expected, 1e-6) << c.target << " at " << c.value;
    }
    // The texts follow the target: Saturation at two values reads two texts.
    EXPECT_NE(p.Multi(3).GetValueText(0.25).ToUtf8(), p.Multi(3).GetValueText(0.75).ToUtf8());
}

// The description's band settings reach the multiband saturator's four
// bands under the short ids the product gives its modules, through the
// module's own "Drive" multiparameter too; its two unused bands keep the
// module defaults.
TEST(CustomPluginTests, TheSaturatorBandsTakeTheDescriptionsSettings) {
    Product p;
    ASSERT_TRUE(p.started);
    auto& mb = dynamic_cast<YSaturatorMB&>(*p.plugin->FindModule(Text("SaturatorMB 1")).plugin);
    ASSERT_EQ(mb.GetBandCount(), 4);
    for (int32_t b = 0; b < YSaturatorMB::kBands; ++b) {
        auto& band = dynamic_cast<YSaturator&>(*mb.GetBandPlugin(b));
        const bool used = b < 4;
        EXPECT_NEAR(band.Parameters().InputGain().GetValue(), used ? -23.424 : 0.0, 1e-9) << b;
        EXPECT_NEAR(band.Parameters().OutputGain().GetValue(), used ? 23.424 : 0.0, 1e-9) << b;
        // The used bands' mixes are their modulators', in the window below full wet.
        if (used) {
            EXPECT_GE(band.Parameters().DryWet().GetValue(), 0.75) << b;
            EXPECT_LE(band.Parameters().DryWet().GetValue(), 1.0) << b;
        } else {
            EXPECT_EQ(band.Parameters().DryWet().GetValue(), 1.0) << b;
        }
        EXPECT_EQ(band.Parameters().Clip().IsOn(), !used) << b;
        // The harmonics gain is a key of its own, which the input gain's value does not reach.
        EXPECT_EQ(band.Parameters().HarmonicsGain().GetValue(), 0.0) << b;
        EXPECT_EQ(band.Parameters().InputGain().GetShortName(), "Gain");
        EXPECT_EQ(band.Parameters().HarmonicsGain().GetShortName(), "HGain");
    }
}

// The multiband saturator's own multiparameters, which the product's
// "Gain out", "Saturation" and "Linear Phase" drive.
TEST(CustomPluginTests, TheProductReachesTheSaturatorThroughItsOwnMultiparameters) {
    Product p;
    ASSERT_TRUE(p.started);
    auto& mb = dynamic_cast<YSaturatorMB&>(*p.plugin->FindModule(Text("SaturatorMB 1")).plugin);
    struct Named {
        int32_t number;
        const char* name;
    };
    for (const Named& n :
         {Named{1, "Input gain"}, Named{2, "Output gain"}, Named{3, "Drive"}, Named{4, "Dry/wet"},
          Named{5, "Tube"}, Named{6, "Mode"}, Named{7, "Amount"}, Named{8, "Speed"},
          Named{9, "Slope (dB/oct)"}, Named{26, "Linear-phase"}, Named{27, "Focus"}})
        EXPECT_EQ(mb.GetMultiParameters().Get(n.number - 1)->Texts().GetName().ToUtf8(), n.name) << n.number;
    EXPECT_EQ(p.Multi(2).GetParameterLink(0)->GetTarget(),
              &mb.GetMultiParameters().Get(1)->GetValueParameter());

    // "Gain out" runs the module's output gain over its whole range.
    for (const auto& [value, decibels] :
         {std::pair{0.0, -24.0}, std::pair{0.495, -0.24}, std::pair{1.0, 24.0}}) {
        p.Set(2, value);
        EXPECT_NEAR(mb.Parameters().OutputGain().GetValue(), decibels, 1e-6) << value;
    }
    p.Set(3, 0.25);
    EXPECT_NEAR(mb.Parameters().DryWet().GetValue(), 0.25, 1e-9);
    for (const auto& [on, type] : {std::pair{1.0, int32_t(YAudioPluginMB::kLinearPhase)},
                                   std::pair{0.0, int32_t(YAudioPluginMB::kAnalog)}}) {
        p.Set(9, on);
        EXPECT_EQ(mb.Parameters().CrossoverType().GetIndex(), type) << on;
    }
}

// The saturator's four modulators move each used band's mix within the
// window below full wet while audio runs, each band its own way.
TEST(CustomPluginTests, TheSaturatorsModulatorsMoveTheBandMixes) {
    Product p;
    ASSERT_TRUE(p.started);
    auto& mb = dynamic_cast<YSaturatorMB&>(*p.plugin->FindModule(Text("SaturatorMB 1")).plugin);
    double lowest[4] = {1, 1, 1, 1}, highest[4] = {0, 0, 0, 0};
    std::vector<double> trace[4];
    // Ten seconds.
    for (int32_t block = 0; block < 940; ++block) {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < 512; ++i)
                p.host.Input(c)[size_t(i)] = 0.1f * std::sin(0.0628f * float(block * 512 + i));
        p.host.Process(512);
        for (int32_t b = 0; b < 4; ++b) {
            const double mix =
                dynamic_cast<YSaturator&>(*mb.GetBandPlugin(b)).Parameters().DryWet().GetValue();
            lowest[b] = std::min(lowest[b], mix);
            highest[b] = std::max(highest[b], mix);
            trace[b].push_back(mix);
        }
    }
    for (int32_t b = 0; b < 4; ++b) {
        EXPECT_GE(lowest[b], 0.75 - 1e-9) << b;
        EXPECT_LE(highest[b], 1.0 + 1e-9) << b;
        EXPECT_GT(highest[b] - lowest[b], 0.05) << b;
    }
    for (int32_t b = 1; b < 4; ++b) EXPECT_NE(trace[b], trace[0]) << b;
    EXPECT_EQ(dynamic_cast<YSaturator&>(*mb.GetBandPlugin(4)).Parameters().DryWet().GetValue(), 1.0);
}

// A host chunk that a build saved whose multiband saturator had neither
// multiparameters nor modulators of its own, after "Gain out" -3, "Saturation"
// 60 % and "Linear Phase" on: it loads, its values reach the saturator
// through the saturator's multiparameters, and the saturator keeps its
// modulators.
TEST(CustomPluginTests, AChunkOfAnEarlierBuildLoadsAndReachesTheSaturator) {
    static const uint8_t chunk[] = {
        0x78, 0xda, 0x63, 0x88, 0x74, 0x8a, 0x88, 0xf0, 0x2f, 0x2e, 0x29, 0x4a, 0xcd, 0x71, 0xce, 0xcf, 0x2d,
        0x28, 0x4a, 0x2d, 0x2e, 0xce, 0x2f, 0x2a, 0x4e, 0x2d, 0x29, 0xc9, 0xcc, 0x4b, 0x2f, 0x66, 0x70, 0x74,
        0x4d, 0xc9, 0x2c, 0xc9, 0x2f, 0x0a, 0xce, 0xac, 0x4a, 0x35, 0x62, 0x28, 0x36, 0xb4, 0x30, 0x30, 0xd0,
        0x31, 0xb6, 0x30, 0x60, 0x70, 0x0c, 0x00, 0xaa, 0x4b, 0x2d, 0xf1, 0x4b, 0xcc, 0x4d, 0x75, 0x64, 0x28,
        0xf6, 0xf4, 0xf3, 0x0c, 0x41, 0x16, 0x72, 0x82, 0x0a, 0x45, 0x24, 0x32, 0x84, 0x55, 0x19, 0x32, 0x30,
        0x30, 0x54, 0xdc, 0x9a, 0x6d, 0x2a, 0xcc, 0x92, 0x77, 0x6b, 0x79, 0xe3, 0x41, 0xe3, 0x6a, 0x36, 0x36,
        0xe6, 0xe4, 0xe4, 0xc7, 0xc7, 0xbf, 0x5d, 0x55, 0x7a, 0x7d, 0x47, 0x3e, 0x2c, 0x97, 0xf1, 0x53, 0xe0,
        0xc1, 0xaf, 0x47, 0x59, 0xb7, 0xc5, 0x5c, 0xbf, 0xef, 0x7c, 0xd4, 0xfe, 0x40, 0x26, 0x43, 0xdb, 0x69,
        0x91, 0x2e, 0xfd, 0x88, 0x24, 0xb2, 0xb5, 0xd6, 0x01, 0x00, 0x63, 0xc7, 0x52, 0x97,
    };
    Product p;
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.host.LoadSettingsChunk(chunk, int64_t(sizeof(chunk))));
    EXPECT_EQ(p.plugin->Context().replacementLog.ToUtf8(), "");
    EXPECT_EQ(p.Multi(2).GetValueParameter().GetText().ToUtf8(), "-3.00");
    EXPECT_EQ(p.Multi(3).GetValueParameter().GetText().ToUtf8(), "60.0%");
    EXPECT_EQ(p.Multi(9).GetValueParameter().GetText().ToUtf8(), "Linear-phase");
    auto& mb = dynamic_cast<YSaturatorMB&>(*p.plugin->FindModule(Text("SaturatorMB 1")).plugin);
    EXPECT_NEAR(mb.Parameters().DryWet().GetValue(), 0.6, 1e-6);
    EXPECT_EQ(mb.Parameters().CrossoverType().GetIndex(), YAudioPluginMB::kLinearPhase);
    for (int32_t m = 0; m < YSaturatorMB::kModulators; ++m)
        EXPECT_TRUE(mb.GetModulator(m)->IsSwitchedOn()) << m;
}

// The dynamics module's own multiparameters, through which the product's
// "Gain in" and "Saturation" reach it: the input gain over 48 dB, and both
// saturators' mix with an output gain that falls as the mix rises.
TEST(CustomPluginTests, TheProductReachesTheDynamicsModuleThroughItsOwnMultiparameters) {
    Product p;
    ASSERT_TRUE(p.started);
    auto& dynamics = dynamic_cast<YZestraComp&>(*p.plugin->FindModule(Text("ZestraComp 1")).plugin);
    const char* names[] = {"Gain In",    "Gain Out", "Dry/wet",        "Compression",
                           "Saturation", "Type",     "*Post-sat gain", "*Final gain"};
    ASSERT_EQ(dynamics.GetMultiParameters().GetCount(), 8);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(dynamics.GetMultiParameters().Get(i)->Texts().GetName().ToUtf8(), names[i]) << i;
    ASSERT_EQ(p.Multi(1).GetLinkCount(), 1);
    EXPECT_EQ(p.Multi(1).GetParameterLink(0)->GetTarget(),
              &dynamics.GetMultiParameters().Get(0)->GetValueParameter());
    ASSERT_EQ(p.Multi(3).GetLinkCount(), 2);
    EXPECT_EQ(p.Multi(3).GetParameterLink(1)->GetTarget(),
              &dynamics.GetMultiParameters().Get(4)->GetValueParameter());

    DynamicsEngineParameters& d = dynamics.Parameters();
    for (const auto& [value, decibels] :
         {std::pair{0.0, -24.0}, std::pair{0.4, -4.8}, std::pair{1.0, 24.0}}) {
        p.Set(1, value);
        EXPECT_NEAR(d.gainIn.GetValue(), decibels, 1e-6) << value;
    }
    struct Case {
        double saturation, mix, inputSaturatorGain, outputSaturatorGain;
    };
    for (const Case& c : {Case{0.0, 0.0, 0.0, 0.0}, Case{0.5, 0.018, -0.162, -0.143984659923},
                          Case{1.0, 0.036, -0.324, -0.287969319846}}) {
        p.Set(3, c.saturation);
        for (int32_t s = 0; s < 2; ++s)
            EXPECT_NEAR(d.saturatorParameters[size_t(s)].dryWet.GetValue(), c.mix, 1e-9) << c.saturation;
        EXPECT_NEAR(d.saturatorParameters[0].gainOut.GetValue(), c.inputSaturatorGain, 1e-9) << c.saturation;
        EXPECT_NEAR(d.saturatorParameters[1].gainOut.GetValue(), c.outputSaturatorGain, 1e-9) << c.saturation;
    }
}

// A host chunk that a build saved whose dynamics module had no
// multiparameters of its own, after "Gain in" 70 %, "Saturation" 50 % and
// "Type" "Model C": it loads with the same values, which now reach the
// module through its multiparameters; the saturators' output gains follow
// their halved mix.
TEST(CustomPluginTests, AChunkOfAnEarlierBuildLoadsAndReachesTheDynamicsModule) {
    static const uint8_t chunk[] = {
        0x78, 0xda, 0x63, 0x88, 0x74, 0x8a, 0x88, 0xf0, 0x2f, 0x2e, 0x29, 0x4a, 0xcd, 0x71, 0xce, 0xcf, 0x2d,
        0x28, 0x4a, 0x2d, 0x2e, 0xce, 0x2f, 0x2a, 0x4e, 0x2d, 0x29, 0xc9, 0xcc, 0x4b, 0x2f, 0x66, 0x70, 0x74,
        0x4d, 0xc9, 0x2c, 0xc9, 0x2f, 0x0a, 0xce, 0xac, 0x4a, 0x35, 0x62, 0x28, 0x36, 0xb4, 0x30, 0x30, 0xd0,
        0x31, 0xb6, 0x30, 0x60, 0x70, 0x0c, 0x00, 0xaa, 0x4b, 0x2d, 0xf1, 0x4b, 0xcc, 0x4d, 0x75, 0x64, 0x28,
        0xf6, 0xf4, 0xf3, 0x0c, 0x41, 0x16, 0x72, 0x82, 0x0a, 0x45, 0x24, 0x32, 0x84, 0x55, 0x19, 0x31, 0x30,
        0x30, 0x54, 0xdc, 0xf2, 0xf6, 0x66, 0x6e, 0x4c, 0xff, 0xf6, 0x5a, 0x48, 0xee, 0x9d, 0x50, 0x64, 0xf9,
        0xfd, 0x79, 0x8c, 0x3c, 0x72, 0x37, 0xc2, 0xbb, 0xd7, 0x14, 0xd7, 0x47, 0x6c, 0x65, 0x3d, 0xf5, 0x9f,
        0x61, 0xa9, 0xa4, 0xc4, 0x3a, 0x7d, 0xbd, 0x0d, 0x4f, 0x77, 0xfd, 0x93, 0x73, 0x96, 0x61, 0x28, 0xf8,
        0x27, 0x3c, 0x43, 0x3f, 0x22, 0x89, 0x7c, 0xbd, 0x75, 0x00, 0x34, 0x43, 0x4f, 0x0f,
    };
    Product p;
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.host.LoadSettingsChunk(chunk, int64_t(sizeof(chunk))));
    EXPECT_EQ(p.plugin->Context().replacementLog.ToUtf8(), "");
    EXPECT_NEAR(p.Multi(1).GetValueParameter().GetValue(), 0.7, 1e-12);
    EXPECT_NEAR(p.Multi(3).GetValueParameter().GetValue(), 0.5, 1e-12);
    EXPECT_NEAR(p.Multi(5).GetValueParameter().GetValue(), 1.0, 1e-12);
    auto& dynamics = dynamic_cast<YZestraComp&>(*p.plugin->FindModule(Text("ZestraComp 1")).plugin);
    DynamicsEngineParameters& d = dynamics.Parameters();
    // What the earlier build made of the chunk.
    EXPECT_NEAR(d.gainIn.GetValue(), 9.6, 1e-6);
    EXPECT_NEAR(p.Row("ZestraComp 1 - Follower 1 - Attack").GetNormalized(), 0.203054318487, 1e-9);
    for (int32_t s = 0; s < 2; ++s) {
        EXPECT_NEAR(d.saturatorParameters[size_t(s)].dryWet.GetValue(), 0.018, 1e-9) << s;
        EXPECT_EQ(d.saturatorParameters[size_t(s)].mode.GetIndex(), 2) << s;
    }
    // Held at -0.324 dB and -0.288 dB before.
    EXPECT_NEAR(d.saturatorParameters[0].gainOut.GetValue(), -0.162, 1e-9);
    EXPECT_NEAR(d.saturatorParameters[1].gainOut.GetValue(), -0.143984659923, 1e-9);
}

TEST(CustomPluginTests, EmbeddedDescriptionsReadToTheirEnds) {
    struct Case {
        const uint8_t* bytes;
        size_t size;
        const char* root;
    };
    for (const Case& c : {Case{kProductDescription, kProductDescriptionSize, "plugin"},
                          Case{kProductChain, kProductChainSize, "YXXXsettings"}}) {
        ASSERT_GT(c.size, 2u);
        // A zlib stream at the highest compression.
        EXPECT_EQ(c.bytes[0], 0x78);
        EXPECT_EQ(c.bytes[1], 0xDA);
        YMemoryStream stream;
        stream.AttachExternal(const_cast<uint8_t*>(c.bytes), int64_t(c.size));
        YXMLItem tree;
        YXMLDocument::LoadStrict(tree, stream);
        EXPECT_EQ(tree.GetName().ToUtf8(), c.root);
    }
    // The first description holds every value as text, numbers included.
    YMemoryStream stream;
    stream.AttachExternal(const_cast<uint8_t*>(kProductDescription), int64_t(kProductDescriptionSize));
    YXMLItem first;
    YXMLDocument::LoadStrict(first, stream);
    const YXMLAttribute* multi = first.FindAttribute(YHashedString("multi"));
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->GetValue().GetType(), YVariant::kText);
    EXPECT_EQ(first.GetValue().GetString().ToUtf8(), "input output saturation recovery type agc drywet trim");
}

TEST(CustomPluginTests, OversamplingChoicesFollowTheLargestFactor) {
    struct Case {
        int32_t factor;
        int32_t limit;
    };
    for (const Case& c : {Case{16, 4}, Case{31, 4}, Case{8, 3}, Case{6, 2}, Case{4, 2}, Case{3, 1},
                          Case{2, 1}, Case{1, 0}, Case{0, 0}, Case{-8, 0}})
        EXPECT_EQ(YPluginDescription::OversamplingChoiceLimit(c.factor), c.limit) << c.factor;
}

// The editor's oversampling switch edits the description's choice as a
// value member: its range is the description's, and what it sets is what
// the state keeps.
TEST(CustomPluginTests, TheOversamplingChoiceIsAValueOverTheDescriptionsRange) {
    struct Case {
        const char* maximum;
        int32_t limit;
    };
    for (const Case& c : {Case{nullptr, 3}, Case{"16", 4}, Case{"6", 2}, Case{"1", 0}}) {
        Product p([&](YXMLItem& d) {
            if (c.maximum)
                SetOption(d, "maxoversampling", c.maximum);
            else
                d.RemoveAttribute(YHashedString("maxoversampling"));
        });
        ASSERT_TRUE(p.started);
        YIntValue& choice = p.plugin->GetDescription().oversamplingChoice;
        const std::string what = c.maximum ? c.maximum : "absent";
        EXPECT_EQ(choice.GetMin(), 0) << what;
        EXPECT_EQ(choice.GetMax(), c.limit) << what;
        EXPECT_EQ(choice.GetStepCount(), c.limit + 1) << what;
        EXPECT_EQ(choice.GetInc(), 1) << what;
        EXPECT_EQ(choice.GetMaxInc(), 10) << what;
        EXPECT_TRUE(choice.IsDefault()) << what;
        choice.SetNormalized(1.0);
        EXPECT_EQ(choice.GetValue(), c.limit) << what;
        const YXMLAttribute* stored = p.Save()->FindAttribute(YHashedString("Oversampling"));
        EXPECT_EQ(stored ? stored->GetValue().GetInt() : 0, c.limit) << what;
        // The settings menu's view of the same choice.
        EXPECT_EQ(p.plugin->GetMaxOversamplingPower(), c.limit) << what;
        p.plugin->SetOversamplingPower(0);
        EXPECT_EQ(p.plugin->GetOversamplingPower(), 0) << what;
        p.plugin->SetOversamplingPower(c.limit + 5);
        EXPECT_EQ(p.plugin->GetOversamplingPower(), c.limit) << what;
    }
}

// The description's automation groups decide what the product and its
// modules offer: the parts of the product's modulator shapes and whether
// their points are listed, and the dynamics module's follower curves as
// targets. The product's own description leaves them all out. The
// saturator's modulators keep what a module offers by itself.
TEST(CustomPluginTests, TheAutomationGroupsDecideWhatTheProductAndItsModulesOffer) {
    struct Case {
        std::vector<const char*> on;
        bool stepSequencer, listPoints;
        int32_t followerTargets;
    };
    const Case cases[] = {
        {{}, false, false, 0},
        {{"OscAutomateStepSequencer", "ModulatorAutomateShape", "ZestraCompAutomateFollowerEq",
          "ZestraCompAutomateFollowerTransform"},
         true,
         true,
         12},
        {{"ZestraCompAutomateFollowerTransform"}, false, false, 8},
    };
    for (const Case& c : cases) {
        Product p([&](YXMLItem& d) {
            for (const char* name : c.on) SetOption(d, name, "1");
        });
        ASSERT_TRUE(p.started);
        const std::string what = std::to_string(c.on.size()) + " on";
        auto* saturator = dynamic_cast<YSaturatorMB*>(p.plugin->GetProcessor(3)->plugin.get());
        auto* engine = dynamic_cast<YZestraComp*>(p.plugin->GetProcessor(1)->plugin.get());
        ASSERT_TRUE(saturator && engine) << what;
        ASSERT_GT(p.plugin->GetModulatorCount(), 0) << what;
        const YModulatorShape& shape = *p.plugin->GetModulator(0)->GetSettings().oscillator.shape;
        EXPECT_EQ(shape.features.stepSequencer, c.stepSequencer) << what;
        EXPECT_FALSE(shape.features.customShape) << what;
        EXPECT_EQ((shape.options & YModulatorShape::kListCurvePoints) != 0, c.listPoints) << what;
        ASSERT_GT(saturator->GetModulatorCount(), 0) << what;
        EXPECT_TRUE(saturator->GetModulator(0)->GetSettings().oscillator.shape->features.customShape) << what;
        EXPECT_EQ(engine->CurveTargets().GetTargetCount(), c.followerTargets) << what;
    }
}

TEST(CustomPluginTests, AFreshStateHoldsNamesSizeAndIdenticalSnapshots) {
    Product p;
    ASSERT_TRUE(p.started);
    std::unique_ptr<YXMLItem> saved = p.Save();
    YXMLItem& state = *saved;
    for (const char* absent : {"Bypass", "Oversampling", "AB", "PresetFolderA", "PresetFolderB"})
        EXPECT_EQ(state.FindAttribute(YHashedString().Assign(Text(absent))), nullptr) << absent;
    EXPECT_EQ(state.GetAttributeText(YHashedString("PresetNameA"), YString()).ToUtf8(), "INIT");
    EXPECT_EQ(state.GetAttributeText(YHashedString("PresetNameB"), YString()).ToUtf8(), "INIT");
    EXPECT_NE(state.FindAttribute(YHashedString("EditorSize2")), nullptr);
    const YXMLItem* a = state.FindSubItem(Text("a"));
    const YXMLItem* b = state.FindSubItem(Text("b"));
    ASSERT_TRUE(a && b);
    double va[9] = {}, vb[9] = {};
    EXPECT_EQ(YXMLBinaryValue::ReadBytes(*a, va, sizeof va, true, 0), int64_t(sizeof va));
    EXPECT_EQ(YXMLBinaryValue::ReadBytes(*b, vb, sizeof vb, true, 0), int64_t(sizeof vb));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(va[i], vb[i]) << i;
    EXPECT_DOUBLE_EQ(va[0], 0.4);
}

TEST(CustomPluginTests, TheStateRoundTripsExactlyAsXMLAndYBX) {
    Product first;
    ASSERT_TRUE(first.started);
    // Move away from every default: values, slot B, oversampling, bypass.
    first.Set(1, 0.7);
    first.Set(7, 0.25);
    first.plugin->SelectSnapshot(1);
    first.Set(2, 0.125);
    std::unique_ptr<YXMLItem> changed = first.Save();
    YXMLItem& state = *changed;
    state.SetAttribute(YHashedString("Oversampling"), [] {
        YVariant v;
        v.SetInt(2);
        return v;
    }());
    ASSERT_TRUE(first.Load(state));
    std::unique_ptr<YXMLItem> saved = first.Save();

    Product second;
    ASSERT_TRUE(second.started);
    ASSERT_TRUE(second.Load(*saved));
    std::unique_ptr<YXMLItem> again = second.Save();
    EXPECT_EQ(YBXBytes(*again), YBXBytes(*saved));
    EXPECT_EQ(XMLBytes(*again), XMLBytes(*saved));
    EXPECT_EQ(second.plugin->GetDescription().activeSnapshot, 1);
    EXPECT_EQ(second.plugin->GetDescription().switchB.GetValue(), 1);
    EXPECT_EQ(second.plugin->GetDescription().switchA.GetValue(), 0);
    EXPECT_EQ(second.plugin->GetDescription().oversamplingChoice.GetValue(), 2);
    EXPECT_NEAR(second.Multi(2).GetValueParameter().GetNormalized(), 0.125, 1e-12);
}

TEST(CustomPluginTests, ValuesReadAreHeldToTheirRanges) {
    Product p;
    ASSERT_TRUE(p.started);
    std::unique_ptr<YXMLItem> saved = p.Save();
    YXMLItem& state = *saved;
    YVariant v;
    v.SetInt(99);
    state.SetAttribute(YHashedString("Oversampling"), v);
    v.SetText(Text("99999;-5"));
    state.SetAttribute(YHashedString("EditorSize2"), v);
    // Twenty values where the product keeps nine, the first not a number.
    double values[20];
    for (double& x : values) x = 0.75;
    values[0] = std::nan("");
    values[1] = 7.0;
    YXMLBinaryValue::Set(state.GetOrAddSubItem(Text("a")), values, sizeof values, true);
    ASSERT_TRUE(p.Load(state));
    YPluginDescription& d = p.plugin->GetDescription();
    EXPECT_EQ(d.oversamplingChoice.GetValue(), 4);
    EXPECT_EQ(p.plugin->GetEditorWidth(), CustomPlugin::kMaxEditorSize);
    EXPECT_EQ(p.plugin->GetEditorHeight(), 0) << "a negative height stores no size";
    ASSERT_EQ(d.snapshots[0].size(), 9u);
    EXPECT_DOUBLE_EQ(p.Multi(1).GetValueParameter().GetNormalized(), 0.4) << "default for a non-number";
    EXPECT_DOUBLE_EQ(p.Multi(2).GetValueParameter().GetNormalized(), 1.0);
    EXPECT_DOUBLE_EQ(p.Multi(3).GetValueParameter().GetNormalized(), 0.75);
}

TEST(CustomPluginTests, TheEditorsSizeIsKeptInTheState) {
    Product first;
    ASSERT_TRUE(first.started);
    YPluginEditorSource& editor = *first.plugin;
    EXPECT_EQ(editor.GetRememberedEditorSize().x, 1800);
    EXPECT_EQ(editor.GetRememberedEditorSize().y, 380);
    // What the editor's arrangement writes after a zoom.
    editor.SetRememberedEditorSize({900, 190});
    std::unique_ptr<YXMLItem> saved = first.Save();
    EXPECT_EQ(saved->GetAttributeText(YHashedString("EditorSize2"), YString()).ToUtf8(), "900,190");
    Product second;
    ASSERT_TRUE(second.started);
    ASSERT_TRUE(second.Load(*saved));
    EXPECT_EQ(second.plugin->GetRememberedEditorSize().x, 900);
    EXPECT_EQ(second.plugin->GetRememberedEditorSize().y, 190);
    EXPECT_TRUE(second.plugin->IsEditorResizable());
}

TEST(CustomPluginTests, AStateWithoutSnapshotsTakesTheDefaults) {
    Product p;
    ASSERT_TRUE(p.started);
    p.Set(3, 0.1);
    YXMLItem state(Text("State"));
    ASSERT_TRUE(p.Load(state));
    for (int32_t n = 1; n <= 9; ++n)
        EXPECT_DOUBLE_EQ(p.Multi(n).GetValueParameter().GetNormalized(),
                         p.Multi(n).GetValueParameter().GetDefaultNormalized())
            << n;
}

// "Recovery" (4) steps in twelfths of its range; its description's default,
// 0.08, plays as step 1 (1/11), which presets store and which a host that
// keeps stepped values on their steps sets. The instance holds it there:
// an untouched slot B, a save and a state without snapshots hold the same.
TEST(CustomPluginTests, AStepsDefaultIsHeldOnTheStepItPlaysInBothSlots) {
    constexpr double kStepOne = 1.0 / 11.0;
    enum class Start { kFresh, kSavedThenStepped, kLoadedWithoutB };
    for (const Start start : {Start::kFresh, Start::kSavedThenStepped, Start::kLoadedWithoutB}) {
        const int what = int(start);
        Product p;
        ASSERT_TRUE(p.started);
        YMultiValueParameter& recovery = p.Multi(4).GetValueParameter();
        ASSERT_EQ(p.Multi(4).Controls().GetStepCountParameter().GetValue(), 12);
        EXPECT_DOUBLE_EQ(recovery.GetValueNormalized(), kStepOne) << what;
        EXPECT_DOUBLE_EQ(recovery.GetDefaultNormalized(), kStepOne) << what;
        if (start == Start::kSavedThenStepped) {
            // A host saves a new instance, then sets the value on its step.
            p.Save();
            recovery.SetNormalizedChecked(kStepOne);
            recovery.SetNormalized(kStepOne);
        } else if (start == Start::kLoadedWithoutB) {
            std::unique_ptr<YXMLItem> saved = p.Save();
            saved->RemoveSubItems(Text("b"));
            ASSERT_TRUE(p.Load(*saved));
        }
        std::vector<double> a;
        for (int32_t n = 1; n <= 9; ++n) a.push_back(p.Multi(n).GetValueParameter().GetValueNormalized());
        p.plugin->SelectSnapshot(1);
        for (int32_t n = 1; n <= 9; ++n)
            EXPECT_EQ(p.Multi(n).GetValueParameter().GetValueNormalized(), a[size_t(n - 1)])
                << n << " start " << what;
        EXPECT_DOUBLE_EQ(recovery.GetValueNormalized(), kStepOne) << what;
        p.plugin->SelectSnapshot(0);
        EXPECT_DOUBLE_EQ(recovery.GetValueNormalized(), kStepOne) << what;
    }
}

TEST(CustomPluginTests, ADamagedChunkKeepsTheState) {
    Product p;
    ASSERT_TRUE(p.started);
    p.Set(7, 0.3);
    YMemoryStream chunk;
    ASSERT_TRUE(p.host.SaveSettingsChunk(chunk));
    const std::unique_ptr<YXMLItem> before = p.Save();
    std::vector<uint8_t> damaged(chunk.GetData(), chunk.GetData() + chunk.GetSize());
    for (size_t i = damaged.size() / 3; i < damaged.size(); i += 7) damaged[i] ^= 0x5A;
    EXPECT_FALSE(p.host.LoadSettingsChunk(damaged.data(), int64_t(damaged.size())));
    EXPECT_EQ(YBXBytes(*p.Save()), YBXBytes(*before));
    EXPECT_NEAR(p.Multi(7).GetValueParameter().GetNormalized(), 0.3, 1e-12);
}

TEST(CustomPluginTests, ADamagedSnapshotRefusesTheLoadAndKeepsTheState) {
    Product p;
    ASSERT_TRUE(p.started);
    p.Set(7, 0.3);
    p.plugin->SelectSnapshot(1);
    p.Set(2, 0.125);
    const std::unique_ptr<YXMLItem> before = p.Save();
    const std::vector<uint8_t> plain = YBXBytes(*before);
    for (const char* name : {"a", "b"}) {
        // The compressed bytes of the snapshot as the state holds them.
        YXMLItem& sub = *before->FindSubItem(Text(name));
        std::vector<double> values(9);
        ASSERT_EQ(YXMLBinaryValue::ReadBytes(sub, values.data(), 72, true, 0), 72);
        YMemoryStream deflated;
        {
            YZlibStream zlib;
            zlib.Init(&deflated, true, 100);
            zlib.Write(values.data(), 72);
            zlib.Finish();
        }
        const std::vector<uint8_t> stream(deflated.GetData(), deflated.GetData() + deflated.GetSize());
        const auto at = std::search(plain.begin(), plain.end(), stream.begin(), stream.end());
        size_t refused = 0;
        ASSERT_NE(at, plain.end()) << name;
        for (size_t i = 0; i < stream.size(); ++i) {
            const uint8_t bit = uint8_t(1u << (i % 8));
            // The YBX form: one bit flipped inside the stored stream.
            std::vector<uint8_t> document = plain;
            document[size_t(at - plain.begin()) + i] ^= bit;
            YMemoryStream input(document.data(), int64_t(document.size()));
            YXMLItem damaged;
            YXMLDocument::LoadStrict(damaged, input);
            refused += p.Load(damaged) ? 0 : 1;
            // The XML form: the same stream as base64 text.
            std::vector<uint8_t> bytes = stream;
            bytes[i] ^= bit;
            YMemoryStream source(bytes.data(), int64_t(bytes.size()));
            YXMLItem text;
            text.Assign(*before);
            YVariant v;
            v.SetText(Base64EncodeStream(source, true, true));
            text.FindSubItem(Text(name))->Value().Assign(v);
            refused += p.Load(text) ? 0 : 1;
            // Refused, or the flip lay in bits that inflate ignores (the last
            // block's padding): nothing may change either way.
            ASSERT_EQ(YBXBytes(*p.Save()), plain) << name << " byte " << i;
        }
        EXPECT_GE(refused, 2 * stream.size() - 4) << name;
    }
    EXPECT_EQ(p.plugin->GetDescription().activeSnapshot, 1);
    EXPECT_NEAR(p.Multi(2).GetValueParameter().GetNormalized(), 0.125, 1e-12);
    EXPECT_NEAR(p.Multi(7).GetValueParameter().GetNormalized(), 0.3, 1e-12);
}

TEST(CustomPluginTests, NonFiniteAndHugeInputLeavesFiniteOutputAndTheChainRecovers) {
    Product p;
    ASSERT_TRUE(p.started);
    const float bad[] = {std::nanf(""), INFINITY, -INFINITY, 1e30f, -1e30f, 1e-40f};
    for (float value : bad) {
        for (int32_t c = 0; c < 2; ++c) std::fill(p.host.Input(c).begin(), p.host.Input(c).end(), value);
        p.host.Process(512);
        for (int32_t c = 0; c < 2; ++c)
            for (float y : p.host.Output(c)) {
                ASSERT_TRUE(std::isfinite(y)) << value;
                ASSERT_LE(std::fabs(y), 100000.0f) << value;
            }
    }
    // A quiet sine afterwards comes out as a finite, non-silent signal.
    double energy = 0;
    for (int block = 0; block < 200; ++block) {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < 512; ++i)
                p.host.Input(c)[size_t(i)] = 0.1f * std::sin(0.03f * float(block * 512 + i));
        p.host.Process(512);
        if (block < 190) continue;
        for (int32_t c = 0; c < 2; ++c)
            for (float y : p.host.Output(c)) {
                ASSERT_TRUE(std::isfinite(y));
                energy += double(y) * y;
            }
    }
    EXPECT_GT(energy, 1e-3);
}

// Loud passages come out with less gain than quiet ones: the product compresses.
TEST(CustomPluginTests, LoudPassagesAreReducedAndQuietOnesAreNot) {
    auto gainAt = [](float amplitude) {
        Product p;
        EXPECT_TRUE(p.started);
        double in = 0, out = 0;
        for (int block = 0; block < 300; ++block) {
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < 512; ++i)
                    p.host.Input(c)[size_t(i)] = amplitude * std::sin(0.0628f * float(block * 512 + i));
            p.host.Process(512);
            if (block < 200) continue;
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < 512; ++i) {
                    in += double(p.host.Input(c)[size_t(i)]) * p.host.Input(c)[size_t(i)];
                    out += double(p.host.Output(c)[size_t(i)]) * p.host.Output(c)[size_t(i)];
                }
        }
        return 10.0 * std::log10(out / in);
    };
    const double quiet = gainAt(0.003f);
    const double loud = gainAt(0.9f);
    EXPECT_LT(loud, quiet - 6.0) << "quiet " << quiet << " dB, loud " << loud << " dB";
}

// The "GR" meter reads the dynamics module's gain-reduction meter, which the
// module's blocks move: a loud input shows far more reduction than a quiet
// one, on the module's meter and on the "GR" multiparameter.
TEST(CustomPluginTests, TheGainReductionMeterReadsTheDynamicsModule) {
    struct Reading {
        double meter, multi;
    };
    auto readingAt = [](float amplitude) {
        Product p;
        EXPECT_TRUE(p.started);
        // Meters move while a reader (an open editor) looks at them.
        p.plugin->GetChildren().AttachMeterReader();
        YMultiParameter& gr = p.Multi(10);
        EXPECT_EQ(gr.GetLinkCount(), 1);
        YAutomatable& meter = p.Row("ZestraComp 1 - Meters - Gain reduction");
        EXPECT_EQ(gr.GetLinkCount() > 0 ? gr.GetParameterLink(0)->GetTarget() : nullptr, &meter);
        for (int block = 0; block < 60; ++block) {
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < 512; ++i)
                    p.host.Input(c)[size_t(i)] = amplitude * std::sin(0.0628f * float(block * 512 + i));
            p.host.Process(512);
        }
        return Reading{meter.GetNormalized(), gr.GetValueParameter().GetValueNormalized()};
    };
    const Reading quiet = readingAt(0.003f), loud = readingAt(0.9f);
    EXPECT_LT(loud.meter, quiet.meter - 0.3) << "quiet " << quiet.meter << ", loud " << loud.meter;
    EXPECT_GT(quiet.multi, 0.9);
    EXPECT_LT(loud.multi, 0.3);
}

// The description's modulator exists, reaches the "GR" multiparameter and,
// following the input, moves it down while the signal is loud.
TEST(CustomPluginTests, TheModulatorFollowsTheInputAndMovesTheGainReductionMeter) {
    Product p;
    ASSERT_TRUE(p.started);
    ASSERT_EQ(p.plugin->GetModulatorCount(), 1);
    YLFO& lfo = *p.plugin->GetModulator(0);
    EXPECT_EQ(lfo.GetSettings().mode, YLFO::kEnvelope);
    EXPECT_EQ(lfo.GetSettings().follower.followerMode, YLFO::kLogarithmic);
    EXPECT_NEAR(lfo.GetSettings().follower.levelMin.GetValue(), -40.3960396039, 1e-9);
    EXPECT_TRUE(lfo.IsSwitchedOn());
    EXPECT_TRUE(p.plugin->AreModulatorsActive());
    EXPECT_EQ(p.plugin->GetModulatorAudioAbility(), 1) << "no side-chain bus";
    ASSERT_EQ(lfo.GetLinkCount(), 1);
    EXPECT_EQ(lfo.GetParameterLink(0)->GetTarget(), &p.Multi(10).GetValueParameter());
    EXPECT_EQ(p.plugin->GetModulationSources().Get(0), &lfo);

    p.plugin->GetChildren().AttachMeterReader();
    YMultiValueParameter& meter = p.Multi(10).GetValueParameter();
    auto play = [&](float amplitude, int32_t blocks) {
        for (int block = 0; block < blocks; ++block) {
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < 512; ++i)
                    p.host.Input(c)[size_t(i)] = amplitude * std::sin(0.0628f * float(block * 512 + i));
            p.host.Process(512);
        }
    };
    play(0.001f, 40);
    const double quiet = meter.GetValueNormalized();
    play(0.9f, 40);
    const double loud = meter.GetValueNormalized();
    EXPECT_GT(quiet, 0.9) << "a quiet input leaves the meter up";
    EXPECT_LT(loud, 0.3) << "a loud input pulls it down";
    EXPECT_LT(lfo.GetLastValue(), 1.0 + 1e-12);
    EXPECT_GT(lfo.GetLastValue(), 0.5);
}

// The meters and the modulator that moves only the "GR" meter wait while
// nothing reads the meters: they change no sample, and a reader that
// attaches later finds them moving again.
TEST(CustomPluginTests, TheMetersAndTheirModulatorWaitForAReaderAndChangeNoSample) {
    Product unread, read;
    ASSERT_TRUE(unread.started && read.started);
    read.plugin->GetChildren().AttachMeterReader();
    const YLFO& waiting = *unread.plugin->GetModulator(0);
    YMultiValueParameter& gr = unread.Multi(10).GetValueParameter();
    const double grBefore = gr.GetValueNormalized();
    const double modulatorBefore = waiting.GetLastValue();
    auto play = [](Product& p, int32_t from, int32_t blocks) {
        for (int block = from; block < from + blocks; ++block) {
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < 512; ++i)
                    p.host.Input(c)[size_t(i)] =
                        (block % 4 < 2 ? 0.9f : 0.01f) * std::sin(0.0628f * float(block * 512 + i));
            p.host.Process(512);
        }
    };
    float largest = 0;
    for (int32_t round = 0; round < 20; ++round) {
        play(unread, round * 2, 2);
        play(read, round * 2, 2);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < 512; ++i)
                largest = std::max(
                    largest, std::fabs(unread.host.Output(c)[size_t(i)] - read.host.Output(c)[size_t(i)]));
    }
    EXPECT_LT(largest, 1e-6f);
    EXPECT_FALSE(unread.plugin->HasRunningModulators());
    EXPECT_TRUE(read.plugin->HasRunningModulators());
    EXPECT_EQ(waiting.GetLastValue(), modulatorBefore) << "the modulator waited";
    EXPECT_EQ(gr.GetValueNormalized(), grBefore) << "the meter waited";
    EXPECT_NE(read.plugin->GetModulator(0)->GetLastValue(), modulatorBefore);

    unread.plugin->GetChildren().AttachMeterReader();
    play(unread, 40, 20);
    EXPECT_NE(waiting.GetLastValue(), modulatorBefore);
    EXPECT_NE(gr.GetValueNormalized(), grBefore) << "the meter moves again";
}

// The modulator's settings and link, in the product's whole contents,
// survive a save and a load exactly.
TEST(CustomPluginTests, TheModulatorsStateRoundTripsExactlyAsXMLAndYBX) {
    Product first;
    ASSERT_TRUE(first.started);
    YLFO& lfo = *first.plugin->GetModulator(0);
    lfo.GetSettings().follower.attack.Member().SetValue(0.0321);
    lfo.GetSettings().follower.levelMax.Member().SetValue(-9.5);
    std::unique_ptr<YXMLItem> saved = first.SaveContents();
    const YXMLItem* list = saved->FindSubItem(Text("LFOs"));
    ASSERT_NE(list, nullptr);
    const YXMLItem* item = list->FindSubItem(Text("LFO0"));
    ASSERT_NE(item, nullptr);
    const YXMLAttribute* mode = item->FindAttribute(YHashedString("Mode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetValue().GetString().ToUtf8(), "Envelope");
    const YXMLItem* link = item->FindSubItem(Text("Parameter"));
    ASSERT_NE(link, nullptr);
    const YXMLAttribute* name = link->FindAttribute(YHashedString("ParameterName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetValue().GetString().ToUtf8(), "Param 10");

    for (bool asYBX : {false, true}) {
        Product second;
        ASSERT_TRUE(second.started);
        std::unique_ptr<YXMLItem> copy = std::make_unique<YXMLItem>(Text("YXXXsettings"));
        {
            YMemoryStream stream;
            if (asYBX)
                YXMLDocument::Save(*saved, stream, false);
            else
                YXMLDocument::WriteXMLText(*saved, stream, false, false);
            stream.Seek(0, 0);
            YXMLDocument::Load(*copy, stream);
        }
        ASSERT_TRUE(second.LoadContents(*copy)) << asYBX;
        std::unique_ptr<YXMLItem> again = second.SaveContents();
        // XML text does not keep the value kinds of items passed through, so
        // the text route is exact as text and the binary route as both.
        if (asYBX) {
            EXPECT_EQ(YBXBytes(*again), YBXBytes(*saved));
        }
        EXPECT_EQ(XMLBytes(*again), XMLBytes(*saved)) << asYBX;
        YLFO& loaded = *second.plugin->GetModulator(0);
        EXPECT_DOUBLE_EQ(loaded.GetSettings().follower.attack.GetValue(), 0.0321);
        EXPECT_DOUBLE_EQ(loaded.GetSettings().follower.levelMax.GetValue(), -9.5);
        EXPECT_EQ(loaded.GetParameterLink(0)->GetTarget(), &second.Multi(10).GetValueParameter());
    }
}

// A fresh product and one that loaded the fresh one's chunk hold the same
// values everywhere (the multiparameters and every module parameter they
// drive) and sound the same; saving after the load gives the same chunk, and
// loading that again moves nothing.
TEST(CustomPluginTests, LoadingAFreshStateChangesNeitherValuesNorSound) {
    Product fresh;
    ASSERT_TRUE(fresh.started);
    std::vector<uint8_t> freshChunk;
    ASSERT_TRUE(fresh.host.SaveChunk(freshChunk));

    Product loaded;
    ASSERT_TRUE(loaded.started);
    ASSERT_TRUE(loaded.host.LoadSettingsChunk(freshChunk.data(), int64_t(freshChunk.size())));
    std::vector<uint8_t> loadedChunk;
    ASSERT_TRUE(loaded.host.SaveChunk(loadedChunk));
    EXPECT_EQ(loadedChunk, freshChunk);

    Product reloaded;
    ASSERT_TRUE(reloaded.started);
    ASSERT_TRUE(reloaded.host.LoadSettingsChunk(loadedChunk.data(), int64_t(loadedChunk.size())));
    ASSERT_TRUE(reloaded.host.LoadSettingsChunk(loadedChunk.data(), int64_t(loadedChunk.size())));

    for (Product* other : {&loaded, &reloaded}) {
        const YHostParameterTable& expected = fresh.plugin->GetHostTable();
        const YHostParameterTable& actual = other->plugin->GetHostTable();
        ASSERT_EQ(actual.GetParameterCount(), expected.GetParameterCount());
        for (int32_t row = 0; row < expected.GetParameterCount(); ++row)
            EXPECT_DOUBLE_EQ(actual.GetParameter(row)->GetNormalized(),
                             expected.GetParameter(row)->GetNormalized())
                << expected.GetParameterName(row, false).ToUtf8();
    }

    // Bursts of a loud tone between quiet passages, through all three.
    double difference = 0, energy = 0;
    for (int block = 0; block < 200; ++block) {
        const float amplitude = (block / 20) % 2 ? 0.9f : 0.05f;
        for (Product* p : {&fresh, &loaded, &reloaded}) {
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < 512; ++i)
                    p->host.Input(c)[size_t(i)] = amplitude * std::sin(0.0628f * float(block * 512 + i));
            p->host.Process(512);
        }
        for (Product* p : {&loaded, &reloaded})
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < 512; ++i) {
                    const double y = fresh.host.Output(c)[size_t(i)];
                    difference = std::max(difference, std::fabs(p->host.Output(c)[size_t(i)] - y));
                    energy += y * y;
                }
    }
    EXPECT_GT(energy, 1.0);
    EXPECT_LT(difference, 1e-6);
}

// "ignoremultiparameters" keeps the listed multiparameters out of the
// snapshots a state carries, also though the chain's multiparameters come
// with their own flags; a number outside the multiparameters is refused.
TEST(CustomPluginTests, IgnoredMultiparametersStayOutOfTheState) {
    Product p([](YXMLItem& d) { d.AddSubItem(Text("ignoremultiparameters")).Value().SetText(Text("2,5")); });
    ASSERT_TRUE(p.started);
    EXPECT_TRUE(warnings.empty());
    for (int32_t n = 1; n <= 12; ++n) {
        const bool ignored = n == 2 || n == 5;
        EXPECT_EQ(p.Multi(n).GetPresentation().storable, !ignored) << n;
        if (ignored) {
            EXPECT_FALSE(p.Multi(n).GetPresentation().storableInPresets) << n;
        }
    }
    p.Set(1, 0.25);
    p.Set(2, 0.25);
    std::unique_ptr<YXMLItem> state = p.Save();
    p.Set(1, 0.75);
    p.Set(2, 0.75);
    ASSERT_TRUE(p.Load(*state));
    EXPECT_DOUBLE_EQ(p.Multi(1).GetValueParameter().GetNormalized(), 0.25);
    EXPECT_DOUBLE_EQ(p.Multi(2).GetValueParameter().GetNormalized(), 0.75);

    for (const char* list : {"0", "13", "3,-1"}) {
        Product bad(
            [&](YXMLItem& d) { d.AddSubItem(Text("ignoremultiparameters")).Value().SetText(Text(list)); });
        ASSERT_FALSE(warnings.empty()) << list;
        EXPECT_NE(warnings.front().find("Incorrect ignore multiparameters settings."), std::string::npos)
            << list;
    }
}

// A state load re-applies each public multiparameter to its links, but
// neither a randomizing trigger (a load must not fire it) nor one that
// controls other multiparameters.
TEST(CustomPluginTests, LoadedSnapshotsReapplyAllButRandomizersAndControllers) {
    struct Case {
        int32_t mode;
        bool randomizer, controls, reapplied;
    };
    for (const Case& c : {Case{YMultiParameter::kNormal, false, false, true},
                          Case{YMultiParameter::kTrigger, false, false, true},
                          Case{YMultiParameter::kTrigger, true, false, false},
                          Case{YMultiParameter::kNormal, false, true, false}}) {
        Product p;
        // "Dry/Wet", a plain multiparameter with one link.
        YMultiParameter& multi = p.Multi(7);
        ASSERT_GT(multi.GetLinkCount(), 0);
        YAutomatable& target = *multi.GetParameterLink(0)->GetTarget();
        multi.SetMode(c.mode);
        multi.SetRandomizer(c.randomizer);
        multi.GetPresentation().controlsMPs = c.controls;
        p.Set(7, 0.3);
        const double linked = target.GetNormalized();
        std::unique_ptr<YXMLItem> state = p.Save();
        // Moved behind the multiparameter's back, as an edit of the module would.
        auto& ranged = dynamic_cast<YRangedParameter&>(target);
        ranged.Member().SetNormalized(linked < 0.5 ? 0.9 : 0.1);
        ranged.SyncCurrentValue();
        ranged.SyncRampStart();
        const double moved = target.GetNormalized();
        ASSERT_TRUE(p.Load(*state));
        EXPECT_DOUBLE_EQ(target.GetNormalized(), c.reapplied ? linked : moved)
            << c.mode << " " << c.randomizer << " " << c.controls;
    }
}

// "CeilingParam" caps the output after oversampling at the named level;
// a name that no parameter has is refused.
TEST(CustomPluginTests, TheCeilingParameterGivesTheOutputCeiling) {
    Product plain;
    EXPECT_LT(plain.plugin->GetOversampledClipLevel(), 0.0);
    const char* name = "ZestraComp 1 - General parameters - Post gain";
    Product p([&](YXMLItem& d) { SetOption(d, "CeilingParam", name); });
    ASSERT_TRUE(warnings.empty()) << warnings.front();
    auto& level = dynamic_cast<YRangedParameter&>(p.Row(name));
    level.Member().SetValue(-6.0);
    level.SyncCurrentValue();
    level.SyncRampStart();
    EXPECT_NEAR(p.plugin->GetOversampledClipLevel(), std::pow(10.0, -6.0 / 20.0), 1e-9);
    // At 2x oversampling a full-scale square comes out at the ceiling.
    ASSERT_TRUE(p.Load(*p.Save()));
    p.plugin->GetDescription().oversamplingChoice.SetValue(1);
    p.plugin->ApplyOversamplingChoice();
    p.plugin->Restart();
    float peak = 0.0f;
    for (int32_t block = 0; block < 8; ++block) {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < 512; ++i) p.host.Input(c)[size_t(i)] = i % 2 ? 1.0f : -1.0f;
        p.host.Process(512);
        for (int32_t c = 0; c < 2; ++c)
            for (float y : p.host.Output(c)) peak = std::max(peak, std::fabs(y));
    }
    EXPECT_LE(peak, float(std::pow(10.0, -6.0 / 20.0)) + 1e-6f);

    // The table's lookup says so first, then the product.
    Product missing([](YXMLItem& d) { SetOption(d, "CeilingParam", "No such parameter"); });
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings.back().find("Ceiling parameter has not been found."), std::string::npos)
        << warnings.back();
}

// With "resetonpreset" a preset applies behind the processing lock and the
// plug-in is set up afresh with it (which reports its latency again).
TEST(CustomPluginTests, ResetOnPresetRestartsThePlugInWithThePreset) {
    for (bool reset : {false, true}) {
        Product p([&](YXMLItem& d) {
            if (reset) SetOption(d, "resetonpreset", "1");
        });
        ASSERT_TRUE(p.started);
        YXMLItem tree(Text("preset"));
        tree.SetFlags(uint8_t(tree.GetFlags() | kStoreRootPreset));
        p.plugin->SavePresetTree(tree, YString());
        const int32_t before = p.host.latencyReports.Count();
        p.plugin->LoadPresetTree(tree, YString());
        EXPECT_EQ(p.host.latencyReports.Count() - before, reset ? 1 : 0) << reset;
        EXPECT_TRUE(p.plugin->Locks().GetProcessingLock().Acquire(false, 1, false)) << reset;
        p.plugin->Locks().GetProcessingLock().Release(1);
    }
}

// The product line stores "AuditionDifference" with its global settings and
// "Sinc" with its processing settings (each written while on), as its
// modular contents show.
TEST(CustomPluginTests, TheContentsCarryAuditionDifferenceAndSinc) {
    Product p;
    p.plugin->GetBuiltIns().switches.auditionDifference.store(1);
    p.plugin->Context().sincSwitch = 1;
    std::unique_ptr<YXMLItem> contents = p.SaveContents();
    std::string text;
    {
        YMemoryStream stream;
        YXMLDocument::WriteXMLText(*contents, stream, false, false);
        text.assign(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    }
    EXPECT_NE(text.find("AuditionDifference"), std::string::npos);
    EXPECT_NE(text.find("Sinc"), std::string::npos);
    EXPECT_EQ(text.find("SynchronizePhase"), std::string::npos);
    Product other;
    ASSERT_TRUE(other.LoadContents(*contents));
    EXPECT_EQ(other.plugin->GetBuiltIns().switches.auditionDifference.load(), 1);
    EXPECT_EQ(other.plugin->Context().sincSwitch, 1);
}

// The product's shared context takes the automation-group options of its
// description; the product's own description leaves them at their defaults.
TEST(CustomPluginTests, AutomationGroupOptionsComeFromTheDescription) {
    Product plain;
    EXPECT_EQ(plain.plugin->Context().automationGroups.modularExMods, 1);
    EXPECT_EQ(plain.plugin->Context().automationGroups.zestraCompAutomateFollowerEq, 0);
    EXPECT_EQ(plain.plugin->GetDescription().switchA.GetValue(), 1);
    EXPECT_TRUE(plain.plugin->GetDescription().switchA.IsSet());
}

namespace {

// Two modulators and one target, with nothing pointing at their link ranges
// or their shapes.
struct TwoModulators : YModulatorPlugin {
    TwoModulators() {
        options.defaultChannelCount = 2;
        options.modulatorCount = 2;
        YParameter::SetupReal(target, this, Text("Target"), Text("Target"), YString());
    }
    YRangedParameter target{YValueCell<double>(0.5), 0.0, 1.0};
};

YAudioPlugin* MakeProduct() {
    YPluginCreationInfo info;
    info.productName = Text("OstrelCompressor");
    info.category = Text("Dynamics");
    return CreateCustomPlugin(info);
}

// As a build wrote its state that kept every link owner's optional
// parameters: the switches on, whether or not anything uses them.
void SwitchOptionalParametersOn(YAudioPlugin& plugin) {
    auto& p = dynamic_cast<YModulatorPlugin&>(plugin);
    for (int32_t i = 0; i < p.GetMultiParameters().GetCount(); ++i)
        p.GetMultiParameters().Get(i)->parameterRangesEnabled = true;
    for (int32_t i = 0; i < p.GetModulatorCount(); ++i) {
        p.GetModulator(i)->parameterRangesEnabled = true;
        p.GetModulator(i)->GetSettings().oscillator.generator.assignable = true;
    }
}

// The switches on, and the first multiparameter moves the first modulator's
// first link range, though that modulator has no link of its own.
void RangeOfALinklessModulatorInUse(YAudioPlugin& plugin) {
    SwitchOptionalParametersOn(plugin);
    auto& p = dynamic_cast<YModulatorPlugin&>(plugin);
    YMultiParameter& multi = *p.GetMultiParameters().Get(0);
    multi.AddLink().SetParameterName(Text("Modulators - Mod 1 - Parameter 1 Value"));
    p.GetChildren().ResolveLinkTargets(multi);
}

// The first modulator moves the target and offers neither ranges nor shape.
void ModulatorInUse(YAudioPlugin& plugin) {
    YLFO& modulator = *dynamic_cast<YModulatorPlugin&>(plugin).GetModulator(0);
    modulator.AddLink().SetParameterName(Text("Target"));
    plugin.GetChildren().ResolveLinkTargets(modulator);
    modulator.parameterRangesEnabled = false;
    modulator.GetSettings().oscillator.generator.assignable = false;
}

// The first modulator moves the target and offers its ranges and shape,
// which nothing uses.
void ModulatorInUseOfferingItsParameters(YAudioPlugin& plugin) {
    ModulatorInUse(plugin);
    SwitchOptionalParametersOn(plugin);
}

void GainOutMoved(YAudioPlugin& plugin) {
    YMultiValueParameter& value =
        dynamic_cast<YModulatorPlugin&>(plugin).GetMultiParameters().Get(1)->GetValueParameter();
    value.SetNormalizedChecked(0.3);
    value.SetNormalized(0.3);
}

struct Loaded {
    std::vector<uint8_t> chunk;
    std::vector<std::string> rows;
};

// The saved state and host rows of a started plug-in of make after it loaded
// the chunks in order; prepare runs before the save.
Loaded LoadInOrder(YAudioPlugin* (*make)(), const std::vector<const std::vector<uint8_t>*>& chunks,
                   void (*prepare)(YAudioPlugin&) = nullptr) {
    const YWarningBoxHook previous = SetWarningBoxHook(&CaptureWarning);
    YTestHostAdapter host;
    EXPECT_TRUE(host.Start(make(), 48000, 2, 2, 512));
    for (const std::vector<uint8_t>* chunk : chunks)
        EXPECT_TRUE(host.LoadSettingsChunk(chunk->data(), int64_t(chunk->size())));
    if (prepare) prepare(*host.GetPlugin());
    Loaded loaded;
    EXPECT_TRUE(host.SaveChunk(loaded.chunk));
    for (const auto& entry : host.GetPlugin()->GetHostTable().GetEntries())
        loaded.rows.push_back(entry->idName.ToUtf8());
    SetWarningBoxHook(previous);
    return loaded;
}

} // namespace

// A host's session recall: what a load makes of a chunk depends on the chunk
// alone, not on what the instance held or loaded before. S keeps link
// owners' optional parameters switched on that nothing targets; T is another
// state.
TEST(CustomPluginTests, ALoadGivesTheSamePlugInWhateverCameBefore) {
    struct Case {
        const char* what;
        YAudioPlugin* (*make)();
        void (*makeS)(YAudioPlugin&);
        void (*makeT)(YAudioPlugin&);
    };
    using Order = std::vector<const std::vector<uint8_t>*>;
    const auto twoModulators = [] { return static_cast<YAudioPlugin*>(new TwoModulators); };
    for (const Case& c : {Case{"two modulators", twoModulators, &SwitchOptionalParametersOn, &ModulatorInUse},
                          Case{"a range of a modulator without links in use", twoModulators,
                               &RangeOfALinklessModulatorInUse, &ModulatorInUse},
                          Case{"a modulator in use offering what nothing uses", twoModulators,
                               &ModulatorInUseOfferingItsParameters, &ModulatorInUse},
                          Case{"product", &MakeProduct, &SwitchOptionalParametersOn, &GainOutMoved}}) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> s = LoadInOrder(c.make, {}, c.makeS).chunk;
        const std::vector<uint8_t> t = LoadInOrder(c.make, {}, c.makeT).chunk;
        ASSERT_NE(s, t);
        const Loaded fresh = LoadInOrder(c.make, {&s});
        for (const Order& order : {Order{&s, &s}, Order{&t, &s}, Order{&s, &t, &s}, Order{&s, &s, &s}}) {
            const Loaded again = LoadInOrder(c.make, order);
            EXPECT_TRUE(again.chunk == fresh.chunk) << order.size() << " loads";
            EXPECT_TRUE(again.rows == fresh.rows) << order.size() << " loads: " << again.rows.size()
                                                  << " rows, " << fresh.rows.size() << " fresh";
        }
    }
}

namespace {

// Plays count samples into p in blocks of block: a 440 Hz sine at level
// from sample first on (of a timeline that starts at 0), silence before;
// the output's left channel is appended to out when given. With playFrom at
// 0 or more the host's transport stands at 0 until that sample of the
// timeline and plays at 120 bpm from there.
void PlayTimeline(Product& p, int64_t from, int64_t count, int32_t block, int64_t first, float level,
                  std::vector<float>* out = nullptr, int64_t playFrom = -1) {
    for (int64_t done = 0; done < count;) {
        const int32_t n = int32_t(std::min<int64_t>(block, count - done));
        for (int32_t i = 0; i < n; ++i) {
            const int64_t t = from + done + i;
            const float x = t >= first ? level * std::sin(0.0576f * float(t - first)) : 0.0f;
            p.host.Input(0)[size_t(i)] = p.host.Input(1)[size_t(i)] = x;
        }
        if (playFrom >= 0) {
            YTransportInfo& transport = p.host.Transport();
            const int64_t played = from + done - playFrom;
            transport.tempo = 120;
            transport.position = played >= 0 ? double(played) * 2.0 / 48000.0 : 0.0;
            transport.flags = played >= 0 ? YTransportInfo::kPlaying : 0;
        }
        p.host.Process(n);
        if (out) out->insert(out->end(), p.host.Output(0).begin(), p.host.Output(0).begin() + n);
        done += n;
    }
}

YSaturatorMB& SaturatorOf(Product& p) {
    return dynamic_cast<YSaturatorMB&>(*p.plugin->FindModule(Text("SaturatorMB 1")).plugin);
}

} // namespace

// The product at its defaults, its saturator's modulators running, falls
// asleep on silence: two seconds after the last sound has left it (its
// silence tail is 0 and its dynamics settle within them), not before, and
// its ringing tail comes out whole, as from a product kept awake.
TEST(CustomPluginTests, TheProductFallsAsleepTwoSecondsAfterTheLastSound) {
    Product p, awake;
    ASSERT_TRUE(p.started && awake.started);
    ASSERT_TRUE(SaturatorOf(p).HasRunningModulators());
    awake.plugin->GetBuiltIns().switches.sleepOnSilence.store(0);
    PlayTimeline(p, 0, 12000, 512, 0, 0.5f);
    PlayTimeline(awake, 0, 12000, 512, 0, 0.5f);
    ASSERT_FALSE(p.plugin->GetSleepTracker().IsAsleep());
    // Silent samples since the output last held sound (its filters ring on).
    int64_t quiet = 0;
    bool alike = true;
    for (int64_t t = 0; t < 5 * 48000 && !p.plugin->GetSleepTracker().IsAsleep(); t += 512) {
        PlayTimeline(p, 0, 512, 512, 1, 0.0f);
        PlayTimeline(awake, 0, 512, 512, 1, 0.0f);
        bool sound = false;
        for (int32_t c = 0; c < 2; ++c) {
            alike = alike && p.host.Output(c) == awake.host.Output(c);
            for (int32_t i = 0; i < 512; ++i)
                sound = sound || std::fabs(p.host.Output(c)[size_t(i)]) >= 1e-8f;
        }
        quiet = sound ? 0 : quiet + 512;
    }
    EXPECT_TRUE(p.plugin->GetSleepTracker().IsAsleep());
    EXPECT_TRUE(alike);
    // The dynamics module's followers, asked then whether they have settled,
    // may keep it awake for one block more.
    EXPECT_GE(quiet, 96000);
    EXPECT_LT(quiet, 96000 + 2 * 512);
}

// Sleeping through silence in blocks of 100, the product's saturator's
// modulators step as they do in a product that is kept awake and processes
// the silence in blocks of 512: they and the band mixes they move stand
// alike, also where the host's transport starts on the way. Once sound
// comes it plays exactly as a product kept awake at its block size does.
TEST(CustomPluginTests, ASleepingProductsModulatorsStandWhereAWakingOnesWould) {
    constexpr int64_t kSilence = 51200, kSound = 12000;
    // Without a transport, and with one that starts in the silence.
    for (const int64_t playFrom : {int64_t(-1), int64_t(25600)}) {
        Product awake, asleep, awakeAlike;
        ASSERT_TRUE(awake.started && asleep.started && awakeAlike.started);
        awake.plugin->GetBuiltIns().switches.sleepOnSilence.store(0);
        awakeAlike.plugin->GetBuiltIns().switches.sleepOnSilence.store(0);
        PlayTimeline(awake, 0, kSilence, 512, kSilence, 0.5f, nullptr, playFrom);
        PlayTimeline(asleep, 0, kSilence, 100, kSilence, 0.5f, nullptr, playFrom);
        PlayTimeline(awakeAlike, 0, kSilence, 100, kSilence, 0.5f, nullptr, playFrom);
        ASSERT_FALSE(awake.plugin->GetSleepTracker().IsAsleep());
        ASSERT_TRUE(asleep.plugin->GetSleepTracker().IsAsleep());
        YSaturatorMB& a = SaturatorOf(awake);
        YSaturatorMB& b = SaturatorOf(asleep);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(a.GetModulator(i)->GetLastValue(), b.GetModulator(i)->GetLastValue(), 1e-12)
                << i << " " << playFrom;
            auto& bandA = dynamic_cast<YSaturator&>(*a.GetBandPlugin(i));
            auto& bandB = dynamic_cast<YSaturator&>(*b.GetBandPlugin(i));
            EXPECT_NEAR(bandA.Parameters().DryWet().GetCurrentValue(),
                        bandB.Parameters().DryWet().GetCurrentValue(), 1e-12)
                << i << " " << playFrom;
        }
        std::vector<float> fromAsleep, fromAwake;
        PlayTimeline(asleep, kSilence, kSound, 100, kSilence, 0.5f, &fromAsleep, playFrom);
        PlayTimeline(awakeAlike, kSilence, kSound, 100, kSilence, 0.5f, &fromAwake, playFrom);
        EXPECT_TRUE(fromAsleep == fromAwake) << playFrom;
    }
}

namespace {

// A drum hit from sample 0: a falling 70 Hz tone under a noise snap, both
// decaying, loud from its first sample on (the dynamics module's followers
// rise and release within its first samples).
float DrumHit(int64_t t) {
    static const std::vector<float> hit = [] {
        std::vector<float> x(12000);
        uint32_t state = 0x2545F491u;
        for (size_t i = 0; i < x.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            const double noise = double(state >> 8) / double(1u << 23) - 1.0;
            const double s = double(i) / 48000.0;
            const double envelope = std::exp(-s / 0.09);
            const double tone = std::sin(2 * M_PI * (70.0 * s + 3.6 * (1.0 - envelope)));
            x[i] = float(0.7 * envelope * (0.7 * tone + 0.3 * noise * std::exp(-s / 0.027)));
        }
        return x;
    }();
    return t >= 0 && t < int64_t(hit.size()) ? hit[size_t(t)] : 0.0f;
}

// What the host says of its transport: nothing, stopped at 0, or playing at
// 120 bpm from sample 0.
enum class HostTransport { kNone, kStopped, kPlaying };

// The left output of a fresh product fed silence samples of silence, then
// the drum hit, count samples in all, in blocks of block.
std::vector<float> RenderDrumHit(int32_t block, int64_t silence, int64_t count, HostTransport transport) {
    Product p({}, 4096);
    EXPECT_TRUE(p.started);
    std::vector<float> out;
    for (int64_t done = 0; done < count;) {
        const int32_t n = int32_t(std::min<int64_t>(block, count - done));
        for (int32_t i = 0; i < n; ++i)
            p.host.Input(0)[size_t(i)] = p.host.Input(1)[size_t(i)] = DrumHit(done + i - silence);
        if (transport != HostTransport::kNone) {
            const bool playing = transport == HostTransport::kPlaying;
            YTransportInfo& info = p.host.Transport();
            info.tempo = 120;
            info.position = playing ? double(done) * 2.0 / 48000.0 : 0.0;
            info.samplePosition = playing ? done : 0;
            info.flags = playing ? YTransportInfo::kPlaying : 0;
        }
        p.host.Process(n);
        out.insert(out.end(), p.host.Output(0).begin(), p.host.Output(0).begin() + n);
        done += n;
    }
    return out;
}

} // namespace

// The product through its own host interface gives the same output at any
// block size, with no transport, a stopped or a playing one, and with or
// without half a second of silence first, which it sleeps through from its
// first block, however short: its dynamics module's followers meet the hit
// as they would after processing the silence.
TEST(CustomPluginTests, TheOutputDoesNotDependOnTheBlockSizeWithOrWithoutATransportOrSilenceFirst) {
    for (const int64_t silence : {int64_t(0), int64_t(24000)})
        for (const HostTransport transport :
             {HostTransport::kNone, HostTransport::kStopped, HostTransport::kPlaying}) {
            const int64_t count = silence + 12000;
            const std::vector<float> reference = RenderDrumHit(4096, silence, count, transport);
            for (const int32_t block : {1, 2, 5, 7, 64, 1000}) {
                const std::vector<float> rendered = RenderDrumHit(block, silence, count, transport);
                float largest = 0;
                for (size_t i = 0; i < reference.size(); ++i)
                    largest = std::max(largest, std::fabs(rendered[i] - reference[i]));
                EXPECT_LT(largest, 2.4e-7f)
                    << "blocks of " << block << ", silence " << silence << ", transport " << int(transport);
            }
        }
}
