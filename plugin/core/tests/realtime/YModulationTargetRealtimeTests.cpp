// Proves that modulated parameters read through GetBlockRamp and
// GetModulatedValue, with source and output curves, every combine operation
// and analog drift, never allocate and never wait at any block size from 1 to
// 4096, that a curve whose lock an editor holds keeps its last value, and
// that an edited curve of every segment kind is rebuilt on the audio thread
// without allocating.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "parameters/YModulatorList.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YParameterModulation.h"
#include "runtime/YEvent.h"
#include "testing/YAllocationCounter.h"
#include "testing/YForeignLockHolder.h"

namespace YModulationTargetRealtimeTestsDetail {

constexpr int32_t kMaxBlock = 4096;

// A sine LFO with a phase per context; the second instance claims to be
// constant over short blocks.
struct SineState : YModulatorState {
    double phase = 0;
};

struct Sine : YModulator {
    double rate = 0.001;
    bool constantWhenShort = false;
    YString GetModulatorName() const override { return YString("LFO"); }
    double GetValue(YModulationContext&, YModulatorState* state, YParameter&, int32_t, bool) override {
        return 0.5 + 0.5 * std::sin(static_cast<SineState*>(state)->phase);
    }
    void RenderBlock(YModulationContext&, YModulatorState* state, YParameter&, float* buffer,
                     int32_t n) override {
        double& phase = static_cast<SineState*>(state)->phase;
        for (int32_t i = 0; i < n; ++i, phase += rate) buffer[i] = float(0.5 + 0.5 * std::sin(phase));
    }
    bool IsConstantInBlock(YModulationContext&, YModulatorState*, int32_t n) override {
        return constantWhenShort && n < 16;
    }
    std::unique_ptr<YModulatorState> CreateState() override { return std::make_unique<SineState>(); }
};

struct ModulatedSet : YModulatorList {
    Sine lfo, slow;
    YModulationContext context;
    std::vector<YRangedParameter> parameters;

    ModulatedSet() : parameters(6) {
        slow.constantWhenShort = true;
        Add(lfo);
        Add(slow);
        Drift().enabled = true;
        Drift().amount = 0.5;
        Drift().speed = 0.9;
        Drift().sampleRate = 48000;
        for (size_t i = 0; i < parameters.size(); ++i) {
            YRangedParameter& p = parameters[i];
            p.Member().SetRange(20, 20000);
            p.Member().SetValue(1000);
            p.SyncCurrentValue();
            p.EnableModulation(*this);
            YParameterModulation& m = *p.GetModulationTarget();
            m.Depth().SetValueAndCurrent(0.5);
            m.SetDriftAmount(0.3);
            m.SetRowCount(2);
            m.SetSourceCount(0, 4);
            for (int32_t j = 0; j < 4; ++j) {
                m.Slot(0, j).SetSourceIndex(j % 2);
                m.Slot(0, j).SetOperation(int32_t(i + size_t(j)) % 5);
                m.Slot(0, j).Amount().SetValueAndCurrent(0.7);
            }
            m.Slot(1, 0).SetSourceIndex(1);
            m.Slot(1, 0).SetInverted(true);
            m.Slot(1, 0).CreateTransformation();
            m.Slot(1, 0).SetTransformationEnabled(true);
            m.Data().upAndDown[1] = true;
            m.SetOutputTransformationEnabled(i % 2 == 0);
            m.SetCircular(i == 3);
            m.SetDomain(i == 4 ? YParameterModulation::kDomainLinearFrequency
                               : YParameterModulation::kDomainOff);
        }
        context.Seed(99);
        context.Prepare(*this, kMaxBlock);
    }
};

// Redraws a curve with count points of every segment kind in turn, some
// smoothed, lifted by lift. UI side, under the curve's lock.
void Draw(YEnvelope& curve, YLock& lock, int32_t count, double lift) {
    YScopedLock hold(lock);
    curve.RemoveAllPoints();
    for (int32_t i = 0; i < count; ++i) {
        YEnvelopePoint& point = curve.AddPoint(double(i) / (count - 1), (i % 3) * 0.4 - 0.6 + lift);
        point.type = i % kEnvelopePointTypeCount;
        point.c = 0.4;
        point.cx = -0.2;
        if (i % 5 == 2) point.smoothX1 = point.smoothX2 = 0.5;
    }
    curve.Update();
}

} // namespace YModulationTargetRealtimeTestsDetail

TEST(YModulationTargetRealtimeTests, BlockRampsWithCurvesAndDriftNeverAllocateOrWait) {
    using namespace YModulationTargetRealtimeTestsDetail;
    ModulatedSet setup;
    std::vector<float> out(kMaxBlock);
    YAllocationCounter::Watch watch;
    for (int32_t n = 1; n <= kMaxBlock; ++n) {
        setup.context.BeginBlock();
        double sum = 0;
        for (YRangedParameter& p : setup.parameters) {
            p.SetCurrentValue(n % 7 == 0 ? 500.0 : 1000.0);
            p.UpdateBlockValues();
            p.GetBlockRamp(&setup.context, n, out.data());
            sum += out[size_t(n - 1)] + p.GetModulatedValue(&setup.context, n);
        }
        ASSERT_TRUE(std::isfinite(sum)) << n;
        ASSERT_EQ(watch.Allocations(), 0) << n;
        ASSERT_EQ(watch.Waits(), 0u) << n;
    }
}

TEST(YModulationTargetRealtimeTests, ABusyCurveKeepsItsLastValueWithoutWaiting) {
    using namespace YModulationTargetRealtimeTestsDetail;
    ModulatedSet setup;
    YRangedParameter& p = setup.parameters[1];
    YParameterModulation& m = *p.GetModulationTarget();
    setup.Drift().enabled = false;
    // One source through its curve, then the output curve.
    m.SetRowCount(1);
    m.SetSourceCount(0, 1);
    m.Slot(0, 0).CreateTransformation();
    m.Slot(0, 0).SetTransformationEnabled(true);
    m.SetOutputTransformationEnabled(true);
    std::vector<float> before(64), during(64);
    setup.context.BeginBlock();
    p.UpdateBlockValues();
    p.GetBlockRamp(&setup.context, 64, before.data());
    {
        YForeignLockHolder curve(m.Slot(0, 0).GetLock());
        YForeignLockHolder output(m.GetLock());
        YAllocationCounter::Watch watch;
        setup.context.BeginBlock();
        p.GetBlockRamp(&setup.context, 64, during.data());
        EXPECT_EQ(watch.Waits(), 0u);
        EXPECT_EQ(watch.Allocations(), 0);
    }
    // Both curves give the values they gave last, so the block holds still
    // at the last value of the block before.
    for (float v : during) EXPECT_NEAR(v, before.back(), 1e-3);
    EXPECT_NE(before.front(), before.back());
}

TEST(YModulationTargetRealtimeTests, EditedCurvesAreRebuiltOnTheAudioThreadWithoutAllocating) {
    using namespace YModulationTargetRealtimeTestsDetail;
    ModulatedSet setup;
    YRangedParameter& p = setup.parameters[2];
    YParameterModulation& m = *p.GetModulationTarget();
    m.SetRowCount(1);
    m.SetSourceCount(0, 1);
    YModulationSourceSlot& slot = m.Slot(0, 0);
    slot.CreateTransformation();
    slot.SetTransformationEnabled(true);
    m.SetOutputTransformationEnabled(true);
    YEnvelope& curve = *slot.GetTransformation();
    YEnvelope& output = m.OutputTransformation();
    Draw(curve, slot.GetLock(), 26, 0);
    Draw(output, m.GetLock(), 26, 0);
    slot.PrepareTransformation();
    m.PrepareOutputTransformation();

    // An edit within the prepared size is rebuilt by the audio thread; one
    // beyond it keeps the segments it has until the editor prepares again.
    std::vector<float> out(kMaxBlock);
    for (int32_t count : {26, 40}) {
        const double lift = count == 26 ? 0.3 : -0.3;
        const double before = slot.TransformValue(0.45);
        Draw(curve, slot.GetLock(), count, lift);
        Draw(output, m.GetLock(), count, lift);
        double mapped = 0;
        {
            YRealtimeEventScope realtime;
            YAllocationCounter::Watch watch;
            for (int32_t n : {1, 64, kMaxBlock}) {
                setup.context.BeginBlock();
                p.UpdateBlockValues();
                p.GetBlockRamp(&setup.context, n, out.data());
                ASSERT_TRUE(std::isfinite(out[size_t(n - 1)] + p.GetModulatedValue(&setup.context, n)));
            }
            mapped = slot.TransformValue(0.45);
            EXPECT_EQ(watch.Allocations(), 0) << count;
            EXPECT_EQ(watch.Waits(), 0u) << count;
        }
        EXPECT_NEAR(mapped, count == 26 ? curve.GetValueAt(0.45) : before, 1e-9) << count;
    }
    slot.PrepareTransformation();
    EXPECT_NEAR(slot.TransformValue(0.45), curve.GetValueAt(0.45), 1e-9);
}
