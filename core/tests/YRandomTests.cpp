/*
 * Checks YRandom's 48-bit recurrence and the draws built on it. Interesting raw outputs are too
 * rare to wait for, so StateBeforeRaw computes the state that leads to a chosen one, and tests
 * seed with it before each draw.
 */
#include <gtest/gtest.h>

#include "core/YRandom.h"

namespace YRandomTestsDetail {

// The state whose next step is next: the recurrence run backwards with the
// multiplier's inverse modulo 2^48 (found by Newton's iteration).
uint64_t StateBefore(uint64_t next) {
    // An odd multiplier is its own inverse modulo 8, so the start has 3 correct bits. Each round
    // doubles them: 6, 12, 24, 48. Wrapping at 2^64 does no harm, since 2^48 divides it.
    uint64_t inverse = YRandom::kMultiplier;
    for (int i = 0; i < 6; ++i) inverse *= 2 - YRandom::kMultiplier * inverse;
    return ((next - YRandom::kAddend) * inverse) & YRandom::kMask;
}

// A state whose next raw output is r.
uint64_t StateBeforeRaw(uint32_t r) {
    // The raw output is the upper 32 of the state's 48 bits; the low 16 are left at zero.
    return StateBefore(uint64_t(r) << 16);
}

} // namespace YRandomTestsDetail

TEST(YRandomTests, StepsTheDrand48RecurrenceFromItsSeed) {
    YRandom random(0);
    EXPECT_EQ(random.NextRaw(), 0u);
    EXPECT_EQ(random.NextRaw(), 4232237u);
    EXPECT_EQ(random.NextRaw(), 178803790u);
    // Only 48 bits of a seed count.
    YRandom wide((uint64_t(1) << 50) | 5);
    YRandom narrow(5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(wide.NextRaw(), narrow.NextRaw()) << i;
    EXPECT_EQ(wide.GetState(), narrow.GetState());
}

TEST(YRandomTests, TheHighestRawOutputFoldsToTheBottomOfEachRange) {
    using YRandomTestsDetail::StateBeforeRaw;
    struct Case {
        uint32_t raw;
        uint32_t uintValue;
        double real, signedValue;
    };
    // The values fit r modulo 2^32 - 1, which takes the highest raw output to 0 and hence to the
    // bottom of each range.
    for (const Case& c : {Case{0xFFFFFFFFu, 0, 0.0, -1.0}, Case{0xFFFFFFFEu, 0xFFFFFFFEu, 0.0, 0.0},
                          Case{0x80000000u, 0x80000000u, 0.5, 0.0}, Case{0, 0, 0.0, -1.0}}) {
        YRandom random(StateBeforeRaw(c.raw));
        EXPECT_EQ(random.NextUInt(), c.uintValue) << c.raw;
        random.Seed(StateBeforeRaw(c.raw));
        const double real = random.NextReal();
        random.Seed(StateBeforeRaw(c.raw));
        const double signedValue = random.NextSigned();
        if (c.raw == 0xFFFFFFFEu) {
            // The largest values stay below 1 in double precision.
            EXPECT_LT(real, 1.0);
            // 1 - 1 / (2^32 - 1) is about 0.99999999977. Dividing by 2^32 instead would give
            // 0.99999999953 and fail.
            EXPECT_GT(real, 0.9999999997);
            EXPECT_LT(signedValue, 1.0);
            EXPECT_EQ(float(real), 1.0f) << "a float user rounds it up";
        } else {
            EXPECT_NEAR(real, c.real, 1e-9) << c.raw;
            EXPECT_NEAR(signedValue, c.signedValue, 1e-9) << c.raw;
        }
    }
}

TEST(YRandomTests, BoundedDrawsStayInsideTheirRangeAndAlwaysStep) {
    using YRandomTestsDetail::StateBeforeRaw;
    struct Case {
        uint32_t raw;
        int32_t lo, hi, range;
        uint32_t below, bit;
    };
    // Draws fit lo + raw % size: raw 10 on -3..3 gives -3 + 10 % 7 = 0. The full int32_t range has
    // 2^32 values, a size that 32 bits cannot hold. A reversed range such as 9..2 gives lo.
    for (const Case& c : {Case{7, 5, 5, 5, 1, 1}, Case{10, -3, 3, 0, 0, 0}, Case{0xFFFFFFFFu, 0, 9, 5, 5, 1},
                          Case{12, -2147483647 - 1, 2147483647, -2147483636, 2, 0}, Case{4, 9, 2, 9, 4, 0}}) {
        YRandom random(StateBeforeRaw(c.raw));
        const uint64_t before = random.GetState();
        EXPECT_EQ(random.NextRange(c.lo, c.hi), c.range) << c.raw << " " << c.lo << ".." << c.hi;
        EXPECT_NE(random.GetState(), before) << "a one-value range still steps";
        random.Seed(StateBeforeRaw(c.raw));
        EXPECT_EQ(random.NextBelow(c.lo == c.hi ? 6 : 10), c.below) << c.raw;
        random.Seed(StateBeforeRaw(c.raw));
        EXPECT_EQ(random.NextBit(), c.bit) << c.raw;
    }
}

TEST(YRandomTests, AnOwnedGeneratorLeavesTheSharedOneAlone) {
    const uint64_t shared = GlobalRandom.GetState();
    YRandom first(1234), second(1234);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(first.NextRaw(), second.NextRaw()) << i;
    EXPECT_EQ(GlobalRandom.GetState(), shared);
    GlobalRandom.NextRaw();
    // Shows that a draw does change the shared state, so the equality above is a real check.
    EXPECT_NE(GlobalRandom.GetState(), shared);
}
