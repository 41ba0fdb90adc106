#include <gtest/gtest.h>

#include <atomic>

#include "gui/controls/YDragValueControl.h"
#include "parameters/YParameterKinds.h"
#include "testing/YAudioThread.h"
#include "testing/YRecordingWindowSystem.h"

namespace ValueControlThreadTests {

// The control edits the parameter's value member on the GUI thread while
// the audio thread reads the number the processing uses, block by block.
TEST(YValueControlThreadTests, DraggingAControlBoundToAParameterWhileTheAudioThreadReadsIt) {
    YRecordingGUIFixture gui;
    auto* window = new YControl(gui.Context(), YString::Static("window"));
    gui.OpenWindow(window, {100, 100}, {300, 200});
    window->Clear(YControlFlag::AutoSaveState);
    double processed = 0.25;
    YRangedParameter gain(YValueCell<double>::Refer(processed), 0, 1);
    auto* control = new YDragValueControl(window, YString::Static("gain"), gain.GetValueMember(), false);
    control->position = {50, 50};
    control->size = {100, 40};
    control->Clear(YControlFlag::GrowToMinimal);
    window->ShowWindow();

    std::atomic<int32_t> outside{0};
    YAudioThread audio(
        [&](int32_t) {
            const double x = gain.GetValue();
            if (x < 0 || x > 1) outside.fetch_add(1);
        },
        100);
    const auto send = [&](int32_t type, YPoint at) {
        YInputEvent e;
        e.Control = window;
        e.Type = type;
        e.X = at.x;
        e.Y = at.y;
        gui.system->pointer = at;
        window->DispatchEvent(e);
    };
    send(kLeftDown, {100, 70});
    // 150 moves of 1 pixel up, each put back: 16 increments each.
    for (int32_t i = 0; i < 150; ++i) {
        send(kMouseMove, {100, 69});
        if (i % 50 == 0) audio.WaitForBlocks(1);
    }
    send(kLeftUp, {100, 70});
    audio.Stop();
    EXPECT_EQ(outside.load(), 0);
    EXPECT_NEAR(gain.GetValue(), 0.25 + 150 * 16 * 0.00025, 1e-9);
    EXPECT_GE(audio.GetBlockCount(), 100);
    delete window;
}

} // namespace ValueControlThreadTests
