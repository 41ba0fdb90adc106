#pragma once
#include "kernels/YKernelDispatch.h"

#include <cstdint>

// The framework's reversible byte-wise obfuscation of compressed data (zlib
// streams of the large resource library). Each byte is XORed with a running
// key byte k, which then steps to ((k + kScrambleAddend) mod 256) XOR
// kScrambleMask. The key sequence depends only on the starting key, so the
// same call scrambles and unscrambles, and data may be processed in chunks of
// any size as long as the caller carries the key byte on.
// The three constants are part of the stored format: data scrambled with
// other values cannot be read back. With an odd addend and an even mask the
// key runs through all 256 values before it repeats.
// Threads: any; the caller owns the key byte.

constexpr uint8_t kScrambleInitialKey = 0x5D;
constexpr uint8_t kScrambleAddend = 0x3B;
constexpr uint8_t kScrambleMask = 0xA6;

// The kernel in the list form of YKernelDispatch.h: scrambles length bytes
// of buffer in place starting from key, and stores the key for the byte after
// the last one back into key. A length of 0 or less changes nothing. Always
// returns 0. The AVX2 build runs at processor level 8, the baseline build at
// every other level (there is no AVX-512 build).
#define YSCRAMBLE_BYTES_KERNELS(X, C)                                                                        \
    C(ScrambleBytes, int64_t, (uint8_t * buffer, int32_t length, uint8_t & key), (buffer, length, key),      \
      Sse2::ScrambleBytes, Avx2::ScrambleBytes, Sse2::ScrambleBytes)

#define YSCRAMBLE_BYTES_DECLARE(name, R, params, args, ...) YKERNEL_DECLARE(name, R, params)
YSCRAMBLE_BYTES_KERNELS(YSCRAMBLE_BYTES_DECLARE, YSCRAMBLE_BYTES_DECLARE)
#undef YSCRAMBLE_BYTES_DECLARE

namespace YKernels::Sse2 {
int64_t ScrambleBytes(uint8_t* buffer, int32_t length, uint8_t& key);
}
namespace YKernels::Avx2 {
int64_t ScrambleBytes(uint8_t* buffer, int32_t length, uint8_t& key);
}
