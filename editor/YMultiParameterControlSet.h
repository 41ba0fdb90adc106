#pragma once
#include <vector>

#include "gui/controls/YValueBarPainter.h"
#include "plugin/midi/YMultiParameterEditorControls.h"

class YControl;
class YMultiParameter;
class YOrderControl;

// The editor's controls of one multiparameter, which the multiparameter
// keeps in step with its state (YMultiParameter::UpdateControls), and the
// bars its meters draw. Construction hands the set to the multiparameter,
// destruction takes it back; the controls belong to the editor's panel.
// Threads: the UI thread.
class YMultiParameterControlSet final : public YMultiParameterControlView {
public:
    // panel lays itself out again when a control's visibility changes; null: none does.
    YMultiParameterControlSet(YMultiParameter& multi, YControl* panel);
    ~YMultiParameterControlSet();
    YMultiParameterControlSet(const YMultiParameterControlSet&) = delete;
    YMultiParameterControlSet& operator=(const YMultiParameterControlSet&) = delete;

    bool HasControls() const override { return !attached.empty(); }
    bool Follow(bool enabled, bool visible) override;
    void LayOutPanel() override;
    void Forget() override;

    YMultiParameter& GetMultiParameter() const noexcept { return multi; }

    std::vector<YControl*> attached;
    YControl* panel;
    // The value as the editor's meters draw it, with the colours their
    // description gives: the first bar for most meters, the second (hanging
    // from the top) for the "Meter down" modes. Both read the Value
    // parameter's current value, which the Meter kind moves on the audio thread.
    YValueBarPainter meterBars[2] = {YValueBarPainter(8.0 / 9.0), YValueBarPainter(0.5, true)};

private:
    YMultiParameter& multi;
};

// Fills an order control from the multiparameter's Info text
// "label#colour*N;...<help>": one item per ';' (at most 12), coloured by a
// category name or hex digits after '#' (else a hue of its index), and, when
// the first item has a '*', each item switched by the value of
// multiparameter N of its list (none outside 1 .. count). False, and nothing
// done, for an empty Info.
bool BuildOrderControl(YMultiParameter& multi, YOrderControl& control);
