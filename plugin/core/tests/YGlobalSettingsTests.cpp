/*
 * Moves a plug-in's global settings and processing options into XML attributes and back, and
 * checks which keys appear, in what order and with what values. SettingsPlugin owns the values,
 * and its Store hands them to the two store operations, global settings first, on one root item. A
 * test sets option bits and values, runs Store to write or read, then looks at the attributes or
 * compares a Snapshot made by Take. The access bundles are built at each Store, so flags must be
 * set before that call.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "io/xml/YXMLItem.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YStore.h"
#include "plugin/core/YAudioPluginBase.h"
#include "plugin/core/YGlobalSettings.h"
#include "plugin/core/YSurroundSettings.h"

namespace YGlobalSettingsTestsDetail {

// The index is not an exponent: 0 to 7 stand for the factors 1 to 8, and only from there on does
// each step double, so 8 is 16x and 14 is 1024x.
const char* const kFactorNames[] = {"1x",  "2x",  "3x",  "4x",   "5x",   "6x",   "7x",   "8x",
                                    "16x", "32x", "64x", "128x", "256x", "512x", "1024x"};
// The choice parameters take the address of this pointer, not the array, so it has to be a
// variable that lives as long as they do.
const char* const* factorItems = kFactorNames;

YHashedString Key(const std::string& name) {
    YHashedString key;
    key.Assign(YString::FromUtf8(name));
    return key;
}

// Stores the value as text even for numbers, so a read that follows has to parse it, for example
// "512" into a block size.
void SetText(YXMLItem& item, const std::string& key, const std::string& text) {
    YVariant value;
    value.SetText(YString::FromUtf8(text));
    item.SetAttribute(Key(key), value);
}

// The fallback text tells a missing attribute apart from one that is present but empty.
std::string Text(const YXMLItem& item, const std::string& key) {
    return item.GetAttributeText(Key(key), YString("<absent>")).ToUtf8();
}

// Follows the item's linked list, so a comparison with the result checks the order of the
// attributes as well as their names.
std::vector<std::string> AttributeNames(const YXMLItem& item) {
    std::vector<std::string> names;
    for (const YXMLAttribute* a = item.GetAttributes().GetFirst(); a; a = a->next)
        names.push_back(a->GetName().Text().ToUtf8());
    return names;
}

// The members of a plug-in that the global settings and the processing
// options reach, with the values of a new top-level plug-in.
struct SettingsPlugin {
    // A new plug-in has high-quality oversampling on, and a missing "HQUpsampling" reads as on.
    // Without this the first test would find the key written for an unchanged plug-in.
    SettingsPlugin() { hqOversampling.SetOn(true); }

    // The settings are reached through this bundle, so a read changes the plug-in's own members.
    // The callback captures this, so the bundle must not outlive the plug-in. The initializers
    // have to keep the order in which the struct declares its fields.
    YGlobalSettingsAccess Global() {
        return {.channelMode = channelMode,
                .smartBypass = switches.smartBypass,
                .randomizerCompensation = switches.randomizerCompensation,
                .agc = switches.agc,
                .limiter = switches.limiter,
                .auditionDifference = switches.auditionDifference,
                .latencyReporting = switches.latencyReporting,
                .sleepOnSilence = switches.sleepOnSilence,
                .midiSources = sources,
                .maxLFOBlockSizeOffline = maxLFOBlockSizeOffline,
                .bypass = bypass,
                .oversampling = oversampling,
                .oversamplingOffline = oversamplingOffline,
                .hqOversampling = hqOversampling,
                .isChild = (treeFlags & YAudioPluginBase::TreeFlags::kChild) != 0,
                .optionFlagsA = optionFlagsA,
                .optionFlagsE = optionFlagsE,
                .defaultChannelCount = defaultChannelCount,
                .surroundSettings = &surround,
                .updateOversamplingFactor = [this] { ++factorUpdates; }};
    }
    // Shares optionFlagsA and the child test with Global. The bus count and kindFlags1 are passed
    // along because they decide whether "MIDIThru" is stored.
    YProcessingOptionsAccess Options() {
        return {.maxLFOBlockSize = maxLFOBlockSize,
                .parallelization = switches.parallelization,
                .sampleAccurateEvents = sampleAccurateEvents,
                .midiThru = midiThru,
                .sinc = sincSwitch,
                .synchronizePhase = synchronizePhase,
                .isChild = (treeFlags & YAudioPluginBase::TreeFlags::kChild) != 0,
                .inputBusCount = inputBusCount,
                .kindFlags1 = kindFlags1,
                .optionFlagsA = optionFlagsA,
                .optionFlagsC = optionFlagsC,
                .optionFlagsG = optionFlagsG};
    }
    // Both operations as the plug-in's Store runs them.
    void Store(YXMLItem& root, bool writing) {
        // The cast is needed because braces refuse a narrowing conversion of a value known only at
        // run time. Both operations use this one store, so their attributes end up in the same
        // root, those of the global settings in front.
        YXMLStore store{uint8_t(writing ? YXMLStore::kWriting : 0), &root};
        YGlobalSettingsAccess global = Global();
        StoreGlobalSettings(store, global);
        YProcessingOptionsAccess processing = Options();
        StoreProcessingOptions(store, processing);
    }
    void MakeChild() { treeFlags |= YAudioPluginBase::TreeFlags::kChild; }
    // Every option bit that lets a key be stored.
    void StoreEverything() {
        using namespace YPluginOptions;
        // kNoSynchronizePhase has to be cleared as well, since it keeps the key out even when
        // G::kSynchronizePhase is set. The cast brings the promoted int back to a byte.
        optionFlagsA = uint8_t((optionFlagsA | A::kStoreMPE) & ~A::kNoSynchronizePhase);
        optionFlagsC |= C::kStoreParallelization;
        optionFlagsE |= E::kBypass | E::kStoreAGC | E::kStoreLimiter | E::kStoreAuditionDifference;
        optionFlagsG |= G::kSynchronizePhase | G::kStoreSinc;
        // With no input bus a top-level plug-in stores "MIDIThru" without having to handle MIDI.
        inputBusCount = 0;
    }

    int32_t channelMode = 0;
    YGlobalSwitches switches;
    YMIDIControlSources sources;
    // The two block sizes equal what their missing keys read as, 256 and 2048, so an unchanged
    // plug-in writes neither key.
    int32_t maxLFOBlockSize = 256;
    int32_t maxLFOBlockSizeOffline = 2048;
    uint8_t sincSwitch = 0;
    uint8_t synchronizePhase = 0;
    std::atomic<bool> sampleAccurateEvents{true};
    bool midiThru = false;
    YBoolParameter bypass;
    YChoiceParameter oversampling{YValueCell<int32_t>(0), &factorItems, 15};
    YChoiceParameter oversamplingOffline{YValueCell<int32_t>(0), &factorItems, 15};
    YBoolParameter hqOversampling;
    uint8_t treeFlags = YAudioPluginBase::TreeFlags::kOtherDefaults;
    uint8_t optionFlagsA = YPluginOptions::A::kDefault;
    uint8_t optionFlagsC = YPluginOptions::C::kDefault;
    uint8_t optionFlagsE = YPluginOptions::E::kDefault;
    uint8_t optionFlagsG = YPluginOptions::G::kDefault;
    uint8_t kindFlags1 = YPluginOptions::Kind1::kDefault;
    // With 2 here a top-level plug-in falls back to mode 0 when "Surround" is read; with 8 it may
    // run the multichannel modes.
    int32_t defaultChannelCount = 8;
    int32_t inputBusCount = 1;
    YSurroundSettings surround;
    // Counts calls of updateOversamplingFactor: the tests expect one for each read and none for a
    // write.
    int factorUpdates = 0;
};

// Every value that the two operations store, for comparing plug-ins.
struct Snapshot {
    int32_t channelMode;
    bool agc, limiter, audition, smartBypass, randomizer, latency, parallel, sleep, bypass, hq;
    int32_t upsampling, upsamplingOffline, maxLFO, maxLFOOffline;
    std::vector<int32_t> controllers;
    std::vector<int> mpe;
    bool sampleAccurate, midiThru, sinc, syncPhase;
    // The defaulted comparison takes in a new field by itself, but Take must also fill it and
    // PrintTo should show it.
    bool operator==(const Snapshot&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Snapshot. Without it a failed comparison would not show the values by name.
void PrintTo(const Snapshot& s, std::ostream* out) {
    *out << "mode " << s.channelMode << " switches " << s.agc << s.limiter << s.audition << s.smartBypass
         << s.randomizer << s.latency << s.parallel << s.sleep << " bypass " << s.bypass << " hq " << s.hq
         << " upsampling " << s.upsampling << "/" << s.upsamplingOffline << " lfo " << s.maxLFO << "/"
         << s.maxLFOOffline << " mc";
    for (int32_t c : s.controllers) *out << " " << c;
    *out << " mpe";
    for (int m : s.mpe) *out << m;
    *out << " options " << s.sampleAccurate << s.midiThru << s.sinc << s.syncPhase;
}

// Fills Snapshot by position, so the values must follow its declaration order; two bools in the
// wrong places would still compile. Byte switches are compared with 0, so different nonzero values
// count as equal.
Snapshot Take(const SettingsPlugin& p) {
    const YGlobalSwitches& s = p.switches;
    return {p.channelMode,
            s.agc != 0,
            s.limiter != 0,
            s.auditionDifference != 0,
            s.smartBypass != 0,
            s.randomizerCompensation != 0,
            s.latencyReporting != 0,
            s.parallelization != 0,
            s.sleepOnSilence != 0,
            p.bypass.IsOn(),
            p.hqOversampling.IsOn(),
            p.oversampling.GetIndex(),
            p.oversamplingOffline.GetIndex(),
            p.maxLFOBlockSize,
            p.maxLFOBlockSizeOffline,
            std::vector<int32_t>(std::begin(p.sources.controllers), std::end(p.sources.controllers)),
            std::vector<int>(std::begin(p.sources.mpe), std::end(p.sources.mpe)),
            p.sampleAccurateEvents.load(),
            p.midiThru,
            p.sincSwitch != 0,
            p.synchronizePhase != 0};
}

// Changes every stored value away from what a new plug-in holds.
void ChangeEverything(SettingsPlugin& p) {
    // Mode 5 is stored as "Mono + Stereo". It lies below the multichannel modes, so no surround
    // settings join the written keys. Parallelization is not touched here: a new plug-in already
    // holds it on, which is the value that gets written.
    p.channelMode = 5;
    p.switches.agc = 1;
    p.switches.limiter = 1;
    p.switches.auditionDifference = 1;
    p.switches.smartBypass = 0;
    p.switches.randomizerCompensation = 0;
    p.switches.latencyReporting = 0;
    p.switches.sleepOnSilence = 0;
    p.bypass.SetOn(true);
    p.hqOversampling.SetOn(false);
    // Step 14 is 1024x and step 8 is 16x, so a mix-up of the live and offline keys would show.
    p.oversampling.Member().SelectStep(14);
    p.oversamplingOffline.Member().SelectStep(8);
    p.maxLFOBlockSize = 512;
    p.maxLFOBlockSizeOffline = 4096;
    // Array indexes start at 0 but the keys at 1: controllers 0 and 3 become "MC1" and "MC4", and
    // mpe 1 becomes "MCmpe2".
    p.sources.controllers[0] = 7;
    p.sources.controllers[3] = 64;
    p.sources.mpe[1] = 1;
    p.sampleAccurateEvents = false;
    p.midiThru = true;
    p.sincSwitch = 1;
    p.synchronizePhase = 1;
}

TEST(YGlobalSettingsTests, ANewPluginWritesNothingAndMissingKeysReadAsDefaults) {
    SettingsPlugin fresh;
    // With every option bit set, an absent key can only mean that the value equals its default.
    fresh.StoreEverything();
    // A missing key reads as off while a new plug-in has this on, so left alone it would be
    // written.
    fresh.switches.parallelization = 0;
    YXMLItem root;
    fresh.Store(root, true);
    // Only "SynchronizePhase" is written whatever its value.
    EXPECT_EQ(AttributeNames(root), std::vector<std::string>{"SynchronizePhase"});
    // The same root is read below, and it has to be empty so that each key counts as missing.
    root.RemoveAttribute(Key("SynchronizePhase"));

    // A state without the keys: sleep allowed, high-quality oversampling on,
    // parallelization off, the modulator blocks at 256 and 2048; a missing
    // "SynchronizePhase" keeps the current setting.
    SettingsPlugin changed;
    // The bits gate reading too. Without them the changed values behind conditional keys would be
    // kept instead of going back to their defaults.
    changed.StoreEverything();
    ChangeEverything(changed);
    changed.Store(root, false);
    Snapshot expected = Take(fresh);
    // ChangeEverything set this to 1, and a missing key does not reset it, unlike the other
    // values.
    expected.syncPhase = true;
    EXPECT_EQ(Take(changed), expected);
    // Two oversampling choices are read, but the factor is updated once for the whole load.
    EXPECT_EQ(changed.factorUpdates, 1);
}

TEST(YGlobalSettingsTests, ChangedSettingsAreWrittenInStoreOrderAndReadBack) {
    SettingsPlugin source;
    source.StoreEverything();
    ChangeEverything(source);
    YXMLItem root;
    source.Store(root, true);
    EXPECT_EQ(source.factorUpdates, 0);
    // The list fixes the order: "MaxLFOBlockSize" is the first key of the processing options, and
    // all before it come from the global settings. Controllers left at their defaults have no key.
    EXPECT_EQ(AttributeNames(root), (std::vector<std::string>{"ChannelMode",
                                                              "Bypass",
                                                              "SmartBypass",
                                                              "MaxLFOBlockSizeOffline",
                                                              "RandomizerCompensation",
                                                              "AGC",
                                                              "Limiter",
                                                              "AuditionDifference",
                                                              "EnableLatencyReporting",
                                                              "SleepOnSilence",
                                                              "Upsampling",
                                                              "UpsamplingOffline",
                                                              "HQUpsampling",
                                                              "MC1",
                                                              "MC4",
                                                              "MCmpe2",
                                                              "MaxLFOBlockSize",
                                                              "Parallelization",
                                                              "SampleAccurateEvents",
                                                              "MIDIThru",
                                                              "Sinc",
                                                              "SynchronizePhase"}));
    EXPECT_EQ(Text(root, "ChannelMode"), "Mono + Stereo");
    // The factor is written, not the index: step 14 gives "1024" and step 8 gives "16".
    EXPECT_EQ(Text(root, "Upsampling"), "1024");
    EXPECT_EQ(Text(root, "UpsamplingOffline"), "16");
    EXPECT_EQ(Text(root, "MC4"), "64");
    // This switch is on in a new plug-in, so only its off state reaches the attributes.
    EXPECT_EQ(Text(root, "SampleAccurateEvents"), "0");
    // The attribute keeps a typed value in memory: a stored switch is an 8-bit integer, not the
    // text that SetText would leave.
    EXPECT_EQ(root.FindAttribute(Key("Bypass"))->GetValue().GetType(), YVariant::kInt8);

    SettingsPlugin target;
    // The reader needs the same option bits as the writer, or it would skip the conditional keys
    // and the snapshots would differ.
    target.StoreEverything();
    target.Store(root, false);
    EXPECT_EQ(Take(target), Take(source));
    EXPECT_EQ(target.factorUpdates, 1);
}

TEST(YGlobalSettingsTests, ChannelModeIsReadByNameAndFitsThePlugin) {
    struct Case {
        bool child;
        int32_t defaultChannels;
        std::vector<std::pair<std::string, std::string>> attributes;
        int32_t mode;
        // Whether the read also went through the surround settings, seen from the ambisonics order
        // index falling from 5 to 0.
        bool surroundStored;
    };
    // Names match without regard to letter case, so "mono" gives 3, and an unknown name such as
    // "Quad" gives 0. With no key at all a top-level plug-in gets 0 and a child gets 11.
    // "EnableSurroundProcessing" set to "1" selects 11 when no name is stored, but does not bring
    // in the surround settings.
    for (const Case& c : std::vector<Case>{
             {false, 8, {}, 0, false},
             {true, 8, {}, 11, true},
             {false, 8, {{"ChannelMode", "mono"}}, 3, false},
             {false, 8, {{"ChannelMode", "Quad"}}, 0, false},
             {true, 8, {{"ChannelMode", ""}}, 0, false},
             {false, 8, {{"ChannelMode", "AMBISONICS"}}, 12, true},
             {false, 8, {{"ChannelMode", "Right & zero Left"}}, 8, false},
             // A top-level plug-in prepared for stereo cannot run the multichannel modes.
             {false, 2, {{"ChannelMode", "Surround"}}, 0, true},
             {true, 2, {{"ChannelMode", "Surround"}}, 11, true},
             {false, 8, {{"EnableSurroundProcessing", "1"}}, 11, false},
             {false, 8, {{"ChannelMode", "Stereo"}, {"EnableSurroundProcessing", "0"}}, 0, false},
         }) {
        SettingsPlugin p;
        if (c.child) p.MakeChild();
        p.defaultChannelCount = c.defaultChannels;
        // Mode 4 is not the expected result of any case, so a mode left unchanged by the read
        // would fail.
        p.channelMode = 4;
        // A store of the surround settings reads the absent order as 0.
        p.surround.SetAmbisonicsOrderIndex(5);
        YXMLItem root;
        for (const auto& [key, value] : c.attributes) SetText(root, key, value);
        p.Store(root, false);
        const std::string label = c.attributes.empty() ? "none" : c.attributes[0].second;
        EXPECT_EQ(p.channelMode, c.mode) << c.child << " " << label;
        // The stored name decides this, not the final mode: a top-level plug-in with 2 channels
        // reads "Surround", ends in mode 0 and has still read the surround settings.
        EXPECT_EQ(p.surround.GetAmbisonicsOrderIndex() == 0, c.surroundStored) << c.child << " " << label;
    }

    struct WriteCase {
        bool child;
        int32_t mode;
        const char* written;
    };
    // The mode left out is the one that a missing key reads as, 11 for a child and 0 for a
    // top-level plug-in, so both survive a round trip.
    for (const WriteCase& c : {WriteCase{true, 11, "<absent>"}, WriteCase{false, 11, "Surround"},
                               WriteCase{true, 0, "Left + Right"}, WriteCase{false, 0, "<absent>"}}) {
        SettingsPlugin p;
        if (c.child) p.MakeChild();
        p.channelMode = c.mode;
        p.surround.SetAmbisonicsOrderIndex(5);
        YXMLItem root;
        p.Store(root, true);
        EXPECT_EQ(Text(root, "ChannelMode"), c.written) << c.child << " " << c.mode;
        // The order depends on the mode alone: a child in mode 11 writes no "ChannelMode" but
        // still writes its "AmbisonicsOrder".
        EXPECT_EQ(Text(root, "AmbisonicsOrder"), c.mode > 10 ? "5" : "<absent>") << c.child << " " << c.mode;
    }
}

TEST(YGlobalSettingsTests, OversamplingIsStoredAsAFactor) {
    struct Case {
        const char* factor;
        int32_t choice;
    };
    // A factor between two items takes the next larger one: 9 and 12 give index 8, which is 16x,
    // and 17 gives index 9, which is 32x. Zero and negative factors give index 0, and so does
    // 1025, which is not clamped to the largest item.
    for (const Case& c :
         {Case{"12", 8}, Case{"2048", 0}, Case{"-4", 0}, Case{"0", 0}, Case{"1", 0}, Case{"2", 1},
          Case{"8", 7}, Case{"9", 8}, Case{"17", 9}, Case{"1024", 14}, Case{"1025", 0}}) {
        SettingsPlugin p;
        // Step 5 is not expected by any case, so an index of 0 must come from the read.
        p.oversampling.Member().SelectStep(5);
        YXMLItem root;
        SetText(root, "Upsampling", c.factor);
        SetText(root, "UpsamplingOffline", c.factor);
        p.Store(root, false);
        EXPECT_EQ(p.oversampling.GetIndex(), c.choice) << c.factor;
        EXPECT_EQ(p.oversamplingOffline.GetIndex(), c.choice) << c.factor;
    }

    // A choice with fewer items clamps the choice to its last item.
    SettingsPlugin p;
    // The factor 1024 maps to index 14, but only indexes 0 to 3 exist in this choice, so the
    // result is 3, or 4x.
    p.oversampling.Member().SetItems(&factorItems, 4);
    YXMLItem root;
    SetText(root, "Upsampling", "1024");
    p.Store(root, false);
    EXPECT_EQ(p.oversampling.GetIndex(), 3);

    // Round trip over every choice. Index 0 writes no key, and the reader comes back to 0 because
    // a missing key means 1x.
    for (int32_t choice = 0; choice < kOversamplingChoiceCount; ++choice) {
        SettingsPlugin writer;
        writer.oversampling.Member().SelectStep(choice);
        YXMLItem written;
        writer.Store(written, true);
        // The item's name without its "x".
        std::string factor = kFactorNames[choice];
        factor.pop_back();
        EXPECT_EQ(Text(written, "Upsampling"), choice == 0 ? "<absent>" : factor);
        SettingsPlugin reader;
        reader.Store(written, false);
        EXPECT_EQ(reader.oversampling.GetIndex(), choice);
    }
}

TEST(YGlobalSettingsTests, OptionBitsDecideWhichKeysAreStored) {
    SettingsPlugin writer;
    ChangeEverything(writer);
    // All values are changed, so a key that is absent below was held back by a condition. For
    // "MIDIThru" that condition is the input bus together with a kind that does not handle MIDI,
    // not one of these option bits.
    writer.optionFlagsE = YPluginOptions::E::kOtherDefaults;
    writer.optionFlagsA = YPluginOptions::A::kDefault;
    YXMLItem root;
    writer.Store(root, true);
    for (const char* key : {"Bypass", "SmartBypass", "AGC", "Limiter", "AuditionDifference", "MCmpe2", "Sinc",
                            "SynchronizePhase", "MIDIThru"})
        EXPECT_EQ(Text(root, key), "<absent>") << key;

    SettingsPlugin reader;
    reader.optionFlagsE = YPluginOptions::E::kOtherDefaults;
    reader.optionFlagsA = YPluginOptions::A::kDefault;
    // This root carries the conditional keys with changed values, so the reader has to ignore keys
    // that are present, not merely miss absent ones.
    YXMLItem full;
    SettingsPlugin everything;
    everything.StoreEverything();
    ChangeEverything(everything);
    everything.Store(full, true);
    reader.Store(full, false);
    const Snapshot read = Take(reader);
    const Snapshot fresh = Take(SettingsPlugin());
    EXPECT_EQ(read.bypass, fresh.bypass);
    EXPECT_EQ(read.smartBypass, fresh.smartBypass);
    EXPECT_EQ(read.agc, fresh.agc);
    EXPECT_EQ(read.limiter, fresh.limiter);
    EXPECT_EQ(read.audition, fresh.audition);
    EXPECT_EQ(read.mpe, fresh.mpe);
    EXPECT_EQ(read.sinc, fresh.sinc);
    EXPECT_EQ(read.syncPhase, fresh.syncPhase);
    EXPECT_EQ(read.midiThru, fresh.midiThru);
    // Keys without a condition are read all the same.
    EXPECT_EQ(read.latency, false);
    // Comes from "MC4": the plain controller keys have no condition, whereas "MCmpe2" needs its
    // option bit.
    EXPECT_EQ(read.controllers[3], 64);
}

TEST(YGlobalSettingsTests, StoredCountsAreBounded) {
    struct Case {
        const char* stored;
        int32_t blockSize;
        int32_t controller;
    };
    // Block sizes are clamped to 1 to 65536, so "0" and "-5" both give 1. Controllers run from 0
    // to 135, and a value outside becomes 135 on either side: "-5" gives 135, not 0.
    for (const Case& c : {Case{"4096", 4096, 135}, Case{"64", 64, 64}, Case{"0", 1, 0}, Case{"-5", 1, 135},
                          Case{"135", 135, 135}, Case{"136", 136, 135}, Case{"10000000", 65536, 135}}) {
        SettingsPlugin p;
        YXMLItem root;
        for (const char* key : {"MaxLFOBlockSize", "MaxLFOBlockSizeOffline", "MC2"})
            SetText(root, key, c.stored);
        p.Store(root, false);
        EXPECT_EQ(p.maxLFOBlockSize, c.blockSize) << c.stored;
        EXPECT_EQ(p.maxLFOBlockSizeOffline, c.blockSize) << c.stored;
        EXPECT_EQ(p.sources.controllers[1], c.controller) << c.stored;
        // "MC3" is not in the root, so this one gets its default of 11 whatever its neighbour
        // "MC2" holds.
        EXPECT_EQ(p.sources.controllers[2], 11) << c.stored;
    }
}

TEST(YGlobalSettingsTests, APresetLeavesTheProcessingConfigurationAlone) {
    for (const bool preset : {true, false}) {
        SettingsPlugin p;
        p.StoreEverything();
        // 32 is neither the default 256 nor the stored 512, so the result shows whether the value
        // was kept, reset or read.
        p.maxLFOBlockSize = 32;
        YXMLItem root;
        SetText(root, "MaxLFOBlockSize", "512");
        // The flag on the root item is all that marks a preset; the attributes are the same in
        // both passes.
        if (preset) root.SetFlags(kStoreRootPreset);
        p.Store(root, false);
        EXPECT_EQ(p.maxLFOBlockSize, preset ? 32 : 512);
        // Parallelization: absent reads as off, but a preset leaves it as it is.
        EXPECT_EQ(p.switches.parallelization.load(), preset ? 1 : 0);
    }
    // Writing into a preset keeps the count.
    SettingsPlugin p;
    p.maxLFOBlockSize = 32;
    YXMLItem root;
    root.SetFlags(kStoreRootPreset);
    p.Store(root, true);
    // The key is written into a preset although reading that preset back would leave the block
    // size alone.
    EXPECT_EQ(Text(root, "MaxLFOBlockSize"), "32");
}

TEST(YGlobalSettingsTests, SynchronizePhaseIsAlwaysWrittenAndOnlyReadWhenPresent) {
    SettingsPlugin p;
    // This bit alone is enough, and the value 0 is still written, unlike settings that are left
    // out at their default.
    p.optionFlagsG |= YPluginOptions::G::kSynchronizePhase;
    YXMLItem root;
    p.Store(root, true);
    EXPECT_EQ(Text(root, "SynchronizePhase"), "0");

    p.synchronizePhase = 1;
    YXMLItem empty;
    p.Store(empty, false);
    EXPECT_EQ(p.synchronizePhase, 1);
    // This root still holds the "0" written above, so the key is present now and replaces the 1.
    p.Store(root, false);
    EXPECT_EQ(p.synchronizePhase, 0);

    // A::kNoSynchronizePhase keeps it out of the state.
    p.optionFlagsA |= YPluginOptions::A::kNoSynchronizePhase;
    // The root says 0 and G::kSynchronizePhase is still set, so a 1 that survives shows that the A
    // bit wins when reading.
    p.synchronizePhase = 1;
    p.Store(root, false);
    EXPECT_EQ(p.synchronizePhase, 1);
    YXMLItem written;
    p.Store(written, true);
    EXPECT_EQ(Text(written, "SynchronizePhase"), "<absent>");
}

TEST(YGlobalSettingsTests, MIDIThruBelongsToTopLevelPluginsThatTakeMIDIOrHaveNoInput) {
    struct Case {
        bool child;
        int32_t inputBuses;
        uint8_t kindFlags1;
        bool stored;
    };
    constexpr uint8_t plain = YPluginOptions::Kind1::kDefault;
    constexpr uint8_t midi = YPluginOptions::Kind1::kDefault | YPluginOptions::Kind1::kHandlesMIDI;
    // Stored means top-level and either no input bus or a kind that handles MIDI. The last case
    // meets both of those but is a child, so it stores nothing.
    for (const Case& c : {Case{false, 1, plain, false}, Case{false, 0, plain, true},
                          Case{false, 1, midi, true}, Case{true, 0, midi, false}}) {
        SettingsPlugin p;
        if (c.child) p.MakeChild();
        p.inputBusCount = c.inputBuses;
        p.kindFlags1 = c.kindFlags1;
        p.midiThru = true;
        YXMLItem root;
        p.Store(root, true);
        EXPECT_EQ(Text(root, "MIDIThru"), c.stored ? "1" : "<absent>") << c.child << c.inputBuses;
        // Puts the key in for the cases that did not write it, so the read is tested against a
        // present key each time.
        SetText(root, "MIDIThru", "1");
        p.midiThru = false;
        p.Store(root, false);
        EXPECT_EQ(p.midiThru, c.stored) << c.child << c.inputBuses;
    }
}

} // namespace YGlobalSettingsTestsDetail
