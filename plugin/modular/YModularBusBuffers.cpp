/*
 * Divides one flat block of floats into buffers per bus, channel and phase, and looks channels up
 * in that grid. SizeBuses owns the allocation and SizeBusChannels hands out spans into it, so the
 * spans hold only until that storage is reallocated.
 */
#include "plugin/modular/YModularBusBuffers.h"

#include <algorithm>

void YModularBusBuffers::SizeBusChannels(std::vector<YModularBusChannel>& buses, float* storage,
                                         size_t busCount, size_t stride, size_t channels, size_t samples) {
    buses.assign(busCount * stride, YModularBusChannel());
    if (!storage) return;
    channels = std::min(channels, stride);
    // Storage is used up in bus, channel, phase order: with 2 channels of 64 samples, bus 1 starts
    // at float 256.
    for (size_t bus = 0; bus < busCount; ++bus)
        for (size_t ch = 0; ch < channels; ++ch)
            for (std::span<float>& buffer : buses[bus * stride + ch].phase) {
                buffer = std::span<float>(storage, samples);
                storage += samples;
            }
}

void YModularBusBuffers::SizeBuses(size_t busCount, size_t stride, size_t channels, size_t samples) {
    const size_t size = StorageSize(busCount, std::min(channels, stride), samples);
    // Only the total size is compared; the spans are rebuilt either way.
    if (storage.size() != size) storage.assign(size, 0.0f);
    SizeBusChannels(buses, storage.empty() ? nullptr : storage.data(), busCount, stride, channels, samples);
}

void YModularBusBuffers::SizeBlocks(size_t samples) {
    scratch.assign(samples, 0.0f);
    silence.assign(samples, 0.0f);
}

const YModularBusChannel* YModularBusBuffers::Channel(int32_t bus, int32_t channel,
                                                      int32_t stride) const noexcept {
    // Without the stride test, channel 2 at stride 2 would read channel 0 of the next bus.
    if (bus < 0 || channel < 0 || channel >= stride) return nullptr;
    const size_t index = size_t(bus) * size_t(stride) + size_t(channel);
    return index < buses.size() ? &buses[index] : nullptr;
}
