// The dynamics equaliser's graphs on the software drawer, 800 x 400: one
// response paint (pending update, snapshot, 801 columns, fill and line) of
// five bands; the snapshot alone (what the paint does under the
// equaliser's lock); one paint of the band graph with its handles.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "editor/dynamics/DynamicsEqualizerGraphs.h"
#include "editor/dynamics/DynamicsProcessorGraph.h"
#include "editor/dynamics/EqShapeResponseGraph.h"
#include "graphics/YBitmap.h"
#include "gui/graph/YGraphEditor.h"
#include "modules/dynamics/EqualizerProcessor.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTextStyleDrawer.h"

namespace DynamicsGraphBenchDetail {

// Five enabled bands, two of them dynamic, run once so that the running set holds them.
struct Equaliser {
    EqualizerProcessor eq;
    // The order matters: the band list is built from bandCount before any band is touched, and
    // Update runs once every band has its values, so that the block at the end processes these
    // settings.
    Equaliser() {
        eq.bandCount = EqualizerProcessor::kEngineBandCount;
        eq.UpdateBandList(false);
        eq.Prepare(2, 48000.0);
        for (int32_t i = 0; i < eq.BandItemCount(); ++i) {
            EqBandItem& band = eq.Band(i);
            band.enabled = true;
            // x is a base-10 logarithm, spaced by a factor of four: i = 0 gives log10(60), i = 2
            // gives log10(960).
            band.x = std::log10(60.0 * std::pow(4.0, i));
            // Cycles through -6, 0 and 6, so bands 0 to 4 get -6, 0, 6, -6, 0; the odd ones, 1 and
            // 3, are dynamic.
            band.y = (i % 3 - 1) * 6.0;
            band.dynamics.Enabled = i % 2 == 1;
            band.dynamics.Depth = -6.0;
            band.RefreshCopies();
        }
        eq.Update();
        std::vector<float> left(256, 0.1f), right(256, 0.1f), outLeft(256), outRight(256);
        float* in[2] = {left.data(), right.data()};
        float* out[2] = {outLeft.data(), outRight.data()};
        eq.ProcessBlock(in, in, out, 256, 2);
    }
};

// The caller owns the returned editor and must delete it while gui, whose context control it was
// built with, still exists.
YGraphEditor* PlainEditor(YTestGUIFixture& gui, int32_t w, int32_t h) {
    auto* editor = new YGraphEditor(gui.module.GetContextControl(), YString::FromUtf8("graph"));
    editor->size = {w, h};
    editor->SetPlain();
    return editor;
}

} // namespace DynamicsGraphBenchDetail

using namespace DynamicsGraphBenchDetail;

static void BM_DynamicsResponsePaint800x400(benchmark::State& state) {
    YTestGUIFixture gui;
    Equaliser e;
    YGraphEditor* editor = PlainEditor(gui, 801, 401);
    DynamicsEqualizerGraphs graphs(e.eq);
    EqShapeResponseGraph& graph = graphs.responseGraphs[0];
    editor->AddGraph(&graph, false);
    graph.Refresh(*editor);
    YBitmap bitmap(801, 401);
    YTextStyleDrawer drawer(&bitmap);
    for (auto _ : state) {
        // Raised inside the loop so that each timed paint starts with an update pending, not just
        // the first.
        e.eq.updatePending = true;
        graph.Paint(*editor, drawer);
        benchmark::DoNotOptimize(bitmap.At(400, 200));
    }
    // Deleted by hand before the locals are destroyed, so the editor never outlives graphs, which
    // holds the graph added to it.
    delete editor;
}
BENCHMARK(BM_DynamicsResponsePaint800x400)->Unit(benchmark::kMicrosecond);

static void BM_DynamicsResponseSnapshot(benchmark::State& state) {
    Equaliser e;
    EqShapeGraph shape;
    for (auto _ : state) {
        // The same shape is refilled on each pass, and updatePending is not raised here, unlike in
        // the response paint.
        shape.TakeSnapshot(e.eq, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(shape.source.bandCount);
    }
}
BENCHMARK(BM_DynamicsResponseSnapshot)->Unit(benchmark::kMicrosecond);

static void BM_DynamicsBandPaint800x400(benchmark::State& state) {
    YTestGUIFixture gui;
    Equaliser e;
    YGraphEditor* editor = PlainEditor(gui, 801, 401);
    DynamicsEqualizerGraphs graphs(e.eq);
    DynamicsProcessorGraph& graph = graphs.pointGraph;
    editor->AddGraph(&graph, false);
    graph.Refresh(*editor);
    // Band 2, a static one at +6, is selected before the loop, so each timed paint draws with the
    // same selection.
    e.eq.Band(2).selected = true;
    YBitmap bitmap(801, 401);
    YTextStyleDrawer drawer(&bitmap);
    for (auto _ : state) {
        graph.Paint(*editor, drawer);
        benchmark::DoNotOptimize(bitmap.At(400, 200));
    }
    delete editor;
}
BENCHMARK(BM_DynamicsBandPaint800x400)->Unit(benchmark::kMicrosecond);
