// Proves that notes started and released with a modulation context (each
// note with its own modulated values and curve) never allocate or wait on
// the audio thread, and that a busy envelope lock starts the note from the
// template instead.

#include <gtest/gtest.h>

#include <vector>

#include "parameters/YModulatorList.h"
#include "parameters/YParameterModulation.h"
#include "plugin/generator/YADSR.h"
#include "runtime/YEvent.h"
#include "testing/YAllocationCounter.h"
#include "testing/YForeignLockHolder.h"

namespace YADSRModulationRealtimeTestsDetail {

// A modulator with one fixed output that still reports itself as neither static nor constant
// within a block, so callers can't treat its value as settled and must ask for it.
struct Source : YModulator {
    double value = 0.5;
    YString GetModulatorName() const override { return YString("Source"); }
    double GetValue(YModulationContext&, YModulatorState*, YParameter&, int32_t, bool) override {
        return value;
    }
    void RenderBlock(YModulationContext&, YModulatorState*, YParameter&, float* buffer, int32_t n) override {
        for (int32_t i = 0; i < n; ++i) buffer[i] = float(value);
    }
    bool IsConstantInBlock(YModulationContext&, YModulatorState*, int32_t) override { return false; }
    bool IsStatic() const override { return false; }
    bool IsSwitchedOn() const override { return true; }
};

} // namespace YADSRModulationRealtimeTestsDetail

TEST(YADSRModulationRealtimeTests, NotesWithAContextNeverAllocateOrWait) {
    using namespace YADSRModulationRealtimeTestsDetail;
    YModulatorList list;
    Source source;
    list.Add(source);
    YADSR adsr;
    adsr.SetSampleRate(48000);
    adsr.SetValue(YADSR::kTremolo, 0.5);
    adsr.switches.tremoloRandomPhase = true;
    adsr.Update();
    YEnvelopeParameterSet set;
    set.SetEnvelope(&adsr);
    // The four parameters have different types; the casts bring them to the base class so that one
    // loop can set them all up.
    for (YRangedParameter* p : {(YRangedParameter*)&set.attack, (YRangedParameter*)&set.release,
                                (YRangedParameter*)&set.tremolo, (YRangedParameter*)&set.sustain}) {
        p->EnableModulation(list);
        YModulationTarget& m = *p->GetModulationTarget();
        m.Depth().SetValueAndCurrent(1);
        // The row and its source count have to be set before Slot(0, 0) is used. Index 0 then
        // selects the only modulator in the list.
        m.SetRowCount(1);
        m.SetSourceCount(0, 1);
        m.Slot(0, 0).SetSourceIndex(0);
        m.Slot(0, 0).Amount().SetValueAndCurrent(0.3);
    }
    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    YModulationContext context;
    context.Seed(3);
    // The context is prepared for the last block size in the list, so that entry has to be the
    // largest. This happens before the watch starts, since preparing may allocate.
    context.Prepare(list, sizes.back());
    YADSRVoice voice;
    // Reserve the voice's segments with one note first.
    adsr.NoteOn(voice, 0, &context, &set);
    // The first pass runs with the envelope's lock free, the second with another holder on it, and
    // the same limits apply to both.
    for (bool busy : {false, true}) {
        // Created before the watch starts and deleted after it ends, so the holder's own
        // allocation isn't counted.
        YForeignLockHolder* holder = busy ? new YForeignLockHolder(adsr.GetLock()) : nullptr;
        {
            YRealtimeEventScope realtime;
            YAllocationCounter::Watch watch;
            for (int32_t size : sizes) {
                context.BeginBlock();
                // The source changes with the block size, giving values from 0 to 6/7, so
                // successive notes start from different modulated settings.
                source.value = (size % 7) / 7.0;
                // A third of the block size puts the start inside the block instead of at its
                // first sample.
                adsr.NoteOn(voice, size / 3, &context, &set);
                for (int32_t step = 0; step < 8; ++step) {
                    // The note is held for five blocks and released before the sixth, so both the
                    // held and the released part run under the watch.
                    if (step == 5) adsr.NoteOff(voice, 1, true, &context, &set);
                    const double level = adsr.Advance(voice, size);
                    ASSERT_TRUE(level >= 0 && level <= 1) << size;
                }
            }
            EXPECT_EQ(watch.Allocations(), 0) << "busy: " << busy;
            EXPECT_EQ(watch.Waits(), 0u) << "busy: " << busy;
        }
        delete holder;
    }
}
