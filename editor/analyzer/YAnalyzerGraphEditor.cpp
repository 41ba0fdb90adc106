/*
 * Painting pulls fresh spectra through the link to the graphs before the base class draws; once
 * the graphs have detached the editor the link is null and painting skips that step.
 */
#include "editor/analyzer/YAnalyzerGraphEditor.h"

#include <cmath>

#include "core/YFormatter.h"
#include "core/YValueText.h"
#include "editor/analyzer/YAnalyzerGraphs.h"

YAnalyzerGraphEditor::YAnalyzerGraphEditor(YControl* parent, const YString& id, YAnalyzerGraphs& shown)
    : YGraphEditor(parent, id), analyzerGraphs(&shown) {}

YAnalyzerGraphEditor::~YAnalyzerGraphEditor() {
    // Still the derived type at this point, so the cast in DetachEditor finds it.
    if (analyzerGraphs) analyzerGraphs->DetachEditor(*this);
}

YSpectrumAnalyzer* YAnalyzerGraphEditor::GetAnalyzer() const noexcept {
    return analyzerGraphs ? &analyzerGraphs->GetAnalyzer() : nullptr;
}

void YAnalyzerGraphEditor::Paint(YDrawer& drawer) {
    if (analyzerGraphs) analyzerGraphs->RefreshSpectra();
    YGraphEditor::Paint(drawer);
}

void FormatLogFrequencyLabel(YString& text, YGraphEditor&, double value) {
    // A value of 3 gives "1000 Hz"; infinity or NaN gives an empty text.
    text = std::isfinite(value) ? FormatFrequency(std::pow(10.0, value)) : YString();
}

void FormatLevelLabel(YString& text, YGraphEditor&, double value) {
    YFormatter format(YString::FromUtf8("{+0.2} dB"));
    format.AddReal(value);
    text = format.GetResult();
}
