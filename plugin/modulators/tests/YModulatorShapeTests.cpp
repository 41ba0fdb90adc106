#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "plugin/core/YHostParameterTable.h"
#include "plugin/generator/YWaveformTables.h"
#include "plugin/modulators/YModulatorPlugin.h"
#include "plugin/modulators/YModulatorShape.h"
#include "testing/YTestHostAdapter.h"

namespace YModulatorShapeTestsDetail {

// A generator with a shape bound to it, the block made.
struct Fixture {
    Fixture() {
        generator.assignable = true;
        shape.Setup(generator, YString("Mod"), false);
    }
    YModulatorShapeParameters& Block() { return *shape.GetBlock(); }
    void ClearMarks() { generator.renderNeeded.store(0); }
    bool Marked() const { return generator.renderNeeded.load() != 0; }

    YSignalGenerator generator;
    YModulatorShape shape;
};

int32_t Row(const YHostParameterTable& table, const std::string& name) {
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
        f.generator.spectrumDirty.store(true);
        p.SetNormalized(c.x);
        EXPECT_DOUBLE_EQ(*c.active, c.expected) << c.what;
        EXPECT_EQ(*c.edited, editedBefore) << c.what << ": the edited copy waits for a snap";
        EXPECT_TRUE(f.Marked()) << c.what;
        EXPECT_FALSE(f.generator.spectrumDirty.load()) << c.what;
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
    for (const Text& t :
         {Text{b.phase, 0.25, "-50.0%"}, Text{b.scale, 1, "1000.0%"}, Text{b.customSample, 0.004, "0.40%"}})
        EXPECT_EQ(t.parameter.NormalizedToText(t.x).ToUtf8(), t.text);
    EXPECT_DOUBLE_EQ(b.phase.TextToNormalized(YString("50")), 0.75);
    EXPECT_DOUBLE_EQ(b.scale.TextToNormalized(YString("500")), 0.5);
    EXPECT_EQ(f.shape.shape.NormalizedToText(1.0 / 3).ToUtf8(), YWaveformTables::GetShapeText(5).ToUtf8());

    struct Step {
        double x;
        int32_t type;
    };
    for (const Step& s : {Step{1.0, 36}, Step{0.0, 0}, Step{0.5, 18}}) {
        f.ClearMarks();
        b.stepTypes[4].SetNormalizedChecked(s.x);
        EXPECT_EQ(f.generator.stepTypes[4], s.type) << s.x;
        EXPECT_TRUE(f.Marked());
    }

    f.ClearMarks();
    b.invert.SetNormalized(1);
    EXPECT_FALSE(f.generator.invert) << "a ramp set only notifies";
    EXPECT_TRUE(f.Marked());
    b.invert.SetNormalizedChecked(0.5);
    EXPECT_TRUE(f.generator.invert);
    b.invert.SetNormalizedChecked(0.49);
    EXPECT_FALSE(f.generator.invert);
}

TEST(YModulatorShapeTests, TheBlockTakesItsDefaultsFromTheGeneratorAndLivesWhileALinkMayTargetIt) {
    using namespace YModulatorShapeTestsDetail;
    YSignalGenerator generator;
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
    for (const Case& c : {Case{"a linked step value keeps it", true, false, true, true, true},
                          Case{"nothing linked drops it", false, false, false, false, true},
                          Case{"ACM keeps it", false, true, false, true, true}}) {
        YSignalGenerator g;
        YModulatorShape s;
        s.Setup(g, YString(), false);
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
    s.shape.SetNormalized(0);
    EXPECT_EQ(g.active.shapePosition, 0) << "the own parameters work without a block";
}

TEST(YModulatorShapeTests, TheModulatorListsItsShapeUnderItsShapeGroup) {
    using namespace YModulatorShapeTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YLFO& second = *plugin.GetModulator(1);
    plugin.ClearParameters();
    plugin.RebuildParameterList(false);
    const YHostParameterTable& table = plugin.GetHostTable();
    const std::string group = "Modulators - Mod 2 - Shape";
    for (const char* name :
         {" - Shape", " - Smoothness", " - Custom sample", " - Step sequencer - Value 32",
          " - Step sequencer - Shape 1", " - Transformations - Invert", " - Custom shape - Point 1 X",
          " - Shape amplitude transformation - Point 32 smoothness", " - Shape harmonics - Phase 7",
          " - Shape post-processing - Offset"})
        EXPECT_GE(Row(table, group + name), 0) << name;
    EXPECT_GE(Row(table, "Modulators - Mod 1 - Shape - Shape"), 0);
    EXPECT_LT(Row(table, group + " - Harmonics - Level 1"), 0) << "no harmonic generator in a modulator";
    ASSERT_NE(second.shape.Get(), nullptr);
    EXPECT_EQ(second.shape->shape.GetVersion(), 5);
    EXPECT_EQ(second.shape->GetBlock()->stepValues[0].GetVersion(), 78);
    EXPECT_EQ(second.shape->GetBlock()->invert.GetVersion(), 150000);
    EXPECT_EQ(second.shape->GetBlock()->customShapePoints.GetParameter(0).GetVersion(), 90000);
    EXPECT_TRUE(second.generator.customShape.options & YEnvelope::kAutomatedPoints);
}
