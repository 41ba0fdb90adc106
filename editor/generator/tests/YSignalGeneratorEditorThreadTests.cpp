// The signal generator editor and its advanced settings window commit
// edits, load presets and a custom sample while an audio thread renders the
// table whenever it is marked and writes the play position that the viewer
// paints; the audio side only tries the lock (run under ThreadSanitizer in
// CI).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "editor/generator/YGeneratorAdvancedPanel.h"
#include "editor/generator/YSignalGeneratorEditor.h"
#include "editor/generator/YWaveformViewer.h"
#include "graphics/YBitmap.h"
#include "io/xml/YXMLItem.h"
#include "plugin/generator/YSignalGenerator.h"
#include "runtime/YEvent.h"
#include "testing/YAudioThread.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTextStyleDrawer.h"

TEST(YSignalGeneratorEditorThreadTests, EditsPresetsAndSamplesWhileTheAudioThreadRenders) {
    YRecordingGUIFixture gui;
    auto* window = new YControl(gui.Context(), YString::Static("window"));
    gui.OpenWindow(window, {100, 100}, {700, 400});
    window->Clear(YControlFlag::AutoSaveState);
    auto* editor = new YSignalGeneratorEditor(window, YString::Static("generator"));
    YSignalGenerator& g = editor->GetGenerator();
    g.position.store(0);
    editor->OnAdvanced();
    ASSERT_NE(editor->AdvancedWindow, nullptr);
    YGeneratorAdvancedPanel& panel = *editor->AdvancedWindow;
    YXMLItem advanced(YString::Static("preset"));
    g.edited.skew = 0.3;
    g.edited.postScale = 2;
    panel.StorePreset(advanced, true);
    std::vector<float> ramp(YSignalGenerator::kTableSize);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / float(ramp.size()) - 0.5f;

    int32_t badValues = 0, busyRenders = 0;
    YAudioThread audio(
        [&](int32_t block) {
            YRealtimeEventScope realtime;
            g.position.store(double(block % 100) / 100, std::memory_order_relaxed);
            if (g.renderNeeded.load() && !g.UpdateTable()) busyRenders++;
            if (g.GetLock().Acquire(false, 1, false)) {
                const float* t = g.GetTable();
                for (int32_t i = -1; i < YSignalGenerator::kTableSize + 2; i += 97)
                    if (!std::isfinite(t[i])) badValues++;
                g.GetLock().Release(1);
            }
        },
        50);
    YBitmap picture(400, 170);
    for (int32_t round = 0; round < 60; ++round) {
        editor->OnQuickShape(round % 16);
        g.edited.smoothness = (round % 5) / 5.0;
        editor->OnPanelChanged();
        if (round % 10 == 0) panel.StorePreset(advanced, false);
        if (round % 10 == 5) {
            g.SetCustomSample(ramp.data());
            panel.OnClearSample();
        }
        editor->Viewer->size = {400, 170};
        YTextStyleDrawer drawer(&picture);
        editor->Viewer->Paint(drawer);
    }
    EXPECT_GE(audio.Stop(), 50);
    EXPECT_EQ(badValues, 0);
    EXPECT_EQ(g.active.skew, 0.3);
    // Blocks that kept the old table because a commit held the lock.
    std::printf("renders refused for a busy lock: %d\n", busyRenders);
    delete window;
    YPendingEventQueue::Global().ExecuteAll();
}
