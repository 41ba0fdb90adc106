#include "plugin/midi/YMultiParameterMotion.h"

void YMultiParameterMotion::ClearTransition() noexcept {
    switching = false;
    switchPhase = switchDirection = lastTriggerValue = 0;
}

void YMultiParameterMotion::Settle(double value) noexcept {
    appliedValue = value;
    switching = false;
    switchPhase = appliedValue >= 0.5 ? 1 : 0;
}
