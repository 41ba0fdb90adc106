#pragma once
#include "gui/graph/YGraphEditor.h"

class YAnalyzerGraphs;
class YSpectrumAnalyzer;

// The graph editor that shows a spectrum analyzer's graphs: refreshes the
// spectra before each paint and lets go of the graphs when it goes, so
// opening and closing an editor leaves nothing behind in the analyzer. An
// analyzer that goes first detaches it (the editor then shows nothing).
// Threads: the GUI thread.
class YAnalyzerGraphEditor : public YGraphEditor {
public:
    YAnalyzerGraphEditor(YControl* parent, const YString& id, YAnalyzerGraphs& graphs);
    ~YAnalyzerGraphEditor() override;

    void Paint(YDrawer& drawer) override;
    // The analyzer shown, or null once its graphs went.
    YSpectrumAnalyzer* GetAnalyzer() const noexcept;

private:
    friend class YAnalyzerGraphs;
    YAnalyzerGraphs* analyzerGraphs;
};

// Axis texts of analyzer editors: 10^value as a frequency ("1000 Hz"), and
// a level with sign and two decimals ("-12.00 dB").
void FormatLogFrequencyLabel(YString& text, YGraphEditor& editor, double value);
void FormatLevelLabel(YString& text, YGraphEditor& editor, double value);
