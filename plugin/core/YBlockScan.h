#pragma once
#include <bit>
#include <cstdint>

// Scans of a block's samples for the block entry's clamp and silence watch:
// the largest |x| of a channel as the bits of the float. For non-negative
// floats the integer order is the number order, the infinities lie above
// every finite value and NaN above them, and the integer maximum vectorises
// without the float maximum's NaN rules. Built for each vector unit and
// chosen on the first call, as the kernels choose theirs. Any thread; no
// allocation.
namespace YBlockScan {

constexpr uint32_t kMagnitudeMask = 0x7fffffffu;

inline int32_t MagnitudeBits(float x) noexcept {
    return int32_t(std::bit_cast<uint32_t>(x) & kMagnitudeMask);
}

int32_t LargestBits(const float* channel, int32_t n) noexcept;
// Copies n samples from input to output (the same buffer: only the scan)
// and answers the copy's largest |x|: the dry pass and its scan in one.
int32_t CopyLargestBits(const float* input, float* output, int32_t n) noexcept;

} // namespace YBlockScan
