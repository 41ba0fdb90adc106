// The host's UI thread asking for parameter values and texts while another
// thread holds the plug-in or its audio thread runs blocks with points: run
// under ThreadSanitizer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YVST3Strings.h"
#include "testing/YAudioThread.h"
#include "testing/YForeignLockHolder.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YVST3TestHost.h"

namespace YVST3ParameterThreadTestsDetail {

using namespace YVST3TestHost;
using Adapter = YAudioPluginVST3Adapter;
// Both the block size announced in setupProcessing and the size run below, so point offsets such
// as kThreadBlock / 2 = 32 fall inside each block.
constexpr int32_t kThreadBlock = 64;

// Takes the adapter through the host's call order: initialize, setup, activate, then start
// processing. The caller ends with release(); the tests keep using the plugin pointer until then
// and never delete it themselves.
Adapter* MakeAdapter(YTestGainPlugin* plugin) {
    auto* adapter = new Adapter(plugin);
    adapter->initialize(nullptr);
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kThreadBlock, 48000.0};
    adapter->setupProcessing(setup);
    adapter->setActive(1);
    adapter->setProcessing(1);
    return adapter;
}

} // namespace YVST3ParameterThreadTestsDetail

using namespace YVST3ParameterThreadTestsDetail;

TEST(YVST3ParameterThreadTests, ABusyPluginNeverMakesTheHostWait) {
    auto* plugin = new YTestGainPlugin;
    Adapter* adapter = MakeAdapter(plugin);
    const vst3::ParamID gain = vst3::ParamID(plugin->GetHostTable().GetParameterIndex(&plugin->gain));
    plugin->gain.SetNormalized(0.75);
    vst3::String128 text = {};
    // Made while the lock is free, so the refusal further down can only come from the held lock
    // and not from a bad text.
    ASSERT_EQ(adapter->getParamStringByValue(gain, 0.25, text), vst3::kResultOk);
    ASSERT_NE(text[0], 0);
    {
        // As a state load holds it while it replaces the parameters.
        YForeignLockHolder hold(plugin->Locks().GetParameterLock());
        // The gain was set to 0.75 above, so 0.0 here is the busy answer and not the stored value.
        EXPECT_EQ(adapter->getParamNormalized(gain), 0.0);
        // Starts non-empty, so that the check below proves the call wrote the terminator.
        vst3::String128 busy = {u'x'};
        EXPECT_EQ(adapter->getParamStringByValue(gain, 0.25, busy), vst3::kResultOk);
        EXPECT_EQ(busy[0], 0) << "an empty text";
        double value = -1;
        EXPECT_EQ(adapter->getParamValueByString(gain, text, value), vst3::kResultFalse);
        EXPECT_EQ(value, -1) << "a refused conversion writes nothing";
    }
    double value = -1;
    // The same text converts once the hold's scope has ended. The tolerance leaves room for
    // rounding in the text.
    EXPECT_EQ(adapter->getParamValueByString(gain, text, value), vst3::kResultOk);
    EXPECT_NEAR(value, 0.25, 0.01);
    EXPECT_DOUBLE_EQ(adapter->getParamNormalized(gain), 0.75);
    adapter->release();
}

TEST(YVST3ParameterThreadTests, ValuesTextsAndStateOnTheUIThreadWhileBlocksApplyPoints) {
    auto* plugin = new YTestGainPlugin;
    Adapter* adapter = MakeAdapter(plugin);
    const vst3::ParamID gain = vst3::ParamID(plugin->GetHostTable().GetParameterIndex(&plugin->gain));

    // A plain bool written by the audio callback, so it may be read only after audio.Stop().
    bool finite = true;
    Block block(1, 1, 2, kThreadBlock);
    for (int32_t i = 0; i < kThreadBlock; ++i) block.In(0)[size_t(i)] = block.In(1)[size_t(i)] = 0.5f;
    ValueQueue gainPoints(gain, 4);
    ValueQueue bypassPoints(Adapter::kBypassId, 2);
    ValueQueue controllerPoints(10007, 2);
    block.changes.queues = {&gainPoints, &bypassPoints, &controllerPoints};
    // Queues are cleared first, or points would pile up from block to block. With n = 7 the gain
    // gets 0.25 at sample 0 and 0.5 at sample 32, and bypass goes on at sample 3; with n = 8 the
    // second gain is 0.75 and bypass goes off.
    YAudioThread audio([&](int32_t n) {
        int32_t index = 0;
        gainPoints.points.clear();
        gainPoints.addPoint(0, 0.25, index);
        gainPoints.addPoint(kThreadBlock / 2, n % 2 ? 0.5 : 0.75, index);
        bypassPoints.points.clear();
        bypassPoints.addPoint(3, n % 7 == 0 ? 1.0 : 0.0, index);
        controllerPoints.points.clear();
        controllerPoints.addPoint(5, 0.5, index);
        block.Run(*adapter, kThreadBlock);
        for (int32_t i = 0; i < kThreadBlock; ++i) finite = finite && std::isfinite(block.Out(0)[size_t(i)]);
    });

    int32_t loaded = 0;
    int32_t round = 0;
    // Goes on until both sides have done 100 turns, so a fast UI loop can't finish before the
    // blocks have overlapped it.
    for (; round < 100 || audio.GetBlockCount() < 100; ++round) {
        adapter->setParamNormalized(gain, round % 2 ? 0.1 : 0.9);
        const double read = adapter->getParamNormalized(gain);
        // Only the range can be checked: the audio thread's points compete with the 0.1 or 0.9
        // just set.
        EXPECT_TRUE(read >= 0.0 && read <= 1.0) << read;
        vst3::String128 text = {};
        adapter->getParamStringByValue(gain, 0.3, text);
        double value = 0;
        adapter->getParamValueByString(gain, text, value);
        adapter->getParamNormalized(Adapter::kBypassId);
        MemoryStream saved;
        ASSERT_EQ(adapter->getState(&saved), vst3::kResultOk);
        // Saving leaves the position at the end of the stream; loading has to start from its
        // beginning.
        saved.position = 0;
        if (adapter->setState(&saved) == vst3::kResultOk) ++loaded;
        adapter->SendBypassAutomation();
    }
    audio.Stop();
    EXPECT_EQ(loaded, round);
    EXPECT_TRUE(finite);
    adapter->release();
}

TEST(YVST3ParameterThreadTests, ABypassPointThatFindsThePluginBusyArrivesWithALaterBlock) {
    auto* plugin = new YTestGainPlugin;
    Adapter* adapter = MakeAdapter(plugin);
    Block block(1, 1, 2, kThreadBlock);
    ValueQueue queue(Adapter::kBypassId, 2);
    int32_t index = 0;
    queue.addPoint(0, 1.0, index);
    block.changes.queues.push_back(&queue);
    {
        YForeignLockHolder hold(plugin->Locks().GetParameterLock());
        block.Run(*adapter, kThreadBlock);
        EXPECT_FALSE(plugin->GetBuiltIns().bypass.IsOn());
        EXPECT_EQ(adapter->getParamNormalized(Adapter::kBypassId), 0.0) << "busy: no answer but 0";
    }
    // The second block carries no points, so bypass can only come on from the point kept from the
    // first.
    block.changes.queues.clear();
    block.Run(*adapter, kThreadBlock);
    EXPECT_TRUE(plugin->GetBuiltIns().bypass.IsOn());
    EXPECT_EQ(adapter->getParamNormalized(Adapter::kBypassId), 1.0);
    adapter->release();
}
