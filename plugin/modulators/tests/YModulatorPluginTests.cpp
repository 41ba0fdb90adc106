#include <gtest/gtest.h>

#include <algorithm>

#include "plugin/modulators/YModulatorPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace YModulatorPluginTestsDetail {

struct Plugin : YModulatorPlugin {
    explicit Plugin(int32_t count) {
        options.defaultChannelCount = 2;
        options.modulatorCount = count;
    }
};

} // namespace YModulatorPluginTestsDetail

TEST(YModulatorPluginTests, ModulatorsAreMadeAsNewAndJoinTheMIDIProcessorOnce) {
    using namespace YModulatorPluginTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin(3);
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    ASSERT_EQ(plugin.GetModulatorCount(), 3);
    const int32_t receivers = plugin.GetMIDI().GetReceiverCount();
    for (int32_t i = 0; i < 3; ++i) {
        YLFO& lfo = *plugin.GetModulator(i);
        EXPECT_EQ(lfo.GetIndex(), i);
        EXPECT_EQ(lfo.GetLinkCount(), 0);
        EXPECT_FALSE(lfo.detector);
        EXPECT_FALSE(lfo.followerChanged);
        EXPECT_FALSE(lfo.detectorChanged);
        EXPECT_EQ(lfo.mode, YLFO::kNormal);
    }
    EXPECT_EQ(plugin.GetModulator(3), nullptr);
    EXPECT_EQ(plugin.GetModulator(-1), nullptr);
    // A second set-up neither makes nor lists them again.
    plugin.SetupChannels();
    EXPECT_EQ(plugin.GetModulatorCount(), 3);
    EXPECT_EQ(plugin.GetMIDI().GetReceiverCount(), receivers);
    std::fill(host.Input(0).begin(), host.Input(0).end(), 0.5f);
    host.Process(256);
}
