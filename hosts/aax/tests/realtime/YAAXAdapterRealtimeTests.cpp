// Proves that a plug-in driven through the AAX process callback, with
// incoming MIDI, outgoing MIDI, host parameter values and a transport,
// neither allocates nor waits for a lock, for blocks of 1 to 64 samples and
// a sparse set up to 4096.

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "hosts/aax/tests/YAAXTestHost.h"
#include "testing/YAllocationCounter.h"
#include "testing/YTestHostAdapter.h"

TEST(YAAXAdapterRealtimeTests, ProcessCallbackWithMIDIAndTransportNeverAllocatesOrWaits) {
    using namespace YAAXTestHost;
    constexpr int32_t kMaxBlock = 4096;
    auto* plugin = new YTestGainPlugin;
    plugin->GetOptions().kindFlags1 |= YPluginOptions::Kind1::kHandlesMIDI;
    YAudioPluginAAXAdapter adapter(plugin);
    Controller controller;
    Transport transport;
    transport.numerator = 6;
    transport.denominator = 8;
    transport.playing = true;
    transport.looping = true;
    transport.loopEnd = 8 * 960000;
    ASSERT_EQ(adapter.Initialize(&controller, &transport), aax::AAX_SUCCESS);
    plugin->GetConfiguration().midiThru = true;

    Block block(2, 2, kMaxBlock);
    block.Attach(adapter);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < kMaxBlock; ++i) block.In(c)[size_t(i)] = float(i % 50) * 0.01f;
    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    std::vector<aax::MIDIPacket> packets;
    for (int32_t n : sizes) {
        packets.push_back(Packet(0, 0x90, 60, 100));
        packets.push_back(Packet(uint32_t(n - 1), 0x80, 60, 0));
    }
    const uint8_t program[4] = {0xC0, 3, 0, 0};

    int64_t allocations = -1;
    uint64_t waits = 1;
    std::thread audio([&] {
        // The adapter learns its audio thread from the first block.
        block.Run(1);
        YAllocationCounter::Watch watch;
        for (int32_t pass = 0; pass < 2; ++pass)
            for (size_t s = 0; s < sizes.size(); ++s) {
                const int32_t n = sizes[s];
                block.midiIn.SetInput(&packets[2 * s], 2);
                adapter.GenerateMIDIEvent(n / 2, program);
                block.Run(n);
                transport.ticks += int64_t(n) * 20000;
                transport.samples += n;
            }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    // Every generated message and the incoming ones passed through.
    EXPECT_EQ(block.midiOut.postedCount, int32_t(3 * 2 * sizes.size()));
    EXPECT_EQ(adapter.DroppedMIDIEvents(), 0);
    EXPECT_EQ(plugin->processedSamples.load() > 0, true);
    EXPECT_GT(block.Out(0)[49], 0.4f) << "the blocks were processed";
}
