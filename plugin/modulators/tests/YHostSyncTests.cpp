#include <gtest/gtest.h>

#include <memory>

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
    ASSERT_EQ(owner.GetOwnParameters().size(), 1u);
    EXPECT_EQ(owner.GetOwnParameters()[0], &section);

    // The switch is the section's on state.
    section.SetNormalizedChecked(1.0);
    EXPECT_TRUE(sync.IsSyncOn());
}

TEST(YHostSyncTests, TheDerivedClassComputesTheRateAndIsDestroyedThroughTheBase) {
    bool destroyed = false;
    std::unique_ptr<YHostSyncBase> sync = std::make_unique<FixedNoteSync>(&destroyed);
    sync->SetupSection(nullptr);
    sync->UpdateSyncRate();
    EXPECT_DOUBLE_EQ(sync->GetSyncRate(), 4.0 / 1.5);
    EXPECT_EQ(sync->GetPhaseOffset(), 0.25);

    // The event leaves its listener when the object goes.
    Listener listener;
    sync->GetSyncEvent().ConnectMethod(&listener, &Listener::OnEvent);
    EXPECT_EQ(listener.ConnectedEvents().size(), 1u);
    sync.reset();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(listener.ConnectedEvents().empty());
}

} // namespace YHostSyncTestsDetail
