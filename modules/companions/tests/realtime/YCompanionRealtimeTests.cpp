// Proves that the companion modules process without allocating or waiting
// for a lock for blocks of 1 to 64 samples and a sparse set up to 4096: the
// utility with every stage on, its expression and a delay that lengthens
// between blocks; the ratio with jumps of its ratio and a steady one; the
// saturator with compander, harmonics and both clippers while its mode,
// mix and compander values move (the follower waits for the UI thread) and
// its meter signals switch on and off; and both modules' modulated entries
// with per-sample modulation of the ratio, gains, volume and mix.

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "modules/companions/YRatio.h"
#include "modules/companions/YSaturator.h"
#include "modules/companions/YUtility.h"
#include "modules/companions/tests/YCompanionTestHost.h"
#include "testing/YAllocationCounter.h"
#include "testing/YCompanionModulation.h"

TEST(YCompanionRealtimeTests, ModuleBlocksNeverAllocateOrWait) {
    constexpr int32_t kMaxBlock = 4096;
    YCompanionTestHost::Host<YUtility> utility(kMaxBlock);
    YCompanionTestHost::Host<YRatio> ratio(kMaxBlock);
    YUtility& u = utility.M();
    for (YSectionParameter* s : {&u.Filters().DCBlocker(), &u.Delay().Enabled(), &u.Filters().RMSEnabled(),
                                 &u.Filters().EnvelopeEnabled(), &u.Math().Enabled(),
                                 &u.Expression().Enabled(), &u.Channels().Coder()})
        s->SetOn(true);
    YCompanionTestHost::Choose(u.Filters().DCAttenuation(), 5);
    YCompanionTestHost::Set(u.Math().Exponent(), 0.3);
    YCompanionTestHost::Set(u.Math().Logarithm(), 0.2);
    u.Expression().Text().SetValueText(YString("0.3*x + 0.2*x1 - 0.1*y1 + sin(p1*n/sr)"));
    for (auto* host : {&utility.In(0), &utility.In(1), &ratio.In(0), &ratio.In(1), &ratio.SideChain(0),
                       &ratio.SideChain(1)})
        for (int32_t i = 0; i < kMaxBlock; ++i) (*host)[size_t(i)] = float((i % 50) * 0.01);
    YCompanionTestHost::Choose(ratio.M().mode, 5);
    YCompanionTestHost::Host<YSaturator> saturator(kMaxBlock);
    YSaturator& s = saturator.M();
    s.Parameters().Compander().SetOn(true);
    s.Parameters().Harmonics().SetOn(true);
    s.Parameters().ClipAtEnd().SetOn(true);
    YCompanionTestHost::Set(s.Parameters().Second(), 0.4);
    YCompanionTestHost::Set(s.Parameters().Fifth(), -0.3);
    s.PrepareProcessing();
    for (int32_t i = 0; i < kMaxBlock; ++i)
        saturator.In(0)[size_t(i)] = saturator.In(1)[size_t(i)] = float((i % 70) * 0.03 - 1.0);

    // The modulated entries, each module with a modulator of its own.
    YCompanionTestHost::Host<YRatio> modulatedRatio(kMaxBlock);
    YCompanionTestHost::Host<YSaturator> modulatedSaturator(kMaxBlock);
    YCompanionModulation::Modulation ratioModulation(kMaxBlock), saturatorModulation(kMaxBlock);
    YRatio& mr = modulatedRatio.M();
    YSaturator& ms = modulatedSaturator.M();
    ratioModulation.Modulate(mr.ratio, {0.0f, 0.3f, 0.9f, 1.0f, 0.5f});
    ratioModulation.Modulate(mr.gain, {-3.0f, 6.0f});
    ratioModulation.Modulate(mr.volume, {0.5f, 1.0f, 0.8f});
    saturatorModulation.Modulate(ms.Parameters().InputGain(), {0.0f, 12.0f, -6.0f});
    saturatorModulation.Modulate(ms.Parameters().OutputGain(), {-3.0f, 0.0f});
    saturatorModulation.Modulate(ms.Parameters().DryWet(), {0.2f, 1.0f, 0.6f});
    ms.Parameters().Compander().SetOn(true);
    ms.Parameters().Harmonics().SetOn(true);
    ms.PrepareProcessing();
    YModularBlockContext ratioContext{&ratioModulation.context},
        saturatorContext{&saturatorModulation.context};
    for (int32_t i = 0; i < kMaxBlock; ++i) {
        modulatedRatio.In(0)[size_t(i)] = modulatedRatio.In(1)[size_t(i)] = float((i % 40) * 0.02 - 0.4);
        modulatedRatio.SideChain(0)[size_t(i)] = modulatedRatio.SideChain(1)[size_t(i)] = 0.3f;
        modulatedSaturator.In(0)[size_t(i)] = modulatedSaturator.In(1)[size_t(i)] =
            float((i % 90) * 0.02 - 0.9);
    }

    // A reader that came once made the meters' room; later readers, here
    // on the audio thread, only come and go.
    s.GetChildren().AttachMeterReader();
    s.GetChildren().DetachMeterReader();

    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    int64_t allocations = -1;
    uint64_t waits = 1;
    std::thread audio([&] {
        YAllocationCounter::Watch watch;
        int32_t step = 0;
        for (int32_t pass = 0; pass < 2; ++pass)
            for (int32_t n : sizes) {
                // The delay grows past its storage; the block keeps the room it has.
                u.Delay().Samples().Member().SetValue(step * 37 % 10000);
                u.Channels().Panorama().SetCurrentValue(step % 3 == 0 ? 0.5 : -0.25);
                ratio.M().ratio.SetCurrentValue(step % 4 < 2 ? 0.0 : 1.0);
                YCompanionTestHost::Choose(s.Parameters().Mode(), step % 10);
                s.Parameters().DryWet().SetCurrentValue(step % 3 == 0 ? 1.0 : 0.7);
                s.Parameters().EvenHarmonics().SetCurrentValue(step % 5 == 0 ? 0.0 : 0.5);
                s.Parameters().CompanderAttack().SetCurrentValue(step % 2 ? 0.01 : 0.002);
                ++step;
                utility.Process(n);
                ratio.Process(n);
                s.GetMeterSignals().SetMeterBit(step % 7 != 0);
                // A reader attaching restarts the meters on the audio thread.
                if (step % 4 == 1) s.GetMeterSignals().AttachReader();
                if (step % 4 == 3) s.GetMeterSignals().DetachReader();
                saturator.Process(n);
                ratioModulation.Begin();
                modulatedRatio.ProcessModulated(&ratioContext, nullptr, n);
                saturatorModulation.Begin();
                modulatedSaturator.ProcessModulated(&saturatorContext, nullptr, n);
            }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    YPendingEventQueue::Global().ExecuteAll();
}
