#pragma once
#include <cstdint>
#include <cstdlib>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "media/YAudioSampleBuffer.h"

// The checks every audio file reader's fuzz target makes: a read ends in a
// buffer whose channels all hold its length, or in a YException that leaves
// the buffer empty; anything else aborts.
template <typename Read> void FuzzAudioRead(const uint8_t* data, size_t size, Read&& read) {
    YMemoryStream stream(const_cast<uint8_t*>(data), int64_t(size));
    YAudioSampleBuffer buffer;
    // A buffer with samples first: a failed read must not leave them half there.
    buffer.Setup(2, 44100, 16, true);
    try {
        read(buffer, stream);
    } catch (const YException&) {
        if (buffer.GetChannelCount() != 0 || buffer.GetLength() != 0) std::abort();
        return;
    }
    if (buffer.GetLength() < 0 || (buffer.GetChannelCount() == 0 && buffer.GetLength() != 0)) std::abort();
    // Touch every sample and the guards, so a short block shows under ASan.
    volatile float sum = 0;
    for (int32_t c = 0; c < buffer.GetChannelCount(); ++c) {
        const float* channel = buffer.GetChannel(c);
        if (channel[-1] != 0.0f || channel[buffer.GetLength()] != 0.0f ||
            channel[buffer.GetLength() + 2] != 0.0f)
            std::abort();
        for (int64_t i = 0; i < buffer.GetLength(); ++i) sum = sum + channel[i];
    }
}
