/*
 * Checks that scaled values map correctly between a 0 to 1 position, the value itself and its
 * display text, and that the parameters wrapping them agree. Shared helpers carry the repeated
 * work: one sweeps a range comparing scalar, array and inverse mapping, another sends a shown text
 * back through the parser, and a third repeats a body under a decimal-comma locale. The first
 * tests work on bare values. The later ones wrap the same values in parameters, which add a
 * current value beside the stored one, gain ramps, gain factors and storing in XML. Expected
 * numbers are mostly worked out from the mapping formula, so changing a curve or a text format
 * means changing them here too.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <vector>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "core/YValueText.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValueScale.h"
#include "testing/YExpectThrows.h"

namespace YValueScaleTestsDetail {

// Runs a check in the C locale and again in one that writes a decimal comma.
template <typename Check> void InEveryLocale(Check&& check) {
    // Systems spell the German locale differently, so both names are tried. setlocale returns null
    // for a name the system lacks, and that pass is skipped; with neither installed, only the C
    // pass runs.
    for (const char* locale : {"C", "de_DE.UTF-8", "de_DE.utf8"}) {
        if (!std::setlocale(LC_ALL, locale)) continue;
        SCOPED_TRACE(locale);
        check();
    }
    // The locale belongs to the whole process, so it is put back before later tests format or
    // parse numbers.
    std::setlocale(LC_ALL, "C");
}

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

// The shape and the array forms agree with the scalar mapping, and the
// shape's inverse undoes it.
void ExpectConsistentMapping(const YValue& value) {
    // The range must have some width: with equal bounds every position gives one value and the
    // inverse check at the end could not hold.
    std::vector<double> block;
    // Both buffers start out holding positions and are overwritten in place with values. The 41
    // points are 0, 0.025 and so on up to exactly 1, so both ends are covered.
    for (int i = 0; i < 41; ++i) block.push_back(i / 40.0);
    std::vector<float> blockFloat(block.begin(), block.end());
    value.NormalizedToValueArray(block.data(), int(block.size()));
    value.NormalizedToValueArrayFloat(blockFloat.data(), int(blockFloat.size()));
    for (int i = 0; i < 41; ++i) {
        const double x = i / 40.0;
        const double expected = value.NormalizedToValue(x);
        // The tolerance has a relative and an absolute part, because the relative part alone would
        // shrink to zero where the expected value is 0.
        EXPECT_NEAR(block[size_t(i)], expected, 1e-12 * std::fabs(expected) + 1e-12) << x;
        // Floats carry about seven digits and the position was already rounded to float on the way
        // in, hence the much wider tolerance.
        EXPECT_NEAR(blockFloat[size_t(i)], expected, 1e-5 * std::fabs(expected) + 1e-6) << x;
        EXPECT_NEAR(value.ValueToNormalized(expected), x, 1e-12) << x;
    }
}

// Display text, typed back into a fresh copy, gives the value again.
template <typename Value> void ExpectDisplayRoundTrip(Value& value, double number, double tolerance) {
    // The number must lie in the range and its text must show enough digits to recover it within
    // the tolerance; 0.25 s passes because it shows as 250 ms.
    value.SetValue(number);
    const YString shown = value.GetDisplayText();
    // Text made from the stored value and text made from its position must be the same, off words
    // included.
    EXPECT_EQ(value.NormalizedToDisplayText(value.GetNormalized()), shown) << number;
    // The value is first moved to an end that differs from the number, so a parse that changes
    // nothing cannot pass. If the number is the minimum, the maximum is used.
    value.SetValue(value.GetMin() == number ? value.GetMax() : value.GetMin());
    value.ParseDisplayText(shown);
    EXPECT_NEAR(value.GetValue(), number, tolerance) << shown.ToUtf8();
    // The same tolerance is applied here to a position between 0 and 1, not to the value's own
    // unit. A tolerance of 0 demands an exact hit in both.
    EXPECT_NEAR(value.DisplayTextToNormalized(shown), value.ValueToNormalized(number), tolerance)
        << shown.ToUtf8();
}

// The tests live in the helpers' namespace too, so that the unity build
// of the test files keeps each file's helpers apart.

TEST(YValueScaleTests, TimesAreQuarticAndTypedInMilliseconds) {
    InEveryLocale([] {
        YTimeValue time(YValueCell<double>(0.01), 0.0001, 10);
        EXPECT_TRUE(time.ParseDisplayText(Text("250")));
        EXPECT_EQ(time.GetValue(), 0.25);
        EXPECT_EQ(time.GetDisplayText(), "250 ms");
        // The position is the fourth root of the share of the range: 0.2499 / 9.9999 is about
        // 0.02499, whose fourth root is about 0.3976.
        EXPECT_NEAR(time.GetNormalized(), std::pow((0.25 - 0.0001) / (10 - 0.0001), 0.25), 1e-15);
        EXPECT_NEAR(time.GetNormalized(), 0.3976, 1e-4);
        // The comma is read as a decimal separator in the C locale too, so typed text does not
        // depend on the locale in force.
        EXPECT_TRUE(time.ParseDisplayText(Text("0,5 ms")));
        EXPECT_EQ(time.GetValue(), 0.0005);
        // 10000 ms is 10 s, the maximum, so the position must be exactly 1.
        EXPECT_EQ(time.DisplayTextToNormalized(Text("10000")), 1);
        EXPECT_TRUE(time.SetFromPeriod(2));
        EXPECT_EQ(time.GetValue(), 2);
        // A period of 50 s lies above the range; it is limited to 10 s and still reported as
        // accepted.
        EXPECT_TRUE(time.SetFromPeriod(50));
        EXPECT_EQ(time.GetValue(), 10);
        for (double seconds : {0.0001, 0.005, 0.25, 7.0}) ExpectDisplayRoundTrip(time, seconds, 1e-12);
        ExpectConsistentMapping(time);

        // Here the curve is a square: 1 of 4 is a quarter of the range, whose root is position
        // 0.5, and position 0.25 gives 0.0625 * 4 = 0.25.
        YTimeSquareValue square(YValueCell<double>(0), 0, 4);
        square.SetValue(1);
        EXPECT_EQ(square.GetNormalized(), 0.5);
        EXPECT_EQ(square.NormalizedToValue(0.25), 0.25);
        EXPECT_EQ(square.GetDisplayText(), "1000 ms");
        ExpectConsistentMapping(square);
    });
}

TEST(YValueScaleTests, ScaledValuesStepAQuarterPerMilleOfTheTravel) {
    // 1 of 16 sits at position 0.5, the fourth root of 1/16. Four steps add 0.001, so one step is
    // 0.00025 of the travel, whatever the curve.
    YTimeValue time(YValueCell<double>(1), 0, 16);
    const double before = time.GetNormalized();
    EXPECT_TRUE(time.StepBy(4));
    EXPECT_NEAR(time.GetNormalized(), before + 0.001, 1e-12);
    // 10000 steps down would be 2.5 times the travel; the position stops at 0 instead.
    EXPECT_TRUE(time.StepBy(-10000));
    EXPECT_EQ(time.GetValue(), 0);
    // At the minimum a further step down changes nothing and returns false, yet it still marks the
    // value as set. Clearing the mark first makes that visible.
    time.ClearSet();
    EXPECT_FALSE(time.StepBy(-1));
    EXPECT_TRUE(time.IsSet());

    YNormalizedStepValue linear(YValueCell<double>(0), -100, 100);
    EXPECT_TRUE(linear.StepBy(2));
    // Two steps are 0.0005 of a range 200 wide, which is 0.1.
    EXPECT_NEAR(linear.GetValue(), 0.1, 1e-12);
    YHertzValue hertz(YValueCell<double>(1000), 20, 20000);
    const double position = hertz.GetNormalized();
    hertz.StepBy(-40);
    EXPECT_NEAR(hertz.GetNormalized(), position - 0.01, 1e-12);
}

TEST(YValueScaleTests, OffTextsShowAtTheirEndAndReadBack) {
    InEveryLocale([] {
        // The initial 0 lies below the minimum of 0.001 and still shows the off word.
        YTimeOffValue time(YValueCell<double>(0), 0.001, 1);
        time.SetOffText(Text("Off"));
        EXPECT_EQ(time.GetDisplayText(), "Off");
        // One nanosecond above the minimum is already a real time. It rounds to the same digits as
        // the minimum would, but must not show the off word.
        time.SetValue(0.001 + 1e-9);
        EXPECT_EQ(time.GetDisplayText(), "1.0 ms");
        EXPECT_EQ(time.NormalizedToDisplayText(0), "Off");
        // A position of 1e-9 is not treated as the end either, so the plain time text is expected.
        EXPECT_EQ(time.NormalizedToDisplayText(1e-9), FormatTimeValue(time.NormalizedToValue(1e-9)));
        // The value is moved off the minimum first, so the word has to do the work. Upper and
        // lower case are not told apart.
        time.SetValue(0.5);
        EXPECT_TRUE(time.ParseDisplayText(Text("off")));
        EXPECT_EQ(time.GetValue(), 0.001);
        EXPECT_EQ(time.DisplayTextToNormalized(Text("OFF")), 0);
        // The tolerance of 0 demands that the off word lands exactly on the end of the range.
        ExpectDisplayRoundTrip(time, 0.001, 0);
        ExpectDisplayRoundTrip(time, 0.25, 1e-12);

        YQuarticHighOffValue level(YValueCell<double>(0), -60, 0);
        level.SetOffText(Text("Off"));
        EXPECT_EQ(level.GetDisplayText(), "Off");
        // Just below the off end the number shows again, and the tiny negative value must come out
        // without a minus sign.
        level.SetValue(-1e-9);
        EXPECT_EQ(level.GetDisplayText(), "0.00 dB");
        level.SetValue(-12);
        EXPECT_EQ(level.GetDisplayText(), "-12.00 dB");
        EXPECT_EQ(level.NormalizedToDisplayText(1), "Off");
        EXPECT_EQ(level.NormalizedToDisplayText(0), "-60.00 dB");
        EXPECT_TRUE(level.ParseDisplayText(Text("Off"))); // the word selects the high end
        EXPECT_EQ(level.GetValue(), 0);
        EXPECT_EQ(level.DisplayTextToNormalized(Text("off")), 1);
        ExpectDisplayRoundTrip(level, 0, 0);
        ExpectDisplayRoundTrip(level, -24.5, 1e-12);
        ExpectConsistentMapping(level);

        YHertzLowOffValue low(YValueCell<double>(20), 20, 20000);
        YHertzHighOffValue high(YValueCell<double>(20000), 20, 20000);
        low.SetOffText(Text("Off"));
        high.SetOffText(Text("Bypass"));
        EXPECT_EQ(low.GetDisplayText(), "Off");
        EXPECT_EQ(high.GetDisplayText(), "Bypass");
        // On the logarithmic axis a position within 1e-11 of the off end still counts as that end,
        // which absorbs rounding in the logarithms. The opposite end keeps showing its number.
        EXPECT_EQ(low.NormalizedToDisplayText(1e-11), "Off");
        EXPECT_EQ(low.NormalizedToDisplayText(1), "20.0 kHz");
        EXPECT_EQ(high.NormalizedToDisplayText(1 - 1e-11), "Bypass");
        EXPECT_EQ(high.NormalizedToDisplayText(0), "20.00 Hz");
        // Typing 440 first takes the value away from the high end, so the off word that follows
        // has to bring it back.
        EXPECT_TRUE(high.ParseDisplayText(Text("440")));
        EXPECT_TRUE(high.ParseDisplayText(Text("bypass")));
        EXPECT_EQ(high.GetValue(), 20000);
        EXPECT_EQ(high.DisplayTextToNormalized(Text("Bypass")), 1);
        EXPECT_EQ(low.DisplayTextToNormalized(Text("Off")), 0);
        ExpectDisplayRoundTrip(low, 20, 0);
        ExpectDisplayRoundTrip(high, 20000, 0);
        ExpectDisplayRoundTrip(low, 440, 1e-9);

        // Without an off word the texts are plain: nothing matches the empty word.
        YTimeOffValue silent(YValueCell<double>(0.5), 0.001, 1);
        EXPECT_EQ(silent.GetDisplayText(), "500 ms");
        EXPECT_TRUE(silent.ParseDisplayText(YString()));
        EXPECT_EQ(silent.GetValue(), 0.001);
    });
}

TEST(YValueScaleTests, SquaredGainsShowDecibelsOfTheSquare) {
    InEveryLocale([] {
        YSquaredGainValue gain(YValueCell<double>(0.5), 0, 2);
        // The value is the root of the gain: 0.5 squared is 0.25, and 20 * log10(0.25) is about
        // -12.04 dB.
        EXPECT_EQ(gain.GetDisplayText(), "-12.0 dB");
        EXPECT_TRUE(gain.ParseDisplayText(Text("-6")));
        // Reading goes the other way: -6 dB is a gain of about 0.5012, whose root, about 0.7079,
        // is what gets stored.
        EXPECT_NEAR(gain.GetValue(), std::sqrt(std::pow(10, -6 / 20.0)), 1e-12);
        EXPECT_NEAR(gain.GetValue(), 0.7079, 1e-4);
        // The position itself is linear over 0 to 2, so 0.25 is the value 0.5 and 0.5 is the value
        // 1, or 0 dB.
        EXPECT_EQ(gain.NormalizedToDisplayText(0.25), "-12.0 dB");
        EXPECT_EQ(gain.NormalizedToDisplayText(0.5), "0.00 dB");
        EXPECT_NEAR(gain.DisplayTextToNormalized(Text("0")), 0.5, 1e-12);
        EXPECT_TRUE(gain.ParseDisplayText(Text("+3,5 dB")));
        EXPECT_NEAR(gain.GetValue() * gain.GetValue(), std::pow(10, 3.5 / 20), 1e-12);
        // Silence reads back as the gain 0.
        gain.SetValue(0);
        EXPECT_EQ(gain.GetDisplayText(), "silence");
        ExpectDisplayRoundTrip(gain, 0, 0);
        ExpectDisplayRoundTrip(gain, 1, 1e-12);
    });
}

TEST(YValueScaleTests, RatiosMirrorExpansionAndEndInInfinity) {
    InEveryLocale([] {
        YRatioValue ratio(YValueCell<double>(4), 0, 20);
        struct Case {
            double ratio;
            const char* text;
        };
        // Below 1 the shown right-hand side is 2 minus the value: 0.5 gives 1 : 1.50 and 0 gives 1
        // : 2.00. The maximum shows as Infinity. A value 1e-11 short of 1 is taken as 1, so it
        // does not flip to the mirrored form.
        for (const Case& c : {Case{4, "4.00 : 1"}, Case{0.5, "1 : 1.50"}, Case{20, "Infinity"},
                              Case{1, "1.00 : 1"}, Case{0, "1 : 2.00"}, Case{1 - 1e-11, "1.00 : 1"}}) {
            ratio.SetValue(c.ratio);
            EXPECT_EQ(ratio.GetDisplayText(), c.text) << c.ratio;
        }
        // The mirrored form is undone on reading: 2 - 1.5 = 0.5.
        EXPECT_TRUE(ratio.ParseDisplayText(Text("1 : 1.5")));
        EXPECT_NEAR(ratio.GetValue(), 0.5, 1e-12);
        EXPECT_TRUE(ratio.ParseDisplayText(Text("2,5 : 1")));
        EXPECT_NEAR(ratio.GetValue(), 2.5, 1e-12);
        // Infinity stands for the top of this range, so it reads as 20.
        EXPECT_TRUE(ratio.ParseDisplayText(Text("infinity")));
        EXPECT_NEAR(ratio.GetValue(), 20, 1e-12);
        EXPECT_TRUE(ratio.ParseDisplayText(Text("8")));
        EXPECT_NEAR(ratio.GetValue(), 8, 1e-12);
        for (double r : {0.0, 0.5, 1.0, 4.0, 20.0}) ExpectDisplayRoundTrip(ratio, r, 1e-9);
        ExpectConsistentMapping(ratio);
    });
}

TEST(YValueScaleTests, ProcessorRatiosReadBackEveryTextTheyShow) {
    InEveryLocale([] {
        YProcessorRatioValue ratio(YValueCell<double>(4), 1, 100);
        struct Case {
            double ratio;
            const char* text;
        };
        // 99.999 rounds to 100.00 in the text but is not the maximum, so it must not show as
        // Infinity.
        for (const Case& c : {Case{4, "4.00 : 1"}, Case{100, "Infinity"}, Case{99.999, "100.00 : 1"},
                              Case{20, "20.00 : 1"}, Case{1, "1.00 : 1"}}) {
            ratio.SetValue(c.ratio);
            EXPECT_EQ(ratio.GetDisplayText(), c.text) << c.ratio;
        }
        // Every position's text reads back as a value showing that text.
        for (int i = 0; i <= 4000; ++i) {
            const YString shown = ratio.NormalizedToDisplayText(i / 4000.0);
            // Texts are compared rather than values, since two decimals cannot recover each
            // position exactly. Reading a text and showing it again must settle on the same text.
            EXPECT_EQ(ratio.NormalizedToDisplayText(ratio.DisplayTextToNormalized(shown)), shown) << i;
        }
        struct Typed {
            const char* text;
            double ratio;
        };
        // Surrounding spaces are ignored, an expansion such as 1 : 3 is limited to the minimum 1,
        // and 1e9 is read with its exponent and limited to 100.
        for (const Typed& t : {Typed{" infinity ", 100}, Typed{"1 : 3", 1}, Typed{"8 : 1", 8}, Typed{"8", 8},
                               Typed{"1e9", 100}}) {
            // Starting from 4, which no row expects, shows that the text really set the value.
            ratio.SetValue(4);
            ratio.ParseDisplayText(Text(t.text));
            EXPECT_NEAR(ratio.GetValue(), t.ratio, 1e-9) << t.text;
        }
        // A text without a number keeps the value.
        for (const char* text : {"", "abc", "ratio 8", "-", "."}) {
            ratio.SetValue(6);
            ratio.ParseDisplayText(Text(text));
            EXPECT_NEAR(ratio.GetValue(), 6, 1e-12) << text;
        }
        YProcessorRatioParameter parameter(YValueCell<double>(4));
        EXPECT_EQ(parameter.NormalizedToText(1), "Infinity");
        EXPECT_EQ(parameter.TextToNormalized(Text("Infinity")), 1);
        // The fourth root of (4 - 1) / (100 - 1) is about 0.4172, which fits a range of 1 to 100
        // though no bounds are passed to the constructor.
        EXPECT_NEAR(parameter.Member().GetNormalized(), 0.4172, 1e-4);
        // A text without a number yields the present position, so a failed entry leaves the
        // setting where it was.
        EXPECT_EQ(parameter.TextToNormalized(Text("none")), parameter.Member().GetNormalized());
    });
}

TEST(YValueScaleTests, PercentagesAreTypedInPercent) {
    InEveryLocale([] {
        YPercentValue percent(YValueCell<double>(0.5), 0, 1);
        EXPECT_EQ(percent.GetDisplayText(), "50.0%");
        // A typed number is a percentage: 12.5 becomes 0.125. The position over 0 to 1 equals the
        // value.
        EXPECT_TRUE(percent.ParseDisplayText(Text("12,5")));
        EXPECT_EQ(percent.GetValue(), 0.125);
        // Half a percent gets a second decimal, where 50.0% shows one.
        EXPECT_EQ(percent.NormalizedToDisplayText(0.005), "0.50%");
        EXPECT_EQ(percent.DisplayTextToNormalized(Text("25%")), 0.25);
        ExpectDisplayRoundTrip(percent, 0.375, 1e-12);
    });
}

TEST(YValueScaleTests, HertzValuesLiveOnALogarithmicAxis) {
    InEveryLocale([] {
        YHertzValue hertz(YValueCell<double>(1000), 20, 20000);
        EXPECT_EQ(hertz.GetFormat(), "");
        EXPECT_DOUBLE_EQ(hertz.GetLogMin(), std::log(20));
        // Halfway along a logarithmic axis lies the geometric mean of the ends: the root of 20 *
        // 20000 is about 632.4555.
        EXPECT_NEAR(hertz.NormalizedToValue(0.5), 632.4555320336759, 1e-9);
        EXPECT_EQ(hertz.NormalizedToDisplayText(0.5), "632.5 Hz");
        EXPECT_EQ(hertz.GetDisplayText(), "1000 Hz");
        EXPECT_EQ(hertz.ValueToNormalized(10), 0);    // below min counts as min
        EXPECT_GT(hertz.ValueToNormalized(40000), 1); // not clamped above
        struct Case {
            const char* text;
            double hertz;
        };
        // Unlike the processor ratio, a text without a number does not keep the old value here; it
        // ends at the minimum, 20. Numbers above the range stop at 20000.
        for (const Case& c : {Case{"1 kHz", 1000}, Case{"1,5 kHz", 1500}, Case{"440", 440}, Case{"abc", 20},
                              Case{"30000", 20000}}) {
            hertz.ParseDisplayText(Text(c.text));
            EXPECT_NEAR(hertz.GetValue(), c.hertz, 1e-9) << c.text;
        }
        // The frequency is one over the period, so 0.001 s gives 1000 Hz.
        EXPECT_TRUE(hertz.SetFromPeriod(0.001));
        EXPECT_NEAR(hertz.GetValue(), 1000, 1e-9);
        // A period this short, or a negative one, is refused rather than limited, and the value
        // stays at 1000.
        EXPECT_FALSE(hertz.SetFromPeriod(1e-10));
        EXPECT_FALSE(hertz.SetFromPeriod(-1));
        EXPECT_NEAR(hertz.GetValue(), 1000, 1e-9);
        for (double f : {20.0, 632.5, 15500.0, 20000.0}) ExpectDisplayRoundTrip(hertz, f, 1e-9);
        ExpectConsistentMapping(hertz);
    });
}

TEST(YValueScaleTests, LogarithmicRangesMustBePositive) {
    struct Case {
        double min, max;
    };
    for (const Case& c : {Case{0, 100}, Case{-5, 100}, Case{20, 0}, Case{20, -1},
                          Case{20, std::numeric_limits<double>::infinity()},
                          Case{std::numeric_limits<double>::quiet_NaN(), 100}}) {
        SCOPED_TRACE(testing::Message() << c.min << " " << c.max);
        ExpectThrows([&] { YHertzValue hertz(YValueCell<double>(50), c.min, c.max); },
                     YException::kBadArgument);
        // A refused range must leave bounds and cached logarithms as they were. The midpoint check
        // would turn into NaN if a logarithm of a bad bound had been kept.
        YHertzLowOffValue kept(YValueCell<double>(50), 20, 20000);
        EXPECT_THROW(kept.SetRange(c.min, c.max), YException);
        EXPECT_EQ(kept.GetMin(), 20);
        EXPECT_EQ(kept.GetMax(), 20000);
        EXPECT_DOUBLE_EQ(kept.GetLogMax(), std::log(20000));
        EXPECT_FALSE(std::isnan(kept.NormalizedToValue(0.5)));
    }
    // A description with a zero bound is refused the same way and changes nothing.
    YHertzValue described(YValueCell<double>(50), 20, 20000);
    YXMLItem item(YString("value"));
    YVariant zero;
    // Only the lower bound is given, so loading has to check it together with the rules for the
    // whole range before storing it.
    zero.SetText(Text("0"));
    item.SetAttribute(YHashedString("min"), zero);
    EXPECT_THROW(described.LoadAttributes(item), YException);
    EXPECT_EQ(described.GetMin(), 20);

    // Equal positive bounds give positions without dividing.
    YHertzValue flat(YValueCell<double>(100), 100, 100);
    // With no width there is nothing to divide by, so fixed answers are expected: the value's own
    // position is 0, while mapping the bound gives 1.
    EXPECT_EQ(flat.GetNormalized(), 0);
    EXPECT_EQ(flat.ValueToNormalized(100), 1);
    EXPECT_DOUBLE_EQ(flat.NormalizedToValue(0.3), 100);
    // Widening the range has to refresh the cached logarithms; the value 100 lies inside the new
    // bounds and stays.
    flat.SetRange(50, 5000);
    EXPECT_DOUBLE_EQ(flat.GetLogMin(), std::log(50));
    EXPECT_EQ(flat.GetValue(), 100);
}

// A parameter named for stores, as the set-ups leave it.
template <typename Parameter> void SetUpReal(Parameter& parameter, const char* shortName) {
    // The short name also decides the storage key: "Cutoff" is looked up as "#Cutoff" in the
    // settings test below.
    YParameter::SetupReal(parameter, nullptr, Text(shortName), Text(shortName), YString());
}

TEST(YValueScaleTests, DecibelParametersRampTheirGainOncePerBlock) {
    YDecibelParameter level(YValueCell<double>(-6), -60, 24);
    SetUpReal(level, "Level");
    level.SetNormalized(level.Member().ValueToNormalized(0));
    double start = 0, step = 0;
    // The ramp runs from the gain last handed out, -6 dB or about 0.501, to the new gain 1 in 64
    // steps. Asking uses up the change, so the second call returns false with step 0 and the final
    // gain as start.
    EXPECT_TRUE(level.GetGainRamp(64, start, step, 1));
    EXPECT_NEAR(start, 0.501187, 1e-6);
    EXPECT_NEAR(step, (1 - std::pow(10, -6 / 20.0)) / 64, 1e-12);
    EXPECT_FALSE(level.GetGainRamp(64, start, step, 1));
    EXPECT_EQ(step, 0);
    EXPECT_NEAR(start, 1, 1e-12);
    // The scale multiplies both ends; a count below 1 never divides by zero.
    level.SetNormalized(level.Member().ValueToNormalized(-6));
    // A count of 0 acts like one step, so start plus step already reaches the new gain.
    EXPECT_TRUE(level.GetGainRamp(0, start, step, 2));
    EXPECT_NEAR(start, 2, 1e-12);
    EXPECT_TRUE(std::isfinite(step));
    EXPECT_NEAR(start + step, 2 * std::pow(10, -6 / 20.0), 1e-12);
    level.SyncCurrentValue();
    EXPECT_FALSE(level.GetGainRamp(32, start, step, 1));

    YSquaredGainParameter fader(YValueCell<double>(0.5), 0, 2);
    SetUpReal(fader, "Fader");
    fader.SetNormalized(0.5); // current value 1
    EXPECT_TRUE(fader.GetGainRamp(10, start, step, 1));
    // The ramp runs between squared values, from 0.5 squared = 0.25 to 1, so each of the 10 steps
    // is 0.75 / 10 = 0.075.
    EXPECT_DOUBLE_EQ(start, 0.25);
    EXPECT_DOUBLE_EQ(step, 0.075);
    // A new scale alone starts no ramp: the level is unchanged, so the steady gain is simply 1 *
    // 3.
    EXPECT_FALSE(fader.GetGainRamp(10, start, step, 3));
    EXPECT_DOUBLE_EQ(start, 3);

    YSquaredGainPlainParameter plain(YValueCell<double>(0.5), 0, 2);
    plain.SetNormalized(1);
    // The plain variant shares the scale and the texts but offers no gain: the ramp call returns
    // false with start 0, and a factor is refused.
    EXPECT_FALSE(plain.GetGainRamp(10, start, step, 1));
    EXPECT_EQ(start, 0);
    EXPECT_FALSE(plain.ApplyGainFactor(2));
}

TEST(YValueScaleTests, GainFactorsWorkInTheParametersDomain) {
    YDecibelParameter level(YValueCell<double>(0), -60, 24);
    SetUpReal(level, "Level");
    // In decibels a factor is added: 20 * log10(2) is about 6.0206. The stored and the current
    // value move together.
    EXPECT_TRUE(level.ApplyGainFactor(2));
    EXPECT_NEAR(level.GetValue(), 6.0206, 1e-4);
    EXPECT_EQ(level.GetCurrentValue(), level.GetValue());
    EXPECT_TRUE(level.IsCurrentSet());
    // A factor of 1e6 would add 120 dB; the result stops at the maximum of 24.
    EXPECT_TRUE(level.ApplyGainFactor(1e6));
    EXPECT_EQ(level.GetValue(), 24);
    // A factor that is not positive has no decibels and changes nothing.
    for (double factor : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(level.ApplyGainFactor(factor)) << factor;
        EXPECT_EQ(level.GetValue(), 24);
    }

    YSquaredGainParameter fader(YValueCell<double>(-0.5), -1, 2);
    // Gain 4 means a root factor of 2, and the sign is dropped, so -0.5 becomes 1.
    EXPECT_TRUE(fader.ApplyGainFactor(4)); // the magnitude of the root is scaled
    EXPECT_EQ(fader.GetValue(), 1);
    EXPECT_EQ(fader.GetCurrentValue(), 1);

    YDecibelHighOffParameter limit(YValueCell<double>(-12), -60, 0);
    EXPECT_TRUE(limit.ApplyGainFactor(0.5));
    EXPECT_NEAR(limit.GetValue(), -18.0206, 1e-4);
    // This type shows decibels in its texts but does not take part in gain scaling.
    EXPECT_FALSE(YQuarticHighOffParameter(YValueCell<double>(-12), -60, 0).ApplyGainFactor(2));
}

TEST(YValueScaleTests, VariantTextsAreTheirMembers) {
    InEveryLocale([] {
        YTimeOffParameter release(YValueCell<double>(0.1), 0.001, 5);
        release.Member().SetOffText(Text("Off"));
        EXPECT_EQ(release.NormalizedToText(0), "Off");
        EXPECT_EQ(release.TextToNormalized(Text("off")), 0);
        EXPECT_EQ(release.GetText(), "100 ms");
        EXPECT_NEAR(release.TextToNormalized(Text("100")), release.GetValueNormalized(), 1e-12);

        YPercentParameter mix(YValueCell<double>(0.5), 0, 1);
        EXPECT_EQ(mix.NormalizedToText(0.25), "25.0%");
        EXPECT_NEAR(mix.TextToNormalized(Text("75")), 0.75, 1e-15);
        YTimeParameter attack(YValueCell<double>(0.01), 0, 1);
        // The exact result is 62.5 ms, a tie that comes out as 62.
        EXPECT_EQ(attack.NormalizedToText(0.5), "62 ms"); // 0.5^4 s
        YSquaredGainPlainParameter fader(YValueCell<double>(1), 0, 2);
        EXPECT_EQ(fader.NormalizedToText(0.5), "0.00 dB");
        EXPECT_NEAR(fader.TextToNormalized(Text("silence")), 0, 1e-15);

        YDecibelHighOffParameter ceiling(YValueCell<double>(0), -24, 0);
        ceiling.Member().SetOffText(Text("Off"));
        EXPECT_EQ(ceiling.GetText(), "Off");
        EXPECT_EQ(ceiling.NormalizedToText(0), "-24.00 dB");
        EXPECT_EQ(ceiling.TextToNormalized(Text("Off")), 1);
        EXPECT_EQ(ceiling.TextToNormalized(Text("-24 dB")), 0);

        YDecibelParameter level(YValueCell<double>(0), -24, 24);
        // This scale is linear in decibels: -24 + 0.75 * 48 = 12, shown with a plus sign. Back
        // again, -12 is 12 / 48 = 0.25 of the way.
        EXPECT_EQ(level.NormalizedToText(0.75), "+12.00 dB");
        EXPECT_EQ(level.TextToNormalized(Text("-12,0 dB")), 0.25);
    });
}

TEST(YValueScaleTests, HertzParametersKeepTheCurrentValueOnTheLogarithmicAxis) {
    YHertzLowOffParameter cutoff(YValueCell<double>(1000), 20, 20000);
    SetUpReal(cutoff, "Cutoff");
    cutoff.SetNormalized(0.5);
    EXPECT_NEAR(cutoff.GetCurrentValue(), 632.4555320336759, 1e-9);
    EXPECT_NEAR(cutoff.GetNormalized(), 0.5, 1e-12);
    // The default position is log(1000 / 20) / log(20000 / 20), about 0.566, and is unaffected by
    // the current value set above.
    EXPECT_NEAR(cutoff.GetDefaultNormalized(), std::log(50) / std::log(1000), 1e-15);
    // A position that is not a number falls to the low end instead of spreading NaN into the
    // current value.
    cutoff.SetNormalized(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(cutoff.GetCurrentValue(), 20);
    EXPECT_TRUE(cutoff.SetNormalizedChecked(1));
    EXPECT_NEAR(cutoff.GetValue(), 20000, 1e-9);
    cutoff.Member().SetOffText(Text("Off"));
    EXPECT_EQ(cutoff.NormalizedToText(0), "Off");
    EXPECT_EQ(cutoff.NormalizedToText(1), "20.0 kHz");
    // 632.5 is the rounded text of 632.4555, which shifts the position by about 1e-5.
    EXPECT_NEAR(cutoff.TextToNormalized(Text("632,5")), 0.5, 1e-4);

    // Stored as log10 of the frequency, snapped to the ends within 1e-4.
    struct Case {
        double stored, hertz;
    };
    // 4.30103 is log10(20000) rounded to five decimals; raised back it misses 20000 by about
    // 0.0002, so only the snapping meets the 1e-9 tolerance. A stored 9 would be 1e9 Hz and is
    // limited to the maximum.
    for (const Case& c :
         {Case{4.30103, 20000}, Case{std::log10(440), 440}, Case{1.30103, 20}, Case{9, 20000}}) {
        YXMLItem item(YString("settings"));
        YVariant stored;
        stored.SetDouble(c.stored);
        item.SetAttribute(YHashedString("#Cutoff"), stored);
        YXMLStore store{YXMLStore::kShortKeys, &item};
        cutoff.StoreSettings(store, false);
        EXPECT_NEAR(cutoff.GetValue(), c.hertz, 1e-9) << c.stored;
        EXPECT_EQ(cutoff.GetCurrentValue(), cutoff.GetValue());
    }
    YXMLItem written(YString("settings"));
    YXMLStore writing{YXMLStore::kWriting, &written};
    cutoff.Member().SetValue(440);
    cutoff.StoreSettings(writing, false);
    // GetAttribute takes no name and reads the attribute this lookup found, so the lookup must
    // come first, and a failure has to stop the test.
    ASSERT_TRUE(written.HasAttribute(YHashedString("#Cutoff")));
    EXPECT_NEAR(written.GetAttribute().GetDouble(), std::log10(440), 1e-15);
    EXPECT_DOUBLE_EQ(cutoff.ToStoredValue(0), std::log10(20)); // never the logarithm of 0

    YHertzHighOffPlainParameter plain(YValueCell<double>(1000), 20, 20000);
    // The plain variant stores hertz directly, and a value within 1e-4 of the end is not snapped
    // to it.
    EXPECT_EQ(plain.ToStoredValue(440), 440);
    EXPECT_EQ(plain.FromStoredValue(19999.99995), 19999.99995);
    YHertzHighOffParameter high(YValueCell<double>(1000), 20, 20000);
    high.Member().SetOffText(Text("Off"));
    EXPECT_EQ(high.NormalizedToText(1), "Off");
    EXPECT_EQ(high.TextToNormalized(Text("Off")), 1);

    YHertzLowOffPlainParameter flat(YValueCell<double>(100), 100, 100);
    // With equal bounds each position means 100 Hz, and positions are reported as 0 instead of
    // coming from a division by zero.
    flat.SetNormalized(0.7);
    EXPECT_DOUBLE_EQ(flat.GetCurrentValue(), 100);
    EXPECT_EQ(flat.GetNormalized(), 0);
    EXPECT_EQ(flat.GetDefaultNormalized(), 0);
    EXPECT_THROW(YHertzLowOffParameter(YValueCell<double>(1), 0, 100), YException);
}

} // namespace YValueScaleTestsDetail
