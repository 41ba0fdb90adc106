#include "gui/core/YExecuteOnChange.h"

#include "core/YException.h"
#include "gui/core/YControl.h"

void ExecuteOnChange(YControl& control) noexcept {
    GuardBorder("ExecuteOnChange", [&] {
        YControlRecord record;
        record.control = &control;
        control.controlEvents[YControl::kChangeEvent].ExecuteImmediately(record);
    });
}
