/*
 * Grows the buffers of all feedback channels in one pass, so that a single pair of capacities
 * describes every channel.
 */
#include "plugin/core/YFeedbackChannels.h"

#include <algorithm>

void YFeedbackChannels::Reserve(int32_t channelsWanted, int32_t samplesWanted) {
    // Each dimension keeps its larger value: 2 channels of 512 samples asked for 4 of 256 become 4
    // of 512.
    const int32_t newChannels = std::max(channelCapacity, channelsWanted);
    const int32_t newSamples = std::max(sampleCapacity, samplesWanted);
    if (newChannels == channelCapacity && newSamples == sampleCapacity) return;
    for (Channel& channel : channels) {
        channel.buffers.resize(size_t(newChannels));
        for (std::vector<float>& buffer : channel.buffers) buffer.resize(size_t(newSamples), 0.0f);
    }
    channelCapacity = newChannels;
    sampleCapacity = newSamples;
}
