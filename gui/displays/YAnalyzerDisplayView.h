#pragma once
#include <cstdint>

class YSmoothingBank;

// The display settings an analyzer graph reads, as pointers into the
// analyzer's settings (any may be null: the step it drives is then off).
// The chain below turns a 1024-point linear spectrum (20 Hz .. 20 kHz on a
// logarithmic axis) into what a graph draws.
// Threads: the GUI thread, under the analyzer's owner lock.
class YAnalyzerDisplayView {
public:
    static constexpr int32_t kPoints = 1024;
    static constexpr int32_t kMaxBars = kPoints;

    virtual ~YAnalyzerDisplayView() = default;
    // The pointed values; 0 (false) without a pointer, and 0 for a value
    // that is not finite.
    virtual double GetSlope() const noexcept;
    virtual double GetGain() const noexcept;
    virtual double GetDeharmonize() const noexcept;
    virtual bool GetNormalize() const noexcept;

    // Slope tilt (dB per octave, 0 dB at 20 Hz), gain, smoothing and bars,
    // over kPoints values in place.
    void ApplyDisplayChain(float* spectrum) const;
    // The explicit bar count (held to 1 .. kMaxBars), else 30 for view type 1,
    // 10 for type 2, else 0: a continuous curve.
    int32_t GetBarCount() const noexcept;

    const double* slope = nullptr;
    const double* gain = nullptr;
    const double* deharmonize = nullptr;
    YSmoothingBank* smoothingBank = nullptr;
    const int32_t* bandCount = nullptr;
    const int32_t* viewType = nullptr;
    const bool* maximizedSmoothing = nullptr;
    const bool* normalize = nullptr;
    const bool* normalizeAbove0 = nullptr;
    const float* peakMax = nullptr;
    const bool* usePeakMax = nullptr;
};

// Each point to 20 log10(max(s, 1e-10)): silence, negative and NaN values
// give -200 dB, +inf stays +inf.
void ConvertToDecibels(float* spectrum, int32_t count);
// Every point of a bar to the bar's maximum: bar b covers
// [kPoints b / count, kPoints (b + 1) / count).
void ApplyBars(float* spectrum, int32_t count) noexcept;
// The largest finite value, 0 when there is none.
float FiniteMaximum(const float* values, int32_t count) noexcept;

// The bin samplers over a 1024-point level array at x in 0..1 (i =
// clamp(int(x 1023), 0, 1022)): linear between i and i + 1, the larger of
// the two, or the maximum over i - halfWidth .. i + halfWidth.
double SampleSpectrumLinear(const float* bins, double x, int32_t halfWidth) noexcept;
double SampleSpectrumPair(const float* bins, double x, int32_t halfWidth) noexcept;
double SampleSpectrumSpan(const float* bins, double x, int32_t halfWidth) noexcept;
