#pragma once
#include <cstdint>
#include <vector>

// The feedback channels that the plug-ins of one instance share: a module
// of the modular engine sends its output into one of them and a module in
// a later block reads it back. Each channel holds the length and channel
// count last written and one buffer per channel.
// Threads: Reserve at set-up on the UI thread with the processing lock held
// exclusively; the channels are written and read on the audio thread.
class YFeedbackChannels {
public:
    static constexpr int32_t kChannelCount = 16;

    struct Channel {
        int32_t writtenLength = 0;
        int32_t channelCount = 0;
        std::vector<std::vector<float>> buffers;
    };

    // Grows every channel to at least channels buffers of samples floats
    // (zeroed); never shrinks, so what a running block holds stays valid.
    void Reserve(int32_t channels, int32_t samples);
    int32_t GetChannelCapacity() const noexcept { return channelCapacity; }
    int32_t GetSampleCapacity() const noexcept { return sampleCapacity; }

    // Index 0 .. kChannelCount - 1.
    Channel& operator[](int32_t index) noexcept { return channels[index]; }
    const Channel& operator[](int32_t index) const noexcept { return channels[index]; }

private:
    Channel channels[kChannelCount];
    int32_t channelCapacity = 0;
    int32_t sampleCapacity = 0;
};
