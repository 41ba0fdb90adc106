/*
 * Finds the largest sample and the mean square over the samples of all channels together, and
 * turns both into decibels with one power formula and one lower limit.
 */
#include "LevelFigures.h"

#include <algorithm>
#include <cmath>

namespace {

double PowerToDecibels(double power) {
    return power > 0.0 ? std::max(10.0 * std::log10(power), LevelFigures::silenceDecibels)
                       : LevelFigures::silenceDecibels;
}

} // namespace

LevelFigures MeasureLevels(const AudioBuffer& audio) {
    double peak = 0.0, sumOfSquares = 0.0;
    size_t count = 0;
    for (const auto& channel : audio.channels) {
        for (float sample : channel) {
            const double value = sample;
            peak = std::max(peak, std::fabs(value));
            sumOfSquares += value * value;
        }
        count += channel.size();
    }
    LevelFigures figures;
    // The peak is squared to fit the power formula: 0.5 gives 0.25, about -6.02 dB.
    figures.peakDecibels = PowerToDecibels(peak * peak);
    figures.rmsDecibels =
        count ? PowerToDecibels(sumOfSquares / static_cast<double>(count)) : LevelFigures::silenceDecibels;
    return figures;
}
