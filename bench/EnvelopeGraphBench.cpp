// The envelope graph on the software drawer: a 600 x 400 editor with its
// labels, grid, cross-hair, readout and a 64-point envelope with handles;
// the graph alone at 1,000 points; one drag step on 1,000 points (hit tests,
// edit, Validate, announcement); the curve sampled per column through the
// segments' block fill against a lookup per column; and the envelope menu's
// parts that need no menu window: the 13 curvature pictures, a CSV import
// of 4,096 lines and the pictures of 200 "yenvelope" presets.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YInputEvent.h"
#include "gui/graph/YCurvatureKindPictures.h"
#include "gui/graph/YEnvelopeCSV.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTextStyleDrawer.h"

namespace EnvelopeGraphBenchDetail {

// Measures the envelope graph's painting and dragging, curve sampling, and the work behind the
// envelope menu. FillEnvelope gives the curves their points, and Scene joins an editor, a graph
// and a lock for the rows that paint or drag. These rows call Paint or OnEvent directly, drawing
// into a bitmap where there is something to draw. Setup such as the test file, the saved presets
// and the press that starts a drag is done before the timed loop, so a row shows only the repeated
// step.
void FillEnvelope(YEnvelope& envelope, int32_t points) {
    envelope.RemoveAllPoints();
    for (int32_t i = 0; i < points; ++i) {
        // Runs from 0 to 1 with both ends included: 64 points lie 1/63 apart. At least two points
        // are needed, as a single one would divide zero by zero.
        const double x = double(i) / (points - 1);
        YEnvelopePoint& p = envelope.AddPoint(x, 0.5 + 0.4 * std::sin(12 * x));
        // Kinds go 3, 1, 1, 3, 1, 1 and so on, so a curve mixes two kinds of segment instead of
        // timing one.
        p.type = (i % 3 == 0) ? 3 : 1;
        p.c = 0.3;
        p.smoothX1 = p.smoothX2 = 0.2;
    }
    envelope.Update();
}

// Owns the editor through a plain pointer and holds the rest by value. The member order matters:
// graph is declared after lock and gui, so it is destroyed before them and its envelope never
// outlives the lock it was given.
struct Scene {
    explicit Scene(int32_t points) {
        editor = new YGraphEditor(gui.module.GetContextControl(), YString::FromUtf8("graph"));
        // Comes to 646 x 422. The paint rows take their bitmap size from here, so a change needs
        // making only once.
        editor->size = {600 + 46, 400 + 22};
        editor->flags2 |= YGraphEditor::kCrossHairX | YGraphEditor::kDefaultReadout;
        editor->flags3 |= YGraphEditor::kCrossHairY;
        editor->unitsColour = 0xFFC0C0C0u;
        editor->gridColour = 0x60808080u;
        // Called by hand, once the size and the flags are set.
        editor->LayoutPlotArea();
        // The lock is in place before the first point is added and before the editor gets the
        // graph.
        graph.GetEnvelope()->SetLock(&lock);
        FillEnvelope(*graph.GetEnvelope(), points);
        editor->AddGraph(&graph, true);
    }
    // The body runs before any member is destroyed, so the editor goes while the graph added to
    // it, and gui, still exist.
    ~Scene() { delete editor; }
    YTestGUIFixture gui;
    YRWLock lock;
    YEnvelopeGraph graph;
    YGraphEditor* editor;
};

} // namespace EnvelopeGraphBenchDetail

using namespace EnvelopeGraphBenchDetail;

static void BM_EnvelopeEditorPaint600x400With64Points(benchmark::State& state) {
    Scene scene(64);
    YBitmap bitmap(scene.editor->size.x, scene.editor->size.y);
    YTextStyleDrawer drawer(&bitmap);
    const uint32_t clear = 0xFF202020u;
    for (auto _ : state) {
        // Clearing in each round starts every paint from the same pixels, so translucent colours
        // don't build up. The fill is part of the measured time.
        bitmap.Fill(&clear);
        scene.editor->Paint(drawer);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
}
BENCHMARK(BM_EnvelopeEditorPaint600x400With64Points)->Unit(benchmark::kMicrosecond);

static void BM_EnvelopeGraphPaint1000Points(benchmark::State& state) {
    Scene scene(1000);
    YBitmap bitmap(scene.editor->size.x, scene.editor->size.y);
    YTextStyleDrawer drawer(&bitmap);
    // The editor's own Paint is bypassed here, so the clip is set directly. Its corners are the
    // first and last pixel, hence the size less one: 0 to 645 and 0 to 421.
    drawer.SetClipRect({0, 0, scene.editor->size.x - 1, scene.editor->size.y - 1});
    const uint32_t clear = 0xFF202020u;
    for (auto _ : state) {
        bitmap.Fill(&clear);
        scene.graph.Paint(*scene.editor, drawer);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
}
BENCHMARK(BM_EnvelopeGraphPaint1000Points)->Unit(benchmark::kMicrosecond);

// One mouse move of a point drag: hit test at the press, then per step the
// edit, Validate and the announcement.
static void BM_EnvelopeGraphDragStep1000Points(benchmark::State& state) {
    Scene scene(1000);
    YEnvelope& e = *scene.graph.GetEnvelope();
    const YEnvelopePoint& p = e.GetPoint(500);
    // The position is taken as whole pixels before the drag starts, so the moves are laid out
    // around a fixed spot even though the drag edits the point itself.
    const int32_t x = int32_t(std::lround(scene.graph.PixelOfX(p.x)));
    const int32_t y = int32_t(std::lround(scene.graph.PixelOfY(p.y)));
    YInputEvent event;
    event.Control = scene.editor;
    event.Type = kLeftDown;
    event.X = x;
    event.Y = y;
    event.Modifiers = kModifierLeft;
    // The press has to come before the moves, as it picks the point they drag. It is sent once and
    // not timed.
    scene.editor->OnEvent(event);
    event.Type = kMouseMove;
    int32_t k = 0;
    for (auto _ : state) {
        // Offsets run from -8 to 7 and then start again, so two moves in a row never have the same
        // Y and each one asks for a real edit.
        event.Y = y + (k++ & 15) - 8;
        scene.editor->OnEvent(event);
    }
    // Ends the drag before the scene is torn down.
    event.Type = kLeftUp;
    scene.editor->OnEvent(event);
}
BENCHMARK(BM_EnvelopeGraphDragStep1000Points)->Unit(benchmark::kMicrosecond);

// 600 columns of a 64-point curve: the block fill against a lookup per column.
static void BM_EnvelopeCurveBlockFill(benchmark::State& state) {
    YEnvelope envelope;
    FillEnvelope(envelope, 64);
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(envelope, true, true);
    std::vector<float> out(600);
    for (auto _ : state) {
        // Start 0, step 1/600, 600 values: the same positions as the lookup row reads one by one,
        // so column 300 is x = 0.5 in both.
        evaluator.FillRamp(out.data(), 0, 1.0 / 600, 600);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_EnvelopeCurveBlockFill)->Unit(benchmark::kMicrosecond);

static void BM_EnvelopeCurveLookupPerColumn(benchmark::State& state) {
    YEnvelope envelope;
    FillEnvelope(envelope, 64);
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(envelope, true, true);
    std::vector<float> out(600);
    for (auto _ : state) {
        for (int32_t k = 0; k < 600; ++k) out[size_t(k)] = float(evaluator.GetValue(k / 600.0));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_EnvelopeCurveLookupPerColumn)->Unit(benchmark::kMicrosecond);

static void BM_CurvatureKindPictures(benchmark::State& state) {
    // Made once and drawn into again in each round, so only the first can meet masks that are
    // still new.
    std::array<YAlphaMask, kEnvelopePointTypeCount> masks;
    for (auto _ : state) {
        YCurvatureKindPictures::DrawAll(masks);
        benchmark::DoNotOptimize(masks[12].GetBytes());
    }
}
BENCHMARK(BM_CurvatureKindPictures)->Unit(benchmark::kMicrosecond);

static void BM_EnvelopeCSVImport4096Lines(benchmark::State& state) {
    YTemporaryFolder folder;
    const std::string path = folder.PathOf("points.csv");
    {
        // The stream lives in its own block so that it is closed, and the file complete, before
        // Import opens it. Binary mode keeps each line end exactly as written.
        std::ofstream out(path, std::ios::binary);
        for (int32_t i = 0; i < 4096; ++i)
            out << (i / 4096.0) << ';' << (0.5 + 0.4 * std::sin(i * 0.01)) << "\r\n";
    }
    // Declared before the envelope that is given its address, so it is destroyed after it.
    YRWLock lock;
    YEnvelope envelope;
    envelope.SetLock(&lock);
    for (auto _ : state) {
        const auto result = YEnvelopeCSV::Import(envelope, path, true);
        benchmark::DoNotOptimize(result.added);
    }
}
BENCHMARK(BM_EnvelopeCSVImport4096Lines)->Unit(benchmark::kMillisecond);

static void BM_EnvelopePresetPictures200(benchmark::State& state) {
    YTestGUIFixture gui;
    YControl control(gui.module.GetContextControl(), YString::FromUtf8("list"));
    YEnvelopeGraph graph;
    // Sized up front and never resized, so the address handed to each store stays valid.
    std::vector<YXMLItem> presets(200);
    for (size_t i = 0; i < presets.size(); ++i) {
        YEnvelope saved;
        // Between 8 and 31 points: preset 0 has 8, preset 23 has 31 and preset 24 has 8 again.
        FillEnvelope(saved, 8 + int32_t(i % 24));
        YXMLStore store{YXMLStore::kWriting, &presets[i]};
        saved.Store(store, true);
    }
    for (auto _ : state) {
        for (YXMLItem& preset : presets) {
            // A new label for each preset, so no picture is carried over from the one before.
            YLabelRef label(YString(), 24);
            graph.MakePresetLabel(preset, label, control);
            benchmark::DoNotOptimize(&label);
        }
    }
}
BENCHMARK(BM_EnvelopePresetPictures200)->Unit(benchmark::kMillisecond);
