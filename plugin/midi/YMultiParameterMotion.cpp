#include "plugin/midi/YMultiParameterMotion.h"

#include <algorithm>

void YMultiParameterMotion::ClearTransition() noexcept {
    switching = false;
    switchPhase = switchDirection = lastTriggerValue = 0;
}

void YMultiParameterMotion::Settle(double value) noexcept {
    appliedValue = value;
    switching = false;
    switchPhase = appliedValue >= 0.5 ? 1 : 0;
}

void YMultiParameterMotion::StepGlide(double v, double step) noexcept {
    appliedValue += std::max(-step, std::min(step, v - appliedValue));
}

bool YMultiParameterMotion::StartSwitchIfCrossed(double v, bool on) noexcept {
    const bool upper = switching ? switchDirection > 0 : switchPhase >= 0.5;
    if ((v < 0.5) != upper) return false;
    switching = true;
    switchDirection = on ? 1 : -1;
    return true;
}

bool YMultiParameterMotion::StepSwitch(int32_t samples, double duration, bool trigger) noexcept {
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

bool YMultiParameterMotion::TakeRisingEdge(double x) noexcept {
    const double old = lastTriggerValue;
    lastTriggerValue = x;
    return !(old > 0.5 || x <= 0.5);
}
