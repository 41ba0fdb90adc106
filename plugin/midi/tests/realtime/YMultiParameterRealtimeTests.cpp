// Proves that applying multiparameters to their links on the audio thread
// never allocates and never waits: every kind with shapes, expressions and
// references, dependents, and a busy item lock that defers the application
// to a later call instead of waiting or dropping it. The counting allocation
// functions are those of YAllocationCounter.cpp in this binary.

#include <gtest/gtest.h>

#include <thread>

#include "core/YRandom.h"
#include "plugin/midi/YMultiParameter.h"
#include "runtime/YEvent.h"
#include "testing/YAllocationCounter.h"
#include "testing/YForeignLockHolder.h"
#include "testing/YTestHostAdapter.h"

namespace YMultiParameterRealtimeTestsDetail {

// A parameter over 0 to 1 that starts at 0, so what a multiparameter sends can be compared
// directly with what its target holds.
struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
        SetOption(YParameterFlags::kImmediate, true);
    }
};

// Four multiparameters of three links each: Normal with an expression that
// reads a link target and another multiparameter, Banks, a random Trigger
// and a Switch; the first depends on the second through mp2.
struct Plugin : YTestGainPlugin {
    // The body runs after all members exist, so the links can find A, B and C by name when they
    // resolve. Everything is set up here, on the constructing thread, before a test starts
    // measuring.
    Plugin() {
        multis.Create(this, 4);
        Initialize();
        const char* names[] = {"A", "B", "C"};
        // All four multiparameters drive the same three targets: link 0 goes to A, link 1 to B and
        // link 2 to C, twelve links in all.
        for (int32_t m = 0; m < 4; ++m)
            for (const char* name : names) {
                YParameterLink& link = multis.Get(m)->AddLink();
                link.SetParameterName(YString::ConstructAnsi(name));
                link.ResolveTarget();
            }
        YParameterLink& expression = *multis.Get(0)->GetParameterLink(1);
        expression.expressionEnabled = true;
        // The weights add up to 1, so inputs between 0 and 1 keep the result there: x 0.5, p1 0.4
        // and mp2 0.8 give 0.25 + 0.1 + 0.2 = 0.55.
        expression.parameterExpression = YString("x*0.5+p1*0.25+mp2*0.25");
        expression.CompileExpression();
        multis.Get(0)->GetParameterLink(2)->shapeEnabled = true;
        // The result is dropped; asking here puts the first request for the shape outside the
        // measured section.
        multis.Get(0)->GetParameterLink(2)->GetShape();
        multis.Get(1)->SetMode(YMultiParameter::kBanks);
        multis.Get(2)->SetMode(YMultiParameter::kTrigger);
        multis.Get(2)->SetRandomizer(true);
        multis.Get(3)->SetMode(YMultiParameter::kSwitch);
        // Comes after the expression that makes the first multiparameter depend on the second is
        // in place.
        multis.RegisterDependencies();
    }
    Real a{this, "A"};
    Real b{this, "B"};
    Real c{this, "C"};
    // Declared after the targets, so it is destroyed before the parameters its links resolved to.
    YMultiParameterList multis;
};

// Runs body on a new thread inside a realtime scope and joins it before returning. Body may
// therefore capture the caller's locals by reference, and the caller may read them afterwards
// without a lock. Body opens its own watch, so starting the thread is not counted.
template <typename Body> void RunAsAudio(Body&& body) {
    std::thread audio([&] {
        YRealtimeEventScope realtime;
        body();
    });
    audio.join();
}

} // namespace YMultiParameterRealtimeTestsDetail

TEST(YMultiParameterRealtimeTests, ApplyingEveryKindNeverAllocatesOrWaits) {
    YMultiParameterRealtimeTestsDetail::Plugin plugin;
    // Both counters start at values that fail the checks at the end, so the test cannot pass
    // unless the body stored its results.
    int64_t allocations = -1;
    uint64_t waits = 1;
    YMultiParameterRealtimeTestsDetail::RunAsAudio([&] {
        YAllocationCounter::Watch watch;
        for (int32_t step = 0; step < 200; ++step) {
            // Sweeps 0, 1/16 and so on up to 1 at step 16, and starts again at step 17. As 17 is
            // odd, the alternating flag of ApplyToLinks meets each value both ways: x is 0 with
            // true at step 0 and with false at step 17.
            const double x = (step % 17) / 16.0;
            for (int32_t m = 0; m < 4; ++m) {
                YMultiParameter& multi = *plugin.multis.Get(m);
                multi.Motion().SetSwitchPhase(x);
                multi.GetValueParameter().SetNormalizedChecked(x);
                multi.GetValueParameter().SetNormalized(x);
                multi.ApplyToLinks(false, step % 2 == 0);
            }
        }
        // Copied out here because the watch ends with the body.
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
}

// Tries to apply twice, first while another thread holds the item lock and then with the lock
// free. The first try must report false, leave the target alone and stay pending; the second must
// deliver the value.
TEST(YMultiParameterRealtimeTests, ABusyItemLockDefersTheApplicationWithoutWaiting) {
    YMultiParameterRealtimeTestsDetail::Plugin plugin;
    YMultiParameter& multi = *plugin.multis.Get(3);
    multi.SetMode(YMultiParameter::kNormal);
    // The later check that A is still 0 relies on this call not applying the links by itself.
    multi.GetValueParameter().SetCurrentValue(0.75);
    bool applied = true;
    uint64_t waits = 1;
    {
        // The inner block sets how long the lock is held: RunAsAudio joins within it, so the first
        // try runs entirely against a busy lock, and the lock is free again before the second.
        YForeignLockHolder holder(multi.GetItemLock());
        YMultiParameterRealtimeTestsDetail::RunAsAudio([&] {
            YAllocationCounter::Watch watch;
            applied = multi.ApplyToLinks(false, true);
            waits = watch.Waits();
        });
    }
    EXPECT_FALSE(applied);
    EXPECT_EQ(waits, 0u);
    EXPECT_TRUE(multi.IsApplyPending()) << "kept for the next block";
    EXPECT_EQ(plugin.a.GetValue(), 0.0);
    YMultiParameterRealtimeTestsDetail::RunAsAudio([&] { applied = multi.ApplyToLinks(false, true); });
    EXPECT_TRUE(applied);
    EXPECT_FALSE(multi.IsApplyPending());
    EXPECT_NEAR(plugin.a.GetValue(), 0.75, 1e-12);
}

// Runs the list block by block, as processing does, with speeds and switch times set, so that
// movement spread over several blocks is measured too.
TEST(YMultiParameterRealtimeTests, GlidesSwitchesTriggersAndMetersAtEveryBlockSizeNeverAllocate) {
    YMultiParameterRealtimeTestsDetail::Plugin plugin;
    YMultiParameterList& multis = plugin.multis;
    multis.Get(0)->Controls().GetSpeedParameter().Member().SetValue(0.05);
    multis.Get(1)->Controls().GetSpeedParameter().Member().SetValue(0.02);
    multis.Get(2)->Controls().GetSwitchTimeParameter().Member().SetValue(0.01);
    multis.Get(3)->Controls().GetSwitchTimeParameter().Member().SetValue(0.02);
    // Declared after the plug-in, so it is destroyed before the plug-in and the list it refers to.
    // The test updates it by hand after every sub-block.
    YMultiParameter meter(&plugin, &multis, 4);
    meter.SetMode(YMultiParameter::kMeter);
    YParameterLink& link = meter.AddLink();
    link.SetParameterName(YString("C"));
    link.ResolveTarget();
    // Activity and preparation are settled before the audio thread starts, so neither counts as
    // work of a block.
    multis.UpdateActivity();
    for (int32_t m = 0; m < multis.GetCount(); ++m) multis.Get(m)->PrepareForProcessing();
    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    int64_t allocations = -1;
    uint64_t waits = 1;
    YMultiParameterRealtimeTestsDetail::RunAsAudio([&] {
        YAllocationCounter::Watch watch;
        int32_t turn = 0;
        for (int32_t size : sizes) {
            // Gives 0 for the first size, 1 for the second and so on, so from the second size on
            // each one begins with a jump across the whole range.
            const double x = (turn++ % 2) ? 1.0 : 0.0;
            for (int32_t m = 0; m < multis.GetCount(); ++m) {
                multis.Get(m)->GetValueParameter().SetNormalizedChecked(x);
                multis.Get(m)->GetValueParameter().SetNormalized(x);
            }
            // The value is set once for four blocks, which measures the blocks that carry a
            // movement on as well as the one that starts it.
            for (int32_t block = 0; block < 4; ++block) {
                const YMultiParameterList::Passes passes = multis.BeginBlock();
                multis.ProcessSubBlock(passes, size, 48000);
                meter.UpdateMeter();
            }
        }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    EXPECT_TRUE(multis.IsActive());
}

// Sets the upper end of a link's range through its proxy parameter, first with the owner's item
// lock held elsewhere, then with it free.
TEST(YMultiParameterRealtimeTests, ARangeParameterSetOnTheAudioThreadNeverWaitsForItsOwner) {
    YMultiParameterRealtimeTestsDetail::Plugin plugin;
    YMultiParameter& multi = *plugin.multis.Get(3);
    multi.SetMode(YMultiParameter::kNormal);
    YLinkTargetProxy& maxValue = *multi.GetRangeParameter(0, YLinkTargetProxy::kMaxValue);
    uint64_t waits = 1;
    int64_t allocations = -1;
    {
        YForeignLockHolder holder(multi.GetItemLock());
        YMultiParameterRealtimeTestsDetail::RunAsAudio([&] {
            YAllocationCounter::Watch watch;
            maxValue.SetNormalizedChecked(0.5);
            maxValue.SetNormalized(0.5);
            waits = watch.Waits();
        });
    }
    EXPECT_EQ(waits, 0u);
    EXPECT_EQ(multi.GetParameterLink(0)->GetMaxValue(), 1.0) << "a busy owner leaves the range as it was";
    // With the value at its top the link sends the upper end of its range, so A shows directly
    // which range was applied.
    multi.GetValueParameter().SetCurrentValue(1.0);
    YMultiParameterRealtimeTestsDetail::RunAsAudio([&] {
        YAllocationCounter::Watch watch;
        // The count stops in mid-sweep on purpose for the checks: the last step is 61, 61 % 9 is
        // 7, and x ends at 7/8, which differs from the initial 1.0.
        for (int32_t step = 0; step < 62; ++step) {
            const double x = (step % 9) / 8.0;
            maxValue.SetNormalizedChecked(x);
            maxValue.SetNormalized(x);
        }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    // Eighths are exact in binary, so this can compare for equality.
    EXPECT_EQ(multi.GetParameterLink(0)->GetMaxValue(), 1.0 * 7 / 8);
    EXPECT_NEAR(plugin.a.GetValue(), 7.0 / 8, 1e-12) << "the range change applied the links";
}
