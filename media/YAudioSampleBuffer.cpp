/*
 * Manages the sample memory behind a buffer. The data pointers are what readers use, while blocks
 * holds ownership: an owning buffer has one block per pointer, an attached one has pointers but no
 * blocks. Operations that replace the contents go through Free first, and those that build new
 * samples from old ones do so in a second buffer and hand it over with TakeBlocks.
 */
#include "media/YAudioSampleBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include "core/YException.h"

namespace YAudioSampleBufferDetail {

constexpr size_t kAlignment = 32;
// One guard before the data, three after it.
constexpr int64_t kGuards = 4;

} // namespace YAudioSampleBufferDetail

void YAudioSampleBuffer::AlignedFree::operator()(float* block) const noexcept {
    std::free(block);
}

void YAudioSampleBuffer::Free() noexcept {
    data.clear();
    data.shrink_to_fit();
    blocks.clear();
    blocks.shrink_to_fit();
    length = 0;
    external = false;
    customChunks.reset();
}

void YAudioSampleBuffer::Allocate(int32_t channels, int64_t newLength) {
    using namespace YAudioSampleBufferDetail;
    channels = std::max(channels, 0);
    newLength = std::max<int64_t>(newLength, 0);
    // A matching owned shape returns before Free, so the custom chunks survive here as well as the
    // samples.
    if (!external && channels == GetChannelCount() && newLength == length && blocks.size() == data.size())
        return;
    Free();
    try {
        const size_t bytes = size_t(newLength + kGuards) * sizeof(float);
        // aligned_alloc wants a size that is a multiple of the alignment: 101 samples need 105 x 4
        // = 420 bytes, rounded up to 448.
        const size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
        blocks.reserve(size_t(channels));
        data.reserve(size_t(channels));
        for (int32_t c = 0; c < channels; ++c) {
            Block block(static_cast<float*>(std::aligned_alloc(kAlignment, rounded)));
            if (!block) throw std::bad_alloc();
            float* first = block.get();
            first[0] = first[newLength + 1] = first[newLength + 2] = first[newLength + 3] = 0.0f;
            blocks.push_back(std::move(block));
            // The first sample lies 4 bytes past the aligned start, so channel pointers are not
            // 32-byte aligned themselves and must not be passed to free.
            data.push_back(first + 1);
        }
    } catch (const std::bad_alloc&) {
        // A half-made buffer would leave channels without samples behind.
        Free();
        ThrowYException(YString::Static("Out of memory."));
    }
    length = newLength;
}

void YAudioSampleBuffer::Setup(int32_t channels, double rate, int64_t newLength, bool clear) {
    if (channels != GetChannelCount() || newLength != length || std::abs(rate - sampleRate) >= 1e-10 ||
        external) {
        // Freeing first defeats Allocate's early return, so a change of rate alone also gives new
        // blocks and drops the custom chunks.
        Free();
        sampleRate = rate;
        Allocate(channels, newLength);
    }
    if (clear)
        for (float* channel : data) std::fill(channel, channel + length, 0.0f);
}

YWaveChunks& YAudioSampleBuffer::NewCustomChunks() {
    customChunks = std::make_unique<YWaveChunks>();
    return *customChunks;
}

void YAudioSampleBuffer::TakeChannels(std::vector<std::vector<float>>&& channels, double rate) {
    for (const std::vector<float>& channel : channels)
        if (channel.size() != channels[0].size()) ThrowYException(YString("Channels of unequal length."));
    // Filling a temporary leaves this buffer as it was when memory runs out.
    YAudioSampleBuffer taken;
    taken.Allocate(int32_t(channels.size()), channels.empty() ? 0 : int64_t(channels[0].size()));
    for (size_t c = 0; c < channels.size(); ++c)
        std::copy(channels[c].begin(), channels[c].end(), taken.GetChannel(int32_t(c)));
    TakeBlocks(taken);
    sampleRate = rate;
}

void YAudioSampleBuffer::AttachExternal(float* const* channels, int32_t count, int64_t newLength,
                                        int64_t offset) {
    Free();
    for (int32_t c = 0; c < count; ++c) data.push_back(channels[c] + offset);
    length = newLength;
    external = true;
}

void YAudioSampleBuffer::Detach() noexcept {
    data.clear();
    data.shrink_to_fit();
    length = 0;
    external = false;
}

void YAudioSampleBuffer::AttachShared(const YAudioSampleBuffer& source, int64_t lengthLimit, int64_t offset) {
    if (&source == this || offset < 0 || offset > source.length || lengthLimit < 0)
        ThrowYException(YString::Static("Invalid sample buffer range."), YException::kBadArgument);
    // The pointers are gathered before Free, so a failed reserve changes nothing. With 1000 source
    // frames, offset 900 and limit 500, the length becomes 100.
    std::vector<float*> shared;
    shared.reserve(source.data.size());
    for (float* channel : source.data) shared.push_back(channel + offset);
    Free();
    data = std::move(shared);
    length = std::min(source.length - offset, lengthLimit);
    sampleRate = source.sampleRate;
    name = source.name;
    external = true;
}

void YAudioSampleBuffer::TakeBlocks(YAudioSampleBuffer& from) {
    if (&from == this) return;
    Free();
    data = std::move(from.data);
    blocks = std::move(from.blocks);
    length = from.length;
    external = from.external;
    name = from.name;
    // A moved-from vector has no guaranteed contents, so clear makes the empty state certain.
    from.data.clear();
    from.blocks.clear();
    from.length = 0;
    from.external = false;
}
