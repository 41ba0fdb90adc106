/*
 * Turns a waveform position into text: both overrides end in TextOf, one with the stored value,
 * the other with x scaled from 0..1.
 */
#include "parameters/YWaveformMorphValue.h"

#include <algorithm>
#include <cmath>

#include "parameters/YShapeParameter.h"

YWaveformMorphValue::YWaveformMorphValue(const YValueCell<double>& source) : YValue(source, 0, 15, "") {
    inc = 0.01;
    maxinc = 0.1;
}

YString YWaveformMorphValue::GetDisplayText() const {
    return TextOf(GetValue());
}

YString YWaveformMorphValue::NormalizedToDisplayText(double x) const {
    return TextOf(15 * x);
}

YString YWaveformMorphValue::TextOf(double position) {
    // The finite test comes first because std::clamp would pass a NaN through.
    return FormatShapePosition(std::clamp(std::isfinite(position) ? position : 0.0, 0.0, 15.0));
}
