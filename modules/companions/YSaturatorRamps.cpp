/*
 * Plans a block's glides by comparing each value given with the one last remembered. A value that
 * moved runs linearly from the old value to the new across the block's n samples, and the new one
 * is remembered for the next block. The block record must come in with its steps at zero, since a
 * value that holds still writes only its start.
 */
#include "modules/companions/YSaturatorRamps.h"

namespace YSaturatorRampsDetail {

constexpr double kUnchanged = 1e-10;

} // namespace YSaturatorRampsDetail

void YSaturatorRamps::Start(double mix, double gainDecibels, double even) noexcept {
    lastMix = mix;
    SetGain(gainDecibels);
    lastEven = even;
}

void YSaturatorRamps::SetGain(double gainDecibels) noexcept {
    lastGain = gainDecibels;
    lastGainLinear = ToLinear(gainDecibels);
}

void YSaturatorRamps::RampMixAndGain(YSaturatorBlock& b, double mix, double gain, bool normal,
                                     int32_t n) noexcept {
    using namespace YSaturatorRampsDetail;
    b.mixStart = mix;
    if (std::fabs(mix - lastMix) >= kUnchanged) {
        b.mixStart = lastMix;
        b.mixStep = (mix - lastMix) / double(n);
        b.ramp = true;
        lastMix = mix;
    }
    if (!normal) return;
    if (std::fabs(gain - lastGain) >= kUnchanged || !(lastGainLinear > 0)) {
        // The ramp runs between linear factors, not decibels: from 0 dB to -6 dB over 256 samples
        // it falls from 1 to about 0.501, about 0.00195 a sample.
        const double from = ToLinear(lastGain);
        SetGain(gain);
        b.gainStart = from;
        b.gainStep = (lastGainLinear - from) / double(n);
    } else {
        b.gainStart = lastGainLinear;
    }
}

bool YSaturatorRamps::RampEven(YSaturatorBlock& b, double even, int32_t n) noexcept {
    using namespace YSaturatorRampsDetail;
    b.evenStart = even;
    if (!(std::fabs(even - lastEven) >= kUnchanged)) return true;
    b.evenStart = lastEven;
    b.evenStep = (even - lastEven) / double(n);
    b.ramp = true;
    lastEven = even;
    return false;
}
