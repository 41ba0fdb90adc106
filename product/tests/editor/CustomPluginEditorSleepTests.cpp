/*
 * Builds the panel's settings entries as data and runs one entry's command directly, so no menu is
 * shown and no input is sent. The window is created but not attached, which is enough to reach its
 * panel. The sleep option lives in the global GUI settings, so the test saves it, turns it on,
 * lets the command turn it off and finally puts the saved value back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/YPluginEditorPanel.h"
#include "editor/YPluginEditorWindow.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "product/CustomPlugin.h"
#include "product/tests/CustomPluginTestHost.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YX11TestHost.h"

// The product sleeps on silence, so its settings menu offers the global
// switch and, while that is on, the status line; the switch turns it off.
TEST(CustomPluginEditorSleepTests, TheSettingsMenuOffersSleepOnSilenceAndItsStatus) {
    YX11TestHost host(1600, 420);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders user{folder};
    user.Set("XDG_DOCUMENTS_DIR", folder.PathOf("docs"));
    CustomPlugin::SetMachinePresetRoot(folder.TextOf("share"));
    YTestHostAdapter adapter;
    CustomPlugin* plugin = StartProductInTestHost(adapter);
    ASSERT_NE(plugin, nullptr);
    YWindowsModule module;
    module.InitializeGUI();
    YPluginEditorWindow window(&module, plugin);
    ASSERT_TRUE(window.Create());
    YPluginEditorPanel& panel = *window.GetPanel();
    YGlobalGUISettings& settings = YWindows::GetGlobalSettings();
    const bool saved = settings.pluginSleepOnSilence.load();
    // The checks from here on are non-fatal, so a failing one still lets the test reach the lines
    // that restore the global option.
    settings.pluginSleepOnSilence.store(true);
    EXPECT_TRUE(plugin->SupportsSleepOnSilence());
    // Awake: the plug-in processes.
    EXPECT_FALSE(plugin->IsSleepStatusDisabled());
    std::vector<YAutomatable*> multis;
    // Builds the entries anew at each call, so the text follows the option's present value.
    // "(none)" stands for an entry that is missing, which differs from one with an empty text.
    auto textOf = [&](int32_t id) -> std::string {
        for (const YSettingsMenuEntry& e : panel.BuildSettingsEntries(multis))
            if (e.id == id) return e.text.ToUtf8();
        return "(none)";
    };
    EXPECT_EQ(textOf(301), "Intelligent sleep on silence");
    EXPECT_EQ(textOf(302), "Current status: Active");
    panel.RunSettingsCommand(301, multis);
    EXPECT_FALSE(settings.pluginSleepOnSilence.load());
    EXPECT_EQ(textOf(301), "Intelligent sleep on silence");
    EXPECT_EQ(textOf(302), "(none)");
    settings.pluginSleepOnSilence.store(saved);
    CustomPlugin::SetMachinePresetRoot(YString::ConstructAnsi("/usr/local/share"));
}
