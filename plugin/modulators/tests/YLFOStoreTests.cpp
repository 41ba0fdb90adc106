/*
 * Saves modulators to XML trees and loads them into other plug-ins, checking what comes back.
 * Configure fills a modulator with settings that differ from the defaults, Write and Read pass the
 * plug-in's state through its store, and ModulatorElement finds a modulator's part of the tree.
 * The tests compare round trips in text and binary form, damage single values, remove elements and
 * count the parameters that a load creates. Source and target are separate plug-ins with hosts of
 * their own, so a value found in the target must have come from the state or from the reset that a
 * load does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/YHashedString.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "plugin/midi/YParameterLink.h"
#include "plugin/modulators/YFollowerDetector.h"
#include "plugin/modulators/YHostSync.h"
#include "plugin/modulators/YModulatorPlugin.h"
#include "plugin/modulators/YModulatorShape.h"
#include "testing/YTestHostAdapter.h"

namespace YLFOStoreTestsDetail {

struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
    }
};

// Two modulators are needed: the first is configured and saved, the second has no links and shows
// what happens to a modulator that is missing from the state.
struct Plugin : YModulatorPlugin {
    Plugin() {
        options.defaultChannelCount = 2;
        options.modulatorCount = 2;
        AllowModulatorFeedbackChannels(true);
    }
    YLFO& Lfo(int32_t index) { return *GetModulator(index); }
    Real alpha{this, "Alpha"};
};

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

// "nan" and "inf" become real attributes (a text that is no number reads 0).
void SetText(YXMLItem& item, const char* key, const char* text) {
    YVariant value;
    // Compared as std::string, because == on two char pointers would compare addresses and not the
    // text.
    if (std::string(text) == "nan")
        value.SetDouble(std::nan(""));
    else if (std::string(text) == "inf")
        value.SetDouble(INFINITY);
    else
        value.SetText(Text(text));
    item.SetAttribute(YHashedString(key), value);
}

// Follower settings, a custom attack curve and side-chain filter switches
// of the detection unit that differ from the defaults.
void SetAdvanced(YLFO& lfo) {
    // Configure calls this in every mode, also in those that make no detector of their own, so one
    // is created here if it is missing. An existing one is kept and only changed.
    if (!lfo.GetSettings().detection.detector)
        lfo.GetSettings().detection.detector.Reset(new YFollowerDetector(nullptr));
    YXMLItem advanced(Text("Advanced"));
    SetText(advanced, "ReleaseMin", "0.05");
    SetText(advanced, "TrueRMS", "0");
    SetText(advanced, "AttackMode", YFollowerSettings::ShapeKeyword(YFollowerSettings::kCustom));
    SetText(advanced, "DynamicsPsychoAcousticPrefiltering", "1");
    SetText(advanced, "SideChainGain", "2");
    // The flags 0 mean reading, so the settings pass through the same loading code as a saved
    // state. Keys that are not listed here get what that code gives to a missing key.
    YXMLStore read{0, &advanced};
    lfo.GetSettings().detection.detector->StoreAdvanced(read,
                                                        lfo.GetSettings().detection.detector->GetSettings());
    YEnvelope& curve = lfo.GetSettings().detection.detector->GetFollower().GetAttackShapeCurve();
    // The points already in the curve go first, which leaves exactly three. Tests use that count
    // to tell this curve from the default one, and the height 3 of the second point to check its
    // content.
    curve.RemoveAllPoints();
    curve.AddPoint(0, 0.5);
    curve.AddPoint(0.4, 3);
    curve.AddPoint(1, 1.5);
}

// Links modulator 0 to Alpha and gives every group of mode settings that
// differ from the defaults.
void Configure(YLFO& lfo, int32_t mode) {
    // Adds a link on each call and does not look for an existing one, so a caller that configures
    // the same modulator again has to clear its links first.
    YParameterLink& link = lfo.AddLink();
    link.SetParameterName(Text("Alpha"));
    // A modulator without an enabled link is left out of the saved state, so the tests would find
    // no element to look at if this were off.
    link.SetEnabled(true);
    link.savedTargetValue = 0.3;
    lfo.GetSettings().enabledParameter.SetOn(true);
    lfo.GetSettings().mode = mode;
    lfo.GetSettings().oscillator.frequency.Member().SetValue(250);
    lfo.GetSettings().restoreWhenDisabled = true;
    lfo.GetSettings().oscillator.phaseSyncGroup = 2;
    lfo.GetSettings().sideChain.SetOn(true);
    lfo.midiResetEnabled = true;
    lfo.channel = 4;
    lfo.GetSettings().feedbackChannel = 3;
    // The groups from here on are filled whatever the mode is. A save keeps only some of them,
    // depending on the mode, and the round trip relies on that: a group that was not saved has to
    // come back at its defaults and not at these values.
    lfo.GetSettings().follower.attack.Member().SetValue(0.5);
    lfo.GetSettings().follower.followerMode = YLFO::kDirect;
    lfo.GetSettings().follower.releaseTimeMode = YLFO::kOpto;
    lfo.GetSettings().follower.bandpassMin.Member().SetValue(200);
    lfo.GetSettings().follower.project = false;
    lfo.GetSettings().detection.transientMode = YLFO::kBasicAttackOnly;
    lfo.GetSettings().detection.pitchModulation.Member().SetValue(0.4);
    lfo.GetSettings().envelope.actionOn = YLFO::kStartForced;
    lfo.GetSettings().envelope.actionOff = YLFO::kIgnore;
    lfo.GetSettings().envelope.midiChannel = 7;
    lfo.GetSettings().envelope.midiNoteMax = 90;
    lfo.GetSettings().envelope.trigger.SetOn(true);
    lfo.GetSettings().envelope.thresholdOn.Member().SetValue(-20);
    lfo.GetSettings().envelope.bandpassMax.Member().SetValue(5000);
    lfo.GetSettings().envelope.envelope.SetValue(YADSR::kDecay, 1.5);
    lfo.GetSettings().random.randomMode = YLFO::kChangeOnMIDINote;
    lfo.GetSettings().random.speed.Member().SetValue(-3);
    lfo.GetSettings().random.trueRandom = true;
    lfo.GetSettings().pitch.fftSize.Member().SetValue(9);
    lfo.GetSettings().pitch.shiftSemitones.Member().SetValue(-5);
    lfo.GetSettings().pitch.detectionMode.Member().SelectStep(2);
    lfo.GetSettings().pitch.autoTuneEnable = true;
    // The sync group belongs to the oscillator and is expected back in every mode, unlike the
    // follower, random and pitch settings.
    YHostSync& sync = *lfo.GetSettings().oscillator.hostSync;
    sync.GetSyncSection().SetOn(true);
    sync.length.Member().SelectStep(3);
    sync.type.Member().SelectStep(2);
    sync.phase.Member().SetValue(0.6);
    sync.count.Member().SetValue(5);
    SetAdvanced(lfo);
}

void Write(Plugin& plugin, YXMLItem& root) {
    YXMLStore store{YXMLStore::kWriting, &root};
    // StoreLock is used for saving and for loading; the kWriting flag alone makes this call a
    // save.
    ASSERT_TRUE(plugin.GetStateStore().StoreLock(store));
}

void Read(Plugin& plugin, YXMLItem& root) {
    YXMLStore store{0, &root};
    YString error;
    // The error text is printed with a failed assertion, so a refused load says why it was
    // refused.
    ASSERT_TRUE(plugin.GetStateStore().StoreLock(store, &error)) << error.ToUtf8();
}

// Follows the path LFOs, then LFO0 or LFO1, and returns null if either level is missing.
// HasSubItem also selects the item it finds, and GetSubItem returns that selection, so each pair
// has to stay in this order. The result points into the tree of root and is valid only as long as
// that tree is.
YXMLItem* ModulatorElement(YXMLItem& root, int32_t index) {
    if (!root.HasSubItem(Text("LFOs"))) return nullptr;
    YXMLItem& list = root.GetSubItem();
    YString name("LFO");
    name.Append(YString::FromInteger(index));
    return list.HasSubItem(name) ? &list.GetSubItem() : nullptr;
}

} // namespace YLFOStoreTestsDetail

TEST(YLFOStoreTests, EveryModeRoundTripsThroughXMLAndYBX) {
    using namespace YLFOStoreTestsDetail;
    for (int32_t mode : {YLFO::kNormal, YLFO::kEnvelope, YLFO::kMIDIEnvelope, YLFO::kRandom, YLFO::kPitch}) {
        YTestHostAdapter host;
        Plugin& source = *new Plugin;
        ASSERT_TRUE(host.Start(&source, 48000, 2, 2, 256));
        Configure(source.Lfo(0), mode);
        // As a load does, a table rebuild lets the shape's parameters go
        // while no link targets them (the generator saves Assignable off).
        source.UpdateParameterTable();
        YXMLItem written(Text("Plugin"));
        Write(source, written);
        ASSERT_NE(ModulatorElement(written, 0), nullptr) << mode;
        // Modulator 1 has no link at all, so its settings have no one to act on and no element is
        // written.
        EXPECT_EQ(ModulatorElement(written, 1), nullptr) << "a modulator without enabled links is left out";

        // The same tree goes through both formats: the binary one through Save and the text
        // through WriteXMLText. Load is called alike for both and has to recognise the format from
        // the stream.
        for (bool ybx : {false, true}) {
            YMemoryStream stream;
            if (ybx)
                YXMLDocument::Save(written, stream, false);
            else
                YXMLDocument::WriteXMLText(written, stream, false, false);
            // Writing leaves the stream at its end, so it has to be rewound before the load can
            // read anything.
            stream.Seek(0, 0);
            YXMLItem loaded;
            YXMLDocument::Load(loaded, stream);

            YTestHostAdapter other;
            Plugin& target = *new Plugin;
            ASSERT_TRUE(other.Start(&target, 48000, 2, 2, 256));
            // Gives the second modulator a mode that differs from the default, so that its reset
            // can be seen. Without this line the check for kNormal below would pass even if the
            // load left the modulator alone.
            target.Lfo(1).GetSettings().mode = YLFO::kPitch;
            Read(target, loaded);
            YLFO& back = target.Lfo(0);
            EXPECT_EQ(back.GetSettings().mode, mode) << ybx;
            EXPECT_EQ(target.Lfo(1).GetSettings().mode, YLFO::kNormal) << "reset: no element";
            EXPECT_TRUE(back.IsSwitchedOn());
            EXPECT_EQ(back.GetSettings().oscillator.frequency.GetValue(), 250.0);
            EXPECT_EQ(back.GetSettings().oscillator.phaseSyncGroup, 2);
            EXPECT_EQ(back.channel, 4);
            ASSERT_EQ(back.GetLinkCount(), 1);
            EXPECT_EQ(back.GetParameterLink(0)->savedTargetValue, 0.3);
            // The link has to point to the parameter of the new plug-in. The state holds only the
            // name, and the load resolves it again there.
            EXPECT_EQ(back.GetParameterLink(0)->GetTarget(), &target.alpha);
            // The detection settings are shared by the envelope and the MIDI envelope mode. The
            // follower settings return only in the first of these and the note settings only in
            // the second; the checks below expect defaults elsewhere.
            const bool envelopeModes = mode == YLFO::kEnvelope || mode == YLFO::kMIDIEnvelope;
            EXPECT_EQ(back.GetSettings().follower.followerMode,
                      mode == YLFO::kEnvelope ? YLFO::kDirect : YLFO::kLinear)
                << mode;
            // Stored as log10 of Hz in the text of a real.
            EXPECT_NEAR(back.GetSettings().follower.bandpassMin.GetValue(),
                        mode == YLFO::kEnvelope ? 200 : 20, 1e-6)
                << mode;
            EXPECT_EQ(back.GetSettings().detection.transientMode,
                      envelopeModes ? YLFO::kBasicAttackOnly : YLFO::kEnhanced)
                << mode;
            EXPECT_EQ(back.GetSettings().envelope.actionOn,
                      mode == YLFO::kMIDIEnvelope ? YLFO::kStartForced : YLFO::kStartSingle);
            EXPECT_NEAR(back.GetSettings().envelope.bandpassMax.GetValue(),
                        mode == YLFO::kMIDIEnvelope ? 5000 : 20000, 1e-6);
            EXPECT_EQ(back.GetSettings().random.randomMode,
                      mode == YLFO::kRandom ? YLFO::kChangeOnMIDINote : YLFO::kSmooth);
            EXPECT_EQ(back.GetSettings().pitch.shiftSemitones.GetValue(), mode == YLFO::kPitch ? -5 : 0)
                << mode;
            EXPECT_EQ(back.GetSettings().pitch.detectionMode.GetIndex(), mode == YLFO::kPitch ? 2 : 0)
                << mode;
            const YHostSync& sync = *back.GetSettings().oscillator.hostSync;
            EXPECT_TRUE(sync.IsSyncOn()) << mode;
            EXPECT_EQ(sync.length.GetIndex(), 3);
            EXPECT_EQ(sync.type.GetIndex(), 2);
            EXPECT_EQ(sync.phase.GetValue(), 0.6);
            EXPECT_EQ(sync.count.GetValue(), 5);
            // Modes other than the two envelope modes save no advanced settings, and a fresh
            // target need not have a detector in them, so it is not looked at there.
            if (envelopeModes) {
                ASSERT_TRUE(back.GetSettings().detection.detector);
                const YFollowerSettings& advanced = back.GetSettings().detection.detector->GetSettings();
                EXPECT_EQ(advanced.ReleaseMin, 0.05) << mode;
                EXPECT_FALSE(advanced.TrueRMS);
                EXPECT_EQ(advanced.AttackMode, YFollowerSettings::kCustom);
                EXPECT_TRUE(back.GetSettings().detection.detector->psychoAcousticPrefiltering);
                EXPECT_EQ(back.GetSettings().detection.detector->sideChainGain, 2.0);
                YEnvelope& curve = back.GetSettings().detection.detector->GetFollower().GetAttackShapeCurve();
                // Checked before GetPoint(1) is read, since a curve that was not loaded might not
                // have that point.
                ASSERT_EQ(curve.GetPointCount(), 3);
                EXPECT_EQ(curve.GetPoint(1).y, 3.0);
            }

            // The modulator's own state saves as it was loaded; the value of
            // its link's target moves with the modulator's phase.
            YXMLItem again(Text("Plugin"));
            Write(target, again);
            ASSERT_NE(ModulatorElement(again, 0), nullptr);
            EXPECT_EQ(ModulatorElement(again, 0)->Compare(*ModulatorElement(written, 0)), 0)
                << "mode " << mode << " ybx " << ybx;
        }
    }
}

// A load keeps meter settings even where nothing here reads them, so saving again does not lose
// them. The meters lie in "Envelope" for the follower mode and in "AudioEnvelope" for the MIDI
// envelope mode, and both places are tested.
TEST(YLFOStoreTests, TheFollowerAndEnvelopeMetersKeepTheirSettingsThroughALoadAndASave) {
    using namespace YLFOStoreTestsDetail;
    struct Case {
        int32_t mode;
        const char* holder;
    };
    for (const Case& c : {Case{YLFO::kEnvelope, "Envelope"}, Case{YLFO::kMIDIEnvelope, "AudioEnvelope"}}) {
        YTestHostAdapter host;
        Plugin& source = *new Plugin;
        ASSERT_TRUE(host.Start(&source, 48000, 2, 2, 256));
        Configure(source.Lfo(0), c.mode);
        YXMLItem written(Text("Plugin"));
        Write(source, written);
        YXMLItem* holder = ModulatorElement(written, 0)->FindSubItem(Text(c.holder));
        ASSERT_NE(holder, nullptr) << c.holder;
        YXMLItem* meters = holder->FindSubItem(Text("Meters2"));
        ASSERT_NE(meters, nullptr) << "always written: " << c.holder;
        // Settings of a meter display that this build does not show.
        YVariant value;
        value.SetDouble(0.02);
        meters->SetAttribute(YHashedString("SecondsPerPixel"), value);
        // One value sits on the element itself and one in an element inside it, so the comparison
        // shows that the whole subtree is kept and not just its attributes.
        meters->AddSubItem(Text("GraphM")).SetAttribute(YHashedString("Zoom"), value);

        YTestHostAdapter other;
        Plugin& target = *new Plugin;
        ASSERT_TRUE(other.Start(&target, 48000, 2, 2, 256));
        Read(target, written);
        YXMLItem again(Text("Plugin"));
        Write(target, again);
        YXMLItem* back =
            ModulatorElement(again, 0)->FindSubItem(Text(c.holder))->FindSubItem(Text("Meters2"));
        ASSERT_NE(back, nullptr) << c.holder;
        // The tree is compared with the edited one that was loaded, so the two added values have
        // to be there after the second save.
        EXPECT_EQ(back->Compare(*meters), 0) << c.holder;
    }
}

// Each case saves a valid state, damages one value and loads it into a fresh plug-in. The load has
// to succeed and correct the value, not refuse the state.
TEST(YLFOStoreTests, LoadedValuesAreBounded) {
    using namespace YLFOStoreTestsDetail;
    YTestHostAdapter host;
    Plugin& source = *new Plugin;
    ASSERT_TRUE(host.Start(&source, 48000, 2, 2, 256));
    // A null element means the modulator's own element, and a path with "/" leads further in. The
    // read functions capture nothing, so they fit a plain function pointer, and they return double
    // so that integers, enumerations and reals share one comparison.
    struct Case {
        int32_t mode;
        const char* element;
        const char* key;
        const char* text;
        double (*read)(YLFO&);
        double expected;
    };
    // Finite numbers outside their range go to the nearest bound: FFTSize 30 becomes 14 and -3
    // becomes 8. Numbers that are not finite get a fixed replacement instead, so an infinite
    // Frequency loads as 0.1 although 500 is accepted. An unknown keyword gives the default
    // choice. BandPassMax is stored as log10 of Hz, so "9" means 10^9 Hz and is cut to 20000. Sync
    // Length counts from step 7, so 30 and -30 end at the steps 14 and 0.
    const Case cases[] = {
        {YLFO::kNormal, nullptr, "Frequency", "nan",
         [](YLFO& l) { return l.GetSettings().oscillator.frequency.GetValue(); }, 0.1},
        {YLFO::kNormal, nullptr, "Frequency", "inf",
         [](YLFO& l) { return l.GetSettings().oscillator.frequency.GetValue(); }, 0.1},
        {YLFO::kNormal, nullptr, "Frequency", "500",
         [](YLFO& l) { return l.GetSettings().oscillator.frequency.GetValue(); }, 500},
        {YLFO::kNormal, nullptr, "PhaseSyncGroup", "9",
         [](YLFO& l) { return double(l.GetSettings().oscillator.phaseSyncGroup); }, 4},
        {YLFO::kPitch, "Pitch", "FFTSize", "30",
         [](YLFO& l) { return double(l.GetSettings().pitch.fftSize.GetValue()); }, 14},
        {YLFO::kPitch, "Pitch", "FFTSize", "-3",
         [](YLFO& l) { return double(l.GetSettings().pitch.fftSize.GetValue()); }, 8},
        {YLFO::kPitch, "Pitch", "Speed", "1e30",
         [](YLFO& l) { return l.GetSettings().pitch.speed.GetValue(); }, 1},
        {YLFO::kEnvelope, "Envelope", "FeedbackChannel", "99",
         [](YLFO& l) { return double(l.GetSettings().feedbackChannel); }, 16},
        {YLFO::kEnvelope, "Envelope", "FeedbackChannel", "-1",
         [](YLFO& l) { return double(l.GetSettings().feedbackChannel); }, 0},
        {YLFO::kEnvelope, "Envelope", "BandPassMin", "nan",
         [](YLFO& l) { return l.GetSettings().follower.bandpassMin.GetValue(); }, 20},
        {YLFO::kEnvelope, "Envelope", "BandPassMax", "9",
         [](YLFO& l) { return l.GetSettings().follower.bandpassMax.GetValue(); }, 20000},
        {YLFO::kMIDIEnvelope, "MIDIEnvelope", "MIDIChannel", "17",
         [](YLFO& l) { return double(l.GetSettings().envelope.midiChannel); }, 16},
        {YLFO::kMIDIEnvelope, "MIDIEnvelope", "MIDINoteMax", "128",
         [](YLFO& l) { return double(l.GetSettings().envelope.midiNoteMax); }, 127},
        {YLFO::kMIDIEnvelope, "MIDIEnvelope", "MIDINoteMin", "-1",
         [](YLFO& l) { return double(l.GetSettings().envelope.midiNoteMin); }, 0},
        {YLFO::kMIDIEnvelope, "MIDIEnvelope", "ActionOn", "nonsense",
         [](YLFO& l) { return double(l.GetSettings().envelope.actionOn); }, YLFO::kStartSingle},
        {YLFO::kNormal, "Sync", "Length", "30",
         [](YLFO& l) { return double(l.GetSettings().oscillator.hostSync->length.GetIndex()); }, 14},
        {YLFO::kNormal, "Sync", "Length", "-30",
         [](YLFO& l) { return double(l.GetSettings().oscillator.hostSync->length.GetIndex()); }, 0},
        {YLFO::kNormal, "Sync", "Count", "1000",
         [](YLFO& l) { return double(l.GetSettings().oscillator.hostSync->count.GetValue()); }, 64},
        {YLFO::kNormal, "Sync", "Phase", "nan",
         [](YLFO& l) { return l.GetSettings().oscillator.hostSync->phase.GetValue(); }, 1},
        {YLFO::kEnvelope, "Envelope/Advanced", "SideChainGain", "1e9",
         [](YLFO& l) { return l.GetSettings().detection.detector->sideChainGain; }, 1000},
        {YLFO::kEnvelope, "Envelope/Advanced", "SideChainMinF", "nan",
         [](YLFO& l) { return l.GetSettings().detection.detector->sideChainMinF; }, 20},
        {YLFO::kMIDIEnvelope, "Envelope/Advanced", "ReleaseMin", "inf",
         [](YLFO& l) { return l.GetSettings().detection.detector->GetSettings().ReleaseMin; }, 0},
        {YLFO::kEnvelope, "Envelope/Advanced", "AttackMode", "nonsense",
         [](YLFO& l) { return double(l.GetSettings().detection.detector->GetSettings().AttackMode); },
         YFollowerSettings::kFast},
    };
    for (const Case& c : cases) {
        // All cases share one source, and Configure adds a link each time. Clearing first keeps it
        // at a single link.
        source.Lfo(0).ClearLinks();
        Configure(source.Lfo(0), c.mode);
        YXMLItem root(Text("Plugin"));
        Write(source, root);
        YXMLItem* element = ModulatorElement(root, 0);
        ASSERT_NE(element, nullptr);
        // "A/B": the element B inside A.
        for (std::string rest = c.element ? c.element : ""; !rest.empty();) {
            // For "Envelope/Advanced" the first pass takes "Envelope" and leaves "Advanced". The
            // second finds no slash, so substr takes the whole rest, which then becomes empty and
            // ends the loop.
            const size_t slash = rest.find('/');
            const std::string name = rest.substr(0, slash);
            rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
            ASSERT_TRUE(element->HasSubItem(Text(name.c_str()))) << c.element;
            // Steps into the item that HasSubItem has just selected, so the next name is searched
            // for inside it.
            element = &element->GetSubItem();
        }
        // Replaces the attribute, or adds it where the save left the key out.
        SetText(*element, c.key, c.text);
        YTestHostAdapter other;
        Plugin& target = *new Plugin;
        ASSERT_TRUE(other.Start(&target, 48000, 2, 2, 256));
        Read(target, root);
        // Compared exactly, because the expected values are the bounds and defaults themselves and
        // not results of a calculation.
        EXPECT_EQ(c.read(target.Lfo(0)), c.expected) << c.key << " " << c.text;
    }
}

// A detector that already exists must not keep advanced settings from before a load. This is
// checked for a mode that saves no such settings, and then for a follower mode whose element was
// taken out of the tree.
TEST(YLFOStoreTests, AdvancedSettingsReturnToTheirDefaultsWhenALoadedModeLeavesThem) {
    using namespace YLFOStoreTestsDetail;
    YTestHostAdapter host;
    Plugin& source = *new Plugin;
    ASSERT_TRUE(host.Start(&source, 48000, 2, 2, 256));
    Configure(source.Lfo(0), YLFO::kRandom);
    YXMLItem root(Text("Plugin"));
    Write(source, root);
    YXMLItem* element = ModulatorElement(root, 0);
    ASSERT_NE(element, nullptr);
    ASSERT_TRUE(element->HasSubItem(Text("Envelope")));
    // GetSubItem is the "Envelope" item that the check before has selected. Configure did change
    // the advanced settings of the source, so their absence here comes from the mode.
    EXPECT_FALSE(element->GetSubItem().HasSubItem(Text("Advanced"))) << "a random modulator has none";

    YTestHostAdapter other;
    Plugin& target = *new Plugin;
    ASSERT_TRUE(other.Start(&target, 48000, 2, 2, 256));
    YLFO& lfo = target.Lfo(0);
    // Puts changed settings into the target first. Otherwise the defaults found after the load
    // would prove nothing.
    SetAdvanced(lfo);
    Read(target, root);
    ASSERT_TRUE(lfo.GetSettings().detection.detector) << "the unit itself stays";
    YFollowerSettings defaults;
    // The expected values are taken from SetDefaults and not written out, so the test stays right
    // if a default changes.
    defaults.SetDefaults();
    const YFollowerSettings& settings = lfo.GetSettings().detection.detector->GetSettings();
    EXPECT_EQ(settings.ReleaseMin, defaults.ReleaseMin);
    EXPECT_EQ(settings.TrueRMS, defaults.TrueRMS);
    EXPECT_EQ(settings.AttackMode, defaults.AttackMode);
    EXPECT_FALSE(lfo.GetSettings().detection.detector->psychoAcousticPrefiltering);
    EXPECT_EQ(lfo.GetSettings().detection.detector->sideChainGain, 1.0);
    // The custom curve had three points, so any other count shows that it was replaced.
    EXPECT_NE(lfo.GetSettings().detection.detector->GetFollower().GetAttackShapeCurve().GetPointCount(), 3);

    // A follower modulator loaded without "Advanced" takes the defaults, and
    // reading never adds the element to the tree it reads.
    SetAdvanced(lfo);
    // Only the mode is switched. The source still has the advanced settings from Configure, and in
    // this mode the save writes them.
    source.Lfo(0).GetSettings().mode = YLFO::kEnvelope;
    YXMLItem follower(Text("Plugin"));
    Write(source, follower);
    YXMLItem* written = ModulatorElement(follower, 0);
    ASSERT_TRUE(written && written->HasSubItem(Text("Envelope")));
    YXMLItem& envelope = written->GetSubItem();
    ASSERT_TRUE(envelope.HasSubItem(Text("Advanced")));
    ASSERT_TRUE(envelope.GetSubItem().HasSubItem(Text("CustomAttackShape")));
    // GetSubItem still returns "Advanced" here: the search for "CustomAttackShape" ran on the
    // inner item and did not move the selection of the envelope.
    envelope.SubItems().Unlink(&envelope.GetSubItem(), false);
    Read(target, follower);
    EXPECT_EQ(lfo.GetSettings().detection.detector->GetSettings().ReleaseMin, defaults.ReleaseMin);
    EXPECT_FALSE(lfo.GetSettings().detection.detector->psychoAcousticPrefiltering);
    // A load that looked up the element by creating it would leave an empty one behind in the
    // caller's tree.
    EXPECT_FALSE(envelope.HasSubItem(Text("Advanced")));
}

// A state whose modulator's waveform is assignable while no link targets it:
// each load offers the waveform's parameters to the links, finds none linked
// and lets them go. From the second load on, that makes and deletes no more
// parameters than a load of the same state whose waveform is not offered
// (its links are made anew either way).
TEST(YLFOStoreTests, ALoadThatLetsAnUnlinkedWaveformGoMakesNoWaveformParameters) {
    using namespace YLFOStoreTestsDetail;
    YTestHostAdapter host;
    Plugin& source = *new Plugin;
    ASSERT_TRUE(host.Start(&source, 48000, 2, 2, 256));
    Configure(source.Lfo(0), YLFO::kNormal);
    // The rebuild lets the unlinked waveform parameters go, so the state is saved with Assignable
    // off. That makes it the variant that is not offered.
    source.UpdateParameterTable();
    YXMLItem written(Text("Plugin"));
    Write(source, written);
    // The states are kept as bytes, so that each load can start from a new tree that no earlier
    // load has touched.
    const auto bytesOf = [](YXMLItem& tree) {
        YMemoryStream bytes;
        YXMLDocument::Save(tree, bytes, false);
        return std::vector<uint8_t>(bytes.GetData(), bytes.GetData() + bytes.GetSize());
    };
    const std::vector<uint8_t> notOffered = bytesOf(written);
    // Assignable is on where its key is missing.
    const std::function<void(YXMLItem&)> offer = [&](YXMLItem& item) {
        item.RemoveAttribute(YHashedString("Assignable"));
        for (YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) offer(*sub);
    };
    // Changes the tree in place, so the bytes of the first variant had to be taken before this
    // call.
    offer(written);
    const std::vector<uint8_t> offered = bytesOf(written);

    YTestHostAdapter other;
    Plugin& target = *new Plugin;
    ASSERT_TRUE(other.Start(&target, 48000, 2, 2, 256));
    const auto lifetimesOfLoad = [&](const std::vector<uint8_t>& state) {
        YMemoryStream bytes;
        bytes.Write(state.data(), int64_t(state.size()));
        bytes.Seek(0, 0);
        YXMLItem tree;
        YXMLDocument::Load(tree, bytes);
        // Read after the tree has been parsed, so the difference covers the load into the plug-in
        // and not the parsing.
        const uint64_t before = YAutomatable::GetLifetimeCount();
        Read(target, tree);
        return YAutomatable::GetLifetimeCount() - before;
    };
    // The result is dropped on purpose. The first load into a new plug-in may create things that
    // later loads reuse, so counting starts with the second.
    lifetimesOfLoad(offered);
    const uint64_t plain = lifetimesOfLoad(notOffered);
    // Offering the waveform must cost nothing extra: if its parameters were made and then deleted
    // again, this count would be higher than the one without the offer.
    EXPECT_EQ(lifetimesOfLoad(offered), plain);
    // No block of waveform parameters is left after the load, while the link to Alpha is still
    // there and resolved.
    EXPECT_EQ(target.Lfo(0).GetSettings().oscillator.shape->GetBlock(), nullptr);
    ASSERT_EQ(target.Lfo(0).GetLinkCount(), 1);
    EXPECT_EQ(target.Lfo(0).GetParameterLink(0)->GetTarget(), &target.alpha);
}
