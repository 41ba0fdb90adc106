#pragma once
#include <algorithm>
#include <cstdint>

// Where a multiparameter's movement stands: the value it applied last,
// which a Normal or Banks glide moves towards the Value parameter at Speed,
// and the phase of a Switch or Trigger transition (0 off, 1 on).
// The per-block steps are inline: they run for every multiparameter in
// every block.
// Threads: moved on the audio thread per block (a transition under the
// multiparameter's item lock); settled on the UI thread in set-up, loads
// and edits.
class YMultiParameterMotion {
public:
    // No transition, the phase and the trigger edge at 0.
    void ClearTransition() noexcept;
    // At rest at value: nothing to glide, no transition, the phase at the
    // end nearer to value.
    void Settle(double value) noexcept;

    double GetAppliedValue() const noexcept { return appliedValue; }
    void SetAppliedValue(double v) noexcept { appliedValue = v; }
    // Moves the applied value towards v by at most step.
    void StepGlide(double v, double step) noexcept {
        appliedValue += std::max(-step, std::min(step, v - appliedValue));
    }

    bool IsSwitching() const noexcept { return switching; }
    double GetSwitchPhase() const noexcept { return switchPhase; }
    void SetSwitchPhase(double phase) noexcept { switchPhase = phase; }
    // Starts a transition towards on (else off) when the value v crossed
    // 0.5 against the way the phase goes or rests; true when it started.
    bool StartSwitchIfCrossed(double v, bool on) noexcept {
        const bool upper = switching ? switchDirection > 0 : switchPhase >= 0.5;
        if ((v < 0.5) != upper) return false;
        switching = true;
        switchDirection = on ? 1 : -1;
        return true;
    }
    // Starts a transition towards on (else off) whatever the phase.
    void StartSwitch(bool on) noexcept {
        switching = true;
        switchDirection = on ? 1 : -1;
    }
    // Moves the transition by samples of duration samples; at an end it
    // stops, except that a trigger turns back from on: then true (the
    // caller sets the Value parameter back to 0).
    bool StepSwitch(int32_t samples, double duration, bool trigger) noexcept {
        switchPhase += samples * switchDirection / duration;
        if (switchPhase < 0) {
            switchPhase = 0;
            switching = false;
        } else if (switchPhase > 1) {
            switchPhase = 1;
            if (trigger) {
                switchDirection = -switchDirection;
                return true;
            }
            switching = false;
        }
        return false;
    }
    // Remembers x; true when it rose through 0.5 since the last call (a
    // random trigger fires once per rising edge).
    bool TakeRisingEdge(double x) noexcept {
        const double old = lastTriggerValue;
        lastTriggerValue = x;
        return !(old > 0.5 || x <= 0.5);
    }
    void SetTriggerEdge(double x) noexcept { lastTriggerValue = x; }

private:
    double appliedValue = 0.5;
    bool switching = false;
    double switchPhase = 0;
    double switchDirection = 0;
    double lastTriggerValue = 0;
};
