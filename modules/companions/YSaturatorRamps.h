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
// block running; the ramps on the audio thread. Inline: a block plans them
// every time, and the call cost showed at small blocks.
class YSaturatorRamps {
public:
    // A value that moved less than this since the last block holds still.
    static constexpr double kUnchanged = 1e-10;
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

inline void YSaturatorRamps::Start(double mix, double gainDecibels, double even) noexcept {
    lastMix = mix;
    SetGain(gainDecibels);
    lastEven = even;
}

inline void YSaturatorRamps::SetGain(double gainDecibels) noexcept {
    lastGain = gainDecibels;
    lastGainLinear = ToLinear(gainDecibels);
}

inline void YSaturatorRamps::RampMixAndGain(YSaturatorBlock& b, double mix, double gain, bool normal,
                                            int32_t n) noexcept {
    b.mixStart = mix;
    if (std::fabs(mix - lastMix) >= kUnchanged) {
        b.mixStart = lastMix;
        b.mixStep = (mix - lastMix) / double(n);
        b.ramp = true;
        lastMix = mix;
    }
    if (!normal) return;
    if (std::fabs(gain - lastGain) >= kUnchanged || !(lastGainLinear > 0)) {
        const double from = ToLinear(lastGain);
        SetGain(gain);
        b.gainStart = from;
        b.gainStep = (lastGainLinear - from) / double(n);
    } else {
        b.gainStart = lastGainLinear;
    }
}

inline bool YSaturatorRamps::RampEven(YSaturatorBlock& b, double even, int32_t n) noexcept {
    b.evenStart = even;
    if (!(std::fabs(even - lastEven) >= kUnchanged)) return true;
    b.evenStart = lastEven;
    b.evenStep = (even - lastEven) / double(n);
    b.ramp = true;
    lastEven = even;
    return false;
}
