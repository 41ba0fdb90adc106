/*
 * Ties the painting and the destruction of an editor to the analyzer it shows, and formats the
 * labels of the frequency and level axes.
 */
#include "plugin/core/YAnalyzerGraphEditor.h"

#include <cmath>

#include "core/YFormatter.h"
#include "core/YValueText.h"
#include "plugin/core/YSpectrumAnalyzer.h"

YAnalyzerGraphEditor::YAnalyzerGraphEditor(YControl* parent, const YString& id, YSpectrumAnalyzer& shown)
    : YGraphEditor(parent, id), analyzer(&shown) {}

YAnalyzerGraphEditor::~YAnalyzerGraphEditor() {
    // The pointer is null once the analyzer has detached this editor.
    if (analyzer) analyzer->DetachEditor(*this);
}

void YAnalyzerGraphEditor::Paint(YDrawer& drawer) {
    if (analyzer) analyzer->RefreshSpectra();
    YGraphEditor::Paint(drawer);
}

void FormatLogFrequencyLabel(YString& text, YGraphEditor&, double value) {
    // The axis runs in log10, so 3 becomes 10^3 = 1000 Hz; NaN or an infinity gives an empty
    // label.
    text = std::isfinite(value) ? FormatFrequency(std::pow(10.0, value)) : YString();
}

void FormatLevelLabel(YString& text, YGraphEditor&, double value) {
    YFormatter format(YString::FromUtf8("{+0.2} dB"));
    format.AddReal(value);
    text = format.GetResult();
}
