#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugin/modular/YModularPlanBlock.h"

// The working buffers of a modular plug-in's plan: for every bus and
// channel the buffers of both bus phases (bus-major, channel stride
// channels per bus), the outputs' scratch block, and a silent block for
// inputs fed by a plug-in input that the plug-in lacks.
// Threads: sized at set-up with the plug-in's locks held; the buffers are
// written on the audio thread.
class YModularBusBuffers {
public:
    // The floats that SizeBusChannels lays out for these sizes.
    static size_t StorageSize(size_t busCount, size_t channels, size_t samples) noexcept {
        return busCount * channels * 2 * samples;
    }
    // Sizes buses to busCount x stride channels, the first channels of each
    // bus holding samples per phase in storage (StorageSize floats) and the
    // others none.
    static void SizeBusChannels(std::vector<YModularBusChannel>& buses, float* storage, size_t busCount,
                                size_t stride, size_t channels, size_t samples);
    // The plan's buses as SizeBusChannels does; unchanged sizes keep the samples.
    void SizeBuses(size_t busCount, size_t stride, size_t channels, size_t samples);
    // The scratch and silent blocks, of samples each.
    void SizeBlocks(size_t samples);

    bool IsEmpty() const noexcept { return buses.empty(); }
    std::vector<YModularBusChannel>& Buses() noexcept { return buses; }
    const std::vector<YModularBusChannel>& Buses() const noexcept { return buses; }
    // Channel c of bus b, or null outside the buffers.
    const YModularBusChannel* Channel(int32_t bus, int32_t channel, int32_t stride) const noexcept;
    // The buffer of phase of channel element index, or null when unsized.
    float* Buffer(size_t index, int32_t phase) noexcept {
        const std::span<float> buffer = buses[index].phase[phase];
        return buffer.empty() ? nullptr : buffer.data();
    }
    float* Scratch() noexcept { return scratch.data(); }
    float* Silence() noexcept { return silence.data(); }
    // The most samples a block of the plan runs at once.
    int32_t GetBlockLimit() const noexcept { return int32_t(scratch.size()); }

private:
    std::vector<YModularBusChannel> buses;
    std::vector<float> storage;
    std::vector<float> scratch;
    std::vector<float> silence;
};
