/*
 * Signals are written at the road's current sub-block position, and the reader test climbs the
 * parent chain, so a reader attached to an enclosing plug-in also counts for the plug-ins inside
 * it.
 */
#include "plugin/core/YAudioPlugin.h"

void YAudioPlugin::SetMeterSignals(const float* const* arrays, int32_t n, int32_t channels) noexcept {
    road.meterSignals.Write(road.subBlockPosition, arrays, n, channels, 1.0f);
}

bool YAudioPlugin::AreMeterSignalsRead() const noexcept {
    for (const YAudioPlugin* plugin = this; plugin; plugin = plugin->GetParent())
        if (plugin->road.meterSignals.HasReader()) return true;
    return false;
}

void YAudioPlugin::AttachMeterReader() {
    road.meterSignals.AttachReader();
    YPluginEventRecord record;
    record.plugin = this;
    events.meterReaderAttached.ExecuteImmediately(record);
}

void YAudioPlugin::DetachMeterReader() noexcept {
    road.meterSignals.DetachReader();
}
