#pragma once
#include <memory>

#include "runtime/YEvent.h"

class YAutomatable;
class YControl;
struct YControlRecord;
struct YParameterEventRecord;

// Keeps a control and a parameter in step: every change of the parameter,
// from the host or from another control, repaints the control, and every
// edit of the control's value (its change event) is the parameter's edit,
// which applies it and tells the host. The binding disconnects itself when
// it is destroyed; its owner destroys it before the control.
// Threads: the GUI thread.
class YValueBinding : public YEventReceiver {
public:
    YValueBinding(YAutomatable& parameter, YControl& control);
    YAutomatable& GetParameter() const noexcept { return parameter; }
    YControl& GetControl() const noexcept { return control; }

private:
    void OnChanged(YParameterEventRecord* record);
    void OnEdited(YControlRecord* record);

    YAutomatable& parameter;
    YControl& control;
};

// Binds the control to the parameter's change events.
std::unique_ptr<YValueBinding> AttachValueToControl(YAutomatable& parameter, YControl& control);
