// Reads spectrum analyzer and meter settings from a settings tree loaded
// from hostile bytes into an analyzer brought back to its defaults, sets it
// up at 48 kHz, feeds it one block and paints its graphs in a small editor.
// Whatever the tree says, the read may fail only with a YException, the
// values read stay within the ranges the analysis relies on, the curves stay
// finite, and what was read writes, reads and writes again to the same tree.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/YException.h"
#include "editor/analyzer/YAnalyzerGraphs.h"
#include "fuzz/FuzzTree.h"
#include "graphics/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/graph/YGraphEditor.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "plugin/core/YMeters.h"
#include "plugin/core/YSpectrumAnalyzer.h"

namespace AnalyzerStoreFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckRanges(const YSpectrumAnalyzer& a) {
    Check(a.settings.fftSizePow >= 8 && a.settings.fftSizePow <= 16);
    Check(a.settings.overlapPow >= 0 && a.settings.overlapPow <= 4);
    Check(a.source.load() >= 0 && a.source.load() <= 5);
    Check(a.settings.averageLength >= 0 && a.settings.averageLength <= 60);
    Check(a.smoothing.smoothness >= 0 && a.smoothing.smoothness <= 1 && a.smoothing.minSmoothness >= 0 &&
          a.smoothing.minSmoothness <= 1);
    Check(a.display.decay >= 0 && a.display.decay <= 0.999);
    Check(a.display.resolutiondB >= -200 && a.display.resolutiondB <= -10);
    Check(a.settings.timeResolution >= 0 && a.settings.timeResolution <= 1);
    Check(a.settings.windowType >= 0 && a.settings.windowType <= 8);
    Check(a.analyzerChannelMode.load() >= 0 && a.analyzerChannelMode.load() <= 3);
    for (float v : a.display.comparisonSpectrum) Check(std::isfinite(v));
}

bool AllFinite(const float* values, int32_t count) {
    for (const float* v = values; v != values + count; ++v)
        if (!std::isfinite(*v)) return false;
    return true;
}

template <typename T> bool Read(T& object, YXMLItem& item) {
    YXMLStore store{0, &item};
    try {
        object.Store(store);
    } catch (const YException&) {
        return false;
    } catch (...) {
        std::abort();
    }
    return true;
}

template <typename T> void Write(T& object, YXMLItem& item) {
    YXMLStore store{YXMLStore::kWriting, &item};
    object.Store(store);
}

// One block of the default analysis length (4096), made once.
struct Signals {
    Signals() : left(4096), right(4096) {
        for (size_t i = 0; i < left.size(); i++) {
            left[i] = float(std::sin(0.05 * double(i)));
            right[i] = float(std::cos(0.03 * double(i)));
        }
    }
    std::vector<float> left, right;
};

const Signals& Input() {
    static const Signals signals;
    return signals;
}

// One analyzer for every input: its transforms, windows and accumulators stay
// while an input's sizes match the last one's, as a running analyzer keeps
// them through a preset load. Before each input a load of the empty tree
// brings every stored setting back to its default, which the tree it then
// writes must show, so that each input reads into the same analyzer.
YSpectrumAnalyzer& Reused() {
    static YSpectrumAnalyzer analyzer;
    return analyzer;
}

void RestoreDefaults(YSpectrumAnalyzer& analyzer) {
    YXMLItem empty(YString("Analyzer"));
    Check(Read(analyzer, empty));
    YXMLItem restored(YString("Analyzer"));
    Write(analyzer, restored);
    static YXMLItem defaults(YString("Analyzer"));
    static const bool first = (Write(analyzer, defaults), true);
    (void)first;
    Check(restored.Compare(defaults) == 0);
}

} // namespace AnalyzerStoreFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace AnalyzerStoreFuzzDetail;
    YXMLItem tree;
    LoadFuzzTree(data, size, tree);

    YSpectrumAnalyzer& analyzer = Reused();
    analyzer.flags = YSpectrumAnalyzer::kInputSource | YSpectrumAnalyzer::kSideChainSource;
    RestoreDefaults(analyzer);
    const bool complete = Read(analyzer, tree);
    CheckRanges(analyzer);
    YMeters meters;
    meters.SetActive(true);
    YXMLItem* meterItem = tree.FindSubItem(YString("Meters"));
    const bool metersComplete = meterItem ? Read(meters, *meterItem) : true;

    analyzer.enableWhenHidden = true;
    analyzer.Setup(48000, true);
    meters.Setup(2, 48000);
    const Signals& signals = Input();
    const float* channels[2] = {signals.left.data(), signals.right.data()};
    analyzer.FeedSignals(channels, channels, channels, int32_t(signals.left.size()), 2);
    // The longest curve an accumulator gives.
    static std::vector<float> out(32768);
    for (int32_t i = 0; i < 2; i++)
        for (int32_t b = 0; b < 5; b++)
            for (int32_t s = 0; s < 4; s++)
                if (YSpectrumAccumulator* accumulator = analyzer.GetInput(i).GetAccumulator(b, s)) {
                    accumulator->Output(out.data());
                    Check(AllFinite(out.data(), accumulator->Length()));
                }
    Check(AllFinite(analyzer.prefilter.GetGains(), 1024));

    // An editor on a small plot: every graph paints, its levels stay in
    // 0..1 whatever the settings, and detaching leaves nothing behind.
    {
        YGraphEditor editor(nullptr, YString("analyzer"));
        editor.size = {48, 24};
        editor.SetPlain();
        YAnalyzerGraphs::Of(analyzer).AttachEditor(editor);
        YAnalyzerGraphs::Of(analyzer).RefreshSpectra();
        static YBitmap bitmap(48, 24);
        YDrawerToYBitmap drawer(&bitmap);
        for (int32_t g = 0; g < editor.GetGraphCount(); ++g) editor.GetGraph(g)->Paint(editor, drawer);
        for (int32_t g = 0; g < YSpectrumAnalyzer::kSourceGraphCount; ++g)
            for (float v : YAnalyzerGraphs::Of(analyzer).GetSourceGraph(g).levels) Check(v >= 0 && v <= 1);
        YAnalyzerGraphs::Of(analyzer).DetachEditor(editor);
        Check(YAnalyzerGraphs::Of(analyzer).GetEditors().empty() && analyzer.editorCount.load() == 0);
    }

    if (complete) {
        YXMLItem written(YString("Analyzer"));
        Write(analyzer, written);
        YSpectrumAnalyzer second;
        second.flags = analyzer.flags.load();
        Check(Read(second, written));
        YXMLItem again(YString("Analyzer"));
        Write(second, again);
        Check(written.Compare(again) == 0);
    }
    if (metersComplete && meterItem) {
        YXMLItem written(YString("Meters"));
        Write(meters, written);
        YMeters second;
        second.SetActive(true);
        Check(Read(second, written));
        YXMLItem again(YString("Meters"));
        Write(second, again);
        Check(written.Compare(again) == 0);
    }
    return 0;
}
