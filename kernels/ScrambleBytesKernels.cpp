// Body of the byte scrambler, compiled once per processor build (there is no
// AVX-512 build, so that object stays empty). Callers reach it through the
// kernel pointer of kernels/ScrambleBytes.h.
// Threads: any; the kernel keeps no state of its own.
#include "kernels/ScrambleBytes.h"

#include <array>
#include <cstdint>

#if !YKERNEL_BUILD_Avx512

namespace YKernels::YKERNEL_BUILD {

namespace {

#if YKERNEL_BUILD_Avx2
constexpr int kVectorBytes = 32;
#else
constexpr int kVectorBytes = 16;
#endif
typedef uint8_t VB __attribute__((vector_size(kVectorBytes), aligned(1)));

constexpr uint8_t NextKey(uint8_t key) {
    return uint8_t(uint8_t(key + kScrambleAddend) ^ kScrambleMask);
}

// The key sequence is one cycle through all 256 values, so the keys for any
// run of bytes are a contiguous slice of this cycle (repeated past its end
// so that a whole vector can be loaded from any start), and position tells
// where a key stands in it.
struct KeyCycle {
    std::array<uint8_t, 256 + 64> keys{};
    std::array<uint8_t, 256> position{};
};

constexpr KeyCycle MakeKeyCycle() {
    KeyCycle cycle;
    uint8_t key = 0;
    for (int i = 0; i < 256; ++i) {
        cycle.keys[i] = key;
        cycle.position[key] = uint8_t(i);
        key = NextKey(key);
    }
    for (int i = 256; i < 256 + 64; ++i) cycle.keys[i] = cycle.keys[i - 256];
    return cycle;
}

constexpr bool IsFullCycle() {
    uint8_t key = 0;
    for (int i = 1; i < 256; ++i) {
        key = NextKey(key);
        if (key == 0) return false;
    }
    return NextKey(key) == 0;
}
static_assert(IsFullCycle(), "the scrambler constants must step the key through all 256 values");

constexpr KeyCycle kKeyCycle = MakeKeyCycle();

} // namespace

int64_t ScrambleBytes(uint8_t* buffer, int32_t length, uint8_t& key) {
    if (length <= 0) return 0;
    unsigned start = kKeyCycle.position[key];
    int32_t i = 0;
    for (; i + kVectorBytes <= length; i += kVectorBytes) {
        VB data, keys;
        __builtin_memcpy(&data, buffer + i, kVectorBytes);
        __builtin_memcpy(&keys, kKeyCycle.keys.data() + start, kVectorBytes);
        data ^= keys;
        __builtin_memcpy(buffer + i, &data, kVectorBytes);
        start = (start + kVectorBytes) & 255u;
    }
    for (; i < length; ++i) {
        buffer[i] ^= kKeyCycle.keys[start];
        start = (start + 1) & 255u;
    }
    key = kKeyCycle.keys[start];
    return 0;
}

} // namespace YKernels::YKERNEL_BUILD

#endif
