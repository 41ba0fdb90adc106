#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "io/xml/YXMLItem.h"
#include "modules/companions/YSaturatorMB.h"
#include "runtime/YEvent.h"
#include "testing/YAudioThread.h"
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
    bool finite = true;
    YAudioThread audio(
        [&](int32_t) {
            while (!uiRunning.load()) std::this_thread::yield();
            adapter.Process(256);
            for (float sample : adapter.Output(0))
                if (!std::isfinite(sample)) finite = false;
        },
        1000, 1000);
    uiRunning.store(true);
    for (int32_t round = 0; !audio.IsDone(); ++round) {
        m->Ramps().SetParameterEdited(0, rows[round % 3], (round % 11) / 11.0);
        if (round % 7 == 0) {
            YXMLStore load{0, &states[(round / 7) % 2]};
            m->GetStateStore().StoreLock(load);
        }
        m->ProcessUpdate();
        // The UI tick: the designs the blocks asked for are built here.
        YPendingEventQueue::Global().ExecuteAll();
    }
    audio.Stop();
    EXPECT_TRUE(finite);
    // After the storm the last type asked for is the one in effect.
    m->Parameters().CrossoverType().SetNormalizedChecked((int32_t(YAudioPluginMB::kLinearPhase) + 0.5) / 14);
    adapter.Process(256);
    YPendingEventQueue::Global().ExecuteAll();
    adapter.Process(256);
    EXPECT_EQ(m->GetCrossoverMode(), YAudioPluginMB::kLinearPhase);
    EXPECT_EQ(m->GetCrossoverLatency(), 3072);
}

// Loads that switch the crossover between "Analog" and "Analog LP" while a
// host's audio thread runs blocks at the pace of 48 kHz, each followed by the
// call a VST3 component makes before setState returns: the linear-phase
// design (the first one plans its FFTs, hundreds of milliseconds) is built
// off the locks and taken at a block start, so that a load passes at most
// one block unprocessed, and the last state's crossover is the one in effect
// with its latency. Blocks of 1024 samples: an ordinary load of the module
// with its six bands takes 10-20 ms on a busy machine, more than a period of
// 512 samples.
TEST(YMultibandThreadTests, LoadsThatSwitchToTheLinearPhaseCrossoverPassAtMostOneBlockUnprocessed) {
    constexpr int32_t kBlock = 1024;
    YTestHostAdapter adapter;
    auto* m = new YSaturatorMB();
    ASSERT_TRUE(adapter.Start(m, 48000, 2, 2, kBlock));
    m->SetBandCount(3);
    std::vector<uint8_t> analog, linearPhase;
    ASSERT_TRUE(adapter.SaveChunk(analog));
    m->Parameters().CrossoverType().SetNormalizedChecked((int32_t(YAudioPluginMB::kAnalogLP) + 0.5) / 14);
    ASSERT_TRUE(adapter.SaveChunk(linearPhase));
    m->Parameters().CrossoverType().SetNormalizedChecked(0.5 / 14);
    for (int32_t i = 0; i < kBlock; ++i)
        adapter.Input(0)[size_t(i)] = adapter.Input(1)[size_t(i)] = 0.5f * std::sin(0.07f * i);
    // A host loads its session before it plays: the first load's cold start is not measured.
    EXPECT_TRUE(adapter.LoadSettingsChunk(analog.data(), int64_t(analog.size())));

    int32_t longestRun = 0, run = 0;
    const auto period = std::chrono::microseconds(kBlock * 1000000 / 48000);
    auto next = std::chrono::steady_clock::now();
    YAudioThread audio([&](int32_t) {
        const int64_t before = m->GetBlockRoad().dryBlockFade.GetDryBlockCount();
        adapter.Process(kBlock);
        run = m->GetBlockRoad().dryBlockFade.GetDryBlockCount() != before ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
        next += period;
        std::this_thread::sleep_until(next);
    });
    audio.WaitForBlocks(1);
    constexpr int32_t kLoads = 12;
    for (int32_t i = 0; i < kLoads; ++i) {
        const std::vector<uint8_t>& chunk = i % 2 ? linearPhase : analog;
        EXPECT_TRUE(adapter.LoadSettingsChunk(chunk.data(), int64_t(chunk.size())));
        adapter.OnTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(m->GetCrossoverMode(), i % 2 ? YAudioPluginMB::kAnalogLP : YAudioPluginMB::kAnalog) << i;
    }
    audio.Stop();
    EXPECT_GT(m->GetCrossoverLatency(), 0) << "the last load was \"Analog LP\"";
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers a load runs far slower than a block period.
    const int64_t dry = m->GetBlockRoad().dryBlockFade.GetDryBlockCount();
    EXPECT_LE(longestRun, 1) << dry << " unprocessed of " << audio.GetBlockCount();
    EXPECT_LE(dry, kLoads);
#endif
}
