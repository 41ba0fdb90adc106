#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/YHashedString.h"
#include "io/module/YGlobalRegistry.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "modules/companions/YSaturator.h"
#include "modules/companions/tests/YCompanionTestHost.h"
#include "plugin/core/YMeterSignals.h"
#include "testing/YCompanionModulation.h"

namespace {

using YCompanionTestHost::Choose;
using YCompanionTestHost::Set;

using SaturatorHost = YCompanionTestHost::Host<YSaturator>;

void Fill(SaturatorHost& host, int32_t n, float value) {
    std::fill_n(host.In(0).begin(), n, value);
    std::fill_n(host.In(1).begin(), n, value);
}

bool HasKey(YSaturator& s, const char* key) {
    for (YAutomatable* p : s.GetOwnParameters())
        if (static_cast<YParameter*>(p)->GetStoreKey(true, false) ==
            YString::ConstructAnsi((std::string("#") + key).c_str()))
            return true;
    return false;
}

float Largest(const std::vector<float>& x, int32_t n) {
    float m = 0;
    for (int32_t i = 0; i < n; ++i) m = std::max(m, std::fabs(x[size_t(i)]));
    return m;
}

TEST(YSaturatorTests, ParentAndCreationNameDecideTheVariant) {
    struct Case {
        const char* parent;
        const char* creationName;
        // The short-id option raised in the parent (the product raises it).
        bool shortIds;
        bool normal, clip, compander, display;
        const char* inputId;
        const char* harmonicsId;
    };
    const Case cases[] = {
        {nullptr, "Saturator", false, true, true, true, true, "Gain", "HGain"},
        {"YSaturatorMB", "YSaturatorMB", false, true, true, true, true, "GainIn", "Gain"},
        {"YSaturatorMB", "YSaturatorMB", true, true, true, true, true, "Gain", "HGain"},
        {"YSaturatorMB", "Band", false, true, true, true, false, "GainIn", "Gain"},
        {"YLimiterMB", "Band", false, false, false, false, false, nullptr, nullptr},
        {"YLimiterMB", "Band", true, false, true, false, false, nullptr, nullptr},
        {"YPeakforge", "Band", false, false, false, false, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        YModuleDescription description{YString::ConstructAnsi(c.creationName), YString()};
        SaturatorHost host(512, 48000.0, c.parent, &description,
                           c.shortIds ? YPluginOptions::A::kShortIds : 0);
        YSaturator& s = host.M();
        const std::string where =
            std::string(c.parent ? c.parent : "-") + " " + c.creationName + (c.shortIds ? " short ids" : "");
        EXPECT_EQ(s.IsNormal(), c.normal) << where;
        EXPECT_EQ(s.HasClipParameters(), c.clip) << where;
        EXPECT_EQ(s.HasCompander(), c.compander) << where;
        EXPECT_EQ(s.HasOwnDisplay(), c.display) << where;
        EXPECT_EQ(HasKey(s, "Clip"), c.clip) << where;
        EXPECT_EQ(HasKey(s, "ClipAtEnd"), c.clip) << where;
        EXPECT_EQ(HasKey(s, "EnableCompander"), c.compander) << where;
        EXPECT_EQ(HasKey(s, "Antialiasing"), c.normal) << where;
        EXPECT_TRUE(HasKey(s, "OutputGain")) << where;
        if (c.normal) {
            EXPECT_TRUE(HasKey(s, c.inputId)) << where;
            EXPECT_TRUE(HasKey(s, c.harmonicsId)) << where;
            EXPECT_EQ(s.Parameters().Mode().Member().GetCount(), 10) << where;
            EXPECT_EQ(s.Parameters().DryWet().GetValue(), 1.0) << where;
            EXPECT_EQ(s.GetOversampledClipLevel(), -1.0) << where;
        } else {
            EXPECT_FALSE(HasKey(s, "H2")) << where;
            EXPECT_EQ(s.Parameters().Mode().Member().GetCount(), 9) << where;
            EXPECT_EQ(s.Parameters().DryWet().GetValue(), 0.2) << where;
            EXPECT_EQ(s.Parameters().Ceiling().Member().GetMax(), 0.0) << where;
            Set(s.Parameters().Ceiling(), -6.0);
            EXPECT_NEAR(s.GetOversampledClipLevel(), 0.50119, 1e-5) << where;
        }
    }
}

// The tags by the module's place: a band of the multiband saturator marks its
// input gain and its clip switch, a standalone module its clip switch only.
TEST(YSaturatorTests, ParametersCarryTheirTagsAndRegistryHelpTexts) {
    struct Case {
        const char* parent;
        int32_t inputGainTag, clipTag;
    };
    for (const Case& c : {Case{"YSaturatorMB", 90000, 712}, Case{nullptr, 0, 110000}}) {
        SaturatorHost host(512, 48000.0, c.parent);
        YSaturator& s = host.M();
        const std::string where = c.parent ? c.parent : "standalone";
        EXPECT_EQ(s.Parameters().InputGain().GetVersion(), c.inputGainTag) << where;
        EXPECT_EQ(s.Parameters().Clip().GetVersion(), c.clipTag) << where;
        EXPECT_EQ(s.Parameters().ClipAtEnd().GetVersion(), 140400) << where;
        for (const YParameter* p : {static_cast<const YParameter*>(&s.Parameters().OutputGain()),
                                    static_cast<const YParameter*>(&s.Parameters().DryWet()),
                                    static_cast<const YParameter*>(&s.Parameters().Mode())})
            EXPECT_EQ(p->GetVersion(), 0) << where << " " << p->GetName().ToUtf8();
        for (const YParameter* p : {static_cast<const YParameter*>(&s.Parameters().Harmonics()),
                                    static_cast<const YParameter*>(&s.Parameters().HarmonicsGain()),
                                    static_cast<const YParameter*>(&s.Parameters().Fifth())})
            EXPECT_EQ(p->GetVersion(), 6) << where << " " << p->GetName().ToUtf8();
        for (const YParameter* p : {static_cast<const YParameter*>(&s.Parameters().Compander()),
                                    static_cast<const YParameter*>(&s.Parameters().CompanderRatio()),
                                    static_cast<const YParameter*>(&s.Parameters().CompanderRelease())})
            EXPECT_EQ(p->GetVersion(), 140500) << where << " " << p->GetName().ToUtf8();
    }
    // The compander's help texts are the registry's, never their names.
    SaturatorHost host;
    const YGlobalRegistry& registry = YGlobalRegistry::Get();
    struct Named {
        const YAutomatable* parameter;
        const char* name;
    };
    YSaturator& s = host.M();
    for (const Named& n : {Named{&s.Parameters().CompanderDryWet(), "Comp_DryWet"},
                           Named{&s.Parameters().CompanderThreshold(), "D_Threshold"},
                           Named{&s.Parameters().CompanderRatio(), "D_Ratio"},
                           Named{&s.Parameters().CompanderAttack(), "D_Attack"},
                           Named{&s.Parameters().CompanderRelease(), "D_Release"}})
        EXPECT_EQ(n.parameter->GetHelpText(), registry.GetExpandedText(YString::ConstructAnsi(n.name)))
            << n.name;
}

TEST(YSaturatorTests, ValueTexts) {
    SaturatorHost host;
    YSaturator& s = host.M();
    struct Case {
        YRangedParameter* p;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {&s.Parameters().Threshold(), 1e-40, "silence"},
        {&s.Parameters().Threshold(), 0.5, "-12.0 dB"},
        {&s.Parameters().CompanderThreshold(), 0.1, "-40.0 dB"},
        {&s.Parameters().CompanderRatio(), 20.0, "Infinity"},
        {&s.Parameters().CompanderRatio(), 4.0, "4.00 : 1"},
    };
    for (const Case& c : cases) {
        Set(*c.p, c.value);
        EXPECT_EQ(c.p->GetText(), YString::ConstructAnsi(c.text)) << c.text;
    }
    // An expansion ratio typed on the compander clamps to 1.
    s.Parameters().CompanderRatio().SetNormalizedChecked(
        s.Parameters().CompanderRatio().TextToNormalized(YString("1 : 1.5")));
    EXPECT_EQ(s.Parameters().CompanderRatio().GetValue(), 1.0);
}

TEST(YSaturatorTests, ClampFollowsMixClipSwitchesAndEnd) {
    // A loud input through "Soft 1" at the lowest threshold, no even harmonics.
    enum Expect { kAtMostFullScale, kFullScale, kAboveFullScale, kFullScaleThenGain };
    struct Case {
        double mix;
        bool clip, atEnd;
        double outputDb;
        Expect expect;
    };
    const Case cases[] = {
        // Fully wet: no clamp, the shaper bounds the output itself.
        {1.0, true, false, 0.0, kAtMostFullScale},
        // A little dry signal: clamped to full scale, or not when clipping is off.
        {0.99, true, false, 0.0, kFullScale},
        {0.99, false, false, 0.0, kAboveFullScale},
        // At the end the clamp comes before the output gain.
        {0.99, true, true, 6.0, kFullScaleThenGain},
    };
    for (const Case& c : cases) {
        SaturatorHost host;
        YSaturator& s = host.M();
        Set(s.Parameters().EvenHarmonics(), 0.0);
        Set(s.Parameters().DryWet(), c.mix);
        Set(s.Parameters().OutputGain(), c.outputDb);
        s.Parameters().Clip().SetOn(c.clip);
        s.Parameters().ClipAtEnd().SetOn(c.atEnd);
        s.PrepareProcessing();
        Fill(host, 64, 4.0f);
        host.Process(64);
        host.Process(64);
        const float largest = Largest(host.Out(0), 64);
        const std::string where =
            std::to_string(c.mix) + " " + std::to_string(c.clip) + std::to_string(c.atEnd);
        switch (c.expect) {
        case kAtMostFullScale:
            EXPECT_LE(largest, 1.0f) << where;
            break;
        case kFullScale:
            EXPECT_EQ(largest, 1.0f) << where;
            break;
        case kAboveFullScale:
            EXPECT_GT(largest, 1.0f) << where;
            break;
        case kFullScaleThenGain:
            EXPECT_NEAR(largest, 1.99526f, 1e-4f) << where;
            break;
        }
    }
}

TEST(YSaturatorTests, DisabledModeLeavesHarmonicsCompanderAndOutputGain) {
    SaturatorHost host;
    YSaturator& s = host.M();
    Choose(s.Parameters().Mode(), 9);
    Set(s.Parameters().InputGain(), 12.0);
    Set(s.Parameters().DryWet(), 0.5);
    s.PrepareProcessing();
    for (int32_t i = 0; i < 256; ++i)
        host.In(0)[size_t(i)] = host.In(1)[size_t(i)] = 0.3f * std::sin(0.05f * i);
    host.Process(256);
    // Input gain and dry/wet belong to the shaper: the signal passes untouched.
    for (int32_t i = 0; i < 256; ++i) ASSERT_EQ(host.Out(0)[size_t(i)], host.In(0)[size_t(i)]) << i;
    EXPECT_FALSE(s.IsShapeEnabled());

    // The compander's gain is undone around a shaper that does nothing.
    s.Parameters().Compander().SetOn(true);
    Set(s.Parameters().CompanderOutput(), 10.0);
    host.Process(256);
    s.ProcessUpdate();
    host.Process(256);
    for (int32_t i = 0; i < 256; ++i) ASSERT_NEAR(host.Out(0)[size_t(i)], host.In(0)[size_t(i)], 1e-6) << i;

    // The harmonics still run; the output gain applies last.
    s.Parameters().Harmonics().SetOn(true);
    Set(s.Parameters().Second(), 1.0);
    Set(s.Parameters().OutputGain(), -6.0);
    host.Process(256);
    host.Process(256);
    bool differs = false;
    for (int32_t i = 0; i < 256; ++i)
        differs = differs || std::fabs(host.Out(0)[size_t(i)] - 0.50119f * host.In(0)[size_t(i)]) > 1e-3f;
    EXPECT_TRUE(differs);
}

TEST(YSaturatorTests, CompanderTamesTheShaperInput) {
    // Without the compander a loud input saturates hard; with it the shaper
    // sees a compressed signal and the undo restores the dynamics.
    auto run = [](bool compander) {
        SaturatorHost host(1024);
        YSaturator& s = host.M();
        Set(s.Parameters().EvenHarmonics(), 0.0);
        Set(s.Parameters().Threshold(), 0.7);
        s.Parameters().Compander().SetOn(compander);
        Set(s.Parameters().CompanderThreshold(), 0.1);
        s.PrepareProcessing();
        for (int32_t i = 0; i < 1024; ++i)
            host.In(0)[size_t(i)] = host.In(1)[size_t(i)] = 0.9f * std::sin(0.02f * float(i));
        for (int k = 0; k < 4; ++k) host.Process(1024);
        return Largest(host.Out(0), 1024);
    };
    const float plain = run(false);
    const float companded = run(true);
    EXPECT_LE(plain, 1.0f);
    // The undo lifts the compressed peaks back above what the shaper alone lets through.
    EXPECT_GT(companded, plain);
    EXPECT_TRUE(std::isfinite(companded));
}

TEST(YSaturatorTests, DryWetAndInputGainRampAcrossOneBlock) {
    SaturatorHost host;
    YSaturator& s = host.M();
    // A value glides over the control grid's length: here one block.
    s.Context().maxLFOBlockSize = 100;
    Set(s.Parameters().EvenHarmonics(), 0.0);
    s.Parameters().Antialiasing().SetOn(false);
    Set(s.Parameters().DryWet(), 0.0);
    s.PrepareProcessing();
    Fill(host, 100, 0.5f);
    host.Process(100);
    EXPECT_EQ(host.Out(0)[99], 0.5f);
    Set(s.Parameters().DryWet(), 1.0);
    host.Process(100);
    host.Process(100);
    const float wet = host.Out(0)[99];
    ASSERT_GT(std::fabs(wet - 0.5f), 0.01f);
    Set(s.Parameters().DryWet(), 0.0);
    host.Process(100);
    Set(s.Parameters().DryWet(), 1.0);
    host.Process(100);
    for (int32_t k : {0, 25, 50, 99})
        EXPECT_NEAR(host.Out(0)[size_t(k)], 0.5f + (wet - 0.5f) * float(k) / 100.0f, 1e-4f) << k;

    // The input gain ramps in amplitude: at mix 0 the dry part carries it.
    Set(s.Parameters().DryWet(), 0.0);
    host.Process(100);
    host.Process(100);
    Set(s.Parameters().InputGain(), 6.0);
    host.Process(100);
    for (int32_t k : {0, 50, 99})
        EXPECT_NEAR(host.Out(0)[size_t(k)], 0.5f * (1.0f + 0.99526f * float(k) / 100.0f), 1e-4f) << k;
}

// A host that cuts its blocks elsewhere hears the same glide: it runs on
// from one block into the next over the control grid's length.
TEST(YSaturatorTests, AGlideRunsOnAcrossTheHostsBlocks) {
    SaturatorHost host;
    YSaturator& s = host.M();
    s.Context().maxLFOBlockSize = 100;
    Set(s.Parameters().EvenHarmonics(), 0.0);
    s.Parameters().Antialiasing().SetOn(false);
    Set(s.Parameters().DryWet(), 1.0);
    s.PrepareProcessing();
    Fill(host, 100, 0.5f);
    host.Process(100);
    const float wet = host.Out(0)[99];
    ASSERT_GT(std::fabs(wet - 0.5f), 0.01f);
    Set(s.Parameters().DryWet(), 0.0);
    host.Process(100);
    Set(s.Parameters().DryWet(), 1.0);
    std::vector<float> glide;
    for (int32_t n : {30, 45, 25, 20}) {
        host.Process(n);
        glide.insert(glide.end(), host.Out(0).begin(), host.Out(0).begin() + n);
    }
    for (int32_t k : {0, 29, 30, 50, 74, 75, 99})
        EXPECT_NEAR(glide[size_t(k)], 0.5f + (wet - 0.5f) * float(k) / 100.0f, 1e-4f) << k;
    EXPECT_NEAR(glide[110], wet, 1e-6f);
}

TEST(YSaturatorTests, HostileInputLeavesNoNonFiniteState) {
    const float hostile[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 1e30f, 1e-40f};
    auto setUp = [](YSaturator& s, int32_t mode) {
        // Mode 10 stands for "Soft 1" without the compander.
        Choose(s.Parameters().Mode(), mode % 10);
        s.Parameters().Compander().SetOn(mode < 10);
        s.Parameters().Harmonics().SetOn(true);
        Set(s.Parameters().Third(), 0.5);
        s.Parameters().ClipAtEnd().SetOn(true);
        s.PrepareProcessing();
    };
    for (int32_t mode : {0, 9, 10}) {
        // What a module that never saw the hostile block puts out.
        SaturatorHost clean;
        setUp(clean.M(), mode);
        Fill(clean, 64, 0.0f);
        clean.Process(64);
        Fill(clean, 64, 0.25f);
        clean.Process(64);
        for (float bad : hostile) {
            SaturatorHost host;
            YSaturator& s = host.M();
            setUp(s, mode);
            Fill(host, 64, bad);
            host.Process(64);
            for (int32_t i = 0; i < 64; ++i)
                ASSERT_TRUE(std::isfinite(host.Out(0)[size_t(i)])) << mode << " " << bad << " " << i;
            EXPECT_TRUE(std::isfinite(s.GetSmoothedInputLevel()));
            Fill(host, 64, 0.25f);
            host.Process(64);
            for (int32_t i = 0; i < 64; ++i) {
                ASSERT_TRUE(std::isfinite(host.Out(0)[size_t(i)])) << mode << " " << bad << " " << i;
                ASSERT_NEAR(host.Out(0)[size_t(i)], clean.Out(0)[size_t(i)], 0.05f)
                    << mode << " " << bad << " " << i;
            }
        }
    }
}

// A display that listens to the plug-in core's level event.
struct LevelDisplay : YEventReceiver {
    int32_t repaints = 0;
    void OnLevel(YPluginEventRecord*) { ++repaints; }
};

TEST(YSaturatorTests, LevelMarkerSmoothsTheInputPeak) {
    SaturatorHost host;
    YSaturator& s = host.M();
    Fill(host, 64, -0.5f);
    // Nobody listens: the level is not measured.
    host.Process(64);
    EXPECT_EQ(s.GetSmoothedInputLevel(), 0.0);
    LevelDisplay display;
    s.Events().levelChanged.ConnectHandler(&display, &LevelDisplay::OnLevel);
    host.Process(64);
    EXPECT_NEAR(s.GetSmoothedInputLevel(), 0.4, 1e-9);
    host.Process(64);
    EXPECT_NEAR(s.GetSmoothedInputLevel(), 0.48, 1e-9);
    // The UI thread's update tells the display to repaint.
    s.ProcessUpdate();
    EXPECT_EQ(display.repaints, 1);
}

TEST(YSaturatorTests, StateRoundTripsWithSeparateClipKeysAndLoadsClamped) {
    YTestHostAdapter first;
    auto* s = new YSaturator();
    ASSERT_TRUE(first.Start(s, 48000, 2, 2, 256));
    s->Parameters().InputGain().SetNormalizedChecked(0.7);
    s->Parameters().CompanderRatio().SetNormalizedChecked(0.3);
    s->Parameters().CompanderAttack().SetNormalizedChecked(0.4);
    s->Parameters().Clip().SetOn(false);
    s->Parameters().ClipAtEnd().SetOn(true);
    s->Parameters().Compander().SetOn(true);
    Choose(s->Parameters().Mode(), 7);
    std::vector<uint8_t> chunk;
    ASSERT_TRUE(first.SaveChunk(chunk));

    YTestHostAdapter second;
    auto* t = new YSaturator();
    ASSERT_TRUE(second.Start(t, 48000, 2, 2, 256));
    ASSERT_TRUE(second.LoadSettingsChunk(chunk.data(), int64_t(chunk.size())));
    ASSERT_EQ(s->GetOwnParameters().size(), t->GetOwnParameters().size());
    for (size_t i = 0; i < s->GetOwnParameters().size(); ++i)
        EXPECT_EQ(s->GetOwnParameters()[i]->GetValueNormalized(),
                  t->GetOwnParameters()[i]->GetValueNormalized())
            << i;
    EXPECT_FALSE(t->Parameters().Clip().IsOn());
    EXPECT_TRUE(t->Parameters().ClipAtEnd().IsOn());

    // Out-of-range values load clamped; a stored "Clip" = 0 reaches only "Enable clipping".
    YXMLItem tree(YString("State"));
    YXMLStore write{YXMLStore::kWriting, &tree};
    ASSERT_TRUE(s->GetStateStore().StoreLock(write));
    auto put = [&](const char* key, double value) {
        YHashedString hashed;
        hashed.Assign(YString::ConstructAnsi((std::string("#") + key).c_str()));
        YVariant number;
        number.SetDouble(value);
        tree.SetAttribute(hashed, number);
    };
    put("Gain", 1000);
    put("CompanderRatio", 0.2);
    put("evenharmonics", -3);
    put("Clip", 0);
    tree.RemoveAttribute(YHashedString("#ClipAtEnd"));
    YXMLStore read{0, &tree};
    ASSERT_TRUE(t->GetStateStore().StoreLock(read));
    EXPECT_EQ(t->Parameters().InputGain().GetValue(), 48.0);
    EXPECT_EQ(t->Parameters().CompanderRatio().GetValue(), 1.0);
    EXPECT_EQ(t->Parameters().EvenHarmonics().GetValue(), 0.0);
    EXPECT_FALSE(t->Parameters().Clip().IsOn());
    EXPECT_FALSE(t->Parameters().ClipAtEnd().IsOn());
}

TEST(YSaturatorTests, DrumIdentityDoublesAnOldInputGain) {
    struct Case {
        const char* halfgain; // null: no attribute
        double stored, loaded;
    };
    const Case cases[] = {
        {nullptr, 3.0, 6.0}, {nullptr, 30.0, 48.0}, {nullptr, 0.0, 0.0}, {"0", 3.0, 3.0}, {"1", 3.0, 6.0}};
    YModuleDescription drum{YString("kit ydrummer 2"), YString()};
    for (const Case& c : cases) {
        // Under a top-level parent: gains span 48 dB each way.
        SaturatorHost host(256, 48000.0, nullptr, &drum);
        YSaturator* s = &host.M();
        ASSERT_TRUE(s->IsDrummer());
        Set(s->Parameters().InputGain(), c.stored);
        YXMLItem tree(YString("State"));
        YXMLStore write{YXMLStore::kWriting, &tree};
        ASSERT_TRUE(s->GetStateStore().StoreLock(write));
        ASSERT_NE(tree.FindAttribute(YHashedString("halfgain")), nullptr);
        tree.RemoveAttribute(YHashedString("halfgain"));
        if (c.halfgain) {
            YVariant value;
            value.SetText(YString::ConstructAnsi(c.halfgain));
            tree.SetAttribute(YHashedString("halfgain"), value);
        }
        YXMLStore read{0, &tree};
        ASSERT_TRUE(s->GetStateStore().StoreLock(read));
        EXPECT_EQ(s->Parameters().InputGain().GetValue(), c.loaded)
            << c.stored << " " << (c.halfgain ? c.halfgain : "-");
    }
    EXPECT_FALSE(YSaturator().IsDrummer());
}

// The gains span 48 dB each way under the plug-in core's wide-range option,
// which a module takes from its parent, and 24 dB without it; a loaded value
// is held to the span.
TEST(YSaturatorTests, GainsSpanTheWideRangeOnlyUnderItsOption) {
    struct Case {
        const char* parent;
        bool wide;
        double span;
    };
    for (const Case& c :
         {Case{nullptr, true, 48.0}, Case{nullptr, false, 24.0}, Case{"YSaturatorMB", false, 24.0},
          Case{"YLimiterMB", true, 48.0}, Case{"YLimiterMB", false, 24.0}}) {
        SaturatorHost host(256, 48000.0, c.parent, nullptr, 0, c.wide ? 0 : YPluginOptions::A::kWideRange);
        YSaturator& s = host.M();
        const std::string what = std::string(c.parent ? c.parent : "top") + (c.wide ? " wide" : " narrow");
        if (s.IsCeiling()) {
            EXPECT_EQ(s.Parameters().Ceiling().Member().GetMin(), -c.span) << what;
            EXPECT_EQ(s.Parameters().Ceiling().Member().GetMax(), 0.0) << what;
            continue;
        }
        for (YRangedParameter* gain :
             {&s.Parameters().InputGain(), &s.Parameters().OutputGain(), &s.Parameters().HarmonicsGain()}) {
            EXPECT_EQ(gain->Member().GetMin(), -c.span) << what;
            EXPECT_EQ(gain->Member().GetMax(), c.span) << what;
        }
        YXMLItem tree(YString("State"));
        YXMLStore write{YXMLStore::kWriting, &tree};
        ASSERT_TRUE(s.GetStateStore().StoreLock(write));
        YVariant number;
        number.SetDouble(30.0);
        tree.SetAttribute(YHashedString("#OutputGain"), number);
        YXMLStore read{0, &tree};
        ASSERT_TRUE(s.GetStateStore().StoreLock(read));
        EXPECT_EQ(s.Parameters().OutputGain().GetValue(), std::min(30.0, c.span)) << what;
    }
}

// The gain-reduction signals: output level over input level per channel,
// limited to 1/u when the input peak u reaches full scale, handed to the
// parent too; none with the meter bit clear.
TEST(YSaturatorTests, MeterSignalsShowTheGainReduction) {
    struct Case {
        const char* name;
        int32_t mode;
        double inputGain;
        float input;
        float lowest, highest;
    };
    const Case cases[] = {
        {"unchanged", 9, 0.0, 0.5f, 0.999f, 1.0f},
        {"peak 2 limits to 1/2", 9, 0.0, 2.0f, 0.0f, 0.5f},
        {"driven shaper", 0, 24.0, 0.5f, 0.01f, float(1.0 / (0.5 * std::pow(10.0, 24.0 / 20.0)))},
    };
    for (const Case& c : cases) {
        SaturatorHost host(256);
        YSaturator& s = host.M();
        Choose(s.Parameters().Mode(), c.mode);
        Set(s.Parameters().InputGain(), c.inputGain);
        s.PrepareProcessing();
        Fill(host, 256, c.input);
        EXPECT_FALSE(s.AreMeterSignalsOn()) << c.name << ": no reader yet";
        s.GetParent()->GetChildren().AttachMeterReader();
        ASSERT_TRUE(s.AreMeterSignalsOn()) << c.name;
        for (int32_t block = 0; block < 4; ++block) host.Process(256);
        for (YAudioPlugin* plugin : {static_cast<YAudioPlugin*>(&s), s.GetParent()}) {
            const YMeterSignals& m = plugin->GetMeterSignals();
            ASSERT_EQ(m.GetLength(), 256) << c.name;
            for (int32_t ch = 0; ch < 2; ++ch)
                for (int32_t i = 0; i < 256; ++i) {
                    ASSERT_GE(m.Get(ch)[i], c.lowest) << c.name << " " << ch << " " << i;
                    ASSERT_LE(m.Get(ch)[i], c.highest) << c.name << " " << ch << " " << i;
                }
        }
    }

    // The meter bit cleared, or no reader: no signals are written.
    for (const bool bit : {false, true}) {
        SaturatorHost host(64);
        host.M().GetMeterSignals().SetMeterBit(bit);
        if (!bit) host.M().GetChildren().AttachMeterReader();
        Fill(host, 64, 0.5f);
        host.Process(64);
        EXPECT_EQ(host.M().GetMeterSignals().GetLength(), 0) << bit;
        EXPECT_EQ(host.M().GetParent()->GetMeterSignals().GetLength(), 0) << bit;
    }
}

// Without a reader the meters are not computed, and the sound is the same
// bit for bit. A reader that attaches (here at the parent, whose meters
// show the signals) gets the values a reader all along gets within a few
// blocks: the means start afresh, without the levels from before it came.
// The meters' windows cost memory that nothing reads without a reader:
// they are made when one attaches (at the parent, whose meters show them),
// kept by later set-ups, and made at once by a set-up that finds a reader.
TEST(YSaturatorTests, TheMeterWindowsAreMadeOnlyForAReader) {
    SaturatorHost host(256);
    YSaturator& s = host.M();
    EXPECT_FALSE(s.AreMeterWindowsMade());
    Fill(host, 256, 0.5f);
    host.Process(256);
    EXPECT_FALSE(s.AreMeterWindowsMade()) << "blocks without a reader make none";
    s.GetParent()->GetChildren().AttachMeterReader();
    EXPECT_TRUE(s.AreMeterWindowsMade());
    s.GetParent()->GetChildren().DetachMeterReader();
    s.PrepareProcessing();
    EXPECT_TRUE(s.AreMeterWindowsMade()) << "kept";

    SaturatorHost other(256);
    other.M().GetParent()->GetChildren().AttachMeterReader();
    other.M().PrepareProcessing();
    EXPECT_TRUE(other.M().AreMeterWindowsMade());
}

TEST(YSaturatorTests, MeterSignalsWaitForAReaderAndLeaveTheSoundAlone) {
    constexpr int32_t kN = 256;
    struct Case {
        const char* name;
        int32_t mode;
        double inputGain;
    };
    const Case cases[] = {{"driven shaper", 0, 24.0}, {"another shaper", 3, 24.0}, {"disabled", 9, 24.0}};
    for (const Case& c : cases) {
        SaturatorHost always(kN), later(kN);
        for (SaturatorHost* host : {&always, &later}) {
            Choose(host->M().Parameters().Mode(), c.mode);
            Set(host->M().Parameters().InputGain(), c.inputGain);
            host->M().PrepareProcessing();
        }
        YAudioPlugin& alwaysParent = *always.M().GetParent();
        YAudioPlugin& laterParent = *later.M().GetParent();
        const YMeterSignals& alwaysMeters = alwaysParent.GetMeterSignals();
        const YMeterSignals& laterMeters = laterParent.GetMeterSignals();
        alwaysParent.GetChildren().AttachMeterReader();
        // Blocks 0-29 driven hard, then quiet; later reads in 10-19 and from 60 on.
        for (int32_t block = 0; block < 64; ++block) {
            if (block == 10 || block == 60) laterParent.GetChildren().AttachMeterReader();
            if (block == 20) laterParent.GetChildren().DetachMeterReader();
            const float level = block < 30 ? 0.5f : 0.02f;
            for (int32_t ch = 0; ch < 2; ++ch)
                for (int32_t i = 0; i < kN; ++i)
                    always.In(ch)[size_t(i)] = later.In(ch)[size_t(i)] =
                        level * float(std::sin(2.0 * M_PI * (i + ch * 16) / 64.0));
            // The second change of Input gain ramps inside the block.
            if (block == 40)
                for (SaturatorHost* host : {&always, &later})
                    Set(host->M().Parameters().InputGain(), c.inputGain - 3.0);
            always.Process(kN);
            later.Process(kN);
            for (int32_t ch = 0; ch < 2; ++ch)
                for (int32_t i = 0; i < kN; ++i)
                    ASSERT_EQ(std::bit_cast<uint32_t>(always.Out(ch)[size_t(i)]),
                              std::bit_cast<uint32_t>(later.Out(ch)[size_t(i)]))
                        << c.name << " block " << block << " channel " << ch << " sample " << i;
            // The module's own signals (the test parent runs no block of its own).
            const bool read = (block >= 10 && block < 20) || block >= 60;
            ASSERT_EQ(later.M().GetMeterSignals().GetLength(), read ? kN : 0) << c.name << " block " << block;
            ASSERT_EQ(always.M().GetMeterSignals().GetLength(), kN) << c.name << " block " << block;
            // From the block after the reader came back the means hold the quiet signal only.
            if (block < 61) continue;
            for (int32_t ch = 0; ch < 2; ++ch)
                for (int32_t i = 0; i < kN; ++i)
                    ASSERT_NEAR(laterMeters.Get(ch)[i], alwaysMeters.Get(ch)[i], 2e-3)
                        << c.name << " block " << block << " channel " << ch << " sample " << i;
        }
    }
}

// The modulated entry applies input gain per sample around the saturation
// (here disabled, so the signal only shows the gains), in a processing state
// of its own that the module sizes.
TEST(YSaturatorTests, ModulatedEntryAppliesGainsPerSampleInItsOwnState) {
    constexpr int32_t kN = 64;
    SaturatorHost host(kN);
    YSaturator& s = host.M();
    Choose(s.Parameters().Mode(), 9);
    s.PrepareProcessing();
    YCompanionModulation::Modulation modulation(kN);
    const std::vector<float> gains = {0.0f, -6.0f, 6.0f, -20.0f};
    modulation.Modulate(s.Parameters().InputGain(), gains);
    YModularBlockContext context{&modulation.context};

    const size_t size = s.ConstructProcessingState(nullptr);
    ASSERT_GT(size, 0u);
    auto* memory = static_cast<std::byte*>(
        ::operator new(size, std::align_val_t(YModulatedEntryHooks::kProcessingStateAlignment)));
    ASSERT_EQ(s.ConstructProcessingState(memory), size);
    ASSERT_TRUE(s.PrepareProcessingState(memory));
    for (int32_t i = 0; i < kN; ++i) host.In(0)[size_t(i)] = host.In(1)[size_t(i)] = 0.25f * ((i % 5) - 2);
    for (int32_t block = 0; block < 2; ++block) {
        modulation.Begin();
        EXPECT_EQ(host.ProcessModulated(&context, memory, kN), 0);
        for (int32_t k = 0; k < kN; ++k) {
            const float expected = host.In(0)[size_t(k)] * std::pow(10.0f, gains[size_t(k) % 4] / 20.0f);
            ASSERT_NEAR(host.Out(1)[size_t(k)], expected, 1e-4) << block << " " << k;
        }
    }
    // The modulated entry makes no meter signals.
    EXPECT_EQ(s.GetMeterSignals().GetLength(), 0);
    s.DestroyProcessingState(memory);
    ::operator delete(memory, std::align_val_t(YModulatedEntryHooks::kProcessingStateAlignment));
}

// A new Attack asks for the compander's rebuild at once, so the UI thread's
// next update rebuilds it before any block: the first block then sounds as
// in a module set up with that Attack.
TEST(YSaturatorTests, NewAttackRebuildsTheCompanderBeforeTheNextBlock) {
    const auto run = [](bool changeAfterSetUp) {
        SaturatorHost host(256);
        YSaturator& s = host.M();
        s.Parameters().Compander().SetOn(true);
        if (!changeAfterSetUp) s.Parameters().CompanderAttack().SetNormalized(0.9);
        s.PrepareProcessing();
        if (changeAfterSetUp) {
            s.Parameters().CompanderAttack().SetNormalized(0.9);
            s.ProcessUpdate();
        }
        for (int32_t i = 0; i < 256; ++i)
            host.In(0)[size_t(i)] = host.In(1)[size_t(i)] = i < 128 ? 0.0f : 0.9f;
        host.Process(256);
        return std::vector<float>(host.Out(0).begin(), host.Out(0).begin() + 256);
    };
    const std::vector<float> changed = run(true), prepared = run(false);
    for (int32_t i = 0; i < 256; ++i) ASSERT_NEAR(changed[size_t(i)], prepared[size_t(i)], 1e-6) << i;
}

} // namespace
