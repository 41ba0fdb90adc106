#include <gtest/gtest.h>

#include <algorithm>

#include "io/xml/YXMLItem.h"
#include "plugin/midi/YMultiParameterPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace YMultiParameterPluginTestsDetail {

struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
        SetOption(kImmediate, true);
    }
};

// Three multiparameters and two targets.
struct Plugin : YMultiParameterPlugin {
    Plugin() {
        options.defaultChannelCount = 2;
        options.multiParameterCount = 3;
    }
    YMultiParameter& Multi(int32_t index) { return *GetMultiParameters().Get(index); }
    Real a{this, "A"};
    Real b{this, "B"};
};

} // namespace YMultiParameterPluginTestsDetail

TEST(YMultiParameterPluginTests, BlocksGlideTheLinksAndTheStateCarriesThem) {
    using namespace YMultiParameterPluginTestsDetail;
    // The adapters own their plug-ins.
    YTestHostAdapter host;
    Plugin& source = *new Plugin;
    ASSERT_TRUE(host.Start(&source, 48000, 2, 2, 256));
    // A signal keeps the plug-in awake.
    std::fill(host.Input(0).begin(), host.Input(0).end(), 0.5f);
    ASSERT_EQ(source.GetMultiParameters().GetCount(), 3);
    ASSERT_EQ(source.GetMultiParameterValueCount(), 3);
    YMultiParameter& multi = source.Multi(0);
    YParameterLink& link = multi.AddLink();
    link.SetParameterName(YString("A"));
    source.GetChildren().ResolveLinkTargets(multi);
    ASSERT_EQ(link.GetTarget(), &source.a);
    multi.GetSpeedParameter().Member().SetValue(0.01);
    source.GetMultiParameters().UpdateActivity();
    multi.GetValueParameter().SetNormalizedChecked(1.0);
    multi.GetValueParameter().SetNormalized(1.0);
    EXPECT_NEAR(source.a.GetValue(), 0.5, 1e-12) << "the glide starts where it was";
    // A full glide takes 480 samples here.
    host.Process(120);
    EXPECT_NEAR(source.a.GetValue(), 0.75, 1e-9);
    host.Process(256);
    EXPECT_EQ(source.a.GetValue(), 1.0);

    YXMLItem state(YString("Plugin"));
    YXMLStore write{YXMLStore::kWriting, &state};
    ASSERT_TRUE(source.StoreLock(write));

    YTestHostAdapter other;
    Plugin& target = *new Plugin;
    ASSERT_TRUE(other.Start(&target, 48000, 2, 2, 256));
    YXMLStore read{0, &state};
    YString error;
    ASSERT_TRUE(target.StoreLock(read, &error)) << error.ToUtf8();
    YMultiParameter& back = target.Multi(0);
    ASSERT_EQ(back.GetLinkCount(), 1);
    EXPECT_EQ(back.GetParameterLink(0)->GetTarget(), &target.a);
    EXPECT_EQ(back.GetValueParameter().GetValue(), 1.0);
    EXPECT_EQ(back.GetSpeedParameter().GetValue(), 0.01);
    EXPECT_TRUE(target.GetLoadReport().IsEmpty());
}

TEST(YMultiParameterPluginTests, ASleepingPluginStillMovesItsMultiParameters) {
    using namespace YMultiParameterPluginTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YMultiParameter& multi = plugin.Multi(1);
    YParameterLink& link = multi.AddLink();
    link.SetParameterName(YString("B"));
    plugin.GetChildren().ResolveLinkTargets(multi);
    multi.GetSpeedParameter().Member().SetValue(0.01);
    plugin.GetMultiParameters().UpdateActivity();
    host.Process(128);
    ASSERT_TRUE(plugin.GetSleepTracker().IsAsleep());
    multi.GetValueParameter().SetNormalizedChecked(0.0);
    multi.GetValueParameter().SetNormalized(0.0);
    host.Process(120);
    EXPECT_TRUE(plugin.GetSleepTracker().IsAsleep());
    EXPECT_NEAR(plugin.b.GetValue(), 0.25, 1e-9);
}
