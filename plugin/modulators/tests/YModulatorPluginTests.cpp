#include <gtest/gtest.h>

#include <algorithm>

#include "core/YHashedString.h"
#include "io/xml/YXMLItem.h"
#include "plugin/midi/YParameterLink.h"
#include "plugin/modulators/YModulatorPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace YModulatorPluginTestsDetail {

struct Plugin : YModulatorPlugin {
    explicit Plugin(int32_t count) {
        options.defaultChannelCount = 2;
        options.modulatorCount = count;
    }
};

} // namespace YModulatorPluginTestsDetail

TEST(YModulatorPluginTests, ModulatorsAreMadeAsNewAndJoinTheMIDIProcessorOnce) {
    using namespace YModulatorPluginTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin(3);
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    ASSERT_EQ(plugin.GetModulatorCount(), 3);
    const int32_t receivers = plugin.GetMIDI().GetReceiverCount();
    for (int32_t i = 0; i < 3; ++i) {
        YLFO& lfo = *plugin.GetModulator(i);
        EXPECT_EQ(lfo.GetIndex(), i);
        EXPECT_EQ(lfo.GetLinkCount(), 0);
        EXPECT_FALSE(lfo.detector);
        EXPECT_FALSE(lfo.followerChanged);
        EXPECT_FALSE(lfo.detectorChanged);
        EXPECT_EQ(lfo.mode, YLFO::kNormal);
    }
    EXPECT_EQ(plugin.GetModulator(3), nullptr);
    EXPECT_EQ(plugin.GetModulator(-1), nullptr);
    // A second set-up neither makes nor lists them again.
    plugin.SetupChannels();
    EXPECT_EQ(plugin.GetModulatorCount(), 3);
    EXPECT_EQ(plugin.GetMIDI().GetReceiverCount(), receivers);
    std::fill(host.Input(0).begin(), host.Input(0).end(), 0.5f);
    host.Process(256);
}

TEST(YModulatorPluginTests, PhaseSyncGroupsShareOnePhasePerPiece) {
    using namespace YModulatorPluginTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin(2);
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    plugin.Context().ResetPhaseRecords();
    double phase = 0.25, rate = 0.001;
    double otherPhase = 0.7, otherRate = 0.001;
    double groupless = 0.9, grouplessRate = 0.5;
    EXPECT_FALSE(plugin.SyncModulatorPhase(0, groupless, grouplessRate, 64)) << "group 0 is none";
    EXPECT_FALSE(plugin.SyncModulatorPhase(5, groupless, grouplessRate, 64));
    EXPECT_EQ(groupless, 0.9);
    EXPECT_EQ(grouplessRate, 0.5);
    plugin.SyncModulatorPhase(2, phase, rate, 64);
    plugin.SyncModulatorPhase(2, otherPhase, otherRate, 64);
    EXPECT_EQ(otherPhase, 0.25) << "the second of a group follows the first";
    EXPECT_EQ(otherRate, 0.001);
    EXPECT_EQ(plugin.Context().phases[1].callCounter, 2) << "group 2 is record 1";
}

TEST(YModulatorPluginTests, PresetsCarryTheLinksWithTheirBackups) {
    using namespace YModulatorPluginTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin(2);
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YLFO& source = *plugin.GetModulator(0);
    source.AddLink().SetParameterName(YString("First"));
    source.AddLink().savedTargetValue = 0.75;
    YXMLItem preset(YString("Preset"));
    YXMLStore write{YXMLStore::kWriting, &preset};
    ASSERT_TRUE(source.SavePreset(write));
    ASSERT_EQ(preset.GetSubItemCount(), 2);
    EXPECT_EQ(preset.GetFirstSubItem()->FindAttribute(YHashedString("ValueBackup")), nullptr)
        << "-1 is not written";

    YLFO& target = *plugin.GetModulator(1);
    target.AddLink();
    YXMLStore read{0, &preset};
    EXPECT_TRUE(target.LoadPreset(read));
    ASSERT_EQ(target.GetLinkCount(), 2);
    EXPECT_EQ(target.GetParameterLink(0)->savedTargetValue, -1);
    EXPECT_EQ(target.GetParameterLink(1)->savedTargetValue, 0.75);

    YXMLItem empty(YString("Preset"));
    YXMLStore readEmpty{0, &empty};
    EXPECT_TRUE(target.LoadPreset(readEmpty));
    EXPECT_EQ(target.GetLinkCount(), 0);
}

TEST(YModulatorPluginTests, NotesRetriggerOnlyASwitchedOnModulator) {
    using namespace YModulatorPluginTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin(1);
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YLFO& lfo = *plugin.GetModulator(0);
    lfo.midiResetEnabled = true;
    lfo.YMIDIResetSettings::phase = 0.4;
    lfo.phase = 0.9;
    YMIDINoteEvent note;
    note.kind = YMIDINoteEvent::kNoteOn;
    note.key = 60;
    note.value = 1;
    note.channelCount = 1;
    lfo.ProcessNote(note);
    EXPECT_EQ(lfo.phase, 0.9) << "switched off";
    lfo.enabledParameter.SetNormalizedChecked(1);
    lfo.enabledParameter.SetNormalized(1);
    EXPECT_TRUE(plugin.AreModulatorsActive());
    lfo.ProcessNote(note);
    EXPECT_EQ(lfo.phase, 0.4);
    lfo.enabledParameter.SetNormalizedChecked(0);
    lfo.enabledParameter.SetNormalized(0);
    EXPECT_FALSE(plugin.AreModulatorsActive());
}
