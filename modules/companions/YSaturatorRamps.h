#pragma once
#include <cmath>
#include <cstdint>

// One block's ramps and switches, planned at its start; the saturator's
// chunk steps read it.
struct YSaturatorBlock {
    bool ramp = false, shaping = false, clamp = false, clampAtEnd = false, harmonics = false;
    bool compander = false, peak = false, meters = false;
    // A level display listens for the block's smoothed input peak.
    bool watched = false;
    double mixStart = 1, mixStep = 0, gainStart = 1, gainStep = 0, evenStart = 0, evenStep = 0;
};

// The dry/wet, input gain and even-harmonics values of the last block, from
// which values that moved ramp across the next block.
// Threads: Start and SetGain on the UI thread (set-up, state load) with no
// block running; the ramps on the audio thread.
class YSaturatorRamps {
public:
    // 10^(decibels / 20).
    static double ToLinear(double decibels) noexcept { return std::exp(decibels * 0.11512925464970228); }

    void Start(double mix, double gainDecibels, double even) noexcept;
    // An input gain that holds from the next block on, without a ramp.
    void SetGain(double gainDecibels) noexcept;

    // The ramps of an unmodulated block of n samples: the mix, and in the
    // normal variant the input gain (as a linear factor).
    void RampMixAndGain(YSaturatorBlock& block, double mix, double gainDecibels, bool normal,
                        int32_t n) noexcept;
    // The even-harmonics ramp; true when the value held still.
    bool RampEven(YSaturatorBlock& block, double even, int32_t n) noexcept;

private:
    double lastMix = 1, lastGain = 0, lastEven = 0.5;
    // ToLinear(lastGain); 0 until computed.
    double lastGainLinear = 0;
};
