#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>

// Where a multiparameter's movement stands: the value it applied last,
// which a Normal or Banks glide moves towards the Value parameter at Speed,
// and the phase of a Switch or Trigger transition (0 off, 1 on).
// The per-block steps are inline: they run for every multiparameter in
// every block.
// Threads: moved on the audio thread per block (a transition under the
// multiparameter's item lock); applied, settled and set on the UI thread in
// set-up, loads, edits and the GUI tick's value changes, while blocks run.
// Every number is atomic, and a glide step that meets a value the UI thread
// wrote meanwhile steps from that value instead of writing over it.
class YMultiParameterMotion {
public:
    // No transition, the phase and the trigger edge at 0.
    void ClearTransition() noexcept;
    // At rest at value: nothing to glide, no transition, the phase at the
    // end nearer to value.
    void Settle(double value) noexcept;

    double GetAppliedValue() const noexcept { return appliedValue.load(std::memory_order_acquire); }
    void SetAppliedValue(double v) noexcept { appliedValue.store(v, std::memory_order_release); }
    // Moves the applied value towards v by at most step. Lock-free.
    void StepGlide(double v, double step) noexcept {
        double applied = appliedValue.load(std::memory_order_acquire);
        while (!appliedValue.compare_exchange_weak(applied,
                                                   applied + std::max(-step, std::min(step, v - applied)),
                                                   std::memory_order_acq_rel, std::memory_order_acquire)) {
        }
    }

    bool IsSwitching() const noexcept { return switching.load(std::memory_order_acquire); }
    double GetSwitchPhase() const noexcept { return switchPhase.load(std::memory_order_acquire); }
    void SetSwitchPhase(double phase) noexcept { switchPhase.store(phase, std::memory_order_release); }
    // Starts a transition towards on (else off) when the value v crossed
    // 0.5 against the way the phase goes or rests; true when it started.
    bool StartSwitchIfCrossed(double v, bool on) noexcept {
        const bool upper = IsSwitching() ? Direction() > 0 : GetSwitchPhase() >= 0.5;
        if ((v < 0.5) != upper) return false;
        StartSwitch(on);
        return true;
    }
    // Starts a transition towards on (else off) whatever the phase.
    void StartSwitch(bool on) noexcept {
        switchDirection.store(on ? 1 : -1, std::memory_order_relaxed);
        switching.store(true, std::memory_order_release);
    }
    // Moves the transition by samples of duration samples; at an end it
    // stops, except that a trigger turns back from on: then true (the
    // caller sets the Value parameter back to 0).
    bool StepSwitch(int32_t samples, double duration, bool trigger) noexcept {
        double phase = GetSwitchPhase() + samples * Direction() / duration;
        bool turned = false;
        if (phase < 0) {
            phase = 0;
            switching.store(false, std::memory_order_release);
        } else if (phase > 1) {
            phase = 1;
            if (trigger) {
                switchDirection.store(-Direction(), std::memory_order_relaxed);
                turned = true;
            } else {
                switching.store(false, std::memory_order_release);
            }
        }
        SetSwitchPhase(phase);
        return turned;
    }
    // Remembers x; true when it rose through 0.5 since the last call (a
    // random trigger fires once per rising edge).
    bool TakeRisingEdge(double x) noexcept {
        const double old = lastTriggerValue.exchange(x, std::memory_order_acq_rel);
        return !(old > 0.5 || x <= 0.5);
    }
    void SetTriggerEdge(double x) noexcept { lastTriggerValue.store(x, std::memory_order_release); }

private:
    double Direction() const noexcept { return switchDirection.load(std::memory_order_relaxed); }

    std::atomic<double> appliedValue{0.5};
    std::atomic<bool> switching{false};
    std::atomic<double> switchPhase{0};
    std::atomic<double> switchDirection{0};
    std::atomic<double> lastTriggerValue{0};
};
