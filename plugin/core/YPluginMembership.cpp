/*
 * Lowers the busy counter without passing 0 and fires the name-change event synchronously.
 */
#include "plugin/core/YPluginMembership.h"

void YPluginMembership::LowerBusy() noexcept {
    int32_t count = busy.load();
    // A failed exchange reloads count, so the clamp is recomputed from the current value.
    while (!busy.compare_exchange_weak(count, count > 0 ? count - 1 : 0)) {
    }
}

void YPluginMembership::ReportNameChanged(YAudioPluginBase& plugin) {
    YPluginEventRecord record;
    record.plugin = &plugin;
    nameChanged.ExecuteImmediately(record);
}
