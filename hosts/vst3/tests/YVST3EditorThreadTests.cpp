// The host's audio thread running blocks while its UI thread runs the open
// editor and holds the GUI lock: run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "gui/core/YWindows.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "io/module/YGlobalRegistry.h"
#include "product/YProductIdentity.h"
#include "testing/YAudioThread.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YVST3TestFrame.h"
#include "testing/YVST3TestHost.h"
#include "testing/YX11TestHost.h"

TEST(YVST3EditorThreadTests, BlocksNeverWaitForTheGUILock) {
    using namespace YVST3TestHost;
    constexpr int32_t kBlock = 64;
    YX11TestHost window(900, 700);
    ASSERT_TRUE(window.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders users(folder);
    // The software path; the OpenGL drawer has tests of its own.
    YWindows::GetGlobalSettings().enable = 0;
    vst3::FUnknown* made =
        YVST3DispatchCreateInstance(nullptr, YProductIdentity::kProductName, YProductIdentity::kCategory);
    ASSERT_NE(made, nullptr);
    auto* adapter = static_cast<YAudioPluginVST3Adapter*>(static_cast<vst3::IAudioProcessor*>(made));
    adapter->initialize(nullptr);
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kBlock, 48000.0};
    adapter->setupProcessing(setup);
    adapter->setActive(1);
    adapter->setProcessing(1);
    vst3::IPlugView* view = adapter->createView("editor");
    ASSERT_NE(view, nullptr);
    YVST3TestFrame frame;
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(window.Window())), "X11EmbedWindowID"),
              vst3::kResultOk);

    Block block(2, 1, 2, kBlock);
    YAudioThread audio([&](int32_t) { block.Run(*adapter, kBlock); });
    // While the UI thread holds the GUI lock, blocks go on.
    {
        YScopedLock guiLock(YGlobalRegistry::Get().GetGUILock());
        const int32_t before = audio.GetBlockCount();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (audio.GetBlockCount() < before + 50 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GE(audio.GetBlockCount(), before + 50);
    }
    // And while the editor runs its ticks and paints.
    for (int32_t i = 0; i < 20; ++i) {
        vst3::ViewRect size{0, 0, 800 + i, 600};
        view->onSize(&size);
        frame.Pump();
    }
    audio.Stop();
    view->removed();
    view->release();
    adapter->setProcessing(0);
    adapter->setActive(0);
    adapter->terminate();
    adapter->release();
}
