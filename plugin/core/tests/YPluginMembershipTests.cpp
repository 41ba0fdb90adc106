/*
 * Checks what ties a plug-in to its parent and its set-up: meter calls passed upwards, the
 * embedded flag passed downwards, the busy counter and the feedback buffers. Parent records the
 * calls that its children forward, so the tests can compare sender and length. Children are
 * attached before they publish.
 */
#include <gtest/gtest.h>

#include <vector>

#include "testing/YTestHostAdapter.h"

namespace YPluginMembershipTestsDetail {

// A parent that records the meter calls its children hand on.
struct Parent : YTestGainPlugin {
    // Records the forwarded call without the samples, whose pointers may be null in these tests.
    void PublishGainReduction(YAudioPlugin* child, const float* const*, int32_t n, int32_t) override {
        gainCalls.push_back({child, n});
    }
    void PublishLevelDetector(YAudioPlugin* child, const float* const*, int32_t n, int32_t) override {
        levelCalls.push_back({child, n});
    }
    struct Call {
        YAudioPlugin* child;
        int32_t n;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> gainCalls;
    std::vector<Call> levelCalls;
};

} // namespace YPluginMembershipTestsDetail

using namespace YPluginMembershipTestsDetail;

// The child passes null as the sender, and the parent must receive the child's own address
// instead. Detector values are dropped rather than delayed under a taken publishing lock: the 64
// sent before the unlock do not turn up later.
TEST(YPluginMembershipTests, MeterCallsGoToTheParentWithTheModuleAsChild) {
    Parent parent;
    YTestGainPlugin child;
    parent.AttachChild(&child, false);
    child.PublishGainReduction(nullptr, nullptr, 16, 2);
    child.PublishLevelDetector(nullptr, nullptr, 32, 2);
    EXPECT_EQ(parent.gainCalls, (std::vector<Parent::Call>{{&child, 16}}));
    EXPECT_EQ(parent.levelCalls, (std::vector<Parent::Call>{{&child, 32}}));

    // While the publishing lock is taken the detector values of the block are dropped.
    ASSERT_TRUE(child.GetMembership().TryLockPublishing());
    child.PublishLevelDetector(nullptr, nullptr, 64, 2);
    EXPECT_EQ(parent.levelCalls.size(), 1u);
    child.GetMembership().UnlockPublishing();
    child.PublishLevelDetector(nullptr, nullptr, 64, 2);
    EXPECT_EQ(parent.levelCalls.size(), 2u);

    // Without a parent nothing happens.
    YTestGainPlugin alone;
    alone.PublishGainReduction(nullptr, nullptr, 16, 2);
    alone.PublishLevelDetector(nullptr, nullptr, 16, 2);
}

// The option is set before AttachChild, since attaching is the step that hands it on.
TEST(YPluginMembershipTests, EmbeddedFlagPassesToChildrenAttachedLater) {
    for (bool embedded : {false, true}) {
        YTestGainPlugin parent;
        parent.GetMembership().SetOption(YPluginMembership::Options::kEmbedded, embedded);
        YTestGainPlugin child;
        parent.AttachChild(&child, false);
        EXPECT_EQ(child.GetMembership().IsEmbedded(), embedded);
    }
}

// A surplus LowerBusy is not remembered as a debt. If the counter went to -1, two raises and one
// lower would end at 0 instead of 1.
TEST(YPluginMembershipTests, BusyCounterNeverDropsBelowZero) {
    YPluginMembership membership;
    membership.LowerBusy();
    EXPECT_EQ(membership.GetBusy(), 0);
    membership.RaiseBusy();
    membership.RaiseBusy();
    membership.LowerBusy();
    EXPECT_EQ(membership.GetBusy(), 1);
}

TEST(YPluginMembershipTests, FeedbackChannelsAreMadeAtSetupAndOnlyGrow) {
    YTestHostAdapter host;
    auto* plugin = new YTestGainPlugin;
    EXPECT_FALSE(plugin->Context().feedback);
    ASSERT_TRUE(host.Start(plugin, 48000, 2, 2, 256));
    ASSERT_TRUE(plugin->Context().feedback);
    YFeedbackChannels& feedback = *plugin->Context().feedback;
    EXPECT_EQ(feedback.GetChannelCapacity(), 2);
    EXPECT_EQ(feedback.GetSampleCapacity(), 256);
    for (int32_t i = 0; i < YFeedbackChannels::kChannelCount; ++i) {
        ASSERT_EQ(feedback[i].buffers.size(), 2u) << i;
        EXPECT_EQ(feedback[i].buffers[1].size(), 256u) << i;
    }

    // The address is kept to show that a smaller block size does not reallocate. After the growth
    // to 1024 it may no longer point to live memory, so it is not used again.
    const float* held = feedback[15].buffers[0].data();
    plugin->GetConfiguration().hostMaxBlockSize = 64;
    plugin->Setup();
    EXPECT_EQ(feedback.GetSampleCapacity(), 256) << "a smaller block keeps the buffers";
    EXPECT_EQ(feedback[15].buffers[0].data(), held);
    plugin->GetConfiguration().hostMaxBlockSize = 1024;
    plugin->Setup();
    EXPECT_EQ(feedback.GetSampleCapacity(), 1024);
    EXPECT_EQ(feedback[15].buffers[0].size(), 1024u);
}
