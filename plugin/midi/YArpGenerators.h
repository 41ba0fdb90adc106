#pragma once
#include <cstdint>

#include "core/YRandom.h"

// Which of the held keys a note row of a step plays, and how far up: rows
// 0..12 transpose every key by 12..0 semitones, 13..16 pick the second to
// fifth key, 17 a random key and octave, 18..23 the counting generators (up,
// up by two, down, down by two, up-down, up-down with repeated ends), whose
// positions carry on from step to step, and 24 the chord of every key. The
// random sequence that the steps draw from lives here too.
// Threads: the audio thread, under the plug-in's ramp lock; reset on the UI
// thread with blocks stopped.
class YArpGenerators {
public:
    static constexpr uint64_t kRandomSeed = 235342;

    // The sequences a step's generators run over; keys is at least 1.
    struct Lengths {
        Lengths(int32_t keys, int32_t octaves, int32_t sequenceLength) noexcept;
        int32_t keys, octaves;
        // Every key in every octave.
        int32_t notes;
        // The longest runs of the up and down, up-down, and up-down with
        // repeated ends generators, cut to the sequence length.
        int32_t run, upDownRun, repeatedEndsRun;
        // Where the up-by-two and down-by-two generators start again after
        // an even position ran out.
        int32_t oddRestart;
    };
    // Positions first .. last of the ascending held keys, transposed.
    struct Span {
        int32_t first = 0, last = 0, transpose = 0;
    };

    // The generators back to their start; the random sequence is kept.
    void ResetCounters() noexcept;
    // The generators and the random sequence back to their start.
    void Reset() noexcept;
    // The keys row plays; a counting row moves its generator on.
    Span Pick(int32_t row, const Lengths& lengths) noexcept;
    uint32_t NextRandom() noexcept { return random.NextRaw(); }

private:
    // Up, up by two, down, down by two, up-down, up-down with repeated ends.
    int32_t counters[6] = {};
    YRandom random{kRandomSeed};
};
