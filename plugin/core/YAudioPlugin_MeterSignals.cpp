#include "plugin/core/YAudioPlugin.h"

void YAudioPlugin::SetMeterSignals(const float* const* arrays, int32_t n, int32_t channels) noexcept {
    meterSignals.Write(subBlockPosition, arrays, n, channels, 1.0f);
}

void YAudioPlugin::HandMeterSignalsToParent(int32_t step) noexcept {
    // Each parent keeps its own copy for its meters and hands it on after
    // its own block.
    if (meterSignals.GetLength() <= 0) return;
    if (YAudioPlugin* parent = GetParent())
        parent->meterSignals.WriteEvery(parent->subBlockPosition, meterSignals, step);
}
