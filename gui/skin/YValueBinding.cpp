#include "gui/skin/YValueBinding.h"

#include "gui/core/YControl.h"
#include "parameters/YAutomatable.h"
#include "parameters/YParameter.h"

YValueBinding::YValueBinding(YAutomatable& source, YControl& target) : parameter(source), control(target) {
    parameter.changed.ConnectHandler(this, &YValueBinding::OnChanged);
    control.controlEvents[YControl::kChangeEvent].ConnectHandler(this, &YValueBinding::OnEdited);
}

void YValueBinding::OnChanged(YParameterEventRecord*) {
    control.InvalidateControl();
}

void YValueBinding::OnEdited(YControlRecord*) {
    // The control wrote the value member; the parameter applies it (through
    // the host table's ramp when it is in one) and tells the host.
    if (auto* edited = dynamic_cast<YParameter*>(&parameter)) edited->SetState(true, false, true);
}

std::unique_ptr<YValueBinding> AttachValueToControl(YAutomatable& parameter, YControl& control) {
    return std::make_unique<YValueBinding>(parameter, control);
}
