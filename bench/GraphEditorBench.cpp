// One paint of a 600 x 400 graph editor by the software drawer, as an
// envelope editor shows it: x and y labels, grid lines both ways, lent
// percent marks on the y axis, axis lines and a readout that its graph sets
// while it paints (fonts: DejaVu Sans through the test style's drawer). The
// envelope graph itself is not part of it yet.

#include <benchmark/benchmark.h>

#include "graphics/YBitmap.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/scales/YScaleMarks.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTextStyleDrawer.h"

namespace GraphEditorBenchDetail {

class ReadoutGraph : public YGraph {
public:
    void Paint(YGraphEditor& editor, YDrawer&) override {
        editor.SetReadout(YString::FromUtf8("0.50 s\n-6.0 dB"), 0xFFFFFFFFu);
    }
};

} // namespace GraphEditorBenchDetail

static void BM_GraphEditorPaint600x400(benchmark::State& state) {
    using namespace GraphEditorBenchDetail;
    YTestGUIFixture gui;
    auto* editor = new YGraphEditor(gui.module.GetContextControl(), YString::FromUtf8("graph"));
    editor->size = {600 + 46, 400 + 22};
    editor->flags2 |= YGraphEditor::kCrossHairX | YGraphEditor::kDefaultReadout;
    editor->flags3 |= YGraphEditor::kCrossHairY;
    editor->unitsColour = 0xFFC0C0C0u;
    editor->gridColour = 0x60808080u;
    editor->LayoutPlotArea();
    YScaleMarks marks;
    marks.SetIntegerRange(0, 100, 20);
    editor->marksY = &marks;
    ReadoutGraph graph;
    editor->AddGraph(&graph, false);
    YBitmap bitmap(editor->size.x, editor->size.y);
    YTextStyleDrawer drawer(&bitmap);
    const uint32_t clear = 0xFF202020u;
    for (auto _ : state) {
        bitmap.Fill(&clear);
        editor->Paint(drawer);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    delete editor;
}
BENCHMARK(BM_GraphEditorPaint600x400)->Unit(benchmark::kMicrosecond);
