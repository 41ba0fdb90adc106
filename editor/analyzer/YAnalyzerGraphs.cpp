/*
 * One set of graphs serves an analyzer and is lent to the editors that show it. The constructor
 * wires the graphs to the analyzer's settings by pointer, AttachEditor lends them out and
 * DetachEditor takes back what was lent. FollowDisplaySettings pushes styles into the graphs and
 * the level range into the editors, while RefreshSpectra fetches the data before a paint. The list
 * of editors and the analyzer's own count of them move together, so both change only in the attach
 * and detach pair.
 */
#include "editor/analyzer/YAnalyzerGraphs.h"

#include <algorithm>
#include <memory>

#include "editor/analyzer/YAnalyzerGraphEditor.h"
#include "gui/graph/YGraphEditor.h"

namespace YAnalyzerGraphsDetail {

// The frequency axis is in log10 of Hz: log10(20) = 1.30103 and log10(20000) = 4.30103, three
// decades apart.
constexpr double kLog20Hz = 1.30103, kLog20kHz = 4.30103;

// A colour of alpha 0 leaves the graph on the style's colour 1.
void SetGraphColour(YGraph& graph, uint32_t colour) noexcept {
    graph.colourIndex = 1;
    // The top byte is the alpha: 0xFF102030 is kept, while 0x00102030 becomes 0x00FFFFFF.
    graph.ownColour = (colour >> 24) ? colour : 0x00FFFFFFu;
}

void SetVisible(YGraph& graph, bool visible) noexcept {
    graph.flags =
        visible ? uint8_t(graph.flags | YGraph::kVisible) : uint8_t(graph.flags & ~YGraph::kVisible);
}

} // namespace YAnalyzerGraphsDetail

using namespace YAnalyzerGraphsDetail;

YAnalyzerGraphs::YAnalyzerGraphs(YSpectrumAnalyzer& shown) : analyzer(shown) {
    YAnalyzerDisplaySettings& display = analyzer.display;
    YAnalyzerSmoothing& smoothing = analyzer.smoothing;
    // The graphs get addresses of the settings, not copies, so a later change of the gain, say,
    // needs no rewiring. The analyzer therefore has to outlive them.
    auto view = [&](YAnalyzerGraph& graph, bool withBank) {
        graph.analyzer = &analyzer;
        graph.slope = &display.slope;
        graph.gain = &display.gain;
        graph.deharmonize = &display.deharmonize;
        graph.smoothingBank = withBank ? &smoothing.GetBank() : nullptr;
        graph.viewType = &display.viewType;
        graph.maximizedSmoothing = &smoothing.maximizedSmoothing;
        graph.normalize = &display.normalize;
        graph.normalizeAbove0 = &display.normalizeAbove0;
        graph.peakMax = &display.peakMax;
        graph.usePeakMax = &display.usePeakMax;
        graph.decay = &display.decay;
    };
    for (int32_t g = 0; g < YSpectrumAnalyzer::kSourceGraphCount; ++g) {
        YSpectrumCurveGraph& graph = sourceGraphs[g];
        view(graph, true);
        // Graph 5, for example, shows source 5 / 2 = 2 of input 5 % 2 = 1.
        graph.input = &analyzer.GetInput(g % 2);
        graph.sourceIndex = g / 2;
        graph.flags &= uint8_t(~YGraph::kFollowViewY);
    }
    view(comparisonGraph, true);
    comparisonGraph.comparison = display.comparisonSpectrum;
    // AttachEditor reads this flag back to decide whether the second axis follows the view.
    comparisonGraph.flags &= uint8_t(~YGraph::kFollowViewY);
    view(sonogramGraph, false);
    sonogramGraph.input = &analyzer.GetInput(0);
    sonogramGraph.sourceIndex = 0;
    sonogramGraph.Listen(analyzer.GetInput(0));
    extraGraphs.push_back(&sonogramGraph);
    levelMarks.SetLinear(-30, 0, 10, YString::FromUtf8("dB"));
}

// The analyzer's inputs and editor count must still be alive while this runs, since both steps
// reach into them.
YAnalyzerGraphs::~YAnalyzerGraphs() {
    // The editors keep no pointer into dead graphs.
    while (!editors.empty()) DetachEditor(*editors.back());
    // The input lists the sonogram as a listener, so it has to be taken off before the member is
    // destroyed.
    sonogramGraph.StopListening();
}

YAnalyzerGraphs& YAnalyzerGraphs::Of(YSpectrumAnalyzer& analyzer) {
    // The cast gives null both when the analyzer has no graphs and when it has graphs of another
    // type; either way a new set is handed over.
    if (auto* own = dynamic_cast<YAnalyzerGraphs*>(analyzer.GetGraphs())) return *own;
    auto made = std::make_unique<YAnalyzerGraphs>(analyzer);
    // Taken before the move, because made is null afterwards; the object itself does not move.
    YAnalyzerGraphs& graphs = *made;
    analyzer.SetGraphs(std::move(made));
    return graphs;
}

void YAnalyzerGraphs::AttachEditor(YGraphEditor& editor) {
    // A second pass would add the graphs twice and raise the analyzer's editor count for the same
    // editor.
    if (std::find(editors.begin(), editors.end(), &editor) != editors.end()) return;
    editors.push_back(&editor);
    editor.AddGraph(&comparisonGraph, false);
    for (YSpectrumCurveGraph& graph : sourceGraphs) editor.AddGraph(&graph, false);
    for (YAnalyzerGraph* graph : extraGraphs) editor.AddGraph(graph, false);
    const uint8_t bits = analyzer.flags.load(std::memory_order_relaxed);
    if (bits & YSpectrumAnalyzer::kFrequencyAxis) {
        editor.minX = kLog20Hz;
        editor.maxX = kLog20kHz;
        editor.SetXLabelFunction(FormatLogFrequencyLabel);
        editor.marksX = &frequencyMarks;
    }
    if (bits & YSpectrumAnalyzer::kLevelScaleFirst) editor.SetYLabelFunction(FormatLevelLabel);
    if (bits & YSpectrumAnalyzer::kLevelScaleSecond) {
        editor.SetY2LabelFunction(FormatLevelLabel);
        editor.flags |= YGraphEditor::kLabelsY2;
    }
    // The curves keep their level range when the editor zooms vertically,
    // so the second axis does not follow the view either.
    if (!comparisonGraph.Has(YGraph::kFollowViewY)) editor.flags2 &= uint8_t(~YGraphEditor::kY2FollowsView);
    // The editor is already in the list and counted when the update runs. Otherwise
    // FollowDisplaySettings could return early and leave it without its level range and marks.
    analyzer.AttachEditor();
    analyzer.UpdateGraphs();
}

void YAnalyzerGraphs::DetachEditor(YGraphEditor& editor) noexcept {
    auto at = std::find(editors.begin(), editors.end(), &editor);
    // An editor that is not attached is left alone, so a repeated detach does not lower the
    // analyzer's count again.
    if (at == editors.end()) return;
    editors.erase(at);
    // A plain YGraphEditor has no such link and fails the cast. The comparison with this keeps an
    // editor that belongs to another set linked to it.
    if (auto* own = dynamic_cast<YAnalyzerGraphEditor*>(&editor); own && own->analyzerGraphs == this)
        own->analyzerGraphs = nullptr;
    // Each graph forgets the editor too, or its destructor would reach a
    // dead one.
    auto forget = [&editor](YGraph& graph) noexcept {
        editor.ForgetGraph(&graph);
        // With several editors attached, a graph may be owned by another one; its owner and child
        // control then stay.
        if (graph.owner != &editor) return;
        graph.owner = nullptr;
        delete graph.childControl;
        graph.childControl = nullptr;
    };
    forget(comparisonGraph);
    for (YSpectrumCurveGraph& graph : sourceGraphs) forget(graph);
    for (YAnalyzerGraph* graph : extraGraphs) forget(*graph);
    // Marks are cleared only when they belong to this object; others the editor uses are kept.
    if (editor.marksX == &frequencyMarks) editor.marksX = nullptr;
    if (editor.marksY == &levelMarks) editor.marksY = nullptr;
    if (editor.marksY2 == &levelMarks) editor.marksY2 = nullptr;
    analyzer.DetachEditor();
}

YGraphEditor* YAnalyzerGraphs::CreateGraphEditor(YControl* parent) {
    auto* editor = new YAnalyzerGraphEditor(parent, YString::FromUtf8("Graph"), *this);
    editor->controlType = 1; // "nobackground"
    // The flag belongs to the analyzer, not to the new editor. The atomic fetch_and clears this
    // bit without losing a change made to the other bits at the same time.
    analyzer.flags.fetch_and(uint8_t(~YSpectrumAnalyzer::kFrequencyReadout), std::memory_order_relaxed);
    AttachEditor(*editor);
    return editor;
}

void YAnalyzerGraphs::RefreshSpectra() {
    YAnalyzerDisplaySettings& display = analyzer.display;
    // Shared: the blocks hold the same lock shared, and reading the spectra
    // only needs set-up and reconfiguration kept out.
    YScopedLock hold = YScopedLock::IfAny(analyzer.ownerLock, true, 0);
    // Two graphs per source are fetched in channel mode 3 or on a route of 3 or more; otherwise
    // only input 0's graph, at index 2k.
    const bool both = analyzer.appliedChannelMode == 3 || analyzer.GetSignalRoute() >= 3;
    float peak = 0;
    for (int32_t k = 0; k < YSpectrumAnalyzer::kSourceCount; ++k) {
        if (!analyzer.sourceActive[k]) continue;
        for (int32_t i = 0; i < (both ? 2 : 1); ++i)
            peak = std::max(peak, sourceGraphs[2 * k + i].UpdateSpectrum());
    }
    // An extra graph that points at some other peak value is neither refreshed nor counted in this
    // maximum.
    for (YAnalyzerGraph* graph : extraGraphs)
        if (graph->Has(YGraph::kVisible) && graph->peakMax == &display.peakMax)
            peak = std::max(peak, graph->UpdateSpectrum());
    if (display.comparisonEnable) peak = std::max(peak, comparisonGraph.UpdateSpectrum());
    // Stored only after the last fetch: the graphs hold pointers to this value and must not see a
    // half-built maximum. With nothing to fetch it becomes 0.
    display.peakMax = peak;
}

void YAnalyzerGraphs::FollowDisplaySettings() {
    const YAnalyzerDisplaySettings& display = analyzer.display;
    const float alpha = analyzer.alpha;
    const bool both = analyzer.appliedChannelMode == 3 || analyzer.GetSignalRoute() >= 3;
    // Strip numbers run on through the sources, the extra graphs and then the comparison, and only
    // visible graphs with unfilled colour values take one. If graphs 0 and 2 alone qualify, they
    // get 0 and 1.
    int32_t strip = 0;
    auto style = [&](YSpectrumCurveGraph& graph, const YAnalyzerCurveStyle& d, bool visible) {
        graph.alphaFactor = alpha;
        graph.lineAlpha = d.line;
        graph.lineWidth = d.lineWidth;
        graph.fillAlpha = d.fill;
        graph.showColorValues = d.showColorValues;
        graph.showColorValuesFill = d.showColorValuesFill;
        graph.rainbowEnabled = display.rainbowEnabled;
        graph.rainbowAlpha = display.rainbowAlpha;
        SetVisible(graph, visible);
        if (visible && d.showColorValues && !d.showColorValuesFill) graph.colorStripIndex = strip++;
    };
    for (int32_t k = 0; k < YSpectrumAnalyzer::kSourceCount; ++k) {
        const YAnalyzerCurveStyle& d = display.sourceDisplay[k];
        YSpectrumCurveGraph& first = sourceGraphs[2 * k];
        style(first, d, display.IsSourceGraphVisible(2 * k));
        first.ownPeakLabels = d.peaks;
        // With one input shown its curve takes colour 1; with two, colour 0 sets it apart from the
        // second input's curve.
        SetGraphColour(first, both ? d.color0 : d.color1);
        YSpectrumCurveGraph& second = sourceGraphs[2 * k + 1];
        style(second, d, display.IsSourceGraphVisible(2 * k + 1));
        second.ownPeakLabels = false;
        SetGraphColour(second, d.color1);
    }
    for (YAnalyzerGraph* graph : extraGraphs) {
        graph->alphaFactor = alpha;
        if (graph->Has(YGraph::kVisible) && graph->showColorValues && !graph->showColorValuesFill)
            graph->colorStripIndex = strip++;
    }
    const YAnalyzerCurveStyle& c = display.comparisonDisplay;
    style(comparisonGraph, c, display.IsComparisonVisible());
    comparisonGraph.ownPeakLabels = false;
    SetGraphColour(comparisonGraph, c.color0);
    // Has to follow the loop over the extra graphs, which gave the sonogram the plain alpha. An
    // alpha of 0.5 and a sonogram alpha of 0.5 give 0.25.
    sonogramGraph.alphaFactor = alpha * display.sonogramAlpha;
    SetVisible(sonogramGraph, display.IsSonogramVisible());

    // The graphs are styled even with no editor open; only the axis work below depends on one.
    if (editors.empty() && analyzer.editorCount.load(std::memory_order_relaxed) <= 0) return;
    const uint8_t bits = analyzer.flags.load(std::memory_order_relaxed);
    if (display.resolutiondB != display.appliedResolutiondB)
        levelMarks.SetLinear(display.resolutiondB, 0, 10, YString::FromUtf8("dB"));
    for (YGraphEditor* editor : editors) {
        if (bits & YSpectrumAnalyzer::kLevelScaleFirst) {
            editor->minY = display.resolutiondB;
            editor->maxY = 0;
            editor->marksY = &levelMarks;
        }
        if (bits & YSpectrumAnalyzer::kLevelScaleSecond) {
            editor->minY2 = display.resolutiondB;
            editor->maxY2 = 0;
            editor->marksY2 = &levelMarks;
        }
        editor->unitsColour = display.axisColor;
        editor->gridColour = display.gridColor;
        editor->InvalidateControl();
    }
}
