// Proves that a bypass change on the audio thread only marks the controls
// that hide on bypass: no allocation, no wait, no control touched; the next
// GUI tick updates them.

#include <gtest/gtest.h>

#include <thread>

#include "plugin/midi/YMultiParameterPlugin.h"
#include "runtime/YEvent.h"
#include "testing/YAllocationCounter.h"
#include "testing/YTestHostAdapter.h"

namespace YMultiParameterBypassRealtimeTestsDetail {

struct Plugin : YMultiParameterPlugin {
    Plugin() {
        options.defaultChannelCount = 2;
        options.multiParameterCount = 2;
    }
};

// The editor's controls of a multiparameter as visibility switches; a
// visibility set on another thread than the test's counts as touched.
struct Controls final : YMultiParameterControlView {
    bool HasControls() const override { return attached; }
    bool Follow(bool, bool on) override {
        if (std::this_thread::get_id() != gui) touchedElsewhere = true;
        const bool changed = on != visible;
        visible = on;
        return changed;
    }
    void LayOutPanel() override {}
    void Forget() override { attached = false; }
    std::thread::id gui = std::this_thread::get_id();
    bool attached = true, visible = true, touchedElsewhere = false;
};

} // namespace YMultiParameterBypassRealtimeTestsDetail

TEST(YMultiParameterBypassRealtimeTests, ABypassChangeOnTheAudioThreadReachesTheControlsAtTheNextTick) {
    YTestHostAdapter host;
    auto& plugin = *new YMultiParameterBypassRealtimeTestsDetail::Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YMultiParameterBypassRealtimeTestsDetail::Controls meter, knob;
    YMultiParameterEditorControls& hiding = plugin.GetMultiParameters().Get(0)->EditorControls();
    hiding.view = &meter;
    hiding.hideOnBypass = true;
    plugin.GetMultiParameters().Get(1)->EditorControls().view = &knob;
    plugin.ProcessUpdate();
    ASSERT_TRUE(meter.visible);

    for (const bool on : {true, false}) {
        int64_t allocations = -1;
        uint64_t waits = 1;
        bool changed = false;
        std::thread audio([&] {
            YRealtimeEventScope realtime;
            YAllocationCounter::Watch watch;
            changed = plugin.SetBypass(on);
            allocations = watch.Allocations();
            waits = watch.Waits();
        });
        audio.join();
        EXPECT_TRUE(changed);
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(waits, 0u);
        // Untouched until the GUI tick.
        EXPECT_EQ(meter.visible, on);
        plugin.ProcessUpdate();
        EXPECT_EQ(meter.visible, !on) << on;
        EXPECT_TRUE(knob.visible);
    }
    EXPECT_FALSE(meter.touchedElsewhere);
    EXPECT_FALSE(knob.touchedElsewhere);
    plugin.GetMultiParameters().Get(0)->DetachControls();
    plugin.GetMultiParameters().Get(1)->DetachControls();
    hiding.view = nullptr;
    plugin.GetMultiParameters().Get(1)->EditorControls().view = nullptr;
}
