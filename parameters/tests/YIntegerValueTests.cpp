/*
 * Checks one integer value template at 64 and 16 bits: conversion from normalized positions,
 * stepping, texts and loading from XML attributes. Results that would leave the type or the range
 * stop at its ends instead of wrapping, whichever of these ways they come in.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/YHashedString.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace {

constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
constexpr int64_t kHighest = std::numeric_limits<int64_t>::max();

void SetText(YXMLItem& item, const char* name, const char* text) {
    YVariant value;
    value.SetText(YString::ConstructAnsi(text));
    item.SetAttribute(YHashedString::Copied(name), value);
}

TEST(YIntegerValueTests, TheWidestRangeSaturatesInsteadOfOverflowing) {
    YInt64Value value(YValueCell<int64_t>(0), kLowest, kHighest);
    // 2^64 positions: the count is held to the 32-bit range.
    EXPECT_EQ(value.GetStepCount(), std::numeric_limits<int32_t>::max());
    // The width of the range does not fit into int64_t, so the expected step is worked out in
    // double and then truncated.
    EXPECT_EQ(value.GetInc(), int64_t(0.00025 * 18446744073709551615.0));
    // As a double the highest value rounds up to 2^63, one past the type, so a plain conversion
    // back would overflow.
    EXPECT_EQ(value.NormalizedToValue(1.0), kHighest);
    EXPECT_EQ(value.NormalizedToValue(0.0), kLowest);
    EXPECT_EQ(value.NormalizedToValue(2.0), kHighest);

    // Steps far past the ends stop at them.
    EXPECT_TRUE(value.Increment(std::numeric_limits<int32_t>::max(), 70));
    EXPECT_EQ(value.GetValue(), kHighest);
    EXPECT_TRUE(value.StepBy(std::numeric_limits<int32_t>::min()));
    EXPECT_EQ(value.GetValue(), kLowest);

    value.SetText(YString("99999999999999999999999"));
    EXPECT_EQ(value.GetValue(), kHighest);
    value.SetText(YString("-9223372036854775808"));
    EXPECT_EQ(value.GetValue(), kLowest);
}

TEST(YIntegerValueTests, EachWidthReadsWritesAndStepsItsOwnNumbers) {
    // The upper end needs more than 32 bits, so a passage through int32_t would spoil the numbers
    // below.
    YInt64Value wide(YValueCell<int64_t>(0), 0, 100000000000);
    wide.SetText(YString("12345678901x"));
    EXPECT_EQ(wide.GetValue(), 12345678901);
    EXPECT_EQ(wide.GetText(), "12345678901");
    wide.SetFormat("{0} bpm");
    EXPECT_EQ(wide.GetDisplayText(), "12345678901 bpm");
    EXPECT_TRUE(wide.ParseDisplayText(YString("98765432109 bpm")));
    EXPECT_EQ(wide.GetValue(), 98765432109);
    // A text without a number is refused and leaves the value as it was.
    EXPECT_FALSE(wide.ParseDisplayText(YString("many bpm")));
    EXPECT_EQ(wide.GetValue(), 98765432109);

    YInt16Value narrow(YValueCell<int16_t>(0), std::numeric_limits<int16_t>::min(),
                       std::numeric_limits<int16_t>::max());
    narrow.SetText(YString("70000"));
    EXPECT_EQ(narrow.GetValue(), 32767);
    EXPECT_EQ(narrow.GetStepCount(), 65536);
    // 0.00025 * 65535 is 16.38, truncated to 16. The large step is ten times that truncated step,
    // 160, rather than 0.0025 * 65535 = 163.
    EXPECT_EQ(narrow.GetInc(), 16);
    EXPECT_EQ(narrow.GetMaxInc(), 160);
    // With 1 as the second argument a step counts double, so three steps back are 3 * 16 * 2 = 96.
    EXPECT_TRUE(narrow.Increment(-3, 1));
    EXPECT_EQ(narrow.GetValue(), 32767 - 96);
}

TEST(YIntegerValueTests, SixteenBitAttributesKeepTheirSign) {
    YXMLItem item(YString("value"));
    SetText(item, "min", "-10");
    SetText(item, "default", "-3");
    // The constructed range 0 to 1 would not admit -3, so the loaded minimum must be in force when
    // the default is taken. No value is given here, and the value ends up equal to the default.
    YInt16Value value(YValueCell<int16_t>(0), 0, 1);
    value.LoadAttributes(item);
    EXPECT_EQ(value.GetMin(), -10);
    EXPECT_EQ(value.GetValue(), -3);
    EXPECT_TRUE(value.IsDefault());
}

} // namespace
