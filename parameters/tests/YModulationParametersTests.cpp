/*
 * Checks the three parameter kinds that shape modulation amounts: the signed square curve of an
 * amount, the linear depth whose text also previews the target, and the square-law percentage. The
 * tests drive a parameter by normalized position, by value or by typed text, and compare it with
 * the other two forms. The depth tests need a target with an enabled modulation, so Modulated
 * builds both around a list with one source. Most comparisons allow a tiny error, while texts and
 * clamped values have to match exactly.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "parameters/YModulationParameters.h"
#include "parameters/YParameterModulation.h"

namespace YModulationParametersTestsDetail {

// One source is enough for the texts; nothing is loaded here.
struct EnvelopeSource : YModulator {
    YString GetModulatorName() const override { return YString("Env 1"); }
    double GetValue(YModulationContext&, YModulatorState*, YParameter&, int32_t, bool) override { return 0; }
    void RenderBlock(YModulationContext&, YModulatorState*, YParameter&, float*, int32_t) override {}
};

struct OneSource : YModulatorList {
    EnvelopeSource envelope;
    // The member envelope is already constructed when the constructor body runs, so Add receives a
    // finished object.
    OneSource() { Add(envelope); }
};

// A target 0..1 shown with two decimals, carrying a modulation.
struct Modulated {
    // Members are destroyed in reverse order, so the list declared first outlives the target that
    // was given it by EnableModulation.
    OneSource sources;
    YParameterOwner owner;
    YRangedParameter target{YValueCell<double>(0), 0, 1, "{0.2}"};
    YParameterModulation* modulation = nullptr;

    // The modulation exists after EnableModulation, so the pointer is fetched last. SetupReal
    // keeps the value written before it, which is why the depth texts start from targetValue.
    explicit Modulated(double targetValue) {
        target.Member().SetValue(targetValue);
        YParameter::SetupReal(target, &owner, "Cutoff", "Cutoff", "");
        target.EnableModulation(sources);
        modulation = dynamic_cast<YParameterModulation*>(target.GetModulation());
    }
};

// Restores the process locale when it ends.
struct LocaleScope {
    // The name is copied into a string because a later setlocale call may overwrite the text
    // behind the returned pointer. It also has to be declared before active, whose initializer
    // already switches the locale.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    bool active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    ~LocaleScope() { std::setlocale(LC_ALL, saved.c_str()); }
};

// The curve squares the distance from the middle and keeps its sign. For x = 0.75 the distance is
// 2 * 0.75 - 1 = 0.5, squared 0.25, which goes back to the shape (1 + 0.25) / 2 = 0.625. On the
// range 0..1 that is the value 0.625, on -1..1 it is 0.25.
TEST(YModulationParametersTests, AmountCurveMapsNormalizedPositionsToValues) {
    struct Case {
        double min, max, x, value;
    };
    for (const Case& c :
         {Case{-1, 1, 0.5, 0}, Case{-1, 1, 0.75, 0.25}, Case{-1, 1, 1, 1}, Case{-1, 1, 0, -1},
          Case{-1, 1, 0.25, -0.25}, Case{0, 1, 0.75, 0.625}, Case{0, 1, 0.5, 0.5}, Case{0, 1, 0, 0}}) {
        YModulationAmountParameter amount(YValueCell<double>(0), c.min, c.max);
        EXPECT_NEAR(amount.Member().NormalizedToValue(c.x), c.value, 1e-12) << c.min << " " << c.x;
        EXPECT_NEAR(amount.Member().ValueToNormalized(c.value), c.x, 1e-12) << c.min << " " << c.x;
    }
}

TEST(YModulationParametersTests, AmountCurveDirectionsAreInverseAndArraysAgree) {
    YModulationAmountValue value(YValueCell<double>(0), -1, 1);
    std::vector<double> positions;
    std::vector<float> floats;
    for (int i = 0; i <= 400; ++i) {
        const double n = i / 400.0;
        EXPECT_NEAR(value.ShapeToNormalized(value.ShapeFromNormalized(n)), n, 1e-12) << n;
        positions.push_back(n);
        floats.push_back(float(n));
    }
    // The array forms work in place, so the inputs are gone afterwards and the loop below computes
    // i / 400.0 again. The double array has to match the single call bit for bit, the float array
    // within float precision.
    value.ShapeFromNormalizedArray(positions.data(), int(positions.size()));
    value.ShapeFromNormalizedArrayFloat(floats.data(), int(floats.size()));
    for (size_t i = 0; i < positions.size(); ++i) {
        EXPECT_EQ(positions[i], value.ShapeFromNormalized(i / 400.0)) << i;
        EXPECT_NEAR(floats[i], positions[i], 1e-6) << i;
    }
    // The array form of the value member maps onto the range.
    double block[3] = {0, 0.75, 1};
    value.NormalizedToValueArray(block, 3);
    EXPECT_NEAR(block[0], -1, 1e-12);
    EXPECT_NEAR(block[1], 0.25, 1e-12);
    EXPECT_NEAR(block[2], 1, 1e-12);
}

TEST(YModulationParametersTests, AmountTextsArePercentagesOfThePlainValue) {
    YModulationAmountParameter amount(YValueCell<double>(0), 0, 1);
    EXPECT_EQ(amount.NormalizedToText(0.75).ToUtf8(), "62.5%");
    // Small amounts get a second decimal: 0.005 reads 0.50%, while 62.5% above has one.
    EXPECT_EQ(amount.NormalizedToText(amount.Member().ValueToNormalized(0.005)).ToUtf8(), "0.50%");
    EXPECT_NEAR(amount.TextToNormalized(YString("62.5")), 0.75, 1e-12);

    YModulationAmountParameter bipolar(YValueCell<double>(0), -1, 1);
    EXPECT_EQ(bipolar.NormalizedToText(0.25).ToUtf8(), "-25.0%");
    EXPECT_NEAR(bipolar.TextToNormalized(YString("25")), 0.75, 1e-12);
}

TEST(YModulationParametersTests, AmountStepsMoveTheNormalizedPosition) {
    YModulationAmountParameter amount(YValueCell<double>(0), -1, 1);
    // At the middle a fine step changes the value far less than 1/4000 of the range.
    EXPECT_TRUE(amount.Member().StepBy(4));
    EXPECT_NEAR(amount.Member().GetNormalized(), 0.501, 1e-9);
    EXPECT_NEAR(amount.GetValue(), 2 * 0.002 * 0.002 * 0.5, 1e-12);
    EXPECT_TRUE(amount.Member().StepBy(-8));
    EXPECT_NEAR(amount.Member().GetNormalized(), 0.499, 1e-9);
}

TEST(YModulationParametersTests, DepthTextShowsPercentAndTheTargetAtFullModulation) {
    struct Case {
        double target;
        bool circular;
        double x;
        const char* text;
    };
    for (const Case& c :
         {Case{0.3, false, 0.75, "50.00% , max 0.80"}, Case{0.3, false, 0.5, "0.00% , max 0.30"},
          Case{0.6, false, 1, "100.00% , max 1.00"}, Case{0.6, true, 1, "100.00% , max 0.60"},
          Case{0.6, false, 0, "-100.00% , max 0.00"}, Case{0.2, true, 0.25, "-50.00% , max 0.70"},
          Case{0.2, false, 0.25, "-50.00% , max 0.00"}}) {
        Modulated m(c.target);
        m.modulation->SetCircular(c.circular);
        EXPECT_EQ(m.modulation->Depth().NormalizedToText(c.x).ToUtf8(), c.text) << c.target << " " << c.x;
    }
}

TEST(YModulationParametersTests, DepthTextDoesNotDependOnTheLocale) {
    LocaleScope locale;
    if (!locale.active) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    Modulated m(0.3);
    EXPECT_EQ(m.modulation->Depth().NormalizedToText(0.75).ToUtf8(), "50.00% , max 0.80");
    EXPECT_NEAR(m.modulation->Depth().TextToNormalized(YString("50.5")), 0.7525, 1e-12);
}

// The position is (percent / 100 + 1) / 2, so 50 gives 0.75 and 150 gives 1.25, outside 0..1. A
// decimal comma is read like a point, and a text without a number counts as 0 percent, the middle.
TEST(YModulationParametersTests, DepthTextToNormalizedMapsPercentagesWithoutClamping) {
    Modulated m(0.3);
    struct Case {
        const char* text;
        double x;
    };
    for (const Case& c : {Case{"50", 0.75}, Case{"-100", 0}, Case{"150", 1.25}, Case{"50,5", 0.7525},
                          Case{"12.5%", 0.5625}, Case{"abc", 0.5}})
        EXPECT_NEAR(m.modulation->Depth().TextToNormalized(YString::FromUtf8(c.text)), c.x, 1e-12) << c.text;
}

TEST(YModulationParametersTests, DepthValueTextsFollowTheValue) {
    Modulated m(0.3);
    YModulationDepthParameter& depth = m.modulation->Depth();
    depth.SetValueAndCurrent(0.5);
    EXPECT_EQ(depth.GetText().ToUtf8(), "50.00% , max 0.80");
    EXPECT_TRUE(depth.Member().ParseDisplayText(YString("25")));
    EXPECT_NEAR(depth.GetValue(), 0.25, 1e-12);
    // The caller's clamping applies to a text beyond 100 %.
    EXPECT_TRUE(depth.SetNormalizedChecked(depth.TextToNormalized(YString("150"))));
    EXPECT_EQ(depth.GetValue(), 1);
}

TEST(YModulationParametersTests, DepthSetupNamesRegistersAndStartsAtTheDefault) {
    YParameterOwner owner;
    YModulationDepthParameter depth(YValueCell<double>(0.25), -1, 1);
    // The option is switched on first to prove that Setup clears it.
    depth.SetOption(YParameterFlags::kImmediate, true);
    depth.Setup(&owner, YString("Depth"), YString(), YString("help"));
    // The short name was passed empty, so the full name stands in for it.
    EXPECT_EQ(depth.GetShortName(), "Depth");
    EXPECT_EQ(depth.GetName(), "Depth");
    EXPECT_FALSE(depth.HasOption(YParameterFlags::kImmediate));
    EXPECT_EQ(depth.GetCurrentValue(), 0.25);
    EXPECT_EQ(depth.GetRampStart(), 0.25);
    ASSERT_EQ(owner.GetOwnParameters().size(), 1u);
    EXPECT_EQ(owner.GetOwnParameters()[0], &depth);
    // Without a target the text is the percentage alone.
    EXPECT_EQ(depth.NormalizedToText(1).ToUtf8(), "100.00% , max ");
}

TEST(YModulationParametersTests, SquareLawPercentShowsPercentOfTheSquaredPosition) {
    YSquareLawPercentParameter drift(YValueCell<double>(0), 0, 1);
    EXPECT_EQ(drift.NormalizedToText(0.5).ToUtf8(), "25.0%");
    EXPECT_NEAR(drift.TextToNormalized(YString("25")), 0.5, 1e-12);
    // A value of 0.25 sits at the position sqrt(0.25) = 0.5, and the current value and the stored
    // value report the same position.
    drift.SetValueAndCurrent(0.25);
    EXPECT_NEAR(drift.GetNormalized(), 0.5, 1e-12);
    EXPECT_NEAR(drift.GetValueNormalized(), 0.5, 1e-12);
}

TEST(YModulationParametersTests, SetValueAndCurrentClampsAndMarksBoth) {
    struct Case {
        double in, out;
    };
    // NaN ends at 0.25, the number the parameter was built with, instead of at a bound. Both flags
    // are cleared first so that the check proves the call sets them, even when the value does not
    // move.
    for (const Case& c : {Case{0.5, 0.5}, Case{7, 1}, Case{-7, -1}, Case{NAN, 0.25}, Case{INFINITY, 1}}) {
        YModulationDepthParameter depth(YValueCell<double>(0.25), -1, 1);
        depth.Member().ClearSet();
        depth.ClearCurrentSet();
        depth.SetValueAndCurrent(c.in);
        EXPECT_EQ(depth.GetValue(), c.out) << c.in;
        EXPECT_EQ(depth.GetCurrentValue(), c.out) << c.in;
        EXPECT_TRUE(depth.Member().IsSet() && depth.IsCurrentSet()) << c.in;
    }
}

} // namespace YModulationParametersTestsDetail
