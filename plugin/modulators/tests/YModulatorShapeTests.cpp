/*
 * Checks how a modulator's waveform shape exposes the settings of a signal generator as
 * parameters. The generator keeps edited and active copies of its settings: ramp sets write the
 * active one, and a snap copies the edited one over it. The shape has four parameters of its own
 * and a larger block that exists while the generator is assignable or the block is requested
 * otherwise. Tests either bind a shape directly to a generator or start a plug-in and look up the
 * listed names in its host table. They also cover deferred updates and the texts shown for
 * waveform positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "parameters/YWaveformMorphValue.h"
#include "plugin/core/YHostParameterTable.h"
#include "plugin/generator/YWaveformTables.h"
#include "plugin/modulators/YModulatorPlugin.h"
#include "plugin/modulators/YModulatorShape.h"
#include "testing/YTestHostAdapter.h"

namespace YModulatorShapeTestsDetail {

// A generator with a shape bound to it, the block made.
struct Fixture {
    Fixture() {
        // Set before Setup, which makes the block only for an assignable generator; Block() relies
        // on it.
        generator.assignable = true;
        shape.Setup(generator, YString("Mod"), false);
    }
    // Dereferences without a check, so it may be used only while the shape has a block.
    YModulatorShapeParameters& Block() { return *shape.GetBlock(); }
    void ClearMarks() { generator.renderNeeded.store(0); }
    bool Marked() const { return generator.renderNeeded.load() != 0; }

    // Declared before the shape and therefore destroyed after it: the shape's parameters point
    // into the generator, and the shape gives up its ownership when it goes.
    YSignalGenerator generator;
    YModulatorShape shape;
};

int32_t Row(const YHostParameterTable& table, const std::string& name) {
    // Searches by the full name with its group prefix. A missing name gives -1, so the tests use
    // "at least 0" for listed and "below 0" for absent.
    for (const auto& entry : table.GetEntries())
        if (entry->idName.ToUtf8() == name) return entry->index;
    return -1;
}

struct Plugin : YModulatorPlugin {
    Plugin() {
        options.defaultChannelCount = 2;
        options.modulatorCount = 2;
        SetModulatorAudioAbility(2);
    }
    // Has to be called before the host starts the plug-in, because the modulators' shapes are
    // built from these options then.
    void Offer(const YModulatorShapeFeatures& features, bool points) {
        options.modulatorShapeFeatures = features;
        options.modulatorCurvePoints = points;
    }
};

} // namespace YModulatorShapeTestsDetail

TEST(YModulatorShapeTests, ARampSetWritesTheActiveSettingAndMarksTheGeneratorUntilASnapCommits) {
    using namespace YModulatorShapeTestsDetail;
    Fixture f;
    YGeneratorSettings& a = f.generator.active;
    YGeneratorSettings& e = f.generator.edited;
    struct Case {
        const char* what;
        std::function<YGeneratorParameter&(Fixture&)> parameter;
        double x;
        double* active;
        double* edited;
        double expected;
    };
    // The expected values follow from each parameter's range. Shape covers 0 to 15, so 0.5 gives
    // 7.5; phase covers -1 to 1, so 0.25 gives -0.5; scale at 1 gives its maximum, 10. A NaN
    // position is treated as 0 and gives the minimum, -1, instead of spreading into the settings.
    const Case cases[] = {
        {"Shape", [](Fixture& g) -> YGeneratorParameter& { return g.shape.shape; }, 0.5, &a.shapePosition,
         &e.shapePosition, 7.5},
        {"Smoothness", [](Fixture& g) -> YGeneratorParameter& { return g.shape.smoothness; }, 0.25,
         &a.smoothness, &e.smoothness, 0.25},
        {"Phase", [](Fixture& g) -> YGeneratorParameter& { return g.Block().phase; }, 0.25, &a.phase,
         &e.phase, -0.5},
        {"Value 3", [](Fixture& g) -> YGeneratorParameter& { return g.Block().stepValues[2]; }, 1,
         &a.stepLevels[2], &e.stepLevels[2], 1},
        {"Level 7", [](Fixture& g) -> YGeneratorParameter& { return g.Block().harmonicLevels[6]; }, 0,
         &a.harmonics[6], &e.harmonics[6], -1},
        {"Scale", [](Fixture& g) -> YGeneratorParameter& { return g.Block().scale; }, 1, &a.postScale,
         &e.postScale, 10},
        {"Offset, NaN position", [](Fixture& g) -> YGeneratorParameter& { return g.Block().offset; }, NAN,
         &a.postAdd, &e.postAdd, -1},
    };
    for (const Case& c : cases) {
        YGeneratorParameter& p = c.parameter(f);
        const double editedBefore = *c.edited;
        f.ClearMarks();
        // Raised on purpose, so that finding it lowered afterwards shows that the set itself
        // cleared it and that no spectrum regeneration is left to overwrite the entry.
        f.generator.spectrumDirty.store(true);
        p.SetNormalized(c.x);
        EXPECT_DOUBLE_EQ(*c.active, c.expected) << c.what;
        EXPECT_EQ(*c.edited, editedBefore) << c.what << ": the edited copy waits for a snap";
        EXPECT_TRUE(f.Marked()) << c.what;
        EXPECT_FALSE(f.generator.spectrumDirty.load()) << c.what;
        // The edited copy was not touched, so the snap brings the active value back to where it
        // started. This also leaves the fixture as it was for the next case.
        p.SyncCurrentValue();
        EXPECT_EQ(*c.active, editedBefore) << c.what << ": the snap commits the edited copy";
    }
}

TEST(YModulatorShapeTests, TextsArePercentagesOfThePlainValueAndStepTypesAndInvertActAsChoices) {
    using namespace YModulatorShapeTestsDetail;
    Fixture f;
    YModulatorShapeParameters& b = f.Block();
    struct Text {
        const YGeneratorParameter& parameter;
        double x;
        const char* text;
    };
    // The text is the plain value times 100: phase 0.25 is -0.5 and reads -50.0%, scale 1 is 10
    // and reads 1000.0%. The custom sample shows two decimals, so 0.004 reads 0.40%.
    for (const Text& t :
         {Text{b.phase, 0.25, "-50.0%"}, Text{b.scale, 1, "1000.0%"}, Text{b.customSample, 0.004, "0.40%"}})
        EXPECT_EQ(t.parameter.NormalizedToText(t.x).ToUtf8(), t.text);
    // The way back: 50% is 0.5, which lies at (0.5 + 1) / 2 = 0.75 of the range -1 to 1. For
    // scale, 500% is 5, halfway from 0 to 10.
    EXPECT_DOUBLE_EQ(b.phase.TextToNormalized(YString("50")), 0.75);
    EXPECT_DOUBLE_EQ(b.scale.TextToNormalized(YString("500")), 0.5);
    // A third of the range 0 to 15 is position 5, so the text has to be that of waveform 5.
    EXPECT_EQ(f.shape.shape.NormalizedToText(1.0 / 3).ToUtf8(), YWaveformTables::GetShapeText(5).ToUtf8());

    struct Step {
        double x;
        int32_t type;
    };
    // Step types run from 0 to 36, so the position is multiplied by 36: 0.5 selects type 18.
    for (const Step& s : {Step{1.0, 36}, Step{0.0, 0}, Step{0.5, 18}}) {
        f.ClearMarks();
        b.stepTypes[4].SetNormalizedChecked(s.x);
        EXPECT_EQ(f.generator.steps.types[4], s.type) << s.x;
        EXPECT_TRUE(f.Marked());
    }

    f.ClearMarks();
    b.invert.SetNormalized(1);
    EXPECT_FALSE(f.generator.invert) << "a ramp set only notifies";
    EXPECT_TRUE(f.Marked());
    // The checked set does write the switch, and the threshold belongs to the on side: 0.5 turns
    // it on, 0.49 turns it off.
    b.invert.SetNormalizedChecked(0.5);
    EXPECT_TRUE(f.generator.invert);
    b.invert.SetNormalizedChecked(0.49);
    EXPECT_FALSE(f.generator.invert);
}

TEST(YModulatorShapeTests, TheBlockTakesItsDefaultsFromTheGeneratorAndLivesWhileALinkMayTargetIt) {
    using namespace YModulatorShapeTestsDetail;
    YSignalGenerator generator;
    // Assigned before Setup, since the parameters read their defaults from the edited settings at
    // the moment they are bound.
    generator.edited.skew = 0.3;
    generator.edited.postScale = 2.5;
    generator.edited.harmonics[1] = -0.4;
    YModulatorShape shape;
    shape.Setup(generator, YString(), false);
    ASSERT_NE(shape.GetBlock(), nullptr) << "a generator is assignable by default";
    YModulatorShapeParameters& b = *shape.GetBlock();
    EXPECT_EQ(b.skew.Member().GetDefault(), 0.3);
    EXPECT_EQ(b.scale.Member().GetDefault(), 2.5);
    EXPECT_EQ(b.harmonicLevels[1].Member().GetDefault(), -0.4);
    EXPECT_EQ(generator.edited.skew, 0.3) << "binding writes no generator cell";

    struct Case {
        const char* what;
        bool linked;
        bool acm;
        bool assignableAfter;
        bool blockAfter;
        bool updateResult;
    };
    // CheckAssignable stores in the generator whether a link targets any block parameter.
    // UpdateParameterBlock then keeps the block if that holds or if its argument asks for it; in
    // the ACM case the block stays although the generator is no longer assignable. Its result is
    // true when there was a block before or there is one after.
    for (const Case& c : {Case{"a linked step value keeps it", true, false, true, true, true},
                          Case{"nothing linked drops it", false, false, false, false, true},
                          Case{"ACM keeps it", false, true, false, true, true}}) {
        YSignalGenerator g;
        YModulatorShape s;
        s.Setup(g, YString(), false);
        // Taken while the block exists. The predicate compares addresses and does not read through
        // the pointer.
        YAutomatable* target = &s.GetBlock()->stepValues[7];
        s.CheckAssignable([&](YAutomatable& p) { return c.linked && &p == target; });
        EXPECT_EQ(g.assignable, c.assignableAfter) << c.what;
        EXPECT_EQ(s.UpdateParameterBlock(c.acm), c.updateResult) << c.what;
        EXPECT_EQ(s.GetBlock() != nullptr, c.blockAfter) << c.what;
    }
    YSignalGenerator g;
    g.assignable = false;
    YModulatorShape s;
    s.Setup(g, YString(), false);
    EXPECT_EQ(s.GetBlock(), nullptr);
    EXPECT_FALSE(s.UpdateParameterBlock(false)) << "none before and none after";
    // A new generator starts at position 5, as the deferred update test finds, so reading 0 proves
    // that the set arrived.
    s.shape.SetNormalized(0);
    EXPECT_EQ(g.active.shapePosition, 0) << "the own parameters work without a block";
}

// Loads that only flip Assignable (a preset with a linked waveform, then
// one without) make and delete none of the block's parameters: the block is
// put away, unlisted, and comes back as it was, unless what it is made with
// changed meanwhile.
TEST(YModulatorShapeTests, ABlockPutAwayComesBackWithoutMakingParameters) {
    using namespace YModulatorShapeTestsDetail;
    Fixture f;
    YModulatorShapeParameters* made = f.shape.GetBlock();
    ASSERT_NE(made, nullptr);
    // The count is compared after the block is put away and again after it returns; the same
    // number both times means that no parameter was destroyed or constructed on the way.
    const uint64_t lifetimes = YAutomatable::GetLifetimeCount();
    f.generator.assignable = false;
    EXPECT_TRUE(f.shape.UpdateParameterBlock(false)) << "there was a block";
    EXPECT_EQ(f.shape.GetBlock(), nullptr);
    EXPECT_FALSE(f.shape.UpdateParameterBlock(false)) << "none before and none after";
    // An assertion rather than an expectation: the next line reads through the old block pointer,
    // which would dangle if the parameters had been deleted.
    ASSERT_EQ(YAutomatable::GetLifetimeCount(), lifetimes) << "no parameter deleted";
    EXPECT_FALSE(made->skew.HasOption(YParameterFlags::kInHostTable));
    bool asked = false;
    // The predicate would claim a link for whatever it is asked about, so the flag staying false
    // shows that a block put away offers no targets and cannot make the generator assignable
    // again.
    f.shape.CheckAssignable([&](YAutomatable&) { return asked = true; });
    EXPECT_FALSE(asked);
    f.generator.assignable = true;
    EXPECT_TRUE(f.shape.UpdateParameterBlock(false));
    EXPECT_EQ(f.shape.GetBlock(), made);
    EXPECT_EQ(YAutomatable::GetLifetimeCount(), lifetimes) << "no parameter made";

    // Made for other options: made again.
    f.generator.assignable = false;
    f.shape.UpdateParameterBlock(false);
    // Changed while the block is put away. The kept parameters carry the old version, so bringing
    // them back would be wrong and the block must be made anew.
    f.shape.version = 120000;
    f.generator.assignable = true;
    f.shape.UpdateParameterBlock(false);
    ASSERT_NE(f.shape.GetBlock(), nullptr);
    EXPECT_EQ(f.shape.GetBlock()->skew.GetVersion(), 120000);
}

TEST(YModulatorShapeTests, TheModulatorListsItsShapeUnderItsShapeGroup) {
    using namespace YModulatorShapeTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YLFO& second = *plugin.GetModulator(1);
    // The list is emptied and filled again, so that the names looked up below come from one
    // complete pass over the modulators.
    plugin.ClearParameters();
    plugin.RebuildParameterList(false);
    const YHostParameterTable& table = plugin.GetHostTable();
    // Modulator index 1 is listed as "Mod 2". Each name below is appended to this prefix, which is
    // why they begin with a separator.
    const std::string group = "Modulators - Mod 2 - Shape";
    for (const char* name :
         {" - Shape", " - Smoothness", " - Custom sample", " - Step sequencer - Value 32",
          " - Step sequencer - Shape 1", " - Transformations - Invert", " - Custom shape - Point 1 X",
          " - Shape amplitude transformation - Point 32 smoothness", " - Shape harmonics - Phase 7",
          " - Shape post-processing - Offset"})
        EXPECT_GE(Row(table, group + name), 0) << name;
    EXPECT_GE(Row(table, "Modulators - Mod 1 - Shape - Shape"), 0);
    EXPECT_LT(Row(table, group + " - Harmonics - Level 1"), 0) << "no harmonic generator in a modulator";
    ASSERT_NE(second.GetSettings().oscillator.shape.Get(), nullptr);
    // The parameters of one shape do not share a version: its own four, the step values, the
    // switch and the curve points are given theirs separately.
    EXPECT_EQ(second.GetSettings().oscillator.shape->shape.GetVersion(), 5);
    EXPECT_EQ(second.GetSettings().oscillator.shape->GetBlock()->stepValues[0].GetVersion(), 78);
    EXPECT_EQ(second.GetSettings().oscillator.shape->GetBlock()->invert.GetVersion(), 150000);
    EXPECT_EQ(
        second.GetSettings().oscillator.shape->GetBlock()->customShapePoints.GetParameter(0).GetVersion(),
        90000);
    // Curve points become parameters only when the envelope itself has this option, so it is
    // checked on the generator as well as in the table.
    EXPECT_TRUE(second.GetSettings().oscillator.generator.customShape.options & YEnvelope::kAutomatedPoints);
}

// The plug-in's options (a product's description) decide which parts of
// its modulators' shapes become parameters and whether curve points are
// listed; a part left out is neither bound nor listed.
TEST(YModulatorShapeTests, ThePluginsShapeOptionsDecideWhatItsModulatorsOffer) {
    using namespace YModulatorShapeTestsDetail;
    // Two lists per case, because a name missing from the table would also result from a misspelt
    // prefix; the listed names show that the prefix is right.
    struct Case {
        const char* what;
        YModulatorShapeFeatures features;
        bool listPoints;
        std::vector<const char*> listed, missing;
    };
    // The features and the point listing are independent. The second case keeps the default
    // features and switches off only the listing, so curve points exist there without a row in the
    // table.
    const Case cases[] = {
        {"nothing offered",
         YModulatorShapeFeatures{false, false, false, false, false},
         false,
         {" - Shape", " - Custom sample", " - Transformations - Invert", " - Shape post-processing - Offset"},
         {" - Step sequencer - Value 1", " - Step sequencer - Shape 32", " - Custom shape - Point 1 X",
          " - Shape transformation - Point 1 Y", " - Shape harmonics - Level 1"}},
        {"points not listed",
         YModulatorShapeFeatures{},
         false,
         {" - Step sequencer - Value 32", " - Shape harmonics - Phase 7"},
         {" - Custom shape - Point 1 X", " - Shape amplitude transformation - Point 32 smoothness"}},
    };
    for (const Case& c : cases) {
        YTestHostAdapter host;
        Plugin& plugin = *new Plugin;
        // Before Start, or the modulators would already have been made with the default options.
        plugin.Offer(c.features, c.listPoints);
        ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256)) << c.what;
        YModulatorShape& shape = *plugin.GetModulator(0)->GetSettings().oscillator.shape;
        plugin.ClearParameters();
        plugin.RebuildParameterList(false);
        const std::string group = "Modulators - Mod 1 - Shape";
        for (const char* name : c.listed)
            EXPECT_GE(Row(plugin.GetHostTable(), group + name), 0) << c.what << name;
        for (const char* name : c.missing)
            EXPECT_LT(Row(plugin.GetHostTable(), group + name), 0) << c.what << name;
        // Even with no feature offered the block exists, because it also holds the transformations
        // and the post-processing.
        ASSERT_NE(shape.GetBlock(), nullptr) << c.what;
        // Unlisted points stay link targets; points left out are none.
        EXPECT_EQ(shape.GetBlock()->customShapePoints.GetParameterCount(), c.features.customShape ? 128 : 0)
            << c.what;
    }
}

TEST(YModulatorShapeTests, ATableRebuildDropsTheShapeBlocksAndRangesThatNoLinkTargets) {
    using namespace YModulatorShapeTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YLFO& first = *plugin.GetModulator(0);
    YLFO& second = *plugin.GetModulator(1);
    ASSERT_NE(first.GetSettings().oscillator.shape->GetBlock(), nullptr);
    // Both modulators start with range parameters and shape blocks, so what is missing after the
    // update below was removed by it.
    ASSERT_TRUE(first.HasRangeParameters() && second.HasRangeParameters());
    // Nothing moves the generators on the audio thread yet: neither holds a
    // table of its own.
    EXPECT_FALSE(first.GetSettings().oscillator.generator.IsLive());
    // The second modulator moves the first one's shape phase and its own
    // first link's range end.
    YParameterLink& phase = second.AddLink();
    phase.SetParameterName(YString::ConstructAnsi("Modulators - Mod 1 - Shape - Transformations - Phase"));
    // The first link's reference is used again after this call, so adding a link must not move the
    // ones already in the list.
    YParameterLink& range = second.AddLink();
    range.SetParameterName(YString::ConstructAnsi("Modulators - Mod 2 - Parameter 1 MaxValue"));
    // Turns the two names into parameter pointers. This needs the table from the start, in which
    // the block and range parameters are still listed.
    plugin.GetChildren().ResolveLinkTargets(second);
    ASSERT_EQ(phase.GetTarget(), &first.GetSettings().oscillator.shape->GetBlock()->phase);
    EXPECT_TRUE(first.GetSettings().oscillator.generator.IsLive()) << "the link moves it on the audio thread";
    EXPECT_FALSE(second.GetSettings().oscillator.generator.IsLive());
    // Checks every shape block and range set against the links and drops those without one. The
    // links are crossed on purpose: the first modulator keeps its block and loses its ranges, and
    // the second keeps its ranges and loses its block.
    plugin.UpdateParameterTable();
    EXPECT_TRUE(first.GetSettings().oscillator.generator.assignable);
    EXPECT_NE(first.GetSettings().oscillator.shape->GetBlock(), nullptr);
    // Compared with the block's present parameter, since the rebuild resolves the name again
    // rather than trusting the old pointer.
    EXPECT_EQ(phase.GetTarget(), &first.GetSettings().oscillator.shape->GetBlock()->phase) << "found again";
    EXPECT_FALSE(second.GetSettings().oscillator.generator.assignable);
    EXPECT_EQ(second.GetSettings().oscillator.shape->GetBlock(), nullptr);
    // Shape, smoothness, custom depth and step depth belong to the shape and not to the block, so
    // dropping the block leaves their rows in place.
    EXPECT_GE(Row(plugin.GetHostTable(), "Modulators - Mod 2 - Shape - Shape"), 0) << "the own four stay";
    EXPECT_FALSE(first.HasRangeParameters());
    EXPECT_FALSE(first.parameterRangesEnabled);
    EXPECT_TRUE(second.HasRangeParameters());
}

TEST(YModulatorShapeTests, TheHarmonicGeneratorParametersExistOnlyWithTheirOptionAndHoldTheirRanges) {
    YSignalGenerator generator;
    // Distinct values make it visible which cells become defaults. Fullness is 0.6 here but
    // defaults to 0, so it also shows that binding does not reset a cell to its default.
    generator.editedSpectrum.harmonicity = 0.2;
    generator.editedSpectrum.slope = -0.3;
    generator.editedSpectrum.sharpen = 0.4;
    generator.editedSpectrum.fullness = 0.6;
    {
        // The inner scope destroys this shape before the loop binds others to the same generator.
        YModulatorShape shape;
        shape.Setup(generator, YString(), false);
        YModulatorShapeParameters& b = *shape.GetBlock();
        EXPECT_EQ(b.harmonicity.GetGenerator(), nullptr) << "a modulator's shape leaves them unbound";
        EXPECT_EQ(b.spectrumLevels[0].GetGenerator(), nullptr);
    }
    struct Version {
        bool highFrequency;
        int32_t version;
    };
    // The version of these parameters depends on the generator's high-frequency mode, which
    // therefore has to be set before Setup.
    for (const Version& v : {Version{false, 90000}, Version{true, 78}}) {
        generator.highFrequencyMode = v.highFrequency;
        YModulatorShape shape;
        // The options are read while the block is made; set after Setup they would come too late
        // for this block.
        shape.options |= YModulatorShape::kHarmonicGenerator;
        shape.automatableBlock = true;
        shape.Setup(generator, YString(), false);
        YModulatorShapeParameters& b = *shape.GetBlock();
        YHarmonicSpectrum& e = generator.editedSpectrum;
        struct Case {
            YGeneratorSpectrumParameter& parameter;
            const char* name;
            double min, byDefault;
            double* cell;
        };
        // Harmonicity, slope and sharpen default to the generator's values, the others to 0.
        for (const Case& c :
             {Case{b.harmonicity, "Harmonicity", -1, 0.2, &e.harmonicity},
              Case{b.slope, "Slope", -1, -0.3, &e.slope}, Case{b.fullness, "Fullness", 0, 0, &e.fullness},
              Case{b.fundamentalMinimum, "Fundamental minimum", 0, 0, &e.fundamentalMinimum},
              Case{b.sampleRatio, "Sample ratio", 0, 0, &e.sampleRatio},
              Case{b.sharpen, "Sharpen", -1, 0.4, &e.sharpen}, Case{b.noise, "Noise", 0, 0, &e.noise},
              Case{b.clean, "Clean", 0, 0, &e.clean}, Case{b.compress, "Compress", 0, 0, &e.compress},
              Case{b.harmonize, "Harmonize", 0, 0, &e.harmonize}}) {
            EXPECT_EQ(c.parameter.GetName(), c.name);
            EXPECT_EQ(c.parameter.Member().GetMin(), c.min) << c.name;
            EXPECT_EQ(c.parameter.Member().GetMax(), 1) << c.name;
            EXPECT_DOUBLE_EQ(c.parameter.Member().GetDefault(), c.byDefault) << c.name;
            // The parameter has no copy of the value: its member points straight at the cell in
            // the edited spectrum, so a change on either side is seen by the other.
            EXPECT_EQ(c.parameter.Member().GetValuePointer(), c.cell) << c.name;
            EXPECT_EQ(c.parameter.GetVersion(), v.version) << c.name;
            EXPECT_TRUE(c.parameter.HasOption(YParameterFlags::kAutomatable)) << c.name;
        }
        EXPECT_EQ(e.fullness, 0.6) << "binding writes no generator cell";
        // The first and the sixty-fourth harmonic stand for the whole array. Names count from 1,
        // so index 63 is "Level 64".
        for (int32_t k : {0, 63}) {
            const std::string number = std::to_string(k + 1);
            YGeneratorHarmonicParameter& level = b.spectrumLevels[k];
            YGeneratorHarmonicParameter& phase = b.spectrumPhases[k];
            EXPECT_EQ(level.GetName(), ("Level " + number).c_str());
            EXPECT_EQ(phase.GetName(), ("Phase " + number).c_str());
            EXPECT_EQ(level.Member().GetValuePointer(), &e.magnitudes[k]);
            // The current value lives in the active spectrum, while the member above points into
            // the edited one. That split lets a ramp move the sound without touching the stored
            // setting.
            EXPECT_EQ(phase.GetCurrentPointer(), &generator.activeSpectrum.phases[k]);
            EXPECT_EQ(level.Member().GetMin(), 0.0f);
            EXPECT_EQ(level.Member().GetMax(), 1.0f);
            EXPECT_EQ(level.Member().GetDefault(), 0.0f);
            EXPECT_EQ(level.Member().GetInc(), 0.00025f);
            EXPECT_EQ(level.GetVersion(), v.version);
        }
        EXPECT_EQ(b.spectrumLevels[0].NormalizedToText(0.5).ToUtf8(), "50.0%");
        // Needs a tolerance because harmonic parameters store floats.
        EXPECT_NEAR(b.spectrumPhases[0].TextToNormalized(YString("25")), 0.25, 1e-6);

        // A linked harmonic keeps the generator assignable.
        YAutomatable* linked = &b.spectrumPhases[40];
        // Harmonic parameters have to be offered to the predicate too; index 40 lies well inside
        // the array, so a search that stopped at the first few would miss it.
        shape.CheckAssignable([&](YAutomatable& p) { return &p == linked; });
        EXPECT_TRUE(generator.assignable);
    }
}

TEST(YModulatorShapeTests, BoundHarmonicParametersMoveTheSpectrumAndTheTable) {
    using namespace YModulatorShapeTestsDetail;
    YSignalGenerator generator;
    generator.mode = YSignalGenerator::kHarmonicsMode;
    YModulatorShape shape;
    shape.options |= YModulatorShape::kHarmonicGenerator;
    shape.Setup(generator, YString(), false);
    YModulatorShapeParameters& b = *shape.GetBlock();
    YHarmonicSpectrum& a = generator.activeSpectrum;
    YHarmonicSpectrum& e = generator.editedSpectrum;
    std::vector<float> before(YSignalGenerator::kTableSize);
    auto render = [&] {
        // An ASSERT inside a lambda leaves only the lambda. The test would carry on with the
        // earlier table in the copy.
        ASSERT_TRUE(generator.UpdateTable());
        std::copy(generator.GetTable(), generator.GetTable() + YSignalGenerator::kTableSize, before.begin());
    };
    auto tableMoved = [&] {
        // EXPECT is needed here because ASSERT cannot be used in a function that returns a value.
        // Rendering is part of the check: the parameter sets only mark the generator, and the
        // table changes when UpdateTable runs.
        EXPECT_TRUE(generator.UpdateTable());
        double largest = 0;
        for (int32_t i = 0; i < YSignalGenerator::kTableSize; ++i)
            largest = std::max(largest, double(std::fabs(generator.GetTable()[i] - before[size_t(i)])));
        return largest > 0.01;
    };

    // Level 3 through a ramp: the active entry, the generator marked, the
    // spectrum left as it is so that no regeneration overwrites the entry.
    std::fill(std::begin(a.magnitudes), std::end(a.magnitudes), 0.0f);
    // Only the fundamental sounds in the reference table, so a difference found later comes from
    // the third harmonic, index 2.
    a.magnitudes[0] = 1;
    render();
    generator.renderNeeded.store(0);
    b.spectrumLevels[2].SetNormalized(0.5);
    EXPECT_EQ(a.magnitudes[2], 0.5f);
    EXPECT_EQ(e.magnitudes[2], 0.0f) << "the edited entry waits for a snap";
    EXPECT_NE(generator.renderNeeded.load(), 0);
    // A raised flag would make the next render rebuild the magnitudes from the spectrum settings
    // and wipe out the 0.5; it is read again after the render to confirm that it survived.
    EXPECT_FALSE(generator.spectrumDirty.load());
    EXPECT_TRUE(tableMoved()) << "the third harmonic reaches the table";
    EXPECT_EQ(a.magnitudes[2], 0.5f);

    // A snap commits the edited spectrum over the active one.
    e.magnitudes[2] = 0.25f;
    // The edited entry was set to 0.25 directly, so seeing it in the active spectrum shows that
    // the snap copies from edited to active and discards the ramp's 0.5.
    b.spectrumLevels[2].SyncCurrentValue();
    EXPECT_EQ(a.magnitudes[2], 0.25f);
    EXPECT_EQ(b.spectrumLevels[2].GetCurrentValue(), 0.25f);

    // "Harmonicity" through a ramp marks the spectrum for regeneration,
    // which the next render does from the active settings.
    render();
    // Copied by value, because the regeneration overwrites the array in place.
    const std::vector<float> levels(std::begin(a.magnitudes), std::end(a.magnitudes));
    // Position 0 of the range -1 to 1 is -1. It reaches the active settings, while the edited
    // harmonicity stays as it was.
    b.harmonicity.SetNormalized(0);
    EXPECT_EQ(a.harmonicity, -1);
    EXPECT_NE(e.harmonicity, -1);
    EXPECT_TRUE(generator.spectrumDirty.load());
    // The flag is read before and after this call, because the render inside it does the
    // regeneration and lowers the flag.
    EXPECT_TRUE(tableMoved());
    EXPECT_FALSE(generator.spectrumDirty.load());
    EXPECT_NE(std::vector<float>(std::begin(a.magnitudes), std::end(a.magnitudes)), levels);

    // The set with change report renders the edited spectrum at once.
    const std::vector<float> edited(std::begin(e.magnitudes), std::end(e.magnitudes));
    // Returns true because the value changed. Unlike a ramp, it writes the edited cell and
    // rebuilds the edited magnitudes without waiting for UpdateTable, so they are compared with no
    // render in between.
    EXPECT_TRUE(b.fullness.SetNormalizedChecked(1));
    EXPECT_EQ(e.fullness, 1);
    EXPECT_NE(std::vector<float>(std::begin(e.magnitudes), std::end(e.magnitudes)), edited);
}

// The shape owns its generator: it offers its four parameters to editors,
// commits and renders the updates they defer to it, and when it goes first
// the generator commits its own edits again.
TEST(YModulatorShapeTests, TheShapeOwnsItsGeneratorsDeferredUpdates) {
    // Outlives the shape in the inner scope, so its behaviour can be checked both with an owner
    // and without one.
    YSignalGenerator generator;
    {
        YModulatorShape shape;
        shape.Setup(generator, YString::Static("Shape"), false);
        ASSERT_EQ(generator.owner, &shape);
        using Owner = YSignalGeneratorOwner;
        EXPECT_EQ(shape.GetSettingParameter(Owner::kShape), &shape.shape);
        EXPECT_EQ(shape.GetSettingParameter(Owner::kCustomDepth), &shape.customMorph);
        EXPECT_EQ(shape.GetSettingParameter(Owner::kStepDepth), &shape.stepSequencer);
        EXPECT_EQ(shape.GetSettingParameter(Owner::kSmoothness), &shape.smoothness);
        // The count is one past the last setting and has no parameter, so it gives null.
        EXPECT_EQ(shape.GetSettingParameter(Owner::kSettingCount), nullptr);

        generator.edited.shapePosition = 13;
        // With an owner, a request only queues an update. The second request finds the first still
        // waiting and adds nothing, so one event is pending and the active position stays at 5.
        generator.RequestUpdate();
        generator.RequestUpdate();
        EXPECT_EQ(generator.active.shapePosition, 5) << "left to the shape";
        EXPECT_EQ(generator.deferredUpdate.PendingCount(), 1);
        // Runs the queued update at once. It commits the edited position 13 and renders, which is
        // why no render mark remains.
        YPendingEventQueue::Global().ExecuteAll();
        EXPECT_EQ(generator.active.shapePosition, 13);
        EXPECT_EQ(generator.renderNeeded.load(), 0) << "rendered";
    }
    // The shape's destruction has to clear this pointer, or the next request would be handed to an
    // object that no longer exists.
    EXPECT_EQ(generator.owner, nullptr);
    generator.edited.shapePosition = 11;
    generator.RequestUpdate();
    EXPECT_EQ(generator.active.shapePosition, 11) << "committed at once";
}

// The shape's waveform position is a waveform morph value: a control over
// it shows the waveform's name, as the host's text does.
TEST(YModulatorShapeTests, TheWaveformPositionShowsItsShapeNameInControlsAndHosts) {
    using namespace YModulatorShapeTestsDetail;
    Fixture f;
    YGeneratorShapeParameter& position = f.shape.shape;
    YValue& member = position.Member();
    EXPECT_NE(dynamic_cast<YWaveformMorphValue*>(&member), nullptr);
    // A whole position shows the bare waveform name; one between two waveforms shows both with
    // their shares.
    member.SetValue(3.0);
    EXPECT_EQ(member.GetDisplayText(), YString::ConstructAnsi(YWaveformTables::Name(3)));
    // Position 2.25 lies a quarter of the way from waveform 2 to waveform 3, so the shares are 75%
    // and 25%.
    const std::string blend =
        std::string("75% ") + YWaveformTables::Name(2) + ", 25% " + YWaveformTables::Name(3);
    // Dividing by 15 turns the plain position into a normalized one. The control's text and the
    // host's text must agree for it.
    EXPECT_EQ(member.NormalizedToDisplayText(2.25 / 15), YString::ConstructAnsi(blend.c_str()));
    EXPECT_EQ(position.NormalizedToText(2.25 / 15), YString::ConstructAnsi(blend.c_str()));
    EXPECT_EQ(member.GetInc(), 0.01);
    EXPECT_EQ(member.GetMaxInc(), 0.1);
}
