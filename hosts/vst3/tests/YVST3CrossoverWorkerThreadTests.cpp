// The plug-ins' worker designing a host's crossover switch, with its set-up,
// while a host without a run loop runs blocks and its UI thread saves, then
// stops the blocks and terminates and releases the component while the
// worker may still be at work: run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>

#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YProductDefinition.h"
#include "hosts/vst3/YVST3Strings.h"
#include "testing/YAudioThread.h"
#include "testing/YTestDeadline.h"
#include "testing/YVST3TestHost.h"
#include "testing/YVST3TestInstances.h"

namespace YVST3CrossoverWorkerThreadTestsDetail {

using namespace YVST3TestHost;
using Adapter = YAudioPluginVST3Adapter;

constexpr int32_t kWorkerBlock = 256;

} // namespace YVST3CrossoverWorkerThreadTestsDetail

using namespace YVST3CrossoverWorkerThreadTestsDetail;

TEST(YVST3CrossoverWorkerThreadTests, TerminateAndReleaseWhileTheWorkerDesignsNeverHang) {
    CountingHandler handler;
    int32_t restarts = 0;
    // Each round stops the blocks a little later after a switch, so that the
    // release meets the worker before, inside and after a design.
    constexpr int32_t kRounds = 8;
    for (int32_t round = 0; round < kRounds; ++round) {
        vst3::FUnknown* made =
            YVST3DispatchCreateInstance(nullptr, YProductIdentity::kProductName, YProductIdentity::kCategory);
        auto* adapter = static_cast<Adapter*>(static_cast<vst3::IAudioProcessor*>(made));
        ASSERT_EQ(adapter->initialize(nullptr), vst3::kResultOk);
        adapter->setComponentHandler(&handler);
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kWorkerBlock, 48000.0};
        adapter->setupProcessing(setup);
        adapter->setActive(1);
        adapter->setProcessing(1);
        const vst3::ParamID id = ParameterIdByTitle(*adapter, "Linear Phase");

        // Silent blocks at the audio's pace, the switch flipped every 24.
        Block block(1, 1, 2, kWorkerBlock);
        ValueQueue change(id, 1);
        change.points.push_back({0, 1.0});
        {
            YAudioThread audio([&](int32_t b) {
                block.changes.queues.clear();
                if (b % 24 == 0) {
                    change.points[0].value = (b / 24) % 2 == 0 ? 1.0 : 0.0;
                    block.changes.queues.push_back(&change);
                }
                block.Run(*adapter, kWorkerBlock);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            });
            // The host's UI thread meanwhile saves, as Ardour does now and then.
            for (int32_t i = 0; i < 3 + round; ++i) {
                MemoryStream saved;
                EXPECT_EQ(adapter->getState(&saved), vst3::kResultOk);
                audio.WaitForBlocks(3);
            }
            audio.WaitForBlocks(1 + 3 * round);
            // The last round lets the worker's work reach the host first.
            if (round == kRounds - 1)
                for (YTestDeadline deadline(10.0); handler.restarts.load() == 0 && !deadline.Passed();)
                    audio.WaitForBlocks(1);
            audio.Stop();
        }
        // The host removes the plug-in: nothing may wait for the worker's
        // design beyond its end.
        auto removed = std::async(std::launch::async, [adapter] {
            adapter->setProcessing(0);
            adapter->setActive(0);
            adapter->setComponentHandler(nullptr);
            adapter->terminate();
            adapter->release();
        });
        ASSERT_EQ(removed.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "round " << round;
        restarts = handler.restarts.load();
    }
    // The switches reached the host from the blocks.
    EXPECT_GT(restarts, 0);
}
