#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "kernels/VecFloatArray.h"
#include "plugin/core/YProcessingConfiguration.h"

// The host's channel counts and what makes a host block whole for the
// plug-in: channels that the host does not give point at fallback buffers
// (silence on the input side, discarded scratch on the output side), and an
// input channel with any sample out of range is silenced for the block, so
// that no recursive state behind it takes the value in.
// Threads: Set, the counts and Reserve on the host's UI or set-up thread;
// MapChannels and GuardInputs on the audio thread, which allocate only for a
// host that breaks its largest block size; they run before the block holds
// the processing lock, so they take the stride from the published layout.
class YHostChannels {
public:
    // An input channel with a sample beyond this (or not a number) is silenced.
    static constexpr float kInputLimit = 100000.0f;

    int32_t GetInputs() const noexcept { return inputs; }
    int32_t GetOutputs() const noexcept { return outputs; }
    // True when either count changed.
    bool Set(int32_t inputCount, int32_t outputCount) noexcept;
    // Sizes both fallback buffers for blocks of up to samples.
    void Reserve(int32_t samples);

    // Points the channels of every bus at the host's buffers, repeating the
    // last given channel over missing ones and filling the rest with the
    // fallback buffer of the direction.
    void MapChannels(const YProcessingConfiguration& configuration, float** pointers, int32_t busCount,
                     bool isInput, int32_t sampleCount);
    void GuardInputs(const YProcessingConfiguration& configuration, float* const* pointers,
                     int32_t sampleCount) const {
        const int32_t stride = configuration.ReadBlockLayout().stride;
        const int32_t channels = std::min(inputs, stride);
        for (int32_t bus = 0; bus < configuration.inputBusCount; ++bus)
            for (int32_t ch = 0; ch < channels; ++ch) {
                float* channel = pointers[size_t(bus) * size_t(stride) + size_t(ch)];
                if (channel && !VecAllAbsWithin(channel, sampleCount, kInputLimit))
                    std::memset(channel, 0, sizeof(float) * size_t(sampleCount));
            }
    }

private:
    // Sample buffers for channels the host does not give: 32-byte aligned,
    // the next power of two of samples (exact below 3).
    struct FallbackBuffer {
        std::unique_ptr<float[], void (*)(float*)> samples{nullptr, nullptr};
        int32_t capacity = 0;
        // Grows to at least count samples; the new samples are zero.
        void Reserve(int32_t count);
    };

    int32_t inputs = 1;
    int32_t outputs = 1;
    FallbackBuffer inputFallback;
    FallbackBuffer outputFallback;
};
