/*
 * Creates value elements from a type name and attributes with MakeValue, then checks their
 * numbers, texts and steps. Tables of cases drive the checks of starting ranges and typed texts:
 * NumbersOf turns whatever number type an element holds into doubles, so one loop can compare them
 * all, while As gives the concrete class where a test needs its methods. The later tests cover
 * clamping, rounding, the mapping between value and axis, refused attributes and the widest
 * integer ranges. The last one installs a text formatter through a free function and has to remove
 * it again before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include "core/YValueText.h"
#include "gui/description/YDescriptionValues.h"
#include "testing/YDescriptionTestSupport.h"
#include "parameters/YShapeParameter.h"

namespace {

// The numbers of a numeric value, whatever its width.
struct Numbers {
    double value, defaultValue, min, max, inc, maxinc, origin;
    bool found = false;
};

// Succeeds only when the element really holds a T. On a mismatch n is left untouched, so the
// caller can go on to the next type.
template <typename T> bool Read(const YValueBase& base, Numbers& n) {
    const auto* v = dynamic_cast<const YNumberValue<T>*>(&base);
    if (!v) return false;
    n = {double(v->GetValue()), double(v->GetDefault()), double(v->GetMin()), double(v->GetMax()),
         double(v->GetInc()),   double(v->GetMaxInc()),  v->GetOrigin(),      true};
    return true;
}

Numbers NumbersOf(const YValueBase& value) {
    // Zeroed first, so an element of none of the listed types comes back with found false and not
    // with stray numbers.
    Numbers n{};
    // The chain stops at the first type that matches; its result is dropped because found already
    // tells the outcome.
    Read<double>(value, n) || Read<float>(value, n) || Read<int32_t>(value, n) || Read<int64_t>(value, n) ||
        Read<int16_t>(value, n);
    return n;
}

// The reference points into the object that the unique_ptr owns. Assigning a new element to the
// pointer ends it, which is why the tests call As again after every MakeValue.
template <typename V> V& As(std::unique_ptr<YValueBase>& value) {
    auto* typed = dynamic_cast<V*>(value.get());
    EXPECT_NE(typed, nullptr);
    return *typed;
}

TEST(YValueTypesTests, EachTypeStartsWithItsKindsRangeAndTexts) {
    struct Case {
        const char* type;
        double value, defaultValue, min, max, inc, maxinc, origin;
        const char* display;
    };
    // The logarithmic frequency stores the base-10 logarithm and not the frequency: 440 is held as
    // about 2.643, and its range runs over exactly 3 units, from log10(20) to log10(20000).
    const double log20 = std::log10(20.0), log440 = std::log10(440.0), log20000 = std::log10(20000.0);
    // The real kinds step by 1/4000 of their range and their maxinc is ten times that: pitch spans
    // 24, so 24 / 4000 = 0.006 and 0.06. The integers cannot go below a step of 1. A null display
    // leaves the text out of this loop.
    const Case cases[] = {
        {"int", 0, 0, 0, 1, 1, 10, 0, "0"},
        {"int32", 0, 0, 0, 1, 1, 10, 0, "0"},
        {"int64", 0, 0, 0, 1, 1, 10, 0, "0"},
        {"int16", 0, 0, 0, 1, 1, 10, 0, "0"},
        {"float", 0, 0, 0, 1, 0.00025, 0.0025, 0, "0.0000"},
        {"double", 0, 0, 0, 1, 0.00025, 0.0025, 0, "0.0000"},
        {"stepdouble", 0, 0, 0, 1, 0.00025, 0.0025, 0, "0.0000"},
        {"percents", 0, 0, 0, 1, 0.00025, 0.0025, 0, nullptr},
        // The range's own steps replace the creators' starting ones on loading.
        {"signalgeneratorshape", 5, 5, 0, 15, 0.00375, 0.0375, 0, nullptr},
        {"frequency", 20, 0, 20, 20000, 4.995, 49.95, 0, nullptr},
        {"frequencylog", log440, log440, log20, log20000, 0.00075, 0.0075, 0, nullptr},
        {"frequencylinear", 1000, 1000, 20, 20000, 4.995, 49.95, 0, nullptr},
        {"volume", 1, 1, 0, 1, 0.00025, 0.0025, 0, nullptr},
        {"panorama", 0, 0, -1, 1, 0.0005, 0.005, 0.5, "center"},
        {"pitch", 0, 0, -12, 12, 0.006, 0.06, 0.5, "0"},
        {"timems", 1, 1, 0, 1, 0.00025, 0.0025, 0, nullptr},
    };
    for (const Case& c : cases) {
        std::unique_ptr<YValueBase> value = MakeValue(c.type);
        ASSERT_NE(value, nullptr) << c.type;
        const Numbers n = NumbersOf(*value);
        // An assertion that stops the test, since the comparisons below would otherwise run on the
        // zeroes of an element that was not recognised.
        ASSERT_TRUE(n.found) << c.type;
        EXPECT_NEAR(n.value, c.value, 1e-6) << c.type;
        EXPECT_NEAR(n.defaultValue, c.defaultValue, 1e-6) << c.type;
        EXPECT_NEAR(n.min, c.min, 1e-9) << c.type;
        EXPECT_NEAR(n.max, c.max, 1e-9) << c.type;
        EXPECT_NEAR(n.inc, c.inc, 1e-9) << c.type;
        EXPECT_NEAR(n.maxinc, c.maxinc, 1e-8) << c.type;
        // The origin is a place on the 0 to 1 axis. Panorama and pitch have their zero in the
        // middle of the range, hence 0.5; the others start from the low end.
        EXPECT_DOUBLE_EQ(value->GetOriginNormalized(), c.origin) << c.type;
        if (c.display) {
            EXPECT_EQ(value->GetDisplayText().ToUtf8(), c.display) << c.type;
        }
        EXPECT_EQ(YString(value->GetId()).ToUtf8(), "value") << c.type;
    }
    // Units of the real kinds.
    EXPECT_EQ(MakeValue("percents", {{"value", "0.5"}})->GetDisplayText(), FormatPercent(0.5));
    EXPECT_EQ(MakeValue("frequency", {{"value", "440"}})->GetDisplayText(), FormatFrequency(440));
    // The stored number is log10(440), so the text has to undo the logarithm before it is
    // formatted.
    EXPECT_EQ(MakeValue("frequencylog")->GetDisplayText(), FormatFrequency(440));
    EXPECT_EQ(MakeValue("frequencylinear")->GetDisplayText(), FormatFrequency(1000));
    EXPECT_EQ(MakeValue("volume", {{"value", "0.5"}})->GetDisplayText(), FormatDecibels(0.5));
    EXPECT_EQ(MakeValue("timems", {{"value", "0.25"}})->GetDisplayText(), FormatTimeValue(0.25));
    EXPECT_EQ(MakeValue("panorama", {{"value", "-0.5"}})->GetDisplayText(), FormatPanning(-0.5));
    // A pitch above zero carries its sign and two decimals, unlike the plain "0" of the table.
    EXPECT_EQ(MakeValue("pitch", {{"value", "3.5"}})->GetDisplayText().ToUtf8(), "+3.50");
}

TEST(YValueTypesTests, TypedTextsReadInTheirUnits) {
    struct Case {
        const char* type;
        YAttributes attributes;
        const char* typed;
        double value;
    };
    // Typed text is read in the unit the user sees and stored in the unit of the value: 25 percent
    // becomes 0.25, -6 decibels becomes 10^(-6/20), about 0.501, and 1000 on the logarithmic kind
    // becomes 3. A comma works as the decimal sign, and the fixed part of a format, such as "
    // bpm", may stay in the text. The plain numbers get a larger max because their range would
    // otherwise end at 1.
    const Case cases[] = {
        {"percents", {}, "25", 0.25},
        {"volume", {}, "-6", std::pow(10.0, -6.0 / 20)},
        {"panorama", {}, "50", 0.5},
        {"timems", {}, "250", 0.25},
        {"frequency", {}, "1.5 kHz", 1500},
        {"frequencylinear", {}, "2 kHz", 2000},
        {"frequencylog", {}, "1000", 3},
        {"double", {{"max", "10"}}, "2,5", 2.5},
        {"double", {{"max", "10"}, {"format", "{0.2} s"}}, "3.25 s", 3.25},
        {"int", {{"max", "200"}, {"format", "{0} bpm"}}, "64 bpm", 64},
    };
    for (const Case& c : cases) {
        std::unique_ptr<YValueBase> value = MakeValue(c.type, c.attributes);
        value->ParseDisplayText(YString::ConstructAnsi(c.typed));
        EXPECT_NEAR(NumbersOf(*value).value, c.value, 1e-9) << c.type << " " << c.typed;
    }
}

TEST(YValueTypesTests, IntegerElementsLoadClampStepAndFormatInTheirWidth) {
    // The 7 is clamped to max when it becomes the value, but stays 7 as the default. So IsDefault
    // is false although nobody has changed the element.
    std::unique_ptr<YValueBase> v = MakeValue("int", {{"min", "-5"}, {"max", "5"}, {"value", "7"}});
    EXPECT_EQ(As<YIntValue>(v).GetValue(), 5);
    EXPECT_EQ(As<YIntValue>(v).GetDefault(), 7); // the default is not clamped
    // Both ends count: -5 to 5 is 11 steps.
    EXPECT_EQ(v->GetStepCount(), 11);
    EXPECT_EQ(v->GetNormalized(), 1.0);
    EXPECT_FALSE(v->IsDefault());

    // Without a "value" attribute the element starts from its default.
    v = MakeValue("int16", {{"min", "-10"}, {"default", "-3"}});
    EXPECT_EQ(As<YInt16Value>(v).GetValue(), -3);
    EXPECT_TRUE(v->IsDefault());

    // 100000 / 4000 gives a step of 25, but 100 / 4000 is below one and is raised to 1; maxinc
    // stays ten times the step.
    for (const auto& [max, inc, maxinc] : {std::tuple{"100000", 25, 250}, std::tuple{"100", 1, 10}}) {
        v = MakeValue("int64", {{"max", max}});
        EXPECT_EQ(As<YInt64Value>(v).GetInc(), inc) << max;
        EXPECT_EQ(As<YInt64Value>(v).GetMaxInc(), maxinc) << max;
    }
    // Explicit steps survive the range's own.
    v = MakeValue("int", {{"max", "100"}, {"inc", "3"}});
    EXPECT_EQ(As<YIntValue>(v).GetInc(), 3);
    // Giving inc alone leaves maxinc to the range: it is 10 here, not ten times 3.
    EXPECT_EQ(As<YIntValue>(v).GetMaxInc(), 10);

    v = MakeValue("int", {{"max", "3"}});
    // Half of 0 to 3 is 1.5, which rounds up to 2. NormalizedToDisplayText must round the same
    // way, or the text would differ from the value that gets set.
    EXPECT_TRUE(v->SetNormalized(0.5));
    EXPECT_EQ(As<YIntValue>(v).GetValue(), 2);
    EXPECT_EQ(v->NormalizedToDisplayText(0.5).ToUtf8(), "2");

    v = MakeValue("int", {{"max", "100"}, {"value", "5"}});
    // The value falls by 4, from 5 to 1, for an amount of -2 with inc at 1, so the amount is not a
    // plain count of inc.
    EXPECT_TRUE(v->Increment(-2, 1));
    EXPECT_EQ(As<YIntValue>(v).GetValue(), 1);
    v = MakeValue("int", {{"max", "100"}});
    // Steps are not whole units either: nine of them take 0 to 2, yet a single step back still
    // moves the value by one, to 1.
    EXPECT_TRUE(v->StepBy(9));
    EXPECT_EQ(As<YIntValue>(v).GetValue(), 2);
    EXPECT_TRUE(v->StepBy(-1));
    EXPECT_EQ(As<YIntValue>(v).GetValue(), 1);

    v = MakeValue("int", {{"max", "200"}, {"value", "120"}, {"format", "{0} bpm"}});
    EXPECT_EQ(v->GetDisplayText().ToUtf8(), "120 bpm");
    EXPECT_EQ(v->GetLabelText().ToUtf8(), "120 bpm");
    EXPECT_TRUE(v->ParseDisplayText(YString("90 bpm")));
    // Text without a number is refused, and the value stays at the 90 read before.
    EXPECT_FALSE(v->ParseDisplayText(YString("fast bpm")));
    EXPECT_EQ(As<YIntValue>(v).GetValue(), 90);
    EXPECT_DOUBLE_EQ(v->DisplayTextToNormalized(YString("100 bpm")), 0.5);

    struct Text {
        const char* typed;
        int32_t value;
    };
    // SetText reads the leading digits and stops at the first other character. "-50" is read as
    // negative and clamped to 0, while a plus sign or a leading space already ends the reading and
    // gives 0. A number too large for the type ends at max. Each case starts at 40, so a result of
    // 0 shows that the text was applied.
    for (const Text& t : {Text{"12abc", 12}, Text{"-", 0}, Text{"-50", 0}, Text{"+7", 0}, Text{" 7", 0},
                          Text{"99999999999", 100}}) {
        v = MakeValue("int", {{"max", "100"}, {"value", "40"}});
        v->SetText(YString::ConstructAnsi(t.typed));
        EXPECT_EQ(As<YIntValue>(v).GetValue(), t.value) << t.typed;
    }

    // An upside-down range holds every value at min.
    v = MakeValue("int", {{"min", "10"}, {"max", "0"}, {"value", "5"}});
    EXPECT_EQ(As<YIntValue>(v).GetValue(), 10);
    v->SetText(YString("3"));
    EXPECT_EQ(As<YIntValue>(v).GetValue(), 10);
}

TEST(YValueTypesTests, RealElementsLoadTheirStepsAndMapTheirAxes) {
    std::unique_ptr<YValueBase> v = MakeValue("double", {{"max", "10"}});
    EXPECT_DOUBLE_EQ(NumbersOf(*v).inc, 0.0025);
    EXPECT_DOUBLE_EQ(NumbersOf(*v).maxinc, 0.025);

    // The frequency starts from the default 0, which the range never reaches.
    v = MakeValue("frequency");
    EXPECT_FALSE(v->IsDefault());
    // The reset takes the default 0 and clamps it to min, so the value ends at 20.
    v->ResetToDefault();
    EXPECT_EQ(NumbersOf(*v).value, 20);
    // The frequency axis is logarithmic, so its middle is the geometric mean: sqrt(20 * 20000) =
    // 632.4555.
    v = MakeValue("frequency", {{"value", "632.4555320336759"}});
    EXPECT_NEAR(v->GetNormalized(), 0.5, 1e-12);
    EXPECT_TRUE(v->StepBy(400)); // 400 steps of 1/4000 of the axis
    EXPECT_NEAR(v->GetNormalized(), 0.6, 1e-12);
    // A period of 0.001 seconds is 1 / 0.001 = 1000 Hz.
    EXPECT_TRUE(v->SetFromPeriod(0.001));
    EXPECT_NEAR(NumbersOf(*v).value, 1000, 1e-9);

    // Here the axis is linear, and its middle is the plain mean: (20 + 20000) / 2 = 10010.
    v = MakeValue("frequencylinear", {{"value", "10010"}});
    EXPECT_NEAR(v->GetNormalized(), 0.5, 1e-12);
    EXPECT_NEAR(NumbersOf(*v).value, 10010, 1e-9);

    v = MakeValue("stepdouble", {{"max", "2"}, {"step", "0.5"}, {"value", "1.3"}});
    EXPECT_DOUBLE_EQ(NumbersOf(*v).value, 1.3); // loading snaps to the starting step 0.01
    v->SetText(YString("1.3"));
    // By now the step is 0.5: 1.3 / 0.5 = 2.6 rounds to 3 steps, which is 1.5.
    EXPECT_DOUBLE_EQ(NumbersOf(*v).value, 1.5);
    EXPECT_DOUBLE_EQ(As<YStepValue>(v).GetStep(), 0.5);
}

TEST(YValueTypesTests, StepsAndRangeEndsThatCannotWorkAreIgnored) {
    // A step has to be a finite positive number of usable size; 1e-320 is above zero but still
    // refused. The element then keeps 0.01, which rounding 1.234 to 1.23 confirms.
    for (const char* step : {"0", "-0.5", "nan", "inf", "1e-320", "text"}) {
        std::unique_ptr<YValueBase> v = MakeValue("stepdouble", {{"max", "2"}, {"step", step}});
        EXPECT_DOUBLE_EQ(As<YStepValue>(v).GetStep(), 0.01) << step;
        v->SetText(YString("1.234"));
        EXPECT_DOUBLE_EQ(NumbersOf(*v).value, 1.23) << step;
    }
    // A logarithmic axis needs finite ends above zero. A bad end is dropped by itself: the default
    // end stays, and the other attributes of the element still load.
    for (const char* end : {"0", "-20", "inf", "nan", "text"}) {
        std::unique_ptr<YValueBase> low = MakeValue("frequency", {{"min", end}, {"value", "100"}});
        EXPECT_EQ(NumbersOf(*low).min, 20) << end;
        EXPECT_EQ(NumbersOf(*low).value, 100) << end;
        // A bad end that slipped through would show up here as an infinite or undefined position.
        EXPECT_TRUE(std::isfinite(low->GetNormalized())) << end;
        std::unique_ptr<YValueBase> high = MakeValue("frequency", {{"max", end}, {"min", "40"}});
        EXPECT_EQ(NumbersOf(*high).max, 20000) << end;
        EXPECT_EQ(NumbersOf(*high).min, 40) << end;
        EXPECT_TRUE(std::isfinite(high->GetNormalized())) << end;
    }
    // The widest integer ranges count their steps without overflowing.
    std::unique_ptr<YValueBase> wide =
        MakeValue("int64", {{"min", "-9223372036854775808"}, {"max", "9223372036854775807"}});
    // The full 64-bit range has 2^64 values, more than the count can hold, so the count stops at
    // the largest int32_t.
    EXPECT_EQ(wide->GetStepCount(), std::numeric_limits<int32_t>::max());
    wide = MakeValue("int", {{"min", "-2147483648"}, {"max", "2147483647"}});
    EXPECT_EQ(wide->GetStepCount(), std::numeric_limits<int32_t>::max());
    // Even with the count cut short, the last step index must still reach max, so the steps are
    // spread over the whole range.
    EXPECT_TRUE(wide->SelectStep(std::numeric_limits<int32_t>::max() - 1));
    EXPECT_EQ(As<YIntValue>(wide).GetValue(), std::numeric_limits<int32_t>::max());
}

YString ShapeText(double position) {
    return YString::FromReal(position, 2);
}

TEST(YValueTypesTests, ASignalShapeShowsTheWaveformMixOfItsPosition) {
    // The formatter outlives the element it is used for, so it is set back to null at the end. The
    // checks between are of the kind that carries on after a failure, which lets the reset run in
    // any case.
    SetShapePositionFormatter(&ShapeText);
    std::unique_ptr<YValueBase> v = MakeValue("signalgeneratorshape", {{"value", "7.257"}});
    EXPECT_EQ(v->GetDisplayText().ToUtf8(), "7.26");
    // The text of a position is that of 15 times it, whatever the range.
    v = MakeValue("signalgeneratorshape", {{"max", "3"}});
    EXPECT_EQ(v->NormalizedToDisplayText(0.5).ToUtf8(), "7.50");
    // A position past the end is clamped to 1 first, giving 15 * 1.
    EXPECT_EQ(v->NormalizedToDisplayText(2).ToUtf8(), "15.00");
    SetShapePositionFormatter(nullptr);
}

} // namespace
