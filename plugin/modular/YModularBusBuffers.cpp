#include "plugin/modular/YModularBusBuffers.h"

void YModularBusBuffers::SizeBusChannels(std::vector<YModularBusChannel>& buses, size_t busCount,
                                         size_t stride, size_t channels, size_t samples) {
    buses.resize(busCount * stride);
    for (size_t bus = 0; bus < busCount; ++bus) {
        for (size_t ch = 0; ch < stride; ++ch) {
            for (std::vector<float>& buffer : buses[bus * stride + ch].phase) {
                if (ch < channels)
                    buffer.resize(samples, 0.0f);
                else
                    std::vector<float>().swap(buffer);
            }
        }
    }
}

void YModularBusBuffers::SizeBlocks(size_t samples) {
    scratch.assign(samples, 0.0f);
    silence.assign(samples, 0.0f);
}

const YModularBusChannel* YModularBusBuffers::Channel(int32_t bus, int32_t channel,
                                                      int32_t stride) const noexcept {
    if (bus < 0 || channel < 0 || channel >= stride) return nullptr;
    const size_t index = size_t(bus) * size_t(stride) + size_t(channel);
    return index < buses.size() ? &buses[index] : nullptr;
}
