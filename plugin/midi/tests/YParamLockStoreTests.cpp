/*
 * Sends a plug-in's list of parameter locks through XML items in three forms: inside the full
 * state, inside a preset, and as a small preset of its own. Save writes a plug-in into a fresh
 * item, and Load sets the root flags of such an item before reading it into the same or another
 * plug-in. The tests then compare the list, its row indices and the parameter values.
 */
#include <gtest/gtest.h>

#include <memory>

#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/midi/YMultiParameterPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace YParamLockStoreTestsDetail {

struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
    }
};

struct Plugin : YMultiParameterPlugin {
    Plugin() { options.defaultChannelCount = 2; }
    YParamLock& Lock() { return GetHostTable().GetParamLock(); }
    // A name without a row in the host table leaves hostIndex at the default of Target, which is
    // how the tests add an entry for a parameter that does not exist.
    void Lock(const char* name, bool locked) {
        YParamLock::Target target;
        target.name = YString::ConstructAnsi(name);
        for (const auto& entry : GetHostTable().GetEntries())
            if (entry->idName == target.name) target.hostIndex = entry->index;
        target.locked = locked;
        Lock().AddTarget(target);
    }
    // The parameters range from 0 to 1, so the normalized v is also the plain value that GetValue
    // is compared with later.
    void Set(Real& parameter, double v) {
        parameter.SetNormalizedChecked(v);
        parameter.SetNormalized(v);
    }
    Real a{this, "A"};
    Real b{this, "B"};
};

std::unique_ptr<YXMLItem> Save(Plugin& plugin) {
    auto state = std::make_unique<YXMLItem>(YString("Plugin"));
    YXMLStore write{YXMLStore::kWriting, state.get()};
    EXPECT_TRUE(plugin.GetStateStore().StoreLock(write));
    return state;
}

// The flag on the root item alone decides between a preset and a full state, so it must be set
// before the read. The item stays with the caller and can be loaded again.
void Load(Plugin& plugin, std::unique_ptr<YXMLItem>& state, bool preset) {
    state->SetFlags(preset ? kStoreRootPreset : 0);
    YXMLStore read{0, state.get()};
    YString error;
    EXPECT_TRUE(plugin.GetStateStore().StoreLock(read, &error)) << error.ToUtf8();
}

} // namespace YParamLockStoreTestsDetail

TEST(YParamLockStoreTests, TheListTravelsWithTheStateAndKeepsUnknownNames) {
    using namespace YParamLockStoreTestsDetail;
    YTestHostAdapter host, otherHost;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    {
        std::unique_ptr<YXMLItem> state = Save(plugin);
        EXPECT_FALSE(state->HasSubItemDeep(YString("ParamLock"))) << "an empty list that is off";
    }
    plugin.Set(plugin.a, 0.3);
    plugin.Lock().SetEnabled(true);
    plugin.Lock("A", true);
    plugin.Lock("B", false);
    plugin.Lock("Gone", true);
    std::unique_ptr<YXMLItem> state = Save(plugin);
    EXPECT_NEAR(plugin.a.GetValue(), 0.3, 1e-12) << "a save changes nothing";

    Plugin& other = *new Plugin;
    ASSERT_TRUE(otherHost.Start(&other, 48000, 2, 2, 256));
    Load(other, state, false);
    YParamLock& lock = other.Lock();
    EXPECT_TRUE(lock.IsEnabled());
    ASSERT_EQ(lock.GetTargetCount(), 3);
    EXPECT_EQ(lock.GetTarget(0).name, "A");
    // Row indices are looked up by name in the loading plug-in, so the entry has to lead to the
    // parameter of `other`, not to that of `plugin`.
    EXPECT_EQ(other.GetHostTable().GetParameter(lock.GetTarget(0).hostIndex), &other.a);
    EXPECT_NEAR(lock.GetTarget(0).value, 0.3, 1e-12) << "the value at the moment of storing";
    EXPECT_TRUE(lock.GetTarget(0).locked);
    EXPECT_FALSE(lock.GetTarget(1).locked);
    EXPECT_EQ(lock.GetTarget(2).name, "Gone");
    EXPECT_LT(lock.GetTarget(2).hostIndex, 0);
    EXPECT_NEAR(other.a.GetValue(), 0.3, 1e-12);

    // Saved again, the unknown name is still there.
    std::unique_ptr<YXMLItem> again = Save(other);
    // `plugin` still holds its own three entries here, so a count of 3 also shows that loading
    // does not add to the existing list.
    Load(plugin, again, false);
    ASSERT_EQ(plugin.Lock().GetTargetCount(), 3);
    EXPECT_EQ(plugin.Lock().GetTarget(2).name, "Gone");

    // A state without the element empties the list and switches it off.
    Plugin& fresh = *new Plugin;
    YTestHostAdapter freshHost;
    ASSERT_TRUE(freshHost.Start(&fresh, 48000, 2, 2, 256));
    std::unique_ptr<YXMLItem> empty = Save(fresh);
    Load(plugin, empty, false);
    EXPECT_FALSE(plugin.Lock().IsEnabled());
    EXPECT_EQ(plugin.Lock().GetTargetCount(), 0);
}

TEST(YParamLockStoreTests, APresetKeepsTheListAndTheLockedValues) {
    using namespace YParamLockStoreTestsDetail;
    YTestHostAdapter host, presetHost;
    Plugin& source = *new Plugin;
    ASSERT_TRUE(presetHost.Start(&source, 48000, 2, 2, 256));
    source.Set(source.a, 0.9);
    source.Set(source.b, 0.9);
    // The source never touched its lock list, so this item carries no list. In a full state that
    // would empty the list of the loading plug-in; in a preset it must not.
    std::unique_ptr<YXMLItem> preset = Save(source);

    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    plugin.Set(plugin.a, 0.2);
    plugin.Set(plugin.b, 0.2);
    plugin.Lock().SetEnabled(true);
    plugin.Lock("A", true);
    // B is in the list but not locked, so the preset may change it from 0.2 to 0.9 while A stays
    // at 0.2.
    plugin.Lock("B", false);
    Load(plugin, preset, true);
    EXPECT_NEAR(plugin.b.GetValue(), 0.9, 1e-12) << "the preset carries values";
    EXPECT_NEAR(plugin.a.GetValue(), 0.2, 1e-12) << "the locked one keeps its own";
    EXPECT_TRUE(plugin.Lock().IsEnabled());
    ASSERT_EQ(plugin.Lock().GetTargetCount(), 2);
    EXPECT_EQ(plugin.GetHostTable().GetParameter(plugin.Lock().GetTarget(0).hostIndex), &plugin.a);
}

TEST(YParamLockStoreTests, TheListsOwnPresetHoldsOnlyItsEntries) {
    using namespace YParamLockStoreTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    plugin.Lock().SetEnabled(true);
    plugin.Lock("A", true);
    plugin.Lock("B", true);
    YXMLItem preset(YString("Preset"));
    YXMLStore write{YXMLStore::kWriting, &preset};
    plugin.StoreParamLockPreset(write);
    EXPECT_EQ(preset.GetSubItemCount(), 2);
    EXPECT_FALSE(preset.HasAttribute(YHashedString("Enabled")));

    plugin.Lock().RemoveAllTargets();
    // The list now differs from the stored one in length and in the flag of B, so the checks below
    // pass only if reading replaces both.
    plugin.Lock("B", false);
    YXMLStore read{0, &preset};
    plugin.StoreParamLockPreset(read);
    ASSERT_EQ(plugin.Lock().GetTargetCount(), 2);
    EXPECT_EQ(plugin.Lock().GetTarget(0).name, "A");
    EXPECT_TRUE(plugin.Lock().GetTarget(1).locked);
}
