#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>

#include "modules/companions/YRatio.h"
#include "modules/companions/YSaturator.h"
#include "modules/companions/YUtility.h"
#include "modules/companions/tests/YCompanionTestHost.h"
#include "testing/YAudioThread.h"
#include "testing/YCompanionModulation.h"
#include "testing/YTestHostAdapter.h"

// The UI thread edits the utility's expression and delay while the audio
// thread processes: the compiled trees change hands without a lock, and the
// delay storage grows under the processing lock that blocks only try.
TEST(YCompanionThreadTests, UtilityEditsWhileAudioRuns) {
    YTestHostAdapter adapter;
    auto* u = new YUtility();
    ASSERT_TRUE(adapter.Start(u, 48000, 2, 2, 256));
    u->Expression().Enabled().SetOn(true);
    u->Delay().Enabled().SetOn(true);
    const int32_t row = u->GetHostTable().GetParameterIndex(&u->Delay().Samples());
    ASSERT_GE(row, 0);
    for (int32_t i = 0; i < 256; ++i)
        adapter.Input(0)[size_t(i)] = adapter.Input(1)[size_t(i)] = 0.5f * std::sin(0.1f * i);

    const char* texts[] = {"x*0.5", "0.3*x + 0.2*y1", "sin(x)", "x +", "", "tanh(x*p1) - 0.1*y2"};
    std::atomic<bool> finite{true};
    YAudioThread audio(
        [&](int32_t) {
            adapter.Process(256);
            for (float sample : adapter.Output(0))
                if (!std::isfinite(sample)) finite.store(false);
        },
        1000, 1000);
    for (int32_t round = 0; !audio.IsDone(); ++round) {
        u->Expression().Text().SetValueText(YString::ConstructAnsi(texts[round % 6]));
        u->Ramps().SetParameterEdited(0, row, (round % 13) / 13.0);
        u->ProcessUpdate();
    }
    audio.Stop();
    EXPECT_TRUE(finite.load());
}

// The UI thread switches the saturator's mode and compander and moves the
// compander's values while the audio thread processes: the follower is
// rebuilt only with the block held off, and the output stays finite.
TEST(YCompanionThreadTests, SaturatorEditsWhileAudioRuns) {
    YTestHostAdapter adapter;
    auto* s = new YSaturator();
    ASSERT_TRUE(adapter.Start(s, 48000, 2, 2, 256));
    s->Parameters().Harmonics().SetOn(true);
    YHostParameterTable& table = s->GetHostTable();
    const int32_t rows[] = {table.GetParameterIndex(&s->Parameters().Mode()),
                            table.GetParameterIndex(&s->Parameters().Compander()),
                            table.GetParameterIndex(&s->Parameters().CompanderAttack()),
                            table.GetParameterIndex(&s->Parameters().CompanderThreshold()),
                            table.GetParameterIndex(&s->Parameters().CompanderRatio())};
    for (int32_t row : rows) ASSERT_GE(row, 0);
    for (int32_t i = 0; i < 256; ++i)
        adapter.Input(0)[size_t(i)] = adapter.Input(1)[size_t(i)] = 0.9f * std::sin(0.07f * i);

    std::atomic<bool> finite{true};
    YAudioThread audio(
        [&](int32_t) {
            adapter.Process(256);
            for (float sample : adapter.Output(0))
                if (!std::isfinite(sample)) finite.store(false);
        },
        1000, 1000);
    for (int32_t round = 0; !audio.IsDone(); ++round) {
        const int32_t row = rows[round % 5];
        s->Ramps().SetParameterEdited(0, row, (round * 7 % 11) / 10.0);
        s->ProcessUpdate();
    }
    audio.Stop();
    EXPECT_TRUE(finite.load());
}

// The UI thread switches the saturator's meter signals and changes the depth
// of the ratio's and the saturator's modulations while the audio thread runs
// the saturator's block and both modulated entries.
TEST(YCompanionThreadTests, MeterSignalsAndModulationEditsWhileAudioRuns) {
    constexpr int32_t kN = 256;
    YCompanionTestHost::Host<YSaturator> saturator(kN);
    YCompanionTestHost::Host<YRatio> ratio(kN);
    YCompanionTestHost::Host<YSaturator> modulated(kN);
    YCompanionModulation::Modulation ratioModulation(kN), saturatorModulation(kN);
    ratioModulation.Modulate(ratio.M().ratio, {0.0f, 0.5f, 1.0f});
    saturatorModulation.Modulate(modulated.M().Parameters().DryWet(), {0.3f, 1.0f});
    YModularBlockContext ratioContext{&ratioModulation.context},
        saturatorContext{&saturatorModulation.context};
    for (int32_t i = 0; i < kN; ++i) {
        const float x = 0.9f * std::sin(0.05f * i);
        for (auto* host : {&saturator, &modulated}) host->In(0)[size_t(i)] = host->In(1)[size_t(i)] = x;
        ratio.In(0)[size_t(i)] = ratio.In(1)[size_t(i)] = x;
        ratio.SideChain(0)[size_t(i)] = ratio.SideChain(1)[size_t(i)] = -x;
    }
    YParameterModulation& ratioDepth = *ratio.M().ratio.GetModulationTarget();
    YParameterModulation& mixDepth = *modulated.M().Parameters().DryWet().GetModulationTarget();

    std::atomic<bool> finite{true};
    YAudioThread audio(
        [&](int32_t) {
            saturator.Process(kN);
            ratioModulation.Begin();
            ratio.ProcessModulated(&ratioContext, nullptr, kN);
            saturatorModulation.Begin();
            modulated.ProcessModulated(&saturatorContext, nullptr, kN);
            for (auto* out : {&saturator.Out(0), &ratio.Out(1), &modulated.Out(0)})
                for (float sample : *out)
                    if (!std::isfinite(sample)) finite.store(false);
        },
        1000, 1000);
    for (int32_t round = 0; !audio.IsDone(); ++round) {
        saturator.M().GetMeterSignals().SetMeterBit(round % 2 == 0);
        // A reader comes and goes while blocks run.
        if (round % 6 == 0) saturator.M().GetChildren().AttachMeterReader();
        if (round % 6 == 3) saturator.M().GetChildren().DetachMeterReader();
        ratioDepth.Depth().SetValueAndCurrent((round % 9) / 8.0);
        mixDepth.Depth().SetValueAndCurrent((round % 5) / 4.0);
        std::this_thread::yield();
    }
    audio.Stop();
    EXPECT_TRUE(finite.load());
}
