// Proves that a bypass change on the audio thread only marks the controls
// that hide on bypass: no allocation, no wait, no control touched; the next
// GUI tick updates them.

#include <gtest/gtest.h>

#include <thread>

#include "gui/core/YControl.h"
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

} // namespace YMultiParameterBypassRealtimeTestsDetail

TEST(YMultiParameterBypassRealtimeTests, ABypassChangeOnTheAudioThreadReachesTheControlsAtTheNextTick) {
    YTestHostAdapter host;
    auto& plugin = *new YMultiParameterBypassRealtimeTestsDetail::Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YControl meter(nullptr, YString::Static("meter")), knob(nullptr, YString::Static("knob"));
    YMultiParameterEditorControls& hiding = plugin.GetMultiParameters().Get(0)->EditorControls();
    hiding.attached = {&meter};
    hiding.hideOnBypass = true;
    plugin.GetMultiParameters().Get(1)->EditorControls().attached = {&knob};
    plugin.ProcessUpdate();
    ASSERT_TRUE(meter.Has(YControlFlag::Visible));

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
        EXPECT_EQ(meter.Has(YControlFlag::Visible), on);
        plugin.ProcessUpdate();
        EXPECT_EQ(meter.Has(YControlFlag::Visible), !on) << on;
        EXPECT_TRUE(knob.Has(YControlFlag::Visible));
    }
    plugin.GetMultiParameters().Get(0)->DetachControls();
    plugin.GetMultiParameters().Get(1)->DetachControls();
}
