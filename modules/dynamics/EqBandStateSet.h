#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YLevelFollower.h"
#include "kernels/YBiquad.h"
#include "modules/dynamics/EqBandState.h"

// What one band rebuild makes: the cut cascades, the band states with their
// level followers and gain arrays, and the listen and selection results. The equaliser keeps
// the set the audio thread runs and the set a rebuild fills.
// Threads: filled off the audio thread; after the take-over only the audio
// thread touches it.
class EqBandStateSet {
public:
    // Exchanges the contents of two sets without allocating.
    void Swap(EqBandStateSet& other) noexcept;

    static constexpr int32_t kCascadeSize = 10;

    // The cut cascades: sections in use and whether each runs at all.
    bool highPassOn = false;
    bool lowPassOn = false;
    std::array<YBiquad, kCascadeSize> highPass;
    int32_t highPassCount = 0;
    std::array<YBiquad, kCascadeSize> lowPass;
    int32_t lowPassCount = 0;
    // Every state and follower up to count stays allocated for reuse.
    std::vector<std::unique_ptr<EqBandState>> states;
    int32_t count = 0;
    std::vector<std::unique_ptr<YLevelFollower>> followers;
    // Per state, per channel: the band's current total gain in dB. The
    // audio thread writes the values with StoreGain while a rebuild may read
    // them with CopyGainsTo; sizes change only off the audio thread.
    std::vector<std::vector<double>> bandGains;
    // Audio thread.
    static void StoreGain(double& cell, double gain) noexcept;
    // Any thread; the set must not be swapped meanwhile.
    void CopyGainsTo(std::vector<std::vector<double>>& destination) const;
    // The listened and the selected band state (-1 none).
    int32_t listenedBand = -1;
    int32_t selectedBand = -1;
    bool dryInput = false;
    bool anyDynamic = false;
    // Room for the pointers of every band section, so that the block runs
    // neighbouring static bands of a stereo pair as one cascade.
    std::vector<YBiquad*> runSections;
    std::vector<YBiquadState*> runLeft;
    std::vector<YBiquadState*> runRight;
};
