#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "dsp/YWaveshaper.h"
#include "kernels/Waveshaper.h"
#include "kernels/YBiquad.h"
#include "modules/dynamics/SaturatorParameters.h"

// The dynamics engine's input and output saturators (index 0 and 1): the
// waveshaper, harmonics, DC blocker and clipper with their per-channel
// states; the gains around them are the engine's.
// Threads: Prepare on the UI thread in set-up; Process on the audio thread,
// where it never allocates, waits or throws.
class DynamicsSaturators {
public:
    // The last waveshaper mode a saturator runs; a higher one leaves it off.
    static int32_t LastMode() noexcept;

    // Designs the DC blocker both saturators share for the rate and clears
    // their per-channel states for the channel count.
    void Prepare(double rate, int32_t channelCount);
    // Saturator index with parameters p over the channels in place, its
    // dry/wet scaled by dryWet; the caller has checked that it is on, its
    // mode valid and n above 0.
    void Process(int32_t index, SaturatorParameters& p, float* const* channels, int32_t n,
                 int32_t channelCount, double dryWet) noexcept;

private:
    // Per-channel states of one saturator.
    struct Channel {
        YBiquadState dcBlocker;
        // What the waveshaper keeps between blocks.
        WaveshaperChannelState shaper{};
    };

    YBiquad dcBlocker;
    // Each saturator's curve, kept from block to block (audio thread only).
    std::array<YWaveshaper, 2> shapers;
    std::array<std::vector<Channel>, 2> channels;
};
