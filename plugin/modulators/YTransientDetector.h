#pragma once
#include <cstdint>

#include "dsp/YRMSWindow.h"

// Finds rises (and falls) of a level signal: the ratio of the running mean of
// a short RMS contour to its value one sample earlier, scaled by the
// sensitivity and capped by the ceiling, gives 0..1 per sample. Used by a
// modulator's follower to blend transients into its level.
// Threads: Setup on the set-up path (sizes the windows); Process and
// ProcessAttack on the audio thread, where they never allocate or throw.
class YTransientDetector {
public:
    // The window time every set-up uses, in seconds.
    static constexpr double kWindowTime = 0.05;

    // Sizes and clears both windows for the rate, with the window time the
    // modulators use or another one (seconds; the input window is never
    // shorter than 0.01 s).
    void Setup(double rate, double time = kWindowTime);
    // Clears both windows.
    void Reset() noexcept;
    // Rises and falls. With enhanced the output is multiplied by the input.
    // source and destination may be the same block. Values that are not
    // finite or beyond 1e10 count as 0 and 1e10.
    void Process(const float* source, float* destination, int32_t n, bool enhanced) noexcept;
    // Rises only; a falling or flat contour gives 0.
    void ProcessAttack(const float* source, float* destination, int32_t n, bool enhanced) noexcept;

    double GetSensitivity() const noexcept { return sensitivity; }
    double GetCeiling() const noexcept { return ceiling; }
    int32_t GetInputWindowLength() const noexcept { return input.GetLength(); }
    int32_t GetContourWindowLength() const noexcept { return contour.GetLength(); }

private:
    template <bool AttackOnly>
    void Run(const float* source, float* destination, int32_t n, bool enhanced) noexcept;

    double windowTime = 0.01;
    double sampleRate = 0;
    double sensitivity = 1;
    double ceiling = 1;
    // Sums the input.
    YRMSWindow input;
    // Sums the square roots of the input window's means.
    YRMSWindow contour;
    double previousSum = 0;
};
