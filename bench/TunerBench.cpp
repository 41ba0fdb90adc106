// The tuner's analysis on the audio thread, and the paint of the piano
// keyboard and the tuner display and the colour editor's set-up and field
// drag, software path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/dialogs/YColorBox.h"
#include "gui/dialogs/YColorField.h"
#include "gui/dialogs/YPianoKeyboard.h"
#include "gui/dialogs/YTunerDisplay.h"
#include "plugin/core/YSignalCapture.h"
#include "testing/YTestGUIFixture.h"

namespace {

constexpr double kRate = 48000.0;

// The six open strings of a guitar with eight harmonics each, plus many
// weaker partials so that the frames hold a long peak list.
std::vector<float> Chord(size_t samples, int32_t partials) {
    const double strings[] = {82.41, 110.0, 146.83, 196.0, 246.94, 329.63};
    std::vector<float> signal(samples);
    for (size_t i = 0; i < samples; i++) {
        const double t = double(i) / kRate;
        double v = 0.0;
        for (double f : strings)
            for (int32_t h = 1; h <= 8; h++) v += 0.03 / h * std::sin(2.0 * std::numbers::pi * f * h * t);
        for (int32_t p = 0; p < partials; p++)
            v += 0.002 * std::sin(2.0 * std::numbers::pi * (60.0 + 37.3 * p) * t);
        signal[i] = float(v);
    }
    return signal;
}

// One second of audio in blocks of 256 through the plug-in core's tuner slot:
// the time per second is the share of one core.
void BM_TunerFeed48k(benchmark::State& state) {
    YTunerPitchTracker tracker;
    YPolyTunerAnalyzer analyzer;
    tracker.SetSampleRate(kRate);
    analyzer.SetSampleRate(kRate);
    YTunerAnalysis tuner(&tracker, &analyzer);
    tuner.tunerEnabled = true;
    tuner.polyTunerEnabled = true;
    const std::vector<float> signal = Chord(48000, 0);
    for (auto _ : state)
        for (size_t at = 0; at + 256 <= signal.size(); at += 256) tuner.Feed(signal.data() + at, 256);
}
BENCHMARK(BM_TunerFeed48k)->Unit(benchmark::kMillisecond);

// The string analysis' heavy frame: eight strings, H = 8, a full peak list.
// Each iteration feeds one hop, so it runs exactly one frame.
void BM_PolyTunerWorstFrame(benchmark::State& state) {
    YPolyTunerAnalyzer analyzer;
    for (int32_t s = 0; s < 8; s++) analyzer.Settings->Note[s] = 40 + 5 * s;
    analyzer.Settings->HarmonicCount = 8;
    analyzer.Settings->LevelThreshold = 1e-6;
    analyzer.Settings->MinAverageLevel = 0.0;
    analyzer.ApplySettings();
    analyzer.SetSampleRate(kRate);
    const int32_t hop = analyzer.frameSize - analyzer.overlapSamples;
    const std::vector<float> signal = Chord(size_t(analyzer.frameSize + hop * 64), 400);
    analyzer.Process(signal.data(), analyzer.frameSize);
    size_t at = size_t(analyzer.frameSize);
    for (auto _ : state) {
        if (at + size_t(hop) > signal.size()) at = size_t(analyzer.frameSize);
        analyzer.Process(signal.data() + at, hop);
        at += size_t(hop);
    }
}
BENCHMARK(BM_PolyTunerWorstFrame)->Unit(benchmark::kMicrosecond);

void BM_PianoPaint128Keys(benchmark::State& state) {
    YTestGUIFixture gui;
    YPianoKeyboard piano(gui.module.GetContextControl(), YString("Piano"), 0);
    piano.size = {1000, 60};
    piano.UseOwnMarks()[60] = 1;
    piano.UseOwnHighlights()[64] = 1;
    YBitmap target(1000, 60);
    YDrawerToYBitmap drawer(&target);
    drawer.SetClipRect({0, 0, 999, 59});
    for (auto _ : state) piano.Paint(drawer);
}
BENCHMARK(BM_PianoPaint128Keys)->Unit(benchmark::kMicrosecond);

// The single-note view (own fonts, a sharp note) and the string view with
// its six labels (none detected), 300 x 100.
void BM_TunerDisplayPaint300x100(benchmark::State& state) {
    YTestGUIFixture gui;
    YTunerPitchTracker tracker;
    YPolyTunerAnalyzer analyzer;
    YTunerDisplay display(gui.module.GetContextControl(), YString("Tuner"), &analyzer, &tracker);
    display.size = {300, 100};
    display.Flags = state.range(0) ? 0 : YTunerDisplay::kOwnFonts | YTunerDisplay::kMonoViewOnly;
    tracker.detector.pitch = 446.0;
    YBitmap target(300, 100);
    YDrawerToYBitmap drawer(&target);
    drawer.SetClipRect({0, 0, 299, 99});
    for (auto _ : state) display.Paint(drawer);
}
BENCHMARK(BM_TunerDisplayPaint300x100)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The colour editor's box built and laid out (without its native window),
// and one drag step in its area (the strip redrawn, the box following).
void BM_ColorEditorOpen(benchmark::State& state) {
    YTestGUIFixture gui;
    for (auto _ : state) {
        YColorBox box(gui.module.GetContextControl(), YString("ColorEditor"),
                      YValueLink<uint32_t>(0xFF336699u, true));
        box.ComputeMinimalSize();
        box.size = box.minimalSize;
        box.ArrangeTree();
    }
}
BENCHMARK(BM_ColorEditorOpen)->Unit(benchmark::kMillisecond);

void BM_ColorFieldDragStep(benchmark::State& state) {
    YTestGUIFixture gui;
    YColorBox box(gui.module.GetContextControl(), YString("ColorEditor"),
                  YValueLink<uint32_t>(0xFF336699u, true));
    uint8_t step = 0;
    for (auto _ : state) {
        YColorField& field = box.GetField();
        field.saturation = step++;
        field.UpdateStrip();
        box.OnFieldChanged(nullptr);
    }
}
BENCHMARK(BM_ColorFieldDragStep)->Unit(benchmark::kMicrosecond);

} // namespace
