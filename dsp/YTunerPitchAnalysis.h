#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "core/YString.h"
#include "dsp/YFrameProcessor.h"
#include "dsp/YPitchDetectionSettings.h"
#include "dsp/YPitchDetector.h"
#include "runtime/YLock.h"

// The two analyses behind a tuner display: the single note that sounds and
// the tuning of up to eight strings with fixed target notes. Both read their
// settings record on the GUI thread only; what the audio thread uses is
// handed over in relaxed atomics (the string analysis) or under the
// tracker's lock, so no value is shared without one.

// The peaks of x: the positions k in 2 .. n - 3 above both neighbours on each
// side, in ascending order, at most maxCount. With valleys, also the lowest
// position between neighbouring peaks (valleys[0] = 1, valleys[count] = n).
int32_t FindSpectrumPeaks(const float* x, int32_t n, int32_t* peaks, int32_t* valleys,
                          int32_t maxCount) noexcept;

// The single-note tracker: a pitch tracker with the tuner's parameters,
// 4096 (high accuracy) or 16384 samples at 48 kHz.
// Threads: SetSampleRate, ApplySettings and GetCurrentNote on the GUI or
// set-up thread (they wait for Lock); TryProcess on the audio thread, which
// only tries it.
class YTunerPitchTracker : public YPitchTracker {
public:
    YTunerPitchTracker();

    // Sizes the frame for the rate; a rate below 1 changes nothing.
    void SetSampleRate(double rate);
    // Takes the detector's range, averaging, mode and frame length from the
    // settings (a changed accuracy sets the frame up again at the last rate).
    void ApplySettings();
    // The detected frequency; with one, the deviation from the nearest note
    // in semitones (-0.5 .. 0.5) and its name with the octave ("A4").
    bool GetCurrentNote(double& frequency, double& deviation, YString& text);
    // Feeds a block unless the lock is held elsewhere; false then.
    bool TryProcess(const float* samples, int32_t n) noexcept;

    YCriticalSection Lock;
    YPitchDetectionSettings OwnSettings;
    YPitchDetectionSettings* Settings = &OwnSettings;

private:
    double rate = 0.0;
    bool highAccuracy = true;
};

// The string analysis: per frame (16384 samples at 48 kHz, hop N / 8) the
// spectral peaks, then for each string the series of harmonics that fits its
// target best; strings earlier in the list claim peaks first.
// Threads: SetSampleRate on the set-up path under the caller's registry
// lock; UpdateFrequencyFactors and ApplySettings on the GUI thread; frames on
// the audio thread; IsDetected and GetShownDeviation from any thread.
class YPolyTunerAnalyzer : public YFrameProcessor {
public:
    static constexpr int32_t kStringCount = YPitchDetectionSettings::kStringCount;
    static constexpr int32_t kMaxPeaks = 256;
    static constexpr int32_t kMaxHarmonics = 8;

    YPolyTunerAnalyzer();

    void SetSampleRate(double rate);
    // Each string's target from the pitch standard and its note; -1 for a
    // string left out.
    void UpdateFrequencyFactors();
    // The targets and the thresholds of the analysis, from the settings.
    void ApplySettings();

    bool IsDetected(int32_t s) const noexcept { return detected[s].load(std::memory_order_relaxed); }
    // Semitones; a new value shows once two frames agree within 0.1.
    double GetShownDeviation(int32_t s) const noexcept {
        return shownDeviation[s].load(std::memory_order_relaxed);
    }
    double GetTargetFrequency(int32_t s) const noexcept {
        return targetFrequency[s].load(std::memory_order_relaxed);
    }

    double SampleRate = 0.0;
    YPitchDetector Detector;
    YPitchDetectionSettings OwnSettings;
    YPitchDetectionSettings* Settings = &OwnSettings;

protected:
    void OnSpectrum(int32_t n, const float* spectrum) noexcept override;

private:
    struct PeakEntry {
        double Frequency;
        double Level;
        bool Used;
    };
    void AnalyzeFrame(const float* spectrum) noexcept;
    void ClearDetected() noexcept;
    // The sum of relative harmonic deviations of candidate j as harmonic r,
    // or a negative value when it is not accepted.
    double Evaluate(int32_t j, int32_t r, int32_t h, double best, int32_t* chosen) const noexcept;

    std::atomic<double> targetFrequency[kStringCount];
    std::atomic<double> shownDeviation[kStringCount];
    std::atomic<bool> detected[kStringCount];
    double lastDeviation[kStringCount] = {};
    std::atomic<double> levelThreshold;
    std::atomic<double> minAverageLevel;
    std::atomic<double> maxHarmonicDeviation;
    std::atomic<int32_t> harmonicCount;
    std::vector<int32_t> PeakBins;
    PeakEntry peaks[kMaxPeaks];
    int32_t peakCount = 0;
};
