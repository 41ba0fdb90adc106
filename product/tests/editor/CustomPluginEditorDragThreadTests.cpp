// Drags on the product's knobs through real pointer moves on an X server
// while a host's audio thread runs blocks that feed the meters (label
// "threads": they also run under ThreadSanitizer).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "editor/YPluginEditorPanel.h"
#include "editor/YPluginEditorWindow.h"
#include "gui/controls/YDragValueControl.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "platform/X11TestInput.h"
#include "plugin/midi/YMultiParameter.h"
#include "product/CustomPlugin.h"
#include "product/tests/CustomPluginTestHost.h"
#include "testing/YAudioThread.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YX11TestHost.h"

namespace CustomPluginEditorDragThreadTestsDetail {

constexpr int32_t kBlock = 256;

YControl* FindChild(YControl& parent, const char* id) {
    for (int32_t i = 0; i < parent.GetChildCount(); ++i) {
        YControl* child = parent.GetChild(i);
        if (child->GetId() == YString::FromUtf8(id)) return child;
        if (YControl* found = FindChild(*child, id)) return found;
    }
    return nullptr;
}

// A host that hands the plug-in's own edits back to it in its blocks, as
// hosts that keep the edited value as theirs do, and always a block late:
// each block gets the value the host had at the block before, so that an
// older value lands between the editor's moves.
class EchoingHost : public YTestHostAdapter {
public:
    void SetParameterAutomated(int32_t index, double value) override {
        YTestHostAdapter::SetParameterAutomated(index, value);
        if (index == echoed.load()) latest.store(value);
    }
    // Audio thread, before each block.
    void HandBack(YAudioPluginBase& plugin) {
        if (held >= 0) plugin.SetParameterFromHost(0, echoed.load(), held);
        held = latest.exchange(-1);
    }

    std::atomic<int32_t> echoed{-1};

private:
    std::atomic<double> latest{-1};
    double held = -1;
};

} // namespace CustomPluginEditorDragThreadTestsDetail

using namespace CustomPluginEditorDragThreadTestsDetail;

// "Gain in" dragged from 2.00 by one-pixel moves from another program's
// connection (a fast mouse's 1-2 ms apart, a slow one's 10-20 ms apart),
// in software and in OpenGL, while blocks of a swelling and fading sine move
// the meters and the host hands every edit back a block late: each move
// counts once, 100 up reach 6.00 and 50 down from there 4.00.
TEST(CustomPluginEditorDragThreadTests, AKnobDragCountsEveryMoveWhileMetersMoveAndTheHostHandsEditsBack) {
    YX11TestHost host(1900, 420);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders user(folder);
    EchoingHost adapter;
    CustomPlugin* plugin = StartProductInTestHost(adapter, kBlock);
    ASSERT_NE(plugin, nullptr);
    YMultiValueParameter& gainIn = plugin->GetMultiParameters().Get(0)->GetValueParameter();
    const YAutomatable& outMeter = plugin->GetMultiParameters().Get(11)->GetValueParameter();
    adapter.echoed = plugin->GetHostTable().GetParameterIndex(&gainIn);
    ASSERT_GE(adapter.echoed.load(), 0);

    YAudioThread audio([&](int32_t block) {
        const float peak = block / 8 % 2 ? 0.5f : 0.05f;
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kBlock; ++i)
                adapter.Input(c)[size_t(i)] = peak * std::sin(0.05f * float(block * kBlock + i) + float(c));
        adapter.HandBack(*plugin);
        adapter.Process(kBlock);
        // About the pace of 256 samples at 48 kHz.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    const int32_t savedEnable = YWindows::GetGlobalSettings().enable;
    for (const int32_t enable : {0, 1}) {
        SCOPED_TRACE(enable ? "GL" : "Software");
        YWindows::GetGlobalSettings().enable = enable;
        YWindowsModule module;
        YPluginEditorWindow window(&module, plugin);
        ASSERT_TRUE(window.Create());
        ASSERT_TRUE(window.Attach(host.Window()));
        const auto run = [&](int32_t milliseconds, const std::function<bool()>& done = {}) {
            host.Pump(milliseconds, [&] {
                YPluginEditorWindow::RunGUI();
                return done && done();
            });
        };
        gainIn.Member().SetValue(0.2);
        gainIn.SetState(true, true, true);
        run(300);
        auto* knob = dynamic_cast<YDragValueControl*>(FindChild(*window.GetPanel(), "1"));
        ASSERT_NE(knob, nullptr);
        // The lock under which the host's values write the knob's value.
        EXPECT_EQ(knob->valueLock, &plugin->Locks().GetParameterLock());

        struct Drag {
            int32_t moves, dy, gapMicroseconds;
            double reached;
        };
        for (const Drag& d : {Drag{100, -1, 1000, 0.6}, Drag{50, 1, 10000, 0.4}}) {
            SCOPED_TRACE(std::to_string(d.moves) + (d.dy < 0 ? " up, " : " down, ") +
                         std::to_string(d.gapMicroseconds) + " us apart");
            host.MoveTo(knob->totalPosition.x + knob->size.x / 2, knob->totalPosition.y + knob->size.y / 2);
            run(100);
            host.Button(1, true);
            run(5000, [&] { return knob->IsDragging(); });
            ASSERT_TRUE(knob->IsDragging());
            X11TestMouse mouse;
            ASSERT_TRUE(mouse.IsReady());
            std::atomic<bool> moved{false};
            std::thread hand([&] {
                for (int32_t i = 0; i < d.moves; ++i) {
                    mouse.MoveBy(0, d.dy);
                    std::this_thread::sleep_for(std::chrono::microseconds(d.gapMicroseconds * (1 + i % 2)));
                }
                moved = true;
            });
            // The meters' values while the pointer moves and until the release.
            std::set<double> metered;
            run(20000, [&] {
                metered.insert(outMeter.GetNormalized());
                return moved.load();
            });
            hand.join();
            run(300, [&] {
                metered.insert(outMeter.GetNormalized());
                return false;
            });
            host.Button(1, false);
            // The host's last word is the drag's last value: it hands the
            // last edit back two blocks on, and a paced audio thread may be
            // slow to get there on a loaded machine.
            const int32_t releasedAt = audio.GetBlockCount();
            run(10000, [&] {
                return audio.GetBlockCount() >= releasedAt + 3 &&
                       std::abs(gainIn.GetValueNormalized() - d.reached) <= 1e-9;
            });
            EXPECT_NEAR(gainIn.GetValueNormalized(), d.reached, 1e-9);
            EXPECT_GE(metered.size(), 2u) << "the meters stood still during the drag";
        }
        window.Detach();
    }
    YWindows::GetGlobalSettings().enable = savedEnable;
    audio.Stop();
}
