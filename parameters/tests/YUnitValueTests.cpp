/*
 * Checks that values with units show the right text, read it back and reach the same result
 * through the normalized 0 to 1 form. The value classes are tested first, then the parameters
 * built on them, which add gain operations, stored tabs and texts for a control. Many checks run
 * once per locale, because neither showing nor reading a number may depend on the decimal sign of
 * the C library. A shared round-trip helper compares the direct and the normalized conversions of
 * one value.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <vector>

#include "core/YHashedString.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YUnitValue.h"

namespace YUnitValueTestsDetail {

// Runs a check in the C locale and again in one that writes a decimal comma.
template <typename Check> void InEveryLocale(Check&& check) {
    // The last two are spellings of the same locale, since systems differ in how they name it.
    for (const char* locale : {"C", "de_DE.UTF-8", "de_DE.utf8"}) {
        // setlocale returns null for a locale that is not installed, and that pass is skipped.
        if (!std::setlocale(LC_ALL, locale)) continue;
        SCOPED_TRACE(locale);
        check();
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

// Display text, typed back, gives the value again; so does the normalized road.
template <typename Value> void ExpectDisplayRoundTrip(Value& value, double number, double tolerance) {
    value.SetValue(number);
    const YString shown = value.GetDisplayText();
    // The normalized form must give the same text as the value itself.
    EXPECT_EQ(value.NormalizedToDisplayText(value.GetNormalized()), shown) << number;
    // Moves the value to another end of the range first. Without this, a parse that did nothing
    // would still pass.
    value.SetValue(value.GetMin() == number ? value.GetMax() : value.GetMin());
    value.ParseDisplayText(shown);
    EXPECT_NEAR(value.GetValue(), number, tolerance) << shown.ToUtf8();
    EXPECT_NEAR(value.DisplayTextToNormalized(shown), value.ValueToNormalized(number), tolerance)
        << shown.ToUtf8();
}

// The tests live in the helpers' namespace too, so that the unity build
// of the test files keeps each file's helpers apart.

TEST(YUnitValueTests, PhasesAreShownAndTypedInDegrees) {
    InEveryLocale([] {
        // The value counts cycles, so 0.25 is shown as 0.25 * 360 = 90 degrees and as 25 percent.
        YPhaseValue phase(YValueCell<double>(0.25), 0, 1);
        EXPECT_EQ(phase.GetDisplayText(), YString(u"90\u00b0 (25.0%)"));
        EXPECT_TRUE(phase.ParseDisplayText(Text("180")));
        EXPECT_EQ(phase.GetValue(), 0.5);
        EXPECT_EQ(phase.NormalizedToDisplayText(0), YString(u"0\u00b0 (0%)"));
        // Degrees are divided by 360 on the way back: 90 / 360 = 0.25, which in a range of 0 to 1
        // is also the normalized value.
        EXPECT_EQ(phase.DisplayTextToNormalized(Text("90")), 0.25);
        for (double cycles : {0.0, 0.125, 0.75}) ExpectDisplayRoundTrip(phase, cycles, 1e-12);
    });
}

TEST(YUnitValueTests, LinearGainsAreShownAndTypedInDecibels) {
    InEveryLocale([] {
        YGainValue gain(YValueCell<double>(0.5), 0, 4);
        // The value is a linear factor: 20 * log10(0.5) is about -6.02.
        EXPECT_EQ(gain.GetDisplayText(), "-6.02 dB");
        EXPECT_TRUE(gain.ParseDisplayText(Text("-6")));
        EXPECT_NEAR(gain.GetValue(), 0.501187, 1e-6);
        // A decimal comma and the unit are accepted in the C locale too, not just in one that
        // writes commas.
        EXPECT_TRUE(gain.ParseDisplayText(Text("6,5 dB")));
        EXPECT_NEAR(gain.GetValue(), std::pow(10, 6.5 / 20), 1e-12);
        // 0 dB is a factor of 1, a quarter of the way from 0 to 4. The loop below also covers a
        // gain of 0, which has no finite decibel value but must still read back as 0.
        EXPECT_NEAR(gain.DisplayTextToNormalized(Text("0")), 0.25, 1e-15);
        EXPECT_EQ(gain.NormalizedToDisplayText(0.25), "0.00 dB");
        // Gains whose decibels the two decimals hold exactly.
        for (double g : {0.0, std::pow(10, -0.3), 1.0, std::pow(10, 0.3)})
            ExpectDisplayRoundTrip(gain, g, 1e-12);
    });
}

TEST(YUnitValueTests, LogarithmicFrequenciesRefuseTextsWithoutAPositiveFrequency) {
    InEveryLocale([] {
        // The value and its limits are base-10 logarithms of the frequency: 10 to the power
        // 2.64345 is 440, and the text shows hertz.
        YLogFrequencyValue frequency(YValueCell<double>(2.6434526764861874), std::log10(20),
                                     std::log10(20000), "{0.4}");
        EXPECT_EQ(frequency.GetDisplayText(), "440.0 Hz");
        // Clears the mark so that the check after the loop shows that refused texts do not set the
        // value.
        frequency.ClearSet();
        for (const char* refused : {"0", "-5", "abc", "0 kHz"}) {
            EXPECT_FALSE(frequency.ParseDisplayText(Text(refused))) << refused;
            // A refused text maps to 0, the low end of the range, because this conversion has no
            // other way to report failure.
            EXPECT_EQ(frequency.DisplayTextToNormalized(Text(refused)), 0) << refused;
        }
        EXPECT_FALSE(frequency.IsSet());
        EXPECT_TRUE(frequency.ParseDisplayText(Text("1 kHz")));
        // 1 kHz is 1000 Hz, whose logarithm is 3.
        EXPECT_DOUBLE_EQ(frequency.GetValue(), 3);
        // A period of 0.01 seconds is 100 Hz, stored as 2.
        EXPECT_TRUE(frequency.SetFromPeriod(0.01));
        EXPECT_DOUBLE_EQ(frequency.GetValue(), 2);
        EXPECT_FALSE(frequency.SetFromPeriod(0));
        EXPECT_FALSE(frequency.SetFromPeriod(-1));
        // The two refused periods left the value as it was.
        EXPECT_DOUBLE_EQ(frequency.GetValue(), 2);
        EXPECT_EQ(frequency.NormalizedToDisplayText(1), "20.0 kHz");
        for (double hertz : {20.0, 440.0, 15500.0})
            ExpectDisplayRoundTrip(frequency, std::log10(hertz), 1e-12);
    });
}

TEST(YUnitValueTests, TappedTempoIsSixtyOverThePeriod) {
    YTempoValue tempo(YValueCell<double>(120), 20, 300);
    EXPECT_EQ(tempo.GetFormat(), "{0} bpm");
    struct Case {
        double period, bpm;
    };
    // Slow taps read as what they are, and so do fast ones; the range clamps.
    for (const Case& c :
         {Case{2, 30}, Case{1.5, 40}, Case{1, 60}, Case{0.5, 120}, Case{0.1, 300}, Case{10, 20}}) {
        EXPECT_TRUE(tempo.SetFromPeriod(c.period)) << c.period;
        EXPECT_DOUBLE_EQ(tempo.GetValue(), c.bpm) << c.period;
    }
    EXPECT_FALSE(tempo.SetFromPeriod(0));
    EXPECT_FALSE(tempo.SetFromPeriod(-0.5));
    // Still the 20 from the last case, since a period of zero or less changes nothing.
    EXPECT_EQ(tempo.GetValue(), 20);
    InEveryLocale([&tempo] {
        tempo.SetValue(96.5);
        EXPECT_EQ(tempo.GetDisplayText(), "96.5000 bpm");
        for (double bpm : {20.0, 96.5, 300.0}) ExpectDisplayRoundTrip(tempo, bpm, 1e-12);
    });
}

TEST(YUnitValueTests, TempoOffShowsTheWordAtItsLowestValue) {
    InEveryLocale([] {
        // The minimum of 0 is the off position, which shows the word instead of "0 bpm".
        YTempoOffValue tempo(YValueCell<double>(0), 0, 240);
        tempo.SetOffText(Text("Off"));
        EXPECT_EQ(tempo.GetDisplayText(), "Off");
        EXPECT_EQ(tempo.NormalizedToDisplayText(0), "Off");
        EXPECT_EQ(tempo.NormalizedToDisplayText(0.5), "120.0000 bpm");
        // Moves away from off so that typing the word has something to change; upper and lower
        // case do not matter.
        tempo.SetValue(100);
        EXPECT_TRUE(tempo.ParseDisplayText(Text("OFF")));
        EXPECT_EQ(tempo.GetValue(), 0);
        EXPECT_EQ(tempo.DisplayTextToNormalized(Text("off")), 0);
        ExpectDisplayRoundTrip(tempo, 0, 0);
        ExpectDisplayRoundTrip(tempo, 133, 1e-12);
    });
}

TEST(YUnitValueTests, IndicesAreShownOneBased) {
    // Stored from 0 and shown from 1: "4" sets 3, and the maximum 15 is shown as "16".
    YIndexValue index(YValueCell<int32_t>(0), 0, 15);
    EXPECT_EQ(index.GetDisplayText(), "1");
    EXPECT_TRUE(index.ParseDisplayText(Text("4")));
    EXPECT_EQ(index.GetValue(), 3);
    EXPECT_TRUE(index.ParseDisplayText(Text("1")));
    EXPECT_EQ(index.GetValue(), 0);
    EXPECT_FALSE(index.ParseDisplayText(Text("0"))); // -1, raised to min again
    EXPECT_EQ(index.GetValue(), 0);
    EXPECT_EQ(index.NormalizedToDisplayText(1), "16");
    EXPECT_EQ(index.NormalizedToDisplayText(0.5), "9"); // 7.5 rounds to even 8
    EXPECT_EQ(index.DisplayTextToNormalized(Text("16")), 1);
    // Both ends count, so 0 to 15 makes 16 steps.
    EXPECT_EQ(index.GetStepCount(), 16);

    // Steps are counted from the minimum: step 3 is 2 + 3 = 5, and step 40 is held at the maximum
    // 9. Labels still show the value plus one, so step 0 reads "3".
    YIndexValue shifted(YValueCell<int32_t>(2), 2, 9);
    EXPECT_TRUE(shifted.SelectStep(3));
    EXPECT_EQ(shifted.GetValue(), 5);
    EXPECT_TRUE(shifted.SelectStep(40));
    EXPECT_EQ(shifted.GetValue(), 9);
    EXPECT_EQ(shifted.GetStepLabel(0).GetText(), "3");
    for (int32_t i : {2, 5, 9}) ExpectDisplayRoundTrip(shifted, i, 0);

    // Through a format the number typed is read where the format shows it.
    YIndexValue bank(YValueCell<int32_t>(0), 0, 7, "Bank {0}");
    EXPECT_EQ(bank.GetDisplayText(), "Bank 1");
    EXPECT_TRUE(bank.ParseDisplayText(Text("Bank 3")));
    EXPECT_EQ(bank.GetValue(), 2);
    // The bare number lacks the "Bank " that the format puts before it, so it is refused.
    EXPECT_FALSE(bank.ParseDisplayText(Text("3")));
    ExpectDisplayRoundTrip(bank, 7, 0);
}

TEST(YUnitValueTests, SignedValuesShowZeroPlainly) {
    InEveryLocale([] {
        YSignedValue pitch(YValueCell<double>(0), -12, 12);
        // Zero has its own form without sign or decimals; other values get a sign and two
        // decimals.
        EXPECT_EQ(pitch.GetFormat(), "{0;+.02}");
        // The origin is where zero lies in the range, here the middle of -12 to 12.
        EXPECT_EQ(pitch.GetOriginNormalized(), 0.5);
        struct Case {
            double value;
            const char* text;
        };
        // 5e-11 is so close to zero that it shows as "0" and not as "+0.00".
        for (const Case& c : {Case{0, "0"}, Case{1.5, "+1.50"}, Case{-2, "-2.00"}, Case{5e-11, "0"}}) {
            pitch.SetValue(c.value);
            EXPECT_EQ(pitch.GetDisplayText(), c.text) << c.value;
        }
        EXPECT_EQ(pitch.NormalizedToDisplayText(0.5), "0");
        EXPECT_EQ(pitch.NormalizedToDisplayText(0.75), "+6.00");
        for (double semitones : {-12.0, -0.25, 0.0, 7.0}) ExpectDisplayRoundTrip(pitch, semitones, 1e-12);
    });
}

TEST(YUnitValueTests, PanPositionsReadBackTheirTexts) {
    InEveryLocale([] {
        YPanningValue pan(YValueCell<double>(0), -1, 1);
        struct Case {
            double position;
            const char* text;
        };
        for (const Case& c :
             {Case{0, "center"}, Case{0.5, "50% right"}, Case{-1, "100% left"}, Case{-0.25, "25% left"}}) {
            pan.SetValue(c.position);
            EXPECT_EQ(pan.GetDisplayText(), c.text) << c.position;
            ExpectDisplayRoundTrip(pan, c.position, 1e-12);
        }
        // A bare number is read as a percentage with its sign as the side, so -30 means 30 percent
        // left.
        EXPECT_TRUE(pan.ParseDisplayText(Text("-30")));
        EXPECT_NEAR(pan.GetValue(), -0.3, 1e-15);
        // The side is matched without regard to case, and the comma counts as a decimal sign.
        EXPECT_TRUE(pan.ParseDisplayText(Text("12,5% RIGHT")));
        EXPECT_NEAR(pan.GetValue(), 0.125, 1e-15);
        EXPECT_EQ(pan.NormalizedToDisplayText(1), "100% right");
    });
}

TEST(YUnitValueTests, SquareLawArraysFollowTheCurve) {
    // The curve is value = 4 * n * n. For the value 0.25 this gives n = sqrt(0.25 / 4) = 0.25, so
    // value and normalized value happen to agree here.
    YSquareLawValue depth(YValueCell<double>(0.25), 0, 4);
    EXPECT_EQ(depth.GetNormalized(), 0.25);
    // Input below the range gives 0; a plain square root of it would be NaN.
    EXPECT_EQ(depth.ShapeToNormalized(-1), 0);
    EXPECT_EQ(depth.NormalizedToValue(0.5), 1);
    std::vector<double> block{0, 0.25, 0.5, 1};
    std::vector<float> blockFloat{0, 0.25f, 0.5f, 1};
    // The block is converted in place, so its inputs are gone afterwards and are listed again in
    // the loop below.
    depth.NormalizedToValueArray(block.data(), 4);
    depth.NormalizedToValueArrayFloat(blockFloat.data(), 4);
    for (size_t i = 0; i < 4; ++i) {
        const double x = std::vector<double>{0, 0.25, 0.5, 1}[i];
        EXPECT_EQ(block[i], depth.NormalizedToValue(x)) << x;
        // The float version must equal the double result rounded to float.
        EXPECT_EQ(blockFloat[i], float(depth.NormalizedToValue(x))) << x;
    }
}

TEST(YUnitValueTests, PlainConstructorsSetTheirFormats) {
    InEveryLocale([] {
        YValue modulator(YValueCell<double>(0.5), 0, 1, "{0.4}");
        EXPECT_EQ(modulator.GetDisplayText(), "0.5000");
        // A cell without a number starts at 0 and takes 0 as its default too.
        YValue harmonic(YValueCell<double>(), 0, 1, "{0.2}");
        EXPECT_EQ(harmonic.GetValue(), 0);
        EXPECT_EQ(harmonic.GetDefault(), 0);
        // Over a range of 1 the small increment is 0.00025 and the largest is ten times that; the
        // integer value below has 1 and 10.
        EXPECT_EQ(harmonic.GetInc(), 0.00025);
        EXPECT_DOUBLE_EQ(harmonic.GetMaxInc(), 0.0025);
        harmonic.ParseDisplayText(Text("0,37"));
        EXPECT_EQ(harmonic.GetDisplayText(), "0.37");
        YIntValue offset(YValueCell<int32_t>(), 0, 1, "{+0}");
        EXPECT_EQ(offset.GetInc(), 1);
        EXPECT_EQ(offset.GetMaxInc(), 10);
    });
}

TEST(YUnitValueTests, GainParametersScaleAndRampTheLinearGain) {
    YGainParameter gain(YValueCell<double>(0.5), 0, 4);
    YParameter::SetupReal(gain, nullptr, Text("Gain"), Text("Gain"), YString());
    // 0.5 * 2 = 1 reaches the value and the current value in one call.
    EXPECT_TRUE(gain.ApplyGainFactor(2));
    EXPECT_EQ(gain.GetValue(), 1);
    EXPECT_EQ(gain.GetCurrentValue(), 1);
    // The product 100 is beyond the range and is held at 4; the call still succeeds.
    EXPECT_TRUE(gain.ApplyGainFactor(100));
    EXPECT_EQ(gain.GetValue(), 4);
    EXPECT_FALSE(gain.ApplyGainFactor(0));
    EXPECT_FALSE(gain.ApplyGainFactor(-1));
    EXPECT_EQ(gain.GetValue(), 4);

    double start = 0, step = 0;
    // The last argument scales the whole ramp: it starts at 0.5 * 0.5 = 0.25 and climbs (4 - 0.5)
    // * 0.5 over 16 samples.
    EXPECT_TRUE(gain.GetGainRamp(16, start, step, 0.5)); // from 0.5 to 4
    EXPECT_DOUBLE_EQ(start, 0.25);
    EXPECT_DOUBLE_EQ(step, 3.5 * 0.5 / 16);
    // The first ramp ended at the gain of 4, so there is nothing left to ramp. The call returns
    // false but still delivers the constant gain 4 * 0.5 = 2 with a step of 0.
    EXPECT_FALSE(gain.GetGainRamp(16, start, step, 0.5));
    EXPECT_DOUBLE_EQ(start, 2);
    EXPECT_EQ(step, 0);
    EXPECT_EQ(gain.NormalizedToText(0.125), "-6.02 dB");
    EXPECT_NEAR(gain.TextToNormalized(Text("0 dB")), 0.25, 1e-15);

    // Shows decibels like the gain parameter but does not take part in gain operations.
    YGainPlainParameter plain(YValueCell<double>(0.5), 0, 4);
    EXPECT_FALSE(plain.ApplyGainFactor(2));
    EXPECT_EQ(plain.GetText(), "-6.02 dB");
}

TEST(YUnitValueTests, UnitParametersShowTheirUnits) {
    InEveryLocale([] {
        YFrequencyParameter rate(YValueCell<double>(2), 0.01, 50);
        EXPECT_EQ(rate.GetText(), "2.000 Hz");
        EXPECT_EQ(rate.NormalizedToText(1), "50.00 Hz");
        // 25.005 is the middle of 0.01 to 50, typed here with a decimal comma.
        EXPECT_NEAR(rate.TextToNormalized(Text("25,005")), 0.5, 1e-12);

        YPhaseParameter phase(YValueCell<double>(0.5), 0, 1);
        EXPECT_EQ(phase.NormalizedToText(0.25), YString(u"90\u00b0 (25.0%)"));
        EXPECT_EQ(phase.TextToNormalized(Text("270")), 0.75);

        YTempoOffParameter tempo(YValueCell<double>(0), 0, 300);
        tempo.Member().SetOffText(Text("Off"));
        EXPECT_EQ(tempo.GetText(), "Off");
        // 0.4 * 300 = 120; in the other direction 150 / 300 gives 0.5.
        EXPECT_EQ(tempo.NormalizedToText(0.4), "120.0000 bpm");
        EXPECT_EQ(tempo.TextToNormalized(Text("OFF")), 0);
        EXPECT_NEAR(tempo.TextToNormalized(Text("150 bpm")), 0.5, 1e-15);

        YSignedParameter pitch(YValueCell<double>(0), -12, 12);
        EXPECT_EQ(pitch.GetText(), "0");
        EXPECT_EQ(pitch.NormalizedToText(0.75), "+6.00");
        // (-6 + 12) / 24 = 0.25.
        EXPECT_EQ(pitch.TextToNormalized(Text("-6,00")), 0.25);
        EXPECT_EQ(pitch.Member().GetOriginNormalized(), 0.5);

        YPanningParameter pan(YValueCell<double>(0), -1, 1);
        EXPECT_EQ(pan.GetText(), "center");
        EXPECT_EQ(pan.NormalizedToText(0), "100% left");
        // 50 percent left is the position -0.5, a quarter of the way from -1 to 1.
        EXPECT_EQ(pan.TextToNormalized(Text("50% left")), 0.25);
        EXPECT_EQ(pan.TextToNormalized(Text("center")), 0.5);
    });
}

TEST(YUnitValueTests, IndexParametersCountFromOne) {
    YIndexParameter bank(YValueCell<int32_t>(0), 0, 7);
    EXPECT_EQ(bank.GetKind(), YParameterFlags::kKindInteger);
    EXPECT_EQ(bank.GetText(), "1");
    EXPECT_EQ(bank.NormalizedToText(1), "8");
    EXPECT_EQ(bank.TextToNormalized(Text("8")), 1);
    // "3" stands for index 2, or 2/7 normalized, which must come back as the whole index 2.
    EXPECT_TRUE(bank.SetNormalizedChecked(bank.TextToNormalized(Text("3"))));
    EXPECT_EQ(bank.GetValue(), 2);
    EXPECT_EQ(bank.Index().GetStepLabel(0).GetText(), "1");
}

TEST(YUnitValueTests, PowerOfTwoParametersShowThePower) {
    // The value is the exponent and the text shows the power, so 12 reads as 4096 and the range 8
    // to 14 covers 256 to 16384.
    YPowerOfTwoParameter size(YValueCell<int32_t>(12), 8, 14);
    EXPECT_EQ(size.GetText(), "4096");
    EXPECT_EQ(size.NormalizedToText(0), "256");
    EXPECT_EQ(size.NormalizedToText(1), "16384");
    EXPECT_EQ(size.NormalizedToText(0.5), "2048"); // 11
    struct Case {
        const char* text;
        int32_t exponent;
    };
    // A number between two powers goes down to the lower one: 5000 gives 12 and 4095 gives 11.
    // Numbers below 256, zero and negatives give the minimum 8, and a million is held at 14.
    for (const Case& c : {Case{"5000", 12}, Case{"4096", 12}, Case{"4095", 11}, Case{"1", 8}, Case{"0", 8},
                          Case{"-64", 8}, Case{"1000000", 14}}) {
        size.SetNormalizedChecked(size.TextToNormalized(Text(c.text)));
        EXPECT_EQ(size.GetValue(), c.exponent) << c.text;
    }
    YPowerOfTwoParameter samples(YValueCell<int32_t>(10), 8, 14, "{0} samples");
    EXPECT_EQ(samples.GetText(), "1024 samples");
    // 512 is 2 to the power 9, one step into the six from 8 to 14.
    EXPECT_NEAR(samples.TextToNormalized(Text("512 samples")), 1.0 / 6, 1e-15);
}

TEST(YUnitValueTests, TabParametersStoreTabsAfterTheFirst) {
    YTabParameter tab;
    tab.SetNames(nullptr, Text("Page"), Text("Page"), YString());
    EXPECT_EQ(tab.GetKind(), YParameterFlags::kKindTab);
    YXMLItem item(YString("settings"));
    YXMLStore writing{YXMLStore::kWriting, &item};
    // The first tab is the default, so it is written just when forced.
    tab.StoreSettings(writing, false);
    EXPECT_EQ(item.GetAttributeCount(), 0);
    tab.StoreSettings(writing, true);
    // The key is the usual "#" and short name followed by "Tab". This look-up also selects the
    // attribute that the GetAttribute calls below return, so the test stops here if it is absent.
    ASSERT_TRUE(item.HasAttribute(YHashedString("#PageTab")));
    EXPECT_EQ(item.GetAttribute().GetInt(), 0);
    tab.SetTabIndex(2);
    tab.StoreSettings(writing, false);
    EXPECT_EQ(item.GetAttribute().GetInt(), 2);

    YTabParameter back;
    back.SetNames(nullptr, Text("Page"), Text("Page"), YString());
    YXMLStore readBack{YXMLStore::kShortKeys, &item};
    back.StoreSettings(readBack, false);
    EXPECT_EQ(back.GetTabIndex(), 2);
    // The parameter stands at tab 2 by now, so ending at 0 shows that a missing key loads the
    // first tab.
    YXMLItem empty(YString("settings"));
    YXMLStore reading{YXMLStore::kShortKeys, &empty};
    back.StoreSettings(reading, false);
    EXPECT_EQ(back.GetTabIndex(), 0);

    YTabParameter hidden;
    // The "~" short name keeps a tab out of the store as well, even with a tab other than the
    // first and a forced write.
    hidden.SetNames(nullptr, Text("Hidden"), Text("~"), YString());
    hidden.SetTabIndex(3);
    YXMLItem none(YString("settings"));
    YXMLStore writeNone{YXMLStore::kWriting, &none};
    hidden.StoreSettings(writeNone, true);
    EXPECT_EQ(none.GetAttributeCount(), 0);
    // A tab without any name is left out of the store too, even when the write is forced.
    YTabParameter unnamed;
    unnamed.SetTabIndex(1);
    unnamed.StoreSettings(writeNone, true);
    EXPECT_EQ(none.GetAttributeCount(), 0);
}

} // namespace YUnitValueTestsDetail
