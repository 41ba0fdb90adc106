#include <gtest/gtest.h>

#include <thread>

#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "testing/YGUITestControls.h"
#include "testing/YX11TestHost.h"

namespace {

TEST(YWindowSystemThreadTests, ShowAndHideFromAnotherThreadRunOnTheGUIThread) {
    YX11TestHost host(200, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YGUIModuleFixture gui;
    auto* root = new YColourControl(gui.module.GetContextControl(), "root", 0xFF336699, {}, {100, 50});
    root->CreateNativeWindow(YString::Static("editor"), false, {}, root->size, nullptr, true);
    ASSERT_TRUE(root->SetHostParent(host.Window()));
    root->ShowWindow();
    YWindowSystem& system = *YGUIBasics::InstalledWindowSystem();
    ASSERT_TRUE(system.IsVisible(*root));

    // The other thread only queues; nothing changes until the GUI thread runs.
    std::thread([&] { system.Hide(*root); }).join();
    EXPECT_TRUE(system.IsVisible(*root));
    system.ProcessMessages();
    EXPECT_FALSE(system.IsVisible(*root));
    std::thread([&] { system.Show(*root); }).join();
    system.ProcessMessages();
    EXPECT_TRUE(system.IsVisible(*root));
    // A request for a window destroyed before the GUI thread ran is dropped.
    std::thread([&] { system.Hide(*root); }).join();
    delete root;
    system.ProcessMessages();
}

} // namespace
