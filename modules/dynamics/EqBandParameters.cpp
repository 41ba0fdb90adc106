#include "modules/dynamics/EqBandParameters.h"

EqBandParameters::EqBandParameters() = default;
EqBandParameters::~EqBandParameters() = default;

YParameter* EqBandParameters::Member(int32_t i) noexcept {
    switch (i) {
    case 0:
        return enable.get();
    case 1:
        return frequency.get();
    case 2:
        return gain.get();
    case 3:
        return q.get();
    case 4:
        return type.get();
    case 5:
        return harmonics.get();
    case 6:
        return harmonicsSemitones.get();
    case 7:
        return dynamics.get();
    case 8:
        return attack.get();
    case 9:
        return release.get();
    case 10:
        return rmsLength.get();
    case 11:
        return peakHold.get();
    case 12:
        return threshold.get();
    case 13:
        return levelGain.get();
    case 14:
        return linkChannels.get();
    case 15:
        return detectorDelay.get();
    case 16:
        return transient.get();
    default:
        return nullptr;
    }
}

void EqBandParameters::Bind(EqBandItem& band) {
    item = &band;
}
