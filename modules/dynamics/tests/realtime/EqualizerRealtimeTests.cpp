// Proves that the equaliser's block never allocates nor waits while another
// thread keeps editing and rebuilding its bands: the rebuilt sets are taken
// over with one try, and every per-band state was sized when it was built.
// The counting allocation functions are those of YAllocationCounter.cpp in
// this binary.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "modules/dynamics/EqShapeGraph.h"
#include "runtime/YEvent.h"
#include "testing/EqualizerTestBands.h"
#include "testing/YAllocationCounter.h"

TEST(EqualizerRealtimeTests, BlocksNeverAllocateWhileBandsAreEdited) {
    EqualizerTestBands::Bench b;
    b.Place(0, EqBandItem::kLowShelfHO, 120, 4.0);
    b.PlaceDynamic(1, 800, -9.0, 1.0, EqBandDynamics::kFilteredCompensated);
    b.PlaceDynamic(2, 2500, -6.0, 0.0, EqBandDynamics::kFiltered);
    EqBandItem& side = b.PlaceDynamic(3, 6000, 6.0, 0.5, EqBandDynamics::kFiltered);
    side.dynamics.SideChain = true;
    side.dynamics.BandPassEnabled = true;
    side.dynamics.HighPass = std::log10(200.0);
    side.dynamics.LowPass = std::log10(8000.0);
    side.dynamics.DetectorDelay = 0.001;
    b.Place(4, EqBandItem::kHighSlope, 9000, -3.0);
    b.Rebuild();
    b.Sine(0, 0.8, 700);
    b.Sine(1, 0.4, 2600);
    for (size_t i = 0; i < b.side[0].size(); ++i)
        b.side[0][i] = b.side[1][i] = float(0.5 * std::sin(0.2 * double(i)));

    std::atomic<bool> running{true};
    std::atomic<int32_t> rebuilds{0};
    // Published sets that a block took over. Only a block's take-over clears
    // the published mark, so the editor counts them by waiting for it: a
    // count made on the audio side would miss a take-over that the editor
    // followed at once with its next set (as a loaded machine schedules it).
    std::atomic<int32_t> takeOvers{0};
    std::thread editor([&] {
        for (int32_t step = 0; running.load(); ++step) {
            EqBandItem& peak = b.eq.Band(1);
            peak.y = -3.0 + (step % 7);
            peak.x = std::log10(500.0 + 100.0 * (step % 11));
            peak.dynamics.Depth = -12.0 + (step % 5);
            peak.dynamics.Transient = (step % 3) * 0.5;
            peak.RefreshCopies();
            b.eq.Band(2).type = step % 2 ? EqBandItem::kPeak : EqBandItem::kHighShelf;
            b.eq.Band(2).harmonicsDepth = (step % 3) * 0.4;
            b.eq.Band(4).enabled = step % 4 != 0;
            b.eq.Band(3).dynamics.DetectorDelay = 0.001 * (step % 3);
            b.Rebuild();
            rebuilds.fetch_add(1);
            while (running.load() && b.eq.pendingReady.load()) std::this_thread::yield();
            if (!b.eq.pendingReady.load()) takeOvers.fetch_add(1);
        }
    });
    int64_t allocations = 0;
    uint64_t waits = 0;
    bool finite = true;
    std::thread audio([&] {
        YRealtimeEventScope realtime;
        std::vector<float*> in(2), sc(2), out(2);
        std::vector<std::vector<float>> outputs(2, std::vector<float>(4096));
        for (int32_t n : YAllocationCounter::SparseBlockSizes()) {
            for (int32_t k = 0; k < 2; ++k) {
                in[size_t(k)] = b.in[size_t(k)].data();
                sc[size_t(k)] = b.side[size_t(k)].data();
                out[size_t(k)] = outputs[size_t(k)].data();
            }
            // Wait for a published rebuild now and then, so that take-overs are measured.
            while (n % 16 == 0 && !b.eq.pendingReady.load()) std::this_thread::yield();
            YAllocationCounter::Watch watch;
            b.eq.ProcessBlock(in.data(), sc.data(), out.data(), n, 2);
            allocations += watch.Allocations();
            waits += watch.Waits();
            for (int32_t i = 0; i < n; ++i) finite = finite && std::isfinite(outputs[0][size_t(i)]);
        }
    });
    audio.join();
    running.store(false);
    editor.join();
    EXPECT_GT(rebuilds.load(), 0);
    EXPECT_GT(takeOvers.load(), 0);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    EXPECT_TRUE(finite);
}

// A paint copies the running bands under the equaliser's lock: once the copy
// has storage, copying again must not allocate (nor free) while it holds it.
TEST(EqualizerRealtimeTests, ASnapshotOfAnUnchangedEqualiserAllocatesNothing) {
    EqualizerTestBands::Bench b;
    b.Place(0, EqBandItem::kPeak, 100, 4.0);
    b.PlaceDynamic(1, 800, -9.0, 1.0, EqBandDynamics::kFilteredCompensated);
    b.Place(3, EqBandItem::kHighShelf, 5000, -7.0);
    b.Rebuild();
    b.Run(64);
    EqShapeGraph graph;
    graph.TakeSnapshot(b.eq, nullptr, nullptr, 0);
    const void* storage = graph.source.bands.data();
    const EqBandItem* const singles[] = {nullptr, &b.eq.Band(3), nullptr};
    for (const EqBandItem* single : singles) {
        YAllocationCounter::Watch watch;
        graph.TakeSnapshot(b.eq, nullptr, single, 1);
        EXPECT_EQ(watch.Allocations(), 0) << (single ? "single band" : "all bands");
    }
    EXPECT_EQ(graph.source.bands.data(), storage);
    EXPECT_EQ(graph.source.bandCount, 3);
}
