#pragma once
#include <cstdint>

#include "core/YString.h"
#include "runtime/YEvent.h"

struct YXMLStore;

// The tuner's settings: the single-note detector's mode, range and
// averaging, the pitch standard, the eight string notes and the thresholds
// of the string analysis, and the two views' switches. One record belongs to
// each tuner display; its tracker, its string analyser and its settings
// window share it, and the "TunerSettings" presets hold exactly what Store
// writes. Reading clamps every value into the range the analysis works in.
// Threads: the GUI thread only. The analysis on the audio thread never reads
// the record: the tracker and the analyser take its values over when they
// are applied (YTunerPitchTracker::ApplySettings, YPolyTunerAnalyzer).
class YPitchDetectionSettings : public YEventReceiver {
public:
    static constexpr int32_t kStringCount = 8;
    static constexpr int32_t kModeCount = 3;
    static constexpr int32_t kDefaultNotes[kStringCount] = {-1, 40, 45, 50, 55, 59, 64, -1};
    static constexpr const char* kModeNames[kModeCount] = {"Robust", "Spectrum", "Loudest frequency"};

    YPitchDetectionSettings() = default;

    // Writes the fields that differ from their defaults (the mode always,
    // "HighAccuracy" only when on) or reads them back; nothing is thrown.
    void Store(YXMLStore& store);
    // The mode's index for a keyword (any case), or -1.
    static int32_t FindMode(const YString& text);

    double BaseFrequency = 440.0;
    bool HighAccuracy = true;
    double MinFrequency = 20.0;
    double MaxFrequency = 1000.0;
    double Stabilization = 0.1;
    int32_t PitchDetectionMode = 0;
    int32_t Note[kStringCount] = {-1, 40, 45, 50, 55, 59, 64, -1};
    double LevelThreshold = 0.0316227766016838;
    double MinAverageLevel = 0.01;
    int32_t HarmonicCount = 4;
    double MaxHarmonicDeviation = 0.05;
    bool TunerEnabled = true;
    bool PolyTunerEnabled = true;
};
