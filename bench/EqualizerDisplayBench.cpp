// The equaliser display and the step and harmonic graphs on the software
// drawer, and the preset randomizer: one paint of a 600 x 300 equaliser
// editor with 8 bands, two response curves, an area and the cut markers;
// the response over 600 columns; one band drag step (hit test done at the
// press; lock, edit, filter rebuild, notice); 256 harmonic bars painted the
// first time against again (labels cached); the step preview; random
// settings from 1,000 presets.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "dsp/YSideChainEq.h"
#include "graphics/YBitmap.h"
#include "gui/core/YInputEvent.h"
#include "gui/graph/YEqualizerDisplay.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/graph/YHarmonicBarGraph.h"
#include "gui/graph/YStepGraph.h"
#include "io/xml/YXMLItem.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetManager.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTextStyleDrawer.h"

namespace EqualizerDisplayBenchDetail {

// Times the equaliser editor's painting, response and dragging, the harmonic and step graphs, and
// the making of random settings from presets. Equaliser builds an eight-band filter set ready for
// use, Rebuild stands in for the owner that reacts to a dragged band, Steps supplies the step
// graph's shapes and Client satisfies the preset manager. PlainEditor makes the editor that the
// graph rows paint or drag in. Those rows hand graphs the addresses of local data, so each one
// deletes its editor by hand while gui is still alive.
struct Equaliser {
    YSideChainEq eq;
    Equaliser() {
        eq.SetBandCountValue(8);
        eq.BandParameters().Build(eq, YString());
        eq.SetBandCount(false);
        eq.CutFilters().CreateParameters();
        for (int32_t i = 0; i < 8; ++i) {
            eq.Band(i).enabled = true;
            // Gives -5, 0, 5, -5, 0, 5, -5, 0, so the response has both cuts and boosts, with some
            // bands left at zero.
            eq.Band(i).y = (i % 3 - 1) * 5.0;
        }
        eq.Setup(2, 48000.0);
        // The bands were written to directly, so their values are taken over first and the filters
        // updated from them afterwards. Rebuild repeats this pair in the same order after each
        // change.
        for (int32_t i = 0; i < 8; ++i) eq.Band(i).TakeOverAppliedValues();
        eq.UpdateFilters();
    }
};

// Does an owner's work on each notice, so that a drag step is timed with the filter update
// included. The count shows how many notices really arrived.
struct Rebuild : YEventReceiver {
    // Has to be set before the first notice, as OnChanged uses it without a check.
    YFilterBandGraph* eq = nullptr;
    int64_t count = 0;
    void OnChanged(YBandPointRecord*) {
        ++count;
        for (int32_t i = 0; i < eq->BandCount(); ++i) eq->Band(i).TakeOverAppliedValues();
        eq->UpdateFilters();
    }
};

// Steps of 1, ramps and zero for the preview.
class Steps : public YStepSequenceSource {
public:
    Steps() {
        // Rises from 0 to just under 1; the value 1 itself is never reached.
        for (int32_t j = 0; j < kShapeSize; ++j) ramp[j] = float(j) / kShapeSize;
        // Even steps have type 0 and odd ones type 1, so neighbouring steps always use different
        // shapes.
        for (int32_t i = 0; i < kMaxSteps; ++i) types[i] = i % 2;
    }
    int32_t* StepTypes() override { return types; }
    bool& StepBaseLowest() override { return base; }
    int32_t& StepQuantization() override { return quantization; }
    const float* StepShape(int32_t type) override { return type ? ramp : one; }
    void RenderStepSequence(const double* values, int32_t count, float* out, double amplitude) override {
        int32_t start = 0;
        for (int32_t i = 0; i < count; ++i) {
            // Each end is worked out from the whole size, so rounding doesn't add up and the last
            // step ends exactly at kPreviewSize. With a size of 100 and 3 steps the ends are 33,
            // 66 and 100. The product is formed in 64 bits so it can't overflow.
            const int32_t end = int32_t(int64_t(i + 1) * kPreviewSize / count);
            const float* shape = StepShape(types[i]);
            // Stretches the shape over the step: sample 5 of a step 25 long reads the entry a
            // fifth of the way in. A shape value of 0 gives -1 and 1 gives the step's value times
            // amplitude; value 0.5 at amplitude 1 and shape 0.5 gives 1.5 * 0.5 - 1 = -0.25. A
            // step with no samples skips the loop, so the division never meets zero.
            for (int32_t j = start; j < end; ++j)
                out[j] = float(
                    (values[i] * amplitude + 1) * shape[int64_t(j - start) * kShapeSize / (end - start)] - 1);
            start = end;
        }
    }
    void OnStepValueChanged(int32_t) override {}
    void OnStepShapeChanged(int32_t) override {}
    void UpdateTable() override {}

    int32_t types[kMaxSteps];
    bool base = true;
    int32_t quantization = 1;
    float one[kShapeSize] = {};
    float ramp[kShapeSize];
};

// Accepts any preset and applies nothing, so no loading work of a client's own enters the timing.
class Client : public YPresetClient {
public:
    bool LoadPreset(YXMLItem&) override { return true; }
};

// The caller owns the returned editor and has to delete it before gui goes out of scope.
YGraphEditor* PlainEditor(YTestGUIFixture& gui, int32_t w, int32_t h) {
    auto* editor = new YGraphEditor(gui.module.GetContextControl(), YString::FromUtf8("graph"));
    editor->size = {w, h};
    editor->SetPlain();
    return editor;
}

} // namespace EqualizerDisplayBenchDetail

using namespace EqualizerDisplayBenchDetail;

static void BM_EqualizerDisplayPaint600x300(benchmark::State& state) {
    YTestGUIFixture gui;
    Equaliser e;
    auto area = std::make_unique<YGraphArea>();
    area->min.SetValue(1.5);
    area->max.SetValue(2.5);
    area->name = YString("Low end");
    // The list takes ownership, so area is empty from here on.
    e.eq.AreasGraph().Areas().push_back(std::move(area));
    YGraphEditor* editor = PlainEditor(gui, 600, 300);
    auto display = std::make_unique<YEqualizerDisplay>(e.eq);
    // Binding comes first: the loop below paints the graphs it finds in the editor.
    display->Bind(editor);
    editor->ViewFromZoomers();
    YBitmap bitmap(600, 300);
    YTextStyleDrawer drawer(&bitmap);
    const uint32_t clear = 0xFF202020u;
    for (auto _ : state) {
        bitmap.Fill(&clear);
        // Paints the graphs one by one instead of calling the editor's Paint, so the editor's own
        // drawing is left out.
        for (int32_t i = 0; i < editor->GetGraphCount(); ++i) editor->GetGraph(i)->Paint(*editor, drawer);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    // The display is bound to the editor, so it goes first. Left to the end of the scope, it would
    // be destroyed after the editor.
    display.reset();
    delete editor;
}
BENCHMARK(BM_EqualizerDisplayPaint600x300)->Unit(benchmark::kMicrosecond);

static void BM_EqResponse600Columns(benchmark::State& state) {
    Equaliser e;
    EqShapeCurveGraph graph;
    // Owner has to be set before Copy, and both come before the timing, so the loop holds nothing
    // but response lookups.
    graph.Owner = &e.eq;
    graph.Copy();
    for (auto _ : state) {
        double sum = 0;
        // The constant is log10(20), so the columns span three decades upwards from there: column
        // 200 is log10(200). Adding the results up keeps every call in use.
        for (int32_t c = 0; c < 600; ++c) sum += graph.GetResponseDb(1.3010299956639813 + 3.0 * c / 600);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_EqResponse600Columns)->Unit(benchmark::kMicrosecond);

static void BM_BandDragStep(benchmark::State& state) {
    YTestGUIFixture gui;
    Equaliser e;
    YGraphEditor* editor = PlainEditor(gui, 601, 241);
    YBandPointGraph graph(&e.eq);
    // Added to the options already set, so that a move sends its notice from within OnEvent and
    // the rebuild falls inside the timed step.
    graph.displayOptions |= YBandPointGraph::kImmediateNotify;
    editor->AddGraph(&graph, false);
    graph.Refresh(*editor);
    Rebuild rebuild;
    rebuild.eq = &e.eq;
    graph.OnPointChanged.ConnectMethod(&rebuild, &Rebuild::OnChanged);
    YInputEvent press;
    press.Type = kLeftDown;
    // Aims at the centre of band 3, whose y is -5, rounded to the nearest pixel so that the press
    // lands on its handle.
    press.X = int32_t(std::lround(graph.ColumnOf(e.eq.Band(3).x)));
    press.Y = int32_t(std::lround(graph.RowOf(e.eq.Band(3).y)));
    graph.OnEvent(*editor, press);
    // A copy of the press, so the column stays the same and the drag is purely vertical.
    YInputEvent move = press;
    move.Type = kMouseMove;
    int32_t step = 0;
    for (auto _ : state) {
        // Alternates one pixel above and one below the press, starting above. Each move differs
        // from the last, and the band stays near its place however many rounds run.
        move.Y = press.Y + (step++ % 2 ? 1 : -1);
        graph.OnEvent(*editor, move);
    }
    // Set against the iteration count, this shows whether each step really led to a rebuild.
    state.counters["rebuilds"] = double(rebuild.count);
    delete editor;
}
BENCHMARK(BM_BandDragStep)->Unit(benchmark::kMicrosecond);

static void HarmonicBars(benchmark::State& state, bool cached) {
    YTestGUIFixture gui;
    YGraphEditor* editor = PlainEditor(gui, 1025, 300);
    float values[256];
    for (int32_t i = 0; i < 256; ++i) values[i] = 1.0f / float(i + 1);
    int32_t count = 256;
    auto graph = std::make_unique<YHarmonicBarGraph>();
    YBitmap bitmap(1025, 300);
    YTextStyleDrawer drawer(&bitmap);
    const uint32_t clear = 0xFF202020u;
    for (auto _ : state) {
        if (!cached) {
            // Replacing the graph also destroys the previous one; the pause keeps both out of the
            // time. The new graph has no labels cached, so its paint has to make them.
            state.PauseTiming();
            graph = std::make_unique<YHarmonicBarGraph>();
            state.ResumeTiming();
        }
        // Set in every round because a new graph starts without them. Both point at locals of this
        // function, which outlive the graph.
        graph->values = values;
        graph->count = &count;
        bitmap.Fill(&clear);
        graph->Paint(*editor, drawer);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    // The graph goes before the editor it was painted in. In the cached row this is the same graph
    // that served all rounds, the first of which filled its cache.
    graph.reset();
    delete editor;
}
static void BM_HarmonicBars256First(benchmark::State& state) {
    HarmonicBars(state, false);
}
static void BM_HarmonicBars256Cached(benchmark::State& state) {
    HarmonicBars(state, true);
}
BENCHMARK(BM_HarmonicBars256First)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HarmonicBars256Cached)->Unit(benchmark::kMicrosecond);

static void BM_StepPreview(benchmark::State& state) {
    YTestGUIFixture gui;
    YGraphEditor* editor = PlainEditor(gui, 600, 300);
    Steps steps;
    double values[32];
    for (int32_t i = 0; i < 32; ++i) values[i] = std::sin(i) * 0.8;
    // Only the first 16 of the 32 values are in use.
    int32_t count = 16;
    YStepSequenceGraph graph;
    // The graph gets addresses, not copies: values, count and steps are declared before it and so
    // outlive it.
    graph.Values = values;
    graph.Count = &count;
    graph.Generator = &steps;
    editor->AddGraph(&graph, true);
    YBitmap bitmap(600, 300);
    YTextStyleDrawer drawer(&bitmap);
    const uint32_t clear = 0xFF202020u;
    for (auto _ : state) {
        bitmap.Fill(&clear);
        graph.Paint(*editor, drawer);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    // Deleted by hand while the graph added to it still exists, as the graph is a local that goes
    // later.
    delete editor;
}
BENCHMARK(BM_StepPreview)->Unit(benchmark::kMicrosecond);

static void BM_GenerateRandomSettings1000(benchmark::State& state) {
    YTemporaryFolder folder;
    // Declared before the manager, so the user folders stay redirected until the manager is gone.
    YScopedUserFolders users{folder};
    Client client;
    YPresetManager manager;
    // The type is set before the index is changed, as the index belongs to it.
    manager.SetPresetType(&client, YString("ybenchrandom"), YString());
    manager.ChangeIndex([](YXMLItem& root) {
        for (int32_t i = 0; i < 1000; ++i) {
            YXMLItem& preset = root.AddSubItem(YString("preset"));
            YVariant v;
            YString name("p");
            name.Append(YString::FromInteger(i));
            v.SetText(name);
            preset.SetAttribute(YHashedString("name"), v);
            for (int32_t k = 0; k < 8; ++k) {
                YVariant value;
                // Preset 500 holds 3.5 under v3. The values of one key stay within k to k + 0.999,
                // so the ranges of different keys never overlap.
                value.SetDouble(i * 0.001 + k);
                YString key("v");
                key.Append(YString::FromInteger(k));
                preset.SetAttribute(YHashedString::Of(key), value);
            }
        }
        return true;
    });
    // The index is filled once above, so each round draws from the same 1,000 presets.
    for (auto _ : state) benchmark::DoNotOptimize(manager.GenerateRandomSettings());
}
BENCHMARK(BM_GenerateRandomSettings1000)->Unit(benchmark::kMicrosecond);
