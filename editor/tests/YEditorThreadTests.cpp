// The editor's tree beside the audio thread: the GUI thread edits a
// parameter through its control and repaints the tree (the control paints
// the value it reads) while the audio thread processes blocks. Meant for
// ThreadSanitizer (label "threads"); elsewhere it checks that both sides got
// through their work.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "graphics/YDrawer.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/layouts/YObjectLayout.h"
#include "testing/YAudioThread.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YX11TestHost.h"

namespace {

// A bar that shows a parameter's value and sets it on a click.
class ValueBar : public YControl {
public:
    // Switches off the automatic minimum on both axes, so that the fixed 200 by 30 is what the
    // layout works with.
    ValueBar(YControl* parent, YTestGainPlugin& plugin, int32_t row)
        : YControl(parent, YString::Static("gain")), plugin(plugin), row(row) {
        minimalSize = {200, 30};
        Clear(YControlFlag::AutoMinimalWidth);
        Clear(YControlFlag::AutoMinimalHeight);
    }
    // Reads the parameter straight from the plug-in on the GUI thread, possibly in the middle of a
    // block; this is the read that the test sets against the audio thread. The bar's right edge
    // runs from 0 at value 0 to shown.x - 1 at value 1, the same edge as the background.
    void Paint(YDrawer& drawer) override {
        const YPoint shown = GetEffectiveSize();
        const double value = plugin.gain.GetValueNormalized();
        drawer.FillRectangle({0, 0, shown.x - 1, shown.y - 1}, 0xFF202020, YMixingMode::Copy);
        drawer.FillRectangle({0, 0, int32_t(value * (shown.x - 1)), shown.y - 1}, 0xFF40C040,
                             YMixingMode::Copy);
        ++paints;
    }
    // The edit goes through the plug-in's ramps by table row instead of writing the parameter
    // directly, then marks the bar so that the next flush paints it.
    void Edit(double value) {
        plugin.Ramps().SetParameterEdited(0, row, value);
        InvalidateControl();
    }

    YTestGainPlugin& plugin;
    int32_t row;
    std::atomic<int32_t> paints{0};
};

TEST(YEditorThreadTests, TheTreeEditsAndRepaintsWhileBlocksRun) {
    YX11TestHost host(300, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders users(folder);
    YTestHostAdapter adapter;
    auto* plugin = new YTestGainPlugin(2);
    ASSERT_TRUE(adapter.Start(plugin, 48000.0, 2, 2, 256));
    // Filled before the audio thread exists, so the input needs no synchronisation.
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < 256; ++i) adapter.Input(ch)[size_t(i)] = 0.25f;
    const int32_t row = plugin->GetHostTable().GetParameterIndex(&plugin->gain);
    ASSERT_GE(row, 0);

    YWindowsModule module;
    // The setting belongs to the whole process, so it is changed before the GUI starts and put
    // back at the end.
    const int32_t savedEnable = YWindows::GetGlobalSettings().enable;
    YWindows::GetGlobalSettings().enable = 0;
    module.InitializeGUI();
    auto* root = new YControl(module.GetContextControl(), YString::Static("editor"));
    root->size = {300, 100};
    root->Clear(YControlFlag::GrowToMinimal);
    auto* column = new YObjectLayout(root, 1);
    auto* bar = new ValueBar(root, *plugin, row);
    column->Add(*bar);
    root->CreateNativeWindow(YString::Static("editor"), false, {}, root->size, nullptr, true);
    ASSERT_TRUE(root->SetHostParent(host.Window()));
    root->ShowWindow();
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();

    // Holds the audio thread before its first block until the GUI loop is about to start, so the
    // two really overlap. Declared before the thread object, it also outlives it.
    std::atomic<bool> guiRunning{false};
    YAudioThread audio(
        [&](int32_t) {
            while (!guiRunning.load()) std::this_thread::yield();
            adapter.Process(256);
        },
        1500, 1500);
    int32_t edits = 0;
    guiRunning.store(true);
    while (!audio.IsDone()) {
        // Steps through 0, 1/17 and so on up to 16/17 and starts again, so each edit differs from
        // the one before and there is something new to paint.
        bar->Edit((edits % 17) / 17.0);
        root->FlushPendingRepaint();
        system->ProcessMessages();
        YWindows::Get()->OnTimer();
        ++edits;
        std::this_thread::yield();
    }
    // The audio thread is stopped before the counters are read and the tree is deleted.
    EXPECT_EQ(audio.Stop(), 1500);
    host.Pump(200);
    EXPECT_GT(edits, 0);
    EXPECT_GT(bar->paints.load(), 0);
    EXPECT_GT(plugin->processedSamples.load(), 0);
    // The bar refers to the plug-in and hangs below the module's context control, so the tree goes
    // while both are still there.
    delete root;
    YWindows::GetGlobalSettings().enable = savedEnable;
}

} // namespace
