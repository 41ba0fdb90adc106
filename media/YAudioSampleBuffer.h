#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "media/YWaveChunks.h"

// A multichannel float buffer of audio frames: what audio files decode into
// and encode from, and what the generator's custom sample is made from
// (dsp's YSampleBuffer is the one-channel storage of the delay lines and
// windows). Each owned channel is one 32-byte aligned block of length + 4
// floats: a zero guard sample before the data and three after it, so
// interpolators may read one sample back and three ahead. It owns its
// blocks, or refers to a caller's memory or another buffer's blocks.
// Threads: one thread at a time.
class YEnvelopeEvaluator;

class YAudioSampleBuffer {
public:
    YAudioSampleBuffer() = default;
    YAudioSampleBuffer(const YAudioSampleBuffer&) = delete;
    YAudioSampleBuffer& operator=(const YAudioSampleBuffer&) = delete;
    ~YAudioSampleBuffer() { Free(); }

    // Releases owned blocks (attached memory stays its owner's) and the
    // custom chunks; rate, bit depth, float flag and name stay.
    void Free() noexcept;
    // Owned blocks of channels x length; keeps the samples when the shape
    // is already that, else the new data is not cleared (only the guards).
    // Throws "Out of memory." (code 0) and is then empty.
    void Allocate(int32_t channels, int64_t length);
    // Allocate, after a Free when the rate changes too; clear zeroes the samples.
    void Setup(int32_t channels, double rate, int64_t length, bool clear);
    // Owns channels (all as long as the first), copied into blocks.
    // Channels of unequal length throw and change nothing.
    void TakeChannels(std::vector<std::vector<float>>&& channels, double rate);
    // Refers to channel pointers (each offset by offset frames) without
    // owning them, until Detach or Free.
    void AttachExternal(float* const* channels, int32_t count, int64_t length, int64_t offset);
    // Forgets attached pointers without touching the memory.
    void Detach() noexcept;
    // Refers to source's blocks from offset on, at most lengthLimit frames;
    // source must outlive the attachment. An offset outside 0 ... source
    // length or a negative limit throws (code 2) and changes nothing.
    void AttachShared(const YAudioSampleBuffer& source, int64_t lengthLimit, int64_t offset);
    // Takes over from's owned blocks and length, leaving from empty; the
    // custom chunks go and the name becomes from's. Rate, bit depth and
    // float flag stay this buffer's.
    void TakeBlocks(YAudioSampleBuffer& from);

    // Every channel to newLength samples: a 37-tap windowed sinc with
    // highQuality, else Render's cubic reading. keepSum scales by the length
    // ratio so the sum of the samples stays. The buffer must hold samples
    // and newLength be above 0, else it throws (code 2) and changes nothing.
    // The custom chunks go; rate, bit depth and float flag stay.
    void Resample(int64_t newLength, bool highQuality, bool keepSum);
    // Renders count samples of source into destination from
    // destinationOffset on, reading from position in steps of step (source
    // samples), times gain and the envelope's value at each position (when
    // given), panned onto two destination channels by pan and spread, added
    // or replacing. Returns the position after the last sample. Positions
    // before the source give silence, and so do positions past it. Throws
    // (code 2) for a step that is not positive and finite or a range outside
    // the destination. Works in blocks of 1024 without allocating.
    static double Render(YAudioSampleBuffer& destination, int64_t destinationOffset, int32_t count,
                         const YAudioSampleBuffer& source, double position, double step, float gain,
                         float pan, float spread, YEnvelopeEvaluator* envelope, bool add);

    int32_t GetChannelCount() const noexcept { return int32_t(data.size()); }
    int64_t GetLength() const noexcept { return length; }
    float* GetChannel(int32_t index) noexcept { return data[size_t(index)]; }
    const float* GetChannel(int32_t index) const noexcept { return data[size_t(index)]; }
    bool IsExternal() const noexcept { return external; }
    YWaveChunks* GetCustomChunks() noexcept { return customChunks.get(); }
    // Replaces the custom chunks by an empty record and returns it.
    YWaveChunks& NewCustomChunks();

    double sampleRate = 48000;
    // Bits per sample of the source or of the file to write.
    int32_t bitDepth = 32;
    // Whether the source samples were floating point.
    bool isFloat = true;
    // The scale of the YAF file the samples came from; 0 otherwise.
    float amplitudeScale = 0;
    YString name;

private:
    struct AlignedFree {
        void operator()(float* block) const noexcept;
    };
    using Block = std::unique_ptr<float, AlignedFree>;

    // Per channel, the first sample.
    std::vector<float*> data;
    // Owned blocks (empty while external).
    std::vector<Block> blocks;
    int64_t length = 0;
    bool external = false;
    std::unique_ptr<YWaveChunks> customChunks;
};
