// Proves that the side-chain filter with every stage on (weighting, cut
// filters, the equaliser with its harmonic series and cut cascades, the
// three-phase magnitude, the gain) neither allocates nor waits on the audio
// thread at any block size up to 4096, also while the UI holds the
// equaliser's lock and when the input carries NaN and huge values.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/YSideChainFilter.h"
#include "parameters/YParameterKinds.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"
#include "testing/YAllocationCounter.h"
#include "testing/YForeignLockHolder.h"

namespace YSideChainFilterRealtimeTestsDetail {

// Turns the stages on together, because a stage left off would run none of its code and its
// silence about allocations would prove nothing. The bands take the highest harmonic order to make
// the equaliser's work as long as the settings allow.
void SwitchEverythingOn(YSideChainFilter& filter) {
    filter.enabledSideChain = true;
    filter.sideChainMinF = 60;
    filter.sideChainMaxF = 12000;
    filter.sideChainGain = 1.5;
    filter.psychoAcousticPrefiltering = true;
    filter.itu1770Prefiltering = true;
    filter.threePhaseFiltering = true;
    filter.sideChainEqEnabled = true;
    YSideChainEq& eq = filter.Eq();
    for (int32_t i = 0; i < eq.BandRecordCount(); i++) {
        YHarmonics& band = eq.Band(i);
        band.enabled = true;
        band.y = 6;
        band.harmonicsDepth = 0.8;
        band.order = YHarmonics::kMaxOrder;
    }
    eq.Band(2).type = YBiquad::kLowPass;
    eq.Band(4).left = false;
    eq.CutFilters().HighPassFrequency()->Member().SetValue(2.0);
    eq.CutFilters().HighPassType()->Member().SelectStep(11);
    eq.CutFilters().LowPassFrequency()->Member().SetValue(4.0);
    eq.CutFilters().LowPassType()->Member().SelectStep(11);
}

} // namespace YSideChainFilterRealtimeTestsDetail

TEST(YSideChainFilterRealtimeTests, EveryStageRunsWithoutAllocatingOrWaiting) {
    using namespace YSideChainFilterRealtimeTestsDetail;
    // Declared before the filter, which is given its address, so the lock is destroyed after the
    // filter.
    YRWLock processingLock;
    YSideChainFilter filter;
    filter.Initialize(nullptr);
    filter.SetLock(&processingLock);
    SwitchEverythingOn(filter);
    filter.Prepare(48000);
    // Guards against an empty pass: with few sections designed, zero allocations and waits would
    // say little about the equaliser.
    ASSERT_GT(filter.Eq().SectionCount(), 6);
    std::vector<YSideChainChannelState> states(2);
    for (YSideChainChannelState& state : states) filter.Reset(state);

    std::vector<float> block(4096);
    for (const bool uiHoldsLock : {false, true}) {
        // The holder lives for one pass of the outer loop, so the lock stays held through all
        // block sizes and is released when the pass ends.
        std::unique_ptr<YForeignLockHolder> holder;
        if (uiHoldsLock) holder = std::make_unique<YForeignLockHolder>(processingLock);
        int64_t allocations = 0;
        uint64_t waits = 0;
        bool finite = true;
        for (int32_t n : YAllocationCounter::SparseBlockSizes()) {
            for (int32_t i = 0; i < n; i++) block[size_t(i)] = float(std::sin(0.01 * i));
            // Sizes divisible by 7 start with NaN and those divisible by 11 end with 1e30; a size
            // of 77 would get both.
            if (n % 7 == 0) block[0] = std::nanf("");
            if (n % 11 == 0) block[size_t(n - 1)] = 1e30f;
            YRealtimeEventScope realtime;
            YAllocationCounter::Watch watch;
            for (YSideChainChannelState& state : states) {
                // Works in place, so each call filters the output of the call before it: four
                // passes over the block, two for each state.
                filter.Process(state, block.data(), block.data(), n, true);
                filter.Process(state, block.data(), block.data(), n, true);
            }
            allocations += watch.Allocations();
            waits += watch.Waits();
            // One sample that is not finite, at whichever block size, keeps this false for the
            // rest of the pass.
            for (int32_t i = 0; i < n; i++) finite = finite && std::isfinite(block[size_t(i)]);
        }
        EXPECT_EQ(allocations, 0) << (uiHoldsLock ? "lock held" : "lock free");
        EXPECT_EQ(waits, 0u) << (uiHoldsLock ? "lock held" : "lock free");
        EXPECT_TRUE(finite) << (uiHoldsLock ? "lock held" : "lock free");
    }
}
