#include "gui/skin/YValueBinding.h"

#include "gui/core/YControl.h"
#include "parameters/YAutomatable.h"

YValueBinding::YValueBinding(YAutomatable& source, YControl& target) : parameter(source), control(target) {
    parameter.changed.ConnectHandler(this, &YValueBinding::OnChanged);
}

void YValueBinding::OnChanged(YParameterEventRecord*) {
    control.InvalidateControl();
}

std::unique_ptr<YValueBinding> AttachValueToControl(YAutomatable& parameter, YControl& control) {
    return std::make_unique<YValueBinding>(parameter, control);
}
