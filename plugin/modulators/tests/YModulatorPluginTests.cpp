/*
 * Runs plug-ins with modulators inside a test host and checks how the modulators are made,
 * synchronised, stored, triggered and applied to parameters. Most tests start a plug-in through
 * the host, reach a modulator with GetModulator and change its settings directly. The modulation
 * tests then process blocks and compare a parameter's value with what the modulator or the drift
 * should add. The last test attaches a child plug-in and calls its block processing without going
 * through the host.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/YHashedString.h"
#include "io/xml/YXMLItem.h"
#include "plugin/midi/YParameterLink.h"
#include "plugin/modulators/YModulatorPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace YModulatorPluginTestsDetail {

struct Plugin : YModulatorPlugin {
    // The options are filled in during construction because the modulators are made from them
    // later, when the host starts the plug-in or a parent attaches it.
    explicit Plugin(int32_t count) {
        options.defaultChannelCount = 2;
        options.modulatorCount = count;
    }
};

// With one parameter of its own, 0..1 at 0.5, that a modulator can move.
struct PluginWithLevel : Plugin {
    PluginWithLevel() : Plugin(2) {}
    // With a range of 0 to 1, plain and normalized values are the same number, which keeps the
    // expected sums below simple.
    YRangedParameter level{YValueCell<double>(0.5), 0, 1, "{0.2}"};
};

} // namespace YModulatorPluginTestsDetail

TEST(YModulatorPluginTests, ModulatorsAreMadeAsNewAndJoinTheMIDIProcessorOnce) {
    using namespace YModulatorPluginTestsDetail;
    YTestHostAdapter host;
    // Passed to the host by pointer and not deleted by the test.
    Plugin& plugin = *new Plugin(3);
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    ASSERT_EQ(plugin.GetModulatorCount(), 3);
    // Taken after the first set-up, so the second one can be compared with it; a modulator that
    // registered again would raise the count.
    const int32_t receivers = plugin.GetMIDI().GetReceiverCount();
    for (int32_t i = 0; i < 3; ++i) {
        YLFO& lfo = *plugin.GetModulator(i);
        EXPECT_EQ(lfo.GetIndex(), i);
        EXPECT_EQ(lfo.GetLinkCount(), 0);
        EXPECT_FALSE(lfo.GetSettings().detection.detector);
        EXPECT_FALSE(lfo.GetState().followerChanged);
        EXPECT_FALSE(lfo.GetState().detectorChanged);
        EXPECT_EQ(lfo.GetSettings().mode, YLFO::kNormal);
    }
    // An index outside 0 to count - 1 gives null at both ends instead of a modulator, so callers
    // can test the result.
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
    // Clears the group records, so the first modulator to call for a group sets the phase and
    // later ones take it over.
    plugin.Context().ResetPhaseRecords();
    double phase = 0.25, rate = 0.001;
    double otherPhase = 0.7, otherRate = 0.001;
    double groupless = 0.9, grouplessRate = 0.5;
    // A refused group number must also leave the caller's phase and rate alone, which the two
    // checks on 0.9 and 0.5 confirm.
    EXPECT_FALSE(plugin.SyncModulatorPhase(0, groupless, grouplessRate, 64)) << "group 0 is none";
    EXPECT_FALSE(plugin.SyncModulatorPhase(5, groupless, grouplessRate, 64));
    EXPECT_EQ(groupless, 0.9);
    EXPECT_EQ(grouplessRate, 0.5);
    // The first call for group 2 records 0.25; the second arrives with 0.7 and leaves with 0.25.
    // Both calls are counted in the record at index 2 - 1 = 1.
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
    // The first link keeps the backup value -1, which stands for none, and the second gets a real
    // one, so both ways of storing it are covered.
    source.AddLink().savedTargetValue = 0.75;
    YXMLItem preset(YString("Preset"));
    YXMLStore write{YXMLStore::kWriting, &preset};
    ASSERT_TRUE(source.SavePreset(write));
    ASSERT_EQ(preset.GetSubItemCount(), 2);
    EXPECT_EQ(preset.GetFirstSubItem()->FindAttribute(YHashedString("ValueBackup")), nullptr)
        << "-1 is not written";

    YLFO& target = *plugin.GetModulator(1);
    // The target starts with a link of its own. Ending with two links rather than three shows that
    // a load replaces the list instead of adding to it.
    target.AddLink();
    YXMLStore read{0, &preset};
    EXPECT_TRUE(target.LoadPreset(read));
    ASSERT_EQ(target.GetLinkCount(), 2);
    // The attribute was left out of the preset, and its absence has to load as -1 again, not as 0,
    // which would be a valid saved value.
    EXPECT_EQ(target.GetParameterLink(0)->savedTargetValue, -1);
    EXPECT_EQ(target.GetParameterLink(1)->savedTargetValue, 0.75);

    YXMLItem empty(YString("Preset"));
    YXMLStore readEmpty{0, &empty};
    // A preset without links is a successful load that clears the list, not a failure that keeps
    // the two old ones.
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
    // There are two phases: the reset settings' own, reached by the qualified name, and the
    // running one in GetSettings. A retrigger copies the first to the second, so 0.4 and 0.9 tell
    // them apart.
    lfo.YMIDIResetSettings::phase = 0.4;
    lfo.GetSettings().phase = 0.9;
    YMIDINoteEvent note;
    note.kind = YMIDINoteEvent::kNoteOn;
    note.key = 60;
    note.value = 1;
    note.channelCount = 1;
    lfo.ProcessNote(note);
    EXPECT_EQ(lfo.GetSettings().phase, 0.9) << "switched off";
    lfo.GetSettings().enabledParameter.SetNormalizedChecked(1);
    lfo.GetSettings().enabledParameter.SetNormalized(1);
    EXPECT_TRUE(plugin.AreModulatorsActive());
    // The same event as before now takes effect, so the switch is the one thing that differs
    // between the two outcomes.
    lfo.ProcessNote(note);
    EXPECT_EQ(lfo.GetSettings().phase, 0.4);
    lfo.GetSettings().enabledParameter.SetNormalizedChecked(0);
    lfo.GetSettings().enabledParameter.SetNormalized(0);
    EXPECT_FALSE(plugin.AreModulatorsActive());
}

TEST(YModulatorPluginTests, AModulatedParameterFollowsItsModulatorBlockByBlock) {
    using namespace YModulatorPluginTestsDetail;
    YTestHostAdapter host;
    PluginWithLevel& plugin = *new PluginWithLevel;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    // The modulators are the sources, by index and name.
    YModulatorList& sources = plugin.GetModulationSources();
    ASSERT_EQ(sources.GetCount(), 2);
    EXPECT_EQ(sources.GetSourceName(1).ToUtf8(), "LFO 2");
    // Names are matched without regard to case: "lfo 1" finds the source at index 0, while the
    // displayed names count from 1.
    EXPECT_EQ(sources.FindSource(YString("lfo 1")), 0);

    // A parameter at 0.5 that the second modulator moves up by half its output.
    YRangedParameter& level = plugin.level;
    plugin.GetHostTable().AddParameter(&level, YString("Test"));
    // Has to come before GetModulationTarget is dereferenced, since this call connects the
    // parameter to the sources.
    level.EnableModulation(sources);
    YParameterModulation& target = *level.GetModulationTarget();
    // Rows are made before sources, and sources before a slot is used, because each step addresses
    // what the one before it created.
    target.SetRowCount(1);
    target.SetSourceCount(0, 1);
    target.Slot(0, 0).SetSourceIndex(1);
    target.Slot(0, 0).Amount().SetValueAndCurrent(1);
    target.Depth().SetValueAndCurrent(0.5);
    // Set up again after the wiring, so that the plug-in counts the new parameter among those it
    // modulates and computes its values with each block.
    plugin.Setup();
    ASSERT_EQ(plugin.GetModulatedParameterCount(), 1);
    EXPECT_GE(plugin.GetModulationContext().GetMaxBlock(), 256);

    YLFO& lfo = *plugin.GetModulator(1);
    // Both the stored and the current frequency are set, so the oscillator runs at the new rate
    // from the first block without waiting for the two to meet.
    lfo.GetSettings().oscillator.frequency.Member().SetValue(37);
    lfo.GetSettings().oscillator.frequency.SetCurrentValue(37);
    std::vector<float> ramp(64);
    // A silent input would be passed on dry, without the modulator step.
    for (int32_t c = 0; c < 2; ++c) std::fill(host.Input(c).begin(), host.Input(c).end(), 0.1f);
    // Switched off: the parameter keeps its value.
    host.Process(64);
    EXPECT_DOUBLE_EQ(level.GetModulatedValue(&plugin.GetModulationContext(), 64), 0.5);

    lfo.GetSettings().enabledParameter.SetOn(true);
    // Brings the plug-in's summary flag up to date after the switch was set directly; the
    // assertion after it depends on this.
    plugin.UpdateModulatorsActive();
    ASSERT_TRUE(plugin.AreModulatorsActive());
    double lowest = 1, highest = 0;
    for (int32_t block = 0; block < 40; ++block) {
        host.Process(64);
        // The output runs from -1 to 1 and is mapped to 0 to 1 by (v + 1) / 2, then scaled by the
        // depth 0.5, hence 0.25 * (v + 1). An output of 0 gives 0.75, and 1 gives 1.0. It is read
        // after Process, so it belongs to the block just computed.
        const double expected = 0.5 + 0.25 * (lfo.GetLastValue() + 1);
        lowest = std::min(lowest, expected);
        highest = std::max(highest, expected);
        EXPECT_TRUE(level.GetBlockValues().active) << block;
        EXPECT_NEAR(level.GetModulatedValue(&plugin.GetModulationContext(), 64), expected, 1e-12) << block;
        // The block form gives the same value at every sample.
        level.GetBlockRamp(&plugin.GetModulationContext(), 64, ramp.data());
        // The tolerance is wider than for the single value because the ramp holds floats, while
        // the other comparison is in double precision.
        for (float y : ramp) ASSERT_NEAR(y, expected, 1e-6) << block;
    }
    // Without this, a modulator stuck at one value would still satisfy every comparison in the
    // loop.
    EXPECT_GT(highest - lowest, 0.2) << "the modulator moved the parameter";
}

TEST(YModulatorPluginTests, TheAnalogDriftSwitchTurnsEveryParametersDriftOnAndOff) {
    using namespace YModulatorPluginTestsDetail;
    YTestHostAdapter host;
    PluginWithLevel& plugin = *new PluginWithLevel;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    // A parameter at 0.5 with a drift amount of its own and no modulator.
    YRangedParameter& level = plugin.level;
    plugin.GetHostTable().AddParameter(&level, YString("Test"));
    level.EnableModulation(plugin.GetModulationSources());
    // This is the parameter's share of the drift; nothing moves until the plug-in's global switch
    // is on as well.
    level.GetModulationTarget()->SetDriftAmount(0.5);
    plugin.Setup();
    for (int32_t c = 0; c < 2; ++c) std::fill(host.Input(c).begin(), host.Input(c).end(), 0.1f);
    EXPECT_FALSE(plugin.IsAnalogDriftOn()) << "off in a new plug-in";

    YModulationContext& context = plugin.GetModulationContext();
    std::vector<float> ramp(64);
    // Largest distance of a block's values from the parameter's value.
    auto blockDistance = [&] {
        // The host processes first, because the ramp is read from the values that the block has
        // just produced.
        host.Process(64);
        level.GetBlockRamp(&context, 64, ramp.data());
        float distance = 0;
        for (float y : ramp) distance = std::max(distance, std::fabs(y - 0.5f));
        return distance;
    };
    struct Step {
        bool on;
        bool drifts;
    };
    // Going back to off as the last step shows that switching off removes a drift that has already
    // built up, not merely that a fresh plug-in has none.
    for (const Step& step : {Step{false, false}, Step{true, true}, Step{false, false}}) {
        plugin.SetAnalogDrift(step.on);
        float largest = 0;
        for (int32_t block = 0; block < 100; ++block) {
            // The largest distance over 100 blocks is kept because a random drift may pass close
            // to zero in any single block.
            largest = std::max(largest, blockDistance());
            EXPECT_EQ(level.GetBlockValues().active, step.drifts) << step.on << " block " << block;
        }
        if (step.drifts) {
            EXPECT_GT(largest, 1e-4f) << "the drift moved the value";
            // Within +- the parameter's amount x the global amount (0.5).
            EXPECT_LE(largest, 0.25f + 1e-6f);
        } else {
            // Compared exactly: 0.5 has an exact float form, so an untouched parameter gives a
            // distance of precisely 0.
            EXPECT_EQ(largest, 0.0f) << "no drift while the switch is off";
            EXPECT_DOUBLE_EQ(level.GetModulatedValue(&context, 64), 0.5);
        }
    }
}

// A child with modulators and only the main input takes a side-chain bus
// for them: a follower in side-chain mode hears that bus through the child's
// block, not the silent main input. A top-level plug-in keeps one bus.
TEST(YModulatorPluginTests, AChildsSideChainFollowerHearsItsOwnSideChainBus) {
    using namespace YModulatorPluginTestsDetail;
    YTestHostAdapter host;
    Plugin& parent = *new Plugin(0);
    ASSERT_TRUE(host.Start(&parent, 48000, 2, 2, 256));
    EXPECT_EQ(parent.GetConfiguration().inputBusCount, 1);
    EXPECT_FALSE(parent.HasModulatorSideChain());
    // Declared after the host, so it is destroyed before it. Unlike the parent, it is not passed
    // to Start.
    Plugin child(1);
    parent.AttachChild(&child, false);
    EXPECT_TRUE(child.HasModulatorSideChain());
    EXPECT_EQ(child.GetConfiguration().inputBusCount, 2);
    YLFO& lfo = *child.GetModulator(0);
    lfo.GetSettings().enabledParameter.SetOn(true);
    lfo.GetSettings().mode = YLFO::kEnvelope;
    lfo.GetSettings().sideChain.SetOn(true);
    // The child was not started by a host, so it takes its processing setup from the parent. This
    // has to happen before ProcessBlock is called on it.
    parent.CopyProcessingSetup(child, true);

    std::vector<float> silence(256, 0.0f), side(256, 0.5f), out(2 * 256);
    // The pointers run bus by bus: the first two are the main input's channels, the last two the
    // side chain's. Both channels of a bus share one buffer.
    float* inputs[4] = {silence.data(), silence.data(), side.data(), side.data()};
    float* outputs[2] = {out.data(), out.data() + 256};
    // 200 blocks of 256 are 51200 samples, a little over a second at 48000, which gives the
    // follower time to rise.
    for (int32_t b = 0; b < 200; ++b)
        YAudioPlugin::ProcessBlock(&child, inputs, outputs, 256, YTransportInfo());
    EXPECT_GT(lfo.GetState().followerValue, 0.5);
}
