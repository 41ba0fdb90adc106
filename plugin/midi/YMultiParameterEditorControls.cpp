#include "plugin/midi/YMultiParameterEditorControls.h"

#include <cmath>

int32_t YMultiParameterEditorControls::SelectorIndex(bool banks, int32_t bankCount, bool cyclic, double value,
                                                     int32_t itemCount, double quantised) noexcept {
    if (banks) {
        // A bank count below one would divide by zero; a negative value
        // would give a negative remainder.
        if (bankCount < 1 || !std::isfinite(value)) return -1;
        const int64_t span = bankCount - 1 + (cyclic ? 1 : 0);
        const int64_t index = std::llrint(double(span) * value) % bankCount;
        return int32_t(index < 0 ? index + bankCount : index);
    }
    if (itemCount < 1 || !std::isfinite(quantised)) return -1;
    const int64_t index = std::llrint(double(itemCount - 1) * quantised);
    return int32_t(index < 0 ? 0 : index >= itemCount ? itemCount - 1 : index);
}
