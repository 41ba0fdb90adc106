/*
 * Maps a marker's value, log10 of a frequency, linearly to 0..1 and back, clamped at both ends:
 * 1000 Hz (3) lands at about 0.566.
 */
#include "gui/graph/YFrequencyMarkerGraph.h"

#include <algorithm>
#include <cmath>

#include "core/YValueText.h"

double YFrequencyMarkerGraph::ValueToAxis(double v) const {
    return std::clamp(v / 3 - 0.4336766652213271, 0.0, 1.0);
}

double YFrequencyMarkerGraph::AxisToValue(double a) const {
    return std::clamp(3 * a + kMinFrequencyLog, kMinFrequencyLog, kMaxFrequencyLog);
}

YString YFrequencyMarkerGraph::GetValueText(double v) const {
    return FormatFrequency(std::pow(10.0, v));
}
