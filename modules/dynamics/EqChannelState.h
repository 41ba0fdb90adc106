#pragma once
#include <array>
#include <memory>
#include <vector>

#include "kernels/YBiquad.h"
#include "modules/dynamics/EqDetectorState.h"
#include "modules/dynamics/EqSectionStateList.h"

// Processing state of one audio channel of the equaliser: per band state its
// section states and detection state, the cut cascades' states and the
// side-chain band-pass states (shared by every band of the channel).
// Threads: sized when band states are built or at Prepare, never on the audio
// thread; the audio thread runs on it.
class EqChannelState {
public:
    static constexpr int32_t kCascadeSize = 10;

    // Section states per band state (filter f of state b at [b] when the state
    // has one filter per channel, else the shared filter 0).
    std::vector<EqSectionStateList> bandSections;
    std::array<YBiquadState, kCascadeSize> highPass{};
    std::array<YBiquadState, kCascadeSize> lowPass{};
    std::vector<std::unique_ptr<EqDetectorState>> detectors;
    YBiquadState sideChainHighPass{};
    YBiquadState sideChainLowPass{};
    // This block's detector signal of the channel (valid during one block).
    float* detectorBuffer = nullptr;
};
