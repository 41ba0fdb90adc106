#pragma once
#include <cstdint>

// 32-bit words stored as little-endian bytes, whatever the processor's own
// order: the word layout of the digest and cipher streams' blocks.
// Threads: pure functions, any thread.
inline uint32_t LoadLittleEndian(const uint8_t* bytes) noexcept {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

inline void StoreLittleEndian(uint32_t value, uint8_t* bytes) noexcept {
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}
