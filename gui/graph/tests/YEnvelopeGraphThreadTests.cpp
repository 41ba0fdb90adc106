#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "gui/core/YInputEvent.h"
#include "gui/graph/YEnvelopeCSV.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "gui/graph/YEnvelopePointCommands.h"
#include "gui/graph/YGraphEditor.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YEvent.h"
#include "testing/YAudioThread.h"
#include "testing/YTestGUIFixture.h"

namespace YEnvelopeGraphThreadTestsDetail {

// An editor of 400 x 300 plot pixels over an envelope shared with an audio thread.
struct Shared {
    Shared() {
        graph.GetEnvelope()->SetLock(&lock);
        editor = new YGraphEditor(gui.module.GetContextControl(), YString::FromUtf8("graph"));
        editor->size = {447, 323};
        editor->LayoutPlotArea();
        editor->AddGraph(&graph, true);
        YEnvelope& e = *graph.GetEnvelope();
        e.SetLine(0.2, 0.8);
        e.Update();
    }
    ~Shared() { delete editor; }
    YPoint Px(double x, double y) const {
        return {int32_t(std::lround(graph.PixelOfX(x))), int32_t(std::lround(graph.PixelOfY(y)))};
    }
    void Send(int32_t type, YPoint at, uint8_t modifiers = 0) {
        YInputEvent event;
        event.Control = editor;
        event.Type = type;
        event.X = at.x;
        event.Y = at.y;
        event.Modifiers = modifiers;
        editor->OnEvent(event);
    }

    YTestGUIFixture gui{0};
    YRWLock lock;
    YEnvelopeGraph graph;
    YGraphEditor* editor = nullptr;
};

} // namespace YEnvelopeGraphThreadTestsDetail

using namespace YEnvelopeGraphThreadTestsDetail;

// The audio thread prepares and fills the envelope every block while the GUI
// drags, sweeps, deletes, loads a preset, imports a file and runs commands: it never waits
// (Prepare only tries the lock) and never reads a half-made curve.
TEST(YEnvelopeGraphThreadTests, TheAudioSideNeverWaitsWhileTheGUIEdits) {
    Shared s;
    YEnvelope& envelope = *s.graph.GetEnvelope();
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

    YXMLItem preset;
    s.graph.SavePreset(preset);
    const std::string csv = s.gui.folder.PathOf("points.csv");
    YEnvelopeCSV::Export(envelope, csv);
    for (int32_t round = 0; round < 40; ++round) {
        // A drag of a new point, a Ctrl sweep and its erase, a deletion.
        s.Send(kLeftDoubleClick, s.Px(0.5, 0.3));
        s.Send(kLeftDown, s.Px(0.5, 0.3), kModifierLeft);
        for (int32_t step = 0; step < 5; ++step)
            s.Send(kMouseMove, s.Px(0.5, 0.3 + 0.1 * step), kModifierLeft);
        s.Send(kLeftUp, s.Px(0.5, 0.7));
        s.Send(kLeftDown, s.Px(0.2, 0.9), kModifierCtrl | kModifierLeft);
        s.Send(kMouseMove, s.Px(0.4, 0.9), kModifierCtrl | kModifierLeft);
        s.Send(kLeftUp, s.Px(0.4, 0.9), kModifierCtrl);
        s.Send(kRightDown, s.Px(0.2, 0.9), kModifierCtrl | kModifierRight);
        s.Send(kMouseMove, s.Px(0.45, 0.9), kModifierCtrl | kModifierRight);
        s.Send(kRightUp, s.Px(0.45, 0.9), kModifierCtrl);
        s.Send(kLeftDoubleClick, s.Px(0.5, 0.7));
        std::vector<YEnvelopePoint*> all;
        s.graph.CollectSelection(all);
        YEnvelopePointCommands::MirrorY(s.graph, s.editor, all);
        s.graph.LoadPreset(preset);
        // A file import: parsed without the lock, the points swapped in under one hold.
        YEnvelopeCSV::Import(envelope, csv, round % 2 == 0);
        s.graph.NotifyAllChanged();
    }
    thread.Stop();
    EXPECT_GE(thread.GetBlockCount(), 200);
    EXPECT_EQ(audioWaits.load(), 0u);
    EXPECT_FALSE(bad.load());
}
