// Parameter operations while a state load holds the plug-in's parameter
// lock: they answer at once, and a value set meanwhile waits for the lock.

#include <gtest/gtest.h>

#include <memory>

#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "hosts/aax/tests/YAAXTestHost.h"
#include "plugin/core/YAudioPlugin.h"
#include "testing/YForeignLockHolder.h"
#include "testing/YTestHostAdapter.h"

TEST(YAAXParameterLockTests, ParameterCallsNeverWaitForAStateLoad) {
    using namespace YAAXTestHost;
    auto* plugin = new YTestGainPlugin;
    YAudioPluginAAXAdapter adapter(plugin);
    Controller controller;
    Transport transport;
    ASSERT_EQ(adapter.Initialize(&controller, &transport), aax::AAX_SUCCESS);
    adapter.SetParameterNormalizedValue("0", 0.25);
    Block block(2, 2, 64);
    block.Attach(adapter);
    block.Run(64);
    {
        YForeignLockHolder load(plugin->Locks().GetParameterLock());
        double value = -1;
        EXPECT_EQ(adapter.GetParameterNormalizedValue("0", &value), aax::AAX_SUCCESS);
        EXPECT_EQ(value, 0.0);
        aax::TextObject text;
        text.Set("stale");
        EXPECT_EQ(adapter.GetParameterName("0", &text), aax::AAX_SUCCESS);
        EXPECT_EQ(text.Get(), "");
        EXPECT_EQ(adapter.GetParameterStringFromValue("0", 0.5, &text, 32), aax::AAX_SUCCESS);
        EXPECT_EQ(text.Get(), "");
        adapter.SetParameterNormalizedValue("0", 0.75);
        adapter.UpdateParameterNormalizedValue("0", 0.75, aax::UpdateSource::kHost);
    }
    EXPECT_NEAR(plugin->gain.GetValueNormalized(), 0.25, 1e-9) << "nothing changed under the load's lock";
    // The host's value was kept for when the lock is free again.
    plugin->Ramps().ApplyPendingHostValues();
    EXPECT_NEAR(plugin->gain.GetValueNormalized(), 0.75, 1e-9);
}
