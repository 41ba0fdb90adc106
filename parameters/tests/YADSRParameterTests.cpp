/*
 * Drives a YEnvelopeParameterSet attached to a small recording envelope and checks how setting,
 * syncing and preset traffic reach that envelope. Setting a parameter raises the envelope's
 * changed mark, while a sync moves numbers from its pending settings to the active ones without
 * raising it. The remaining tests use a set with no envelope, for its ranges and texts, and an
 * envelope with no set, for loading and saving presets.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/YValueText.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YADSRParameter.h"

namespace YADSRParameterTestsDetail {

// An envelope whose preset save succeeds or not as told, recording its stores.
struct Envelope : YADSRHook {
    bool saveSucceeds = true;
    int writes = 0;
    int reads = 0;
    YXMLItem* lastItem = nullptr;

protected:
    bool SaveClientPreset(YXMLItem&) override { return saveSucceeds; }
    void StoreSettings(YXMLStore& store) override {
        // The conditional yields the counter itself, not a copy, so the increment lands in writes
        // or reads by the direction of the store.
        ++(store.IsWriting() ? writes : reads);
        lastItem = store.item;
    }
};

TEST(YADSRParameterTests, SettingMarksTheEnvelopeEvenWithoutAChange) {
    Envelope envelope;
    YEnvelopeParameterSet set;
    set.SetEnvelope(&envelope);
    set.attack.SetNormalized(0); // the value it already has
    EXPECT_TRUE(envelope.IsSettingsChanged());
    EXPECT_DOUBLE_EQ(set.attack.GetCurrentValue(), 0);

    // The mark stays up until it is cleared, so without this reset the next check would pass on
    // the mark left by attack.
    envelope.ClearSettingsChanged();
    set.sustain.SetNormalized(0.5);
    EXPECT_TRUE(envelope.IsSettingsChanged()) << "the gain variant";
    envelope.ClearSettingsChanged();
    set.tremoloRate.SetNormalized(0.5);
    EXPECT_TRUE(envelope.IsSettingsChanged()) << "the frequency variant";
    envelope.ClearSettingsChanged();
    set.spares.parameters[6].SetNormalized(1);
    EXPECT_TRUE(envelope.IsSettingsChanged()) << "a spare parameter";
}

TEST(YADSRParameterTests, SyncCommitsThePendingSettings) {
    Envelope envelope;
    YEnvelopeParameterSet set;
    set.SetEnvelope(&envelope);
    // The test fills the pending slot itself. After the checked setter active slot 1 is still 0;
    // SyncCurrentValue is what brings the 0.25 across.
    envelope.pending.numbers[1] = 0.25;
    set.attack.SetNormalizedChecked(0.25);
    EXPECT_EQ(envelope.active.numbers[1], 0) << "nothing before the sync";
    set.attack.SyncCurrentValue();
    EXPECT_DOUBLE_EQ(set.attack.GetCurrentValue(), 0.25);
    EXPECT_EQ(envelope.active.numbers[1], 0.25);

    envelope.pending.numbers[13] = 3;
    set.tremoloRate.SyncCurrentValue();
    EXPECT_EQ(envelope.active.numbers[13], 3);
    // This covers the whole test: neither SetNormalizedChecked nor the two syncs raised the mark,
    // unlike SetNormalized.
    EXPECT_FALSE(envelope.IsSettingsChanged()) << "a sync alone does not mark";
}

TEST(YADSRParameterTests, ConstructionGivesTheRangesValuesAndSteps) {
    YEnvelopeParameterSet set;
    struct Case {
        const char* row;
        // A reference, so the rows look at the parameters inside the set rather than at copies.
        YRangedParameter& parameter;
        double value;
    };
    for (const Case& c :
         {Case{"Delay", set.delay, 0}, Case{"Attack", set.attack, 0}, Case{"Hold", set.hold, 0},
          Case{"Decay", set.decay, 0}, Case{"Release", set.release, 0},
          Case{"TremoloFadeIn", set.tremoloFadeIn, 0}, Case{"Sustain", set.sustain, 1},
          Case{"HoldLevel", set.holdLevel, 1}, Case{"Smoothing", set.smoothing, 0},
          Case{"Tremolo", set.tremolo, 0}, Case{"AttackShape", set.attackShape, 0},
          Case{"DecayShape", set.decayShape, 0}, Case{"ReleaseShape", set.releaseShape, 0},
          Case{"Reserved 6", set.spares.parameters[0], 0},
          Case{"Reserved 20", set.spares.parameters[6], 0}}) {
        const YValue& member = c.parameter.Member();
        EXPECT_EQ(member.GetMin(), 0) << c.row;
        EXPECT_EQ(member.GetMax(), 1) << c.row;
        EXPECT_EQ(member.GetValue(), c.value) << c.row;
        EXPECT_EQ(member.GetDefault(), c.value) << c.row;
        // The range is 1 wide, so the steps equal the plain factors 0.00025 and 0.0025.
        EXPECT_EQ(member.GetInc(), 0.00025) << c.row;
        EXPECT_EQ(member.GetMaxInc(), 0.0025) << c.row;
        EXPECT_EQ(member.GetId(), "value") << c.row;
    }
    const YValue& rate = set.tremoloRate.Member();
    // The rate is held as a base-10 logarithm. Its range is log10(20000) - log10(20) = 3 wide,
    // which makes the steps 3 * 0.00025 = 0.00075 and 3 * 0.0025 = 0.0075.
    EXPECT_DOUBLE_EQ(rate.GetMin(), std::log10(20.0));
    EXPECT_DOUBLE_EQ(rate.GetMax(), std::log10(20000.0));
    EXPECT_DOUBLE_EQ(rate.GetValue(), std::log10(440.0));
    EXPECT_DOUBLE_EQ(rate.GetDefault(), std::log10(440.0));
    EXPECT_EQ(rate.GetInc(), 0.00075);
    EXPECT_EQ(rate.GetMaxInc(), 0.0075);
    EXPECT_EQ(set.GetFlags(), YEnvelopeParameterSet::kFullEnvelope);
}

TEST(YADSRParameterTests, DefaultTextsAreInTheUnitsOfTheVariants) {
    YEnvelopeParameterSet set;
    // A gain of 1 is 20 * log10(1) = 0 dB. The rate's stored logarithm is turned back into 440
    // before it is shown.
    EXPECT_EQ(set.sustain.GetText(), FormatDecibels(1.0));
    EXPECT_EQ(set.sustain.GetText(), "0.00 dB");
    EXPECT_EQ(set.tremoloRate.GetText(), "440.0 Hz");
}

TEST(YADSRParameterTests, PresetLoadNeverFailsAndSaveStoresOnlyAfterSuccess) {
    Envelope envelope;
    YXMLItem item("Preset");
    EXPECT_TRUE(envelope.LoadPreset(item));
    EXPECT_EQ(envelope.reads, 1);
    EXPECT_EQ(envelope.lastItem, &item);

    EXPECT_TRUE(envelope.SavePreset(item));
    EXPECT_EQ(envelope.writes, 1);
    // A failed client save must skip StoreSettings, so writes stays at the 1 left by the
    // successful save.
    envelope.saveSucceeds = false;
    EXPECT_FALSE(envelope.SavePreset(item));
    EXPECT_EQ(envelope.writes, 1);
}

} // namespace YADSRParameterTestsDetail
