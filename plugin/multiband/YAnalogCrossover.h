#pragma once
#include <cstdint>

#include "kernels/VecCrossoverLanes.h"
#include "plugin/multiband/YBiquadChain.h"
#include "plugin/multiband/YCrossoverState.h"

// The analog (IIR) crossover of a multiband plug-in: per edge a high-pass, a
// low-pass and an all-pass chain. Slopes 0 and 1 split with first-order
// chains without phase compensation; slopes 2 to 7 give Linkwitz-Riley bands
// (order 2, then 4 to 20 by running Butterworth chains twice) whose sum is
// an all-pass of the input.
// Threads: Design on the set-up path (it allocates when the band count
// grows); the process operations on the audio thread, one channel state per
// channel, without allocating as long as the state's scratch holds the block
// and the state is laid out for the band count. A channel whose output turns
// non-finite is silenced, its states cleared.
class YAnalogCrossover {
public:
    // Slope indices: 0 "6dB/oct A" to 7 "120dB/oct".
    static constexpr int32_t kSlopeCount = 8;

    // Designs bandCount - 1 edges at the frequencies in Hz.
    void Design(int32_t bandCount, const double* edges, double sampleRate, int32_t slope);
    // Band b of the input into output (the same array allowed), slopes 2 to
    // 7 only, with its own sections only (no all-pass prefix): the FIR design
    // takes its impulse responses from here.
    void FilterBand(YCrossoverState& state, int32_t band, const float* input, float* output,
                    int32_t count) noexcept;
    // Band w of one channel from source into destination (different arrays).
    // The bands of a channel run once per block in ascending order, since
    // the upper bands continue from the state's scratch.
    void ProcessBand(YCrossoverState& state, int32_t band, const float* source, float* destination,
                     int32_t count) noexcept;
    // ProcessBand on two channels with their own states in one pass of the
    // filters, equal to it within float rounding; left and right never share
    // a state, a scratch or an array.
    void ProcessBandPair(YCrossoverState& left, YCrossoverState& right, int32_t band, const float* leftSource,
                         const float* rightSource, float* leftDestination, float* rightDestination,
                         int32_t count) noexcept;
    // Every band of a pair at once, bands[b] taking band b's left and right
    // channel (2 bandCount arrays), equal to ProcessBandPair on each band in
    // ascending order within float rounding. Only for up to four Linkwitz-Riley bands on finite
    // input and memories, where the filters run side by side; false, with
    // no state changed, where that does not hold or a filter value passes the
    // clamp limit (ProcessBandPair then serves).
    bool ProcessBandsPair(YCrossoverState& left, YCrossoverState& right, const float* leftSource,
                          const float* rightSource, float* const* bands, int32_t count) noexcept;
    // The pair's band filters (ProcessBandsPair's, up to four
    // Linkwitz-Riley bands) into lane layout: the coefficients of this
    // design and the memories of the two states. False, with lanes untouched,
    // where that layout does not hold them.
    bool LoadLanes(YCrossoverState& left, YCrossoverState& right, YCrossoverLanes& lanes) noexcept;
    // The lanes' memories back into the two states' records, for a design
    // that LoadLanes took.
    void StoreLanes(YCrossoverState& left, YCrossoverState& right, const YCrossoverLanes& lanes) noexcept;
    // The all-pass chains of every edge (the phase of the band sum), for a
    // bypassed channel; row 0 or 1 picks states that band extraction never uses.
    void ProcessAllpass(YCrossoverState& state, int32_t row, const float* source, float* destination,
                        int32_t count) noexcept;

    int32_t BandCount() const noexcept { return bandCount; }
    int32_t Slope() const noexcept { return slope; }

    int32_t bandCount = 0;
    YBiquadChainList highPass;
    YBiquadChainList lowPass;
    YBiquadChainList allPass;
    int32_t slope = 0;
};
