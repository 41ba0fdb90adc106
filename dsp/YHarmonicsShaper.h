#pragma once
#include <array>
#include <cstdint>

// Adds chosen amounts of the 2nd to 5th harmonics to a signal through the
// Chebyshev polynomials of the driven signal clipped to full scale: a
// full-scale sine through T(k) comes out as its pure k-th harmonic. Every
// added term is zero at zero input, so silence stays silent and free of DC.
// Samples that are not finite count as silence.
// Threads: the audio thread of the saturation stage that owns it; Process
// works through a block in stack chunks of at most kChunk samples, so any
// block length costs the same bounded stack, and never allocates or throws.
class YHarmonicsShaper {
public:
    static constexpr int32_t kChunk = 1024;
    // Levels of this magnitude or less count as off.
    static constexpr double kActiveLevel = 1e-8;

    // Replaces the n samples of the block by the shaped signal.
    void Process(float* block, int32_t n) const noexcept;

    // Linear gain before shaping.
    double drive = 1.0;
    // Linear levels of the fundamental (index 0) and the 2nd to 5th harmonics.
    std::array<double, 5> harmonicLevels{1.0, 0.0, 0.0, 0.0, 0.0};

private:
    void ProcessChunk(float* block, int32_t n, int32_t highestOrder) const noexcept;
};
