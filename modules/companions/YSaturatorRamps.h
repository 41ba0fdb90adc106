#pragma once
#include <cmath>
#include <cstdint>

// One block's ramps and switches, planned at its start; the saturator's
// chunk steps read it. A ramp runs for its Left samples of the block and
// holds its end value after them.
struct YSaturatorBlock {
    // No end of a ramp inside the block.
    static constexpr int32_t kWholeBlock = 2147483647;

    bool ramp = false, shaping = false, clamp = false, clampAtEnd = false, harmonics = false;
    bool compander = false, peak = false, meters = false;
    // A level display listens for the block's smoothed input peak.
    bool watched = false;
    double mixStart = 1, mixStep = 0, gainStart = 1, gainStep = 0, evenStart = 0, evenStep = 0;
    int32_t mixLeft = kWholeBlock, gainLeft = kWholeBlock, evenLeft = kWholeBlock;

    // Every field back to the values above, in place: a fresh record copied
    // over waited on its own stores at every block.
    void Reset() noexcept {
        ramp = shaping = clamp = clampAtEnd = harmonics = compander = peak = meters = watched = false;
        mixStart = gainStart = 1;
        mixStep = gainStep = evenStart = evenStep = 0;
        mixLeft = gainLeft = evenLeft = kWholeBlock;
    }

    // A ramp's value and step k samples into the block.
    static double At(double start, double step, int32_t left, int32_t k) noexcept {
        return start + double(k < left ? k : left) * step;
    }
    static double StepAt(double step, int32_t left, int32_t k) noexcept { return k < left ? step : 0.0; }
    double MixAt(int32_t k) const noexcept { return At(mixStart, mixStep, mixLeft, k); }
    double GainAt(int32_t k) const noexcept { return At(gainStart, gainStep, gainLeft, k); }
    double EvenAt(int32_t k) const noexcept { return At(evenStart, evenStep, evenLeft, k); }
    // The first end of a ramp after sample k of the block; kWholeBlock when none.
    int32_t NextRampEnd(int32_t k) const noexcept {
        int32_t end = kWholeBlock;
        for (int32_t left : {mixLeft, gainLeft, evenLeft})
            if (left > k && left < end) end = left;
        return end;
    }
};

// The dry/wet, input gain and even-harmonics values on their way to the
// values last given: a value that moved glides there linearly over a fixed
// length (the control grid's), carried across blocks, so that a render gives
// the same glide wherever the host cuts its blocks.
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
    // Samples a new glide takes; at least 1.
    void SetGlideLength(int32_t samples) noexcept { glideLength = samples > 1 ? samples : 1; }

    // The ramps of an unmodulated block of n samples: the mix, and in the
    // normal variant the input gain (as a linear factor).
    void RampMixAndGain(YSaturatorBlock& block, double mix, double gainDecibels, bool normal,
                        int32_t n) noexcept;
    // The even-harmonics ramp; true when the value holds still all block.
    bool RampEven(YSaturatorBlock& block, double even, int32_t n) noexcept;

private:
    // One value on its way to its target: where it stands, its step per
    // sample and the samples left; 0 left means it stands at the target.
    struct Glide {
        double value = 0, target = 0, step = 0;
        int32_t left = 0;
        void Hold(double v) noexcept {
            value = target = v;
            step = 0;
            left = 0;
        }
        void Follow(double v, int32_t length) noexcept {
            target = v;
            step = (v - value) / double(length);
            left = length;
        }
        // The block's start, step and ramp samples; the glide moves on by n.
        bool Plan(double& start, double& blockStep, int32_t& blockLeft, int32_t n) noexcept {
            start = value;
            if (left <= 0) return false;
            blockStep = step;
            if (left > n) {
                blockLeft = YSaturatorBlock::kWholeBlock;
                value += step * double(n);
                left -= n;
            } else {
                blockLeft = left;
                Hold(target);
            }
            return true;
        }
    };

    Glide mix{1, 1}, gain{1, 1}, even{0.5, 0.5};
    // The values last given (the gain in decibels).
    double lastMix = 1, lastGain = 0, lastEven = 0.5;
    int32_t glideLength = 256;
};

inline void YSaturatorRamps::Start(double newMix, double gainDecibels, double newEven) noexcept {
    lastMix = newMix;
    mix.Hold(newMix);
    SetGain(gainDecibels);
    lastEven = newEven;
    even.Hold(newEven);
}

inline void YSaturatorRamps::SetGain(double gainDecibels) noexcept {
    lastGain = gainDecibels;
    gain.Hold(ToLinear(gainDecibels));
}

inline void YSaturatorRamps::RampMixAndGain(YSaturatorBlock& b, double newMix, double gainDecibels,
                                            bool normal, int32_t n) noexcept {
    if (std::fabs(newMix - lastMix) >= kUnchanged) {
        lastMix = newMix;
        mix.Follow(newMix, glideLength);
    }
    if (mix.Plan(b.mixStart, b.mixStep, b.mixLeft, n)) b.ramp = true;
    if (!normal) return;
    if (std::fabs(gainDecibels - lastGain) >= kUnchanged) {
        lastGain = gainDecibels;
        gain.Follow(ToLinear(gainDecibels), glideLength);
    }
    gain.Plan(b.gainStart, b.gainStep, b.gainLeft, n);
}

inline bool YSaturatorRamps::RampEven(YSaturatorBlock& b, double newEven, int32_t n) noexcept {
    if (std::fabs(newEven - lastEven) >= kUnchanged) {
        lastEven = newEven;
        even.Follow(newEven, glideLength);
    }
    if (!even.Plan(b.evenStart, b.evenStep, b.evenLeft, n)) return true;
    b.ramp = true;
    return false;
}
