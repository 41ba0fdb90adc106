#include "core/YException.h"
#include "editor/YPluginEditorPanel.h"
#include "gui/graph/YGraphEditor.h"
#include "io/xml/YXMLItem.h"
#include "plugin/core/YSpectrumAnalyzer.h"

void YPluginEditorPanel::AnalyzerDeleter::operator()(YSpectrumAnalyzer* analyzer) const noexcept {
    delete analyzer;
}

YControl* YPluginEditorPanel::CreateAnalyzerControl(YXMLItem& element) {
    const YXMLAttribute* attribute = element.FindAttribute(YHashedString("source"));
    const int32_t slot = attribute ? attribute->GetValue().GetInt() : 0;
    if (slot < 1 || slot > 16) ThrowYException(YString::FromUtf8("Analyzer has invalid source."), 0);
    auto analyzer = std::make_unique<YSpectrumAnalyzer>();
    analyzer->source = 2;
    analyzer->alpha = analyzer->defaultAlpha = 0.75f;
    uint8_t bits = analyzer->flags.load();
    bits &= uint8_t(~(YSpectrumAnalyzer::kSideChainSource | YSpectrumAnalyzer::kLevelScaleFirst));
    bits |= YSpectrumAnalyzer::kInputSource | YSpectrumAnalyzer::kLevelScaleSecond;
    analyzer->flags = bits;
    YControl* control = analyzer->CreateGraphEditor(this);
    std::unique_ptr<YSpectrumAnalyzer> offered = std::move(analyzer);
    source.TakeDescriptionAnalyzer(slot - 1, offered);
    if (offered) keptAnalyzers.emplace_back(offered.release());
    return control;
}
