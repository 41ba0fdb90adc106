#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/YDelayLine.h"
#include "platform/Ipp.h"

// One channel of one bus of a modular plug-in: the buffers of bus phase 0
// and 1 (a level writes the phase its readers do not read), in storage that
// the owner of the buses keeps (empty: unsized).
struct YModularBusChannel {
    std::span<float> phase[2];
};

// One block as every processor of a modular plug-in's plan sees it: the
// host's channels, the sizes, and for a voice its own bus buffers and
// alignment lines. Audio thread.
struct YModularPlanBlock {
    float* const* inputs = nullptr;
    float* const* outputs = nullptr;
    int32_t sampleCount = 0;
    int32_t channelCount = 0;
    int32_t stride = 0;
    int32_t inputBusCount = 0;
    // One block of the largest size, shared by the outputs of a call.
    float* scratch = nullptr;
    // A voice: its own bus buffers (null: the plan's) and the lines that
    // delay its aligned levels (null: not delayed).
    bool voice = false;
    std::vector<YModularBusChannel>* ownBuses = nullptr;
    std::vector<YDelayLine>* voiceLines = nullptr;

    // Channel ch of bus in a bus-major channel array of busCount buses;
    // null past its end.
    static float* Channel(float* const* array, int32_t bus, int32_t busCount, int32_t stride,
                          int32_t ch) noexcept {
        if (!array || bus < 0 || bus >= busCount) return nullptr;
        return array[bus * stride + ch];
    }
    // The channel steps of a block, each doing nothing on a missing channel:
    // out = in (silence without an input), silence, and out += in.
    static void CopyOrClear(const float* in, float* out, int32_t n) noexcept {
        if (!out || in == out) return;
        if (in)
            ippsCopy_32f(in, out, n);
        else
            ippsZero_32f(out, n);
    }
    static void Clear(float* out, int32_t n) noexcept {
        if (out) ippsZero_32f(out, n);
    }
    static void Add(const float* in, float* out, int32_t n) noexcept {
        if (in && out) ippsAdd_32f_I(in, out, n);
    }
};
