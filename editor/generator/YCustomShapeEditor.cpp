/*
 * Lets the user edit the generator's customShape envelope in place through the base envelope
 * editor. The constructor gives the envelope its own preset type, relabels the X axis and hooks
 * the change event. From then on an edit reaches the generator as a kCustomShape notification.
 */
#include "editor/generator/YCustomShapeEditor.h"

#include "editor/presets/YEnvelopePresetBars.h"
#include "gui/graph/YGraphEditor.h"
#include "plugin/generator/YSignalGenerator.h"
#include "presets/YPresetManager.h"

namespace {

void FormatBeat(YString& text, YGraphEditor&, double value) {
    text = YEnvelopeEditor::FormatTwoDecimals(value);
}

} // namespace

YCustomShapeEditor::YCustomShapeEditor(YControl* owner, YSignalGenerator& edited)
    : YEnvelopeEditor(owner, YString::Static("SignalGenerator_EnvelopeEditor"),
                      YString::Static("Edit the signal shape"), edited.customShape),
      generator(edited) {
    SetHelp(YString::FromUtf8(
        "<name>Signal generator custom shape editor</name> controls the custom shape. You can edit virtually "
        "any shape that you can imagine and then blend it with the standard shapes, the step sequencer "
        "etc."));
    // Custom shapes are presets of their own, apart from the other envelopes.
    if (auto* bars = dynamic_cast<YEnvelopePresetBars*>(YEnvelopePresetService::Installed()))
        if (YPresetManager* presets = bars->GetCollection(*this))
            presets->SetPresetType(presets->GetClient(), YString::Static(kPresetType), YString());
    // The period as four bars: 0..1 reads 1.00 to 5.00.
    if (GraphEditor) {
        // The graph gets a bare pointer to a member of this object, so the destructor has to take
        // it back.
        GraphEditor->marksX = &BeatMarks;
        GraphEditor->minX = 1.0;
        GraphEditor->maxX = 5.0;
        GraphEditor->SetXLabelFunction(&FormatBeat);
    }
    controlEvents[kChangeEvent].ConnectMethod(this, &YCustomShapeEditor::OnShapeEdited);
}

void YCustomShapeEditor::OnShapeEdited(YControlRecord*) {
    generator.NotifyChangedElsewhere(YSignalGenerator::kCustomShape);
}

YCustomShapeEditor::~YCustomShapeEditor() {
    // BeatMarks is destroyed before the base class destructor runs, so the graph must let go of it
    // here.
    if (GraphEditor) GraphEditor->marksX = nullptr;
}
