// A host whose audio thread runs blocks of a tone while its UI thread turns
// the run loop and the "Linear Phase" crossover is switched: by a state load
// and the switch's value again in a block (as automation sends it), by a
// block's point, or in the editor.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include <time.h>

#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YProductDefinition.h"
#include "hosts/vst3/YVST3Strings.h"
#include "parameters/YParameter.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/modular/YAudioPluginModular.h"
#include "plugin/multiband/YAudioPluginMB.h"
#include "testing/YAudioThread.h"
#include "testing/YTestDeadline.h"
#include "testing/YVST3TestFrame.h"
#include "testing/YVST3TestHost.h"
#include "testing/YVST3TestInstances.h"

namespace YVST3LinearPhaseLoadThreadTestsDetail {

using namespace YVST3TestHost;
using Adapter = YAudioPluginVST3Adapter;

constexpr int32_t kLoadBlock = 512;

struct ReleaseLoadAdapter {
    void operator()(Adapter* adapter) const { adapter->release(); }
};

// The product as a host loads it, stereo at rate.
std::unique_ptr<Adapter, ReleaseLoadAdapter> MakeLoadProduct(double rate, vst3::IComponentHandler* handler) {
    vst3::FUnknown* made =
        YVST3DispatchCreateInstance(nullptr, YProductIdentity::kProductName, YProductIdentity::kCategory);
    std::unique_ptr<Adapter, ReleaseLoadAdapter> adapter(
        static_cast<Adapter*>(static_cast<vst3::IAudioProcessor*>(made)));
    adapter->initialize(nullptr);
    if (handler) adapter->setComponentHandler(handler);
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kLoadBlock, rate};
    adapter->setupProcessing(setup);
    adapter->setActive(1);
    adapter->setProcessing(1);
    return adapter;
}

void FillLoadTone(Block& block, int64_t position) {
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < kLoadBlock; ++i)
            block.In(c)[size_t(i)] = float(0.3 * std::sin(0.05 * double(position + i) + c));
}

// The processor time the calling thread has used.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

} // namespace YVST3LinearPhaseLoadThreadTestsDetail

using namespace YVST3LinearPhaseLoadThreadTestsDetail;

// The host's run loop turns while blocks of a tone run at their pace: a
// state holding Linear Phase loaded with one point of 0.6 after it, as
// automation sends, the first switch in a process by a point of 1, and a
// switch in the editor. Each is one design, made outside the run loop's
// slices (all but the load's on a thread other than the UI's), while the
// blocks go on with the crossover in effect; at most the one block of the
// hand-over's set-up passes dry.
TEST(YVST3LinearPhaseLoadThreadTests, ADesignTheBlocksNeedIsMadeOnceOffTheUIThreadWhileTheyGoOn) {
    // A state holding Linear Phase, saved at another rate than the rows', so
    // that their design sizes are new to the process.
    MemoryStream saved;
    {
        auto source = MakeLoadProduct(96000.0, nullptr);
        Block block(1, 1, 2, kLoadBlock);
        ValueQueue on(ParameterIdByTitle(*source, "Linear Phase"), 1);
        on.points.push_back({0, 1.0});
        block.changes.queues.push_back(&on);
        FillLoadTone(block, 0);
        block.Run(*source, kLoadBlock);
        for (YTestDeadline deadline(10.0); source->getLatencySamples() == 0 && !deadline.Passed();) {
            block.changes.queues.clear();
            block.Run(*source, kLoadBlock);
            source->setProcessing(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GT(source->getLatencySamples(), 0u) << "the source never switched";
        ASSERT_EQ(source->getState(&saved), vst3::kResultOk);
        StopAndTerminate(*source);
    }

    // How the switch comes: a load and a point after it, a point, or an edit
    // on the UI thread as the editor's button makes it.
    enum class Way { kLoadAndPoint, kPoint, kEdit };
    struct Case {
        double rate;
        Way way;
        double value;
    };
    for (const Case& c : {Case{48000.0, Way::kLoadAndPoint, 0.6}, Case{192000.0, Way::kPoint, 1.0},
                          Case{24000.0, Way::kEdit, 1.0}}) {
        const bool load = c.way == Way::kLoadAndPoint;
        YVST3TestFrame runLoop;
        CountingHandler handler(&runLoop);
        auto product = MakeLoadProduct(c.rate, &handler);
        ASSERT_FALSE(runLoop.timers.empty()) << "the handler's run loop took no timer";
        YAudioPlugin& plugin = *product->GetPlugin();
        auto* saturator =
            dynamic_cast<YAudioPluginMB*>(dynamic_cast<YAudioPluginModular&>(plugin)
                                              .FindModule(YString::ConstructAnsi("SaturatorMB 1"))
                                              .plugin.get());
        ASSERT_NE(saturator, nullptr);
        const YCrossoverExchange& exchange = saturator->GetCrossoverExchange();
        Block block(1, 1, 2, kLoadBlock);
        ValueQueue point(ParameterIdByTitle(*product, "Linear Phase"), 1);
        point.points.push_back({0, c.value});
        std::atomic<bool> sendPoint{false};
        int64_t dryBefore = 0, designsBefore = 0;
        double longestSlice = 0, longestWait = 0;
        {
            YAudioThread audio([&](int32_t b) {
                block.changes.queues.clear();
                if (sendPoint.exchange(false)) block.changes.queues.push_back(&point);
                FillLoadTone(block, int64_t(b) * kLoadBlock);
                block.Run(*product, kLoadBlock);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            });
            audio.WaitForBlocks(20);
            dryBefore = plugin.GetBlockRoad().dryBlockFade.GetDryBlockCount();
            designsBefore = exchange.DesignCount();
            saved.position = 0;
            if (load) {
                ASSERT_EQ(product->setState(&saved), vst3::kResultOk);
            }
            if (c.way == Way::kEdit) {
                YAutomatable* value = plugin.GetHostTable().GetParameter(int32_t(point.id));
                ASSERT_NE(value, nullptr);
                value->SetNormalizedChecked(c.value);
                dynamic_cast<YParameter&>(*value).SetState(true, false, true);
            } else {
                sendPoint.store(true);
            }
            // The run loop's ticks for a second of blocks, each slice timed by
            // the processor time of this thread, which a busy machine does
            // not stretch, and by the clock, loosely, for a wait on a design.
            for (YTestDeadline deadline(1.0); !deadline.Passed();) {
                const double start = ThreadSeconds();
                const auto clockStart = std::chrono::steady_clock::now();
                runLoop.Pump();
                longestSlice = std::max(longestSlice, ThreadSeconds() - start);
                longestWait = std::max(
                    longestWait,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - clockStart).count());
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            audio.Stop();
        }
        EXPECT_EQ(saturator->GetCrossoverMode(), kCrossoverLinearPhase) << c.rate;
        EXPECT_EQ(exchange.DesignCount() - designsBefore, 1) << c.rate;
        // A load makes its design inside setState, which reports the new
        // latency before it returns; the others are the worker's.
        if (!load) {
            EXPECT_NE(exchange.LastDesignThread(), std::this_thread::get_id()) << c.rate;
        }
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
        // Under the sanitizers the hand-over's set-up outlasts a block period.
        const int64_t dry = plugin.GetBlockRoad().dryBlockFade.GetDryBlockCount() - dryBefore;
        EXPECT_LE(dry, 1) << "blocks passed dry at " << c.rate;
        EXPECT_LT(longestSlice, 0.05) << c.rate;
        EXPECT_LT(longestWait, 0.15) << c.rate;
#else
        (void)dryBefore;
        (void)longestSlice;
        (void)longestWait;
#endif
        StopAndTerminate(*product);
    }
}
