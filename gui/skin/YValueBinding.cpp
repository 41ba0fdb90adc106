#include "gui/skin/YValueBinding.h"

#include "gui/core/YControl.h"
#include "parameters/YAutomatable.h"
#include "parameters/YParameter.h"

YValueBinding::YValueBinding(YAutomatable& source, YControl& target, bool edits)
    : parameter(source), control(target) {
    parameter.changed.ConnectHandler(this, &YValueBinding::OnChanged);
    // A meter's value moves on the audio thread without changed: it only
    // posts the change, which reaches the GUI tick.
    parameter.changePosted.ConnectHandler(this, &YValueBinding::OnRepaint);
    if (edits) control.controlEvents[YControl::kChangeEvent].ConnectHandler(this, &YValueBinding::OnEdited);
    repaint.ConnectHandler(this, &YValueBinding::OnRepaint);
}

YValueBinding::~YValueBinding() {
    // The audio thread (a modulator moving the parameter) or a host's thread
    // may be inside OnChanged: it ends before the record and repaint go.
    DisconnectAllAndWait();
    if (control.FindService(kServiceTag) == &parameter) control.RemoveService(kServiceTag);
}

void YValueBinding::OnChanged(YParameterEventRecord*) {
    // The control's paint state and the paint lock are the GUI thread's.
    if (YIsRealtimeEventThread()) {
        YParameterEventRecord record;
        record.parameter = &parameter;
        repaint.PostUnlessPending(record);
        return;
    }
    control.InvalidateShownValue();
}

void YValueBinding::OnRepaint(YParameterEventRecord*) {
    control.InvalidateShownValue();
}

void YValueBinding::OnEdited(YControlRecord*) {
    // The control wrote the value member; the parameter applies it (through
    // the host table's ramp when it is in one) and tells the host.
    if (auto* edited = dynamic_cast<YParameter*>(&parameter)) edited->SetState(true, false, true);
}

std::unique_ptr<YValueBinding> AttachValueToControl(YAutomatable& parameter, YControl& control) {
    // A record of the tag is reused; the insertion probes at most the sixteen entries.
    control.RemoveService(YValueBinding::kServiceTag);
    if (control.InsertService(YValueBinding::kServiceTag, 1, &parameter) < 0) return nullptr;
    return std::make_unique<YValueBinding>(parameter, control);
}

std::unique_ptr<YValueBinding> RepaintOnChange(YAutomatable& parameter, YControl& control) {
    return std::make_unique<YValueBinding>(parameter, control, false);
}

YAutomatable* FindAttachedValue(const YControl& control) noexcept {
    return static_cast<YAutomatable*>(control.FindService(YValueBinding::kServiceTag));
}
