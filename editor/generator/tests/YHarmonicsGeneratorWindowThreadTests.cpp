#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "editor/generator/YHarmonicsGeneratorWindow.h"
#include "editor/generator/YSignalGeneratorEditor.h"
#include "media/YAudioSampleBuffer.h"
#include "plugin/generator/YSignalGenerator.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"
#include "testing/YAudioThread.h"
#include "testing/YRecordingWindowSystem.h"

// The audio thread renders the generator's table every block while the
// harmonics generator window re-renders the spectrum, draws seeds, analyses
// a sample and the editor randomizes: the audio side never waits, and a
// block that finds the lock busy keeps the last table, which stays finite.
TEST(YHarmonicsGeneratorWindowThreadTests, TheAudioSideNeverWaitsWhileTheWindowEdits) {
    YRecordingGUIFixture gui;
    auto* window = new YControl(gui.Context(), YString::Static("window"));
    gui.OpenWindow(window, {100, 100}, {700, 400});
    window->Clear(YControlFlag::AutoSaveState);
    auto* editor = new YSignalGeneratorEditor(window, YString::Static("generator"));
    YSignalGenerator& g = editor->GetGenerator();
    editor->OnModeButton(1);
    editor->OnHarmonicsGeneratorButton();
    YHarmonicsGeneratorWindow& w = *editor->HarmonicsWindow;

    std::atomic<uint64_t> audioWaits{0}, busyBlocks{0};
    std::atomic<bool> bad{false};
    YAudioThread thread(
        [&](int32_t) {
            {
                YRealtimeEventScope realtime;
                const uint64_t before = YLockWaitCount();
                if (!g.UpdateTable()) ++busyBlocks;
                // The table is read under a try of the lock: an editor's
                // render on the GUI thread writes it under the lock.
                if (g.GetLock().Acquire(false, 1, false)) {
                    const float* t = g.GetTable();
                    for (int32_t i = 0; i < YSignalGenerator::kTableSize; i += 256)
                        bad = bad || !std::isfinite(t[i]);
                    g.GetLock().Release(1);
                }
                audioWaits += YLockWaitCount() - before;
            }
            // A host's block period, so that the edits are not starved.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        },
        200);

    YAudioSampleBuffer tone;
    tone.Setup(1, 48000, 48000, true);
    for (int32_t i = 0; i < 48000; ++i)
        tone.GetChannel(0)[i] = float(0.5 * std::sin(2 * M_PI * 220.0 * i / 48000.0));
    tone.name = YString::Static("tone.wav");
    w.TakeSample(tone);
    for (int32_t round = 0; round < 60; ++round) {
        g.editedSpectrum.harmonicity = -1 + round / 30.0;
        w.OnSettingChanged();
        if (round % 10 == 0) w.OnNewSeed();
        if (round % 15 == 0) {
            g.sampleAnalysis.position = round / 60.0;
            w.OnAnalysisChanged();
        }
        if (round % 20 == 0) editor->OnRandomize();
    }
    thread.Stop();
    EXPECT_GE(thread.GetBlockCount(), 200);
    EXPECT_EQ(audioWaits.load(), 0u);
    EXPECT_FALSE(bad.load());
    // How often a block kept the old table because an edit held the lock.
    RecordProperty("BusyBlocks", std::to_string(busyBlocks.load()));
    RecordProperty("Blocks", std::to_string(thread.GetBlockCount()));
    delete window;
}
