#pragma once
#include <cstdint>

#include "parameters/YParameterKinds.h"

// Parameter values that tests and benchmarks set at once: in effect from the
// next block on, with no ramp from the value before.
namespace YSettledParameter {

// A plain value, current and the start of its ramp.
inline void Set(YRangedParameter& p, double plain) {
    p.Member().SetValue(plain);
    p.SyncCurrentValue();
    p.SyncRampStart();
}

// A choice's item by index.
inline void Choose(YChoiceParameter& p, int32_t index) {
    p.SetNormalizedChecked((index + 0.5) / p.GetStepCount());
}

} // namespace YSettledParameter
