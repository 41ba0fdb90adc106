/*
 * Checks the parameters that the dynamics engine shows to a host: ids, default texts, option
 * flags, conversion from typed text and the rows of the host table. Most tests start a standalone
 * engine through the shared test helper and read its state back. The modulator tests instead
 * attach an engine to an owner plug-in, whose context must hold the shared settings before the
 * attachment. The curve-target tests refill the host table and compare the row names, so they
 * depend on the order in which parameters and targets are added.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modules/dynamics/tests/YZestraCompTestEngine.h"

namespace YZestraCompParametersTestsDetail {

using YZestraCompTestEngine::Engine;
using YZestraCompTestEngine::KeyOf;

std::string Utf8(const YString& text) {
    return text.ToUtf8();
}

TEST(YZestraCompParametersTests, GeneralPanelStartsAtItsDefaultsUnderItsIds) {
    Engine engine;
    // engine.Parameters() is the helper's flat list of parameters, whereas engine->Parameters()
    // further down reaches the engine's own structure with its named members.
    const std::vector<YAutomatable*> list = engine.Parameters();
    struct Case {
        const char* id;
        const char* text;
    };
    // The General section, then its parameters in panel order.
    const std::vector<Case> cases = {{"#General", ""},
                                     {"#GainIn", "0.00 dB"},
                                     {"#Drive", "0.00 dB"},
                                     {"#Gain", "0.00 dB"},
                                     {"#SubGain", "0.00 dB"},
                                     {"#OutputGain", "0.00 dB"},
                                     {"#OutputGain2", "0.00 dB"},
                                     {"#PostSatGain", "0.00 dB"},
                                     {"#FinalGain", "0.00 dB"},
                                     {"#Depth", "100.0%"},
                                     {"#LookAhead", "Off"},
                                     {"#ShapeMode", "Squared"},
                                     {"#Maximize", "0.00%"},
                                     {"#GROffset", "0.00 dB"},
                                     {"#SuperFastAttack", "Off"},
                                     {"#SideChainCompensation", "Off"}};
    // The list may be longer than the table, since other panels can follow the general one. The
    // assertion keeps the indexing below within the list.
    ASSERT_GE(list.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(Utf8(KeyOf(list[i])), cases[i].id) << i;
        // Entry 0 is the section itself. Its text is not compared, and the empty string in its
        // case is never read.
        if (i > 0) {
            EXPECT_EQ(Utf8(list[i]->GetText()), cases[i].text) << cases[i].id;
        }
    }
    EXPECT_TRUE(engine->Parameters().general.HasOption(YParameterFlags::kUnlisted));
    EXPECT_FALSE(engine->Parameters().grOffset.HasOption(YParameterFlags::kAutomatable));
    EXPECT_TRUE(engine->Parameters().gainIn.HasOption(YParameterFlags::kAutomatable));
    EXPECT_EQ(engine->Parameters().postSatGain.GetVersion(), 110000);
    EXPECT_EQ(engine->Parameters().gainIn.Member().GetMin(), -40);
    EXPECT_EQ(engine->Parameters().grOffset.Member().GetMax(), 20);
    // Look-ahead is typed in milliseconds.
    EXPECT_NEAR(engine->Parameters().lookAhead.Member().NormalizedToValue(
                    engine->Parameters().lookAhead.TextToNormalized(YString("5"))),
                0.005, 1e-12);
}

TEST(YZestraCompParametersTests, FollowerAndProcessorPanelsAreNumberedAndStartWithTheFirstOn) {
    Engine engine;
    // Follower and processor panels share one loop because there are as many of one as of the
    // other. Their ids count from 1 while the arrays count from 0, so slot 0 carries #Follower1
    // and #Processor1.
    for (int32_t k = 0; k < YZestraComp::kFollowerCount; ++k) {
        const FollowerParameters& f = engine->Parameters().followerParameters[size_t(k)];
        const std::string n = std::to_string(k + 1);
        // KeyOf takes a pointer to a non-const parameter, and f is a const reference, hence the
        // casts. The processor below is taken by plain reference and needs none.
        EXPECT_EQ(Utf8(KeyOf(const_cast<YSectionParameter*>(&f.section))), "#Follower" + n);
        EXPECT_EQ(Utf8(KeyOf(const_cast<YTimeParameter*>(&f.attack))), "#Attack" + n);
        EXPECT_EQ(Utf8(KeyOf(const_cast<YTimeParameter*>(&f.autoSpeed))), "#Speed" + n);
        EXPECT_EQ(f.section.IsOn(), k == 0) << n;
        // The slot's active flag is a separate piece of state from the section switch, so both are
        // checked: the first follower runs and the others rest.
        EXPECT_EQ(engine->Slot(size_t(k)).active, k == 0) << n;
        // The first two panels start open and the third and fourth start collapsed.
        EXPECT_EQ(f.section.IsCollapsed(), k >= 2) << n;
        EXPECT_NE(f.section.GetPresetManager(), nullptr) << n;
        EXPECT_EQ(Utf8(f.attack.GetText()), "10 ms") << n;
        EXPECT_EQ(Utf8(f.release.GetText()), "100 ms") << n;
        EXPECT_EQ(Utf8(f.rmsLength.GetText()), "Peak") << n;
        EXPECT_EQ(f.autoSpeed.Member().GetMin(), 0.001) << n;
        EXPECT_EQ(f.releaseMode.GetStepCount(), 6) << n;
        EXPECT_EQ(Utf8(f.operation.GetText()), "Add") << n;
        EXPECT_EQ(Utf8(f.depth.GetText()), "100.0%") << n;
        // Both transformation curves are the rising line.
        for (const YEnvelope* curve :
             {&engine->Slot(size_t(k)).transformIn, &engine->Slot(size_t(k)).transformOut}) {
            // The point count is asserted first because the next two lines read points 0 and 1.
            ASSERT_EQ(curve->GetPointCount(), 2) << n;
            EXPECT_EQ(curve->GetPoint(0).y, 0) << n;
            EXPECT_EQ(curve->GetPoint(1).y, 1) << n;
        }

        ProcessorParameters& p = engine->Parameters().processorParameters[size_t(k)];
        EXPECT_EQ(Utf8(KeyOf(&p.section)), "#Processor" + n);
        EXPECT_EQ(Utf8(KeyOf(&p.ratio)), "#Ratio" + n);
        EXPECT_EQ(p.section.IsOn(), k == 0) << n;
        EXPECT_EQ(Utf8(p.threshold.GetText()), "-12.0 dB") << n;
        EXPECT_EQ(Utf8(p.ratio.GetText()), "4.00 : 1") << n;
        EXPECT_EQ(Utf8(p.knee.GetText()), "0.00%") << n;
        EXPECT_EQ(Utf8(p.range.GetText()), "Off") << n;
        // The default reads Off, so a value of 12 is converted to its normalized position to see
        // the ordinary text, which carries an explicit plus sign.
        EXPECT_EQ(Utf8(p.range.NormalizedToText(p.range.Member().ValueToNormalized(12))), "+12.00 dB") << n;
        EXPECT_FALSE(p.expander.IsOn());
        EXPECT_FALSE(p.inverse.IsOn());
    }
    // One tab per tab kind; the processors' page is not stored.
    EXPECT_EQ(Utf8(engine->Parameters().followerParameters[0].tab.GetShortName()), "FollowerTab");
    EXPECT_FALSE(engine->Parameters().processorParameters[0].tab.HasOption(YParameterFlags::kStored));
    // The second processor's tab has no owner, which shows that it was never added to a parameter
    // list, whereas the first one stands for the whole group.
    EXPECT_EQ(engine->Parameters().processorParameters[1].tab.GetOwner(), nullptr);
}

// The engine makes as many modulators as the settings its owner shares ask
// for (the product asks for none); a plug-in's own settings ask for eight.
TEST(YZestraCompParametersTests, TheEngineMakesTheModulatorsItsOwnerShares) {
    // Neither 0 nor 3 is the standalone count of 8 checked at the end, so a match proves that the
    // owner's value reached the engine.
    for (int32_t count : {0, 3}) {
        YTestHostAdapter adapter;
        auto* owner = new YTestGainPlugin(2);
        ASSERT_TRUE(adapter.Start(owner, 48000, 2, 2, 256));
        // The count is written before the engine is attached, and the engine is asked for its
        // modulators after that.
        owner->Context().dynamicsModulatorCount = count;
        std::unique_ptr<YZestraComp> engine(static_cast<YZestraComp*>(CreateYZestraComp(nullptr)));
        owner->AttachChild(engine.get(), true);
        EXPECT_EQ(engine->GetModulatorCount(), count);
        // The engine is taken off its parent before the unique_ptr deletes it at the end of the
        // loop body. Locals go in reverse order, so the engine is gone before the adapter is
        // destroyed.
        engine->GetChildren().DetachMIDIFromParent();
    }
    Engine standalone;
    EXPECT_EQ(standalone->GetModulatorCount(), 8);
}

// Whether the engine's modulators list the control points of their shapes'
// curves is the owner's shared setting too.
TEST(YZestraCompParametersTests, TheOwnerSaysWhetherTheModulatorsListTheirCurvePoints) {
    for (const bool listed : {true, false}) {
        YTestHostAdapter adapter;
        auto* owner = new YTestGainPlugin(2);
        ASSERT_TRUE(adapter.Start(owner, 48000, 2, 2, 256));
        owner->Context().dynamicsModulatorCount = 1;
        owner->Context().dynamicsModulatorCurvePoints = listed;
        std::unique_ptr<YZestraComp> engine(static_cast<YZestraComp*>(CreateYZestraComp(nullptr)));
        owner->AttachChild(engine.get(), true);
        const YHostParameterTable& table = engine->GetHostTable();
        int32_t points = 0, shape = 0;
        // Rows are filtered by the first modulator's shape prefix. Searching backwards from
        // position 0 can match only at the start of the name, so it works as a prefix test.
        for (int32_t row = 0; row < table.GetTableSize(); ++row) {
            const std::string name = Utf8(table.GetParameterRowName(row));
            if (name.rfind("Modulators - Mod 1 - Shape - ", 0) != 0) continue;
            ++shape;
            for (const char* curve :
                 {"Custom shape", "Shape transformation", "Shape amplitude transformation"})
                if (name.find(std::string(" - ") + curve + " - ") != std::string::npos) ++points;
        }
        // Without this check the case with no curve points could pass simply because the
        // modulator's rows were missing or named differently.
        EXPECT_GT(shape, 0) << listed;
        if (listed)
            EXPECT_GT(points, 0);
        else
            EXPECT_EQ(points, 0);
        engine->GetChildren().DetachMIDIFromParent();
    }
}

TEST(YZestraCompParametersTests, RatioTextsOfTheEngineReadBack) {
    Engine engine;
    YProcessorRatioParameter& ratio = engine->Parameters().processorParameters[0].ratio;
    EXPECT_EQ(Utf8(ratio.NormalizedToText(1)), "Infinity");
    EXPECT_EQ(ratio.TextToNormalized(YString("Infinity")), 1);
    // A ratio written the other way round is not read as one third; it ends at the value 1.
    EXPECT_EQ(ratio.Member().NormalizedToValue(ratio.TextToNormalized(YString("1 : 3"))), 1);
    EXPECT_NEAR(ratio.Member().NormalizedToValue(ratio.TextToNormalized(YString("8 : 1"))), 8, 1e-9);
    // Text that is no ratio gives back the present normalized value, so a typing mistake leaves
    // the parameter where it was.
    EXPECT_EQ(ratio.TextToNormalized(YString("soft")), ratio.GetValueNormalized());
}

TEST(YZestraCompParametersTests, MovingLookAheadAsksForALatencyReport) {
    struct LatencyListener : YEventReceiver {
        std::vector<int32_t> flags;
        void On(YParameterOwner::LatencyRecord* record) { flags.push_back(record->flag); }
    };
    Engine engine;
    LatencyListener listener;
    // The listener is connected after the engine has started, so reports sent during the set-up
    // are not recorded. The comparison with a single entry also demands that one move sends
    // exactly one report.
    engine->latencyChanged.ConnectMethod(&listener, &LatencyListener::On);
    engine->Parameters().lookAhead.SetNormalized(0.5);
    EXPECT_EQ(listener.flags, (std::vector<int32_t>{1}));
}

// Each follower offers its side-chain equaliser and its two transformation
// curves to links and modulators: three targets per slot, in slot order,
// listed with the engine's parameters.
TEST(YZestraCompParametersTests, FollowerCurvesJoinTheTableAsTargetsInSlotOrder) {
    Engine engine;
    // Four followers with an equaliser and two curves each make 12 targets.
    EXPECT_EQ(engine->CurveTargets().GetTargetCount(), 12);
    YHostParameterTable& table = engine->GetHostTable();
    table.Clear();
    table.AddSetParameters();
    std::vector<std::string> groups;
    for (int32_t row = 0; row < table.GetTableSize(); row++) {
        const std::string name = Utf8(table.GetEntry(row)->idName);
        if (name.rfind("Follower", 0) != 0) continue;
        // Cutting at the last separator drops the attribute part, so "Follower 2 - Input
        // transformation - Point 1 ..." becomes "Follower 2 - Input transformation".
        const std::string group = name.substr(0, name.rfind(" - "));
        // Only neighbouring repeats are merged. A group whose rows were split by another group
        // would appear twice and fail the comparison.
        if (groups.empty() || groups.back() != group) groups.push_back(group);
    }
    // The band count is read from the first slot's equaliser rather than written down here, and it
    // must be positive or the expected list would lose its EQ groups unnoticed.
    const int32_t bands = engine->Slot(0).preprocessor.Eq().BandParameters().SetCount();
    ASSERT_GT(bands, 0);
    std::vector<std::string> expected;
    for (int32_t k = 1; k <= 4; ++k) {
        const std::string panel = "Follower " + std::to_string(k);
        for (int32_t b = 1; b <= bands; ++b) expected.push_back(panel + " - EQ " + std::to_string(b));
        expected.push_back(panel + " - Transformation");
        expected.push_back(panel + " - Input transformation");
    }
    EXPECT_EQ(groups, expected);
    // Each transformation offers the four attributes of each of its points.
    int32_t points = 0;
    // The blank after "Point 1" in the prefix keeps points such as 10 or 11 from being counted.
    for (int32_t row = 0; row < table.GetTableSize(); row++)
        if (Utf8(table.GetEntry(row)->idName).rfind("Follower 2 - Input transformation - Point 1 ", 0) == 0)
            ++points;
    EXPECT_EQ(points, 4);
}

TEST(YZestraCompParametersTests, WithBothCurveOptionsOffNoFollowerCurveIsATarget) {
    YZestraComp* raw = static_cast<YZestraComp*>(CreateYZestraComp(nullptr));
    // Both options are set before the host starts the engine. One covers the equaliser and the
    // other the two transformation curves, so the target count has to fall to zero.
    raw->Context().sideChainCurveTargets = false;
    raw->Context().transformationCurveTargets = false;
    YTestHostAdapter adapter;
    ASSERT_TRUE(adapter.Start(raw, 48000, 2, 2, 256));
    EXPECT_EQ(raw->CurveTargets().GetTargetCount(), 0);
    YHostParameterTable& table = raw->GetHostTable();
    table.Clear();
    table.AddSetParameters();
    // The test above finds that the rows starting with "Follower" are exactly those of the curves,
    // so one such row here would be a curve target.
    for (int32_t row = 0; row < table.GetTableSize(); row++)
        EXPECT_NE(Utf8(table.GetEntry(row)->idName).rfind("Follower", 0), 0u) << row;
}

} // namespace YZestraCompParametersTestsDetail
