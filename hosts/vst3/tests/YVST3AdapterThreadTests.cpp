// The host's UI thread saving and loading state and switching the adapter on
// and off while its audio thread runs blocks: run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "testing/YAudioThread.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YVST3TestHost.h"

TEST(YVST3AdapterThreadTests, StateAndActivationOnTheUIThreadWhileBlocksRun) {
    using namespace YVST3TestHost;
    constexpr int32_t kBlock = 64;
    auto* plugin = new YTestGainPlugin;
    auto* adapter = new YAudioPluginVST3Adapter(plugin);
    adapter->initialize(nullptr);
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kBlock, 48000.0};
    adapter->setupProcessing(setup);
    adapter->setActive(1);
    adapter->setProcessing(1);
    plugin->GetConfiguration().midiThru = true;

    bool finite = true;
    int64_t eventsOut = 0;
    Block block(1, 1, 2, kBlock);
    for (int32_t i = 0; i < kBlock; ++i) block.In(0)[size_t(i)] = block.In(1)[size_t(i)] = 0.5f;
    YAudioThread audio([&](int32_t) {
        block.inputEvents.events.clear();
        block.inputEvents.events.push_back(NoteOn(1, 0, 60, 0.5f));
        block.outputEvents.events.clear();
        block.Run(*adapter, kBlock);
        eventsOut += block.outputEvents.getEventCount();
        for (int32_t i = 0; i < kBlock; ++i) finite = finite && std::isfinite(block.Out(0)[size_t(i)]);
    });

    const vst3::ParamID gain = vst3::ParamID(plugin->GetHostTable().GetParameterIndex(&plugin->gain));
    int32_t loaded = 0;
    int32_t round = 0;
    for (; round < 100 || audio.GetBlockCount() < 100; ++round) {
        plugin->gain.SetNormalizedChecked(round % 2 ? 0.25 : 0.75);
        // A value the host set that no block has delivered yet: the save
        // applies it, waiting for the block that runs.
        adapter->setParamNormalized(gain, round % 3 ? 0.5 : 0.6);
        MemoryStream saved;
        ASSERT_EQ(adapter->getState(&saved), vst3::kResultOk);
        saved.position = 0;
        if (adapter->setState(&saved) == vst3::kResultOk) ++loaded;
        adapter->setProcessing(0);
        adapter->setActive(0);
        adapter->setActive(1);
        adapter->setProcessing(1);
        const uint8_t program[4] = {0xC0, uint8_t(round & 0x7F), 0, 0};
        adapter->GenerateMIDIEvent(0, program);
    }
    audio.Stop();
    EXPECT_EQ(loaded, round) << "every saved state loaded back";
    EXPECT_TRUE(finite);
    EXPECT_GT(eventsOut, 0);
    adapter->release();
}
