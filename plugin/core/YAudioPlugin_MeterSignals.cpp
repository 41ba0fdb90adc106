#include "plugin/core/YAudioPlugin.h"

void YAudioPlugin::SetMeterSignals(const float* const* arrays, int32_t n, int32_t channels) noexcept {
    // A chain of parents is short; each keeps its own copy for its meters.
    for (YAudioPlugin* plugin = this; plugin; plugin = plugin->GetParent())
        plugin->meterSignals.Write(arrays, n, channels, 1.0f);
}
