// The plug-in across threads, as a host drives it: the audio thread runs
// blocks (with host values and MIDI) while the UI thread edits parameters,
// saves and loads the state and runs the interface's timer. Meant to run under
// ThreadSanitizer (label "threads"); in other builds it checks that both
// sides got through their work.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/core/YChannelModes.h"
#include "testing/YAudioThread.h"
#include "testing/YTestHostAdapter.h"

TEST(YPluginThreadTests, EditsAndStoresRaceFreeWithProcessing) {
    YTestHostAdapter adapter;
    auto* plugin = new YTestGainPlugin(2);
    plugin->processingLatency.store(64);
    ASSERT_TRUE(adapter.Start(plugin, 48000.0, 2, 2, 256));
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < 256; ++i) adapter.Input(ch)[size_t(i)] = (i % 32 < 16 ? 0.25f : -0.25f);
    const int32_t row = plugin->GetHostTable().GetParameterIndex(&plugin->gain);
    ASSERT_GE(row, 0);

    std::atomic<bool> uiRunning{false};
    const uint8_t note[4] = {0x90, 64, 90, 0};
    YAudioThread audio(
        [&](int32_t block) {
            // Both sides must overlap however the threads are scheduled.
            while (!uiRunning.load()) std::this_thread::yield();
            plugin->SetParameterFromHost(block % 200, row, (block % 11) / 11.0);
            plugin->ScheduleMIDIEvent(block % 256, note);
            adapter.Process(256);
        },
        2000, 2000);

    int32_t stores = 0;
    uiRunning.store(true);
    while (!audio.IsDone()) {
        plugin->Ramps().SetParameterEdited(0, row, (stores % 13) / 13.0);
        YXMLItem item;
        YXMLStore store{YXMLStore::kWriting, &item};
        plugin->Store(store);
        adapter.OnTimer();
        ++stores;
        // A block that meets a save passes dry; leave the audio thread room
        // to process some blocks however the threads are scheduled.
        std::this_thread::yield();
    }
    EXPECT_EQ(audio.Stop(), 2000);
    EXPECT_GT(stores, 0);
    EXPECT_GT(plugin->processedSamples.load(), 0);
}

TEST(YPluginThreadTests, ChunkLoadsRaceFreeWithProcessing) {
    YTestHostAdapter adapter;
    auto* plugin = new YTestGainPlugin(2);
    ASSERT_TRUE(adapter.Start(plugin, 48000.0, 2, 2, 128));
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < 128; ++i) adapter.Input(ch)[size_t(i)] = (i % 16 < 8 ? 0.5f : -0.5f);
    // Chunks that differ in their channel mode, so each load sets the road up anew.
    const int32_t modes[] = {YChannelModes::kLeftRight, YChannelModes::kMono, YChannelModes::kLeft};
    std::vector<std::vector<uint8_t>> chunks;
    for (int32_t mode : modes) {
        plugin->GetConfiguration().channelMode = mode;
        ASSERT_TRUE(adapter.SaveChunk(chunks.emplace_back()));
    }

    constexpr int32_t kLoads = 150;
    YAudioThread audio([&](int32_t) { adapter.Process(128); });
    // The loads start once the audio thread runs, so both sides overlap.
    audio.WaitForBlocks(1);
    int32_t loaded = 0;
    for (int32_t i = 0; i < kLoads; ++i) {
        const std::vector<uint8_t>& chunk = chunks[size_t(i) % chunks.size()];
        loaded += adapter.LoadSettingsChunk(chunk.data(), int64_t(chunk.size())) ? 1 : 0;
    }
    const int32_t blocks = audio.Stop();
    EXPECT_EQ(loaded, kLoads);
    EXPECT_EQ(plugin->GetConfiguration().channelMode, modes[(kLoads - 1) % 3]);
    EXPECT_GT(blocks, 1);
}
