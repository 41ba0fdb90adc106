#include <gtest/gtest.h>

#include "core/YHashedString.h"
#include "gui/core/YWindows.h"
#include "io/xml/YXMLItem.h"
#include "plugin/core/YParameterMenu.h"
#include "plugin/core/YSleepTracker.h"

namespace {

// The plug-in core reads the process settings that the GUI settings load:
// what "GPU.xml" says is what the block road and the editor see.
TEST(YGUISettingsLinkTests, ThePlugInFollowsTheGUIsSettings) {
    YXMLItem gpu(YString::Static("GPU"));
    for (const char* key : {"PluginSleepOnSilence", "EnablePluginKeyboardInput"}) {
        YVariant off;
        off.SetInt(0);
        gpu.SetAttribute(YHashedString(key), off);
    }
    YWindows::StoreGlobalSettings(gpu, false);
    EXPECT_FALSE(YSleepTracker::GlobalSleepOnSilence());
    EXPECT_FALSE(YPluginGUITick::PluginKeyboardInput().load());
    YSleepTracker::SetGlobalSleepOnSilence(true);
    EXPECT_TRUE(YWindows::GetGlobalSettings().pluginSleepOnSilence.load());
    YWindows::GetGlobalSettings().Reset();
    EXPECT_TRUE(YPluginGUITick::PluginKeyboardInput().load());
}

} // namespace
