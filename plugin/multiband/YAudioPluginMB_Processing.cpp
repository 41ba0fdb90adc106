// The audio-thread entries of YAudioPluginMB: the block (YMultibandBlock's)
// and the bypassed channel's all-pass. Nothing here allocates, waits or
// throws.

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "plugin/multiband/YAudioPluginMB.h"
#include "plugin/multiband/YBandSignal.h"

void YAudioPluginMB::ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) {
    GuardBorder("YAudioPluginMB::ProcessBasicPlugin", [&] { block.Process(inputs, outputs, n); });
}

void YAudioPluginMB::ProcessBypassed(float* channel, int32_t n, int32_t row) {
    GuardBorder("YAudioPluginMB::ProcessBypassed", [&] {
        if (!channel || n <= 0 || bandCount < 2 || exchange.Current().Mode() != kAnalog ||
            exchange.Current().BandCount() < 2)
            return;
        // The channel of the pair; the main bus's second channel.
        const int32_t slot = std::clamp(row, int32_t(0), int32_t(1));
        if (slot >= exchange.Current().analogStates.Count()) return;
        YCrossoverState& state = exchange.Current().analogStates[slot];
        exchange.Current().analog.ProcessAllpass(state, slot, channel, channel, n);
        // A non-finite sample would latch in the all-pass memories.
        if (!std::all_of(channel, channel + n, [](float x) { return std::isfinite(x); })) state.Silence();
        YBandSignal::Sanitize(channel, n);
    });
}
