/*
 * Drives multiparameters as a host and an audio callback would, and checks what arrives at the
 * linked parameters. A test sets the mode, controls and links, then moves the value, and the links
 * apply from there or through an explicit ApplyToLinks. Time-dependent behaviour runs through the
 * list instead: UpdateActivity after the setup, then BeginBlock and ProcessSubBlock for successive
 * blocks. BeginBlock returns the passes that are due, and ProcessSubBlock takes them together with
 * the sample count and rate. The remaining tests cover expressions between multiparameters, random
 * draws and the storing of values in presets.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "core/YRandom.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YMorphWeights.h"
#include "plugin/core/YParameterLookup.h"
#include "plugin/midi/YMultiParameter.h"
#include "testing/YTestHostAdapter.h"

namespace YMultiParameterTestsDetail {

// The range is 0 to 1, so a link with the identity range hands its value over unchanged. The
// immediate option is what the binding test relies on: a link to such a target turns the same
// option on in the multiparameter's value.
struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
        SetOption(YParameterFlags::kImmediate, true);
    }
};

// A plug-in with two targets and four multiparameters.
struct Plugin : YTestGainPlugin {
    // Initialize is left to the tests, which call it before they add links or move values. The
    // test of the neutral state does without it.
    Plugin() { multis.Create(this, 4); }
    YMultiParameter& Multi(int32_t index) { return *multis.Get(index); }
    // Links multiparameter index to the named row with the identity range.
    YParameterLink& Link(int32_t index, const char* target) {
        // The name has to be set before ResolveTarget, which looks the target up by it.
        YParameterLink& link = Multi(index).AddLink();
        link.SetParameterName(YString::ConstructAnsi(target));
        link.ResolveTarget();
        return link;
    }
    Real alpha{this, "Alpha"};
    Real beta{this, "Beta"};
    YMultiParameterList multis;
};

// Sets a multiparameter's value as the host does: value, then current value.
void Move(YMultiParameter& multi, double x) {
    // The value and the current value are separate, and tests read both. Once the pair has run the
    // links have been applied, so a target can be checked straight after a move.
    multi.GetValueParameter().SetNormalizedChecked(x);
    multi.GetValueParameter().SetNormalized(x);
}

} // namespace YMultiParameterTestsDetail

TEST(YMultiParameterTests, ANewMultiParameterIsANeutralNormalControl) {
    using namespace YMultiParameterTestsDetail;
    Plugin plugin;
    YMultiParameter& multi = plugin.Multi(1);
    EXPECT_EQ(multi.GetValueParameter().GetValue(), 0.5);
    EXPECT_EQ(multi.Motion().GetAppliedValue(), 0.5);
    EXPECT_TRUE(multi.Controls().GetEnabledParameter().IsOn());
    EXPECT_TRUE(multi.Controls().GetVisibleParameter().IsOn());
    EXPECT_EQ(multi.GetMode(), YMultiParameter::kNormal);
    EXPECT_EQ(multi.Banks().GetCount(), 4);
    EXPECT_EQ(multi.Banks().GetNames().size(), 4u);
    EXPECT_EQ(multi.GetLinkCount(), 0);
    // Displayed names count from 1, so index 1 is "Param 2".
    EXPECT_EQ(multi.GetValueParameter().GetName(), "Param 2");
    EXPECT_FALSE(multi.IsUsed());
    // A multiparameter counts as used only through an enabled link, so adding a disabled one
    // changes nothing.
    multi.AddLink().SetEnabled(false);
    EXPECT_FALSE(multi.IsUsed()) << "only disabled links";
}

TEST(YMultiParameterTests, TheStepCountQuantisesTheAppliedValue) {
    using namespace YMultiParameterTestsDetail;
    struct Case {
        int32_t steps;
        double value, applied;
    };
    // With n steps the value snaps to the nearest k / (n - 1). For five steps 0.3 * 4 = 1.2 rounds
    // to 1 and gives 0.25; for three steps 0.75 * 2 = 1.5 rounds up to 2 and gives 1. A count of 1
    // means continuous, so 0.3 passes unchanged.
    for (const Case& c : {Case{5, 0.3, 0.25}, Case{1, 0.3, 0.3}, Case{2, 0.3, 0.0}, Case{3, 0.75, 1.0}}) {
        Plugin plugin;
        plugin.Initialize();
        YMultiParameter& multi = plugin.Multi(0);
        plugin.Link(0, "Alpha");
        multi.Controls().GetStepCountParameter().Member().SetValue(c.steps);
        Move(multi, c.value);
        EXPECT_NEAR(plugin.alpha.GetValue(), c.applied, 1e-12) << c.steps << " " << c.value;
    }
}

// A host sends a two-step switch any value: without a switch time the
// switch applies the position nearer to it, as the host's text names it.
TEST(YMultiParameterTests, ASwitchWithoutASwitchTimeAppliesTheNearerOfItsTwoPositions) {
    using namespace YMultiParameterTestsDetail;
    struct Case {
        double value, applied;
    };
    // The tie belongs to the upper position: 0.5 gives 1, while 0.49 gives 0.
    for (const Case& c : {Case{0.6, 1.0}, Case{0.5, 1.0}, Case{0.49, 0.0}, Case{1.0, 1.0}, Case{0.1, 0.0}}) {
        Plugin plugin;
        plugin.Initialize();
        YMultiParameter& multi = plugin.Multi(0);
        multi.SetMode(YMultiParameter::kSwitch);
        plugin.Link(0, "Alpha");
        Move(multi, c.value);
        EXPECT_EQ(plugin.alpha.GetValue(), c.applied) << c.value;
    }
}

TEST(YMultiParameterTests, AGlideAppliesTheGlidePositionUnlessForced) {
    using namespace YMultiParameterTestsDetail;
    Plugin plugin;
    plugin.Initialize();
    YMultiParameter& multi = plugin.Multi(0);
    plugin.Link(0, "Alpha");
    // With a speed set, a move only gives the glide a new goal. No block is processed here, so the
    // applied position stays at the initial 0.5 and the target receives that.
    multi.Controls().GetSpeedParameter().Member().SetValue(2);
    Move(multi, 0.8);
    EXPECT_NEAR(plugin.alpha.GetValue(), 0.5, 1e-12) << "the glide starts where it was";
    EXPECT_EQ(multi.Motion().GetAppliedValue(), 0.5);
    // The second argument forces the apply: it skips the glide and takes the applied position
    // straight to 0.8.
    EXPECT_TRUE(multi.ApplyToLinks(false, true));
    EXPECT_NEAR(plugin.alpha.GetValue(), 0.8, 1e-12);
    EXPECT_EQ(multi.Motion().GetAppliedValue(), 0.8);
}

TEST(YMultiParameterTests, ADisabledOrMeterMultiParameterAppliesNothing) {
    using namespace YMultiParameterTestsDetail;
    Plugin plugin;
    plugin.Initialize();
    YMultiParameter& multi = plugin.Multi(0);
    plugin.Link(0, "Alpha");
    multi.Controls().GetEnabledParameter().SetOn(false);
    Move(multi, 0.7);
    // Even a forced apply returns false and leaves the target at 0 while the multiparameter is
    // switched off.
    EXPECT_FALSE(multi.ApplyToLinks(false, true));
    EXPECT_EQ(plugin.alpha.GetValue(), 0.0);
    // This takes the enabled switch out of play. It is still off, yet the links apply again, with
    // the 0.7 that was set in the meantime.
    multi.Controls().SetFunctionDisabled(true);
    EXPECT_TRUE(multi.ApplyToLinks(false, true));
    EXPECT_NEAR(plugin.alpha.GetValue(), 0.7, 1e-12);
    multi.SetMode(YMultiParameter::kMeter);
    EXPECT_FALSE(multi.ApplyToLinks(false, true));
}

TEST(YMultiParameterTests, BanksBlendNeighboursOrPickTheNearestAndWrapWhenCyclic) {
    using namespace YMultiParameterTestsDetail;
    struct Case {
        double x;
        bool interpolate, cyclic;
        double expected;
    };
    // Bank values 0.1, 0.2, 0.3, 0.4 for banks 0 to 3.
    for (const Case& c :
         {Case{0.5, true, false, 0.25}, Case{0.5, false, false, 0.3}, Case{1.0, true, false, 0.4},
          Case{1.0, true, true, 0.1}, Case{0.0, false, true, 0.1}}) {
        // Without wrapping, four banks span x * 3. At x = 0.5 that is position 1.5, so blending
        // gives (0.2 + 0.3) / 2 = 0.25, and picking the nearest resolves the tie upwards to bank 2
        // with 0.3. When cyclic, x = 1 comes back to bank 0 and gives 0.1 instead of the last
        // bank's 0.4.
        Plugin plugin;
        plugin.Initialize();
        YMultiParameter& multi = plugin.Multi(0);
        multi.SetMode(YMultiParameter::kBanks);
        multi.Banks().SetCyclic(c.cyclic);
        YParameterLink& link = plugin.Link(0, "Alpha");
        link.SetInterpolate(c.interpolate);
        for (int32_t bank = 0; bank < 4; ++bank) link.SetBankValue(bank, 0.1 * (bank + 1));
        Move(multi, c.x);
        multi.ApplyToLinks(false, true);
        EXPECT_NEAR(plugin.alpha.GetValue(), c.expected, 1e-12) << c.x << c.interpolate << c.cyclic;
    }
}

TEST(YMultiParameterTests, ARandomTriggerFiresOncePerRisingEdgeWithAValuePerLink) {
    using namespace YMultiParameterTestsDetail;
    Plugin plugin;
    plugin.Initialize();
    YMultiParameter& multi = plugin.Multi(0);
    multi.SetMode(YMultiParameter::kTrigger);
    multi.SetRandomizer(true);
    plugin.Link(0, "Alpha");
    plugin.Link(0, "Beta");
    // The fixed seed makes the draws repeatable. The test detects a firing by a changed target and
    // compares two draws for inequality, so it needs a sequence in which they differ.
    GlobalRandom.Seed(12345);
    int32_t fired = 0;
    double lastAlpha = plugin.alpha.GetValue();
    // The phase rises twice, from the first to the second entry and from the fourth to the fifth.
    // Staying at 1 is no new edge, hence two firings.
    for (double phase : {0.0, 1.0, 1.0, 0.0, 1.0}) {
        multi.Motion().SetSwitchPhase(phase);
        // The apply is not forced, so the trigger decides by the edge between the previous phase
        // and this one.
        multi.ApplyToLinks(false, false);
        if (plugin.alpha.GetValue() != lastAlpha) ++fired;
        lastAlpha = plugin.alpha.GetValue();
    }
    EXPECT_EQ(fired, 2);
    EXPECT_NE(plugin.alpha.GetValue(), plugin.beta.GetValue()) << "each link draws its own value";
}

TEST(YMultiParameterTests, ARandomTriggerFollowsItsEdgeButFiresNothingWhileAnUndoIsApplied) {
    using namespace YMultiParameterTestsDetail;
    Plugin plugin;
    plugin.Initialize();
    YMultiParameter& multi = plugin.Multi(0);
    multi.SetMode(YMultiParameter::kTrigger);
    multi.SetRandomizer(true);
    plugin.Link(0, "Alpha");
    plugin.alpha.SetNormalized(0.0);
    // While this counter is above zero an undo is being applied. It is raised and lowered around a
    // single apply, so that one step alone counts as part of the undo.
    std::atomic<int32_t>& restoring = YPluginStatics::UndoSuspensionCounter();
    struct Step {
        double phase;
        bool undo, fires;
    };
    // The rising edge met during the undo is used up: the next fires only
    // after the input has fallen again.
    for (const Step& step : {Step{0, false, false}, Step{1, true, false}, Step{1, false, false},
                             Step{0, false, false}, Step{1, false, true}}) {
        // The value is read afresh in each step, because a firing shows only as a change within
        // that step.
        const double before = plugin.alpha.GetValue();
        multi.Motion().SetSwitchPhase(step.phase);
        if (step.undo) restoring.fetch_add(1);
        multi.ApplyToLinks(false, false);
        if (step.undo) restoring.fetch_sub(1);
        EXPECT_EQ(plugin.alpha.GetValue() != before, step.fires) << step.phase << " " << step.undo;
    }
}

TEST(YMultiParameterTests, AnXYPadMixesItsBanksAtBothValuesWhicheverAxisMoves) {
    using namespace YMultiParameterTestsDetail;
    struct Case {
        int32_t banks;
        double power;
        double x, yValue;
        // Below 0: the pad's own weighting gives it.
        double expected;
    };
    // Bank values 0.9, 0.75, 0.6, ...; four banks mix by the corner weights
    // at (x, 1 - y): (0.375, 0.125, 0.375, 0.125) and (0, 0, 0.75, 0.25).
    for (const Case& c : {Case{4, 1, 0.25, 0.5, 0.7125}, Case{4, 2, 0.25, 0.0, 0.5625 * 0.5625},
                          Case{3, 1, 0.7, 0.2, -1}, Case{6, 1, 0.5, 0.5, -1}}) {
        Plugin plugin;
        plugin.Initialize();
        // The pad is at index 1 and takes its second axis from the multiparameter that follows it,
        // at index 2.
        YMultiParameter& pad = plugin.Multi(1);
        pad.SetMode(YMultiParameter::kBanks);
        pad.Banks().SetCount(c.banks);
        pad.Banks().SetXYPad(true);
        pad.Banks().SetValuePower(c.power);
        YParameterLink& link = plugin.Link(1, "Alpha");
        // The four-bank rows can be checked by hand. With 0.9, 0.75, 0.6 and 0.45 the first gives
        // 0.3375 + 0.09375 + 0.225 + 0.05625 = 0.7125. The second mixes to 0.45 + 0.1125 = 0.5625,
        // and the power of 2 is applied to that mix, not to the separate bank values.
        for (int32_t bank = 0; bank < c.banks; ++bank) link.SetBankValue(bank, 0.9 - 0.15 * bank);
        // The axis gets a link of its own so that the test can show it is not applied while the
        // pad uses the axis. Beta starts at 0 and must stay there.
        plugin.Link(2, "Beta");
        plugin.beta.SetNormalized(0.0);
        Move(pad, c.x);
        // The second axis moves the pad; its own link stays untouched.
        Move(plugin.Multi(2), c.yValue);
        double expected = c.expected;
        // A negative entry marks the rows with three and six banks, whose weights are computed
        // here. The y value is flipped, as the weights are taken at 1 - y. The array of 8 is
        // enough for the largest row, which has six banks.
        if (expected < 0) {
            double weights[8];
            ComputeMorphWeights(c.banks, c.x, 1 - c.yValue, weights, nullptr, pad.Banks().GetXYRatioPower());
            expected = 0;
            for (int32_t bank = 0; bank < c.banks; ++bank)
                expected += link.GetBankValue(bank) * weights[bank];
        }
        EXPECT_NEAR(plugin.alpha.GetValue(), expected, 1e-12) << c.banks << " " << c.x;
        EXPECT_EQ(plugin.beta.GetValue(), 0.0) << c.banks;
        // The axis still tracks its own applied value, although its link is left alone.
        EXPECT_EQ(plugin.Multi(2).Motion().GetAppliedValue(), c.yValue);
    }
}

TEST(YMultiParameterTests, ExpressionDependentsApplyAgainAndCyclesEnd) {
    using namespace YMultiParameterTestsDetail;
    Plugin plugin;
    plugin.Initialize();
    // This closes a cycle. Index 3 reads "mp1", which is index 0, and index 0 reads "mp4", which
    // is index 3. The factor 0 keeps the second reference from changing the result while it still
    // counts as a dependency.
    YParameterLink& reader = plugin.Link(3, "Beta");
    reader.expressionEnabled = true;
    reader.parameterExpression = YString("mp1");
    reader.CompileExpression();
    YParameterLink& back = plugin.Link(0, "Alpha");
    back.expressionEnabled = true;
    back.parameterExpression = YString("x+0*mp4");
    back.CompileExpression();
    // Registration follows the compiling of both expressions. It enters the reader in the list of
    // the one being read, so index 0 lists 3 and index 3 lists 0.
    plugin.multis.RegisterDependencies();
    EXPECT_EQ(plugin.Multi(0).Dependents().Get(), std::vector<int32_t>{3});
    EXPECT_EQ(plugin.Multi(3).Dependents().Get(), std::vector<int32_t>{0});
    EXPECT_FALSE(plugin.Multi(0).Dependents().Add(3)) << "already listed";

    // Only index 0 moves. Its dependent at index 3 must then apply again for beta to change, and
    // the chain has to stop when it leads back to index 0.
    Move(plugin.Multi(0), 0.6);
    EXPECT_NEAR(plugin.alpha.GetValue(), 0.6, 1e-12);
    EXPECT_NEAR(plugin.beta.GetValue(), 0.6, 1e-12) << "multiparameter 3 read mp1 again";
}

TEST(YMultiParameterTests, ReferencesReadTheTargetsOfTheOwnLinks) {
    using namespace YMultiParameterTestsDetail;
    Plugin plugin;
    plugin.Initialize();
    plugin.beta.SetNormalizedChecked(0.25);
    plugin.beta.SetNormalized(0.25);
    // References count the multiparameter's own links from 1, so p1 is this link to Beta. It is
    // disabled, which stops it from being applied but not from being read: 0.25 * 2 + 0 = 0.5.
    plugin.Link(0, "Beta").SetEnabled(false);
    YParameterLink& link = plugin.Link(0, "Alpha");
    link.expressionEnabled = true;
    link.parameterExpression = YString("p1*2+p7");
    link.CompileExpression();
    EXPECT_TRUE(plugin.Multi(0).ApplyToLinks(false, true));
    EXPECT_NEAR(plugin.alpha.GetValue(), 0.5, 1e-12) << "p7 has no link and reads 0";
}

TEST(YMultiParameterTests, SteppedValueAndBindingFollowTheSettings) {
    using namespace YMultiParameterTestsDetail;
    Plugin plugin;
    plugin.Initialize();
    YMultiParameter& multi = plugin.Multi(0);
    multi.GetValueParameter().SetCurrentValue(0.3);
    // Two steps leave this reading continuous, so 0.3 stays 0.3. With three steps 0.3 * 2 = 0.6
    // rounds to 1 and gives 0.5, and 0.2 * 2 = 0.4 rounds to 0.
    multi.Controls().GetStepCountParameter().Member().SetValue(2);
    EXPECT_NEAR(multi.Controls().GetValueNormalizedStepped(), 0.3, 1e-12);
    multi.Controls().GetStepCountParameter().Member().SetValue(3);
    EXPECT_NEAR(multi.Controls().GetValueNormalizedStepped(), 0.5, 1e-12);
    multi.GetValueParameter().SetCurrentValue(0.2);
    EXPECT_NEAR(multi.Controls().GetValueNormalizedStepped(), 0.0, 1e-12);

    YAutomatable& value = multi.GetValueParameter();
    // The option is cleared first, so that finding it set later can only come from BindLinks.
    value.SetOption(YParameterFlags::kImmediate, false);
    multi.SetMode(YMultiParameter::kTrigger);
    multi.SetRandomizer(true);
    multi.BindLinks();
    EXPECT_TRUE(value.HasOption(YParameterFlags::kImmediate)) << "even without links";
    multi.SetMode(YMultiParameter::kNormal);
    // BindLinks works the option out anew from the mode and the links, so it can also switch it
    // off. It has to be called again after each change of these.
    multi.BindLinks();
    EXPECT_FALSE(value.HasOption(YParameterFlags::kImmediate));
    plugin.Link(0, "Alpha");
    multi.BindLinks();
    EXPECT_TRUE(value.HasOption(YParameterFlags::kImmediate)) << "the enabled target is stepped";
}

TEST(YMultiParameterTests, AGlideMovesAtItsSpeedAndLandsWithoutOvershoot) {
    using namespace YMultiParameterTestsDetail;
    Plugin plugin;
    plugin.Initialize();
    YMultiParameter& multi = plugin.Multi(0);
    plugin.Link(0, "Alpha");
    multi.Controls().GetSpeedParameter().Member().SetValue(1);
    // This comes after the speed and the link are in place and before the first BeginBlock, as in
    // the other tests that process blocks.
    plugin.multis.UpdateActivity();
    Move(multi, 0.6);
    int32_t blocks = 0;
    double last = multi.Motion().GetAppliedValue();
    // The glide covers 0.1, from 0.5 to 0.6, at one unit per second. A block moves 512 / 48000,
    // about 0.01067, so 0.1 takes 9.375 blocks: nine full steps and a shorter tenth one that lands
    // exactly on the goal. The loop ends when BeginBlock has nothing left to advance.
    for (;;) {
        const YMultiParameterList::Passes passes = plugin.multis.BeginBlock();
        if (!passes.advance) break;
        plugin.multis.ProcessSubBlock(passes, 512, 48000);
        EXPECT_LE(multi.Motion().GetAppliedValue() - last, 512.0 / 48000 + 1e-12);
        EXPECT_LE(multi.Motion().GetAppliedValue(), 0.6);
        last = multi.Motion().GetAppliedValue();
        // The limit turns a glide that does not finish into a failure instead of an endless loop.
        ASSERT_LT(++blocks, 100);
    }
    EXPECT_EQ(blocks, 10) << "0.1 at 512 / 48000 per block";
    EXPECT_EQ(multi.Motion().GetAppliedValue(), 0.6);
    EXPECT_NEAR(plugin.alpha.GetValue(), 0.6, 1e-12);
}

TEST(YMultiParameterTests, ATriggerRisesReleasesItselfAndFallsOverItsSwitchTime) {
    using namespace YMultiParameterTestsDetail;
    Plugin plugin;
    plugin.Initialize();
    YMultiParameter& multi = plugin.Multi(0);
    multi.SetMode(YMultiParameter::kTrigger);
    multi.Controls().GetSwitchTimeParameter().Member().SetValue(0.1);
    plugin.Link(0, "Alpha");
    plugin.multis.UpdateActivity();
    multi.PrepareForProcessing();
    // The phase is set after the preparation and before the move, so the rise starts from a known
    // 0.
    multi.Motion().SetSwitchPhase(0);
    Move(multi, 1);
    std::vector<double> phases;
    // A block lasts 0.01 s of the 0.1 s switch time. Blocks 0 to 9 rise and blocks 11 to 20 fall,
    // which puts the halfway points at indices 4 and 15. The ends are checked one block later, at
    // 10 and 21, since ten added tenths may stop just short of the end in floating point.
    for (int32_t block = 0; block < 25; ++block) {
        const YMultiParameterList::Passes passes = plugin.multis.BeginBlock();
        // Once the trigger is idle no advance is due. The phase is recorded all the same, so an
        // index into the list remains a block number.
        if (passes.advance) plugin.multis.ProcessSubBlock(passes, 480, 48000);
        phases.push_back(multi.Motion().GetSwitchPhase());
    }
    // 480 samples are a tenth of the rise.
    EXPECT_NEAR(phases[4], 0.5, 1e-9);
    EXPECT_EQ(phases[10], 1.0) << "the top";
    // The test moved the value to 1 and did not move it back, so the 0 comes from the trigger.
    EXPECT_EQ(multi.GetValueParameter().GetCurrentValue(), 0.0) << "released by itself";
    EXPECT_NEAR(phases[15], 0.5, 1e-9);
    EXPECT_EQ(phases[21], 0.0);
    EXPECT_FALSE(multi.Motion().IsSwitching()) << "idle again";
    EXPECT_NEAR(plugin.alpha.GetValue(), 0.0, 1e-12);
}

TEST(YMultiParameterTests, ASwitchFlippedBackReversesWithoutAJump) {
    using namespace YMultiParameterTestsDetail;
    Plugin plugin;
    plugin.Initialize();
    YMultiParameter& multi = plugin.Multi(0);
    multi.SetMode(YMultiParameter::kSwitch);
    multi.Controls().GetSwitchTimeParameter().Member().SetValue(0.1);
    plugin.Link(0, "Alpha");
    plugin.multis.UpdateActivity();
    // A new value is 0.5, so the switch is put at 0 before the preparation and the first flip
    // starts a rise from the bottom.
    Move(multi, 0);
    multi.PrepareForProcessing();
    Move(multi, 1);
    for (int32_t block = 0; block < 3; ++block)
        plugin.multis.ProcessSubBlock(plugin.multis.BeginBlock(), 480, 48000);
    const double before = multi.Motion().GetSwitchPhase();
    EXPECT_NEAR(before, 0.3, 1e-9);
    // Flipping back at phase 0.3 must continue from there: one block later the phase is 0.2, a
    // tenth lower, rather than starting a fall from 1.
    Move(multi, 0);
    plugin.multis.ProcessSubBlock(plugin.multis.BeginBlock(), 480, 48000);
    EXPECT_NEAR(multi.Motion().GetSwitchPhase(), 0.2, 1e-9);
    EXPECT_NEAR(plugin.alpha.GetValue(), 0.2, 1e-9) << "the switch applies its phase";
}

TEST(YMultiParameterTests, AMeterFollowsItsTargetThroughTheLinkRange) {
    using namespace YMultiParameterTestsDetail;
    Plugin plugin;
    plugin.Initialize();
    YMultiParameter& multi = plugin.Multi(0);
    multi.SetMode(YMultiParameter::kMeter);
    YParameterLink& link = plugin.Link(0, "Beta");
    // The meter runs the link range backwards. With a range of 0.2 to 0.6 a target at 0.5 reads
    // (0.5 - 0.2) / 0.4 = 0.75.
    link.SetValue(0.2);
    link.SetMaxValue(0.6);
    plugin.multis.UpdateActivity();
    plugin.beta.SetCurrentValue(0.5);
    const YMultiParameterList::Passes passes = plugin.multis.BeginBlock();
    // A meter is due in its own pass and does not ask for an advance, so the two flags are
    // independent.
    EXPECT_TRUE(passes.meter);
    EXPECT_FALSE(passes.advance);
    plugin.multis.ProcessSubBlock(passes, 64, 48000);
    EXPECT_NEAR(multi.GetValueParameter().GetCurrentValue(), 0.75, 1e-12);
    EXPECT_EQ(plugin.beta.GetCurrentValue(), 0.5) << "a meter applies no link";
}

TEST(YMultiParameterTests, RandomizeStaysInRangeAndDrawsNothingWhenNotRandomizable) {
    using namespace YMultiParameterTestsDetail;
    Plugin plugin;
    plugin.Initialize();
    YMultiParameter& multi = plugin.Multi(0);
    plugin.Link(0, "Alpha");
    multi.PresetValue().SetRandomizable(false);
    GlobalRandom.Seed(99);
    multi.PresetValue().Randomize(false);
    // The same seed is used twice. Had the call above drawn a number, this would be the second of
    // the sequence and would differ from the first one drawn after reseeding.
    const double first = GlobalRandom.NextReal();
    GlobalRandom.Seed(99);
    EXPECT_EQ(GlobalRandom.NextReal(), first) << "the state did not move";

    multi.PresetValue().SetRandomizable(true);
    for (int32_t i = 0; i < 50; ++i) {
        // The value returns to 0.95 before each draw, so the changes do not add up. The argument
        // true limits a change to 0.1, which gives the lower bound 0.85, while the top is held to
        // 1.
        Move(multi, 0.95);
        multi.PresetValue().Randomize(true);
        const double v = multi.GetValueParameter().GetCurrentValue();
        EXPECT_LE(v, 1.0);
        EXPECT_GE(v, 0.85 - 1e-12);
        EXPECT_NEAR(plugin.alpha.GetValue(), v, 1e-12);
    }
}

TEST(YMultiParameterTests, PresetValuesFollowTheStepGridTheStorableSwitchesAndTheLock) {
    using namespace YMultiParameterTestsDetail;
    struct Case {
        const char* what;
        int32_t steps;
        bool storable, storableInPresets, presetManager, locked;
        const char* stored;  // null: no attribute
        const char* written; // null: nothing written
        double loaded;       // the value after the load
    };
    // Multiparameter 2 (attribute "2") at 0.3 before every load.
    const Case cases[] = {
        {"five steps write k / 4", 5, true, true, true, false, "0.6", "0.25", 0.6},
        {"continuous", 1, true, true, true, false, "0.125", "0.3", 0.125},
        {"missing: the default", 1, true, true, true, false, nullptr, "0.3", 0.5},
        {"a text without a number reads 0", 1, true, true, true, false, "none", "0.3", 0.0},
        {"a flipped bit is held to 1", 1, true, true, true, false, "2190909091", "0.3", 1.0},
        {"far above 1", 5, true, true, true, false, "1e308", "0.25", 1.0},
        {"below 0", 1, true, true, true, false, "-5", "0.3", 0.0},
        {"presets skip it", 1, true, false, true, false, "0.9", nullptr, 0.3},
        {"the plug-in's own value sets skip it", 1, false, true, false, false, "0.9", nullptr, 0.3},
        {"the plug-in's own value sets keep it", 1, true, false, false, false, "0.9", "0.3", 0.9},
        {"locked", 1, true, true, true, true, "0.9", "0.3", 0.3},
    };
    for (const Case& c : cases) {
        Plugin plugin;
        plugin.Initialize();
        YMultiParameter& multi = plugin.Multi(1);
        plugin.Link(1, "Alpha");
        multi.Controls().GetStepCountParameter().Member().SetValue(c.steps);
        multi.Controls().RecomputeSteps();
        multi.GetPresentation().storable = c.storable;
        multi.GetPresentation().storableInPresets = c.storableInPresets;
        // The lock is passed by address, so the variable is declared where it outlives the save
        // and the load of this row.
        const int8_t lock = c.locked ? 1 : 0;
        multi.PresetValue().SetLock(&lock);
        Move(multi, 0.3);

        YXMLItem written(YString("Preset"));
        // The flag selects which switch counts: true asks storableInPresets, false asks storable.
        // The other one is then ignored, as the row that keeps the value with storableInPresets
        // off shows.
        multi.PresetValue().Save(written, c.presetManager);
        const YXMLAttribute* attribute = written.FindAttribute(YHashedString::Copied("2"));
        EXPECT_EQ(attribute != nullptr, c.written != nullptr) << c.what;
        if (attribute && c.written) {
            EXPECT_EQ(attribute->GetValue().GetString().ToUtf8(), c.written) << c.what;
        }

        YXMLItem preset(YString("Preset"));
        if (c.stored) {
            YVariant text;
            text.SetText(YString::ConstructAnsi(c.stored));
            preset.SetAttribute(YHashedString::Copied("2"), text);
        }
        // The -1 marks slots that were not written. A load that takes effect fills the slot at the
        // multiparameter's own index, here 1, and leaves the others.
        double values[4] = {-1, -1, -1, -1};
        multi.PresetValue().Load(preset, values, c.presetManager);
        EXPECT_NEAR(multi.GetValueParameter().GetValue(), c.loaded, 1e-12) << c.what;
        EXPECT_NEAR(multi.GetValueParameter().GetCurrentValue(), c.loaded, 1e-12) << c.what;
        // The rows use either five steps or one, so the grid here is fixed at quarters.
        EXPECT_NEAR(plugin.alpha.GetValue(), c.steps >= 2 ? std::rint(c.loaded * 4) / 4 : c.loaded, 1e-12)
            << c.what << ": the links follow";
        // Rows in which the load is skipped keep the starting 0.3, and no other row loads that
        // number, so the comparison separates the two groups.
        const bool applied = c.loaded != 0.3;
        EXPECT_EQ(values[1] != -1, applied) << c.what;
        EXPECT_EQ(values[0], -1) << c.what;
    }
}

TEST(YMultiParameterTests, ALoadedPresetValueLeavesARandomizingTriggersLinksAlone) {
    using namespace YMultiParameterTestsDetail;
    Plugin plugin;
    plugin.Initialize();
    YMultiParameter& multi = plugin.Multi(0);
    multi.SetMode(YMultiParameter::kTrigger);
    multi.SetRandomizer(true);
    plugin.Link(0, "Alpha");
    plugin.alpha.SetNormalizedChecked(0.25);
    plugin.alpha.SetNormalized(0.25);
    // From phase 0 a loaded 1 would look like a rising edge and draw a random value for the link.
    // The value must be taken over while the target keeps its 0.25.
    multi.Motion().SetSwitchPhase(0.0);
    YXMLItem preset(YString("Preset"));
    YVariant text;
    text.SetText(YString("1"));
    preset.SetAttribute(YHashedString::Copied("1"), text);
    // The array of values is optional, and null leaves it out.
    multi.PresetValue().Load(preset, nullptr, true);
    EXPECT_EQ(multi.GetValueParameter().GetValue(), 1.0);
    EXPECT_EQ(plugin.alpha.GetValue(), 0.25);
}
