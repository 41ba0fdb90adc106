#pragma once
#include <atomic>
#include <cstdint>

// The random generator behind every random decision of the framework: the
// 48-bit linear congruential recurrence of the drand48 family,
// s = (s * 25214903917 + 11) mod 2^48. Each draw takes one step and derives
// its result from the new state's bits 47 to 16 (r below).
// GlobalRandom is the one shared instance (presets, names, multiparameters,
// modulators, the generator, envelopes, the XML and expression randomizers);
// objects that must not disturb its sequence own a YRandom of their own.
// Threads: any. The state is one word read and written with relaxed
// ordering, one load and one store per draw, so draws never wait; two
// threads drawing at the same moment may get the same number. An owned
// instance belongs to the thread that runs its owner.
class YRandom {
public:
    static constexpr uint64_t kMultiplier = 25214903917ull;
    static constexpr uint64_t kAddend = 11;
    static constexpr uint64_t kMask = (uint64_t(1) << 48) - 1;

    explicit YRandom(uint64_t seed = 0) noexcept : state(seed & kMask) {}
    YRandom(const YRandom&) = delete;
    YRandom& operator=(const YRandom&) = delete;

    // Only the low 48 bits are kept.
    void Seed(uint64_t seed) noexcept { state.store(seed & kMask, std::memory_order_relaxed); }
    uint64_t GetState() const noexcept { return state.load(std::memory_order_relaxed); }

    // r: 0 .. 4294967295.
    uint32_t NextRaw() noexcept { return uint32_t(Step() >> 16); }
    // r, with 4294967295 folded to 0: 0 .. 4294967294.
    uint32_t NextUInt() noexcept {
        const uint32_t r = NextRaw();
        return r == 0xFFFFFFFFu ? 0 : r;
    }
    // NextUInt / 4294967295: 0 <= x < 1 in double precision.
    double NextReal() noexcept { return double(NextUInt()) * 2.3283064370807974e-10; }
    // 2 NextUInt / 4294967295 - 1: -1 <= x < 1.
    double NextSigned() noexcept { return double(NextUInt()) * 4.656612874161595e-10 - 1.0; }
    // r mod n: 0 .. n - 1; n above 0 is the caller's duty.
    uint32_t NextBelow(uint32_t n) noexcept { return NextRaw() % n; }
    // lo + r mod (hi - lo + 1): lo .. hi; hi below lo gives lo.
    int32_t NextRange(int32_t lo, int32_t hi) noexcept {
        const uint32_t r = NextRaw();
        const int64_t span = int64_t(hi) - int64_t(lo) + 1;
        return span <= 0 ? lo : int32_t(int64_t(lo) + int64_t(uint64_t(r) % uint64_t(span)));
    }
    // r & 1, bit 16 of the state.
    uint32_t NextBit() noexcept { return NextRaw() & 1u; }

private:
    uint64_t Step() noexcept {
        const uint64_t next = (state.load(std::memory_order_relaxed) * kMultiplier + kAddend) & kMask;
        state.store(next, std::memory_order_relaxed);
        return next;
    }

    std::atomic<uint64_t> state;
};

// The process-wide generator, seeded once when the library loads from the
// millisecond counter and never reset.
extern YRandom GlobalRandom;
