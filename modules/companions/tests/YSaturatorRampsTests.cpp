/*
 * Checks that resetting a used block restores the listed fields to those of a newly made one.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "modules/companions/YSaturatorRamps.h"

namespace {

// A new field of the block is compared only once it is listed here, and the test must also give it
// a non-default value before Reset.
auto Fields(const YSaturatorBlock& b) {
    return std::make_tuple(b.ramp, b.shaping, b.clamp, b.clampAtEnd, b.harmonics, b.compander, b.peak,
                           b.meters, b.watched, b.mixStart, b.mixStep, b.gainStart, b.gainStep, b.evenStart,
                           b.evenStep, b.mixLeft, b.gainLeft, b.evenLeft);
}

TEST(YSaturatorRampsTests, ResetGivesEveryFieldOfAFreshBlock) {
    YSaturatorBlock b;
    b.ramp = b.shaping = b.clamp = b.clampAtEnd = b.harmonics = b.compander = b.peak = b.meters = b.watched =
        true;
    b.mixStart = b.mixStep = b.gainStart = b.gainStep = b.evenStart = b.evenStep = 0.25;
    b.mixLeft = b.gainLeft = b.evenLeft = 3;
    b.Reset();
    EXPECT_TRUE(Fields(b) == Fields(YSaturatorBlock{}));
}

} // namespace
