/*
 * Carries a parameter's change to whoever listens. The immediate path marks the owner and runs the
 * changed handlers on the calling thread, while the posted path queues a record for later. Edits,
 * undo points and touches share a third event, told apart by the kind that CallHost fills in. The
 * base setters store no position and only notify, so a kind that holds a value has to store it
 * itself.
 */
#include "parameters/YAutomatable.h"

#include <bit>
#include <cmath>

// --- YParameterOwner ---

void YParameterOwner::AddOwnParameter(YAutomatable* parameter) {
    // Grows to the next power of two above the count when full.
    if (ownParameters.size() == ownParameters.capacity())
        ownParameters.reserve(std::bit_ceil(ownParameters.size() + 1));
    ownParameters.push_back(parameter);
}

void YParameterOwner::FireLatencyChanged(YParameterEventRecord*) {
    LatencyRecord record;
    record.flag = 1;
    latencyChanged.ExecuteImmediately(record);
}

// --- YAutomatable ---

void YAutomatable::SetNormalized(double) {
    NotifyChanged();
}

bool YAutomatable::SetNormalizedChecked(double x) {
    return NotifyHost(x);
}

bool YAutomatable::ApplyGainFactor(double factor) {
    // The negated test also turns away NaN, for which factor > 0 is false; isfinite then stops
    // infinity.
    if (!(factor > 0) || !std::isfinite(factor)) return false;
    return ApplyPositiveGainFactor(factor);
}

void YAutomatable::NotifyChanged() {
    // The mark comes before the event, so a handler of changed already finds the flag raised.
    if ((options & YParameterFlags::kMarksOwnerModified) && owner) owner->MarkSettingsChanged();
    YParameterEventRecord record;
    record.parameter = this;
    changed.ExecuteImmediately(record);
}

bool YAutomatable::NotifyHost(double) {
    PostChange();
    return true;
}

void YAutomatable::PostChange() {
    YParameterEventRecord record;
    record.parameter = this;
    changePosted.PostUnlessPending(record);
}

bool YAutomatable::CallHost(int32_t kind, const YTouchGesture* gesture) {
    YParameterHostRecord record;
    record.parameter = this;
    record.gesture = gesture;
    record.kind = kind;
    return host.ExecuteImmediately(record);
}

bool YAutomatable::Automate() {
    return CallHost(YParameterHostRecord::kAutomate, nullptr);
}
bool YAutomatable::ApplyEdit() {
    return CallHost(YParameterHostRecord::kApplyEdit, nullptr);
}
bool YAutomatable::MarkUndoPoint() {
    return CallHost(YParameterHostRecord::kUndoPoint, nullptr);
}
bool YAutomatable::Touch(const YTouchGesture* gesture) {
    return CallHost(YParameterHostRecord::kTouch, gesture);
}
