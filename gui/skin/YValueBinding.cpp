#include "gui/skin/YValueBinding.h"

#include "gui/core/YControl.h"
#include "parameters/YAutomatable.h"

YValueBinding::YValueBinding(YAutomatable& source, YControl& target) : parameter(source), control(target) {
    parameter.changed.ConnectHandler(this, &YValueBinding::OnChanged);
}

YValueBinding::~YValueBinding() {
    if (control.FindService(kServiceTag) == &parameter) control.RemoveService(kServiceTag);
}

void YValueBinding::OnChanged(YParameterEventRecord*) {
    control.InvalidateControl();
}

std::unique_ptr<YValueBinding> AttachValueToControl(YAutomatable& parameter, YControl& control) {
    // A record of the tag is reused; the insertion probes at most the sixteen entries.
    control.RemoveService(YValueBinding::kServiceTag);
    if (control.InsertService(YValueBinding::kServiceTag, 1, &parameter) < 0) return nullptr;
    return std::make_unique<YValueBinding>(parameter, control);
}

YAutomatable* FindAttachedValue(const YControl& control) noexcept {
    return static_cast<YAutomatable*>(control.FindService(YValueBinding::kServiceTag));
}
