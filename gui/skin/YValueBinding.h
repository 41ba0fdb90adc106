#pragma once
#include <cstdint>
#include <memory>

#include "parameters/YAutomatable.h"
#include "runtime/YEvent.h"

class YControl;
struct YControlRecord;

// Keeps a control and a parameter in step: every change of the parameter,
// from the host or from another control, repaints the control, and every
// edit of the control's value (its change event) is the parameter's edit,
// which applies it and tells the host. The control records the parameter in
// its service data ('PARA'), where FindAttachedValue finds it. The binding
// disconnects itself and clears that record when it is destroyed; its owner
// destroys it before the control.
// Threads: the GUI thread; a change on the audio thread (a modulator moving
// the parameter, a meter's posted value) repaints at the next GUI tick. The
// destructor waits for a change handler running on another thread.
class YValueBinding : public YEventReceiver {
public:
    static constexpr uint32_t kServiceTag = 0x41524150u; // 'PARA'

    // With edits false the control only follows the parameter: its own
    // edits are not the parameter's (a switch an order control shows).
    YValueBinding(YAutomatable& parameter, YControl& control, bool edits = true);
    ~YValueBinding() override;
    YAutomatable& GetParameter() const noexcept { return parameter; }
    YControl& GetControl() const noexcept { return control; }

private:
    void OnChanged(YParameterEventRecord* record);
    void OnEdited(YControlRecord* record);
    void OnRepaint(YParameterEventRecord*);

    YAutomatable& parameter;
    YControl& control;
    // Carries an audio-thread change to the GUI tick, one call however many
    // changes come before it.
    YEvent<YParameterEventRecord> repaint;
};

// Binds the control to the parameter's change events and records the
// parameter in the control's service data (a second attach replaces the
// record). Null, binding nothing, when all sixteen service entries hold
// other tags.
std::unique_ptr<YValueBinding> AttachValueToControl(YAutomatable& parameter, YControl& control);
// Repaints the control at every change of the parameter, and no more: no
// record, no edit.
std::unique_ptr<YValueBinding> RepaintOnChange(YAutomatable& parameter, YControl& control);
// The parameter last attached to the control, or null.
YAutomatable* FindAttachedValue(const YControl& control) noexcept;
