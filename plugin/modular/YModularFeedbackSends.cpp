/*
 * Mixes one block of channels, scaled by a gain, into a shared feedback channel and records there
 * the length and channel count written. A bit per channel tells a block's first send, which
 * overwrites, from later ones, which add; BeginBlock has to run before the sends of each block.
 */
#include "plugin/modular/YModularFeedbackSends.h"

#include <algorithm>
#include <vector>

#include "kernels/VecFloatArray.h"
#include "platform/Ipp.h"
#include "plugin/core/YFeedbackChannels.h"

void YModularFeedbackSends::Send(YFeedbackChannels* feedback, int32_t index, float gain,
                                 const float* const* channels, const YModularPlanBlock& block) noexcept {
    if (!feedback || index < 0 || index >= YFeedbackChannels::kChannelCount) return;
    YFeedbackChannels::Channel& channel = (*feedback)[index];
    const int32_t n = block.sampleCount;
    const int32_t c = std::min(block.channelCount, int32_t(channel.buffers.size()));
    const uint32_t bit = uint32_t(1) << uint32_t(index);
    // Has to be worked out before the two fields below are overwritten. A send whose length or
    // channel count differs from the recorded one overwrites instead of adding.
    const bool adding = (started & bit) != 0 && channel.writtenLength == n && channel.channelCount == c;
    started |= bit;
    channel.writtenLength = n;
    channel.channelCount = c;
    for (int32_t k = 0; k < c; ++k) {
        std::vector<float>& buffer = channel.buffers[size_t(k)];
        const float* source = channels[k];
        // Sized at set-up; a buffer too short for the block is left alone.
        if (!source || int32_t(buffer.size()) < n) continue;
        if (adding)
            VecMultiplyAdd(buffer.data(), source, n, gain);
        else
            ippsMulC_32f(source, gain, buffer.data(), n);
    }
}
