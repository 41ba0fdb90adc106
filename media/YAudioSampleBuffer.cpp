#include "media/YAudioSampleBuffer.h"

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

void YAudioSampleBuffer::AttachExternal(float* const* channels, int32_t count, int64_t newLength,
                                        int64_t offset) {
    Free();
    for (int32_t c = 0; c < count; ++c) pointers.push_back(channels[c] + offset);
    length = newLength;
    external = true;
}
