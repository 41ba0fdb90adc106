#include "media/YAudioSampleBuffer.h"

#include <utility>

#include "core/YException.h"

void YAudioSampleBuffer::Free() noexcept {
    owned.clear();
    pointers.clear();
    length = 0;
    external = false;
}

void YAudioSampleBuffer::SetFormat(int32_t channels, double rate, int64_t newLength, bool clear) {
    if (channels < 0) channels = 0;
    if (newLength < 0) newLength = 0;
    sampleRate = rate;
    if (external || channels != GetChannelCount() || newLength != length) {
        Free();
        owned.assign(size_t(channels), std::vector<float>(size_t(newLength)));
        for (std::vector<float>& channel : owned) pointers.push_back(channel.data());
        length = newLength;
        return;
    }
    if (clear)
        for (std::vector<float>& channel : owned) channel.assign(channel.size(), 0.0f);
}

void YAudioSampleBuffer::TakeChannels(std::vector<std::vector<float>>&& channels, double rate) {
    for (const std::vector<float>& channel : channels)
        if (channel.size() != channels[0].size()) ThrowYException(YString("Channels of unequal length."));
    // The only allocation comes first; moving the channels keeps their storage.
    std::vector<float*> taken;
    taken.reserve(channels.size());
    for (std::vector<float>& channel : channels) taken.push_back(channel.data());
    Free();
    owned = std::move(channels);
    pointers = std::move(taken);
    length = owned.empty() ? 0 : int64_t(owned[0].size());
    sampleRate = rate;
}

void YAudioSampleBuffer::AttachExternal(float* const* channels, int32_t count, int64_t newLength,
                                        int64_t offset) {
    Free();
    for (int32_t c = 0; c < count; ++c) pointers.push_back(channels[c] + offset);
    length = newLength;
    external = true;
}
