#pragma once
#include <cstdint>

#include "gui/core/YControl.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "gui/scales/YScaleMarks.h"

class YButton;
class YGraphEditor;

// A top-level window that edits a caller's envelope live: every edit is
// heard at once (the window's change event), Ok keeps the edits and Cancel
// puts back the curve the window opened with, under the envelope's lock held
// exclusively, then raises the change event once. The caller's envelope must
// outlive the window. Where the preset library is installed the window has a
// "yenvelope" presets bar and a clipboard bar.
// Threads: the GUI thread; the audio thread may evaluate the envelope meanwhile.
class YEnvelopeEditor : public YControl {
public:
    YEnvelopeEditor(YControl* owner, const YString& id, const YString& caption, YEnvelope& envelope);
    ~YEnvelopeEditor() override;

    // The handler of the Cancel button.
    void OnCancel();

    // Two decimals, for derived editors' horizontal labels: 0.5 gives "0.50".
    static YString FormatTwoDecimals(double value);

    YEnvelope OpeningCopy;
    YScaleMarks MarksX, MarksY;
    YEnvelopeGraph Graph;
    YGraphEditor* GraphEditor = nullptr;
    YButton* okButton = nullptr;
    YButton* cancelButton = nullptr;

private:
    void Build();
    void OnEnvelopeChanged(YEnvelopePointChangeRecord* record);

    YEnvelope& envelope;
};
