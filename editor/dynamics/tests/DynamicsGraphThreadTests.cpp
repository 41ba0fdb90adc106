#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "editor/dynamics/DynamicsProcessorGraph.h"
#include "editor/dynamics/EqShapeResponseGraph.h"
#include "graphics/YBitmap.h"
#include "gui/graph/YGraphEditor.h"
#include "runtime/YLock.h"
#include "testing/EqualizerTestBands.h"
#include "testing/YAudioThread.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTextStyleDrawer.h"

// The band graph is dragged and the response painted on the test's thread
// while the audio thread runs blocks under the ramp lock, as the plug-in
// does: the blocks only try the lock (a busy lock skips the block), edits
// hold it exclusively and paints copy under it. Under ThreadSanitizer this
// shows that the band values and the running set are never read while
// another thread writes them.
TEST(DynamicsGraphThreadTests, BandsAreDraggedAndPaintedWhileBlocksRun) {
    EqualizerTestBands::Bench b;
    YRWLock lock;
    b.eq.rampLock = &lock;
    for (int32_t i = 0; i < 5; ++i) b.PlaceDynamic(i, 100.0 * std::pow(3.0, i), -6.0, 1.0);
    b.Sine(0, 0.6, 440);
    b.Sine(1, 0.3, 1500);
    b.side = b.in;
    b.Rebuild();

    YRecordingGUIFixture gui;
    YControl* window = new YControl(gui.Context(), YString::Static("window"));
    gui.OpenWindow(window, {100, 100}, {700, 300});
    window->Clear(YControlFlag::AutoSaveState);
    YGraphEditor* editor = new YGraphEditor(window, YString::Static("eq"));
    editor->size = {601, 241};
    editor->SetPlain();
    DynamicsProcessorGraph bands(&b.eq);
    EqShapeResponseGraph response;
    response.owner = &b.eq;
    editor->AddGraph(&response, false);
    editor->AddGraph(&bands, false);
    response.Refresh(*editor);
    bands.Refresh(*editor);
    int32_t changes = 0;
    struct Counter : YEventReceiver {
        int32_t* count;
        void Changed(DynamicsGraphRecord*) { ++*count; }
    } counter;
    counter.count = &changes;
    bands.BandChanged.ConnectMethod(&counter, &Counter::Changed);
    // A rebuild for every reported change, as the module's handler does.
    struct Rebuilder : YEventReceiver {
        EqualizerTestBands::Bench* bench;
        void Changed(DynamicsGraphRecord*) { bench->Rebuild(); }
    } rebuilder;
    rebuilder.bench = &b;
    bands.BandChanged.ConnectMethod(&rebuilder, &Rebuilder::Changed);

    std::vector<std::vector<float>> outputs(2, std::vector<float>(512));
    float* in[2] = {b.in[0].data(), b.in[1].data()};
    float* sc[2] = {b.side[0].data(), b.side[1].data()};
    float* out[2] = {outputs[0].data(), outputs[1].data()};
    std::atomic<int32_t> skipped{0};
    YAudioThread audio([&](int32_t block) {
        YTriedLock hold(lock, 0);
        if (!hold.Holds()) {
            skipped.fetch_add(1);
            return;
        }
        b.eq.ProcessBlock(in, sc, out, 64 + block % 448, 2);
    });
    YBitmap bitmap(601, 241);
    const auto send = [&](int32_t type, YPoint at, uint8_t modifiers = 0) {
        YInputEvent e;
        e.Type = type;
        e.X = at.x;
        e.Y = at.y;
        e.Modifiers = modifiers;
        gui.system->pointer = at;
        bands.OnEvent(*editor, e);
    };
    for (int32_t round = 0; round < 40 || audio.GetBlockCount() < 200; ++round) {
        const EqBandItem& band = b.eq.Band(round % 5);
        const YPoint at{int32_t(std::lround(bands.ColumnOf(band.x))),
                        int32_t(std::lround(bands.RowOf(band.y)))};
        send(kLeftDown, at);
        for (int32_t step = 1; step <= 5; ++step) {
            send(kMouseMove, {at.x + (round % 2 ? step : -step), at.y + step}, round % 3 ? 0 : kModifierCtrl);
            YTextStyleDrawer drawer(&bitmap);
            response.Paint(*editor, drawer);
            bands.Paint(*editor, drawer);
        }
        send(kLeftUp, at);
    }
    EXPECT_GE(audio.Stop(), 200);
    EXPECT_GT(changes, 0);
    for (const std::vector<float>& channel : outputs)
        for (float v : channel) ASSERT_TRUE(std::isfinite(v));
    delete window;
}
