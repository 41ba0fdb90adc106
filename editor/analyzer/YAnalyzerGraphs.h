#pragma once
#include <cstdint>
#include <vector>

#include "gui/displays/YSonogram.h"
#include "gui/displays/YSpectrumCurveGraph.h"
#include "gui/scales/YScaleMarks.h"
#include "plugin/core/YSpectrumAnalyzer.h"

class YControl;
class YGraphEditor;

// The graphs that draw a spectrum analyzer: its eight source curves (graph
// 2k + i shows source k of input i), the comparison curve, the sonogram, the
// level and frequency marks, and the graph editors that show them. Made by
// the editor on first use and handed to the analyzer, which keeps them as
// long as it lives; they read the analyzer's inputs and display settings.
// Threads: the GUI thread; the sonogram listens to input 0's frames (see
// YAnalyzerSonogram).
class YAnalyzerGraphs final : public YSpectrumAnalyzerGraphs {
public:
    // The analyzer's graphs, made and handed to it when it has none.
    static YAnalyzerGraphs& Of(YSpectrumAnalyzer& analyzer);

    // Connects the graphs to the analyzer's inputs and display settings.
    explicit YAnalyzerGraphs(YSpectrumAnalyzer& analyzer);
    ~YAnalyzerGraphs() override;
    YAnalyzerGraphs(const YAnalyzerGraphs&) = delete;
    YAnalyzerGraphs& operator=(const YAnalyzerGraphs&) = delete;

    void FollowDisplaySettings() override;
    void ClearSonogram() override { sonogramGraph.ClearHistory(); }
    bool HasEditors() const noexcept override { return !editors.empty(); }

    // An editor that shows the graphs: it gets the comparison, the eight
    // source graphs and the extra graphs, in that order, and the level
    // range, and the analyzer counts it as watching. Detaching takes them
    // back. Attaching twice is once.
    void AttachEditor(YGraphEditor& editor);
    void DetachEditor(YGraphEditor& editor) noexcept;
    const std::vector<YGraphEditor*>& GetEditors() const noexcept { return editors; }
    // A graph editor "Graph" in parent that shows the analyzer: frequency
    // axis and level texts as the flags say, no frequency readout. Owned by
    // parent; it detaches itself when it goes.
    YGraphEditor* CreateGraphEditor(YControl* parent);
    // Before an editor paints: every shown graph fetches its spectrum and
    // PeakMax becomes the largest. Holds the owner lock shared, so a paint
    // never stalls a block.
    void RefreshSpectra();

    YSpectrumAnalyzer& GetAnalyzer() const noexcept { return analyzer; }
    YSpectrumCurveGraph& GetSourceGraph(int32_t index) noexcept { return sourceGraphs[index]; }
    YComparisonCurveGraph& GetComparisonGraph() noexcept { return comparisonGraph; }
    YAnalyzerSonogram& GetSonogram() noexcept { return sonogramGraph; }
    // Further graphs handed to editors and refreshed with the curves (the
    // sonogram first); not owned.
    std::vector<YAnalyzerGraph*> extraGraphs;
    YScaleMarks levelMarks;
    YFrequencyMarks frequencyMarks{20, 20000};

private:
    YSpectrumAnalyzer& analyzer;
    YSpectrumCurveGraph sourceGraphs[YSpectrumAnalyzer::kSourceGraphCount];
    YComparisonCurveGraph comparisonGraph;
    YAnalyzerSonogram sonogramGraph;
    std::vector<YGraphEditor*> editors;
};
