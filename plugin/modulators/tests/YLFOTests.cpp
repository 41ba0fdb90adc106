/*
 * Checks the modulators of a plug-in running on a test host: default values and ranges, what the
 * host table lists and in which order, version tags, change flags, and saving and loading through
 * XML. A test builds a plug-in, starts it on a YTestHostAdapter and only then reaches into the
 * modulator's settings, because modulator 0 is fetched without a null check. Much of the envelope
 * testing turns on two layers of values: the stored settings and the ones in effect. Some calls
 * move a value in one layer only, and the tests pin down which calls carry it across. Tables of
 * cases bind live parameters by reference, so a check sees the state left by the steps before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "io/xml/YXMLItem.h"
#include "plugin/core/YHostParameterTable.h"
#include "plugin/midi/YParameterLink.h"
#include "plugin/modulators/YFollowerDetector.h"
#include "plugin/modulators/YHostSync.h"
#include "plugin/modulators/YModulatorPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace YLFOTestsDetail {

// The smallest plug-in with a modulator. The ability decides what the modulator offers: the tests
// expect 0 to leave out the follower and side-chain rows and to make the envelope listen to MIDI,
// while 2 gives it the audio source. The options have to be in place before the host starts the
// plug-in; one test raises modulatorCount from 1 to 3 between construction and start and gets
// three modulators.
struct Plugin : YModulatorPlugin {
    explicit Plugin(int32_t ability) {
        options.defaultChannelCount = 2;
        options.modulatorCount = 1;
        SetModulatorAudioAbility(ability);
    }
    YLFO& Lfo() { return *GetModulator(0); }
};

// Looks a parameter up by its full path in the table, such as "Modulators - Mod 1 - Length", and
// returns the index the entry carries. A missing name gives -1, so a result below 0 is how the
// tests state that a parameter is not listed.
int32_t Row(const YHostParameterTable& table, const char* name) {
    for (const auto& entry : table.GetEntries())
        if (entry->idName.ToUtf8() == name) return entry->index;
    return -1;
}

// A started plug-in (audio ability 2) with its first modulator's envelope and
// the envelope's parameter set.
struct StartedEnvelope {
    StartedEnvelope()
        : plugin(StartOn(host)), adsr(plugin.Lfo().GetSettings().envelope.envelope),
          set(plugin.Lfo().GetSettings().envelope.envelopeParameters) {}
    // Static because it runs inside the initialiser list, before the object is complete. It
    // returns a value, and Google Test's ASSERT macros need a void function, so a failed start is
    // reported with EXPECT.
    static Plugin& StartOn(YTestHostAdapter& host) {
        Plugin& plugin = *new Plugin(2);
        EXPECT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
        return plugin;
    }
    // Members are initialised in the order they are declared here, whatever the initialiser list
    // says. The host must come first because StartOn uses it, and the plug-in must precede the two
    // references, which point into its first modulator.
    YTestHostAdapter host;
    Plugin& plugin;
    YADSR& adsr;
    YEnvelopeParameterSet& set;
};

} // namespace YLFOTestsDetail

TEST(YLFOTests, ANewModulatorHasTheDefinitionValues) {
    using namespace YLFOTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin(2);
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YLFO& lfo = plugin.Lfo();
    struct Case {
        const char* what;
        // A reference to the base type lets one table hold parameters from different groups and
        // read them live, without copying them.
        const YRangedParameter& parameter;
        double value, min, max;
    };
    const Case cases[] = {
        {"Frequency", lfo.GetSettings().oscillator.frequency, 1.0, 0.001, 100},
        {"follower Release", lfo.GetSettings().follower.release, 0.1, 0, 10},
        {"Detector Release", lfo.GetSettings().envelope.detectorRelease, 0.01, 0, 10},
        {"Level min", lfo.GetSettings().follower.levelMin, -50, -120, 0},
        {"Bandpass Q", lfo.GetSettings().follower.bandpassQ, 0.7071067811865476, 0.05, 10},
        {"Threshold on", lfo.GetSettings().envelope.thresholdOn, -40, -80, 0},
        {"random Speed", lfo.GetSettings().random.speed, 0, -10, 10},
        {"Smoothness", lfo.GetSettings().random.smoothness, 1, 0, 1},
        {"Max recognized frequency", lfo.GetSettings().pitch.maxRecognizedFrequency, 3, 1.3010299956639813,
         4.301029995663981},
        {"envelope Attack", lfo.GetSettings().envelope.envelopeParameters.attack, 0.02, 0, 10},
        {"envelope Decay", lfo.GetSettings().envelope.envelopeParameters.decay, 0.01, 0, 10},
        {"envelope Release", lfo.GetSettings().envelope.envelopeParameters.release, 0.2, 0, 10},
        {"envelope Sustain", lfo.GetSettings().envelope.envelopeParameters.sustain, 1.0, 0, 1},
        {"Hold level", lfo.GetSettings().envelope.envelopeParameters.holdLevel, 1.0, 0, 1},
        {"Attack shape", lfo.GetSettings().envelope.envelopeParameters.attackShape, 0, -1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.parameter.GetValue(), c.value) << c.what;
        EXPECT_DOUBLE_EQ(c.parameter.Member().GetMin(), c.min) << c.what;
        EXPECT_DOUBLE_EQ(c.parameter.Member().GetMax(), c.max) << c.what;
    }
    EXPECT_EQ(lfo.GetSettings().pitch.fftSize.GetValue(), 12);
    EXPECT_EQ(lfo.GetSettings().pitch.detectionMode.GetIndex(), 0);
    EXPECT_EQ(lfo.GetSettings().envelope.source, YLFO::kSourceAudio);
    EXPECT_EQ(lfo.GetSettings().envelope.actionOff, YLFO::kStopSingle);
    EXPECT_EQ(lfo.GetSettings().follower.followerMode, YLFO::kLogarithmic);
    EXPECT_EQ(lfo.GetSettings().phase, 1.0);
    // The envelope keeps its own stored copy of the attack time, which has to agree with the
    // default of the attack parameter checked in the table, 0.02.
    EXPECT_EQ(lfo.GetSettings().envelope.envelope.GetStored(YADSR::kAttack), 0.02);
}

// Controls show the short forms; the two "Bandpass max" texts differ only
// by the space the envelope group's lacks after "frequency.".
// Only "MIDI Envelope" sounds the envelope: only then do its template and
// the modulator's voice keep room for the audio thread's curves, whether the
// mode was chosen or loaded.
TEST(YLFOTests, OnlyTheMIDIEnvelopeModeReservesTheEnvelopeVoices) {
    using namespace YLFOTestsDetail;
    // True only when both places have room. Its negation would hold with just one of them empty,
    // which is why the loop below checks the two separately for each mode.
    auto reserved = [](YLFO& lfo) {
        return lfo.GetState().envelopeVoice.IsReserved() &&
               lfo.GetSettings().envelope.envelope.GetTemplate().IsReserved();
    };
    StartedEnvelope started;
    YLFO& lfo = started.plugin.Lfo();
    // The modes are set one after another on the same modulator, so switching between them must
    // not reserve anything either.
    for (int32_t mode : {YLFO::kNormal, YLFO::kEnvelope, YLFO::kRandom, YLFO::kPitch}) {
        lfo.SetMode(mode);
        EXPECT_FALSE(lfo.GetState().envelopeVoice.IsReserved()) << mode;
        EXPECT_FALSE(lfo.GetSettings().envelope.envelope.GetTemplate().IsReserved()) << mode;
    }
    lfo.SetMode(YLFO::kMIDIEnvelope);
    EXPECT_TRUE(reserved(lfo));

    YXMLItem saved(YString("LFO"));
    // StoreSettings serves both directions; the first member of the store chooses, kWriting here
    // and 0 for the reading store below.
    YXMLStore write{YXMLStore::kWriting, &saved};
    lfo.StoreSettings(write);
    // A second plug-in that was never switched to the mode, so a reservation found after reading
    // can only come from the load.
    StartedEnvelope other;
    YLFO& loaded = other.plugin.Lfo();
    ASSERT_FALSE(reserved(loaded));
    YXMLStore read{0, &saved};
    loaded.StoreSettings(read);
    EXPECT_EQ(loaded.GetSettings().mode, YLFO::kMIDIEnvelope);
    EXPECT_TRUE(reserved(loaded));
}

// The follower's delay keeps room for the audio thread only while it may
// move there: a link on "Delay" gives it one second at the next set-up.
TEST(YLFOTests, TheFollowerDelayReservesRoomOnlyWhenALinkMayMoveIt) {
    using namespace YLFOTestsDetail;
    StartedEnvelope started;
    YLFO& lfo = started.plugin.Lfo();
    lfo.SetMode(YLFO::kEnvelope);
    // Choosing the envelope mode is expected to have made the detector. The check is fatal because
    // the pointer is dereferenced next.
    ASSERT_TRUE(lfo.GetSettings().detection.detector);
    YFollowerDetector& unit = *lfo.GetSettings().detection.detector;
    // The plug-in was started at 48000, so one second of delay is 48000 samples. Without a link
    // the reserved length stays below that.
    EXPECT_LT(unit.GetDelay().GetReservedLength(), 48000);
    YParameterLink& link = lfo.AddLink();
    // A link stores its target as a name, the same full path the host table uses.
    // ResolveLinkTargets turns it into a parameter pointer, and this must happen before Setup,
    // where the room for the delay is decided.
    link.SetParameterName(YString::ConstructAnsi("Modulators - Mod 1 - Follower - Delay"));
    started.plugin.GetChildren().ResolveLinkTargets(lfo);
    ASSERT_EQ(link.GetTarget(), &lfo.GetSettings().follower.delay);
    lfo.Setup();
    // The reference was taken before Setup, so the test also relies on Setup keeping the same
    // detector object.
    EXPECT_GE(unit.GetDelay().GetReservedLength(), 48000);
}

TEST(YLFOTests, ControlsShowTheShortFormsOfTheDetectorParameters) {
    using namespace YLFOTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin(2);
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YLFO& lfo = plugin.Lfo();
    struct Case {
        const YParameter& parameter;
        const char* caption;
    };
    for (const Case& c :
         {Case{lfo.GetSettings().follower.bandpassMin, "Min"},
          Case{lfo.GetSettings().follower.bandpassMax, "Max"},
          Case{lfo.GetSettings().follower.bandpassQ, "Q"}, Case{lfo.GetSettings().envelope.bandpassQ, "Q"},
          Case{lfo.GetSettings().envelope.detectorAttack, "Attack"},
          Case{lfo.GetSettings().envelope.detectorRelease, "Release"},
          Case{lfo.GetSettings().envelope.detectorHold, "Detector Hold"},
          Case{lfo.GetSettings().pitch.minRecognizedFrequency, "Min recognized"},
          Case{lfo.GetSettings().pitch.maxRecognizedFrequency, "Max recognized"},
          Case{lfo.GetSettings().follower.levelMin, "Level min"}})
        EXPECT_EQ(c.parameter.GetCaption().ToUtf8(), c.caption) << c.parameter.GetName().ToUtf8();
    std::string follower = lfo.GetSettings().follower.bandpassMax.GetHelpText().ToUtf8();
    const std::string envelope = lfo.GetSettings().envelope.bandpassMax.GetHelpText().ToUtf8();
    // "frequency." is 10 characters long, so the space to remove stands at the found position plus
    // 10. The fatal check matters: npos plus 10 would wrap round to 9 and erase an unrelated
    // character.
    const size_t space = follower.find("frequency. ");
    ASSERT_NE(space, std::string::npos);
    EXPECT_EQ(follower.erase(space + 10, 1), envelope);
}

// Counterpart of the default check with ability 2, where the same field starts as kSourceAudio.
TEST(YLFOTests, WithoutAudioTheEnvelopeListensToMIDI) {
    using namespace YLFOTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin(0);
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    EXPECT_EQ(plugin.Lfo().GetSettings().envelope.source, YLFO::kSourceMIDI);
}

TEST(YLFOTests, DefiningAgainDropsLinksModeAndEdits) {
    using namespace YLFOTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin(2);
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YLFO& lfo = plugin.Lfo();
    lfo.AddLink();
    // Written straight into the field, so nothing that SetMode does besides is involved;
    // DefineParameters has to put the plain value back.
    lfo.GetSettings().mode = YLFO::kPitch;
    lfo.GetSettings().follower.levelMax.Member().SetValue(-10);
    // Unlike the other edits, this one is meant to survive DefineParameters.
    lfo.GetSettings().envelope.midiChannel = 3;
    YHostSync& sync = *lfo.GetSettings().oscillator.hostSync;
    sync.GetSyncSection().SetOn(true);
    sync.length.Member().SelectStep(2);
    sync.phase.Member().SetValue(0.9);
    sync.count.Member().SetValue(7);
    // Derives the rate from the edited values, so the 4.0 expected later has to be derived afresh
    // from the restored defaults.
    sync.UpdateSyncRate();
    lfo.DefineParameters();
    EXPECT_FALSE(sync.IsSyncOn());
    EXPECT_EQ(sync.length.GetIndex(), YHostSync::kDefaultLengthIndex);
    EXPECT_EQ(sync.phase.GetValue(), 0.25);
    EXPECT_EQ(sync.count.GetValue(), 1);
    EXPECT_EQ(sync.GetSyncRate(), 4.0) << "the rate follows the defaults";
    EXPECT_EQ(lfo.GetLinkCount(), 0);
    EXPECT_EQ(lfo.GetSettings().mode, YLFO::kNormal);
    EXPECT_EQ(lfo.GetSettings().follower.levelMax.GetValue(), 0.0);
    EXPECT_EQ(lfo.GetSettings().envelope.midiChannel, 3) << "the MIDI conditions are the constructor's";
}

// Each detector has a flag of its own, so a time edit in the follower does not make the envelope's
// detector set itself up again, and the other way round.
TEST(YLFOTests, TimeEditsMarkOnlyTheirOwnDetector) {
    using namespace YLFOTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin(2);
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YLFO& lfo = plugin.Lfo();
    lfo.GetSettings().follower.delay.SetNormalized(0.5);
    // Reads the flag and clears it in one step. The last check of the test depends on this: the
    // flag must still be false after the envelope edit, which shows that the second edit did not
    // raise it.
    EXPECT_TRUE(lfo.GetState().followerChanged.exchange(false));
    EXPECT_FALSE(lfo.GetState().detectorChanged.load());
    lfo.GetSettings().envelope.rmsLength.SetNormalized(0.5);
    EXPECT_TRUE(lfo.GetState().detectorChanged.load());
    EXPECT_FALSE(lfo.GetState().followerChanged.load());
}

TEST(YLFOTests, ParametersAreListedUnderTheirGroupsWithVersionTags) {
    using namespace YLFOTestsDetail;
    struct Case {
        int32_t ability;
        int32_t versionBase;
    };
    for (const Case& c : {Case{2, 0}, Case{2, 90000}, Case{0, 0}}) {
        YTestHostAdapter host;
        Plugin& plugin = *new Plugin(c.ability);
        plugin.GetOptions().modulatorCount = 3;
        ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
        ASSERT_EQ(plugin.GetModulatorCount(), 3);
        // GetModulator counts from 0 while the names in the table count from 1, so modulator 2 is
        // "Mod 3".
        YLFO& third = *plugin.GetModulator(2);
        third.SetVersionBase(c.versionBase);
        // Set before the rebuild and larger than the tag expected from it, to show that rebuilding
        // does not lower a tag here.
        third.GetSettings().pitch.detectionMode.SetVersion(170000);
        // The tags are given out while the list is built, so the list is emptied and rebuilt after
        // the base and the tag above were changed.
        plugin.ClearParameters();
        plugin.RebuildParameterList(false);
        YHostParameterTable& table = plugin.GetHostTable();
        const int32_t attack = Row(table, "Modulators - Mod 3 - Follower - Attack");
        const int32_t trigger = Row(table, "Modulators - Mod 3 - Envelope - Trigger");
        const int32_t decay = Row(table, "Modulators - Mod 3 - Envelope - Decay");
        const int32_t smooth = Row(table, "Modulators - Mod 3 - Randomizer - Smoothness");
        ASSERT_GE(trigger, 0) << c.ability;
        ASSERT_GE(decay, 0);
        ASSERT_GE(smooth, 0);
        // The later of the base and the parameter's own tag wins. Trigger gets 140000 with either
        // base, while the follower's Attack below gets 5 with base 0 and 90000 with base 90000.
        EXPECT_EQ(third.GetSettings().envelope.trigger.GetVersion(), std::max(c.versionBase, 140000));
        EXPECT_EQ(third.GetSettings().midiResetParameter.GetVersion(), 120000) << "the base plays no part";
        // Without audio the follower has no rows, so the remaining checks apply to the cases with
        // ability 2 alone.
        if (c.ability == 0) {
            EXPECT_LT(attack, 0) << "no follower without audio";
            EXPECT_LT(Row(table, "Modulators - Mod 3 - Side-chain"), 0);
            continue;
        }
        ASSERT_GE(attack, 0);
        EXPECT_EQ(third.GetSettings().follower.attack.GetVersion(), std::max(c.versionBase, 5));
        // A fixed tag above both bases in use, so it reads the same in either case.
        EXPECT_EQ(third.GetSettings().follower.delay.GetVersion(), 100300);
        EXPECT_EQ(third.GetSettings().pitch.detectionMode.GetVersion(), 170000) << "a larger tag stays";
        for (const auto& entry : table.GetEntries()) {
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test that skips rows outside the modulators.
            if (entry->idName.ToUtf8().rfind("Modulators", 0) != 0) continue;
            EXPECT_FALSE(entry->parameter->GetOptions() & YParameterFlags::kAutomatable)
                << entry->idName.ToUtf8();
        }
    }
}

TEST(YLFOTests, HostSynchronisationIsListedAfterFrequencyWithItsVersionTags) {
    using namespace YLFOTestsDetail;
    // The bases lie below, between and above the tags in the table. Synchronization, for example,
    // gets 110000 for 0 and 90000 but 120000 for the last base.
    for (int32_t base : {0, 90000, 120000}) {
        YTestHostAdapter host;
        Plugin& plugin = *new Plugin(1);
        ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
        YLFO& lfo = plugin.Lfo();
        ASSERT_TRUE(lfo.GetSettings().oscillator.hostSync) << "made with the modulator";
        YHostSync& sync = *lfo.GetSettings().oscillator.hostSync;
        EXPECT_TRUE(sync.HasCount());
        lfo.SetVersionBase(base);
        // Larger than every tag expected below. For Count the rebuild must overwrite it, with
        // 100200 for the first two bases and 120000 for the third, whereas the pitch detection
        // mode in the test above keeps its larger tag.
        sync.count.SetVersion(300000);
        plugin.ClearParameters();
        plugin.RebuildParameterList(false);
        const YHostParameterTable& table = plugin.GetHostTable();
        // This local type hides the lookup function of the same name, hence the qualified calls
        // further down.
        struct Row {
            const char* name;
            const YParameter& parameter;
            int32_t version;
        };
        const Row rows[] = {
            {"Modulators - Mod 1 - Frequency", lfo.GetSettings().oscillator.frequency, base},
            {"Modulators - Mod 1 - Synchronization", sync.GetSyncSection(), std::max(base, 110000)},
            {"Modulators - Mod 1 - Length", sync.length, std::max(base, 75)},
            {"Modulators - Mod 1 - Type", sync.type, std::max(base, 75)},
            {"Modulators - Mod 1 - Phase", sync.phase, std::max(base, 75)},
            // Forced: the larger tag it had is replaced.
            {"Modulators - Mod 1 - Count", sync.count, std::max(base, 100200)},
            {"Modulators - Mod 1 - MIDI reset parameter", lfo.GetSettings().midiResetParameter, 120000},
        };
        // Starting at -1 makes a missing first row fail too, since the lookup then returns -1,
        // which is not greater. The rows must come in this order, but other rows may stand between
        // them.
        int32_t previous = -1;
        for (const Row& r : rows) {
            const int32_t row = YLFOTestsDetail::Row(table, r.name);
            EXPECT_GT(row, previous) << r.name << " base " << base;
            previous = row;
            EXPECT_EQ(r.parameter.GetVersion(), r.version) << r.name << " base " << base;
        }
        EXPECT_LT(YLFOTestsDetail::Row(table, "Modulators - Mod 1 - Modify"), 0) << "Modify is not listed";
    }
}

TEST(YLFOTests, AnEnvelopeParameterChangePutsTheStoredSettingsInEffect) {
    using namespace YLFOTestsDetail;
    StartedEnvelope started;
    YADSR& adsr = started.adsr;
    YEnvelopeParameterSet& set = started.set;
    struct Case {
        YParameter& parameter;
        int32_t setting;
        double value;
    };
    // Each value differs from the parameter's default (0.01, 1.0 and about 0.778), otherwise the
    // "stored only" check could not tell the two layers apart.
    for (const Case& c : {Case{set.decay, YADSR::kDecay, 1.5}, Case{set.sustain, YADSR::kSustain, 0.25},
                          Case{set.tremoloRate, YADSR::kTremoloRate, 1.0}}) {
        // Writes the stored layer directly and skips the commit, so the value in effect stays
        // behind until the parameter's change is fired.
        adsr.pending.numbers[c.setting] = c.value;
        // Cleared for each case, so the flag seen at the end was raised by this parameter and not
        // by an earlier one.
        adsr.ClearSettingsChanged();
        EXPECT_NE(adsr.GetInEffect(c.setting), c.value) << "stored only";
        // The value moved behind the parameter; re-applying it fires its change.
        c.parameter.SetState(false, true, false);
        EXPECT_EQ(adsr.GetInEffect(c.setting), c.value) << c.setting;
        EXPECT_TRUE(adsr.IsSettingsChanged()) << c.setting;
    }
}

TEST(YLFOTests, EnvelopeParametersEditTheEnvelopeSettingsWithTheirNamesRangesAndDefaults) {
    using namespace YLFOTestsDetail;
    StartedEnvelope started;
    YADSR& adsr = started.adsr;
    YEnvelopeParameterSet& set = started.set;
    struct Case {
        YRangedParameter& parameter;
        int32_t setting;
        const char* name;
        const char* shortName;
        double min, max, byDefault;
    };
    // Ties each parameter to the envelope setting it drives. A row with the wrong setting index
    // would fail below, where the value in effect is read through that index.
    const Case cases[] = {
        {set.delay, YADSR::kDelay, "Delay", "Delay", 0, 10, 0},
        {set.attack, YADSR::kAttack, "Attack", "Attack", 0, 10, 0.02},
        {set.hold, YADSR::kHold, "Hold", "Hold", 0, 10, 0},
        {set.decay, YADSR::kDecay, "Decay", "Decay", 0, 10, 0.01},
        {set.release, YADSR::kRelease, "Release", "Release", 0, 10, 0.2},
        {set.tremoloFadeIn, YADSR::kTremoloFadeIn, "Tremolo fade-in", "TremoloFadeIn", 0, 10, 0},
        {set.sustain, YADSR::kSustain, "Sustain", "Sustain", 0, 1, 1.0},
        {set.smoothing, YADSR::kSmoothing, "Smoothing", "Smoothing", 0, 1, 0},
        {set.holdLevel, YADSR::kHoldLevel, "Hold level", "HoldLevel", 0, 1, 1.0},
        {set.tremolo, YADSR::kTremolo, "Tremolo", "Tremolo", 0, 1, 0},
        {set.attackShape, YADSR::kAttackShape, "Attack shape", "AttackShape", -1, 1, 0},
        {set.decayShape, YADSR::kDecayShape, "Decay shape", "DecayShape", -1, 1, 0},
        {set.releaseShape, YADSR::kReleaseShape, "Release shape", "ReleaseShape", -1, 1, 0},
        {set.tremoloRate, YADSR::kTremoloRate, "Tremolo rate", "TremoloRate", -2, 2, 0.7781512503836436},
    };
    for (const Case& c : cases) {
        YRangedParameter& p = c.parameter;
        EXPECT_EQ(p.GetName(), c.name);
        EXPECT_EQ(p.GetShortName(), c.shortName) << c.name;
        EXPECT_DOUBLE_EQ(p.Member().GetMin(), c.min) << c.name;
        EXPECT_DOUBLE_EQ(p.Member().GetMax(), c.max) << c.name;
        EXPECT_NEAR(p.Member().GetDefault(), c.byDefault, 1e-12) << c.name;
        EXPECT_NEAR(p.GetValue(), c.byDefault, 1e-12) << c.name;
        EXPECT_TRUE(p.GetHelpText().IsEmpty()) << c.name;

        // A ramp set (host ramp, link, modulation) reaches the setting in
        // effect and marks the envelope; the stored setting stays.
        const double stored = adsr.GetStored(c.setting);
        adsr.ClearSettingsChanged();
        p.SetNormalized(0.75);
        // The normalized position goes through the parameter's own curve before it is spread over
        // the range. If the curve gave 0.5, a range of 0 to 10 would yield 5 and the tremolo
        // rate's -2 to 2 would yield 0.
        const double expected = c.min + (c.max - c.min) * p.Member().ShapeFromNormalized(0.75);
        EXPECT_NEAR(adsr.GetInEffect(c.setting), expected, 1e-9) << c.name;
        EXPECT_NEAR(p.GetCurrentValue(), expected, 1e-9) << c.name;
        EXPECT_EQ(adsr.GetStored(c.setting), stored) << c.name;
        EXPECT_TRUE(adsr.IsSettingsChanged()) << c.name;
    }
    // "Tremolo rate" spans 0.01 Hz to 100 Hz.
    EXPECT_NEAR(std::pow(10.0, set.tremoloRate.Member().GetMin()), 0.01, 1e-12);
    // The parameter holds an exponent of ten, so its default of about 0.778 means about 6 Hz. The
    // tolerance is wider than for the minimum because rounding errors grow with the size of the
    // result.
    EXPECT_NEAR(std::pow(10.0, set.tremoloRate.Member().GetMax()), 100, 1e-9);
}

namespace YLFOTestsDetail {

// Counts the automation records a parameter sends to the host and ignores records of other kinds.
// One instance per parameter keeps the counts apart.
struct EditCounter : YEventReceiver {
    int32_t edits = 0;
    void OnEdit(YParameterHostRecord* record) {
        if (record->kind == YParameterHostRecord::kAutomate) ++edits;
    }
};

} // namespace YLFOTestsDetail

TEST(YLFOTests, LoadingTheEnvelopeRefreshesItsParameters) {
    using namespace YLFOTestsDetail;
    StartedEnvelope started;
    YADSR& adsr = started.adsr;
    YEnvelopeParameterSet& set = started.set;
    adsr.pending.numbers[YADSR::kAttack] = 1.5;
    adsr.pending.numbers[YADSR::kSustain] = 0.25;
    YXMLItem item;
    YXMLStore write{YXMLStore::kWriting, &item};
    // Writes the stored settings: 1.5 and 0.25 have not been committed at this point, yet the load
    // below brings them back.
    adsr.Store(write);
    adsr.pending.numbers[YADSR::kAttack] = 0.02;
    adsr.pending.numbers[YADSR::kSustain] = 1.0;
    // Puts the defaults back in both layers, so the values found after the load can only come from
    // the saved item.
    adsr.CommitPendingSettings();

    EditCounter attackEdits, sustainEdits;
    // Connected after the commit, so the counters see nothing but what the load causes.
    set.attack.host.ConnectHandler(&attackEdits, &EditCounter::OnEdit);
    set.sustain.host.ConnectHandler(&sustainEdits, &EditCounter::OnEdit);
    YXMLStore read{0, &item};
    adsr.Store(read);
    // Exactly one edit each: the host has to hear of the new value, and hear of it once.
    EXPECT_EQ(attackEdits.edits, 1);
    EXPECT_EQ(sustainEdits.edits, 1);
    EXPECT_DOUBLE_EQ(set.attack.GetValue(), 1.5);
    EXPECT_DOUBLE_EQ(set.sustain.GetValue(), 0.25);
    // The load must reach every view of the value: the parameter's own, its current one and the
    // envelope's setting in effect, with no separate commit by the caller.
    EXPECT_DOUBLE_EQ(set.attack.GetCurrentValue(), 1.5);
    EXPECT_DOUBLE_EQ(adsr.GetInEffect(YADSR::kAttack), 1.5);
}
