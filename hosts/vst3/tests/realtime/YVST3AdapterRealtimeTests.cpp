// Proves that a plug-in driven through the VST3 adapter's process call, with
// parameter points, incoming events, outgoing MIDI and a transport, neither
// allocates nor waits for a lock, for blocks of 1 to 64 samples and a sparse
// set up to 4096, blocks without samples among them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "testing/YAllocationCounter.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YVST3TestHost.h"

TEST(YVST3AdapterRealtimeTests, ProcessWithPointsEventsAndOutgoingMIDINeverAllocatesOrWaits) {
    using namespace YVST3TestHost;
    constexpr int32_t kMaxBlock = 4096;
    auto* plugin = new YTestGainPlugin;
    auto* adapter = new YAudioPluginVST3Adapter(plugin);
    adapter->initialize(nullptr);
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kMaxBlock, 48000.0};
    adapter->setupProcessing(setup);
    adapter->setActive(1);
    adapter->setProcessing(1);
    // Incoming MIDI goes straight back out, so every block sends MIDI too.
    plugin->GetConfiguration().midiThru = true;

    Block block(1, 1, 2, kMaxBlock);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < kMaxBlock; ++i) block.In(c)[size_t(i)] = float(i % 50) * 0.01f;
    ValueQueue queue(0, 4);
    block.changes.queues.push_back(&queue);
    block.context.state |= vst3::ProcessContext::kTimeSigValid | vst3::ProcessContext::kBarPositionValid |
                           vst3::ProcessContext::kProjectTimeMusicValid;
    block.context.timeSigNumerator = 6;
    block.context.timeSigDenominator = 8;

    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    int64_t allocations = -1;
    uint64_t waits = 1;
    int64_t eventsOut = 0;
    std::thread audio([&] {
        YAllocationCounter::Watch watch;
        for (int32_t pass = 0; pass < 2; ++pass)
            for (int32_t n : sizes) {
                queue.points.clear();
                int32_t index = 0;
                queue.addPoint(0, 0.25, index);
                queue.addPoint(n - 1, 0.75, index);
                block.inputEvents.events.clear();
                block.inputEvents.events.push_back(NoteOn(0, 0, 60, 0.8f));
                block.inputEvents.events.push_back(NoteOn(n - 1, 0, 60, 0.0f));
                block.outputEvents.events.clear();
                block.Run(*adapter, n);
                eventsOut += block.outputEvents.getEventCount();
                // A host flushing parameters between blocks.
                block.Run(*adapter, 0);
                block.context.barPositionMusic += 0.5;
            }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    EXPECT_GT(eventsOut, int64_t(sizes.size())) << "MIDI went out";
    EXPECT_GT(block.Out(0)[49], 0.4f) << "the blocks were processed";
    EXPECT_EQ(adapter->DroppedMIDIEvents(), 0);
    adapter->release();
}

// Every kind of point (plug-in parameter, bypass, controllers, program, a
// value that is no number) with host values pending from setParamNormalized:
// the audio thread empties the pending list without freeing or waiting.
TEST(YVST3AdapterRealtimeTests, PointsAndPendingHostValuesNeverAllocateOrWait) {
    using namespace YVST3TestHost;
    using Adapter = YAudioPluginVST3Adapter;
    constexpr int32_t kMaxBlock = 4096;
    auto* plugin = new YTestGainPlugin;
    auto* adapter = new Adapter(plugin);
    adapter->initialize(nullptr);
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kMaxBlock, 48000.0};
    adapter->setupProcessing(setup);
    adapter->setActive(1);
    adapter->setProcessing(1);
    const vst3::ParamID gain = vst3::ParamID(plugin->GetHostTable().GetParameterIndex(&plugin->gain));

    Block block(1, 1, 2, kMaxBlock);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < kMaxBlock; ++i) block.In(c)[size_t(i)] = 0.5f;
    const vst3::ParamID ids[] = {gain, Adapter::kBypassId, 10007, 10128, 10129, Adapter::kProgramId, 12000};
    std::vector<std::unique_ptr<ValueQueue>> queues;
    for (vst3::ParamID id : ids) {
        queues.push_back(std::make_unique<ValueQueue>(id, 4));
        block.changes.queues.push_back(queues.back().get());
    }

    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    int64_t allocations = 0;
    uint64_t waits = 0;
    bool pendingRead = true;
    std::thread audio([&] {
        for (int32_t pass = 0; pass < 2; ++pass)
            for (int32_t n : sizes) {
                // The host's UI side, outside the watch.
                adapter->setParamNormalized(gain, n % 2 ? 0.25 : 0.75);
                pendingRead = pendingRead && adapter->getParamNormalized(gain) == (n % 2 ? 0.25 : 0.75);
                for (auto& queue : queues) {
                    queue->points.clear();
                    int32_t index = 0;
                    queue->addPoint(0, 0.5, index);
                    queue->addPoint(n / 2, std::nan(""), index);
                    queue->addPoint(n - 1, n % 3 ? 0.1 : 0.9, index);
                }
                YAllocationCounter::Watch watch;
                block.Run(*adapter, n);
                block.Run(*adapter, 0);
                allocations += watch.Allocations();
                waits += watch.Waits();
            }
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    EXPECT_TRUE(pendingRead) << "the host read back what it set";
    EXPECT_NE(adapter->getParamNormalized(gain), 0.25) << "the blocks emptied the pending list";
    adapter->release();
}
