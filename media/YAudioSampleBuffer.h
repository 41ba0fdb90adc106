#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A multichannel float buffer of audio frames: what audio files decode into
// and encode from (dsp's YSampleBuffer is the one-channel storage of the
// delay lines and windows). It owns its channels, or refers to a caller's memory
// after AttachExternal.
// Threads: one thread at a time.
class YAudioSampleBuffer {
public:
    YAudioSampleBuffer() = default;
    YAudioSampleBuffer(const YAudioSampleBuffer&) = delete;
    YAudioSampleBuffer& operator=(const YAudioSampleBuffer&) = delete;

    // Releases the channels (external memory stays the caller's).
    void Free() noexcept;
    // Owned channels of length frames; reallocates when the channel count
    // or the length changes, and zeroes the channels when asked.
    void SetFormat(int32_t channels, double rate, int64_t length, bool clear);
    // Owns channels (all as long as the first) at rate without copying
    // them: for decoders that collect frames of a length not known before.
    // A failure leaves the buffer and channels as they were.
    void TakeChannels(std::vector<std::vector<float>>&& channels, double rate);
    // Refers to channel pointers (each offset by offset frames) without
    // owning them.
    void AttachExternal(float* const* channels, int32_t count, int64_t length, int64_t offset);

    int32_t GetChannelCount() const noexcept { return int32_t(pointers.size()); }
    int64_t GetLength() const noexcept { return length; }
    float* GetChannel(int32_t index) noexcept { return pointers[size_t(index)]; }
    const float* GetChannel(int32_t index) const noexcept { return pointers[size_t(index)]; }
    bool IsExternal() const noexcept { return external; }

    double sampleRate = 48000;
    // Bits per sample of the source or of the file to write.
    int32_t bitDepth = 32;

private:
    std::vector<std::vector<float>> owned;
    std::vector<float*> pointers;
    int64_t length = 0;
    bool external = false;
};
