#include "parameters/YWaveformMorphValue.h"

#include <algorithm>
#include <cmath>

#include "parameters/YShapeParameter.h"

YWaveformMorphValue::YWaveformMorphValue(const YValueCell<double>& source) : YValue(source, 0, 15, "") {
    inc = 0.01;
    maxinc = 0.1;
}

YString YWaveformMorphValue::GetDisplayText() const {
    return FormatShapePosition(GetValue());
}

YString YWaveformMorphValue::NormalizedToDisplayText(double x) const {
    return FormatShapePosition(15 * std::clamp(std::isfinite(x) ? x : 0.0, 0.0, 1.0));
}
