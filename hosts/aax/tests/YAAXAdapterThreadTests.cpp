// The host's main thread setting and reading parameters and exchanging
// chunks while its audio thread runs the process callback: run under
// ThreadSanitizer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "hosts/aax/tests/YAAXTestHost.h"
#include "testing/YAudioThread.h"
#include "testing/YTestHostAdapter.h"

TEST(YAAXAdapterThreadTests, ParametersAndChunksOnTheMainThreadWhileBlocksRun) {
    using namespace YAAXTestHost;
    constexpr int32_t kBlock = 64;
    // The MIDI flag goes into the plug-in's options before the adapter is constructed from it;
    // midiThru is turned on only after Initialize has succeeded.
    auto* plugin = new YTestGainPlugin;
    plugin->GetOptions().kindFlags1 |= YPluginOptions::Kind1::kHandlesMIDI;
    YAudioPluginAAXAdapter adapter(plugin);
    Controller controller;
    Transport transport;
    ASSERT_EQ(adapter.Initialize(&controller, &transport), aax::AAX_SUCCESS);
    plugin->GetConfiguration().midiThru = true;

    Block block(2, 2, kBlock);
    block.Attach(adapter);
    for (auto& channel : block.in) std::fill(channel.begin(), channel.end(), 0.5f);
    // A note-on for key 60 at velocity 90. The node keeps only a pointer to this array, so it has
    // to outlive the audio thread, and every block reads the same packet again.
    const aax::MIDIPacket note[] = {Packet(0, 0x90, 60, 90)};
    block.midiIn.SetInput(note, 1);

    bool finite = true;
    // Declared after block and note, so an ASSERT that leaves the test early destroys the thread
    // before the buffers its callback uses.
    YAudioThread audio([&](int32_t) {
        block.Run(kBlock);
        for (int32_t i = 0; i < kBlock; ++i) finite = finite && std::isfinite(block.Out(0)[size_t(i)]);
    });

    int32_t loaded = 0;
    int32_t round = 0;
    // Goes on until both counts reach 100, so a fast main thread cannot finish before the audio
    // thread has run its share of blocks.
    for (; round < 100 || audio.GetBlockCount() < 100; ++round) {
        const double v = round % 2 ? 0.25 : 0.75;
        adapter.SetParameterNormalizedValue("0", v);
        // The update carries the opposite value: with v = 0.25 the set asks for 0.25 and the
        // update for 0.75, so the two paths keep disagreeing while blocks run.
        adapter.UpdateParameterNormalizedValue("0", 1.0 - v, aax::UpdateSource::kHost);
        adapter.SetParameterNormalizedRelative("0", 0.01);
        double read = 0;
        adapter.GetParameterNormalizedValue("0", &read);
        aax::TextObject text;
        adapter.GetParameterStringFromValue("0", read, &text, 16);
        adapter.SetParameterNormalizedValue(YAudioPluginAAXAdapter::kMasterBypassId,
                                            round % 7 == 0 ? 1.0 : 0.0);
        uint32_t size = 0;
        ASSERT_EQ(adapter.GetChunkSize(YAudioPluginAAXAdapter::kStateChunk, &size), aax::AAX_SUCCESS);
        ChunkRecord record(size);
        ASSERT_EQ(adapter.GetChunk(YAudioPluginAAXAdapter::kStateChunk, record.Get()), aax::AAX_SUCCESS);
        // Counted instead of asserted, so a failed load shows up in the comparison with round
        // after the loop.
        if (adapter.SetChunk(YAudioPluginAAXAdapter::kStateChunk, record.Get()) == aax::AAX_SUCCESS) ++loaded;
        // A program change; the mask keeps the program number within a MIDI data byte, 0 to 127.
        const uint8_t program[4] = {0xC0, uint8_t(round & 0x7F), 0, 0};
        adapter.GenerateMIDIEvent(0, program);
    }
    // The callback writes finite and the output node's count without a lock, so both are read only
    // after the thread is stopped.
    audio.Stop();
    EXPECT_EQ(loaded, round) << "every saved chunk loaded back";
    EXPECT_TRUE(finite);
    EXPECT_GT(block.midiOut.postedCount, 0);
}
