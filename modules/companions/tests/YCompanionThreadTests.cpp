#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>

#include "modules/companions/YSaturator.h"
#include "modules/companions/YUtility.h"
#include "testing/YTestHostAdapter.h"

// The UI thread edits the utility's expression and delay while the audio
// thread processes: the compiled trees change hands without a lock, and the
// delay storage grows under the processing lock that blocks only try.
TEST(YCompanionThreadTests, UtilityEditsWhileAudioRuns) {
    YTestHostAdapter adapter;
    auto* u = new YUtility();
    ASSERT_TRUE(adapter.Start(u, 48000, 2, 2, 256));
    u->expressionEnabled.SetOn(true);
    u->delayEnabled.SetOn(true);
    const int32_t row = u->GetHostTable().GetParameterIndex(&u->delaySamples);
    ASSERT_GE(row, 0);
    for (int32_t i = 0; i < 256; ++i)
        adapter.Input(0)[size_t(i)] = adapter.Input(1)[size_t(i)] = 0.5f * std::sin(0.1f * i);

    std::atomic<bool> uiRunning{false};
    std::atomic<bool> done{false};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        // Both sides must overlap however the threads are scheduled.
        while (!uiRunning.load()) std::this_thread::yield();
        for (int32_t block = 0; block < 1000; ++block) {
            adapter.Process(256);
            for (float sample : adapter.Output(0))
                if (!std::isfinite(sample)) finite.store(false);
        }
        done.store(true);
    });
    const char* texts[] = {"x*0.5", "0.3*x + 0.2*y1", "sin(x)", "x +", "", "tanh(x*p1) - 0.1*y2"};
    uiRunning.store(true);
    for (int32_t round = 0; !done.load(); ++round) {
        u->expression.SetValueText(YString::ConstructAnsi(texts[round % 6]));
        u->Ramps().SetParameterEdited(0, row, (round % 13) / 13.0);
        u->ProcessUpdate();
    }
    audio.join();
    EXPECT_TRUE(finite.load());
}

// The UI thread switches the saturator's mode and compander and moves the
// compander's values while the audio thread processes: the follower is
// rebuilt only with the block held off, and the output stays finite.
TEST(YCompanionThreadTests, SaturatorEditsWhileAudioRuns) {
    YTestHostAdapter adapter;
    auto* s = new YSaturator();
    ASSERT_TRUE(adapter.Start(s, 48000, 2, 2, 256));
    s->harmonics.SetOn(true);
    YHostParameterTable& table = s->GetHostTable();
    const int32_t rows[] = {table.GetParameterIndex(&s->mode), table.GetParameterIndex(&s->compander),
                            table.GetParameterIndex(&s->companderAttack),
                            table.GetParameterIndex(&s->companderThreshold),
                            table.GetParameterIndex(&s->companderRatio)};
    for (int32_t row : rows) ASSERT_GE(row, 0);
    for (int32_t i = 0; i < 256; ++i)
        adapter.Input(0)[size_t(i)] = adapter.Input(1)[size_t(i)] = 0.9f * std::sin(0.07f * i);

    std::atomic<bool> uiRunning{false};
    std::atomic<bool> done{false};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        while (!uiRunning.load()) std::this_thread::yield();
        for (int32_t block = 0; block < 1000; ++block) {
            adapter.Process(256);
            for (float sample : adapter.Output(0))
                if (!std::isfinite(sample)) finite.store(false);
        }
        done.store(true);
    });
    uiRunning.store(true);
    for (int32_t round = 0; !done.load(); ++round) {
        const int32_t row = rows[round % 5];
        s->Ramps().SetParameterEdited(0, row, (round * 7 % 11) / 10.0);
        s->ProcessUpdate();
    }
    audio.join();
    EXPECT_TRUE(finite.load());
}
