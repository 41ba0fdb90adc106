/*
 * Turns a note row into a span of held-key positions and a transposition, by formula, random draw
 * or one of six counters. Each counter holds the next position and is checked against its limit
 * only when Pick uses it, so a run that got shorter between steps starts again instead of reaching
 * past the held keys.
 */
#include "plugin/midi/YArpGenerators.h"

#include <algorithm>
#include <iterator>

// A single note gives upDownRun 0, which makes cycle return 0 each time, and oddRestart 0, as
// there is no position 1.
YArpGenerators::Lengths::Lengths(int32_t keyCount, int32_t octaveCount, int32_t sequenceLength) noexcept
    : keys(keyCount), octaves(octaveCount), notes(keyCount * octaveCount),
      run(std::min(notes, sequenceLength)), upDownRun(std::min(2 * notes - 2, sequenceLength)),
      repeatedEndsRun(std::min(2 * notes, sequenceLength)), oddRestart(notes < 2 ? notes - 1 : 1) {}

void YArpGenerators::ResetCounters() noexcept {
    std::fill(std::begin(counters), std::end(counters), 0);
}

void YArpGenerators::Reset() noexcept {
    ResetCounters();
    random.Seed(kRandomSeed);
}

YArpGenerators::Span YArpGenerators::Pick(int32_t row, const Lengths& lengths) noexcept {
    const int32_t n = lengths.keys;
    const int32_t u = lengths.notes;
    Span span;
    const auto up = [&](int32_t k) {
        span.first = span.last = k % n;
        span.transpose = 12 * (k / n);
    };
    const auto down = [&](int32_t k) {
        span.first = span.last = n - 1 - k % n;
        span.transpose = 12 * (lengths.octaves - 1 - k / n);
    };
    const auto byTwo = [&](int32_t& counter) {
        int32_t k = counter;
        // With five notes the positions go 0, 2, 4; then 6 is even and restarts at 1, 3; then 5 is
        // odd and restarts at 0.
        if (k >= lengths.run) k = k % 2 ? 0 : lengths.oddRestart;
        counter = k + 2;
        return k;
    };
    const auto cycle = [&](int32_t& counter, int32_t limit) {
        int32_t k = counter;
        if (k >= limit) k = 0;
        counter = k + 1;
        return k;
    };
    if (row <= 12) {
        // first and last stay 0, so the lowest held key plays: row 0 an octave up, row 12 as it
        // is.
        span.transpose = 12 - row;
    } else if (row <= 16) {
        // With 3 keys row 16 wraps to 4 % 3 = 1, the second key.
        span.first = span.last = (row - 12) % n;
    } else if (row == 17) {
        const int32_t r = int32_t(NextRandom() % uint32_t(u));
        span.first = span.last = r % n;
        span.transpose = 12 * (r / n);
    } else if (row == 18) {
        up(cycle(counters[0], lengths.run));
    } else if (row == 19) {
        up(byTwo(counters[1]));
    } else if (row == 20) {
        down(cycle(counters[2], lengths.run));
    } else if (row == 21) {
        down(byTwo(counters[3]));
    } else if (row == 22) {
        const int32_t k = cycle(counters[4], lengths.upDownRun);
        // For 3 notes k runs 0 .. 3, and 3 folds back to 6 - 2 - 3 = 1: the order 0 1 2 1 repeats
        // neither end.
        up(k < u ? k : 2 * u - 2 - k);
    } else if (row == 23) {
        const int32_t k = cycle(counters[5], lengths.repeatedEndsRun);
        up(k < u ? k : 2 * u - 1 - k);
    } else {
        span.last = n - 1;
    }
    return span;
}
