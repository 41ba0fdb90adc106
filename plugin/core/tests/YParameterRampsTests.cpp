/*
 * Checks how scheduled points become ramps that move a parameter's current value while a block is
 * processed in sub-blocks. Schedule adds a point to a parameter's ramp, Prepare works out the
 * length of the next sub-block, Process advances the ramps by that many samples, and Finish closes
 * the block. Point positions are relative to the current sample, so they shrink as samples are
 * processed. Ramp records come from a pool filled by Reserve, and the tests watch the active and
 * free counts to see them taken and returned.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "parameters/YLinkParameter.h"
#include "parameters/YParameter.h"
#include "parameters/YParameterKinds.h"
#include "plugin/core/YParameterRamps.h"
#include "runtime/YEvent.h"

namespace YParameterRampsTestsDetail {

// A host table of ranged 0..1 parameters, each at 0.
struct Table : YHostParameterLookup {
    // Every parameter starts at 0, and a new ramp starts from the current value, so the expected
    // numbers below count up from 0 unless a test sets another value first.
    explicit Table(int count) {
        for (int i = 0; i < count; ++i) {
            parameters.push_back(std::make_unique<YRangedParameter>(YValueCell<double>(0), 0, 1, "{0.4}"));
            YParameter::SetupReal(*parameters.back(), nullptr, "P", "P", "");
        }
    }
    int32_t GetParameterCount() const override { return int32_t(parameters.size()); }
    YAutomatable* GetParameter(int32_t index) const override {
        return index >= 0 && index < GetParameterCount() ? parameters[size_t(index)].get() : nullptr;
    }
    double Current(int index) const { return parameters[size_t(index)]->GetNormalized(); }

    std::vector<std::unique_ptr<YRangedParameter>> parameters;
};

// The positions of the points of a row's ramp.
std::vector<int32_t> Positions(const YParameterRamps& ramps, int32_t index) {
    // Stays empty when the row has no active ramp.
    std::vector<int32_t> positions;
    if (const YParameterRamp* ramp = ramps.Find(index))
        for (int i = 0; i < ramp->count; ++i) positions.push_back(ramp->points[i].position);
    return positions;
}

// Between two points the value is linear: from 0.2 at -25 to 0.6 at 75, zero lies a quarter of the
// way, giving 0.3. Two points at the same position yield the second value instead of a division by
// zero. A first point still ahead of zero yields its own value, and the case ending at 4.0 would
// reach 2.0 but is limited to 1.0.
TEST(YParameterRampsTests, ValueAtZeroInterpolatesAndNeverDividesByZero) {
    struct Case {
        int32_t p0;
        double y0;
        int32_t p1;
        double y1;
        double expected;
    };
    for (const Case& c :
         {Case{10, 0.3, 20, 0.9, 0.3}, Case{0, 0.2, 100, 0.6, 0.2}, Case{-25, 0.2, 75, 0.6, 0.3},
          Case{-100, 0.2, 0, 0.6, 0.6}, Case{-5, 0.2, -5, 0.7, 0.7}, Case{0, 0.2, 0, 0.7, 0.7},
          Case{-50, 0.0, 50, 4.0, 1.0}, Case{-10, 0.5, YParameterRamps::kEndOfBlock, 0.5, 0.5}}) {
        YParameterRamp ramp;
        ramp.count = 2;
        ramp.points[0] = {c.p0, c.y0};
        ramp.points[1] = {c.p1, c.y1};
        const double value = ramp.ValueAtZero();
        EXPECT_TRUE(std::isfinite(value)) << c.p0 << " " << c.p1;
        EXPECT_NEAR(value, c.expected, 1e-12) << c.p0 << " " << c.p1;
    }
}

TEST(YParameterRampsTests, ARampMovesTheCurrentValueSubBlockBySubBlock) {
    Table table(1);
    YParameterRamps ramps(table);
    ramps.Reserve(1);
    // Has to come before Schedule, which takes the ramp's starting point from the current value.
    table.parameters[0]->SetNormalized(0.2);
    ASSERT_TRUE(ramps.Schedule(100, 0, 0.6));
    int32_t maxSubBlock = 4096;
    // The sub-block stops at the ramp's last point, 100, although the block has 256 samples.
    EXPECT_EQ(ramps.Prepare(256, maxSubBlock, 32, false), 100);
    EXPECT_DOUBLE_EQ(table.Current(0), 0.2);
    // Each 25 of the 100 samples covers a quarter of the distance from 0.2 to 0.6, a step of 0.1.
    for (double expected : {0.3, 0.4, 0.5, 0.6}) {
        ramps.Process(25, 4096);
        EXPECT_NEAR(table.Current(0), expected, 1e-12);
    }
    // The ramp reached its end: the record went back to the pool.
    EXPECT_EQ(ramps.GetActiveCount(), 0);
    EXPECT_EQ(ramps.GetFreeCount(), 1);
}

TEST(YParameterRampsTests, NewPointsCutAwayLaterOnesAndKeepOlderOnesAtTheSamePosition) {
    Table table(1);
    YParameterRamps ramps(table);
    ramps.Reserve(1);
    ramps.Schedule(100, 0, 0.5);
    // The point at 100 is later than the new one and is dropped. Position 0 is the starting point
    // that Schedule added by itself.
    ramps.Schedule(50, 0, 0.7);
    EXPECT_EQ(Positions(ramps, 0), (std::vector<int32_t>{0, 50}));

    // A second value at the last point's position replaces it.
    ramps.Schedule(50, 0, 0.9);
    EXPECT_EQ(Positions(ramps, 0), (std::vector<int32_t>{0, 50}));
    EXPECT_DOUBLE_EQ(ramps.Find(0)->points[1].value, 0.9);

    // With points after the match, the newer point goes right after the
    // older one and the later points are discarded.
    ramps.Schedule(80, 0, 0.1);
    ramps.Schedule(90, 0, 0.2);
    ramps.Schedule(50, 0, 0.3);
    EXPECT_EQ(Positions(ramps, 0), (std::vector<int32_t>{0, 50, 50}));
    EXPECT_DOUBLE_EQ(ramps.Find(0)->points[1].value, 0.9);
    EXPECT_DOUBLE_EQ(ramps.Find(0)->points[2].value, 0.3);
}

TEST(YParameterRampsTests, TheSixtyFifthPointReplacesTheLast) {
    Table table(1);
    YParameterRamps ramps(table);
    ramps.Reserve(1);
    // Together with the starting point, 63 calls fill all 64 places. From then on a later point
    // overwrites the last place, so 630 gives way to 1000 and then to 2000, while 620 before it
    // stays.
    for (int i = 1; i <= 63; ++i) ramps.Schedule(i * 10, 0, i / 100.0);
    ASSERT_EQ(ramps.Find(0)->count, 64);
    ramps.Schedule(1000, 0, 0.99);
    ramps.Schedule(2000, 0, 0.98);
    const YParameterRamp* ramp = ramps.Find(0);
    EXPECT_EQ(ramp->count, 64);
    EXPECT_EQ(ramp->points[62].position, 620);
    EXPECT_EQ(ramp->points[63].position, 2000);
    EXPECT_DOUBLE_EQ(ramp->points[63].value, 0.98);
}

TEST(YParameterRampsTests, AnUnchangedValueCreatesNoRampAndAnEmptyPoolAppliesAtOnce) {
    Table table(2);
    YParameterRamps ramps(table);
    ramps.Reserve(1);
    // The change from 0 is too small to count, so no record is taken and the only one stays free
    // for the next call.
    ramps.Schedule(10, 0, 0.5e-8);
    EXPECT_EQ(ramps.GetActiveCount(), 0);

    EXPECT_TRUE(ramps.Schedule(10, 0, 0.5));
    {
        // No record left on the audio thread for the second parameter: its
        // value is not lost.
        YRealtimeEventScope audioThread;
        // False reports that no ramp was made and the value was applied directly.
        EXPECT_FALSE(ramps.Schedule(10, 1, 0.75));
    }
    EXPECT_DOUBLE_EQ(table.Current(1), 0.75);
    EXPECT_EQ(ramps.GetActiveCount(), 1);

    // Off the audio thread an edit makes the record it needs.
    EXPECT_TRUE(ramps.Schedule(10, 1, 0.25));
    EXPECT_EQ(ramps.GetActiveCount(), 2);
    // Scheduling alone doesn't move the current value; that waits for processing.
    EXPECT_DOUBLE_EQ(table.Current(1), 0.75);
    EXPECT_EQ(Positions(ramps, 1), (std::vector<int32_t>{0, 10}));
}

TEST(YParameterRampsTests, PrepareHandlesFineStepsTheEndOfBlockAndFlushes) {
    Table table(2);
    table.parameters[1]->SetOption(YParameterFlags::kFineStep, true);
    YParameterRamps ramps(table);
    ramps.Reserve(2);

    // The end of the block is a placeholder here, as the block length is not known yet. Prepare
    // replaces it with 512, the length it is given.
    ramps.Schedule(YParameterRamps::kEndOfBlock, 0, 1.0);
    ramps.MarkEndOfBlock();
    int32_t maxSubBlock = 4096;
    EXPECT_EQ(ramps.Prepare(512, maxSubBlock, 32, false), 512);
    EXPECT_EQ(Positions(ramps, 0), (std::vector<int32_t>{0, 512}));
    EXPECT_EQ(maxSubBlock, 4096);

    ramps.Schedule(300, 1, 0.5);
    // Row 1 asks for fine steps, so its active ramp lowers both the returned length and the
    // caller's maxSubBlock to 32. Row 0 alone left the limit at 4096.
    EXPECT_EQ(ramps.Prepare(512, maxSubBlock, 32, false), 32);
    EXPECT_EQ(maxSubBlock, 32);
    EXPECT_EQ(ramps.GetSamplesAfterSubBlock(), 512);

    // A flush applies every ramp's last value and empties the store.
    EXPECT_EQ(ramps.Prepare(512, maxSubBlock, 32, true), 32);
    EXPECT_DOUBLE_EQ(table.Current(0), 1.0);
    EXPECT_DOUBLE_EQ(table.Current(1), 0.5);
    EXPECT_EQ(ramps.GetActiveCount(), 0);
    EXPECT_EQ(ramps.GetFreeCount(), 2);
}

// After 100 of 200 samples the points at 0 and 200 have moved to -100 and 100. The past point is
// kept because the next block still interpolates from it.
TEST(YParameterRampsTests, ARampWithPointsAheadSurvivesTheBlockEnd) {
    Table table(1);
    YParameterRamps ramps(table);
    ramps.Reserve(1);
    ramps.Schedule(200, 0, 1.0);
    int32_t maxSubBlock = 4096;
    ramps.Prepare(100, maxSubBlock, 32, false);
    ramps.Process(100, 4096);
    ramps.Finish();
    EXPECT_NEAR(table.Current(0), 0.5, 1e-12);
    EXPECT_EQ(Positions(ramps, 0), (std::vector<int32_t>{-100, 100}));
    ramps.Prepare(100, maxSubBlock, 32, false);
    ramps.Process(100, 4096);
    ramps.Finish();
    EXPECT_DOUBLE_EQ(table.Current(0), 1.0);
    EXPECT_EQ(ramps.GetActiveCount(), 0);
}

} // namespace YParameterRampsTestsDetail
