#pragma once
#include <cstdint>

#include "gui/dialogs/YEditorDialog.h"
#include "parameters/YValue.h"

class YEnvelopeGraph;
class YKnob;

// The envelope menu's formula window: a one-line formula in x and a number
// of points. Every keystroke, every turn of the knob and Ok rebuild the
// envelope as evenly spaced points of the formula over its x range; a formula
// that does not parse (one being typed) keeps the points as they are.
// Threads: the GUI thread.
class YExpressionDialog : public YEditorDialog {
public:
    static constexpr int32_t kMinPoints = 2, kMaxPoints = 256;

    YExpressionDialog(YControl* parent, YEnvelopeGraph& graph);
    ~YExpressionDialog() override;

    // Parses and evaluates outside the envelope's lock, then swaps the new
    // points in under one short exclusive hold and announces the change. A
    // non-finite result skips its point.
    void EvaluateExpression();

    void OnEdited(YControlRecord*) { EvaluateExpression(); }
    void OnAccepted(YEditorDialogRecord*) { EvaluateExpression(); }

    YIntValue PointCount;
    YEnvelopeGraph* Graph;
    YKnob* CountKnob = nullptr;
};
