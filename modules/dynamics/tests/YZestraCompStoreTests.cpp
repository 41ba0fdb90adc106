/*
 * Saves the state of a dynamics engine, loads it again and checks what survives, what gets clamped
 * and what is refused. The usual path is to change one Engine, write its state to a YXMLItem tree
 * and read that tree into a fresh Engine. Parameter values are attributes of the tree's root,
 * while a follower slot has sections of its own, numbered from 1 where the slot index in code
 * starts at 0. Several tests first give the receiving engine a value other than the expected one,
 * so that a load that did nothing could not pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "io/streams/YMemoryStream.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLDocument.h"
#include "modules/dynamics/YGroupPresets.h"
#include "modules/dynamics/tests/YZestraCompTestEngine.h"

namespace YZestraCompStoreTestsDetail {

using YZestraCompTestEngine::Engine;
using YZestraCompTestEngine::KeyOf;

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

// Section names count slots from 1, so slot index 2 is looked up with k = 3: Numbered("Follower",
// 3) gives "Follower3".
std::string Numbered(const char* base, int32_t k) {
    return std::string(base) + std::to_string(k);
}

bool HasSection(const YXMLItem& tree, const std::string& name) {
    return tree.FindSubItem(Text(name.c_str())) != nullptr;
}

// Every parameter of the engine moved off its default, and every setting
// that the engine stores beside them.
void MoveEverything(Engine& engine) {
    int32_t i = 0;
    for (YAutomatable* parameter : engine.Parameters()) {
        // Counted before the skip below, so a section without a switch still uses up a number and
        // a parameter's test value depends only on its place in the list.
        ++i;
        // A section without a switch has no value of its own.
        if (auto* section = dynamic_cast<YSectionParameter*>(parameter);
            section && !(section->GetFlags2() & YSectionParameter::kSwitchable))
            continue;
        const int32_t steps = parameter->GetStepCount();
        if (steps == 0) {
            // Spreads continuous parameters over the range without random numbers: the first gets
            // 0.314, the fourth 1.257 less its whole part, about 0.257. The same run gives the
            // same values every time.
            parameter->SetNormalizedChecked(std::fmod(0.3141592653589793 * i, 1.0));
        } else {
            // Used for parameters of one or two steps: the value jumps to the opposite end of the
            // range, so a switch that is on goes off and the reverse.
            const double position = parameter->GetValueNormalized() < 0.5 ? 1.0 : 0.0;
            // With more than two steps the value is aimed at the middle of a step, away from its
            // edges where rounding could pick the neighbour. With 5 steps and i = 7 that is (2 +
            // 0.5) / 5 = 0.5.
            parameter->SetNormalizedChecked(steps > 2 ? (double(i % steps) + 0.5) / steps : position);
        }
        parameter->SyncCurrentValue();
    }
    engine->SetShapeCollapsed(true);
    for (int32_t k = 0; k < YZestraComp::kFollowerCount; ++k) {
        YZestraComp::FollowerSlot& slot = engine->Slot(size_t(k));
        // The values depend on k, so a section loaded into the wrong slot shows up: slot 0 gets an
        // attack of 0.0123, slot 1 gets 1.0123.
        slot.settings.Attack = 0.0123 + k;
        slot.settings.RMSLength = 0.0071 * (k + 1);
        slot.settings.ReleaseTimeMode = k + 1;
        // Both attack and release need a custom mode here, since the shape curves set below are
        // stored only for such modes. Even slots get kCustom, odd slots the mode that follows it.
        slot.settings.AttackMode = YFollowerSettings::kCustom + (k & 1);
        slot.settings.ReleaseMode = YFollowerSettings::kCustomLogarithmic;
        slot.follower.GetAttackShapeCurve().SetLine(0.25, 0.75 + 0.01 * k);
        slot.follower.GetReleaseShapeCurve().SetLine(0.9, 0.1);
        slot.preprocessor.enabledSideChain = true;
        slot.preprocessor.psychoAcousticPrefiltering = (k & 1) != 0;
        slot.transformInEnabled = (k & 1) != 0;
        // Only slot 2 has its output transformation on, yet the curve is changed in every slot:
        // the round trip expects a switched-off curve to come back too.
        slot.transformOutEnabled = k == 2;
        slot.transformIn.SetLine(0.1 * k, 0.95);
        slot.transformOut.AddPoint(0.5, 0.3);
        // The new point is added after the two end points, and sorting moves it between them. The
        // round-trip test relies on that when it reads point 1 and expects 0.3.
        slot.transformOut.Sort();
        slot.transformOut.Update();
    }
}

// The tree in its text or binary form and back.
void ThroughForm(const YXMLItem& tree, bool text, YXMLItem& copy) {
    YMemoryStream stream;
    if (text)
        YXMLDocument::WriteXMLText(tree, stream, false, false);
    else
        YXMLDocument::Save(tree, stream, false);
    // Writing leaves the stream at its end, so it is rewound before the read. LoadStrict is not
    // told which form it gets and has to recognise it from the content.
    stream.Seek(0, 0);
    YXMLDocument::LoadStrict(copy, stream);
}

TEST(YZestraCompStoreTests, StateRoundTripsExactlyThroughXMLAndYBX) {
    Engine first;
    MoveEverything(first);
    YXMLItem tree(Text("State"));
    first.Save(tree);
    for (bool text : {true, false}) {
        SCOPED_TRACE(text ? "XML" : "YBX");
        YXMLItem copy;
        ThroughForm(tree, text, copy);
        Engine second;
        ASSERT_TRUE(second.Load(copy));
        const std::vector<YAutomatable*> a = first.Parameters(), b = second.Parameters();
        // The parameters are compared pairwise by index, so different list lengths have to stop
        // the test before the loop.
        ASSERT_EQ(a.size(), b.size());
        // YBX keeps every bit; XML text documents hold twelve significant digits.
        for (size_t i = 0; i < a.size(); ++i) {
            auto* x = dynamic_cast<YRangedParameter*>(a[i]);
            auto* y = dynamic_cast<YRangedParameter*>(b[i]);
            // The tolerance is relative to the value, so a parameter at 0 has none and must come
            // back as exactly 0. Parameters that are not ranged are compared exactly in both
            // forms.
            if (text && x && y)
                EXPECT_NEAR(x->GetValue(), y->GetValue(), 1e-11 * std::fabs(x->GetValue()))
                    << KeyOf(a[i]).ToUtf8();
            else
                EXPECT_EQ(a[i]->GetValueNormalized(), b[i]->GetValueNormalized()) << KeyOf(a[i]).ToUtf8();
        }
        for (int32_t k = 0; k < YZestraComp::kFollowerCount; ++k) {
            const YZestraComp::FollowerSlot& x = first->Slot(size_t(k));
            YZestraComp::FollowerSlot& y = second->Slot(size_t(k));
            EXPECT_EQ(x.settings.Attack, y.settings.Attack) << k;
            EXPECT_EQ(x.settings.RMSLength, y.settings.RMSLength) << k;
            EXPECT_EQ(x.settings.AttackMode, y.settings.AttackMode) << k;
            EXPECT_EQ(x.transformInEnabled, y.transformInEnabled) << k;
            EXPECT_EQ(x.transformOutEnabled, y.transformOutEnabled) << k;
            EXPECT_EQ(x.preprocessor.enabledSideChain, y.preprocessor.enabledSideChain) << k;
            EXPECT_EQ(x.preprocessor.psychoAcousticPrefiltering, y.preprocessor.psychoAcousticPrefiltering)
                << k;
            // An assertion rather than an expectation, because the next line reads point 1 and
            // needs it to exist.
            ASSERT_EQ(y.transformOut.GetPointCount(), 3) << k;
            EXPECT_EQ(y.transformOut.GetPoint(1).y, 0.3) << k;
            EXPECT_EQ(y.follower.GetReleaseShapeCurve().GetPoint(0).y, 0.9) << k;
        }
        EXPECT_TRUE(second->IsShapeCollapsed());
        // Whatever else the engine keeps comes back too: it writes the same
        // tree again, and a text document the same text.
        YXMLItem again(Text("State"));
        second.Save(again);
        EXPECT_EQ(again.Compare(tree), 0);
        if (text) {
            YMemoryStream before, after;
            // The reference text is written from copy, not from tree: copy has already been
            // through the text form once, so its values carry the rounding that second was loaded
            // with.
            YXMLDocument::WriteXMLText(copy, before, false, false);
            YXMLDocument::WriteXMLText(again, after, false, false);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.GetData()), size_t(after.GetSize())),
                      std::string(reinterpret_cast<const char*>(before.GetData()), size_t(before.GetSize())));
        }
    }
}

TEST(YZestraCompStoreTests, SectionsAreWrittenSlotBySlotAfterTheMeters) {
    Engine engine;
    YXMLItem tree(Text("State"));
    engine.Save(tree);
    std::vector<std::string> expected = {"YDynamicsMeters2"};
    for (int32_t k = 1; k <= YZestraComp::kFollowerCount; ++k)
        for (const char* base : {"Follower", "Preprocessor", "TransformationIn", "Transformation"})
            expected.push_back(Numbered(base, k));
    expected.push_back("Eq");
    expected.push_back("Analyzer");
    std::vector<std::string> written;
    // Items with other names are passed over, so new sections elsewhere in the state do not break
    // this test. A listed section that is missing, written twice or out of order still does,
    // because the names are collected in tree order.
    for (YXMLItem* item = tree.GetFirstSubItem(); item; item = item->GetNext()) {
        const std::string name = item->GetName().ToUtf8();
        for (const std::string& known : expected)
            if (name == known) written.push_back(name);
    }
    EXPECT_EQ(written, expected);
}

TEST(YZestraCompStoreTests, LoadedValuesAreClampedAndNaNLoadsTheDefault) {
    Engine first;
    YXMLItem tree(Text("State"));
    first.Save(tree);
    // Plants a raw number under a key, bypassing the range checks that setting a parameter would
    // apply. Keys with "#" address parameters at the root, those without it the settings inside a
    // follower's section.
    auto put = [&](YXMLItem& item, const char* key, double value) {
        YHashedString hashed;
        hashed.Assign(Text(key));
        YVariant number;
        number.SetDouble(value);
        item.SetAttribute(hashed, number);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    put(tree, "#Attack1", 1e9);
    put(tree, "#Delay2", nan);
    put(tree, "#RMSLength3", nan);
    put(tree, "#LookAhead", 1e9);
    put(tree, "#Ratio1", -std::numeric_limits<double>::infinity());
    put(tree, "#Threshold2", 1e30);
    put(tree, "#Knee1", nan);
    YXMLItem& settings = tree.GetOrAddSubItem(Text("Follower1"));
    put(settings, "Attack", nan);
    put(settings, "RMSLength", 1e9);
    put(settings, "Release", -4);

    Engine second;
    // Moves the delay off its default first. Reading 0 afterwards shows that NaN loaded the
    // default, and did not merely leave the earlier value in place.
    second->Parameters().followerParameters[1].delay.SetNormalizedChecked(0.5);
    ASSERT_TRUE(second.Load(tree));
    // Values beyond the range, infinities included, end at the nearest limit: 1e9 becomes 10 for
    // the attack and 1 for the look-ahead, and minus infinity becomes 1 for the ratio.
    EXPECT_EQ(second->Parameters().followerParameters[0].attack.GetValue(), 10);
    EXPECT_EQ(second->Parameters().followerParameters[1].delay.GetValue(), 0);
    EXPECT_EQ(second->Parameters().followerParameters[2].rmsLength.GetValue(), 0);
    EXPECT_EQ(second->Parameters().lookAhead.GetValue(), 1);
    EXPECT_EQ(second->Parameters().processorParameters[0].ratio.GetValue(), 1);
    EXPECT_EQ(second->Parameters().processorParameters[1].threshold.GetValue(), 1);
    EXPECT_EQ(second->Parameters().processorParameters[0].knee.GetValue(), 0);
    for (YAutomatable* parameter : second.Parameters()) {
        EXPECT_TRUE(std::isfinite(parameter->GetValueNormalized())) << KeyOf(parameter).ToUtf8();
    }
    const YFollowerSettings& loaded = second->Slot(0).settings;
    EXPECT_EQ(loaded.Attack, YFollowerSettings().Attack);
    // This also catches a NaN, since a comparison with NaN is false.
    EXPECT_LE(loaded.RMSLength, YFollowerSettings::kLongestWindow);
    EXPECT_EQ(loaded.Release, 0);
}

TEST(YZestraCompStoreTests, DamagedStateLeavesThePreviousState) {
    Engine source;
    MoveEverything(source);
    std::vector<uint8_t> chunk;
    // Goes through the host's binary chunk instead of the locked store that Save and Load use, so
    // that the bytes can be cut short.
    ASSERT_TRUE(source.Host().SaveChunk(chunk));
    Engine target;
    // These values differ from the source's, so a load that applied part of a chunk before failing
    // would change the tree saved below.
    target->Parameters().followerParameters[0].attack.SetNormalizedChecked(0.625);
    target->Slot(1).settings.Attack = 0.5;
    target->Parameters().processorParameters[2].section.SetNormalizedChecked(1);
    YXMLItem before(Text("State"));
    target.Save(before);
    // Cuts early, midway and just three bytes before the end. The last one matters most: nearly
    // everything can be read, and still nothing may be applied.
    for (size_t cut : {chunk.size() / 4, chunk.size() / 2, chunk.size() - 3}) {
        EXPECT_FALSE(target.Host().LoadSettingsChunk(chunk.data(), int64_t(cut))) << cut;
        YXMLItem after(Text("State"));
        target.Save(after);
        EXPECT_EQ(after.Compare(before), 0) << cut;
    }
    EXPECT_EQ(target->Slot(1).settings.Attack, 0.5);
    // The whole chunk must load, which shows that the refusals above came from the cuts. The
    // attack of slot 1 then goes from 0.5 to the source's 1.0123.
    ASSERT_TRUE(target.Host().LoadSettingsChunk(chunk.data(), int64_t(chunk.size())));
    EXPECT_EQ(target->Slot(1).settings.Attack, source->Slot(1).settings.Attack);
}

TEST(YZestraCompStoreTests, SwitchedOffFollowersKeepTheirSectionsInAProductShell) {
    Engine first;
    first->GetOptions().optionFlagsH |= YPluginOptions::H::kProductShell;
    YZestraComp::FollowerSlot& slot = first->Slot(2);
    // The case rests on this slot being off by default; with the follower on, the test would say
    // nothing about switched-off ones.
    ASSERT_FALSE(first->Parameters().followerParameters[2].section.IsOn());
    slot.settings.Attack = 0.042;
    slot.transformIn.SetLine(0.3, 0.6);
    YXMLItem tree(Text("State"));
    first.Save(tree);
    for (const char* base : {"Follower", "Preprocessor", "TransformationIn", "Transformation"})
        EXPECT_TRUE(HasSection(tree, Numbered(base, 3))) << base;
    // The flag does leave something out: without it the analyzer section is written, as the test
    // of the section order expects.
    EXPECT_FALSE(HasSection(tree, "Analyzer"));

    Engine second;
    second->GetOptions().optionFlagsH |= YPluginOptions::H::kProductShell;
    ASSERT_TRUE(second.Load(tree));
    EXPECT_EQ(second->Slot(2).settings.Attack, 0.042);
    EXPECT_EQ(second->Slot(2).transformIn.GetPoint(0).y, 0.3);

    // A compact state without the slot leaves it as it is.
    tree.RemoveSubItems(Text("Follower3"));
    // 0.07 is neither the default nor the 0.042 loaded before, so finding it after the load can
    // only mean that the slot was left alone.
    second->Slot(2).settings.Attack = 0.07;
    ASSERT_TRUE(second.Load(tree));
    EXPECT_EQ(second->Slot(2).settings.Attack, 0.07);
}

TEST(YZestraCompStoreTests, CustomShapesAreStoredOnlyForCustomModes) {
    struct Case {
        int32_t mode;
        bool stored;
    };
    for (const Case& c : {Case{YFollowerSettings::kFastest, false}, Case{YFollowerSettings::kCustom, true},
                          Case{YFollowerSettings::kCustomLogarithmic, true}}) {
        Engine first;
        first->Slot(0).settings.AttackMode = c.mode;
        // The curve is changed whatever the mode, so for kFastest the missing section is due to
        // the mode and not to an unchanged curve.
        first->Slot(0).follower.GetAttackShapeCurve().SetLine(0.4, 0.6);
        YXMLItem tree(Text("State"));
        first.Save(tree);
        YXMLItem* follower = tree.FindSubItem(Text("Follower1"));
        ASSERT_NE(follower, nullptr);
        EXPECT_EQ(follower->FindSubItem(Text("CustomAttackShape")) != nullptr, c.stored) << c.mode;
        // Even a tree that holds a shape is read only for a custom mode.
        if (!c.stored) {
            // An engine never writes a shape beside a non-custom mode, so such a tree is put
            // together by hand: save with kCustom, then overwrite the mode's keyword.
            Engine holder;
            holder->Slot(0).settings.AttackMode = YFollowerSettings::kCustom;
            holder->Slot(0).follower.GetAttackShapeCurve().SetLine(0.4, 0.6);
            YXMLItem withShape(Text("State"));
            holder.Save(withShape);
            YVariant mode;
            mode.SetText(Text(YFollowerSettings::ShapeKeyword(c.mode)));
            withShape.FindSubItem(Text("Follower1"))->SetAttribute(YHashedString("AttackMode"), mode);
            Engine second;
            ASSERT_TRUE(second.Load(withShape));
            EXPECT_EQ(second->Slot(0).settings.AttackMode, c.mode);
            EXPECT_NE(second->Slot(0).follower.GetAttackShapeCurve().GetPoint(0).y, 0.4);
        }
    }
}

TEST(YZestraCompStoreTests, ShapeViewStaysForPresetsAndFollowsHostStates) {
    for (bool preset : {true, false}) {
        Engine engine;
        YXMLItem tree(Text("State"));
        engine.Save(tree);
        // Collapsed only after the save, so the tree holds the open view. A host state brings that
        // back, while a tree flagged as a preset leaves the view collapsed.
        engine->SetShapeCollapsed(true);
        if (preset) tree.SetFlags(uint8_t(tree.GetFlags() | kStoreRootPreset));
        ASSERT_TRUE(engine.Load(tree));
        EXPECT_EQ(engine->IsShapeCollapsed(), preset) << preset;
    }
}

TEST(YZestraCompStoreTests, EmptyTransformationCurvesReadAsTheRisingLine) {
    Engine first;
    YXMLItem tree(Text("State"));
    first.Save(tree);
    YXMLItem& section = *tree.FindSubItem(Text("Transformation2"));
    // Only the points go; the section itself stays, which sets this case apart from a missing
    // section.
    section.RemoveSubItems(Text("Point"));
    Engine second;
    // A falling line from 0.7 to 0.2, so that a load that kept the old curve would fail the checks
    // below.
    second->Slot(1).transformOut.SetLine(0.7, 0.2);
    ASSERT_TRUE(second.Load(tree));
    const YEnvelope& curve = second->Slot(1).transformOut;
    ASSERT_EQ(curve.GetPointCount(), 2);
    EXPECT_EQ(curve.GetPoint(0).x, curve.GetMinX());
    EXPECT_EQ(curve.GetPoint(0).y, 0);
    EXPECT_EQ(curve.GetPoint(1).y, 1);
}

TEST(YZestraCompStoreTests, FollowerPresetsMoveBetweenSlots) {
    Engine engine;
    FollowerParameters& from = engine->Parameters().followerParameters[1];
    from.attack.SetNormalizedChecked(0.3);
    from.operation.SetNormalizedChecked(0.9);
    engine->Slot(1).settings.PeakHold = 0.25;
    engine->Slot(1).transformInEnabled = true;
    engine->Slot(1).transformIn.SetLine(0.2, 0.4);
    auto* presets = dynamic_cast<YGroupPresetIdentity*>(from.section.GetPresetManager());
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(presets->GetTypeName().ToUtf8(), "YFluxmorphFollower");
    YXMLItem preset(Text("Preset"));
    // The last argument picks the direction: true writes the group into the preset, false reads it
    // back.
    ASSERT_TRUE(StoreGroupPreset(from.section, preset, true));
    for (const char* name : {"Follower", "Preprocessor", "TransformationIn", "Transformation"})
        EXPECT_TRUE(HasSection(preset, name)) << name;
    // Preset sections carry no slot number, which is what lets a preset saved from slot 1 load
    // into slot 3.
    EXPECT_FALSE(HasSection(preset, "Follower2"));

    FollowerParameters& to = engine->Parameters().followerParameters[3];
    ASSERT_TRUE(StoreGroupPreset(to.section, preset, false));
    EXPECT_EQ(to.attack.GetValue(), from.attack.GetValue());
    EXPECT_EQ(to.operation.GetIndex(), from.operation.GetIndex());
    EXPECT_EQ(engine->Slot(3).settings.PeakHold, 0.25);
    EXPECT_TRUE(engine->Slot(3).transformInEnabled);
    EXPECT_EQ(engine->Slot(3).transformIn.GetPoint(0).y, 0.2);
    // The slot that saved it is untouched by the load.
    EXPECT_EQ(engine->Parameters().followerParameters[2].attack.GetValue(), 0.01);
}

// Only a transformation that is on keeps room for the audio thread's
// rebuilds of its curve: a load that switches one on gives it that room
// before the next block, and the set-up does for one that was on.
TEST(YZestraCompStoreTests, ALoadThatSwitchesATransformationOnGivesItsCurveRoom) {
    Engine first;
    YEnvelope& curve = first->Slot(2).transformIn;
    curve.RemoveAllPoints();
    for (int32_t i = 0; i < 30; ++i)
        curve.AddPoint(curve.GetMinX() + (curve.GetMaxX() - curve.GetMinX()) * i / 29, 0.5);
    first->Slot(2).transformInEnabled = true;
    YXMLItem tree(Text("State"));
    first.Save(tree);

    Engine second;
    for (int32_t k = 0; k < YZestraComp::kFollowerCount; ++k) {
        // Checked before the load, since otherwise the room found afterwards might have been there
        // from the start.
        EXPECT_FALSE(second->Slot(k).transformInEvaluator.HasRoomFor(30)) << k;
        EXPECT_FALSE(second->Slot(k).transformOutEvaluator.HasRoomFor(30)) << k;
    }
    ASSERT_TRUE(second.Load(tree));
    ASSERT_EQ(second->Slot(2).transformIn.GetPointCount(), 30);
    // The room exceeds the 30 points the curve holds, which leaves space for points added later.
    EXPECT_TRUE(second->Slot(2).transformInEvaluator.HasRoomFor(64));
    EXPECT_FALSE(second->Slot(1).transformInEvaluator.HasRoomFor(30));
    // A further set-up must not take the room away again.
    second->Setup();
    EXPECT_TRUE(second->Slot(2).transformInEvaluator.HasRoomFor(64));
}

} // namespace YZestraCompStoreTestsDetail
