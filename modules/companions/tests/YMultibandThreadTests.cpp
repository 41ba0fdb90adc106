#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>

#include "io/xml/YXMLItem.h"
#include "modules/companions/YSaturatorMB.h"
#include "runtime/YEvent.h"
#include "testing/YTestHostAdapter.h"

// The UI thread switches the multiband saturator's crossover type and slope,
// moves a band edge, loads states of other band counts and builds the
// crossover designs the blocks ask for while the audio thread processes and
// takes them: a block never sees a half-changed module, and the output stays
// finite.
TEST(YMultibandThreadTests, CrossoverEditsAndLoadsWhileAudioRuns) {
    YTestHostAdapter adapter;
    auto* m = new YSaturatorMB();
    ASSERT_TRUE(adapter.Start(m, 48000, 2, 2, 256));
    YHostParameterTable& table = m->GetHostTable();
    const int32_t rows[] = {table.GetParameterIndex(&m->Parameters().CrossoverType()),
                            table.GetParameterIndex(&m->Parameters().AnalogMode()),
                            table.GetParameterIndex(&m->Parameters().BandEdge(0))};
    for (int32_t row : rows) ASSERT_GE(row, 0);
    YXMLItem states[2];
    for (int32_t k = 0; k < 2; ++k) {
        m->SetBandCount(k == 0 ? 2 : 6);
        YXMLStore save{YXMLStore::kWriting, &states[k]};
        m->Store(save);
    }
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
        m->Ramps().SetParameterEdited(0, rows[round % 3], (round % 11) / 11.0);
        if (round % 7 == 0) {
            YXMLStore load{0, &states[(round / 7) % 2]};
            m->StoreLock(load);
        }
        m->ProcessUpdate();
        // The UI tick: the designs the blocks asked for are built here.
        YPendingEventQueue::Global().ExecuteAll();
    }
    audio.join();
    EXPECT_TRUE(finite.load());
    // After the storm the last type asked for is the one in effect.
    m->Parameters().CrossoverType().SetNormalizedChecked((int32_t(YAudioPluginMB::kLinearPhase) + 0.5) / 14);
    adapter.Process(256);
    YPendingEventQueue::Global().ExecuteAll();
    adapter.Process(256);
    EXPECT_EQ(m->GetCrossoverMode(), YAudioPluginMB::kLinearPhase);
    EXPECT_EQ(m->GetCrossoverLatency(), 3072);
}
