/*
 * Builds the spectrum graph and the tuner that a GUI description can ask for. Both read a source
 * number from 1 to 16, throw before creating anything when it is outside, and pass it on as slot 0
 * to 15. The graph needs an analyzer object, which ends up with the source or in the panel's
 * keptAnalyzers; the tuner is fed from the plug-in core.
 */
#include "core/YException.h"
#include "editor/YPluginEditorPanel.h"
#include "editor/YTunerControl.h"
#include "editor/analyzer/YAnalyzerGraphs.h"
#include "gui/graph/YGraphEditor.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YSpectrumAnalyzer.h"

void YPluginEditorPanel::AnalyzerDeleter::operator()(YSpectrumAnalyzer* analyzer) const noexcept {
    // Defined here because the panel's header only declares the analyzer class, and deleting needs
    // its full definition.
    delete analyzer;
}

YControl* YPluginEditorPanel::CreateAnalyzerControl(YXMLItem& element) {
    const YXMLAttribute* attribute = element.FindAttribute(YHashedString("source"));
    // A missing attribute counts as 0 and so throws like a wrong number.
    const int32_t slot = attribute ? attribute->GetValue().GetInt() : 0;
    if (slot < 1 || slot > 16) ThrowYException(YString::FromUtf8("Analyzer has invalid source."), 0);
    auto analyzer = std::make_unique<YSpectrumAnalyzer>();
    analyzer->source = 2;
    analyzer->alpha = analyzer->defaultAlpha = 0.75f;
    uint8_t bits = analyzer->flags.load();
    bits &= uint8_t(~(YSpectrumAnalyzer::kSideChainSource | YSpectrumAnalyzer::kLevelScaleFirst));
    bits |= YSpectrumAnalyzer::kInputSource | YSpectrumAnalyzer::kLevelScaleSecond;
    analyzer->flags = bits;
    // A text value is the analyzer's settings tree, base64-encoded.
    const YString encoded = element.GetValue().GetString();
    if (!encoded.IsEmpty()) {
        YMemoryStream decoded;
        Base64DecodeText(decoded, encoded, false);
        // Decoding leaves the stream at its end; loading has to start from the beginning.
        decoded.Seek(0, 0);
        YXMLItem settings;
        YXMLDocument::Load(settings, decoded);
        YXMLStore store{0, &settings};
        analyzer->Store(store);
    }
    // Made while the local pointer still owns the analyzer, which the move below empties.
    YControl* control = YAnalyzerGraphs::Of(*analyzer).CreateGraphEditor(this);
    // A picture of the signal in the editor's image: the mouse goes through
    // to what lies below, as for a "static" control.
    control->Set(YControlFlag::MouseTransparent);
    std::unique_ptr<YSpectrumAnalyzer> offered = std::move(analyzer);
    source.TakeDescriptionAnalyzer(slot - 1, offered);
    // Still set only if the source did not take it.
    if (offered) keptAnalyzers.emplace_back(offered.release());
    return control;
}

YControl* YPluginEditorPanel::CreateTunerControl(YXMLItem& element) {
    const YXMLAttribute* attribute = element.FindAttribute(YHashedString("source"));
    const int32_t slot = attribute ? attribute->GetValue().GetInt() : 0;
    if (slot < 1 || slot > 16) ThrowYException(YString::FromUtf8("Tuner has invalid source."), 0);
    auto* tuner = new YTunerControl(this, YString::Static("Tuner"));
    tuner->ReadTunerAttributes(element);
    // Without a plug-in core the tuner is still built, but gets no feed here.
    if (YAudioPlugin* plugin = source.GetEditorPlugin()) tuner->FeedFrom(*plugin, slot - 1);
    return tuner;
}
