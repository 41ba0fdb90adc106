#pragma once
#include "gui/graph/YGraphEditor.h"

class YSpectrumAnalyzer;

// The graph editor that shows a spectrum analyzer: refreshes the spectra
// before each paint and lets go of the analyzer when it goes, so opening and
// closing an editor leaves nothing behind in the analyzer. An analyzer that
// goes first detaches it (the editor then shows nothing).
// Threads: the GUI thread.
class YAnalyzerGraphEditor : public YGraphEditor {
public:
    YAnalyzerGraphEditor(YControl* parent, const YString& id, YSpectrumAnalyzer& analyzer);
    ~YAnalyzerGraphEditor() override;

    void Paint(YDrawer& drawer) override;
    YSpectrumAnalyzer* GetAnalyzer() const noexcept { return analyzer; }

private:
    friend class YSpectrumAnalyzer;
    YSpectrumAnalyzer* analyzer;
};

// Axis texts of analyzer editors: 10^value as a frequency ("1000 Hz"), and
// a level with sign and two decimals ("-12.00 dB").
void FormatLogFrequencyLabel(YString& text, YGraphEditor& editor, double value);
void FormatLevelLabel(YString& text, YGraphEditor& editor, double value);
