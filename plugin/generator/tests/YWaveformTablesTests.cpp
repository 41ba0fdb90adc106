/*
 * Checks the shared waveform and step tables at chosen points, and the texts and the parameter
 * value that name a position among the shapes. The fixture builds the tables once, and the tests
 * then only read them. A position between two whole numbers is a blend of two neighbouring shapes,
 * and the texts and the morph value must agree on its name and on the range 0 to 15.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "parameters/YShapeParameter.h"
#include "parameters/YWaveformMorphValue.h"
#include "plugin/generator/YWaveformTables.h"

namespace YWaveformTablesTestsDetail {

// The tables are static, so one Build before the first test of the suite serves them all. A test
// that reads a table has to use this fixture.
struct Tables : ::testing::Test {
    static void SetUpTestSuite() { YWaveformTables::Build(); }
};

} // namespace YWaveformTablesTestsDetail

using YWaveformTablesTestsDetail::Tables;

TEST_F(Tables, TheRectangleRampsEveryEdgeOverSixteenPoints) {
    const float* t = YWaveformTables::Shape(11);
    // A ramp covers 16 points in 15 equal steps: point 7 is 7/15 on the way up, and 4088 is (4095
    // - 4088) / 15 = 7/15 on the way down. Both sides of the middle, 4095 and 4096, are 0.
    const struct {
        int32_t point;
        float value;
    } cases[] = {{0, 0},    {15, 1},    {16, 1},    {2000, 1},  {4079, 1}, {4080, 1},      {4095, 0},
                 {4096, 0}, {4111, -1}, {6000, -1}, {8176, -1}, {8191, 0}, {7, 7 / 15.0f}, {4088, 7 / 15.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(t[c.point], c.value) << c.point;
    // The hard rectangle has no ramps and stands at full level from the first point of each half.
    EXPECT_EQ(YWaveformTables::HardRectangle()[0], 1.0f);
    EXPECT_EQ(YWaveformTables::HardRectangle()[4096], -1.0f);
}

TEST_F(Tables, ShapeValuesAtKnownPoints) {
    const double quarterRoot = std::pow(std::sin(std::numbers::pi / 4), 0.2);
    EXPECT_FLOAT_EQ(YWaveformTables::Shape(10)[1024], float(quarterRoot)); // exponent 0.2
    // The sine is negative here, and a fractional power of a negative number is NaN. The power
    // therefore has to apply to the magnitude, with the sign put back.
    EXPECT_FLOAT_EQ(YWaveformTables::Shape(10)[8192 - 1024], float(-quarterRoot));
    EXPECT_FLOAT_EQ(YWaveformTables::Shape(5)[2048], 1);
    EXPECT_FLOAT_EQ(YWaveformTables::Shape(1)[1024], 0.5f);
    EXPECT_FLOAT_EQ(YWaveformTables::Shape(13)[0], 1);
    EXPECT_FLOAT_EQ(YWaveformTables::Shape(12)[4096], 0);
    // Fixed seeds: the same in every process.
    EXPECT_FLOAT_EQ(YWaveformTables::Shape(14)[0], float(38 * 2.0 / 32767 - 1));
    // The remainder, 0 to 999999, is mapped to -1 up to just below 1. Here it is 39906, which
    // gives 39906 * 0.000002 - 1 = -0.920188.
    EXPECT_FLOAT_EQ(YWaveformTables::Shape(15)[0], float((0xccdd1122u % 1000000u) * 0.000002 - 1));
    EXPECT_FLOAT_EQ(YWaveformTables::Shape(8)[0], 0);
    EXPECT_FLOAT_EQ(YWaveformTables::Shape(8)[8191], 0);
}

TEST_F(Tables, StepShapes) {
    for (int32_t i = 0; i < YWaveformTables::kStepSize; ++i) {
        ASSERT_EQ(YWaveformTables::StepShape(13)[i], YWaveformTables::StepShape(14)[i]) << i;
        ASSERT_EQ(YWaveformTables::StepShape(0)[i], 1.0f);
        // Some step shapes are mirror images: with 1024 points, reading at 1023 - i runs the other
        // table backwards.
        ASSERT_EQ(YWaveformTables::StepShape(2)[i], YWaveformTables::StepShape(1)[1023 - i]);
        ASSERT_EQ(YWaveformTables::StepShape(36)[i], YWaveformTables::StepShape(28)[1023 - i]);
        for (int32_t type = 0; type < YWaveformTables::kStepTypeCount; ++type) {
            const float v = YWaveformTables::StepShape(type)[i];
            ASSERT_TRUE(v >= 0 && v <= 1) << type << " " << i;
        }
    }
    const float* triangle = YWaveformTables::StepShape(17);
    EXPECT_FLOAT_EQ(triangle[0], 0);
    // An even number of points has no exact middle; the peak falls between 511 and 512, so point
    // 511 stays just short of 1.
    EXPECT_NEAR(triangle[511], 1, 1e-3);
    EXPECT_FLOAT_EQ(triangle[1023], 0);
    EXPECT_EQ(YWaveformTables::StepShape(15)[511], 0.0f);
    EXPECT_EQ(YWaveformTables::StepShape(15)[512], 1.0f);
}

TEST_F(Tables, ShapeTexts) {
    // Shares are whole percents, and a share that rounds to 0 is left out: 2.004 is 0.4% of the
    // next shape, so one name remains. At 3.25 shape 3 has 75% and shape 4 has 25%. Positions
    // outside the range are held to its ends, and NaN reads as 0.
    const struct {
        double position;
        const char* text;
    } cases[] = {{15, "Mess"},
                 {14.999, "Mess"},
                 {3.25, "75% Sine power 4, 25% Sine square"},
                 {2.004, "Sine power 8"},
                 {2.995, "Sine power 4"},
                 {-4, "Exponential"},
                 {99, "Mess"},
                 {std::nan(""), "Exponential"}};
    for (const auto& c : cases) {
        EXPECT_EQ(YWaveformTables::GetShapeText(c.position), YString::ConstructAnsi(c.text)) << c.position;
        EXPECT_EQ(FormatShapePosition(c.position), YString::ConstructAnsi(c.text)) << c.position;
    }
    // The step names follow the 16 shape names in one list, so step type 13 is at 16 + 13.
    EXPECT_STREQ(YWaveformTables::Name(16 + 13), "Step left smooth");
    EXPECT_EQ(YWaveformTables::ShapeIndexSine(), 5);
    EXPECT_EQ(YWaveformTables::ShapeIndexRectangle(), 11);
}

TEST_F(Tables, TheWaveformMorphValueNamesItsShapeOrTheBlendAndHoldsItsRange) {
    YWaveformMorphValue value{YValueCell<double>(3.0)};
    EXPECT_EQ(value.GetDisplayText(), YString::ConstructAnsi(YWaveformTables::Name(3)));
    // The normalised 0.5 is 0.5 * 15 = 7.5, halfway between shapes 7 and 8.
    const std::string blend =
        std::string("50% ") + YWaveformTables::Name(7) + ", 50% " + YWaveformTables::Name(8);
    EXPECT_EQ(value.NormalizedToDisplayText(0.5), YString::ConstructAnsi(blend.c_str()));
    EXPECT_EQ(value.NormalizedToDisplayText(1.0), YString::ConstructAnsi(YWaveformTables::Name(15)));
    // A stored 20 (another version's range) comes back as 15, marked changed.
    double stored = 20;
    // Refer ties the cell to `stored` itself, so the correction made while constructing the value
    // shows in the variable.
    YWaveformMorphValue clamped{YValueCell<double>::Refer(stored)};
    EXPECT_EQ(stored, 15);
    EXPECT_TRUE(clamped.IsSet());
    EXPECT_EQ(clamped.GetMin(), 0);
    EXPECT_EQ(clamped.GetMax(), 15);
}
