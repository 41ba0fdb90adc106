#pragma once
#include "AudioFile.h"

// Peak and RMS over all channels, in dBFS (a silent signal reads
// silenceDecibels rather than minus infinity).
struct LevelFigures {
    static constexpr double silenceDecibels = -200.0;
    double peakDecibels = silenceDecibels;
    double rmsDecibels = silenceDecibels;
};

LevelFigures MeasureLevels(const AudioBuffer& audio);

// The largest gain reduction in dB between an input and its output aligned
// to it: the largest drop in level over 10 ms windows in which the input is
// above -70 dBFS; 0 when the output is nowhere quieter than the input.
// Frames beyond the shorter signal and channels beyond the fewer are ignored.
double LargestGainReduction(const AudioBuffer& input, const AudioBuffer& output);
