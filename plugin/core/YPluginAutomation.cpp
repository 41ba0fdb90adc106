/*
 * Carries parameter values between the plug-in, its host, the undo history and the ramps. Each
 * table entry's lastValue is the common reference: AutomateParameter measures a change against it
 * before it sends and records anything, and the undo history reads and writes it through the
 * client methods. Edited and controller values take another path, through
 * SetParameterByController, which chooses between a ramp and a direct change. The remaining
 * overrides pass requests of the undo history on to the plug-in.
 */
#include "plugin/core/YPluginAutomation.h"

#include <cmath>
#include <cstdlib>

#include "core/YException.h"
#include "plugin/core/YAudioPluginBase.h"

namespace YPluginAutomationDetail {

// Milliseconds between two readings of the wrapping 32-bit clock, either way round.
uint32_t ClockDistance(uint32_t a, uint32_t b) noexcept {
    // The difference wraps, and read as signed it is the short way round: 5 and 4294967291 are 10
    // apart in either order. Widening to 64 bits comes before abs, which could not represent the
    // result for the lowest 32-bit value.
    return uint32_t(std::abs(int64_t(int32_t(a - b))));
}

} // namespace YPluginAutomationDetail

YPluginAutomation::YPluginAutomation(YAudioPluginBase& owner) : plugin(owner) {}

void YPluginAutomation::AutomateParameter(int32_t index, double value) {
    // A plug-in without a host interface (a module, a child) reaches the host
    // through the entries of its parent's table; while the echo counter is
    // raised the host is calling back with a value it is being sent.
    YPluginHost* host = plugin.GetHostInterface();
    if (!host || echoCounter.load() > 0) return;
    YHostParameterTable& table = plugin.GetHostTable();
    YHostParameterTable::Parameter* entry = table.GetEntry(index);
    if (!entry) return;
    const double last = entry->lastValue.load();
    // Changes add up against the last reported value, since lastValue stays as it is here: of two
    // steps of 0.6e-8 the first is ignored and the second, now 1.2e-8 away, goes through.
    if (std::fabs(value - last) < kAutomationThreshold) return;
    // Rows past the host's count are not sent, yet their changes are still recorded for undo.
    if (index < table.GetHostParameterCount()) host->SendAutomation(index, value);
    // Undo needs the value from before the change, hence last and not value.
    undo.UndoStore(index, last);
    entry->lastValue.store(value);
}

void YPluginAutomation::RecordUndoPoint(int32_t index) {
    const YHostParameterTable::Parameter* entry = plugin.GetHostTable().GetEntry(index);
    if (!entry) return;
    // The steps of the base operation, which overrides must not change.
    AutomateParameter(index, entry->parameter->GetValueNormalized());
}

void YPluginAutomation::TouchAutomation(int32_t index, const YTouchGesture* gesture) {
    if (!gesture) return;
    GuardBorder("YAudioPluginBase::Parameter::TouchAutomation", [&] {
        // The host is told first, while kind still holds the control's request; the menu case
        // below may overwrite it with kHandled.
        if (YPluginHost* host = plugin.GetHostInterface()) host->TouchAutomation(index, gesture->kind);
        const YHostParameterTable::Parameter* entry = plugin.GetHostTable().GetEntry(index);
        switch (gesture->kind) {
        case YTouchGesture::kBegin:
            plugin.OnParameterTouched(index, entry ? entry->parameter->GetValueNormalized() : 0);
            break;
        case YTouchGesture::kEnd:
            plugin.OnParameterReleased(index);
            break;
        case YTouchGesture::kMenuRequest: {
            constexpr uint8_t held = YTouchGesture::kControl | YTouchGesture::kAlt | YTouchGesture::kShift;
            YPluginHost* host = plugin.GetHostInterface();
            // The host's menu has priority. The plug-in's own opens only if the host opened none,
            // the control did not ask for the host alone and no modifier is held: with Alt, 0x20 &
            // 0x70 is not zero and the plug-in's menu is left out. If neither opens, kind stays a
            // menu request.
            if (host && host->OpenHostParameterMenu(index, *gesture))
                gesture->kind = YTouchGesture::kHandled;
            else if (!gesture->hostOnly && !(gesture->modifiers & held) && plugin.ShowParameterMenu(index))
                gesture->kind = YTouchGesture::kHandled;
            break;
        }
        default:
            break;
        }
    });
}

// The event brings no value, so the edited one is read back from the parameter.
void YPluginAutomation::ApplyEditedValue(int32_t index) {
    const YHostParameterTable::Parameter* entry = plugin.GetHostTable().GetEntry(index);
    if (!entry) return;
    SetParameterByController(index, entry->parameter->GetValueNormalized());
}

void YPluginAutomation::SetParameterByController(int32_t index, double value) {
    // Ramps move only while blocks run; without blocks the value would wait
    // for the next one.
    YPluginRamps& ramps = plugin.Ramps();
    // The distance counts both ways because a block may store its time just after the clock is
    // read here; a plain unsigned difference would then be huge. A block 300 ms ago leads to a
    // ramp, one 2000 ms ago to a direct change.
    const uint32_t sinceBlock = YPluginAutomationDetail::ClockDistance(
        YAudioPluginBase::Now(), plugin.GetTransport().GetLastBlockTime());
    if (sinceBlock < kEditRampWindowMilliseconds) {
        ramps.SetParameterEdited(ramps.GetEditRampLength(), index, value);
        return;
    }
    // A ramp left over from earlier would pull the parameter away from this value once blocks run
    // again.
    ramps.RemoveRamp(index);
    if (YAutomatable* parameter = plugin.GetHostTable().GetParameter(index)) parameter->SetNormalized(value);
}

// --- The plug-in as the client of its undo history ---

int32_t YPluginAutomation::GetUndoEntryCount() const {
    return plugin.GetHostTable().GetTableSize();
}

YAutomatable* YPluginAutomation::GetUndoParameter(int32_t index) const {
    return plugin.GetHostTable().GetParameter(index);
}

// A row outside the table also gives 0, which the caller can't tell from a stored 0.
double YPluginAutomation::GetUndoLastValue(int32_t index) const {
    const YHostParameterTable::Parameter* entry = plugin.GetHostTable().GetEntry(index);
    return entry ? entry->lastValue.load() : 0;
}

// AutomateParameter measures from this value, so a restored value stored here does not count as a
// new change.
void YPluginAutomation::SetUndoLastValue(int32_t index, double value) {
    if (YHostParameterTable::Parameter* entry = plugin.GetHostTable().GetEntry(index))
        entry->lastValue.store(value);
}

// Goes straight to the host, past the undo record in AutomateParameter, so that sending a restored
// value adds no undo step.
void YPluginAutomation::SendUndoAutomation(int32_t index, double value) {
    if (YPluginHost* host = plugin.GetHostInterface()) host->SendAutomation(index, value);
}

void YPluginAutomation::StoreUndoSettings(YXMLStore& store) {
    plugin.Store(store);
}

YLock& YPluginAutomation::GetUndoProcessingLock() {
    return plugin.Locks().GetProcessingLock();
}

YLock& YPluginAutomation::GetUndoRampLock() {
    return plugin.Locks().GetRampLock();
}

void YPluginAutomation::ApplyPendingEditorSize() {
    plugin.ApplyPendingEditorSize();
}

void YPluginAutomation::SetUndoButtonsEnabled(bool undoEnabled, bool redoEnabled) {
    undoButtonEnabled.store(undoEnabled);
    redoButtonEnabled.store(redoEnabled);
}

uint32_t YPluginAutomation::GetUndoClock() const {
    return YAudioPluginBase::Now();
}
