#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>

#include "kernels/VecFloatArray.h"
#include "plugin/core/YProcessingConfiguration.h"

// The host's channel counts and what makes a host block whole for the
// plug-in: channels that the host does not give point at fallback buffers
// (silence on the input side, discarded scratch on the output side), and an
// input sample out of range reaches the plug-in as 0, so that no recursive
// state behind it takes the value in. The host's own buffers are never
// written: a channel with a bad sample is read from the plug-in's copy.
// Threads: Set, the counts and Reserve on the host's UI or set-up thread;
// MapChannels and GuardInputs on the audio thread, which allocate only for a
// host that breaks its largest block size; they run before the block holds
// the processing lock, so they take the stride from the published layout.
class YHostChannels {
public:
    // An input sample beyond this (or not a number) reaches the plug-in as 0.
    static constexpr float kInputLimit = 100000.0f;

    int32_t GetInputs() const noexcept { return inputs; }
    int32_t GetOutputs() const noexcept { return outputs; }
    // True when either count changed.
    bool Set(int32_t inputCount, int32_t outputCount) noexcept;
    // Sizes both fallback buffers for blocks of up to samples, and the input
    // copy for inputChannels such channels.
    void Reserve(int32_t samples, int32_t inputChannels);

    // Points the channels of every bus at the host's buffers, repeating the
    // last given channel over missing ones and filling the rest with the
    // fallback buffer of the direction.
    void MapChannels(const YProcessingConfiguration& configuration, float** pointers, int32_t busCount,
                     bool isInput, int32_t sampleCount);
    // Points every input channel that holds a sample out of range at a copy
    // in which those samples are 0; channels that share the bad buffer share
    // the copy.
    void GuardInputs(const YProcessingConfiguration& configuration, float** pointers, int32_t sampleCount);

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
    // Cleaned copies of bad input channels, one sample-count slice each.
    FallbackBuffer inputCopy;
    int32_t copySlice = 0;
};
