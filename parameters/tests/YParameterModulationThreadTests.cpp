// A curve editor on the UI thread redraws a modulation's source and output
// curves, each under its lock, and prepares them, while the audio thread
// evaluates the modulation by blocks and by single values.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "parameters/YModulatorList.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YParameterModulation.h"
#include "runtime/YEvent.h"
#include "testing/YAudioThread.h"

namespace YParameterModulationThreadTestsDetail {

// A ramp over 0..1 for every block.
struct Ramp : YModulator {
    YString GetModulatorName() const override { return YString("Ramp"); }
    double GetValue(YModulationContext&, YModulatorState*, YParameter&, int32_t, bool) override {
        return 0.3;
    }
    void RenderBlock(YModulationContext&, YModulatorState*, YParameter&, float* buffer, int32_t n) override {
        for (int32_t i = 0; i < n; ++i) buffer[i] = float(i) / float(n);
    }
};

constexpr int32_t kBlock = 512;

// Redraws the curve with count points of every segment kind in turn.
void Draw(YEnvelope& curve, int32_t count, int32_t round) {
    curve.RemoveAllPoints();
    for (int32_t i = 0; i < count; ++i) {
        YEnvelopePoint& point = curve.AddPoint(double(i) / (count - 1), std::sin(i + round) * 0.9);
        point.type = (i + round) % kEnvelopePointTypeCount;
        point.c = 0.3;
        if ((i + round) % 4 == 0) point.smoothX1 = point.smoothX2 = 0.4;
    }
    curve.Update();
}

} // namespace YParameterModulationThreadTestsDetail

TEST(YParameterModulationThreadTests, CurvesEditedWhileTheAudioThreadEvaluates) {
    using namespace YParameterModulationThreadTestsDetail;
    Ramp ramp;
    YModulatorList sources;
    sources.Add(ramp);
    YRangedParameter parameter{YValueCell<double>(0), 0, 1, "{0.2}"};
    parameter.Member().SetValue(0.5);
    parameter.SyncCurrentValue();
    parameter.EnableModulation(sources);
    YParameterModulation& m = *parameter.GetModulationTarget();
    m.Depth().SetValueAndCurrent(1);
    m.SetRowCount(1);
    m.SetSourceCount(0, 2);
    for (int32_t j = 0; j < 2; ++j) {
        YModulationSourceSlot& slot = m.Slot(0, j);
        slot.SetSourceIndex(0);
        slot.CreateTransformation();
        slot.SetTransformationEnabled(true);
    }
    m.SetOutputTransformationEnabled(true);
    YModulationContext context;
    context.Prepare(sources, kBlock);

    bool finite = true;
    std::vector<float> out(kBlock);
    YAudioThread audio(
        [&](int32_t) {
            YRealtimeEventScope realtime;
            context.BeginBlock();
            m.GetAmountBlock(context, out.data(), kBlock);
            const double one = m.GetAmount(context, kBlock);
            if (!std::isfinite(out[kBlock - 1] + one)) finite = false;
        },
        10);
    for (int32_t round = 0; round < 300; ++round) {
        // Sizes that fit the prepared storage and some that outgrow it.
        const int32_t count = 2 + (round * 7) % 30;
        for (int32_t j = 0; j < 2; ++j) {
            YModulationSourceSlot& slot = m.Slot(0, j);
            {
                YScopedLock hold(slot.GetLock());
                Draw(*slot.GetTransformation(), count, round + j);
            }
            if (round % 3 != 0) slot.PrepareTransformation();
        }
        {
            YScopedLock hold(m.GetLock());
            Draw(m.OutputTransformation(), count, round);
        }
        m.PrepareOutputTransformation();
    }
    audio.Stop();
    EXPECT_TRUE(finite);
}
