/*
 * Checks the tempo synchronisation group of a modulator, first its base class through a small
 * fixed-rate subclass, then the full group of parameters. A group gets its options, then Setup
 * makes its parameters, and UpdateSyncRate turns their values into cycles per whole note.
 * GetSyncedRateAndPhase combines that rate with the host's transport into cycles per sample and a
 * phase. Store works in both directions: the flags of the YXMLStore decide whether it saves to the
 * XML item or loads from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "io/xml/YXMLItem.h"
#include "plugin/core/YTransportInfo.h"
#include "plugin/modulators/YHostSync.h"

namespace YHostSyncTestsDetail {

// A synchronisation object with a fixed note, a dotted quarter: 4 / 1.5
// cycles per whole note.
class FixedNoteSync final : public YHostSyncBase {
public:
    explicit FixedNoteSync(bool* destroyed = nullptr) : destroyed(destroyed) {}
    ~FixedNoteSync() override {
        if (destroyed) *destroyed = true;
    }
    void UpdateSyncRate() override { syncRate = 4.0 / 1.5; }
    double GetPhaseOffset() override { return 0.25; }

private:
    bool* destroyed;
};

struct Listener : YEventReceiver {
    void OnEvent(YParameterEventRecord*) {}
};

TEST(YHostSyncTests, BeforeItsSetUpTheBaseHoldsNothing) {
    FixedNoteSync sync;
    // A rate of -1 marks one that has not been computed yet, as UpdateSyncRate has not run on this
    // object.
    EXPECT_EQ(sync.GetSyncRate(), -1.0);
    EXPECT_TRUE(sync.GetKeySuffix().IsEmpty());
    YSectionParameter& section = sync.GetSyncSection();
    EXPECT_EQ(section.GetPresetManager(), nullptr);
    EXPECT_EQ(section.GetSecondControl(), nullptr);
    EXPECT_TRUE(section.GetName().IsEmpty());
    EXPECT_TRUE(section.GetShortName().IsEmpty());
    EXPECT_FALSE(section.IsSet());
    EXPECT_FALSE(sync.IsSyncOn());
    EXPECT_EQ(sync.GetSyncEvent().HandlerCount(), 0);
    EXPECT_EQ(sync.GetSyncEvent().PendingCount(), 0);
}

TEST(YHostSyncTests, SetUpMakesTheSwitchedSynchronizationSectionWithPlainKeys) {
    YParameterOwner owner;
    FixedNoteSync sync;
    sync.SetupSection(&owner);
    YSectionParameter& section = sync.GetSyncSection();
    EXPECT_EQ(section.GetName().ToUtf8(), "Synchronization");
    EXPECT_EQ(section.GetShortName().ToUtf8(), "sync");
    EXPECT_EQ(section.GetHelpText().ToUtf8(),
              "<name>Synchronization panel</name> contains parameters for the to-host synchronization.");
    EXPECT_TRUE(section.GetFlags2() & YSectionParameter::kSwitchable);
    EXPECT_FALSE(section.GetDefault());
    EXPECT_FALSE(sync.IsSyncOn());
    EXPECT_EQ(sync.SuffixedKey("synclength__").ToUtf8(), "synclength__");
    // The base registers its section and nothing else; the other parameters come with YHostSync.
    ASSERT_EQ(owner.GetOwnParameters().size(), 1u);
    EXPECT_EQ(owner.GetOwnParameters()[0], &section);

    // The switch is the section's on state.
    section.SetNormalizedChecked(1.0);
    EXPECT_TRUE(sync.IsSyncOn());
}

TEST(YHostSyncTests, TheDerivedClassComputesTheRateAndIsDestroyedThroughTheBase) {
    // Declared before the object, so that the flag still exists when the destructor writes to it.
    bool destroyed = false;
    std::unique_ptr<YHostSyncBase> sync = std::make_unique<FixedNoteSync>(&destroyed);
    // A null owner is accepted: the section is set up without being listed in an owner.
    sync->SetupSection(nullptr);
    sync->UpdateSyncRate();
    EXPECT_DOUBLE_EQ(sync->GetSyncRate(), 4.0 / 1.5);
    EXPECT_EQ(sync->GetPhaseOffset(), 0.25);

    // The event leaves its listener when the object goes.
    Listener listener;
    sync->GetSyncEvent().ConnectMethod(&listener, &Listener::OnEvent);
    EXPECT_EQ(listener.ConnectedEvents().size(), 1u);
    // The listener was declared after sync, so at the end of the scope it would go first. The
    // explicit reset turns the order round, and the surviving listener can be asked what it is
    // still connected to.
    sync.reset();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(listener.ConnectedEvents().empty());
}

// A modulator's group: Phase and Count, no Modify.
struct ModulatorSync : YHostSync {
    // The options come before Setup, which makes the parameters they ask for. The rate is computed
    // last, from those parameters.
    explicit ModulatorSync(uint8_t extra = 0) {
        SetOptions(uint8_t(GetOptions() | kHasCount | extra));
        Setup(nullptr);
        UpdateSyncRate();
    }
};

// The factor is 2^(length - 7) times the type's factor, divided by count and by modify. The types
// 0 to 3 multiply by 1, 3/2, 4/3 and 5/4. Length 9 with type 2 gives 4 * 4/3 = 16/3, length 7 with
// count 3 gives 1/3, and length 9 with modify 1.25 gives 4 / 1.25 = 3.2. The lengths 0 and 14 are
// the two ends of the range, 1/128 and 128.
TEST(YHostSyncTests, TheRateFactorFollowsLengthTypeCountAndModify) {
    struct Case {
        int32_t length, type, count;
        double modify;
        double factor;
    };
    for (const Case& c :
         {Case{9, 0, 1, 1.0, 4.0}, Case{9, 1, 1, 1.0, 6.0}, Case{9, 2, 1, 1.0, 16.0 / 3.0},
          Case{9, 3, 1, 1.0, 5.0}, Case{7, 0, 3, 1.0, 1.0 / 3.0}, Case{0, 0, 1, 1.0, 1.0 / 128},
          Case{14, 0, 1, 1.0, 128.0}, Case{9, 0, 1, 1.25, 3.2}}) {
        ModulatorSync sync(YHostSync::kHasModify);
        sync.length.Member().SelectStep(c.length);
        sync.type.Member().SelectStep(c.type);
        sync.count.Member().SetValue(c.count);
        sync.modify.Member().SetValue(c.modify);
        sync.UpdateSyncRate();
        EXPECT_NEAR(sync.GetSyncRate(), c.factor, 1e-12) << c.length << " " << c.type << " " << c.count;
    }
    // Without the Modify option its value is left out.
    ModulatorSync plain;
    // If this value were used, the rate would be 4 / 1.5 instead of the 4 of the initial length,
    // step 9.
    plain.modify.Member().SetValue(1.5);
    plain.UpdateSyncRate();
    EXPECT_EQ(plain.GetSyncRate(), 4.0);
}

// At tempo 120 there are 2 quarter notes, or half a whole note, per second. With 4 cycles per
// whole note that is 2 cycles per second, so 2 / 48000 = 1 / 24000 per sample. The position counts
// quarter notes: 10 of them are 10 cycles, plus the phase offset of 0.25. A tempo of 0 still gives
// a rate, namely 0, while a negative tempo stops both outputs and a negative position stops the
// phase alone.
TEST(YHostSyncTests, RateAndPhaseComeFromTheTransportOnlyWhileSynchronised) {
    struct Case {
        bool on;
        double tempo, position;
        double rate, phase;
    };
    // A value that none of the cases can produce, so an output that still holds it was not
    // written.
    const double untouched = -7.0;
    for (const Case& c :
         {Case{true, 120, 10, 1.0 / 24000, 10.25}, Case{true, 0, 10, 0.0, 10.25},
          Case{true, 120, -1, 1.0 / 24000, untouched}, Case{true, -1, 10, untouched, untouched},
          Case{false, 120, 10, untouched, untouched}}) {
        ModulatorSync sync;
        sync.GetSyncSection().SetOn(c.on);
        YTransportInfo transport;
        transport.tempo = c.tempo;
        transport.position = c.position;
        double phase = untouched, rate = untouched;
        sync.GetSyncedRateAndPhase(transport, phase, rate, 48000);
        EXPECT_NEAR(rate, c.rate, 1e-15) << c.on << " " << c.tempo << " " << c.position;
        EXPECT_NEAR(phase, c.phase, 1e-12) << c.on << " " << c.tempo << " " << c.position;
    }
    // A rate that is not yet known (no sample rate) writes nothing.
    ModulatorSync sync;
    sync.GetSyncSection().SetOn(true);
    YTransportInfo transport;
    transport.tempo = 120;
    double phase = 1, rate = 2;
    // Dividing by a sample rate of 0 would give an infinite rate, so the caller's 2 has to stay.
    sync.GetSyncedRateAndPhase(transport, phase, rate, 0);
    EXPECT_EQ(rate, 2);
}

// Length is stored as its distance from step 7, but a new group starts at step 9. That is why even
// an untouched group writes one key: without it, the load would take the stored default and end at
// step 7.
TEST(YHostSyncTests, StoreWritesOnlyChangedKeysAndLoadsBoundedValues) {
    ModulatorSync defaults;
    YXMLItem written(YString("Sync"));
    YXMLStore writing{YXMLStore::kWriting, &written};
    defaults.Store(writing);
    // Length "1 / 4" is 2 steps above the stored default "1".
    EXPECT_EQ(written.GetAttributeCount(), 1);
    ASSERT_TRUE(written.HasAttribute(YHashedString("Length")));
    // GetAttribute takes no key. It returns the attribute that the HasAttribute call before it
    // found, so the two belong together in this order.
    EXPECT_EQ(written.GetAttribute().GetInt(), 2);

    // Round trip of a changed group.
    ModulatorSync changed;
    changed.GetSyncSection().SetOn(true);
    changed.length.Member().SelectStep(3);
    changed.type.Member().SelectStep(2);
    changed.phase.Member().SetValue(0.75);
    changed.count.Member().SetValue(5);
    YXMLItem item(YString("Sync"));
    YXMLStore save{YXMLStore::kWriting, &item};
    changed.Store(save);
    ModulatorSync loaded;
    YXMLStore load{0, &item};
    loaded.Store(load);
    EXPECT_TRUE(loaded.IsSyncOn());
    EXPECT_EQ(loaded.length.GetIndex(), 3);
    EXPECT_EQ(loaded.type.GetIndex(), 2);
    EXPECT_EQ(loaded.phase.GetValue(), 0.75);
    EXPECT_EQ(loaded.count.GetValue(), 5);
    // This is 1/16 * 4/3 / 5 = 1/60. No UpdateSyncRate is called here, so the load itself has to
    // recompute the rate.
    EXPECT_NEAR(loaded.GetSyncRate(), std::ldexp(1.0, 3 - 7) * (4.0 / 3.0) / 5, 1e-15);

    // An empty item gives "1", Straight, Phase 0.25, Count 1, off.
    YXMLItem empty(YString("Sync"));
    YXMLStore readEmpty{0, &empty};
    // The group still holds the values of the round trip, so this shows that a missing key resets
    // its parameter instead of leaving it alone.
    loaded.Store(readEmpty);
    EXPECT_FALSE(loaded.IsSyncOn());
    EXPECT_EQ(loaded.length.GetIndex(), 7);
    EXPECT_EQ(loaded.type.GetIndex(), 0);
    EXPECT_EQ(loaded.phase.GetValue(), 0.25);
    EXPECT_EQ(loaded.count.GetValue(), 1);
    EXPECT_EQ(loaded.GetSyncRate(), 1.0);

    // Values outside their ranges load at the nearest bound.
    struct Case {
        const char* key;
        int32_t stored;
        int32_t length, type, count;
    };
    // A stored Length of 9 means step 7 + 9 = 16, which is cut to 14, and -100 is raised to 0.
    // Count has to stay at 1 or more because the rate is divided by it. The other columns hold the
    // defaults of the keys that are missing.
    for (const Case& c :
         {Case{"Length", 9, 14, 0, 1}, Case{"Length", -100, 0, 0, 1}, Case{"Type", 7, 7, 3, 1},
          Case{"Count", 0, 7, 0, 1}, Case{"Count", 1000, 7, 0, 64}}) {
        YXMLItem bad(YString("Sync"));
        YVariant value;
        value.SetInt(c.stored);
        bad.SetAttribute(YHashedString(c.key), value);
        YXMLStore read{0, &bad};
        ModulatorSync sync;
        sync.Store(read);
        EXPECT_EQ(sync.length.GetIndex(), c.length) << c.key << " " << c.stored;
        EXPECT_EQ(sync.type.GetIndex(), c.type) << c.key << " " << c.stored;
        EXPECT_EQ(sync.count.GetValue(), c.count) << c.key << " " << c.stored;
    }
}

TEST(YHostSyncTests, SetUpMakesTheParametersTheOptionsAskFor) {
    YParameterOwner owner;
    YHostSync sync;
    sync.SetOptions(uint8_t(sync.GetOptions() | YHostSync::kHasCount));
    sync.Setup(&owner);
    ASSERT_EQ(owner.GetOwnParameters().size(), 5u);
    // The order is that of registration, with the section first. Modify is absent because its
    // option was not set.
    const char* keys[] = {"sync", "synclength__", "synctype", "syncphase", "synccount"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(owner.GetOwnParameters()[i]->GetShortName().ToUtf8(), keys[i]);
    EXPECT_EQ(sync.length.GetText().ToUtf8(), "1 / 4");
    EXPECT_EQ(sync.count.GetVersion(), 110300);
    EXPECT_EQ(sync.GetSyncSection().GetDisplay().number, 2);
}

} // namespace YHostSyncTestsDetail
