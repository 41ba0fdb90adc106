// Proves that the catalogue's modules process through the block entry
// without allocating or waiting for a lock, for blocks of 1 to 64 samples
// and a sparse set up to 4096: with a latency, muted, passing through, with
// a side chain, bypassed and twice oversampled.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "plugin/modular/tests/YModuleStandInHost.h"
#include "testing/YAllocationCounter.h"

// Builds and sets up all the hosts first, then runs each block size through every one of them on a
// single audio thread under one watch, so the counts cover all the settings together.
TEST(YModuleStandInRealtimeTests, ModuleBlocksNeverAllocateOrWait) {
    using Mode = YModuleStandIn::Mode;
    using YModuleStandInHost::ModuleHost;
    constexpr int32_t kMaxBlock = 4096;
    struct Setting {
        YModuleFactory factory;
        Mode mode;
        int32_t latency;
        bool bypass;
        int32_t oversampling;
    };
    const Setting settings[] = {
        {&YModuleStandIn::CreateSaturator, Mode::kProcess, 100, false, 1},
        {&YModuleStandIn::CreateUtility, Mode::kMute, 0, false, 1},
        {&YModuleStandIn::CreateUtility, Mode::kPassThrough, 7, false, 1},
        {&YModuleStandIn::CreateZestraComp, Mode::kProcess, 64, false, 1},
        {&YModuleStandIn::CreateRatio, Mode::kProcess, 33, true, 1},
        {&YModuleStandIn::CreateSaturatorMB, Mode::kProcess, 64, false, 2},
    };
    // Held by pointer, so the vector can grow without moving a host.
    std::vector<std::unique_ptr<ModuleHost>> hosts;
    for (const Setting& s : settings) {
        auto host = std::make_unique<ModuleHost>(s.factory, kMaxBlock);
        YModuleStandIn& module = host->Module();
        module.SetMode(s.mode);
        module.SetLatency(s.latency);
        module.GetBuiltIns().SetOversamplingFactor(s.oversampling);
        if (s.bypass) module.SetBypass(true);
        // Follows the choice of latency and oversampling, which the set-up has to know, and runs
        // before the watch starts, so its own allocations aren't counted.
        host->SetUp();
        // A ramp from 0 to 0.49 that repeats every 50 samples; it is never negative, so the
        // largest output sample can serve as the peak.
        host->FillMain(kMaxBlock, [](int32_t i) { return (i % 50) * 0.01f; });
        host->FillSideChain(kMaxBlock, 0.25f);
        hosts.push_back(std::move(host));
    }

    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    // Start at failing values, so the expectations hold only if the audio thread has stored its
    // counts.
    int64_t allocations = -1;
    uint64_t waits = 1;
    std::thread audio([&] {
        YAllocationCounter::Watch watch;
        for (int32_t pass = 0; pass < 2; ++pass)
            for (int32_t n : sizes)
                for (auto& host : hosts) host->Process(n);
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    // The blocks were processed, not passed dry.
    const auto peak = [&](size_t index) {
        const std::vector<float>& out = hosts[index]->Output();
        return *std::max_element(out.begin(), out.end());
    };
    EXPECT_GT(peak(0), 0.4f);
    // Compared with exactly 0, since a muted module has to write silence rather than a very low
    // level.
    EXPECT_EQ(peak(1), 0.0f) << "muted";
    EXPECT_GT(peak(5), 0.4f) << "oversampled";
    // Runs the queued events while the hosts they may concern still exist.
    YPendingEventQueue::Global().ExecuteAll();
}
