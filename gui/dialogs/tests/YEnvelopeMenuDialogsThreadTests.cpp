#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "gui/controls/YEdit.h"
#include "gui/dialogs/YExpressionDialog.h"
#include "gui/dialogs/YSampleLevelDialog.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"
#include "runtime/YLock.h"
#include "testing/YAudioThread.h"
#include "testing/YRecordingWindowSystem.h"

// The audio thread prepares and fills the envelope every block while the
// expression window rebuilds on every keystroke and the level window on
// every mark move: the points go in under one short hold, so the audio side
// never waits and never reads a half-made curve.
TEST(YEnvelopeMenuDialogsThreadTests, TheAudioSideNeverWaitsWhileTheWindowsRebuild) {
    YRecordingGUIFixture gui;
    YRWLock lock;
    YEnvelopeGraph graph;
    YEnvelope& envelope = *graph.GetEnvelope();
    envelope.SetLock(&lock);
    envelope.SetLine(0.2, 0.8);
    envelope.Update();
    YEnvelopeEvaluator audio;
    audio.Reserve(4096);
    std::atomic<uint64_t> audioWaits{0};
    std::atomic<bool> bad{false};
    YAudioThread thread(
        [&](int32_t) {
            YRealtimeEventScope realtime;
            const uint64_t before = YLockWaitCount();
            audio.Prepare(envelope, true, false);
            float block[64];
            audio.FillRamp(block, 0, 1.0 / 64, 64);
            for (float v : block) bad = bad || !std::isfinite(v);
            audioWaits += YLockWaitCount() - before;
        },
        200);

    YSampleLevelDialog::Loader() = [](const std::string&, YLevelAudio& into) {
        into.channels.assign(1, std::vector<float>(48000));
        for (size_t i = 0; i < into.channels[0].size(); ++i)
            into.channels[0][i] = float(std::sin(double(i) * 0.003));
    };
    {
        YExpressionDialog expression(gui.Context(), graph);
        YSampleLevelDialog level(gui.Context(), graph);
        level.LoadFile(YString::Static("tone.wav"));
        const char* const formulas[] = {"x", "x-", "sin(x*6)", "0/0", "x*x"};
        for (int32_t round = 0; round < 60; ++round) {
            expression.GetEditor()->SetText(YString::FromUtf8(formulas[round % 5]));
            expression.PointCount.SetValue(2 + round * 4);
            expression.EvaluateExpression();
            level.StartTime = 0.01 * (round % 50);
            level.OnSettingsChanged();
        }
    }
    YSampleLevelDialog::Loader() = nullptr;
    thread.Stop();
    EXPECT_GE(thread.GetBlockCount(), 200);
    EXPECT_EQ(audioWaits.load(), 0u);
    EXPECT_FALSE(bad.load());
}
