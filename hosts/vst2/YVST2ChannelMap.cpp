/*
 * Turns a host block's flat list of channels into per-bus slot pointers for the plug-in. Size
 * grows the scratch memory ahead of time, and Map then only computes pointers and copies inputs,
 * so it needs no allocation. Both directions place slot j of bus b at b * stride + j, and scratch
 * channels lie scratchBlock samples apart. PassThrough uses none of this state and serves when no
 * mapping is possible.
 */
#include "hosts/vst2/YVST2ChannelMap.h"

#include <algorithm>
#include <cstring>

#include "plugin/core/YAudioPlugin.h"

void YVST2ChannelMap::Size(YAudioPlugin& plugin, int32_t maximumChannels, int32_t samples) {
    const YProcessingConfiguration& c = plugin.GetConfiguration();
    const int32_t stride = std::max(c.channelStride, maximumChannels);
    const size_t inputSlots = size_t(std::max(c.inputBusCount, int32_t(0)) * stride);
    const size_t outputSlots = size_t(std::max(plugin.GetOutputBusCount(), int32_t(1)) * stride);
    // Taking the larger value means a smaller request never shrinks the block.
    samples = std::max(samples, scratchBlock);
    if (inputScratch.size() < inputSlots * size_t(samples))
        inputScratch.assign(inputSlots * size_t(samples), 0);
    if (outputScratch.size() < outputSlots * size_t(samples))
        outputScratch.assign(outputSlots * size_t(samples), 0);
    // Stored only after both buffers have grown, so an allocation that throws leaves the old block
    // length in force.
    scratchBlock = samples;
}

bool YVST2ChannelMap::Map(float** inputs, float** outputs, int32_t n, const Layout& layout, float** in,
                          float** out) noexcept {
    // Guards the caller's fixed slot arrays: 16 input and 17 output buses of stride 2 need 66
    // slots, so the block is refused.
    if ((layout.inputBuses + layout.outputBuses) * layout.stride > kMaximumChannelSlots) return false;
    const size_t block = size_t(scratchBlock);
    // The sizes are checked again because the layout's stride and bus counts may differ from those
    // Size used.
    const bool scratch = n <= scratchBlock &&
                         size_t(layout.inputBuses * layout.stride) * block <= inputScratch.size() &&
                         size_t(layout.outputBuses * layout.stride) * block <= outputScratch.size();
    MapInputs(inputs, n, layout, scratch, in);
    MapOutputs(outputs, layout, scratch, out);
    return true;
}

void YVST2ChannelMap::MapInputs(float** inputs, int32_t n, const Layout& layout, bool scratch,
                                float** in) noexcept {
    const int32_t stride = layout.stride;
    const size_t block = size_t(scratchBlock);
    const size_t bytes = sizeof(float) * size_t(n);
    for (int32_t b = 0; b < layout.inputBuses; ++b) {
        float** slots = in + b * stride;
        const int32_t first = b * layout.perBus;
        // Without its first channel the whole bus counts as absent, and its slots are null.
        if (first >= layout.hostInputs || !inputs[first]) {
            std::fill_n(slots, stride, nullptr);
            continue;
        }
        float* last = inputs[first];
        for (int32_t j = 0; j < stride; ++j) {
            if (j < layout.perBus) {
                // Missing channels repeat the last one found: with perBus 1 and stride 2, a mono
                // input fills both slots.
                float* given = inputs[std::min(first + j, layout.hostInputs - 1)];
                if (given) last = given;
            }
            slots[j] = last;
            // Every channel gets a copy of its own: the plug-in may write its
            // inputs (an input guard silences a bad one), the host's stay as given.
            if (scratch) {
                float* copy = inputScratch.data() + size_t(b * stride + j) * block;
                std::memcpy(copy, last, bytes);
                slots[j] = copy;
            }
        }
    }
}

void YVST2ChannelMap::MapOutputs(float** outputs, const Layout& layout, bool scratch, float** out) noexcept {
    const int32_t stride = layout.stride;
    const size_t block = size_t(scratchBlock);
    for (int32_t b = 0; b < layout.outputBuses; ++b) {
        float** slots = out + b * stride;
        const int32_t first = b * layout.perBus;
        if (first >= layout.hostOutputs || !outputs[first]) {
            std::fill_n(slots, stride, nullptr);
            continue;
        }
        for (int32_t j = 0; j < stride; ++j) {
            // With perBus 2 and three host outputs, bus 1 gets host channel 2 in its first slot
            // and scratch channel 3 in its second.
            const int32_t h = first + j;
            // Outputs the host does not give write scratch of their own, never
            // a host channel a second time.
            if (j < layout.perBus && h < layout.hostOutputs && outputs[h])
                slots[j] = outputs[h];
            else
                slots[j] = scratch ? outputScratch.data() + size_t(b * stride + j) * block : nullptr;
        }
    }
}

void YVST2ChannelMap::PassThrough(float** inputs, int32_t inputCount, float** outputs, int32_t outputCount,
                                  int32_t n) noexcept {
    const size_t bytes = sizeof(float) * size_t(n);
    for (int32_t k = 0; k < outputCount; ++k) {
        float* target = outputs[k];
        if (!target) continue;
        const float* source = inputs && k < inputCount ? inputs[k] : nullptr;
        // A source equal to the target is already in place and needs no copy; memmove allows for
        // partly overlapping buffers.
        if (!source)
            std::memset(target, 0, bytes);
        else if (source != target)
            std::memmove(target, source, bytes);
    }
}
