#include "LevelFigures.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double windowSeconds = 0.010;
constexpr double quietInputDecibels = -70.0;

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
    figures.peakDecibels = PowerToDecibels(peak * peak);
    figures.rmsDecibels =
        count ? PowerToDecibels(sumOfSquares / static_cast<double>(count)) : LevelFigures::silenceDecibels;
    return figures;
}

double LargestGainReduction(const AudioBuffer& input, const AudioBuffer& output) {
    const size_t channels = std::min(input.channels.size(), output.channels.size());
    const size_t frames = std::min(input.FrameCount(), output.FrameCount());
    const size_t window = std::max<size_t>(1, static_cast<size_t>(windowSeconds * input.sampleRate));
    const double quietPower = std::pow(10.0, quietInputDecibels / 10.0);
    double largest = 0.0;
    if (channels == 0) return largest;
    for (size_t start = 0; start + window <= frames; start += window) {
        double inputPower = 0.0, outputPower = 0.0;
        for (size_t c = 0; c < channels; ++c)
            for (size_t i = start; i < start + window; ++i) {
                inputPower += static_cast<double>(input.channels[c][i]) * input.channels[c][i];
                outputPower += static_cast<double>(output.channels[c][i]) * output.channels[c][i];
            }
        inputPower /= static_cast<double>(window * channels);
        outputPower /= static_cast<double>(window * channels);
        if (inputPower < quietPower) continue;
        largest = std::max(largest, PowerToDecibels(inputPower) - PowerToDecibels(outputPower));
    }
    return largest;
}
