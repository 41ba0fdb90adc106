/*
 * Answers layout numbers from a fixed table, with 0 for indices outside 0..4.
 */
#include "dsp/YMeterGraphBase.h"

int32_t YLevelMeterHost::DefaultLayoutNumber(int32_t i) noexcept {
    static constexpr int32_t kDefaults[5] = {1, 0, 40, 80, 30};
    return i >= 0 && i < 5 ? kDefaults[i] : 0;
}

int32_t YLevelMeterHost::GetLayoutNumber(int32_t i) const {
    return DefaultLayoutNumber(i);
}
