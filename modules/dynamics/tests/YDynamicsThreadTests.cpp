#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "modules/dynamics/YZestraComp.h"
#include "testing/YAudioThread.h"
#include "testing/YTestHostAdapter.h"

// The UI thread loads whole states and moves Threshold, Attack and
// Look-ahead while the audio thread processes: state loads, the processing
// update on the audio thread and the look-ahead storage on the UI thread
// must meet only through the plug-in's locks.
TEST(YDynamicsThreadTests, StateLoadsAndEditsWhileAudioRuns) {
    constexpr int32_t kBlock = 256;
    YTestHostAdapter host;
    auto* engine = new YZestraComp();
    ASSERT_TRUE(host.Start(engine, 48000.0, 2, 2, kBlock));
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < kBlock; ++i) host.Input(c)[size_t(i)] = float(0.7 * std::sin(0.03 * i + c));

    // Two states to alternate: the defaults, and every follower and
    // saturator on with a look-ahead.
    std::vector<uint8_t> plain, busy;
    ASSERT_TRUE(host.SaveChunk(plain));
    for (FollowerParameters& f : engine->Parameters().followerParameters) f.section.SetOn(true);
    for (SaturatorParameters& s : engine->Parameters().saturatorParameters) {
        s.section.SetOn(true);
        s.harmonicsSection.SetOn(true);
    }
    engine->Parameters().lookAhead.SetNormalizedChecked(0.3);
    ASSERT_TRUE(host.SaveChunk(busy));

    YHostParameterTable& table = engine->GetHostTable();
    const int32_t rows[] = {table.GetParameterIndex(&engine->Parameters().processorParameters[0].threshold),
                            table.GetParameterIndex(&engine->Parameters().followerParameters[0].attack),
                            table.GetParameterIndex(&engine->Parameters().lookAhead)};
    for (int32_t row : rows) ASSERT_GE(row, 0);

    std::atomic<bool> finite{true};
    YAudioThread audio(
        [&](int32_t) {
            host.Process(kBlock);
            for (float sample : host.Output(0))
                if (!std::isfinite(sample)) finite.store(false);
        },
        600, 600);
    for (int32_t round = 0; !audio.IsDone(); ++round) {
        if (round % 7 == 0) {
            const std::vector<uint8_t>& chunk = round % 14 ? busy : plain;
            host.LoadSettingsChunk(chunk.data(), int64_t(chunk.size()));
        }
        engine->Ramps().SetParameterEdited(0, rows[round % 3], (round % 11) / 11.0);
        engine->ProcessUpdate();
    }
    audio.Stop();
    EXPECT_TRUE(finite.load());
}
