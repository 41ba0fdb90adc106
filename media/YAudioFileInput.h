#pragma once
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "core/YException.h"
#include "io/streams/YStream.h"
#include "media/YAudioSampleBuffer.h"

// What the audio file readers share: byte-order loads, their error and the
// size check that keeps a damaged header from sizing an allocation.
namespace YAudioFileInput {

// Throws YException code 256 with a static message.
[[noreturn]] inline void Invalid(const char* message) {
    ThrowYException(YString::Static(message), YException::kData);
}

inline uint16_t LittleUInt16(const uint8_t* p) noexcept {
    return uint16_t(p[0] | p[1] << 8);
}
inline int32_t LittleInt32(const uint8_t* p) noexcept {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
inline uint16_t BigUInt16(const uint8_t* p) noexcept {
    return uint16_t(p[0] << 8 | p[1]);
}
inline int32_t BigInt32(const uint8_t* p) noexcept {
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}

// Bytes after the position, or the largest count for a stream that cannot
// tell its size (its reads then fail at the real end).
inline int64_t BytesLeft(YStream& stream) {
    try {
        return std::max<int64_t>(stream.GetSize() - stream.GetPosition(), 0);
    } catch (const YException&) {
        return std::numeric_limits<int64_t>::max();
    }
}

// Runs a read; on any failure the buffer is emptied, a YException passes
// on and running out of memory becomes "Out of memory.".
template <typename Body> void GuardRead(YAudioSampleBuffer& buffer, Body&& body) {
    try {
        body();
    } catch (const std::bad_alloc&) {
        buffer.Free();
        ThrowYException(YString::Static("Out of memory."));
    } catch (...) {
        buffer.Free();
        throw;
    }
}

} // namespace YAudioFileInput
