/*
 * Runs a control's change event synchronously inside GuardBorder, so that a handler's exception
 * does not leave this noexcept function.
 */
#include "gui/core/YExecuteOnChange.h"

#include "core/YException.h"
#include "gui/core/YControl.h"

void ExecuteOnChange(YControl& control) noexcept {
    GuardBorder("ExecuteOnChange", [&] {
        YControlRecord record{nullptr, &control, nullptr};
        control.controlEvents[YControl::kChangeEvent].ExecuteImmediately(record, "ExecuteOnChange");
    });
}
