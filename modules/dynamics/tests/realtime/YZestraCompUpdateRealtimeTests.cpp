// Proves that the dynamics engine's processing update, which runs on the
// audio thread whenever an update value moves, and the block after it never
// allocate nor wait: the transfer curve is rebuilt into kept storage, the
// look-ahead and follower delays stay within what set-up reserved. The
// counting allocation functions are those of YAllocationCounter.cpp in this binary.

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "modules/dynamics/tests/YZestraCompTestHost.h"
#include "runtime/YEvent.h"
#include "testing/YAllocationCounter.h"

TEST(YZestraCompUpdateRealtimeTests, AutomatedThresholdAndAttackNeverAllocate) {
    using namespace YZestraCompTestHost;
    for (int32_t mode = 0; mode < 3; ++mode) {
        Host host;
        YZestraComp& m = host.M();
        Choose(m.Parameters().shapeMode, mode);
        Set(m.Parameters().lookAhead, 0.01);
        for (int32_t k = 0; k < 4; ++k) {
            SetFollower(m.Parameters().followerParameters[size_t(k)], true);
            Choose(m.Parameters().followerParameters[size_t(k)].operation, k + 1);
            Set(m.Parameters().followerParameters[size_t(k)].delay, 0.002 * k);
            m.Parameters().followerParameters[size_t(k)].sideChain.SetOn(k == 3);
            SetProcessor(m.Parameters().processorParameters[size_t(k)], true, 0.3 + 0.1 * k, 2.0 + 6 * k);
            Set(m.Parameters().processorParameters[size_t(k)].knee, 0.5);
        }
        // Set-up again: the delays are reserved for these lengths.
        host.SetUp();
        int64_t allocations = 0;
        uint64_t waits = 0;
        bool finite = true;
        std::thread audio([&] {
            YRealtimeEventScope realtime;
            int32_t step = 0;
            for (int32_t n : YAllocationCounter::SparseBlockSizes()) {
                for (int32_t ch = 0; ch < 2; ++ch)
                    for (int32_t i = 0; i < n; ++i) {
                        host.in[size_t(ch)][size_t(i)] = float(0.9 * std::sin(0.03 * (step + i)));
                        host.side[size_t(ch)][size_t(i)] = float(0.5 * std::sin(0.011 * (step + i)));
                    }
                YAllocationCounter::Watch watch;
                Set(m.Parameters().processorParameters[0].threshold, 0.2 + 0.5 * ((step / 7) % 10) / 10.0);
                Set(m.Parameters().followerParameters[0].attack, 0.001 * (1 + (step / 5) % 20));
                host.Process(n);
                allocations += watch.Allocations();
                waits += watch.Waits();
                for (int32_t i = 0; i < n; ++i) finite = finite && std::isfinite(host.out[0][size_t(i)]);
                step += n;
            }
        });
        audio.join();
        EXPECT_EQ(allocations, 0) << mode;
        EXPECT_EQ(waits, 0u) << mode;
        EXPECT_TRUE(finite) << mode;
    }
}

// Longer RMS windows and hold rings than set-up sized must not be allocated on
// the audio thread: the detector keeps its sizes until ProcessUpdate grows
// them, and then takes the new ones.
TEST(YZestraCompUpdateRealtimeTests, AutomatedWindowLengthsGrowOffTheAudioThread) {
    using namespace YZestraCompTestHost;
    Host host;
    YZestraComp& m = host.M();
    FollowerParameters& f = m.Parameters().followerParameters[0];
    Choose(f.operation, 1);
    int64_t allocations = 0;
    bool finite = true;
    std::thread audio([&] {
        YRealtimeEventScope realtime;
        int32_t step = 0;
        for (int32_t n : YAllocationCounter::SparseBlockSizes()) {
            for (int32_t ch = 0; ch < 2; ++ch)
                for (int32_t i = 0; i < n; ++i)
                    host.in[size_t(ch)][size_t(i)] = float(0.8 * std::sin(0.02 * (step + i)));
            YAllocationCounter::Watch watch;
            Set(f.rmsLength, 0.001 * (1 + (step / 3) % 200));
            Set(f.peakHold, 0.0005 * (1 + (step / 5) % 100));
            host.Process(n);
            allocations += watch.Allocations();
            for (int32_t i = 0; i < n; ++i) finite = finite && std::isfinite(host.out[0][size_t(i)]);
            step += n;
        }
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(finite);

    Set(f.rmsLength, 0.3);
    Set(f.peakHold, 0.05);
    host.Process(64);
    m.ProcessUpdate();
    host.Process(64);
    const YLevelDetector& d = m.Slot(0).detectors[0];
    EXPECT_EQ(d.RMSWindow.GetLength(), int32_t(m.Slot(0).follower.RMSSamples));
    EXPECT_EQ(d.HoldBuffer.GetLength(), m.Slot(0).follower.HoldSamples + 1);
}
