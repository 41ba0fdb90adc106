// The envelope menu's rebuilds and the generator editor's waveform viewer,
// software path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "editor/generator/YWaveformViewer.h"
#include "graphics/YBitmap.h"
#include "gui/controls/YEdit.h"
#include "gui/dialogs/YExpressionDialog.h"
#include "gui/dialogs/YSampleLevelDialog.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "plugin/generator/YSignalGenerator.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTextStyleDrawer.h"

// One rebuild of 256 points from a formula, through the dialog.
static void BM_ExpressionRebuild256Points(benchmark::State& state) {
    YRecordingGUIFixture gui;
    YEnvelopeGraph graph;
    YExpressionDialog dialog(gui.Context(), graph);
    dialog.GetEditor()->SetText(YString::Static("ln(x^3 + 1) - sin(x*x)"));
    dialog.PointCount.SetValue(256);
    for (auto _ : state) {
        dialog.EvaluateExpression();
        benchmark::DoNotOptimize(graph.GetEnvelope()->GetPointCount());
    }
}
BENCHMARK(BM_ExpressionRebuild256Points)->Unit(benchmark::kMicrosecond);

// The levels of 60 s at 48 kHz every 10 ms (6,000 intervals, held to 4,096 points).
static void BM_AudioLevels60Seconds(benchmark::State& state) {
    std::vector<float> audio(60 * 48000);
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = float(std::sin(double(i) * 0.01) * double(i % 9000) / 9000);
    for (auto _ : state) {
        const auto points = YSampleLevelDialog::Levels(audio.data(), int32_t(audio.size()), 48000, 0, 60,
                                                       0.01, 0, 1, 0, 1, 4096);
        benchmark::DoNotOptimize(points.data());
    }
}
BENCHMARK(BM_AudioLevels60Seconds)->Unit(benchmark::kMicrosecond);

// The viewer's paint at 400 x 170, at default settings and at smoothness 1.
static void BM_WaveformViewerPaint(benchmark::State& state) {
    YRecordingGUIFixture gui;
    YSignalGenerator generator;
    generator.edited.smoothness = double(state.range(0));
    auto* window = new YControl(gui.Context(), YString::Static("window"));
    gui.OpenWindow(window, {0, 0}, {500, 300});
    auto* viewer = new YWaveformViewer(window, &generator);
    viewer->size = {400, 170};
    YBitmap bitmap(400, 170);
    YTextStyleDrawer drawer(&bitmap);
    for (auto _ : state) viewer->Paint(drawer);
    delete window;
}
BENCHMARK(BM_WaveformViewerPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
