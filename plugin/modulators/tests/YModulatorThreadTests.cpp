// Modulators across threads: the audio thread runs blocks with every
// modulator switched on while the UI thread switches their modes, edits
// their links and link shapes, loads modulator presets and plug-in states
// (with host synchronisation and the follower's detection settings).
// Meant to run under ThreadSanitizer (label "threads").

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "io/xml/YXMLItem.h"
#include "plugin/midi/YParameterLink.h"
#include "plugin/modulators/YHostSync.h"
#include "plugin/modulators/YModulatorPlugin.h"
#include "testing/YAudioThread.h"
#include "testing/YTestHostAdapter.h"

namespace YModulatorThreadTestsDetail {

struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0.5), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
    }
};

struct Plugin : YModulatorPlugin {
    Plugin() {
        options.defaultChannelCount = 2;
        options.modulatorCount = 2;
    }
    Real a{this, "A"};
    Real b{this, "B"};
};

} // namespace YModulatorThreadTestsDetail

TEST(YModulatorThreadTests, ModeSwitchesLinkEditsAndLoadsRaceFreeWithProcessing) {
    using namespace YModulatorThreadTestsDetail;
    YTestHostAdapter adapter;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(adapter.Start(&plugin, 48000.0, 2, 2, 256));
    for (int32_t ch = 0; ch < 2; ++ch) std::fill(adapter.Input(ch).begin(), adapter.Input(ch).end(), 0.25f);
    for (int32_t i = 0; i < 2; ++i) {
        YLFO& lfo = *plugin.GetModulator(i);
        YScopedLock hold(lfo.GetItemLock());
        YParameterLink& link = lfo.AddLink();
        link.SetParameterName(YString(i ? "B" : "A"));
        link.SetEnabled(true);
        link.ResolveTarget();
        lfo.GetSettings().enabledParameter.SetNormalizedChecked(1);
        lfo.GetSettings().enabledParameter.SetNormalized(1);
    }
    // Modulator 0 follows the input in sync with the host, so the state
    // holds its synchronisation and its detection unit's settings.
    YLFO& first = *plugin.GetModulator(0);
    first.GetSettings().oscillator.hostSync->GetSyncSection().SetOn(true);
    first.GetSettings().oscillator.hostSync->length.Member().SelectStep(5);
    first.SetMode(YLFO::kEnvelope);
    // A state and a preset of modulator 0 to load while blocks run.
    YXMLItem state(YString("Plugin"));
    YXMLStore writeState{YXMLStore::kWriting, &state};
    ASSERT_TRUE(plugin.GetStateStore().StoreLock(writeState));
    YXMLItem preset(YString("Preset"));
    YXMLStore writePreset{YXMLStore::kWriting, &preset};
    ASSERT_TRUE(plugin.GetModulator(0)->SavePreset(writePreset));

    YAudioThread audio([&](int32_t block) { adapter.Process(1 + (block * 37) % 256); }, 1500);
    int32_t edits = 0;
    // Blocks run until the edits stop, so that every edit meets them.
    while (edits == 0 || audio.GetBlockCount() < 1500) {
        YLFO& lfo = *plugin.GetModulator(edits % 2);
        lfo.SetMode(edits % YLFO::kModeCount);
        {
            YScopedLock hold(lfo.GetItemLock());
            YParameterLink& link = lfo.AddLink();
            link.SetParameterName(YString(edits % 3 ? "A" : "B"));
            link.SetEnabled(true);
            link.ResolveTarget();
            link.shapeEnabled = edits % 2 == 0;
            link.GetShape().SetLine(0.2 * (edits % 5), 1);
            link.PrepareShape();
            if (lfo.GetLinkCount() > 3) lfo.RemoveLink(0);
        }
        if (edits % 8 == 0) {
            YXMLStore read{0, &preset};
            EXPECT_TRUE(plugin.GetModulator(0)->LoadPreset(read));
        }
        if (edits % 16 == 0) {
            YXMLStore again{0, &state};
            EXPECT_TRUE(plugin.GetStateStore().StoreLock(again));
        }
        ++edits;
    }
    EXPECT_GE(audio.Stop(), 1500);
    EXPECT_GT(edits, 0);
    for (int32_t ch = 0; ch < 2; ++ch)
        for (float sample : adapter.Output(ch)) EXPECT_TRUE(std::isfinite(sample));
    EXPECT_TRUE(std::isfinite(plugin.a.GetValue()));
}
