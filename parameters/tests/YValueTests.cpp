/*
 * Checks that ranged values over double, float, 32-bit integer, one-byte and choice-list storage
 * agree on clamping, stepping, 0..1 positions, text and XML form. Most tests build a value from a
 * cell, a range and sometimes a display format, drive it through its public calls, then compare
 * the number, the "set" mark and the returned "changed" flag. Storage tests send values through an
 * in-memory XML item with the Write and Read helpers, which differ in the store's flags. Text
 * tests run under several process locales, and the locale helper puts "C" back afterwards. Apart
 * from that locale, the tests share just the constant list of mode names.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/YHashedString.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace YValueTestsDetail {

// Runs a check in the C locale and again in one that writes a decimal comma.
template <typename Check> void InEveryLocale(Check&& check) {
    // The German locale is listed under two spellings because systems name it differently.
    // setlocale returns null for a name it doesn't have, and that pass is skipped, so a machine
    // without German locales checks "C" alone and still passes.
    for (const char* locale : {"C", "de_DE.UTF-8", "de_DE.utf8"}) {
        if (!std::setlocale(LC_ALL, locale)) continue;
        // Adds the locale name to failure messages raised inside the check, which would otherwise
        // look the same for each pass.
        SCOPED_TRACE(locale);
        check();
    }
    // setlocale changes the whole process, so a locale left behind would alter number formatting
    // in the tests that run next.
    std::setlocale(LC_ALL, "C");
}

YHashedString Key(const char* name) {
    return YHashedString().Assign(YString::ConstructAnsi(name));
}

// Numbers also go into attributes as text, so turning "0,75" or "-24" into a number is left to the
// value under test.
YVariant Text(const char* text) {
    YVariant value;
    value.SetText(YString::ConstructAnsi(text));
    return value;
}

// The attribute's text, or "(absent)".
std::string AttributeText(YXMLItem& item, const char* name) {
    // GetAttribute takes no name: it returns what the HasAttribute call before it found, so the
    // two must stay in this order on the same item.
    if (!item.HasAttribute(Key(name))) return "(absent)";
    return item.GetAttribute().GetString().ToUtf8();
}

// Saving and loading share the one Store call; the kWriting flag in the store chooses the
// direction.
void Write(YValueBase& value, YXMLItem& item) {
    YXMLStore store{YXMLStore::kWriting, &item};
    value.Store(store);
}

void Read(YValueBase& value, YXMLItem& item) {
    // Flags of 0 leave kWriting out, which makes Store read from the item.
    YXMLStore store{0, &item};
    value.Store(store);
}

// The array forms against the linear map of the range, over 37 positions.
template <typename Value> void ExpectArraysMatchScalars(const Value& value) {
    std::vector<double> block;
    // Dividing by 36 puts both ends, 0 and 1, among the 37 positions. As 37 is not a multiple of
    // 2, 4 or 8, a mapping that works in blocks also has its leftover elements checked.
    for (int i = 0; i < 37; ++i) block.push_back(i / 36.0);
    std::vector<float> blockFloat(block.begin(), block.end());
    // The mapping works in place: the buffers hold positions before the call and values after it,
    // so the expected numbers below are computed again from the index.
    value.NormalizedToValueArray(block.data(), int(block.size()));
    value.NormalizedToValueArrayFloat(blockFloat.data(), int(blockFloat.size()));
    // The maximum becomes a double before the subtraction, so the span is computed in double for
    // float and integer values too and can't overflow an integer.
    const double low = value.GetMin(), span = double(value.GetMax()) - low;
    for (int i = 0; i < 37; ++i) {
        EXPECT_NEAR(block[size_t(i)], low + span * (i / 36.0), 1e-12) << i;
        // Floats near -60 lie about 4e-6 apart, so the 1e-12 tolerance of the double form could
        // not be met here.
        EXPECT_NEAR(blockFloat[size_t(i)], low + span * (i / 36.0), 1e-5) << i;
    }
}

// The hex escape ends at "x" because that is not a hex digit; a following letter from a to f would
// be taken into it. The byte C9 is expected to come out as U+00C9 in the choice's text.
const char* const kModeNames[] = {"Linear", "Logarithmic", "\xC9xponential"};
// A choice value takes the address of a list pointer, so tests copy this constant into a local
// variable and pass that variable's address.
const char* const* const kModes = kModeNames;

// The tests live in the helpers' namespace too, so that the unity build
// of the test files keeps each file's helpers apart.

TEST(YValueTests, ConstructionClampsTheSourceAndDerivesStepsFromTheRange) {
    // The fine step is the range divided by 4000, here 1 / 4000 = 0.00025, and the coarse limit is
    // ten times that. The source already lies in the range, so nothing is clamped and the value is
    // not marked.
    YValue unit(YValueCell<double>(0.5), 0, 1);
    EXPECT_EQ(unit.GetInc(), 0.00025);
    EXPECT_DOUBLE_EQ(unit.GetMaxInc(), 0.0025);
    EXPECT_EQ(unit.GetDefault(), 0.5);
    EXPECT_EQ(unit.GetFormat(), "{+0.2} dB");
    EXPECT_EQ(unit.GetId(), "value");
    EXPECT_FALSE(unit.IsSet());

    // Clamping 7 to 1 during construction counts as a change and sets the mark, while the default
    // keeps the unclamped 7.
    YValue clamped(YValueCell<double>(7), 0, 1);
    EXPECT_EQ(clamped.GetValue(), 1);
    EXPECT_TRUE(clamped.IsSet());
    EXPECT_EQ(clamped.GetDefault(), 7); // the source's value, as given

    // For integers 1 / 4000 would be 0, so the step is held at 1. The plus sign appears for
    // positive numbers and is left off for zero.
    YIntValue plus(YValueCell<int32_t>(), 0, 1, "{+0}");
    EXPECT_EQ(plus.GetInc(), 1);
    EXPECT_EQ(plus.GetMaxInc(), 10);
    EXPECT_EQ(plus.GetDisplayText(), "0");
    plus.SetNormalized(1);
    EXPECT_EQ(plus.GetDisplayText(), "+1");
}

TEST(YValueTests, AValueOverAVariableWritesTheVariable) {
    double threshold = -20;
    // The cell refers to the variable instead of holding a number, so the variable has to outlive
    // the value. Position 0.5 of -60..0 is -60 + 60 * 0.5 = -30, which lands directly in
    // threshold.
    const YValueCell<double> source = YValueCell<double>::Refer(threshold);
    YValue value(source, -60, 0);
    EXPECT_EQ(value.GetValuePointer(), &threshold);
    EXPECT_TRUE(value.SetNormalized(0.5));
    EXPECT_EQ(threshold, -30);
    EXPECT_TRUE(value.IsSet());
    value.ClearSet();
    threshold = 5; // the owner's own write is not clamped until the next Clamp
    EXPECT_EQ(value.GetValue(), 5);
    value.Clamp();
    EXPECT_EQ(threshold, 0);

    // A member made from a cell that owns its number owns a copy of it.
    YValueCell<double> own(0.25);
    // The mark travels with the number: the copy starts out set although its own construction
    // clamps nothing.
    own.MarkSet();
    YValue copy(own, 0, 1);
    EXPECT_NE(copy.GetValuePointer(), own.Pointer());
    EXPECT_EQ(copy.GetValue(), 0.25);
    EXPECT_TRUE(copy.IsSet());
    copy.SetNormalized(1);
    EXPECT_EQ(own.Get(), 0.25);
}

TEST(YValueTests, DegenerateRangesNeverDivide) {
    // With a span of 0 the steps fall back to 1 and 10. GetNormalized reports 0, yet
    // ValueToNormalized(3) gives 1 because 3 reaches the maximum, and 2 gives 0. The two calls
    // therefore differ for the same number, and callers must not treat them as interchangeable on
    // a flat range.
    YValue flat(YValueCell<double>(3), 3, 3);
    EXPECT_EQ(flat.GetInc(), 1);
    EXPECT_EQ(flat.GetMaxInc(), 10);
    EXPECT_EQ(flat.GetNormalized(), 0);
    EXPECT_EQ(flat.ValueToNormalized(3), 1);
    EXPECT_EQ(flat.ValueToNormalized(2), 0);
    EXPECT_EQ(flat.NormalizedToValue(0.7), 3);
    EXPECT_EQ(flat.DisplayTextToNormalized(YString("+3.00 dB")), 1);

    YIntValue flatInt(YValueCell<int32_t>(4), 4, 4);
    EXPECT_EQ(flatInt.GetNormalized(), 0);
    EXPECT_EQ(flatInt.ValueToNormalized(4), 1);
    // The count is max - min + 1 = 1. Selecting step 3 ends at 4 again, so the call reports no
    // change.
    EXPECT_EQ(flatInt.GetStepCount(), 1);
    EXPECT_FALSE(flatInt.SelectStep(3));

    YFloatValue flatFloat(YValueCell<float>(1), 1, 1);
    EXPECT_EQ(flatFloat.GetNormalized(), 0);
    // A plain (value - min) / span would be 0 / 0 here; the check asks for a real number without
    // fixing which one.
    EXPECT_FALSE(std::isnan(flatFloat.ValueToNormalized(1)));
}

TEST(YValueTests, ClampTestsTheUpperEndFirstAndCatchesNaN) {
    // The order shows in the result: 1.5 is above the maximum 1 and becomes 1, which is below the
    // minimum 2 and becomes 2. Testing the lower end first would finish at 1.
    YValue inverted(YValueCell<double>(1.5), 2, 1);
    EXPECT_EQ(inverted.GetValue(), 2);

    YValue value(YValueCell<double>(0.5), 0, 1);
    // SetValue stores the number as it is, so Clamp has to deal with it. NaN compares false with
    // both ends, so a pair of plain "less" and "greater" tests would let it through; it must end
    // at the minimum.
    value.SetValue(std::numeric_limits<double>::quiet_NaN());
    value.Clamp();
    EXPECT_EQ(value.GetValue(), 0);
    value.SetNormalized(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(value.GetValue(), 0);
    EXPECT_EQ(value.ValueToNormalized(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(YValueTests, IsDefaultHasATolerance) {
    struct Case {
        double offset;
        bool isDefault;
    };
    // The cases place the tolerance between 5e-11 and 2e-10, on both sides of the default. Storing
    // follows the same test: a value close enough to its default writes no attribute.
    for (const Case& c : {Case{0, true}, Case{5e-11, true}, Case{-5e-11, true}, Case{2e-10, false}}) {
        YValue value(YValueCell<double>(0.5), 0, 1);
        value.SetValue(0.5 + c.offset);
        EXPECT_EQ(value.IsDefault(), c.isDefault) << c.offset;
        YXMLItem item(YString("settings"));
        Write(value, item);
        EXPECT_EQ(item.GetAttributeCount(), c.isDefault ? 0 : 1) << c.offset;
    }
    YFloatValue single(YValueCell<float>(0.5f), 0, 1);
    // Neighbouring floats near 0.5 are about 6e-8 apart, so even the smallest move leaves the
    // tolerance that the double cases show.
    single.SetValue(0.5f + 1e-7f);
    EXPECT_FALSE(single.IsDefault());
    YIntValue integer(YValueCell<int32_t>(3), 0, 9);
    EXPECT_TRUE(integer.IsDefault());
    integer.SetValue(4);
    EXPECT_FALSE(integer.IsDefault());
}

TEST(YValueTests, IncrementLimitsTheStepAndStepByUsesTheFineStep) {
    // Increment(count, shift) moves by count * min(inc * 2^shift, maxinc). With 3 and 2 that is 3
    // * min(0.04, 0.025) = 0.075. StepBy uses inc alone, so -2 takes 0.065 to 0.045.
    YValue value(YValueCell<double>(0), 0, 10);
    value.SetIncrements(0.01, 0.025);
    EXPECT_TRUE(value.Increment(3, 2)); // 0.04 is limited to 0.025
    EXPECT_NEAR(value.GetValue(), 0.075, 1e-15);
    EXPECT_TRUE(value.Increment(-1, 0));
    EXPECT_NEAR(value.GetValue(), 0.065, 1e-15);
    EXPECT_TRUE(value.StepBy(-2));
    EXPECT_NEAR(value.GetValue(), 0.045, 1e-15);
    EXPECT_TRUE(value.StepBy(-100));
    EXPECT_EQ(value.GetValue(), 0);
    value.ClearSet();
    // The value already rests on its minimum, so the call returns false. The return value tells of
    // movement and the mark tells of an edit, and the two must be kept apart.
    EXPECT_FALSE(value.StepBy(-1));
    EXPECT_TRUE(value.IsSet()); // marked even when nothing moved

    YFloatValue single(YValueCell<float>(0), 0, 1);
    EXPECT_TRUE(single.Increment(1, 1));
    EXPECT_FLOAT_EQ(single.GetValue(), 0.0005f);
}

// The step is the range divided by 4000, cut to a whole number and held to at least 1: 7999 gives
// 1, 8000 gives 2 and 100000 gives 25. The limit is ten times the step.
TEST(YValueTests, IntegerStepsFollowTheRange) {
    struct Case {
        int32_t min, max, inc, maxinc;
    };
    for (const Case& c : {Case{0, 100, 1, 10}, Case{0, 100000, 25, 250}, Case{0, 7999, 1, 10},
                          Case{0, 8000, 2, 20}, Case{5, 5, 1, 10}}) {
        YIntValue value(YValueCell<int32_t>(c.min), c.min, c.max);
        EXPECT_EQ(value.GetInc(), c.inc) << c.max;
        EXPECT_EQ(value.GetMaxInc(), c.maxinc) << c.max;
    }
}

TEST(YValueTests, IntegerStepByMovesByAQuarterOfTheCount) {
    struct Case {
        int32_t count, expected;
    };
    // The count is divided by 4 toward zero, but a nonzero count moves at least one step. With a
    // step of 5, -7 becomes -1 and gives 45 (rounding down would give 40), 9 becomes 2 and gives
    // 60, and 1 still moves one step to 55.
    for (const Case& c : {Case{-7, 45}, Case{9, 60}, Case{1, 55}, Case{-4, 45}, Case{0, 50}}) {
        YIntValue value(YValueCell<int32_t>(50), 0, 100);
        value.SetIncrements(5, 50);
        value.StepBy(c.count);
        EXPECT_EQ(value.GetValue(), c.expected) << c.count;
    }
    YIntValue value(YValueCell<int32_t>(50), 0, 100);
    EXPECT_TRUE(value.Increment(2, 3)); // 1 << 3 = 8, within maxinc 10
    EXPECT_EQ(value.GetValue(), 66);
    EXPECT_TRUE(value.Increment(1, 40)); // a huge shift is held to maxinc
    EXPECT_EQ(value.GetValue(), 76);
    // Extreme ranges neither overflow nor wrap.
    YIntValue wide(YValueCell<int32_t>(0), std::numeric_limits<int32_t>::min(),
                   std::numeric_limits<int32_t>::max());
    // The step count times the step is far beyond 32 bits and has to stop at the maximum. The
    // range holds 2^32 numbers, which an int32_t can't express, so the step count is capped as
    // well.
    EXPECT_TRUE(wide.Increment(std::numeric_limits<int32_t>::max(), 30));
    EXPECT_EQ(wide.GetValue(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(wide.GetStepCount(), std::numeric_limits<int32_t>::max());
}

TEST(YValueTests, IntegerPositionsRoundHalvesToEven) {
    struct Case {
        int32_t min, max;
        double x;
        int32_t value;
    };
    // Rounding happens after the minimum is added: -5 + 10 * 0.25 = -2.5 goes to the even -2,
    // whereas rounding 2.5 first would give -5 + 2 = -3. Likewise 4.5 goes to 4 and 5.5 to 6.
    for (const Case& c :
         {Case{0, 3, 0.5, 2}, Case{0, 10, 0.45, 4}, Case{0, 10, 0.55, 6}, Case{0, 10, 0.25, 2},
          Case{-5, 5, 0.25, -2}, Case{0, 10, 0, 0}, Case{0, 10, 1, 10}}) {
        YIntValue value(YValueCell<int32_t>(c.min), c.min, c.max);
        EXPECT_EQ(value.NormalizedToValue(c.x), c.value) << c.max << " " << c.x;
        value.SetNormalized(c.x);
        EXPECT_EQ(value.GetValue(), c.value) << c.max << " " << c.x;
        EXPECT_NEAR(value.ValueToNormalized(c.value), double(c.value - c.min) / (c.max - c.min), 1e-15);
    }
}

TEST(YValueTests, SteppedPositionsSnapWithTiesToEven) {
    YValue value(YValueCell<double>(0), 0, 1);
    // Five steps make four intervals, so 0.3 * 4 = 1.2 snaps to step 1, which is position 0.25.
    value.SetSteps(5);
    struct Case {
        double value, stepped;
    };
    // Four intervals: 0.125 lies halfway between steps 0 and 1 and snaps to 0; 0.375 to 0.5.
    for (const Case& c : {Case{0.125, 0}, Case{0.375, 0.5}, Case{0.3, 0.25}, Case{1, 1}}) {
        value.SetValue(c.value);
        EXPECT_EQ(value.GetSteppedNormalized(), c.stepped) << c.value;
    }
    // A step count of 0 means continuous, and the position comes back without snapping.
    value.SetSteps(0);
    value.SetValue(0.3);
    EXPECT_EQ(value.GetSteppedNormalized(), 0.3);

    // An integer range supplies its own steps: 2..6 has five, and step 3 is 2 + 3 = 5. Labels show
    // the number at the step, not its index, so step 1 reads "3".
    YIntValue integer(YValueCell<int32_t>(0), 2, 6);
    EXPECT_EQ(integer.GetStepCount(), 5);
    EXPECT_TRUE(integer.SelectStep(3));
    EXPECT_EQ(integer.GetValue(), 5);
    EXPECT_EQ(integer.GetStepLabel(1).GetText(), "3");
    EXPECT_EQ(value.GetStepCount(), 0);
    value.SelectStep(2); // a continuous value has the one step 0
    EXPECT_EQ(value.GetValue(), 0);
}

TEST(YValueTests, NormalizedMappingRoundTripsForEveryNumberKind) {
    YValue real(YValueCell<double>(0), -60, 12);
    YFloatValue single(YValueCell<float>(0), -1, 1);
    YIntValue integer(YValueCell<int32_t>(0), -8, 24);
    // These positions are exact in binary, so rounding in the input can't hide an error in the
    // mapping. For the integer, 0.8125 gives -8 + 32 * 0.8125 = 18, and 26 / 32 leads back to
    // 0.8125.
    for (double x : {0.0, 0.125, 0.5, 0.8125, 1.0}) {
        EXPECT_NEAR(real.ValueToNormalized(real.NormalizedToValue(x)), x, 1e-15) << x;
        EXPECT_NEAR(single.ValueToNormalized(single.NormalizedToValue(x)), x, 1e-7) << x;
        // 32 intervals: these positions all fall on whole steps.
        EXPECT_NEAR(integer.ValueToNormalized(integer.NormalizedToValue(x)), x, 1e-15) << x;
    }
    // Positions outside 0..1 map outside the range, and SetNormalized clamps them.
    EXPECT_EQ(real.NormalizedToValue(2), 84);
    // The bare mapping above extends the line to -60 + 72 * 2 = 84; storing the same position has
    // to stop at 12.
    real.SetNormalized(2);
    EXPECT_EQ(real.GetValue(), 12);
    EXPECT_EQ(real.ValueToNormalized(-100), 0);
    EXPECT_EQ(real.ValueToNormalized(100), 1);
}

TEST(YValueTests, ArrayMappingMatchesTheScalarMapping) {
    YValue real(YValueCell<double>(0), -60, 12);
    YFloatValue single(YValueCell<float>(0), -1, 3);
    YIntValue integer(YValueCell<int32_t>(0), 1, 9);
    ExpectArraysMatchScalars(real);
    ExpectArraysMatchScalars(single);
    // Element 1 stays at 1 + 8 / 36 = 1.22 in the array, where the scalar call of an integer value
    // would round to 1.
    ExpectArraysMatchScalars(integer); // not rounded to whole numbers
}

TEST(YValueTests, MachineTextRoundTripsInEveryLocale) {
    InEveryLocale([] {
        struct Case {
            double value;
            const char* text;
        };
        for (const Case& c : {Case{0.25, "0.25"}, Case{-12.5, "-12.5"}, Case{1234567.891, "1234567.891"},
                              Case{1e-05, "1e-05"}, Case{0.1234567891, "0.1234567891"}}) {
            // The range is wide enough that no case is clamped, so a difference can come only from
            // writing or reading the text.
            YValue value(YValueCell<double>(0), -1e9, 1e9);
            value.SetValue(c.value);
            EXPECT_EQ(value.GetText(), c.text);
            YValue other(YValueCell<double>(0), -1e9, 1e9);
            other.SetText(value.GetText());
            EXPECT_EQ(other.GetValue(), c.value) << c.text;
        }
        // Ten significant digits: a value reads back within that precision.
        YValue third(YValueCell<double>(1.0 / 3), 0, 1);
        YValue back(YValueCell<double>(0), 0, 1);
        // The text 0.3333333333 is about 3.3e-11 away from one third, inside the tolerance below.
        back.SetText(third.GetText());
        EXPECT_NEAR(back.GetValue(), 1.0 / 3, 1e-10);

        // Float text has a fixed eight decimals, unlike double text, which drops trailing zeros.
        // Reading takes a comma as the decimal sign in each locale, including "C".
        YFloatValue single(YValueCell<float>(0.125f), 0, 1);
        EXPECT_EQ(single.GetText(), "0.12500000");
        YFloatValue singleBack(YValueCell<float>(0), 0, 1);
        singleBack.SetText(YString("0,125"));
        EXPECT_EQ(singleBack.GetValue(), 0.125f);

        YIntValue integer(YValueCell<int32_t>(-42), -100, 100);
        EXPECT_EQ(integer.GetText(), "-42");
        YIntValue integerBack(YValueCell<int32_t>(0), -100, 100);
        // Integer reading stops where the number ends, so the unit is ignored. Text without a
        // number reads as 0 and replaces the earlier -42, and a number too large for 32 bits ends
        // at the maximum instead of wrapping.
        integerBack.SetText(YString("-42 dB"));
        EXPECT_EQ(integerBack.GetValue(), -42);
        integerBack.SetText(YString("abc"));
        EXPECT_EQ(integerBack.GetValue(), 0);
        integerBack.SetText(YString("99999999999"));
        EXPECT_EQ(integerBack.GetValue(), 100);
    });
}

TEST(YValueTests, SetTextMarksOnlyWhenItClamps) {
    YValue value(YValueCell<double>(0), 0, 1);
    // Setting machine text does not count as an edit by itself; the mark below comes from clamping
    // 3 to 1.
    value.SetText(YString("0.5"));
    EXPECT_EQ(value.GetValue(), 0.5);
    EXPECT_FALSE(value.IsSet());
    value.SetText(YString("3"));
    EXPECT_EQ(value.GetValue(), 1);
    EXPECT_TRUE(value.IsSet());
}

TEST(YValueTests, DisplayTextsReadBackInEveryLocale) {
    InEveryLocale([] {
        struct Case {
            const char* format;
            double value;
            const char* text;
        };
        // The round trip is exact because each value fits the decimals its format shows; 0.123
        // with two decimals could not come back. An empty format shows four decimals without a
        // unit.
        for (const Case& c :
             {Case{"{+0.2} dB", 3, "+3.00 dB"}, Case{"{+0.2} dB", -6.5, "-6.50 dB"}, Case{"", 0.25, "0.2500"},
              Case{"{0.4}", -1.5, "-1.5000"}, Case{"{0;+.02}", 1.5, "+1.50"}}) {
            YValue value(YValueCell<double>(0), -12, 12, YSmallString::ConstructAnsi(c.format));
            value.SetValue(c.value);
            EXPECT_EQ(value.GetDisplayText(), c.text) << c.format;
            EXPECT_EQ(value.GetLabel().GetText(), c.text);
            EXPECT_EQ(value.NormalizedToDisplayText(value.GetNormalized()), c.text);
            YValue typed(YValueCell<double>(0), -12, 12, YSmallString::ConstructAnsi(c.format));
            EXPECT_TRUE(typed.ParseDisplayText(value.GetDisplayText())) << c.format;
            EXPECT_DOUBLE_EQ(typed.GetValue(), c.value) << c.format;
            EXPECT_DOUBLE_EQ(typed.DisplayTextToNormalized(YString::ConstructAnsi(c.text)),
                             value.GetNormalized());
        }
        YValue value(YValueCell<double>(0), -12, 12);
        // Typed text may use a comma even though the display writes a point, and this holds in
        // both kinds of locale.
        EXPECT_TRUE(value.ParseDisplayText(YString("-3,5 dB")));
        EXPECT_EQ(value.GetValue(), -3.5);

        YIntValue plus(YValueCell<int32_t>(0), -5, 5, "{+0}");
        plus.SetValue(3);
        EXPECT_EQ(plus.GetDisplayText(), "+3");
        // Going back to 0 first proves that the 3 checked below was read from the text and not
        // left over.
        plus.SetValue(0);
        EXPECT_TRUE(plus.ParseDisplayText(YString("+3")));
        EXPECT_EQ(plus.GetValue(), 3);
        EXPECT_TRUE(plus.ParseDisplayText(YString("-4")));
        EXPECT_EQ(plus.GetValue(), -4);
        EXPECT_EQ(plus.DisplayTextToNormalized(YString("+5")), 1);

        YFloatValue single(YValueCell<float>(0), 0, 10, "{0.1} s");
        single.SetValue(2.5f);
        EXPECT_EQ(single.GetDisplayText(), "2.5 s");
        single.SetValue(0);
        EXPECT_TRUE(single.ParseDisplayText(YString("2,5 s")));
        EXPECT_EQ(single.GetValue(), 2.5f);
    });
}

TEST(YValueTests, TextsThatDoNotFitTheFormatChangeNothing) {
    YValue value(YValueCell<double>(0.5), 0, 1, "gain {0.2}");
    // Starting without the mark lets the checks below show that a rejected text leaves both the
    // number and the mark alone.
    value.ClearSet();
    EXPECT_FALSE(value.ParseDisplayText(YString("0.7")));
    EXPECT_FALSE(value.ParseDisplayText(YString()));
    EXPECT_EQ(value.GetValue(), 0.5);
    EXPECT_FALSE(value.IsSet());
    // A text that doesn't fit gives 0, the same answer as a text for the minimum. Code that must
    // tell them apart needs the bool from ParseDisplayText.
    EXPECT_EQ(value.DisplayTextToNormalized(YString("0.7")), 0);
    EXPECT_TRUE(value.ParseDisplayText(YString("gain 0.7")));
    EXPECT_EQ(value.GetValue(), 0.7);

    YIntValue integer(YValueCell<int32_t>(2), 0, 9, "#{0}");
    // The first text has the literal "#" but no number, the second a number but no "#"; both parts
    // are required.
    EXPECT_FALSE(integer.ParseDisplayText(YString("#x")));
    EXPECT_FALSE(integer.ParseDisplayText(YString("4")));
    EXPECT_EQ(integer.GetValue(), 2);

    // A malformed format shows the plain number and fits no text.
    YValue broken(YValueCell<double>(0.5), 0, 1, "{0");
    EXPECT_EQ(broken.GetDisplayText(), "0.5000");
    EXPECT_FALSE(broken.ParseDisplayText(YString("0.7")));
}

TEST(YValueTests, ResetToDefaultMarksAndReportsTheChange) {
    YValue value(YValueCell<double>(0.5), 0, 1);
    // The value already equals its default, so nothing changes and the call returns false, but the
    // reset still counts as an edit.
    EXPECT_FALSE(value.ResetToDefault());
    EXPECT_TRUE(value.IsSet());
    value.SetNormalized(0.75);
    EXPECT_TRUE(value.ResetToDefault());
    EXPECT_EQ(value.GetValue(), 0.5);
    value.SetDefault(5); // a default outside the range still ends inside
    EXPECT_TRUE(value.ResetToDefault());
    EXPECT_EQ(value.GetValue(), 1);
}

TEST(YValueTests, StoreWritesOnlyChangedValuesAndReadsAbsentAsDefault) {
    InEveryLocale([] {
        YXMLItem item(YString("settings"));
        YValue real(YValueCell<double>(0.5), 0, 1);
        YFloatValue single(YValueCell<float>(0.5f), 0, 1);
        YIntValue integer(YValueCell<int32_t>(5), 0, 9);
        // The id is the attribute name, so the three values need different ids to share one item.
        real.SetId("real");
        single.SetId("single");
        integer.SetId("integer");
        // The casts give the braced list a single element type, which it can't deduce from three
        // different pointer types.
        for (YValueBase* value : {static_cast<YValueBase*>(&real), static_cast<YValueBase*>(&single),
                                  static_cast<YValueBase*>(&integer)})
            Write(*value, item);
        EXPECT_EQ(item.GetAttributeCount(), 0);

        // The sum is 0.30000000000000004 in binary; ten significant digits write it as "0.3", and
        // that is what is read back.
        real.SetValue(0.1 + 0.2);
        single.SetValue(0.375f);
        integer.SetValue(-3); // stored as it is; the clamp follows the write
        Write(real, item);
        Write(single, item);
        Write(integer, item);
        EXPECT_EQ(AttributeText(item, "real"), "0.3");
        EXPECT_EQ(AttributeText(item, "single"), "0.37500000");
        EXPECT_EQ(AttributeText(item, "integer"), "-3");
        EXPECT_EQ(integer.GetValue(), 0);

        YValue realBack(YValueCell<double>(0.5), 0, 1);
        YFloatValue singleBack(YValueCell<float>(0.5f), 0, 1);
        YIntValue integerBack(YValueCell<int32_t>(5), 0, 9);
        realBack.SetId("real");
        singleBack.SetId("single");
        integerBack.SetId("integer");
        Read(realBack, item);
        Read(singleBack, item);
        // The stored -3 is clamped on reading. The 0 also shows that the attribute was used, since
        // an absent one would have given the default 5.
        Read(integerBack, item);
        EXPECT_NEAR(realBack.GetValue(), 0.3, 1e-15);
        EXPECT_EQ(singleBack.GetValue(), 0.375f);
        EXPECT_EQ(integerBack.GetValue(), 0);

        YXMLItem empty(YString("settings"));
        // Reading an item without the attribute resets 0.3 to 0.5 instead of leaving it. Writing
        // relies on this: defaults are left out, so absence has to mean "default".
        Read(realBack, empty);
        EXPECT_EQ(realBack.GetValue(), 0.5);
        // Attributes are found without regard to case; a decimal comma is read.
        empty.SetAttribute(Key("REAL"), Text("0,75"));
        Read(realBack, empty);
        EXPECT_EQ(realBack.GetValue(), 0.75);
    });
}

TEST(YValueTests, LoadAttributesReadsADescription) {
    struct Attribute {
        const char* name;
        const char* value;
    };
    // Builds an item from name and value pairs; the unique_ptr hands it out without copying or
    // moving the item itself.
    auto describe = [](std::initializer_list<Attribute> attributes) {
        auto item = std::make_unique<YXMLItem>(YString("value"));
        for (const Attribute& a : attributes) item->SetAttribute(Key(a.name), Text(a.value));
        return item;
    };
    {
        YValue value(YValueCell<double>(0), 0, 1);
        auto item =
            describe({{"id", "Gain"}, {"min", "-24"}, {"max", "24"}, {"value", "6"}, {"format", "{0.1}"}});
        // The value starts with the range 0..1, so 6 survives only if the new range is in force
        // before the number is clamped. The steps are derived again from the new span: 48 / 4000 =
        // 0.012.
        value.LoadAttributes(*item);
        EXPECT_EQ(value.GetId(), "Gain");
        EXPECT_EQ(value.GetValue(), 6);
        EXPECT_EQ(value.GetDefault(), 6); // "value" without "default"
        EXPECT_EQ(value.GetFormat(), "{0.1}");
        EXPECT_EQ(value.GetDisplayText(), "6.0");
        EXPECT_DOUBLE_EQ(value.GetInc(), 0.012);
        EXPECT_DOUBLE_EQ(value.GetMaxInc(), 0.12);
    }
    {
        YValue value(YValueCell<double>(0), 0, 1);
        // With both given, "default" sets the default and "value" the number, which is clamped
        // from 3 to 1. The derived limit of 0.0025 would lie below the given step of 0.5, so it is
        // raised to 0.5.
        auto item = describe({{"default", "0.25"}, {"value", "3"}, {"inc", "0.5"}});
        value.LoadAttributes(*item);
        EXPECT_EQ(value.GetDefault(), 0.25);
        EXPECT_EQ(value.GetValue(), 1);
        // Steps the description gives win; maxinc grows to hold inc.
        EXPECT_EQ(value.GetInc(), 0.5);
        EXPECT_EQ(value.GetMaxInc(), 0.5);
    }
    {
        YIntValue value(YValueCell<int32_t>(0), 0, 1);
        // Without "value" the default also becomes the current number, and loading marks it. The
        // step comes from the new range, while the given limit of 30 replaces the derived 10.
        auto item = describe({{"max", "100"}, {"default", "40"}, {"maxinc", "30"}});
        value.LoadAttributes(*item);
        EXPECT_EQ(value.GetValue(), 40);
        EXPECT_TRUE(value.IsSet());
        EXPECT_EQ(value.GetInc(), 1);
        EXPECT_EQ(value.GetMaxInc(), 30);
    }
    {
        const char* const* modes = kModes;
        YChoiceValue choice(YValueCell<int32_t>(1), &modes, 3);
        // A choice takes its id from the description but leaves its index alone: "2" does not move
        // it from 1.
        auto item = describe({{"id", "Mode"}, {"value", "2"}});
        choice.LoadAttributes(*item);
        EXPECT_EQ(choice.GetId(), "Mode");
        EXPECT_EQ(choice.GetIndex(), 1);
    }
}

TEST(YValueTests, InputFiltersAcceptTheirCharacters) {
    YValue real(YValueCell<double>(0), 0, 1);
    YIntValue integer(YValueCell<int32_t>(0), 0, 1);
    const char* const* modes = kModes;
    YChoiceValue choice(YValueCell<int32_t>(0), &modes, 3);
    EXPECT_EQ(real.GetInputFilter().GetKeyboardPanels(), 6);
    EXPECT_EQ(integer.GetInputFilter().GetKeyboardPanels(), 2);
    EXPECT_EQ(choice.GetInputFilter().GetKeyboardPanels(), 23);
    EXPECT_EQ(YTextInputFilter::Alphanumeric().GetKeyboardPanels(), 3);
    // The filter follows the kind of number, not the range: minus is accepted although this range
    // starts at 0.
    for (char16_t c : {u'0', u'9', u',', u'.', u'-'}) EXPECT_TRUE(real.GetInputFilter().IsAllowed(c));
    EXPECT_FALSE(real.GetInputFilter().IsAllowed(u'a'));
    EXPECT_TRUE(integer.GetInputFilter().IsAllowed(u'-'));
    EXPECT_FALSE(integer.GetInputFilter().IsAllowed(u'.'));
    EXPECT_TRUE(YTextInputFilter::Alphanumeric().IsAllowed(u'Q'));
    EXPECT_FALSE(YTextInputFilter::Alphanumeric().IsAllowed(u'-'));
    // Item names may hold accented letters, so the filter of a choice has to let them through.
    EXPECT_TRUE(choice.GetInputFilter().IsAllowed(u'\u00c4'));
}

TEST(YValueTests, ChoicePositionsRoundHalvesToEven) {
    const char* const* modes = kModes;
    YChoiceValue choice(YValueCell<int32_t>(0), &modes, 3);
    struct Case {
        double x;
        int32_t index;
    };
    // 3 x - 0.5: 0.5 rounds to 0, 1.52 to 2; 1.5 (x = 2/3) to 2.
    for (const Case& c :
         {Case{1.0 / 3, 0}, Case{0.34, 1}, Case{0.5, 1}, Case{2.0 / 3, 2}, Case{1, 2}, Case{0, 0},
          Case{-3, 0}, Case{7, 2}, Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
        // Out-of-range positions are held to the list: 3 * 7 - 0.5 = 20.5 ends at index 2, and -3
        // and NaN end at 0. The index then picks the expected name, so it must stay within 0..2.
        choice.SetNormalized(c.x);
        EXPECT_EQ(choice.GetIndex(), c.index) << c.x;
        EXPECT_EQ(choice.NormalizedToDisplayText(c.x), YString::ConstructAnsi(kModeNames[c.index])) << c.x;
    }
    choice.SelectStep(2);
    EXPECT_EQ(choice.GetNormalized(), 1);
    // Reading a position uses index / (count - 1), while setting one uses equal thirds, so the
    // formulas are not inverses. The index still survives: 2 gives position 1, and 3 * 1 - 0.5 =
    // 2.5 rounds to 2.
    choice.SetNormalized(choice.GetNormalized());
    EXPECT_EQ(choice.GetIndex(), 2);
    EXPECT_EQ(choice.GetStepCount(), 3);
    EXPECT_EQ(choice.GetStepLabel(1).GetText(), "Logarithmic");
    EXPECT_EQ(choice.GetOriginNormalized(), 0);
}

TEST(YValueTests, ChoiceTextsSelectItemsWithoutCaseOrAccents) {
    InEveryLocale([] {
        const char* const* modes = kModes;
        YChoiceValue choice(YValueCell<int32_t>(0), &modes, 3);
        EXPECT_EQ(choice.GetDisplayText(), "Linear");
        EXPECT_TRUE(choice.ParseDisplayText(YString("LOGARITHMIC")));
        EXPECT_EQ(choice.GetIndex(), 1);
        EXPECT_TRUE(choice.ParseDisplayText(YString(u"exponential")));
        EXPECT_EQ(choice.GetIndex(), 2);
        EXPECT_EQ(choice.GetText(), YString(u"\u00c9xponential"));
        // Clears the mark left by the successful texts, so the check below shows that failed ones
        // set none.
        choice.ClearSet();
        EXPECT_FALSE(choice.ParseDisplayText(YString("Lin"))); // whole names only
        EXPECT_FALSE(choice.ParseDisplayText(YString("Cubic")));
        EXPECT_EQ(choice.GetIndex(), 2);
        EXPECT_FALSE(choice.IsSet());
        // Index 1 of three items is 1 / (3 - 1) = 0.5. An unknown name gives 0, which is also the
        // position of the first item.
        EXPECT_EQ(choice.DisplayTextToNormalized(YString("logarithmic")), 0.5);
        EXPECT_EQ(choice.DisplayTextToNormalized(YString("Cubic")), 0);

        // The stored form is the item name.
        YXMLItem item(YString("settings"));
        Write(choice, item);
        // The text is compared as UTF-8, where the accented first letter takes the two bytes C3
        // 89.
        EXPECT_EQ(AttributeText(item, "value"), "\xc3\x89xponential");
        YChoiceValue back(YValueCell<int32_t>(0), &modes, 3);
        Read(back, item);
        EXPECT_EQ(back.GetIndex(), 2);
        // Back at the default index 0, the choice writes nothing, and reading the empty item moves
        // the other choice from 2 to 0.
        choice.ResetToDefault();
        YXMLItem none(YString("settings"));
        Write(choice, none);
        EXPECT_EQ(none.GetAttributeCount(), 0);
        Read(back, none);
        EXPECT_EQ(back.GetIndex(), 0);
    });
}

TEST(YValueTests, ChoiceStepsClampAndShortListsNeverDivide) {
    const char* const* modes = kModes;
    YChoiceValue choice(YValueCell<int32_t>(1), &modes, 3);
    EXPECT_TRUE(choice.Increment(5, 0));
    EXPECT_EQ(choice.GetIndex(), 2);
    // As with integers, -9 / 4 is cut to -2, which takes index 2 to 0, and a count of 1 still
    // moves one item.
    EXPECT_TRUE(choice.StepBy(-9)); // a quarter of the count: 2 items
    EXPECT_EQ(choice.GetIndex(), 0);
    EXPECT_TRUE(choice.StepBy(1));
    EXPECT_EQ(choice.GetIndex(), 1);
    EXPECT_FALSE(choice.StepBy(0));
    EXPECT_FALSE(choice.SelectStep(1));
    EXPECT_TRUE(choice.SelectStep(9)); // clamped, so that names are never read outside the list
    EXPECT_EQ(choice.GetIndex(), 2);
    EXPECT_FALSE(choice.SetFromPeriod(1));

    // With one item, index / (count - 1) would divide by zero; the position has to be 0, and any
    // position set selects the one item.
    YChoiceValue single(YValueCell<int32_t>(0), &modes, 1);
    EXPECT_EQ(single.GetNormalized(), 0);
    EXPECT_EQ(single.GetSteppedNormalized(), 0);
    EXPECT_EQ(single.DisplayTextToNormalized(YString("Linear")), 0);
    single.SetNormalized(1);
    EXPECT_EQ(single.GetIndex(), 0);
    EXPECT_EQ(single.GetText(), "Linear");

    // An empty list has no valid index, so 4 becomes 0 and each text is empty, without a name
    // being read from the list.
    YChoiceValue empty(YValueCell<int32_t>(4), &modes, 0);
    empty.Clamp();
    EXPECT_EQ(empty.GetIndex(), 0);
    EXPECT_EQ(empty.GetText(), "");
    EXPECT_EQ(empty.NormalizedToDisplayText(0.5), "");
    EXPECT_EQ(empty.GetNormalized(), 0);

    // The owner may switch the whole list through its variable.
    const char* const otherNames[] = {"Off", "On"};
    const char* const* list = kModes;
    YChoiceValue switched(YValueCell<int32_t>(1), &list, 2);
    // The choice keeps the address of this variable, so the next text comes from the new list. The
    // count of 2 was given separately and does not follow the switch, so the new list needs at
    // least that many names.
    list = otherNames;
    EXPECT_EQ(switched.GetText(), "On");
}

} // namespace YValueTestsDetail

// A one-byte switch value reads a text by its first character, or through
// its format only when that reads exactly one number; it stays in its range.
TEST(YValueTests, OneByteValuesReadTextsAndStayInTheirRange) {
    struct Case {
        const char* format;
        const char* text;
        uint8_t from, expected;
    };
    // Without a format the first character decides: "01" is off, "yes" and "7" are on. With one,
    // "5 on" reads 5 and is held to 1. The cases whose number stays put show that there is no
    // fallback: by first character, the empty text would turn 1 into 0 and "1-1" would turn 0 into
    // 1.
    for (const Case& c : {Case{"", "", 1, 0}, Case{"", "0", 1, 0}, Case{"", "01", 1, 0}, Case{"", "1", 0, 1},
                          Case{"", "yes", 0, 1}, Case{"", "7", 0, 1}, Case{"{0} on", "1 on", 0, 1},
                          Case{"{0} on", "5 on", 0, 1}, Case{"{0} on", "", 1, 1},
                          Case{"{0} on", "0 on", 1, 0}, Case{"{0}-{1}", "1-1", 0, 0}}) {
        YBoolValue value(YValueCell<uint8_t>(c.from), 0, 1, YSmallString::Static(c.format));
        value.SetText(YString::ConstructAnsi(c.text));
        EXPECT_EQ(value.GetValue(), c.expected) << c.format << " '" << c.text << "'";
    }
    YBoolValue value(YValueCell<uint8_t>(0), 0, 1);
    EXPECT_EQ(value.GetStepCount(), 2);
    EXPECT_EQ(value.GetInc(), 1);
    EXPECT_EQ(value.GetMaxInc(), 10);
    // Position 0.6 rounds to the nearer of the two numbers, 1.
    EXPECT_TRUE(value.SetNormalized(0.6));
    EXPECT_EQ(value.GetValue(), 1);
    EXPECT_EQ(value.GetNormalized(), 1.0);
    EXPECT_EQ(value.GetText().ToUtf8(), "1");
    EXPECT_FALSE(value.IsDefault());
    // 1 - 3 would wrap to 254 in an unsigned byte, so the sum has to be clamped before it is
    // stored.
    EXPECT_TRUE(value.Increment(-3, 0));
    EXPECT_EQ(value.GetValue(), 0);
}

// A byte value edits a signed byte of its owner: clamped into its range at
// once, stepped by one, discrete only over a range of up to 33 numbers.
TEST(YValueTests, AByteValueClampsTheOwnersSignedByteAndStepsByOne) {
    struct Case {
        int8_t held, min, max, clamped;
        int32_t steps, inc, maxinc;
    };
    // The step count shows the limit: -10..22 holds 33 numbers and is discrete, while the ranges
    // with 201 and 256 numbers report 0, meaning continuous. The byte 0x80 is -128 when signed, so
    // it clamps to 0 and not to 1.
    for (const Case& c :
         {Case{7, 0, 1, 1, 2, 1, 10}, Case{int8_t(0x80), 0, 1, 0, 2, 1, 10}, Case{-5, -10, 22, -5, 33, 1, 10},
          Case{100, -100, 100, 100, 0, 1, 10}, Case{-128, -128, 127, -128, 0, 1, 10}}) {
        // The value works on this variable itself, so it needs a writable copy of the case,
        // declared first so that it outlives the value.
        int8_t byte = c.held;
        const std::unique_ptr<YByteValue> value = MakeByteValue(byte, c.min, c.max);
        // The casts to int make messages show numbers; a stream prints an int8_t as a character.
        EXPECT_EQ(byte, c.clamped) << int(c.held) << " in " << int(c.min) << ".." << int(c.max);
        EXPECT_EQ(value->GetStepCount(), c.steps) << int(c.min) << ".." << int(c.max);
        EXPECT_EQ(value->GetInc(), c.inc);
        EXPECT_EQ(value->GetMaxInc(), c.maxinc);
        EXPECT_EQ(value->GetId().ToUtf8(), "value");
    }
    int8_t lock = 0;
    const std::unique_ptr<YByteValue> value = MakeByteValue(lock, 0, 1);
    EXPECT_TRUE(value->SetNormalized(1.0));
    EXPECT_EQ(lock, 1) << "the owner's byte is the value";
    // The owner writes its byte directly, and the value sees it on the next call because it keeps
    // no copy.
    lock = 0;
    EXPECT_EQ(value->GetNormalized(), 0.0);
    EXPECT_TRUE(value->Increment(1, 0));
    EXPECT_EQ(lock, 1);
    int8_t negative = -3;
    const std::unique_ptr<YByteValue> signedValue = MakeByteValue(negative, -8, 8);
    EXPECT_EQ(signedValue->GetText().ToUtf8(), "-3");
    // -3 lies 5 above the minimum of -8 in a span of 16, which needs signed arithmetic on the
    // byte.
    EXPECT_DOUBLE_EQ(signedValue->GetNormalized(), 5.0 / 16.0);
}
