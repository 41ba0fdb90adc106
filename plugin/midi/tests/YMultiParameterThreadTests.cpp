// Multiparameters across threads: the audio thread runs blocks in which a
// meter multiparameter follows its target and a gliding one applies its
// links, while the UI thread edits the links and loads states. Meant to run
// under ThreadSanitizer (label "threads").

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "io/xml/YXMLItem.h"
#include "plugin/midi/YMultiParameterPlugin.h"
#include "testing/YAudioThread.h"
#include "testing/YTestHostAdapter.h"

namespace YMultiParameterThreadTestsDetail {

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
    Real a{this, "A"};
    Real b{this, "B"};
};

} // namespace YMultiParameterThreadTestsDetail

TEST(YMultiParameterThreadTests, LinkEditsAndLoadsRaceFreeWithMovingMultiParameters) {
    using namespace YMultiParameterThreadTestsDetail;
    YTestHostAdapter adapter;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(adapter.Start(&plugin, 48000.0, 2, 2, 256));
    for (int32_t ch = 0; ch < 2; ++ch) std::fill(adapter.Input(ch).begin(), adapter.Input(ch).end(), 0.25f);

    // A state with a slow glide of multiparameter 0 onto B and a meter on A.
    YMultiParameterList& multis = plugin.GetMultiParameters();
    YMultiParameter& glide = *multis.Get(0);
    glide.Controls().GetSpeedParameter().Member().SetValue(5);
    glide.AddLink().SetParameterName(YString("B"));
    YMultiParameter& meter = *multis.Get(1);
    meter.SetMode(YMultiParameter::kMeter);
    meter.AddLink().SetParameterName(YString("A"));
    YXMLItem state(YString("Plugin"));
    YXMLStore write{YXMLStore::kWriting, &state};
    ASSERT_TRUE(plugin.GetStateStore().StoreLock(write));
    YXMLStore read{0, &state};
    ASSERT_TRUE(plugin.GetStateStore().StoreLock(read));

    YAudioThread audio([&](int32_t block) { adapter.Process(64 + block % 192); }, 1500);
    int32_t edits = 0;
    // Blocks run until the edits stop, so that every edit meets them.
    while (edits == 0 || audio.GetBlockCount() < 1500) {
        YMultiParameter& target = *multis.Get(edits % 2);
        {
            YScopedLock hold(target.GetItemLock());
            YParameterLink& link = target.AddLink();
            link.SetParameterName(YString(edits % 3 ? "A" : "B"));
            link.ResolveTarget();
            if (target.GetLinkCount() > 3) target.RemoveLink(0);
        }
        if (edits % 16 == 0) {
            YXMLStore again{0, &state};
            EXPECT_TRUE(plugin.GetStateStore().StoreLock(again));
        }
        ++edits;
    }
    EXPECT_GE(audio.Stop(), 1500);
    EXPECT_GT(edits, 0);
}

// The GUI tick applies a multiparameter's new value (from the host or an
// edit) on the UI thread while the audio thread glides it: the applied value
// crosses threads without a race, and a glide step never writes over the
// value the UI thread applied meanwhile.
TEST(YMultiParameterThreadTests, AValueAppliedOnTheUIThreadIsNotLostToAGlideStep) {
    using namespace YMultiParameterThreadTestsDetail;
    YTestHostAdapter adapter;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(adapter.Start(&plugin, 48000.0, 2, 2, 256));
    for (int32_t ch = 0; ch < 2; ++ch) std::fill(adapter.Input(ch).begin(), adapter.Input(ch).end(), 0.25f);
    YMultiParameter& glide = *plugin.GetMultiParameters().Get(0);
    glide.Controls().GetSpeedParameter().Member().SetValue(5);
    {
        YScopedLock hold(glide.GetItemLock());
        glide.AddLink().SetParameterName(YString("B"));
        glide.GetParameterLink(0)->ResolveTarget();
    }
    plugin.GetMultiParameters().UpdateActivity();

    YAudioThread audio([&](int32_t) { adapter.Process(64); });
    int32_t lost = 0;
    for (int32_t i = 0; i < 200; ++i) {
        const double v = i % 2 ? 0.9 : 0.1;
        glide.Controls().AssignValue(v);
        // A busy application (the block's own) is tried again, as the tick does.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!glide.ApplyToLinks(false, true) && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        audio.WaitForBlocks(2);
        lost += glide.Motion().GetAppliedValue() != v;
    }
    audio.Stop();
    EXPECT_EQ(lost, 0);
}
