#include "plugin/core/YAudioPlugin.h"

void YAudioPlugin::SetMeterSignals(const float* const* arrays, int32_t n, int32_t channels) noexcept {
    road.meterSignals.Write(road.subBlockPosition, arrays, n, channels, 1.0f);
}
