// The plug-in across threads, as a host drives it: the audio thread runs
// blocks (with host values and MIDI) while the UI thread edits parameters,
// stores the state and runs the interface's timer. Meant to run under
// ThreadSanitizer (label "threads"); in other builds it checks that both
// sides got through their work.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "io/xml/YXMLItem.h"
#include "plugin/parameters/YStore.h"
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

    std::atomic<bool> done{false};
    std::atomic<bool> uiRunning{false};
    std::atomic<int32_t> blocks{0};
    std::thread audio([&] {
        // Both sides must overlap however the threads are scheduled.
        while (!uiRunning.load()) std::this_thread::yield();
        const uint8_t note[4] = {0x90, 64, 90, 0};
        for (int32_t block = 0; block < 2000; ++block) {
            plugin->SetParameterFromHost(block % 200, row, (block % 11) / 11.0);
            plugin->ScheduleMIDIEvent(block % 256, note);
            adapter.Process(256);
            blocks.fetch_add(1);
        }
        done.store(true);
    });

    int32_t stores = 0;
    uiRunning.store(true);
    while (!done.load()) {
        plugin->Ramps().SetParameterEdited(0, row, (stores % 13) / 13.0);
        YXMLItem item;
        YXMLStore store{YXMLStore::kWriting, &item};
        plugin->Store(store);
        adapter.OnTimer();
        ++stores;
    }
    audio.join();
    EXPECT_EQ(blocks.load(), 2000);
    EXPECT_GT(stores, 0);
    EXPECT_GT(plugin->processedSamples.load(), 0);
}
