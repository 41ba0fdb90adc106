#include "plugin/core/YHostChannels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "plugin/core/YProcessingConfiguration.h"

namespace YHostChannelsDetail {

constexpr size_t kAlignment = 32;

void FreeAligned(float* samples) {
    std::free(samples);
}

} // namespace YHostChannelsDetail

void YHostChannels::FallbackBuffer::Reserve(int32_t count) {
    using namespace YHostChannelsDetail;
    if (count <= capacity) return;
    const int32_t wanted = count < 3 ? count : int32_t(std::bit_ceil(uint32_t(count)));
    const size_t bytes = (sizeof(float) * size_t(wanted) + kAlignment - 1) / kAlignment * kAlignment;
    auto* block = static_cast<float*>(std::aligned_alloc(kAlignment, bytes));
    if (!block) throw std::bad_alloc();
    std::memset(block, 0, bytes);
    samples = std::unique_ptr<float[], void (*)(float*)>(block, &FreeAligned);
    capacity = wanted;
}

bool YHostChannels::Set(int32_t inputCount, int32_t outputCount) noexcept {
    if (inputCount == inputs && outputCount == outputs) return false;
    inputs = inputCount;
    outputs = outputCount;
    return true;
}

void YHostChannels::Reserve(int32_t samples, int32_t inputChannels) {
    inputFallback.Reserve(samples);
    outputFallback.Reserve(samples);
    const int32_t slice = std::max(samples, copySlice);
    inputCopy.Reserve(std::max(inputChannels, int32_t(1)) * slice);
    // Written only when it grows: a host may repeat its set-up calls while
    // blocks run, and the audio thread reads the slice.
    if (slice != copySlice) copySlice = slice;
}

void YHostChannels::GuardInputs(const YProcessingConfiguration& c, float** pointers, int32_t sampleCount) {
    const int32_t stride = c.ReadBlockLayout().stride;
    const int32_t channels = std::min(inputs, stride);
    const int32_t total = c.inputBusCount * stride;
    // Only a host that breaks its largest block size or channel count makes
    // this allocate; it happens before any copy is handed out.
    const int32_t needed = c.inputBusCount * channels;
    if (sampleCount > copySlice || needed * std::max(sampleCount, copySlice) > inputCopy.capacity) {
        copySlice = std::max(sampleCount, copySlice);
        inputCopy.Reserve(needed * copySlice);
    }
    int32_t copies = 0;
    for (int32_t bus = 0; bus < c.inputBusCount; ++bus)
        for (int32_t ch = 0; ch < channels; ++ch) {
            const int32_t position = bus * stride + ch;
            float* channel = pointers[position];
            if (!channel || VecAllAbsWithin(channel, sampleCount, kInputLimit)) continue;
            float* copy = inputCopy.samples.get() + size_t(copies++) * size_t(copySlice);
            for (int32_t i = 0; i < sampleCount; ++i) {
                const float x = channel[i];
                // Written so that a NaN fails the test too.
                copy[i] = std::fabs(x) <= kInputLimit ? x : 0.0f;
            }
            for (int32_t later = position; later < total; ++later)
                if (pointers[later] == channel) pointers[later] = copy;
        }
}

void YHostChannels::MapChannels(const YProcessingConfiguration& c, float** pointers, int32_t busCount,
                                bool isInput, int32_t sampleCount) {
    const int32_t hostChannels = isInput ? inputs : outputs;
    if (hostChannels <= 0 || !pointers) return;
    FallbackBuffer& fallbackBuffer = isInput ? inputFallback : outputFallback;
    // Only a host that breaks its maximum block size makes this allocate.
    fallbackBuffer.Reserve(sampleCount);
    float* fallback = fallbackBuffer.samples.get();
    // The stride that set-up published: a state load may be setting the
    // plug-in up on the UI thread while this runs without the processing lock.
    const int32_t stride = c.ReadBlockLayout().stride;
    const int32_t channels = std::min(c.channelCount, stride);
    for (int32_t bus = 0; bus < busCount; ++bus) {
        float** p = pointers + size_t(bus) * size_t(stride);
        if (!p[0]) {
            for (int32_t ch = 0; ch < channels; ++ch) p[ch] = fallback;
            continue;
        }
        const int32_t given = std::min(hostChannels, channels);
        for (int32_t ch = 1; ch < given; ++ch)
            if (!p[ch]) p[ch] = p[ch - 1];
        for (int32_t ch = given; ch < channels; ++ch) p[ch] = fallback;
        // A mono input feeds both channels of a stereo plug-in.
        if (isInput && channels == 2 && hostChannels == 1) p[1] = p[0];
    }
}
