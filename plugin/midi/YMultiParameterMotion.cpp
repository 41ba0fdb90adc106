/*
 * Both methods stop a transition and rest the phase at an end; ClearTransition leaves the applied
 * value alone, Settle the trigger edge.
 */
#include "plugin/midi/YMultiParameterMotion.h"

void YMultiParameterMotion::ClearTransition() noexcept {
    switching.store(false, std::memory_order_release);
    switchPhase.store(0, std::memory_order_release);
    switchDirection.store(0, std::memory_order_relaxed);
    lastTriggerValue.store(0, std::memory_order_release);
}

void YMultiParameterMotion::Settle(double value) noexcept {
    appliedValue.store(value, std::memory_order_release);
    switching.store(false, std::memory_order_release);
    // 0.5 itself counts as on.
    switchPhase.store(value >= 0.5 ? 1 : 0, std::memory_order_release);
}
