// Host automation on the plug-in side: reporting changed values to the host
// interface with the echo counter and the undo record, the gesture dispatch
// of the table entries, edited and controller values through the ramps, and
// the plug-in's side of its undo history.

#include "plugin/core/YPluginAutomation.h"

#include <cmath>
#include <cstdlib>

#include "core/YException.h"
#include "plugin/core/YAudioPluginBase.h"

namespace YPluginAutomationDetail {

// Milliseconds between two readings of the wrapping 32-bit clock, either way round.
uint32_t ClockDistance(uint32_t a, uint32_t b) noexcept {
    return uint32_t(std::abs(int64_t(int32_t(a - b))));
}

} // namespace YPluginAutomationDetail

void YAudioPluginBase::AutomateParameter(int32_t index, double value) {
    // A plug-in without a host interface (a module, a child) reaches the host
    // through the entries of its parent's table; while the echo counter is
    // raised the host is calling back with a value it is being sent.
    if (!hostInterface || echoCounter.load() > 0) return;
    Parameter* entry = GetEntry(index);
    if (!entry) return;
    const double last = entry->lastValue.load();
    if (std::fabs(value - last) < kAutomationThreshold) return;
    if (index < GetHostParameterCount()) hostInterface->SendAutomation(index, value);
    UndoStore(index, last);
    entry->lastValue.store(value);
}

void YAudioPluginBase::RecordUndoPoint(int32_t index) {
    const Parameter* entry = GetEntry(index);
    if (!entry) return;
    // The steps of the base operation, which overrides must not change.
    YAudioPluginBase::AutomateParameter(index, entry->parameter->GetValueNormalized());
}

void YAudioPluginBase::TouchAutomation(int32_t index, const YTouchGesture* gesture) {
    if (!gesture) return;
    GuardBorder("YAudioPluginBase::Parameter::TouchAutomation", [&] {
        if (hostInterface) hostInterface->TouchAutomation(index, gesture->kind);
        const Parameter* entry = GetEntry(index);
        switch (gesture->kind) {
        case YTouchGesture::kBegin:
            OnParameterTouched(index, entry ? entry->parameter->GetValueNormalized() : 0);
            break;
        case YTouchGesture::kEnd:
            OnParameterReleased(index);
            break;
        case YTouchGesture::kMenuRequest: {
            constexpr uint8_t held = YTouchGesture::kControl | YTouchGesture::kAlt | YTouchGesture::kShift;
            if (!(gesture->modifiers & held) && ShowParameterMenu(index))
                gesture->kind = YTouchGesture::kHandled;
            break;
        }
        default:
            break;
        }
    });
}

void YAudioPluginBase::OnParameterReleased(int32_t) {
    undo.OnParameterReleased();
}

void YAudioPluginBase::ApplyEditedValue(int32_t index) {
    const Parameter* entry = GetEntry(index);
    if (!entry) return;
    SetParameterByController(index, entry->parameter->GetValueNormalized());
}

void YAudioPluginBase::SetParameterByController(int32_t index, double value) {
    // Ramps move only while blocks run; without blocks the value would wait
    // for the next one.
    const uint32_t sinceBlock = YPluginAutomationDetail::ClockDistance(Now(), GetLastBlockTime());
    if (sinceBlock < kEditRampWindowMilliseconds) {
        SetParameterEdited(editRampLength, index, value);
        return;
    }
    RemoveRamp(index);
    if (YAutomatable* parameter = GetParameter(index)) parameter->SetNormalized(value);
}

// --- The plug-in as the client of its undo history ---

double YAudioPluginBase::GetUndoLastValue(int32_t index) const {
    const Parameter* entry = GetEntry(index);
    return entry ? entry->lastValue.load() : 0;
}

void YAudioPluginBase::SetUndoLastValue(int32_t index, double value) {
    if (Parameter* entry = GetEntry(index)) entry->lastValue.store(value);
}

void YAudioPluginBase::SendUndoAutomation(int32_t index, double value) {
    if (hostInterface) hostInterface->SendAutomation(index, value);
}

void YAudioPluginBase::SetUndoButtonsEnabled(bool undoEnabled, bool redoEnabled) {
    undoButtonEnabled.store(undoEnabled);
    redoButtonEnabled.store(redoEnabled);
}
