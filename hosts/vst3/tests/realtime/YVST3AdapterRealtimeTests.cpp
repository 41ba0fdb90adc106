// Proves that a plug-in driven through the VST3 adapter's process call, with
// parameter points, incoming events, outgoing MIDI and a transport, neither
// allocates nor waits for a lock, for blocks of 1 to 64 samples and a sparse
// set up to 4096, blocks without samples among them.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YProductDefinition.h"
#include "hosts/vst3/YVST3Strings.h"
#include "testing/YAllocationCounter.h"
#include "testing/YTestDeadline.h"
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

namespace YVST3AdapterRealtimeTestsDetail {

// A host's handler without a run loop that asks for the latency inside the
// restart, as a host may.
class AskingHandler : public YVST3TestHost::Unowned<vst3::IComponentHandler> {
public:
    vst3::tresult beginEdit(vst3::ParamID) override { return vst3::kResultOk; }
    vst3::tresult performEdit(vst3::ParamID, vst3::ParamValue) override { return vst3::kResultOk; }
    vst3::tresult endEdit(vst3::ParamID) override { return vst3::kResultOk; }
    vst3::tresult restartComponent(int32_t flags) override {
        if ((flags & vst3::kLatencyChanged) && adapter) {
            heard = adapter->getLatencySamples();
            ++restarts;
        }
        return vst3::kResultOk;
    }
    YAudioPluginVST3Adapter* adapter = nullptr;
    uint32_t heard = 0;
    int32_t restarts = 0;
};

} // namespace YVST3AdapterRealtimeTestsDetail

TEST(YVST3AdapterRealtimeTests, ALatencyReportFromTheBlocksNeverAllocatesOrWaits) {
    // The product switched to "Linear-phase" in a host without a run loop
    // (Ardour): the latency restart comes from a block, and the host's
    // latency query before each block (Ardour's plug-in insert makes it on
    // its process thread) carries no UI-thread work there.
    using namespace YVST3TestHost;
    using namespace YVST3AdapterRealtimeTestsDetail;
    constexpr int32_t kBlock = 256;
    vst3::FUnknown* made =
        YVST3DispatchCreateInstance(nullptr, YProductIdentity::kProductName, YProductIdentity::kCategory);
    auto* adapter = static_cast<YAudioPluginVST3Adapter*>(static_cast<vst3::IAudioProcessor*>(made));
    adapter->initialize(nullptr);
    AskingHandler handler;
    handler.adapter = adapter;
    adapter->setComponentHandler(&handler);
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kBlock, 48000.0};
    adapter->setupProcessing(setup);
    adapter->setActive(1);
    adapter->setProcessing(1);
    vst3::ParamID id = 0;
    for (int32_t i = 0; i < adapter->getParameterCount(); ++i) {
        vst3::ParameterInfo info{};
        adapter->getParameterInfo(i, info);
        std::string title;
        for (char16_t unit : ReadVST3Text(info.title, 128)) title.push_back(char(unit));
        if (title == "Linear Phase") id = info.id;
    }
    ASSERT_NE(id, 0u);

    Block block(1, 1, 2, kBlock);
    ValueQueue change(id, 1);
    change.points.push_back({0, 1.0});
    int64_t allocations = -1;
    uint64_t waits = 1;
    std::thread audio([&] {
        // Blocks first, so that whatever the first blocks set up is done.
        for (int32_t b = 0; b < 8; ++b) block.Run(*adapter, kBlock);
        block.changes.queues.push_back(&change);
        YAllocationCounter::Watch watch;
        uint32_t asked = 0;
        for (YTestDeadline deadline(2.0); asked == 0 && !deadline.Passed();) {
            // Ardour's insert asks once a restart dropped its figure.
            if (handler.restarts > 0) asked = adapter->getLatencySamples();
            block.Run(*adapter, kBlock);
            block.changes.queues.clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(handler.heard, 3072u) << "the restart from a block";
    EXPECT_EQ(handler.restarts, 1);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    adapter->setProcessing(0);
    adapter->setActive(0);
    adapter->setComponentHandler(nullptr);
    adapter->terminate();
    adapter->release();
}
