// The product's editor opened and closed while a host's audio thread runs
// blocks: the dynamics module's level meters get their panels in each
// editor and let go of them when it closes (label "threads": they also run
// under ThreadSanitizer).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "editor/YPluginEditorPanel.h"
#include "editor/YPluginEditorWindow.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/YWindows.h"
#include "gui/displays/YLevelMeter.h"
#include "io/module/YWarningBox.h"
#include "io/xml/YXMLItem.h"
#include "modules/dynamics/YZestraComp.h"
#include "plugin/core/YMeters.h"
#include "product/CustomPlugin.h"
#include "product/tests/CustomPluginTestHost.h"
#include "testing/YAudioThread.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTestHostAdapter.h"

namespace CustomPluginEditorMetersTestsDetail {

constexpr int32_t kBlock = 256;

void Quiet(const YString&) {}

bool IsInside(const YControl* control, const YControl* ancestor) {
    for (; control; control = control->GetParent())
        if (control == ancestor) return true;
    return false;
}

} // namespace CustomPluginEditorMetersTestsDetail

using namespace CustomPluginEditorMetersTestsDetail;

TEST(CustomPluginEditorMetersTests, EditorsOpenedAndClosedWhileBlocksRunLeaveNoMeterPanels) {
    YTestGUIFixture gui;
    const YWarningBoxHook previous = SetWarningBoxHook(&Quiet);
    YTestHostAdapter host;
    CustomPlugin* plugin = StartProductInTestHost(host, kBlock);
    ASSERT_NE(plugin, nullptr);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < kBlock; ++i) host.Input(c)[size_t(i)] = 0.3f * float(std::sin(0.05 * i + c));
    auto& dynamics =
        dynamic_cast<YZestraComp&>(*plugin->FindModule(YString::ConstructAnsi("ZestraComp 1")).plugin);
    YMeters& meters = dynamics.Meters().Meters();
    // The editor makes the level meters when it first opens.
    ASSERT_EQ(meters.GetLevelMeterCount(), 0);

    YAudioThread audio([&](int32_t) {
        host.Process(kBlock);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    for (int32_t round = 0; round < 20; ++round) {
        {
            YPluginEditorWindow window(&gui.module, plugin);
            ASSERT_TRUE(window.Create()) << "round " << round;
            // Input, side-chain, output and gain reduction, made once.
            ASSERT_EQ(meters.GetLevelMeterCount(), 4) << "round " << round;
            for (int32_t i = 0; i < meters.GetLevelMeterCount(); ++i) {
                auto& meter = static_cast<YLevelMeter&>(meters.GetLevelMeter(i));
                ASSERT_NE(meter.GetPanel(), nullptr) << "round " << round << ", meter " << i;
                EXPECT_TRUE(IsInside(meter.GetPanel(), window.GetRoot()));
                EXPECT_GT(meter.GetChannelControlCount(), 0);
            }
            EXPECT_TRUE(meters.IsActive()) << "round " << round;
        }
        // The panels went with the editor; the meters stay registered.
        ASSERT_EQ(meters.GetLevelMeterCount(), 4);
        EXPECT_FALSE(meters.IsActive()) << "round " << round;
        for (int32_t i = 0; i < meters.GetLevelMeterCount(); ++i) {
            EXPECT_EQ(static_cast<YLevelMeter&>(meters.GetLevelMeter(i)).GetPanel(), nullptr)
                << "round " << round << ", meter " << i;
            EXPECT_EQ(static_cast<YLevelMeter&>(meters.GetLevelMeter(i)).GetChannelControlCount(), 0);
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (audio.GetBlockCount() < 20 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(audio.Stop(), 20);
    SetWarningBoxHook(previous);
}

// Loads that rebuild the chain on another thread while the editor's GUI
// ticks update and attach the meters and a host thread runs blocks: a tick
// never walks the modules of a chain being rebuilt, and after the last load
// the new module's meters are in the editor.
TEST(CustomPluginEditorMetersTests, GUITicksStayOffAChainThatALoadRebuilds) {
    YTestGUIFixture gui;
    const YWarningBoxHook previous = SetWarningBoxHook(&Quiet);
    YTestHostAdapter host;
    CustomPlugin* plugin = StartProductInTestHost(host, kBlock);
    ASSERT_NE(plugin, nullptr);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < kBlock; ++i) host.Input(c)[size_t(i)] = 0.3f * float(std::sin(0.05 * i + c));
    YXMLItem contents(YString::ConstructAnsi("YXXXsettings"));
    {
        YXMLStore store{YXMLStore::kWriting, &contents};
        ASSERT_TRUE(plugin->StoreContentsLock(store));
    }
    YPluginEditorWindow window(&gui.module, plugin);
    ASSERT_TRUE(window.Create());

    YAudioThread audio([&](int32_t) {
        host.Process(kBlock);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    std::atomic<bool> loaded{false};
    std::thread loader([&] {
        for (int32_t round = 0; round < 10; ++round) {
            YXMLStore store{0, &contents};
            plugin->StoreContentsLock(store);
        }
        loaded = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!loaded && std::chrono::steady_clock::now() < deadline) {
        YWindows::Get()->OnTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    loader.join();
    EXPECT_TRUE(loaded.load());
    YWindows::Get()->OnTimer();
    auto& dynamics =
        dynamic_cast<YZestraComp&>(*plugin->FindModule(YString::ConstructAnsi("ZestraComp 1")).plugin);
    YMeters& meters = dynamics.Meters().Meters();
    EXPECT_TRUE(meters.IsActive());
    for (int32_t i = 0; i < meters.GetLevelMeterCount(); ++i) {
        ASSERT_NE(static_cast<YLevelMeter&>(meters.GetLevelMeter(i)).GetPanel(), nullptr) << i;
        EXPECT_TRUE(IsInside(static_cast<YLevelMeter&>(meters.GetLevelMeter(i)).GetPanel(), window.GetRoot()))
            << i;
    }
    EXPECT_GE(audio.Stop(), 1);
    SetWarningBoxHook(previous);
}
