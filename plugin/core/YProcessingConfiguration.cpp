/*
 * Switches the offline bit without disturbing other state bits, and packs the bus layout into one
 * atomic word, so readers never see a mix of two set-ups.
 */
#include "plugin/core/YProcessingConfiguration.h"

void YProcessingConfiguration::SetRenderingOffline(bool on) noexcept {
    if (on)
        stateFlags.fetch_or(StateFlags::kRenderingOffline);
    else
        stateFlags.fetch_and(uint8_t(~StateFlags::kRenderingOffline));
}

void YProcessingConfiguration::PublishBlockLayout() noexcept {
    // Clamping keeps a count inside its 16 bits: 70000 becomes 65535.
    const auto field = [](int32_t value) { return uint64_t(std::clamp(value, 0, 0xffff)); };
    blockLayout.store(field(routedChannelCount) | field(channelStride) << 16 | field(inputBusCount) << 32 |
                          field(outputBusCount) << 48,
                      std::memory_order_release);
}
