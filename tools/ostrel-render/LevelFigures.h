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
