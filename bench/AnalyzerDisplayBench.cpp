// The analyzer's display side on the software path, over an 800 x 400 plot:
// a refresh of every curve (decay, smoothing and the comparison included),
// a paint of two filled curves with peak labels and a colour strip, one
// sonogram row, a full 400-row re-render, and the audio thread's capture of
// a sonogram frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "editor/analyzer/YAnalyzerGraphs.h"
#include "graphics/YBitmap.h"
#include "gui/graph/YGraphEditor.h"
#include "plugin/core/YSpectrumAnalyzer.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTextStyleDrawer.h"

namespace AnalyzerDisplayBenchDetail {

// An analyzer at 48 kHz with all four sources on both inputs, fed two
// tones over noise, and an editor whose plot is 800 x 400.
struct Scene {
    // Settings are made first, then Setup, then the audio is fed, and the editor is attached last,
    // so the benchmarks start with a populated analyzer.
    Scene() {
        for (bool& on : analyzer.settings.sourceEnabled) on = true;
        analyzer.analyzerChannelMode = 3;
        analyzer.display.decay = 0.5;
        analyzer.display.comparisonEnable = true;
        analyzer.settings.sonogramEnabled = true;
        analyzer.Setup(48000, true);
        std::vector<float> block(4096);
        uint32_t noise = 1;
        for (size_t i = 0; i < block.size(); ++i) {
            // Unsigned arithmetic wraps modulo 2^32, so the noise is the same on every run and
            // results stay comparable.
            noise = noise * 1664525u + 1013904223u;
            // At 48 kHz the two tones lie near 99 Hz and 3132 Hz. The top 24 bits of the noise
            // state become a value from -0.5 up to 0.5, which leaves noise within 0.005 of zero.
            // The first state, 1015568748, gives about -0.0026.
            block[i] = float(0.4 * std::sin(0.013 * double(i)) + 0.1 * std::sin(0.41 * double(i)) +
                             0.01 * (double(noise >> 8) / double(1 << 24) - 0.5));
        }
        const float* channels[2] = {block.data(), block.data()};
        // Eight passes over the same block make 32768 samples, about 0.68 s of audio. Both
        // channels point to the same data.
        for (int32_t k = 0; k < 8; ++k) analyzer.FeedSignals(channels, channels, channels, 4096, 2);
        editor = new YGraphEditor(gui.module.GetContextControl(), YString::FromUtf8("analyzer"));
        editor->size = {800, 400};
        editor->SetPlain();
        YAnalyzerGraphs::Of(analyzer).AttachEditor(*editor);
    }
    // The graphs must let go of the editor before it is deleted. The members are destroyed after
    // this body, so the analyzer and the fixture still exist during the detach.
    ~Scene() {
        YAnalyzerGraphs::Of(analyzer).DetachEditor(*editor);
        delete editor;
    }
    // Declared ahead of the analyzer, so it is built first and destroyed last; the constructor
    // takes the editor's context from it.
    YTestGUIFixture gui;
    YSpectrumAnalyzer analyzer;
    YGraphEditor* editor = nullptr;
};

} // namespace AnalyzerDisplayBenchDetail

static void BM_AnalyzerRefreshSpectra(benchmark::State& state) {
    AnalyzerDisplayBenchDetail::Scene scene;
    YAnalyzerGraphs& graphs = YAnalyzerGraphs::Of(scene.analyzer);
    for (auto _ : state) {
        // Nothing is fed inside the loop, so each refresh works from the audio the scene received
        // during setup.
        graphs.RefreshSpectra();
        benchmark::DoNotOptimize(scene.analyzer.display.peakMax);
    }
}
BENCHMARK(BM_AnalyzerRefreshSpectra)->Unit(benchmark::kMicrosecond);

static void BM_AnalyzerPaintTwoFilledCurvesWithLabelsAndStrip(benchmark::State& state) {
    AnalyzerDisplayBenchDetail::Scene scene;
    // One refresh has to come before the spectra are saved below, since those copies are what
    // every round paints from.
    YAnalyzerGraphs::Of(scene.analyzer).RefreshSpectra();
    YSpectrumCurveGraph& first = YAnalyzerGraphs::Of(scene.analyzer).GetSourceGraph(0);
    YSpectrumCurveGraph& second = YAnalyzerGraphs::Of(scene.analyzer).GetSourceGraph(1);
    first.ownPeakLabels = true;
    first.showColorValues = true;
    second.showColorValues = false;
    first.fillAlpha = second.fillAlpha = 0.35f;
    // The same size as the editor's plot, so the curves are drawn at full extent.
    YBitmap bitmap(800, 400);
    YTextStyleDrawer drawer(&bitmap);
    const uint32_t clear = 0xFF202020u;
    float firstSpectrum[1024], secondSpectrum[1024];
    std::copy(first.spectrum, first.spectrum + 1024, firstSpectrum);
    std::copy(second.spectrum, second.spectrum + 1024, secondSpectrum);
    for (auto _ : state) {
        // The clear and the two copies of 1024 floats are part of the timed work. Without the
        // clear, the translucent fills would pile up from round to round.
        bitmap.Fill(&clear);
        // Paint normalises in place: each round starts from the same spectra.
        std::copy(firstSpectrum, firstSpectrum + 1024, first.spectrum);
        std::copy(secondSpectrum, secondSpectrum + 1024, second.spectrum);
        first.Paint(*scene.editor, drawer);
        second.Paint(*scene.editor, drawer);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
}
BENCHMARK(BM_AnalyzerPaintTwoFilledCurvesWithLabelsAndStrip)->Unit(benchmark::kMillisecond);

static void BM_SonogramRow(benchmark::State& state) {
    AnalyzerDisplayBenchDetail::Scene scene;
    YAnalyzerSonogram& sonogram = YAnalyzerGraphs::Of(scene.analyzer).GetSonogram();
    YBitmap bitmap(800, 400);
    YTextStyleDrawer drawer(&bitmap);
    // One paint ahead of the loop keeps whatever a first paint has to set up out of the row
    // timing.
    sonogram.Paint(*scene.editor, drawer);
    int32_t row = 0;
    for (auto _ : state) {
        sonogram.CreateBitmap(*scene.editor, row);
        // Rows run from 0 to 399 and start again, which keeps the index inside the 400-pixel plot.
        row = (row + 1) % 400;
    }
}
BENCHMARK(BM_SonogramRow)->Unit(benchmark::kMicrosecond);

static void BM_SonogramFullRerender400Rows(benchmark::State& state) {
    AnalyzerDisplayBenchDetail::Scene scene;
    YAnalyzerSonogram& sonogram = YAnalyzerGraphs::Of(scene.analyzer).GetSonogram();
    YBitmap bitmap(800, 400);
    YTextStyleDrawer drawer(&bitmap);
    sonogram.Paint(*scene.editor, drawer);
    // One iteration is all 400 rows, so divide the reported time by 400 to compare it with
    // BM_SonogramRow.
    for (auto _ : state)
        for (int32_t row = 0; row < 400; ++row) sonogram.CreateBitmap(*scene.editor, row);
}
BENCHMARK(BM_SonogramFullRerender400Rows)->Unit(benchmark::kMillisecond);

static void BM_SonogramOnNewSpectrum(benchmark::State& state) {
    AnalyzerDisplayBenchDetail::Scene scene;
    YAnalyzerSonogram& sonogram = YAnalyzerGraphs::Of(scene.analyzer).GetSonogram();
    YBitmap bitmap(800, 400);
    YTextStyleDrawer drawer(&bitmap);
    sonogram.Paint(*scene.editor, drawer);
    YAnalyzerInput& input = scene.analyzer.GetInput(0);
    int32_t frames = 0;
    for (auto _ : state) {
        {
            // The lock is taken and released once per frame, so its cost is in the result. The
            // inner scope ends before the occasional Paint below, which therefore runs without
            // this lock held.
            YScopedLock hold(input.GetLock());
            sonogram.OnNewSpectrum(input);
        }
        // Empty the pending list before it fills, outside the timing.
        if (++frames == 200) {
            // Pausing the timer has a cost of its own; doing it once in 200 frames spreads that
            // cost thinly.
            state.PauseTiming();
            sonogram.Paint(*scene.editor, drawer);
            frames = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SonogramOnNewSpectrum)->Unit(benchmark::kMicrosecond);
