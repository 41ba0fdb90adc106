#pragma once
#include <cstdint>

// The process-wide 48-bit random generator that multiparameter triggers and
// modulators draw from without a lock: state = state * 25214903917 + 11
// modulo 2^48, value = the upper 32 bits times 2^-32 (all ones give 0).
// Threads: any; one relaxed atomic word, so concurrent draws never wait
// (two threads may now and then draw the same value, which is harmless).
class YGlobalRandom {
public:
    // The next value in 0..1 (never 1).
    static double Next() noexcept;
    // Starts the sequence again from seed (tests; the first draw seeds from
    // the plug-in clock otherwise).
    static void Seed(uint64_t seed) noexcept;
    // One step of the generator on a state of one's own.
    static double Step(uint64_t& state) noexcept;
};
