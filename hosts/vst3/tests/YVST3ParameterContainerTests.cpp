/*
 * Pins down how the parameter container clamps, looks up and converts values, and how the edit
 * controller turns them into text and back. Each test builds its own object, so no state passes
 * between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hosts/vst3/YVST3EditController.h"
#include "hosts/vst3/YVST3ParameterContainer.h"
#include "testing/YExpectThrows.h"

TEST(YVST3ParameterContainerTests, ValuesStayInsideTheUnitRange) {
    YVST3ParameterContainer parameters;
    // The default of 1.5 is out of range, so Add has to clamp it too.
    parameters.Add(7, u"Gain", 0, 1.5, vst3::ParameterInfo::kCanAutomate);
    EXPECT_EQ(parameters.GetNormalized(7), 1.0);
    struct Case {
        double value, stored;
    };
    // Out-of-range values are clamped and still reported as kResultOk. NaN compares false with
    // everything, so it needs its own row: it must end as 0.
    for (const Case& c : {Case{0.25, 0.25}, Case{-3.0, 0.0}, Case{2.0, 1.0},
                          Case{std::numeric_limits<double>::quiet_NaN(), 0.0}}) {
        EXPECT_EQ(parameters.SetNormalized(7, c.value), vst3::kResultOk);
        EXPECT_EQ(parameters.GetNormalized(7), c.stored) << c.value;
    }
    // An unknown id reads as 0.0, the same as a parameter at its minimum; only the setter's result
    // tells them apart.
    EXPECT_EQ(parameters.SetNormalized(8, 0.5), vst3::kResultFalse);
    EXPECT_EQ(parameters.GetNormalized(8), 0.0);
}

TEST(YVST3ParameterContainerTests, RejectsADuplicateIdAndKeepsTheFirst) {
    YVST3ParameterContainer parameters;
    parameters.Add(1, u"Type", 3, 0.0, 0);
    ExpectThrows([&] { parameters.Add(1, u"Other", 0, 1.0, 0); }, "The parameter id is listed twice.");
    ASSERT_EQ(parameters.Count(), 1);
    vst3::ParameterInfo info{};
    ASSERT_EQ(parameters.GetInfo(0, info), vst3::kResultOk);
    EXPECT_EQ(std::u16string(info.title), u"Type");
    // GetInfo takes an index, not an id: the parameter with id 1 sits at index 0.
    EXPECT_EQ(parameters.GetInfo(1, info), vst3::kResultFalse);
    EXPECT_EQ(parameters.GetInfo(-1, info), vst3::kResultFalse);
    ASSERT_TRUE(parameters.SetTitleAndSteps(1, u"Mode", 4));
    ASSERT_EQ(parameters.GetInfo(0, info), vst3::kResultOk);
    EXPECT_EQ(std::u16string(info.title), u"Mode");
    EXPECT_EQ(info.stepCount, 4);
}

TEST(YVST3ParameterContainerTests, SteppedValuesConvertToWholeStepsAndBack) {
    YVST3ParameterContainer parameters;
    parameters.Add(1, u"Type", 3, 0.0, 0);
    struct Case {
        double normalized, plain;
    };
    // A step count of 3 means four values, each owning a quarter of the range: 0.24 * 4 = 0.96
    // gives 0, 0.25 * 4 gives 1, and 1.0 * 4 = 4 is held at 3.
    for (const Case& c : {Case{0.0, 0}, Case{0.24, 0}, Case{0.25, 1}, Case{0.99, 3}, Case{1.0, 3}})
        EXPECT_EQ(parameters.ToPlain(1, c.normalized), c.plain) << c.normalized;
    // The way back divides by the step count, not by the number of values; 9 / 3 is held at 1.
    EXPECT_DOUBLE_EQ(parameters.ToNormalized(1, 2.0), 2.0 / 3.0);
    EXPECT_EQ(parameters.ToNormalized(1, 9.0), 1.0);
}

TEST(YVST3ParameterContainerTests, ControllerTextRoundTripsAndRefusesGarbage) {
    YVST3EditController* controller = new YVST3EditController;
    controller->Parameters().Add(3, u"Mix", 0, 0.5, 0);
    vst3::String128 text{};
    ASSERT_EQ(controller->getParamStringByValue(3, 0.25, text), vst3::kResultOk);
    // Starts outside the unit range, so a parse that wrote nothing would show.
    double value = -1;
    ASSERT_EQ(controller->getParamValueByString(3, text, value), vst3::kResultOk);
    EXPECT_DOUBLE_EQ(value, 0.25);
    char16_t garbage[] = u"loud";
    EXPECT_EQ(controller->getParamValueByString(3, garbage, value), vst3::kResultFalse);
    EXPECT_EQ(controller->getParamStringByValue(4, 0.25, text), vst3::kResultFalse);
    controller->release();
}
