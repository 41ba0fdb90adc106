#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>
#include <vector>

#include "dsp/YSideChainEq.h"
#include "graphics/YBitmap.h"
#include "gui/graph/EqShapeCurveGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "runtime/YLock.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTextStyleDrawer.h"

namespace EqShapeCurveGraphThreadTestsDetail {

using Clock = std::chrono::steady_clock;

// An equaliser with one 6 dB peak at 1 kHz behind a reader/writer lock, as
// the dynamics module gives it, and a response graph in a plain editor.
struct Fixture {
    YRecordingGUIFixture gui;
    YSideChainEq eq;
    YRWLock lock;
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    EqShapeCurveGraph graph;
    YBitmap bitmap{601, 201};

    Fixture() {
        eq.SetBandCountValue(6);
        eq.BandParameters().Build(eq, YString());
        eq.SetBandCount(false);
        eq.CutFilters().CreateParameters();
        for (int32_t i = 0; i < 6; i++) eq.Band(i).enabled = false;
        eq.Band(1).enabled = true;
        eq.Band(1).type = YBiquad::kPeak;
        eq.Band(1).x = 3.0;
        eq.Band(1).y = 6.0;
        eq.lock = &lock;
        eq.Setup(1, 48000.0);
        Edit(6.0);
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {700, 300});
        window->Clear(YControlFlag::AutoSaveState);
        editor = new YGraphEditor(window, YString::Static("eq"));
        editor->size = {601, 201};
        editor->SetPlain();
        graph.Owner = &eq;
        editor->AddGraph(&graph, false);
        graph.Refresh(*editor);
    }
    ~Fixture() { delete window; }
    void Edit(double gain) {
        eq.Band(1).y = gain;
        eq.Band(1).TakeOverAppliedValues();
        eq.UpdateFilters();
    }
    void Paint() {
        YTextStyleDrawer drawer(&bitmap);
        graph.Paint(*editor, drawer);
    }
};

} // namespace EqShapeCurveGraphThreadTestsDetail

using namespace EqShapeCurveGraphThreadTestsDetail;

// The copy holds the lock shared: a reader on another thread (the audio
// thread's block) does not hold the paint up.
TEST(EqShapeCurveGraphThreadTests, APaintCopiesWhileAnotherThreadHoldsTheLockShared) {
    Fixture f;
    std::promise<void> held, release;
    std::future<void> released = release.get_future();
    std::thread reader([&] {
        f.lock.Acquire(true, 0, false);
        held.set_value();
        // The paint must not need this to end; after 5 s it ends anyway.
        released.wait_for(std::chrono::seconds(5));
        f.lock.Release(0);
    });
    held.get_future().wait();
    const Clock::time_point start = Clock::now();
    f.Paint();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    release.set_value();
    reader.join();
    EXPECT_LT(seconds, 2.0);
    EXPECT_NEAR(f.graph.GetResponseDb(3.0), 6.0, 1e-6);
}

// Blocks run while the band is edited and the response painted at about
// 60 Hz: no race (TSan), and the audio thread never waits for the lock.
TEST(EqShapeCurveGraphThreadTests, BlocksRunWhileTheBandIsEditedAndTheResponsePainted) {
    Fixture f;
    auto state = f.eq.CreateChannelState();
    std::atomic<bool> stop{false};
    std::atomic<int32_t> blocks{0};
    std::atomic<uint64_t> waits{0};
    std::thread audio([&] {
        std::vector<float> buffer(256, 0.25f);
        const uint64_t before = YLockWaitCount();
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (!stop.load() && Clock::now() < deadline) {
            f.eq.ProcessChannel(0, *state, buffer.data(), buffer.data(), 256);
            blocks.fetch_add(1);
        }
        waits.store(YLockWaitCount() - before);
    });
    for (int32_t frame = 0; frame < 30; ++frame) {
        f.Edit(frame % 2 ? 6.0 : -6.0);
        f.Paint();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    stop.store(true);
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_EQ(waits.load(), 0u);
    EXPECT_NEAR(f.graph.GetResponseDb(3.0), 6.0, 1e-6);
}
