#pragma once
#include <cstdint>
#include <vector>

#include "dsp/YFFT.h"
#include "dsp/YFloatArray.h"
#include "dsp/YFrameProcessor.h"

// Estimates the fundamental of a monophonic signal frame by frame from a
// phase-vocoder frequency per bin, an autocorrelation period and a harmonic
// spectral search; a candidate becomes the pitch once it has held for
// averagingHops frames, optionally slew-limited on a log-frequency scale.
// Owners write the settings fields and call the matching update.
// Threads: Setup and the updates on the set-up path; the per-frame steps on
// the owner's audio (or analysing) thread, without allocating or locking.
class YPitchDetector {
public:
    enum Mode : int32_t { kRobust = 0, kSpectrum = 1, kLoudestFrequency = 2 };

    // Sizes the arrays and the autocorrelation FFT for frame size n; returns n.
    int32_t Setup(double newOverlap, double rate, int32_t n);
    void UpdateAveraging() noexcept;
    void UpdateSmoothing() noexcept;
    void SetFrequencyRange() noexcept;

    // The time-domain period of a raw frame from its autocorrelation; sets
    // binEstimate. Returns the lag, or -1 for a silent frame.
    int32_t Autocorrelate(int32_t n, const float* frame) noexcept;
    // Phase-vocoder frequencies of bins first .. end - 1, and all magnitudes.
    void AnalyzeSpectrum(const float* spectrum, int32_t first, int32_t end) noexcept;
    int32_t RefineTimeDomainBin(int32_t lo, int32_t hi) noexcept;
    int32_t PickSpectralPeak() noexcept;
    void AcceptPitch(int32_t bin) noexcept;
    void UpdatePitch() noexcept;

    int32_t frameSize = 0;
    double overlap = 0.875;
    double overlapFraction = 0.0;
    double hopFraction = 0.0;
    int32_t overlapSamples = 0;
    double sampleRate = 0.0;
    int32_t minBin = 0;
    int32_t maxBin = 0;
    double phaseAdvance = 0.0;
    double binWidth = 0.0;
    double binsPerHertz = 0.0;
    int32_t binEstimate = 0;
    YFFT timeFFT;
    bool timeDomainValid = false;
    YFloatArray magnitudes;
    YFloatArray phases;
    YFloatArray scratch;
    std::vector<double> binFrequencies;
    std::vector<double> previousPhases;
    float maxMagnitude = 0.0f;
    double candidate = 0.0;
    double averagingTime = 0.0;
    int32_t averagingHops = 0;
    int32_t countdown = 0;
    double stabilization = 1.0;
    double maxLogChange = 0.0;
    bool smoothing = false;
    int32_t mode = kRobust;
    double threshold = -1.0;
    double minFrequency = 20.0;
    double maxFrequency = 1000.0;
    int32_t acceptedBin = -1;
    double pitch = -1.0;
    int32_t harmonicCount = 0;

private:
    // Climbs from bin i to a local magnitude peak within lo .. b.
    int32_t Climb(int32_t i, int32_t lo, int32_t b) const noexcept;

    // The autocorrelation's zero-padded frame: the next power of two of 2N.
    YFloatArray correlation;
    // The harmonic frequencies of AcceptPitch's median.
    std::vector<double> harmonics;
};

// A frame processor that runs a pitch detector on every frame: the raw frame
// for the time-domain period, the windowed spectrum for the rest.
// Threads: as YFrameProcessor.
class YPitchTracker : public YFrameProcessor {
public:
    // Prepares the framing and sets up the detector for its frame size and
    // overlap at the given rate.
    void Setup(double rate);

    YPitchDetector detector;

protected:
    void OnFrame(int32_t n, const float* frame) noexcept override;
    void OnSpectrum(int32_t n, const float* spectrum) noexcept override;
};
