#pragma once
#include <cstdint>
#include <vector>

// Splits a stereo pair into bands by position: "Panorama" weighs left by A_k
// and right by B_k; "Mid/Side" gives band k the mid A_k (L + R) and the side
// B_k (L - R). The weights of each kind sum to 1 (panorama) or 0.5 (mid/side),
// so the bands sum to the input. New weights ramp over one block.
// Threads: SetBands on the set-up path, or on the audio thread when the band
// count is unchanged (it then allocates nothing); ProcessBand on the audio thread.
class YStereoSplitter {
public:
    // Sizes the weight arrays (Reserve first to keep the audio thread free of allocation).
    void Reserve(int32_t bands);
    // n bands with n - 1 positions x from 0 to 1; the same n ramps to the new weights.
    void SetBands(int32_t n, const double* positions, bool midSide);
    // Forgets the band count and the pending ramps, so the next SetBands takes effect at once.
    void Reset() noexcept;
    // Band k of the pair (in place allowed).
    void ProcessBand(int32_t band, const float* leftIn, const float* rightIn, float* leftOut, float* rightOut,
                     int32_t count) noexcept;

    int32_t bandCount = 0;
    bool midSide = false;
    std::vector<uint8_t> changed;
    std::vector<double> weightsA;
    std::vector<double> weightsB;
    std::vector<double> previousA;
    std::vector<double> previousB;
};
