/*
 * Round-trips the links of a multiparameter through a preset. A plugin with two parameters runs in
 * a test host, YLinkOwnerPresetClient writes the links into an XML item, and after the links are
 * cleared it loads them back and must bind them to the parameters again by name. The test then
 * drives the multiparameter to see the loaded links work, and checks that a cancelled name prompt
 * leaves the item empty.
 */
#include <gtest/gtest.h>

#include "io/xml/YXMLItem.h"
#include "plugin/midi/YMultiParameterPlugin.h"
#include "presets/YLinkOwnerPresetClient.h"
#include "testing/YTestHostAdapter.h"

namespace YLinkOwnerPresetClientTestsDetail {

struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
        SetOption(YParameterFlags::kImmediate, true);
    }
};

struct Plugin : YMultiParameterPlugin {
    Plugin() {
        options.defaultChannelCount = 2;
        options.multiParameterCount = 2;
    }
    YMultiParameter& Multi(int32_t index) { return *GetMultiParameters().Get(index); }
    // Both parameters are built before the constructor body sets the options, and each passes this
    // plugin to SetupReal as its owner.
    Real a{this, "A"};
    Real b{this, "B"};
};

// Cancels every name it is asked for.
struct Cancel : YPresetNamePrompt {
    bool AskName(YString&, YString&) override { return false; }
};

} // namespace YLinkOwnerPresetClientTestsDetail

TEST(YLinkOwnerPresetClientTests, APresetCarriesTheLinksAndLoadsThemBound) {
    using namespace YLinkOwnerPresetClientTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YMultiParameter& multi = plugin.Multi(0);
    // No parameter is called "Gone", so the third link must survive the round trip without a
    // target.
    for (const char* name : {"A", "B", "Gone"})
        multi.AddLink().SetParameterName(YString::ConstructAnsi(name));
    plugin.GetChildren().ResolveLinkTargets(multi);
    // This maximum must come back with the preset; it is also why b ends at 0.5 when the
    // multiparameter goes to 1.0.
    multi.GetParameterLink(1)->SetMaxValue(0.5);
    YLinkOwnerPresetClient client(multi);

    YXMLItem preset(YString("Preset"));
    ASSERT_TRUE(client.SavePreset(preset, 0, true, YString("Wide")));
    EXPECT_EQ(preset.GetSubItemCount(), 3);
    EXPECT_FALSE(preset.HasAttribute(YHashedString::Copied("1"))) << "no value: only the links";

    multi.ClearLinks();
    ASSERT_TRUE(client.LoadPreset(preset));
    ASSERT_EQ(multi.GetLinkCount(), 3);
    EXPECT_EQ(multi.GetParameterLink(0)->GetTarget(), &plugin.a);
    EXPECT_EQ(multi.GetParameterLink(1)->GetMaxValueParameter().GetValue(), 0.5);
    EXPECT_EQ(multi.GetParameterLink(2)->GetTarget(), nullptr);
    EXPECT_TRUE(multi.GetParameterLink(2)->IsEnabled()) << "waits for its row";
    EXPECT_TRUE(plugin.Context().replacementLog.IsEmpty()) << "the log was handed on";
    // Applying the multiparameter reaches the loaded links.
    multi.GetValueParameter().SetNormalizedChecked(1.0);
    multi.GetValueParameter().SetNormalized(1.0);
    EXPECT_EQ(plugin.b.GetCurrentValue(), 0.5);

    // A cancelled name saves nothing.
    Cancel cancel;
    YPresetClient::SetNamePrompt(&cancel);
    YXMLItem declined(YString("Preset"));
    EXPECT_FALSE(client.SavePreset(declined, 0, false, YString()));
    // The prompt is shared through the class and cancel is a local object, so the pointer has to
    // be cleared before the test returns.
    YPresetClient::SetNamePrompt(nullptr);
    EXPECT_EQ(declined.GetSubItemCount(), 0);
}
