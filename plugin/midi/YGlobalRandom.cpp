/*
 * Draws numbers from 0 up to but not including 1 out of a 48-bit state, either one the caller owns
 * (Step) or one shared by the whole program (Next and Seed). Both advance first and then convert,
 * so equal states give equal sequences.
 */
#include "plugin/midi/YGlobalRandom.h"

#include <atomic>

#include "plugin/core/YAudioPluginBase.h"

namespace {

constexpr uint64_t kMask = (uint64_t(1) << 48) - 1;
constexpr uint64_t kMultiplier = 25214903917ull;
constexpr uint64_t kIncrement = 11;
// Marks a state that was never seeded.
constexpr uint64_t kUnseeded = ~uint64_t(0);

std::atomic<uint64_t> globalState{kUnseeded};

uint64_t Advance(uint64_t state) noexcept {
    // The product may wrap at 64 bits without harm, since only the low 48 bits are kept.
    return (state * kMultiplier + kIncrement) & kMask;
}

double ToUnit(uint64_t state) noexcept {
    const uint64_t r = state >> 16;
    // The top 32 of the 48 bits count, so 0x80000000 gives 0.5; the largest value becomes 0.
    if (r == 0xFFFFFFFFull) return 0;
    return double(r) * (1.0 / 4294967296.0);
}

} // namespace

double YGlobalRandom::Step(uint64_t& state) noexcept {
    state = Advance(state);
    return ToUnit(state);
}

double YGlobalRandom::Next() noexcept {
    uint64_t state = globalState.load(std::memory_order_relaxed);
    // The first draw without a Seed starts from the clock.
    if (state == kUnseeded) state = YAudioPluginBase::Now() & kMask;
    const uint64_t next = Advance(state);
    globalState.store(next, std::memory_order_relaxed);
    return ToUnit(next);
}

void YGlobalRandom::Seed(uint64_t seed) noexcept {
    // The mask also keeps any seed from equalling kUnseeded, which has bits above the 48.
    globalState.store(seed & kMask, std::memory_order_relaxed);
}
